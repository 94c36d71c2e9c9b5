#pragma once
// Runs the zel programs as child processes on a private ZEL_HOME.
#include <sys/types.h>

#include <string>
#include <vector>

namespace apptest {

std::string BinaryDir();
std::string ZelPath();
std::string SeedOwnerPath();
// A file's whole text; empty when it cannot be read.
std::string ReadAll(const std::string& path);

struct Child {
  pid_t pid = -1;
  std::string stderrPath;
  std::string stdoutPath;
  // Waits for the end; the exit code, or 128 + the signal. -1 on time-out.
  int Wait(int seconds = 30);
  std::string Stderr() const;
  std::string Stdout() const;
};

// Starts the program with ZEL_HOME=home; stdinText, when given, is its input.
Child Start(const std::string& program, const std::vector<std::string>& args, const std::string& home,
            const std::string& stdinText = "", const std::string& cwd = "");
// Runs it to the end: its exit code.
int Run(const std::string& program, const std::vector<std::string>& args, const std::string& home,
        const std::string& stdinText = "", std::string* stderrText = nullptr);

// What zel says when a start without an owner has opened the registration.
constexpr const char* kRegistrationOpened = "zel: registration wizard opened";

// The program started on a home without an owner opens the registration
// wizard by itself; once it has, a signal ends the program (as a user who
// closes the desktop session). The exit code (-3 when the wizard never
// opened), standard error in stderrText.
int RunToRegistration(const std::string& program, const std::vector<std::string>& args, const std::string& home,
                      std::string* stderrText = nullptr, const std::string& cwd = "");
// The same for a program already started.
int EndAtRegistration(Child& zel);

}  // namespace apptest
