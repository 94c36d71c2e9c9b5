#include "app/BCAppDde.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/BCController.h"
#include "integration/BCApiDdeServer.h"
#include "integration/BCBrowser.h"
#include "integration/BCMsgApiWnd.h"
#include "platform/ipc/WinDde.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "platform/system/WinTrace.h"

namespace {

HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// How long a second copy waits for the first one's server to come up, and
// the pause between two attempts.
constexpr DWORD kHandOverWaitMs = 5000;
constexpr UINT kRetryPauseMs = 100;
constexpr DWORD kExecuteTimeoutMs = 5000;

// A pause on the platform clock: a timer of this thread, so that the clock
// (a test's virtual one) ends it. Only timer messages are taken meanwhile;
// anything else waits in the queue for the program's own loop, and a quit
// request is put back for it.
void PauseOnClock(UINT ms) {
  UINT_PTR timer = SetTimer(nullptr, 0, ms, nullptr);
  if (!timer) return;
  MSG msg;
  for (;;) {
    if (!GetMessage(&msg, nullptr, WM_TIMER, WM_TIMER)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!msg.hwnd && msg.wParam == timer) break;
    DispatchMessage(&msg);
  }
  KillTimer(nullptr, timer);
}

}  // namespace

// The message interface's window comes right after the DDE server.
int StartDdeServer() {
  if (!StartApiDdeServer()) return 0;
  StartMsgApiWindow();
  return 1;
}

void StopDdeServer() {
  StopMsgApiWindow();
  DeleteBrowserBridge();
  StopApiDdeServer();
}

int HandOverCommand(const char* text) {
  DWORD instance = 0;
  if (DdeInitialize(&instance, ClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return 0;
  HSZ service = DdeCreateStringHandle(instance, kDdeServiceName, CP_WINANSI);
  HSZ topic = DdeCreateStringHandle(instance, kAddUserTopic, CP_WINANSI);
  HCONV conv = nullptr;
  // The first copy may still be starting its server.
  const DWORD start = GetTickCount();
  while (!(conv = DdeConnect(instance, service, topic, nullptr)) && GetTickCount() - start < kHandOverWaitMs)
    PauseOnClock(kRetryPauseMs);
  int taken = 0;
  if (conv) {
    std::string bytes(text);
    bytes.push_back('\0');
    DWORD result = 0;
    HDDEDATA ok = DdeClientTransaction(reinterpret_cast<LPBYTE>(bytes.data()), static_cast<DWORD>(bytes.size()), conv,
                                       nullptr, 0, XTYP_EXECUTE, kExecuteTimeoutMs, &result);
    taken = ok != nullptr;
    TRACE("hand-over of \"%s\": %s\n", text, taken ? "taken" : "not taken");
    DdeDisconnect(conv);
  } else {
    TRACE("hand-over: no running copy answered\n");
  }
  DdeFreeStringHandle(instance, service);
  DdeFreeStringHandle(instance, topic);
  DdeUninitialize(instance);
  return taken;
}
