#pragma once
// A second process for the tests: zelctl (or any program), its standard
// output read line by line while this thread keeps serving its messages.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// The zelctl built next to the tests.
std::string Zelctl();

class Child {
 public:
  // The child's ZEL_HOME is home, or this process's home when empty.
  explicit Child(std::vector<std::string> args, const std::string& home = std::string());
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line of output (without its newline); "" once the time is up
  // (real milliseconds) or the output ended.
  std::string Line(int ms = 10000);
  // Lines until one starts with prefix; that line, or "".
  std::string LineStarting(const std::string& prefix, int ms = 10000);
  void Signal(int sig);
  // The exit code, or 128 + signal; -1 when it did not end in time.
  int Wait(int ms = 10000);
  // Writes a line to its standard input.
  void Say(const std::string& line);
  pid_t Pid() const { return m_pid; }
  // The output has ended (the program closed it or exited).
  bool Ended() const { return m_eof && m_buffer.find('\n') == std::string::npos; }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  int m_in = -1;
  std::string m_buffer;
  int m_status = -1;
  bool m_eof = false;
};

// Serves this thread's messages until done() or ms real milliseconds have
// passed; answers done().
bool PumpUntil(const std::function<bool()>& done, int ms = 10000);

// Runs a program to its end; its output and exit code.
int RunProgram(std::vector<std::string> args, std::string* output = nullptr, int ms = 20000);

}  // namespace testsupport
