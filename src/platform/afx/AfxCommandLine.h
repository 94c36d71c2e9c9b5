#pragma once
// The class library's command-line parse. CWinApp::ParseCommandLine hands
// each argument of m_lpCmdLine to ParseParam: flag arguments (starting with
// '-' or '/') without that character and with flag TRUE, the last one with
// last TRUE. The default ParseParam takes the first plain argument as the
// file to open; a derived class may take its own words first.
#include <string>
#include <vector>

#include "platform/afx/AfxObject.h"
#include "platform/afx/AfxString.h"

class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };

  virtual void ParseParam(const char* param, BOOL flag, BOOL last);

  int m_nShellCommand = FileNew;
  CString m_strFileName;
  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
};

namespace platform {

// Splits a command line into arguments: blanks separate them, double quotes
// group blanks into one argument (and are removed), \" is a quote.
std::vector<std::string> SplitCommandLine(const char* commandLine);

}  // namespace platform
