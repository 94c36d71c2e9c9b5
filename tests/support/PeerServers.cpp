/*
 * Runs real mail and web servers as child processes for tests. Each Start makes a temporary
 * folder, writes the configuration there, picks a port and calls Launch, which forks the server
 * and polls until it listens; after repeated failure the test gets a gtest failure and a null
 * pointer. Tests then work through files: they put mails or pages into the folder and read back
 * deliveries and logs. Destruction stops the process group before the folder is removed.
 */
#include "support/PeerServers.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/RawPeer.h"
#include "support/SocksServers.h"

namespace testsupport {

// Declared outside the unnamed namespace, which would give it internal linkage. Launch needs it
// besides a plain connect, since a connect succeeds whichever process holds the port.
bool ListensOn(pid_t pid, int port);

namespace {

namespace fs = std::filesystem;
// A free port can be taken by another process before the server binds it, so a start is tried this
// often, with a new port each time unless the caller fixed one.
constexpr int kAttempts = 5;

// A file that is missing or cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// server is started on it.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The probing socket is closed again at once; the server sees a connection that sends nothing.
bool Accepts(int port) { return peertest::RawSocket::Connect(port).Valid(); }

// The files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list instead of an exception.
  std::error_code ignored;
  for (const auto& e : fs::directory_iterator(folder, ignored))
    if (e.is_regular_file()) names.push_back(e.path().string());
  // Directory iteration has no defined order; sorting makes results repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// --- the process ----------------------------------------------------------------------------

bool PeerProcess::MakeFolder(const char* stem) {
  // mkdtemp replaces the X's in place, so it gets a writable, null-terminated copy.
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return false;
  m_folder = buf.data();
  // Servers that drop their privileges still reach their files.
  fs::permissions(m_folder, fs::perms::all);
  m_logFile = m_folder + "/server.log";
  return true;
}

// Needs MakeFolder to have set the log path and m_port to be the port that argv or its
// configuration names. On failure no child is left behind and m_pid is -1, so the caller may try
// again with another port.
bool PeerProcess::Launch(const std::vector<std::string>& argv) {
  // Built before the fork: between fork and exec the child should not allocate, as another thread
  // may have held the heap's lock. The pointers refer to argv's strings, which outlive the call.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::setpgid(0, 0);
    // Appending lets stdout and stderr share the file and keeps the output of earlier attempts for
    // the failure message.
    int log = ::open(m_logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  // Parent and child both set the process group, so it exists whichever of them runs first and
  // Stop can signal -m_pid.
  m_pid = pid;
  // 500 rounds with 20 ms pauses give the server about ten seconds.
  for (int i = 0; i < 500; ++i) {
    if (Accepts(m_port) && ListensOn(pid, m_port)) return true;
    int status;
    // The server has exited, for instance with 127 because exec failed. This call reaped it, so
    // its id may be reused and must not be kept for Stop.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      m_pid = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Stop();
  return false;
}

// Asks the whole group to end, allows about five seconds (250 times 20 ms), then kills what is
// left and reaps the leader. Does nothing when no process is running, so it can be called
// repeatedly.
void PeerProcess::Stop() {
  if (m_pid <= 0) return;
  ::kill(-m_pid, SIGTERM);
  for (int i = 0; i < 250; ++i) {
    siginfo_t info{};
    // WNOWAIT leaves the exited leader unreaped, which keeps its id from being reused until the
    // SIGKILL below has gone to the rest of the group. With WNOHANG the call also returns 0 while
    // the leader still runs; si_pid then stays 0, hence the second test.
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(-m_pid, SIGKILL);
  int status;
  ::waitpid(m_pid, &status, 0);
  m_pid = -1;
}

PeerProcess::~PeerProcess() {
  Stop();
  std::error_code ignored;
  if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
}

std::string PeerProcess::Log() const { return ReadFile(m_logFile); }

// --- POP3 -----------------------------------------------------------------------------------

namespace {

// Under the dovecot account the login processes run as dovenull; any other user serves for both
// roles. The first_valid_uid line admits mail users with low ids, and the empty chroot settings
// switch off chroot, which an ordinary user could not do.
std::string DovecotConfig(const std::string& folder, int port, const std::string& user) {
  std::ostringstream c;
  c << "protocols = pop3\nlisten = 127.0.0.1\n"
    << "base_dir = " << folder << "/run\nstate_dir = " << folder << "/state\n"
    << "log_path = " << folder << "/dovecot.log\n"
    << "ssl = no\ndisable_plaintext_auth = no\nauth_mechanisms = plain\n"
    << "default_internal_user = " << user << "\n"
    << "default_login_user = " << (user == "dovecot" ? "dovenull" : user) << "\n"
    << "first_valid_uid = 0\n"
    << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " << folder << "/passwd\n}\n"
    << "userdb {\n  driver = static\n  args = uid=" << user << " gid=" << user << " home=" << folder
    << "/home/%u\n}\n"
    << "mail_location = maildir:~/Maildir\n"
    << "rawlog_dir = " << folder << "/rawlog\n"
    << "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = " << port
    << "\n  }\n}\n"
    << "service anvil {\n  chroot =\n}\n"
    << "service imap-login {\n  chroot =\n}\n"
    << "protocol pop3 {\n  mail_max_userip_connections = 100\n}\n";
  return c.str();
}

}  // namespace

std::unique_ptr<Dovecot> Dovecot::Start() {
  std::unique_ptr<Dovecot> s(new Dovecot);
  if (!s->MakeFolder("zel-dovecot")) return nullptr;
  // As root the mail belongs to the package's own user; otherwise to us.
  const passwd* who = ::getpwnam(::geteuid() == 0 ? "dovecot" : "");
  // Taken by an ordinary user, and by root where no dovecot account exists.
  if (::geteuid() != 0 || !who) who = ::getpwuid(::geteuid());
  s->m_uid = who->pw_uid;
  s->m_gid = who->pw_gid;
  // The name is copied because passwd data lives in static storage that a later lookup may
  // overwrite.
  const std::string user = who->pw_name;
  for (const char* sub : {"home/alice/Maildir/new", "home/alice/Maildir/cur", "home/alice/Maildir/tmp", "rawlog"})
    fs::create_directories(s->m_folder + "/" + sub);
  // Every level is listed, since create_directories leaves the parents it makes owned by the
  // calling user too, while the mail process works as m_uid.
  for (const char* dir : {"home", "home/alice", "home/alice/Maildir", "home/alice/Maildir/new",
                          "home/alice/Maildir/cur", "home/alice/Maildir/tmp", "rawlog"}) {
    if (::chown((s->m_folder + "/" + dir).c_str(), s->m_uid, s->m_gid) != 0) ADD_FAILURE() << "chown " << dir;
  }
  WriteFile(s->m_folder + "/passwd", "alice:{PLAIN}secret\n");
  const std::string conf = s->m_folder + "/dovecot.conf";
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    s->m_port = FreeLoopbackPort();
    // The port is part of the configuration, so the file is rewritten for each attempt.
    WriteFile(conf, DovecotConfig(s->m_folder, s->m_port, user));
    // With -F the server stays in the foreground and remains the process that Launch forked and
    // watches.
    if (s->Launch({"/usr/sbin/dovecot", "-F", "-c", conf})) return s;
  }
  ADD_FAILURE() << "dovecot did not start: " << s->Log() << ReadFile(s->m_folder + "/dovecot.log");
  return nullptr;
}

// The file is handed to the mail user because Dovecot must be able to read it and move it within
// the Maildir.
void Dovecot::AddMail(const std::string& name, const std::string& text, const char* sub) {
  std::string path = Maildir() + "/" + sub + "/" + name;
  WriteFile(path, text);
  if (::chown(path.c_str(), m_uid, m_gid) != 0) ADD_FAILURE() << "chown " << path;
}

// Matches by prefix, so "m1" also finds "m1:2,S". A name must therefore not be the beginning of
// another mail's name that should stay.
void Dovecot::RemoveMail(const std::string& name) {
  // Dovecot may have moved it to cur/ and given it flags.
  for (const char* sub : {"/new", "/cur"})
    for (const std::string& path : FilesIn(Maildir() + sub))
      if (fs::path(path).filename().string().rfind(name, 0) == 0) fs::remove(path);
}

// Only the .in files are used; they hold what the client sent. Sessions follow each other in the
// order of their file names.
std::string Dovecot::Rawlog() const {
  std::string all;
  for (const std::string& path : FilesIn(m_folder + "/rawlog"))
    if (path.size() > 3 && path.compare(path.size() - 3, 3, ".in") == 0) all += ReadFile(path);
  // Each line starts with its time and a blank.
  std::string lines;
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\n', at);
    // The end lies just past the newline, or at the end of the data for an unfinished last line.
    end = end == std::string::npos ? all.size() : end + 1;
    size_t blank = all.find(' ', at);
    // A blank beyond this line's end belongs to a later line, and the line is then kept whole. For
    // "12.5 STAT\n" the end is 10, the blank 4 and the start 5, which leaves "STAT\n".
    size_t from = blank != std::string::npos && blank < end ? blank + 1 : at;
    lines.append(all, from, end - from);
    at = end;
  }
  return lines;
}

void Dovecot::ClearRawlog() {
  for (const std::string& path : FilesIn(m_folder + "/rawlog")) fs::remove(path);
}

// --- SMTP -----------------------------------------------------------------------------------

namespace {

// The package's Maildir handler, refusing recipients whose name starts
// with "refuse".
constexpr char kSinkHandler[] =
    "from aiosmtpd.handlers import Mailbox\n"
    "class Sink(Mailbox):\n"
    "    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):\n"
    "        if address.startswith('refuse'):\n"
    "            return '550 5.1.1 No such user'\n"
    "        envelope.rcpt_tos.append(address)\n"
    "        return '250 OK'\n";

}  // namespace

std::unique_ptr<SmtpSink> SmtpSink::Start(int port) {
  std::unique_ptr<SmtpSink> s(new SmtpSink);
  if (!s->MakeFolder("zel-smtp")) return nullptr;
  // Saved as a module so that PYTHONPATH and the class name zelsink.Sink lead aiosmtpd to it.
  WriteFile(s->m_folder + "/zelsink.py", kSinkHandler);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    s->m_port = port ? port : FreeLoopbackPort();
    std::string listen = "127.0.0.1:" + std::to_string(s->m_port);
    // env replaces itself with python3, so the process id stays the one Launch checks. The -n
    // option keeps aiosmtpd from switching to another user.
    if (s->Launch({"/usr/bin/env", "PYTHONPATH=" + s->m_folder, "/usr/bin/python3", "-m", "aiosmtpd", "-n", "-l",
                   listen, "-c", "zelsink.Sink", s->m_folder + "/Maildir"}))
      return s;
  }
  ADD_FAILURE() << "aiosmtpd did not start: " << s->Log();
  return nullptr;
}

std::vector<std::string> SmtpSink::Mails() const {
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  for (const char* sub : {"/Maildir/new", "/Maildir/cur"})
    for (const std::string& path : FilesIn(m_folder + sub)) found.emplace_back(fs::last_write_time(path), path);
  // Sorts by modification time; mails with equal times fall back to path order.
  std::sort(found.begin(), found.end());
  std::vector<std::string> mails;
  for (const auto& f : found) mails.push_back(ReadFile(f.second));
  return mails;
}

// --- HTTP -----------------------------------------------------------------------------------

std::unique_ptr<Nginx> Nginx::Start(int port) {
  std::unique_ptr<Nginx> s(new Nginx);
  if (!s->MakeFolder("zel-nginx")) return nullptr;
  fs::create_directories(s->m_folder + "/www");
  fs::create_directories(s->m_folder + "/temp");
  const std::string conf = s->m_folder + "/nginx.conf";
  const std::string& f = s->m_folder;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    s->m_port = port ? port : FreeLoopbackPort();
    std::ostringstream c;
    // All temporary paths lie in the folder because an ordinary user may not write to nginx's
    // default places. As root the workers stay root, so they can read files whatever their owner.
    c << "worker_processes 1;\npid " << f << "/nginx.pid;\nerror_log " << f << "/error.log;\n"
      << (::geteuid() == 0 ? "user root;\n" : "")
      << "events { worker_connections 64; }\n"
      << "http {\n  access_log " << f << "/access.log;\n"
      << "  client_body_temp_path " << f << "/temp/body;\n  proxy_temp_path " << f << "/temp/proxy;\n"
      << "  fastcgi_temp_path " << f << "/temp/fastcgi;\n  uwsgi_temp_path " << f << "/temp/uwsgi;\n"
      << "  scgi_temp_path " << f << "/temp/scgi;\n"
      << "  default_type application/octet-stream;\n"
      << "  server {\n    listen 127.0.0.1:" << s->m_port << ";\n    root " << f << "/www;\n  }\n}\n";
    WriteFile(conf, c.str());
    // "daemon off" keeps nginx as the forked process, and -e sends errors raised before the
    // configuration is read to the same log.
    if (s->Launch({"/usr/sbin/nginx", "-p", f, "-c", conf, "-e", f + "/error.log", "-g", "daemon off;"})) return s;
  }
  ADD_FAILURE() << "nginx did not start: " << s->Log() << ReadFile(f + "/error.log");
  return nullptr;
}

// The path must be relative: joining an absolute one would discard the folder. Missing parent
// folders are created.
void Nginx::Put(const std::string& path, const std::string& bytes) {
  fs::path file = fs::path(m_folder) / "www" / path;
  fs::create_directories(file.parent_path());
  WriteFile(file.string(), bytes);
}

std::string Nginx::AccessLog() const { return ReadFile(m_folder + "/access.log"); }

}  // namespace testsupport
