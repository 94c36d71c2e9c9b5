// zel: the client program. Seeds the install paths as an installer would,
// then runs the application object. SIGINT, SIGTERM and SIGHUP close the
// main window (a thread waits for them; nothing runs in a handler); from
// then on no message box waits for an answer.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <thread>

#include "app/BCApp.h"
#include "platform/display/DisplayChoice.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinRegistry.h"
#include "ui/BCMainWnd.h"

namespace {

std::string Quote(const char* arg) {
  std::string out = "\"";
  for (const char* p = arg; *p; ++p) {
    if (*p == '"') out += '\\';
    out += *p;
  }
  return out + "\"";
}

void WaitForSignals(sigset_t set) {
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    if (signal == SIGUSR2) return;
    HWND hwnd = GetMainWindowHandle();
    platform::SetBoxesUnattended(true);
    if (!hwnd || !PostMessage(hwnd, WM_CLOSE, 0, 0)) {
      std::fprintf(stderr, "zel: ended by signal %d before the window existed\n", signal);
      std::_Exit(1);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR2}) sigaddset(&set, s);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread signals(WaitForSignals, set);

  platform::SeedInstallPaths();
  // The desktop's display when there is one (ZEL_DISPLAY forces either);
  // this thread, which runs the application, serves it.
  platform::StartDisplay();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += Quote(argv[i]);
  }
  int code = 1;
  if (AfxGetApp())
    code = AfxWinMain(nullptr, nullptr, commandLine.data(), SW_SHOW);
  else
    std::fprintf(stderr, "zel: the program was linked without its application object\n");
  platform::StopDisplay();
  pthread_kill(signals.native_handle(), SIGUSR2);
  signals.join();
  return code;
}
