/*
 * Starts programs as child processes and collects their exit codes and output for the tests.
 * Output goes to files, not pipes, so a test can read it while the child still runs and a child
 * that writes much never blocks. Start fills a Child with the pid and the two file paths, Wait
 * polls until the child has been reaped, and Run and RunToRegistration build on both.
 */
#include "app/ZelProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace apptest {

namespace {

// The children's output files lie beside their homes, which the tests
// remove; the files go when the test program ends.
struct OutputFiles {
  std::vector<std::string> paths;
  // Runs when the test program exits. A forked child that cannot exec leaves through _exit, which
  // skips this destructor, so it cannot remove its parent's files.
  ~OutputFiles() {
    for (const std::string& path : paths) unlink(path.c_str());
  }
};
OutputFiles g_outputFiles;

}  // namespace

std::string BinaryDir() {
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  return dir ? dir : ".";
}
std::string ZelPath() { return BinaryDir() + "/src/app/zel"; }
std::string SeedOwnerPath() { return BinaryDir() + "/tools/seedowner/zel-seed-owner"; }

// Polls with WNOHANG so that the deadline can be kept. After a time-out pid stays as it was, so
// the caller can still kill the child and wait again, as Run does.
int Child::Wait(int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      pid = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // The shell's convention: a child killed by SIGKILL (9) gives 137.
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -2;
    }
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Opens the file anew at each call, so repeated calls see what a running child has added.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Child::Stderr() const { return ReadAll(stderrPath); }
std::string Child::Stdout() const { return ReadAll(stdoutPath); }

Child Start(const std::string& program, const std::vector<std::string>& args, const std::string& home,
            const std::string& stdinText, const std::string& cwd) {
  // The pid in the name keeps test programs running side by side apart, the serial the children of
  // one program.
  static int serial = 0;
  Child child;
  std::filesystem::path folder = std::filesystem::absolute(home).lexically_normal();
  // A home given as "/tmp/h/" has an empty last part; without this step the files would land
  // inside the home instead of in "/tmp".
  if (!folder.has_filename()) folder = folder.parent_path();
  const std::filesystem::path beside = folder.parent_path();
  const std::string stem = (beside / ("zel-" + std::to_string(getpid()) + "-" + std::to_string(++serial))).string();
  child.stderrPath = stem + "-stderr.txt";
  child.stdoutPath = stem + "-stdout.txt";
  g_outputFiles.paths.push_back(child.stderrPath);
  g_outputFiles.paths.push_back(child.stdoutPath);
  int input[2];
  if (pipe(input) != 0) return child;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(input[0], 0);
    close(input[0]);
    close(input[1]);
    int err = open(child.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) dup2(err, 2);
    int out = open(child.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, 1);
    // Set after the fork, so the test program's own environment stays unchanged.
    setenv("ZEL_HOME", home.c_str(), 1);
    // Without a desktop the tests ask for the headless one outright, as
    // the program wants before it opens windows nobody would see.
    if (!getenv("DISPLAY") && !getenv("ZEL_DISPLAY")) setenv("ZEL_DISPLAY", "headless", 1);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails, since it does not return otherwise.
    _exit(127);
  }
  close(input[0]);
  if (!stdinText.empty()) {
    ssize_t ignored = write(input[1], stdinText.data(), stdinText.size());
    (void)ignored;
  }
  // Closing the write end gives the child end of file after the text, or at once when there is
  // none.
  close(input[1]);
  child.pid = pid;
  return child;
}

int Run(const std::string& program, const std::vector<std::string>& args, const std::string& home,
        const std::string& stdinText, std::string* stderrText) {
  Child child = Start(program, args, home, stdinText);
  int code = child.Wait(60);
  // The child is killed and reaped, but the caller still gets -1.
  if (code == -1) {
    kill(child.pid, SIGKILL);
    child.Wait(5);
  }
  if (stderrText) *stderrText = child.Stderr();
  return code;
}

int EndAtRegistration(Child& zel) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (zel.Stderr().find(kRegistrationOpened) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end || waitpid(zel.pid, nullptr, WNOHANG) == zel.pid) return -3;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A program that did not handle SIGTERM would come back from Wait as 143.
  kill(zel.pid, SIGTERM);
  return zel.Wait(60);
}

int RunToRegistration(const std::string& program, const std::vector<std::string>& args, const std::string& home,
                      std::string* stderrText, const std::string& cwd) {
  Child zel = Start(program, args, home, "", cwd);
  int code = EndAtRegistration(zel);
  if (stderrText) *stderrText = zel.Stderr();
  return code;
}

}  // namespace apptest
