/*
 * Starts a program with its standard input and output on pipes and talks to it line by line.
 * Output passes from the pipe into m_buffer, and Line cuts it at newlines; LineStarting and
 * RunProgram are loops over Line. The waits run in short slices with platform::PumpMessages
 * between them, so the calling thread still answers its own messages while the child works. Wait
 * reaps the child and keeps its exit code in m_status, which later calls and the destructor rely
 * on.
 */
#include "support/ChildProcess.h"

#include "platform/kernel/WinMessages.h"
#include "platform/system/WinFiles.h"
#include "support/TempHome.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

std::string Zelctl() {
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/tools/zelctl/zelctl";
}

Child::Child(std::vector<std::string> args, const std::string& home) {
  int out[2], in[2];
  // Close-on-exec keeps the original pipe ends out of the child; the dup2 actions below give it
  // plain copies as descriptors 0 and 1.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child lives in this process's home (the tests move it without the
  // environment).
  std::vector<std::string> environment = ChildEnvironment(home.empty() ? platform::ConfigDir() : home);
  std::vector<char*> envp = ChildEnvp(environment);
  // posix_spawn does not search PATH, so the first argument must be a path to the program.
  if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end, or reading m_out would never report the end of
  // the output.
  close(out[1]);
  close(in[0]);
  m_out = out[0];
  m_in = in[1];
}

Child::~Child() {
  // A negative m_status means the child has not been reaped, so its pid still belongs to it; after
  // reaping, the system may give that number to another process.
  if (m_pid > 0 && m_status < 0) {
    kill(m_pid, SIGKILL);
    Wait(5000);
  }
  if (m_out >= 0) close(m_out);
  if (m_in >= 0) close(m_in);
}

std::string Child::Line(int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto nl = m_buffer.find('\n');
    if (nl != std::string::npos) {
      std::string line = m_buffer.substr(0, nl);
      m_buffer.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || m_out < 0 || m_eof) return "";
    // The test's own thread keeps serving its windows and DDE callbacks.
    platform::PumpMessages();
    pollfd p{m_out, POLLIN, 0};
    // Waiting at most 5 ms at a time brings the loop back to PumpMessages even when the child is
    // silent.
    if (poll(&p, 1, std::min<int>(5, static_cast<int>(left.count()))) <= 0) continue;
    char buffer[4096];
    ssize_t n = read(m_out, buffer, sizeof buffer);
    if (n <= 0) {
      m_eof = true;
      std::string rest = m_buffer;  // a last line without its newline
      m_buffer.clear();
      return rest;
    }
    m_buffer.append(buffer, static_cast<std::size_t>(n));
  }
}

// Lines that do not match are read and dropped, so a later call cannot find them. The time limit
// covers the whole search, with each read given only what is left of it.
std::string Child::LineStarting(const std::string& prefix, int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    std::string line = Line(static_cast<int>(left.count()));
    if (line.rfind(prefix, 0) == 0) return line;
    if (line.empty() && std::chrono::steady_clock::now() >= deadline) return "";
  }
}

void Child::Signal(int sig) {
  if (m_pid > 0 && m_status < 0) kill(m_pid, sig);
}

int Child::Wait(int ms) {
  if (m_status >= 0) return m_status;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
      // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 128 + 9 = 137.
      m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return m_status;
    }
    platform::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // m_status stays unset after a timeout, so the caller may wait again.
  return -1;
}

void Child::Say(const std::string& line) {
  std::string text = line + "\n";
  if (write(m_in, text.data(), text.size()) < 0) { /* the child is gone */ }
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < until) {
    platform::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Asks once more, so a condition that came true during the last sleep still counts.
  return done();
}

// Reading and the final Wait each get up to ms, so a call can take about twice that. A program
// still running afterwards is killed when child goes out of scope.
int RunProgram(std::vector<std::string> args, std::string* output, int ms) {
  Child child(std::move(args));
  std::string all;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!child.Ended()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    std::string line = child.Line(static_cast<int>(left.count()));
    if (child.Ended() && line.empty()) break;
    all += line + "\n";
  }
  if (output) *output = all;
  return child.Wait(ms);
}

}  // namespace testsupport
