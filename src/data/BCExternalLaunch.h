#pragma once
// Starting external applications: the placeholder expansion of their
// command lines and formats, the private temporary files they read, the
// programs' icons and the launch of each kind.
//
// A command line that is run becomes an argument vector: the template is
// split at blanks outside double quotes (the quotes group and are dropped),
// and every placeholder's value stays inside the argument of its
// placeholder whatever it holds; nothing goes through a command
// interpreter. Control characters are dropped from every value, and a value
// that would begin an argument loses its leading dashes, so that nothing a
// contact or a peer chose becomes an option of the started program.
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "platform/kernel/WinTypes.h"

class BCContact;
class BCExternalApp;

// Command lines of kinds 2 and 4 and the contact file (with %u, without
// %1...), formats written to a file (without %u, with %1... when arguments
// are given, no limit) and kind 8's command lines (as formats, run).
enum class BCExpandKind { CommandLine, Format, ServerCommand };
constexpr std::size_t kCommandLineLimit = 1023;
constexpr std::size_t kServerCommandLimit = 4095;

struct BCExpansion {
  // The expanded text; in a run command line a value with a blank outside a
  // quoted part is quoted and quotes in values are left out. Cut at the
  // limit.
  std::string text;
  // Run command lines only: the arguments.
  std::vector<std::string> args;
  // False when the text was over its limit (such a line is never run).
  bool fits = true;
};

BCExpansion ExpandTemplate(const char* pattern, const BCContact* contact, const char* address,
                           const std::vector<std::string>* args, BCExpandKind kind);
// The text of a command line with its placeholders filled (at most 1023
// bytes).
std::string ExpandCommandLine(const BCContact* contact, const char* address, const char* pattern);

// One start of a launch: a program run with its arguments in a folder, or a
// file handed to the desktop's opener.
struct BCLaunchStep {
  bool open = false;
  std::string program;  // host path: the program, or the file opened
  std::vector<std::string> args;
  std::string folder;
  // The temporary file is the last argument, or the file opened.
  bool tempArgument = false;
};

struct BCLaunchPlan {
  bool ok = false;
  // A temporary file with the extension receives the content first.
  bool writesTemp = false;
  std::string tempExtension;
  std::string tempContent;
  std::vector<BCLaunchStep> steps;
};

// What Launch does for the definition, side 1 the client role, 0 the other.
// Not ok when a program is not an executable regular file, an extension is
// not a plain one or a command line is over its limit.
BCLaunchPlan PlanLaunch(const BCExternalApp& app, const BCContact* contact, const char* address, int side);
// Kinds 6 (the format into a temporary file with the extension, opened) and
// 8 (the format as the path's arguments, run in its folder), with %1... the
// values and %i the chosen server, which must be one address (empty: none).
BCLaunchPlan PlanExternalProgram(const BCContact* contact, const char* format, const char* extensionOrPath,
                                 const char* server, const std::vector<std::string>& values, int kind);
bool LaunchExternalProgram(const BCContact* contact, const char* format, const char* extensionOrPath,
                           const char* server, const std::vector<std::string>& values, int kind);

// Carries a plan out: true when every step started. The runner can be
// replaced (tests record plans with it); SetLaunchRunner answers the one
// it replaced.
bool RunLaunchPlan(const BCLaunchPlan& plan);
using BCLaunchRunner = bool (*)(const BCLaunchPlan& plan);
BCLaunchRunner SetLaunchRunner(BCLaunchRunner runner);
bool CarryOutLaunch(const BCLaunchPlan& plan);

// Temporary files live in a private folder (0700, the user's, no link)
// under the data folder; each is made by mkstemps ("zel" + six random
// characters + "." + extension, mode 0600), never over an existing name.
// The first use in a process removes the files there older than a day.
std::string ExternalTempFolder();
// A new file's descriptor (the caller closes it) and host path, or -1.
int CreateTempFile(const char* extension, std::string* hostPath);
bool MakeTempFileName(std::string* output, const char* extension);
bool WriteTempFile(const char* extension, const std::string& content, std::string* hostPath);
// Removes the regular files of the folder last changed before now less a
// day; answers how many.
int RemoveOldTempFiles(const std::string& folder, std::time_t now);
constexpr std::time_t kTempFileLifetime = 24 * 60 * 60;

// An extension without its dot, made of letters, digits, '_', '+' and '-'
// (at most 16), or empty.
std::string PlainExtension(const char* extension);
// The host path of a program path when it names an executable regular file,
// else empty.
std::string ProgramFile(const char* path);
// The folder the first "%s" of a definition's path stands for: the install
// path that the system's App Paths entry of the program holds; empty when
// unknown.
std::string ProgramFilesFolder();
// A server text used only as one host name or address with an optional
// port; empty when it is anything else.
std::string CheckedServerAddress(const char* text);

// The picture of a present program (a regular file), or none.
HICON GetFileIcon(const char* path);
// The picture of the desktop's handler of the extension, or none.
HICON GetExtensionIcon(const char* extension);
// A template's program and arguments: leading quotes dropped and as many
// removed from the right, cut at the first '%'; the program ends after the
// first of ".exe ", ".com ", ".COM ", ".EXE ", the rest trimmed is the
// arguments; without one the whole text is the program.
void SplitCommandLine(const char* commandLine, std::string* program, std::string* arguments);
// Opens the command line's program with the shell's "open" verb, with the
// parameters or else its own arguments.
bool OpenWithShell(const char* commandLine, const char* parameters);
