/*
 * Starts a program from a command line in the registry: the line is split into words, the first is
 * looked up on the path and the rest become its arguments. An empty line, an unknown program and a
 * failed start each leave a trace and return false.
 */
#include "account/BCConfiguredCommand.h"

#include <string>
#include <vector>

#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "platform/shell/ShellOpen.h"
#include "platform/system/WinTrace.h"

namespace {

constexpr int kCommandLineSize = 1024;

}  // namespace

bool RunConfiguredCommand(const char* valueName) {
  char line[kCommandLineSize] = "";
  RegReadStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", valueName, line, sizeof line);
  std::vector<std::string> words = platform::SplitCommandLine(line);
  if (words.empty()) {
    TRACE("No program is set in DefaultPrefs \"%s\": nothing started\n", valueName);
    return false;
  }
  const std::string program = platform::FindOnPath(words.front());
  if (program.empty()) {
    TRACE("The program of DefaultPrefs \"%s\" is not found: %s\n", valueName, words.front().c_str());
    return false;
  }
  // The program's own name goes, so the line "player -q a.wav" passes on "-q" and "a.wav".
  words.erase(words.begin());
  if (platform::StartProgram(program, words) < 0) {
    TRACE("The program of DefaultPrefs \"%s\" cannot be started: %s\n", valueName, program.c_str());
    return false;
  }
  return true;
}
