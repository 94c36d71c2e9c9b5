#pragma once
// The registry's Run key (below HKEY_CURRENT_USER, kRunKeyPath) as the
// desktop's autostart entries: each text value there is one desktop entry
// in the autostart root (WinFiles.h), whose Exec line is the command line
// the value holds, and the entry goes when the value goes. WinRegistry.cpp
// calls SyncAutostart after every write that changes the key.
//
// The value's command line is in the program's own form: its first word
// (quoted when it holds blanks) is the program, mapped to the host's path;
// a program path that names no executable file while its file name is the
// program's own ("zel", "ZEL.exe") stands for the running executable, since
// the program folder the registry knows is a stand-in. The entry of the
// program's own value is "zel.desktop", the desktop-entry name of the
// installed program; any other value's is "zel-run-<name>.desktop". Only
// entries written here (they carry X-Zel-Run-Value) are ever removed.
#include <string>
#include <vector>

namespace platform {

extern const char* const kRunKeyPath;  // below HKEY_CURRENT_USER

struct RunValue {
  std::string name;
  std::string command;
};

// Blanks separate words; double quotes group blanks into one word (and are
// removed). A backslash is an ordinary character, as in the system's paths.
std::vector<std::string> SplitRunCommand(const std::string& command);

// One argument as the desktop-entry rules quote it inside an Exec value
// (quoted when it holds a reserved character, '%' doubled, and the string
// escape of the backslash applied).
std::string QuoteExecArgument(const std::string& argument);

// The Exec value for a Run value's command line.
std::string AutostartExec(const std::string& command);

// Makes the autostart root's entries match the values: writes each one's
// entry, removes the entries of values that are gone.
void SyncAutostart(const std::vector<RunValue>& values);

}  // namespace platform
