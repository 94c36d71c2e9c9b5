/*
 * Carries out ShellExecute by trying the target as an address, then as a program, then as a
 * document or folder. Addresses are checked as local ones and go to the desktop's opener, programs
 * are started directly with their split parameters, and whatever else exists goes to the opener as
 * an absolute path. The window and show arguments are not used.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/kernel/WinError.h"
#include "platform/shell/ShellOpen.h"
#include "platform/shell/WinShell.h"
#include "platform/system/WinFiles.h"

namespace {

HINSTANCE Answer(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Absolute(const std::string& hostPath) {
  if (!hostPath.empty() && hostPath[0] == '/') return hostPath;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return {};
  return std::string(cwd) + "/" + hostPath;
}

}  // namespace

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
  std::string how = Lower(verb ? verb : "");
  if (!how.empty() && how != "open" && how != "explore") {
    SetLastError(ERROR_NO_ASSOCIATION);
    return Answer(SE_ERR_NOASSOC);
  }
  std::string target = file ? file : "";
  if (target.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return Answer(SE_ERR_FNF);
  }
  // An address: one of the schemes a local caller may open.
  if (platform::HasScheme(target)) {
    std::string address = platform::CheckedAddress(target, platform::AddressSource::Local);
    if (address.empty()) {
      SetLastError(ERROR_NO_ASSOCIATION);
      return Answer(SE_ERR_NOASSOC);
    }
    // Win32 callers take a value above 32 as success and lower ones as error codes; 42 only has to
    // be above that limit.
    return platform::OpenWithDesktop(address) ? Answer(42) : Answer(SE_ERR_NOASSOC);
  }
  // A file, a folder or a program.
  std::string host = platform::HostPath(target.c_str());
  struct stat st {};
  bool exists = stat(host.c_str(), &st) == 0;
  std::string program;
  // The regular-file test keeps folders out, since their execute bit only means that they can be
  // entered. A bare name that does not exist here is looked up on PATH instead.
  if (exists && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0)
    program = host;
  else if (!exists && host.find('/') == std::string::npos)
    program = platform::FindOnPath(host);
  if (!program.empty()) {
    std::string folder = directory && *directory ? platform::HostPath(directory) : std::string();
    int pid = platform::StartProgram(program, platform::SplitCommandLine(parameters ? parameters : ""), folder);
    if (pid > 0) return Answer(42);
    SetLastError(ERROR_ACCESS_DENIED);
    return Answer(SE_ERR_ACCESSDENIED);
  }
  if (!exists) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return Answer(SE_ERR_FNF);
  }
  // A relative name could begin with '-', which OpenWithDesktop refuses; an absolute one begins
  // with '/'.
  std::string absolute = Absolute(host);
  if (absolute.empty() || !platform::OpenWithDesktop(absolute)) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return Answer(SE_ERR_NOASSOC);
  }
  return Answer(42);
}
