#include "app/BCAppDde.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "core/BCController.h"
#include "integration/BCApiDdeServer.h"
#include "platform/ipc/WinDde.h"
#include "platform/system/WinTrace.h"

namespace {

HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// How long a second copy waits for the first one's server to come up.
constexpr auto kHandOverWait = std::chrono::seconds(5);
constexpr DWORD kExecuteTimeoutMs = 5000;

}  // namespace

int StartDdeServer() { return StartApiDdeServer(); }
void StopDdeServer() { StopApiDdeServer(); }

int HandOverCommand(const char* text) {
  DWORD instance = 0;
  if (DdeInitialize(&instance, ClientCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return 0;
  HSZ service = DdeCreateStringHandle(instance, kDdeServiceName, CP_WINANSI);
  HSZ topic = DdeCreateStringHandle(instance, kAddUserTopic, CP_WINANSI);
  HCONV conv = nullptr;
  // The first copy may still be starting its server.
  const auto end = std::chrono::steady_clock::now() + kHandOverWait;
  while (!(conv = DdeConnect(instance, service, topic, nullptr)) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
