/*
 * Turns the program's command line into settings on a CCommandLineInfo. ParseCommandLine splits
 * the text into arguments and passes them in order to the virtual ParseParam, which records known
 * flags and the first file name.
 */
#include "platform/afx/AfxCommandLine.h"

#include <strings.h>

#include "platform/afx/AfxThread.h"

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
  if (flag) {
    // Flag names match in any letter case, and unknown ones are ignored.
    if (strcasecmp(param, "nologo") == 0) m_bShowSplash = FALSE;
    if (strcasecmp(param, "embedding") == 0) m_bRunEmbedded = TRUE;
    if (strcasecmp(param, "automation") == 0) m_bRunAutomated = TRUE;
    if (strcasecmp(param, "dde") == 0) m_nShellCommand = FileDDE;
    return;
  }
  if (m_strFileName.IsEmpty()) {
    m_strFileName = param;
    // Only the default command changes, so "/dde a.txt" stores the name but keeps FileDDE.
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  }
}

namespace platform {

std::vector<std::string> SplitCommandLine(const char* commandLine) {
  std::vector<std::string> args;
  if (!commandLine) return args;
  std::string current;
  // inArg tells an empty quoted argument from no argument: a "b c" "" gives three, the last one
  // empty.
  bool inArg = false, quoted = false;
  for (const char* p = commandLine; *p; ++p) {
    char c = *p;
    if (c == '\\' && p[1] == '"') {
      current += '"';
      inArg = true;
      ++p;
    } else if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArg) args.push_back(current);
      current.clear();
      inArg = false;
    } else {
      current += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(current);
  return args;
}

}  // namespace platform

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  std::vector<std::string> args = platform::SplitCommandLine(m_lpCmdLine);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool flag = !arg.empty() && (arg[0] == '-' || arg[0] == '/');
    info.ParseParam(flag ? arg.c_str() + 1 : arg.c_str(), flag ? TRUE : FALSE, i + 1 == args.size() ? TRUE : FALSE);
  }
}
