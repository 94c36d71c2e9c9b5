/*
 * Takes the client from its command line to a running main window and back down again.
 * InitInstance first rejects unknown options, then parses the rest into m_info, and only then
 * checks for a running copy, because the parsed file name is what gets handed over. A step that
 * fails returns FALSE, and m_exitReason carries the outcome to ExitInstance, which returns it. The
 * mutex handle, g_ddeStarted and m_mainWnd record how far the start got, so the stop can follow a
 * partial start.
 */
#include "app/BCApp.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/BCAppDde.h"
#include "app/BCClientTables.h"
#include "core/BCController.h"
#include "core/BCCoreSeams.h"
#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCSerializable.h"
#include "data/BCUtil.h"
#include "messaging/BCMessagingInstall.h"
#include "net/BCServerSession.h"
#include "platform/display/DisplayChoice.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/ipc/IpcSingleInstance.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinSync.h"
#include "platform/shell/ShellSession.h"
#include "platform/system/WinTrace.h"
#include "ui/BCAppDialogsInstall.h"
#include "ui/BCPopupMenus.h"
#include "ui/BCFloatingWnd.h"
#include "ui/BCMainWnd.h"
#include "ui/BCMenuItems.h"
#include "ui/BCSharedGdi.h"
#include "ui/BCSmallDialogs.h"
#include "ui/BCUiMakers.h"

BCApp g_App;

namespace {

// Stays open until ExitInstance: later copies detect this one by the mutex's existence, not by who
// owns it.
HANDLE g_InstanceMutex = nullptr;
int g_ddeStarted = 0;
constexpr const char* kEditionText = "ZEL for Linux";
constexpr const char* kNoDesktopForRegistration =
    "zel: no user is registered on this computer yet, and the registration needs a desktop: start zel on "
    "your desktop (DISPLAY unset here), or make an owner with zel-seed-owner";

void Box(const char* text) { MessageBox(nullptr, text, "ZEL", MB_OK | MB_ICONSTOP); }

}  // namespace

BEGIN_MESSAGE_MAP(BCApp, CWinApp)
END_MESSAGE_MAP()

void BCCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL last) {
  if (flag && strcasecmp(param, "minimize") == 0) {
    m_minimize = 1;
    return;
  }
  if (flag && strcasecmp(param, "warn") == 0) {
    m_warn = 1;
    return;
  }
  // The slash was taken as the flag character, so "/home/ann/x" arrives as "home/ann/x" and gets
  // its slash back here. A file directly under the root, such as "/x", has no second slash and
  // stays a flag.
  if (flag && std::strchr(param, '/') != nullptr) {
    // A host path that starts at the root, not a flag.
    std::string path = std::string("/") + param;
    CCommandLineInfo::ParseParam(path.c_str(), FALSE, last);
    return;
  }
  CCommandLineInfo::ParseParam(param, flag, last);
}

namespace {

constexpr const char* kUsage = "usage: zel [-minimize] [-warn] [contact file]\n";

// The flags the parse knows: the program's own and the class library's.
bool IsKnownFlag(const char* name) {
  for (const char* known : {"minimize", "warn", "nologo", "embedding", "automation", "dde"})
    if (strcasecmp(name, known) == 0) return true;
  return false;
}

}  // namespace

int CommandLineOptionsExit(const char* commandLine) {
  for (const std::string& arg : platform::SplitCommandLine(commandLine)) {
    // Only a leading '-' is judged here; arguments starting with '/' may be paths and are left to
    // ParseParam. A lone "-" has an empty name and counts as unknown.
    if (arg.empty() || arg[0] != '-' || IsKnownFlag(arg.c_str() + 1)) continue;
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return EXIT_NORMAL;
    }
    std::fprintf(stderr, "zel: unknown option \"%s\"\n%s", arg.c_str(), kUsage);
    return EXIT_USAGE;
  }
  return -1;
}

std::string AbsolutePath(const std::string& path) {
  // A leading backslash or a drive such as "C:" also counts as absolute, so those paths pass
  // through unchanged.
  if (path.empty() || path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':')) return path;
  char folder[4096];
  // Without a current folder the path stays relative rather than being lost.
  if (!getcwd(folder, sizeof folder)) return path;
  return std::string(folder) + "/" + path;
}

