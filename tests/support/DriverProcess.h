#pragma once
// Whole clients as processes for end-to-end tests: zel-driver (one client
// core driven through its standard input and output, tests/driver/README.md),
// the owners it logs in (zel-seed-owner) and the project's server as its own
// program (zel-testserver).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempHome.h"

namespace testsupport {

// The programs built next to the tests.
std::string DriverProgram();
std::string SeedOwnerProgram();
std::string TestServerProgram();

// Makes the owner uin in home, using the server at 127.0.0.1:port and
// listing the contacts, with the seeding program's further arguments; its
// exit code.
int SeedDriverOwner(const std::string& home, unsigned uin, int port, const std::vector<unsigned>& contacts,
                    const std::vector<std::string>& extra = {});

// The lines that start with prefix, in their order.
std::vector<std::string> LinesStarting(const std::vector<std::string>& lines, const std::string& prefix);

// One zel-driver. Every line it writes is kept; Await takes the first line
// not taken yet that starts with a prefix, so lines of different kinds may
// be awaited in any order.
class DriverProcess {
 public:
  explicit DriverProcess(const std::string& home);

  // The first line not yet taken that starts with prefix (waiting up to ms
  // for it); "" when none came.
  std::string Await(const std::string& prefix, int ms = 30000);
  // The same among the lines written after the last command was said (a
  // state reached since then, not an earlier one).
  std::string AwaitAfterCommand(const std::string& prefix, int ms = 30000);
  // Says a command and answers its answer line ("ok ..." or "error ...");
  // lines, when given, receives every line written from the command up to
  // the answer (the listing lines of a question among them).
  std::string Ask(const std::string& command, std::vector<std::string>* lines = nullptr, int ms = 30000);
  // Says a command without waiting for its answer.
  void Say(const std::string& command);
  // The lines read so far that start with prefix, taken or not.
  std::vector<std::string> Seen(const std::string& prefix) const;
  // Every line read so far, one per line (for a failing test's report).
  std::string Transcript() const;
  // Sends quit and answers the exit code (-1 when it did not end in time).
  int Quit(int ms = 30000);
  bool HasQuit() const { return m_quit; }
  Child& Process() { return m_child; }

 private:
  bool ReadLine(int ms);
  std::string TakeFrom(std::size_t first, const std::string& prefix, std::vector<std::string>* lines, int ms);

  Child m_child;
  std::vector<std::string> m_log;
  std::vector<bool> m_taken;
  std::size_t m_commandMark = 0;  // the first line read after the last command
  bool m_quit = false;
};

// zel-testserver as a process on 127.0.0.1 with a port the system picks.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& extraArgs = {});
  ~ServerProcess();
  // 0 when it did not start listening.
  int Port() const { return m_port; }
  // With --control among the arguments: says a command and answers its
  // answer line ("ok ..." or "error ..."); lines, when given, receives the
  // lines written before it.
  std::string Ask(const std::string& command, std::vector<std::string>* lines = nullptr, int ms = 30000);
  // Ends it with SIGTERM; its exit code.
  int Stop();
  // The arguments for a server started again on a port: the same ones with
  // that port.
  static std::vector<std::string> OnPort(int port, std::vector<std::string> extraArgs = {});

 private:
  Child m_child;
  int m_port = 0;
  bool m_stopped = false;
};

// The base of the end-to-end fixtures with two whole clients: Al (1001) and
// Bea (1002), each listing the other, in homes of their own. A failed test
// prints what both said; at the end each driver still running is told to
// quit and must end with 0.
class TwoDriverTest : public ::testing::Test {
 protected:
  static constexpr unsigned kAl = 1001;
  static constexpr unsigned kBea = 1002;

  // Seeds both owners against the server at 127.0.0.1:port.
  void SeedBoth(int port);
  // Starts both drivers and waits until each is ready and sees the other
  // on-line (so that the direct way is open too).
  void StartBoth();
  void TearDown() override;
  DriverProcess& Client(unsigned uin) { return uin == kAl ? *m_al : *m_bea; }

  TempHome m_homeAl, m_homeBea;
  std::unique_ptr<DriverProcess> m_al, m_bea;
};

}  // namespace testsupport
