#pragma once
// BCApp: the application object. InitInstance starts the program in its
// order (single-instance check and hand-over, the clock, the inter-program
// server, the main window, the controller); ExitInstance stops it.
#include "platform/afx/AfxCommandLine.h"
#include "platform/afx/AfxThread.h"

class BCMainWnd;

class BCCommandLineInfo : public CCommandLineInfo {
 public:
  // "minimize" and "warn" (either flag character, any case) set the flags.
  // A flag that is a host's absolute path ("/home/...") is the file name.
  void ParseParam(const char* param, BOOL flag, BOOL last) override;

  int m_minimize = 0;
  int m_warn = 0;
};

// How the program ended, for main's exit code.
enum BCExitReason {
  EXIT_NORMAL = 0,        // ran and ended, or handed its command line over
  EXIT_START_FAILED = 1,  // a start-up step failed
  EXIT_HAND_OVER_FAILED = 2,
  EXIT_USAGE = 2,  // an option the command line does not know
};

class BCApp : public CWinApp {
 public:
  BCApp();
  ~BCApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // The command-line file, made absolute, or null.
  const char* FileName() const;

  BCExitReason m_exitReason = EXIT_START_FAILED;
  BCCommandLineInfo m_info;
  std::string m_fileName;
  BCMainWnd* m_mainWnd = nullptr;

  DECLARE_MESSAGE_MAP()
};

extern BCApp g_App;

// Mutex test and hand-over: nonzero when this is the only copy.
int CheckSingleInstance(const char* fileName);
// Answers "--help" (the usage on standard output, EXIT_NORMAL) and an
// argument that starts with '-' and is no known flag (the usage on standard
// error, EXIT_USAGE); -1 when the program goes on with the parse.
int CommandLineOptionsExit(const char* commandLine);
// Makes a relative path absolute against the current folder.
std::string AbsolutePath(const std::string& path);