// Sharing has to be switched on before CreateMutex, or the name would not be seen across
// processes. When another copy exists, the exit reason is set here, since InitInstance then just
// returns FALSE.
int CheckSingleInstance(const char* fileName) {
  // The lock is seen by the user's other processes.
  platform::ipc::UseSharedMutexes();
  g_InstanceMutex = CreateMutex(nullptr, TRUE, "Local\\Kestrovan ZEL Mutex");
  // Read straight after CreateMutex, before another call can replace the error code.
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (g_InstanceMutex) ReleaseMutex(g_InstanceMutex);
  if (!existed) return 1;
  // Without a file the running copy is still sent a command, the plain word "RUN".
  const char* command = fileName && *fileName ? fileName : "RUN";
  if (HandOverCommand(command)) {
    g_App.m_exitReason = EXIT_NORMAL;
  } else {
    std::fprintf(stderr, "zel: another copy runs, but it did not take \"%s\"\n", command);
    g_App.m_exitReason = EXIT_HAND_OVER_FAILED;
  }
  return 0;
}

BCApp::BCApp() : CWinApp("ZEL") {}
BCApp::~BCApp() = default;

const char* BCApp::FileName() const { return m_fileName.empty() ? nullptr : m_fileName.c_str(); }

BOOL BCApp::InitInstance() {
  // Holds for every early return below, unless the option check or the hand-over sets a more exact
  // reason.
  m_exitReason = EXIT_START_FAILED;
  g_BuildNumber = 160;
  g_OsKind = 4;
  InstallClientTables();
  if (int code = CommandLineOptionsExit(m_lpCmdLine); code >= 0) {
    m_exitReason = static_cast<BCExitReason>(code);
    return FALSE;
  }
  ParseCommandLine(m_info);
  // Made absolute before the hand-over, as the running copy may have a different current folder.
  if (m_info.m_nShellCommand == CCommandLineInfo::FileOpen && !m_info.m_strFileName.IsEmpty())
    m_fileName = AbsolutePath(static_cast<const char*>(m_info.m_strFileName));
  int multi = 0;
  RegReadBoolAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "MultiInstance", &multi);
  // With MultiInstance set the check is skipped whole, so this copy creates no mutex either.
  if (!multi && !CheckSingleInstance(FileName())) return FALSE;
  if (PlatformTime() == static_cast<std::time_t>(-1)) {
    Box("Please Check The Clock Settings");
    return FALSE;
  }
  // A first start shows only the registration wizard: without a desktop
  // nobody would see it, and the program would wait for ever.
  if (NoOwnerRegistered() && platform::NoDesktop()) {
    std::fprintf(stderr, "%s\n", kNoDesktopForRegistration);
    return FALSE;
  }
  if (LastOwnerStartupSound() && !m_info.m_minimize && !NoOwnerRegistered()) PlaySoundEvent("ZELStartup");
  if (!StartDdeServer()) {
    Box("DDE Initialization Failed");
    return FALSE;
  }
  g_ddeStarted = 1;
  if (!CreateSharedGdi()) return FALSE;
  InitMenuItems();
  m_mainWnd = new BCMainWnd;
  if (!m_mainWnd->CreateMain()) {
    // Cleared after the delete so that ExitInstance does not touch the window again.
    delete m_mainWnd;
    m_mainWnd = nullptr;
    return FALSE;
  }
  m_pMainWnd = m_mainWnd;
  std::snprintf(g_VersionText, sizeof g_VersionText, "%.20s", kEditionText);
  if (!StartController(m_mainWnd, m_info.m_minimize, FileName(), m_info.m_warn)) return FALSE;
  // The desktop's end of session reaches the main window as
  // WM_QUERYENDSESSION and WM_ENDSESSION (nothing without a session manager).
  platform::WatchSessionEnd("zel");
  // Success is recorded only after the last step that can fail.
  m_exitReason = EXIT_NORMAL;
  return TRUE;
}

// Copes with a start that stopped halfway: the mutex, the DDE server and the window are each
// tested first. The controller's globals go before the window, and the shared GDI objects after
// it.
int BCApp::ExitInstance() {
  platform::StopWatchingSessionEnd();
  if (g_InstanceMutex) {
    CloseHandle(g_InstanceMutex);
    g_InstanceMutex = nullptr;
  }
  if (g_ddeStarted) StopDdeServer();
  g_ddeStarted = 0;
  FreeControllerGlobals();
  FreeMenuItems();
  StopNetworking(1);
  if (m_mainWnd) {
    // The window may already have been closed by the user, leaving the object without a handle.
    if (m_mainWnd->m_hWnd) m_mainWnd->DestroyWindow();
    delete m_mainWnd;
    m_mainWnd = nullptr;
  }
  m_pMainWnd = nullptr;
  g_MainWnd = nullptr;
  DeleteSharedGdi();
  DiscardNetworkMessages();
  CWinApp::ExitInstance();
  return m_exitReason;
}
