#pragma once
// Third-party servers for the Internet clients' tests, each started in the
// foreground on 127.0.0.1 at a free port with its configuration in a
// temporary folder, and stopped (its whole process group) by its process id
// when the object goes. They run as root (as on CI) and as an ordinary user.
//   Dovecot: POP3 for user "alice" with password "secret", a Maildir under
//            the folder, the post-login traffic recorded (Rawlog()).
//   SmtpSink: the aiosmtpd sink, which delivers every mail into a Maildir
//             and refuses recipients whose name starts with "refuse".
//   Nginx: serves the folder's www/ and logs each request line.
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class PeerProcess {
 public:
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  int Port() const { return m_port; }
  const std::string& Folder() const { return m_folder; }
  std::string Log() const;

 protected:
  PeerProcess() = default;
  bool MakeFolder(const char* stem);
  // Starts argv (its output into the log); true once the process accepts on
  // m_port.
  bool Launch(const std::vector<std::string>& argv);
  void Stop();

  std::string m_folder;
  std::string m_logFile;
  int m_port = 0;
  pid_t m_pid = -1;
};

class Dovecot : public PeerProcess {
 public:
  // Null (with a gtest failure) when it cannot be started.
  static std::unique_ptr<Dovecot> Start();
  // Puts a message file into alice's Maildir (new/ or cur/), owned by the
  // mail user; Remove takes it out.
  void AddMail(const std::string& name, const std::string& text, const char* sub = "new");
  void RemoveMail(const std::string& name);
  // Every command alice's sessions sent after logging in, in order.
  std::string Rawlog() const;
  void ClearRawlog();

 private:
  std::string Maildir() const { return m_folder + "/home/alice/Maildir"; }
  uid_t m_uid = 0;
  gid_t m_gid = 0;
};

class SmtpSink : public PeerProcess {
 public:
  // On a free port, or on the port given.
  static std::unique_ptr<SmtpSink> Start(int port = 0);
  // The delivered mails' bytes, oldest first.
  std::vector<std::string> Mails() const;
};

class Nginx : public PeerProcess {
 public:
  static std::unique_ptr<Nginx> Start(int port = 0);
  // Writes www/<path> with the bytes.
  void Put(const std::string& path, const std::string& bytes);
  std::string AccessLog() const;
};

}  // namespace testsupport
