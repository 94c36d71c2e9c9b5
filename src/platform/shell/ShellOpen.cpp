/*
 * Checks addresses, splits command lines and starts programs for the user. Addresses pass through
 * CheckedAddress or MailtoAddress before OpenWithDesktop gives them to the opener, and every start
 * ends in StartProgram. That function spawns the child, counts it in the shared Children record
 * and leaves a detached thread in Reap to wait for it; Reap lowers the count again, which is what
 * WaitStartedPrograms waits for. The mutex in Children guards the count, as starting and reaping
 * run on different threads. Callers learn whether a start worked, not how the program ended.
 */
#include "platform/shell/ShellOpen.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/system/WinFiles.h"

extern char** environ;

namespace platform {
namespace {

struct Children {
  std::mutex mutex;
  std::condition_variable ended;
  int running = 0;
};

Children& StartedChildren() {
  // Allocated and never freed, because detached Reap threads may still use the mutex while static
  // objects are destroyed at exit.
  static Children* children = new Children;
  return *children;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return s.substr(b, e - b);
}

bool HasControl(const std::string& s) {
  // Read as unsigned: the bytes of UTF-8 letters, 0x80 and up, would be negative in a signed char
  // and pass for control characters.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  // Only s is lowered, so prefix must be given in lower case.
  return Lower(s.substr(0, std::strlen(prefix))) == prefix;
}

// The scheme of an address (lower case), or empty when it has none. One
// letter is a drive, and "host:port" is a host.
std::string SchemeOf(const std::string& address) {
  size_t colon = address.find(':');
  if (colon == std::string::npos || colon < 2 || !IsAlpha(address[0])) return {};
  for (size_t i = 1; i < colon; ++i) {
    char c = address[i];
    if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return {};
  }
  size_t port = colon + 1;
  while (port < address.size() && IsDigit(address[port])) ++port;
  if (port > colon + 1 && (port == address.size() || address[port] == '/')) return {};
  return Lower(address.substr(0, colon));
}

bool SchemeAllowed(const std::string& scheme, AddressSource source) {
  if (scheme == "http" || scheme == "https" || scheme == "ftp") return true;
  if (scheme == "mailto") return source != AddressSource::HomePage;
  if (scheme == "file") return source == AddressSource::Local;
  return false;
}

void Reap(pid_t pid) {
  int status = 0;
  // A signal may interrupt the wait; giving up then would leave the child a zombie.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  Children& c = StartedChildren();
  std::lock_guard<std::mutex> lock(c.mutex);
  --c.running;
  c.ended.notify_all();
}

}  // namespace

bool HasScheme(const std::string& text) { return !SchemeOf(Trim(text)).empty(); }

std::string MailtoAddress(const std::string& address) {
  std::string recipients = Trim(address);
  if (StartsWithNoCase(recipients, "mailto:")) recipients = recipients.substr(7);
  recipients = Trim(recipients.substr(0, recipients.find('?')));
  if (recipients.empty()) return {};
  static const char kKept[] = "-._~!$'()*+,;:@";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "mailto:";
  for (size_t i = 0; i < recipients.size(); ++i) {
    char c = recipients[i];
    // strchr also finds the zero that ends kKept, so a zero byte is ruled out first and gets
    // escaped.
    if (IsAlpha(c) || IsDigit(c) || (c != '\0' && std::strchr(kKept, c))) {
      out += c;
    } else if (c == '%' && i + 2 < recipients.size() && IsHex(recipients[i + 1]) && IsHex(recipients[i + 2])) {
      out += recipients.substr(i, 3);
      i += 2;
    } else {
      // Unsigned, so that the shift gives an index from 0 to 15: the byte 0xC3 becomes "%C3".
      unsigned char b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

std::string CheckedAddress(const std::string& address, AddressSource source) {
  std::string text = Trim(address);
  // Trimming comes first, so a line end after the address is dropped while one inside it gets the
  // address refused.
  if (text.empty() || HasControl(text)) return {};
  std::string scheme = SchemeOf(text);
  if (scheme.empty()) return "http://" + text;
  if (!SchemeAllowed(scheme, source)) return {};
  if (scheme == "mailto") return MailtoAddress(text);
  return text;
}

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0, n = line.size();
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        // Backslashes count as escapes only when a quote follows the run: each pair gives one
        // backslash, and an odd one left over makes the quote literal. Three and a quote give one
        // backslash and a quote; two and a quote give one backslash, and the quote is left for the
        // next round to open or close a group.
        size_t slashes = 0;
        while (i < n && line[i] == '\\') ++slashes, ++i;
        if (i < n && line[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (line[i] == '"') {
        // Inside quotes, a doubled quote is one quote.
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          // The quote itself adds nothing to arg, so "" between blanks gives an empty argument,
          // and an unclosed quote runs to the end of the line.
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::string FindOnPath(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty part of PATH, which shells read as the current folder, is skipped.
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      struct stat st {};
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

int StartProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
  if (program.empty()) return -1;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // The pointers are taken once argv is complete, since adding strings could move the earlier
  // ones.
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // A signal ignored in this process would stay ignored in the child across exec unless it is
  // reset.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGUSR2}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  // posix_spawn returns the error number itself and does not report through errno.
  int error = posix_spawn(&pid, program.c_str(), &actions, &attr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (error != 0) return -1;
  {
    Children& c = StartedChildren();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Counted before the Reap thread starts, so its decrement cannot come first and take the count
    // below zero.
    ++c.running;
  }
  std::thread(Reap, pid).detach();
  return pid;
}

bool OpenWithDesktop(const std::string& target) {
  // The opener would read a leading '-' as an option.
  if (target.empty() || target[0] == '-') return false;
  std::string opener = FindOnPath("xdg-open");
  return !opener.empty() && StartProgram(opener, {target}) > 0;
}

bool OpenAddress(const std::string& address, AddressSource source) {
  std::string checked = CheckedAddress(address, source);
  return !checked.empty() && OpenWithDesktop(checked);
}

bool OpenMailAddress(const std::string& address) {
  std::string mailto = MailtoAddress(address);
  return !mailto.empty() && OpenWithDesktop(mailto);
}

bool StartMailProgram(const std::string& program, const std::string& parameters, const std::string& address) {
  std::string recipient = Trim(address);
  if (recipient.empty() || recipient[0] == '-' || HasControl(recipient)) return false;
  std::string host = FindOnPath(HostPath(program.c_str()));
  if (host.empty()) return false;
  std::vector<std::string> args = SplitCommandLine(parameters);
  bool placed = false;
  for (std::string& arg : args) {
    size_t at = arg.find("%e");
    if (at == std::string::npos) continue;
    std::string value = recipient;
    if (StartsWithNoCase(arg, "mailto:")) {
      std::string mailto = MailtoAddress(recipient);
      if (mailto.empty()) return false;
      // The argument already has its own "mailto:", so the seven characters of the one
      // MailtoAddress puts in front are cut off.
      value = mailto.substr(7);
    }
    arg.replace(at, 2, value);
    placed = true;
    break;
  }
  if (!placed) args.push_back(recipient);
  return StartProgram(host, args) > 0;
}

bool WaitStartedPrograms(int timeoutMs) {
  Children& c = StartedChildren();
  std::unique_lock<std::mutex> lock(c.mutex);
  // The condition is checked before waiting, so a time-out of 0 just tells whether a program is
  // still running.
  return c.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return c.running == 0; });
}

}  // namespace platform
