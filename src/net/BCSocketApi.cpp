/*
 * Fills the global table g_SocketApi from a library loaded by path and starts that library up,
 * undoing the work through FreeSocketLibrary when a step fails.
 */
#include "net/BCSocketApi.h"

BCSocketApi g_SocketApi;

namespace {

bool BindEntryPoints(HMODULE library) {
#define ZEL_SOCKET_BIND(name)                                                        \
  if (FARPROC p = GetProcAddress(library, #name)) {                                  \
    g_SocketApi.name = reinterpret_cast<decltype(g_SocketApi.name)>(reinterpret_cast<void (*)()>(p));         \
  } else {                                                                           \
    return false;                                                                    \
  }
  ZEL_SOCKET_ENTRY_POINTS(ZEL_SOCKET_BIND)
#undef ZEL_SOCKET_BIND
  return true;
}

bool StartUp() {
  WSADATA data{};
  if (g_SocketApi.WSAStartup(MAKEWORD(1, 1), &data) != 0) return false;
  // WSAStartup can succeed with a version other than the one asked for, so the version it settled
  // on is checked, and a mismatch is balanced with WSACleanup.
  if (LOBYTE(data.wVersion) == 1 && HIBYTE(data.wVersion) == 1) return true;
  g_SocketApi.WSACleanup();
  return false;
}

}  // namespace

int LoadSocketLibrary(const char* path) {
  g_SocketApi.library = LoadLibrary(path);
  if (!g_SocketApi.library) return 0;
  if (!BindEntryPoints(g_SocketApi.library) || !StartUp()) {
    FreeSocketLibrary();
    return 0;
  }
  g_SocketApi.started = 1;
  return 1;
}

void FreeSocketLibrary() {
  if (!g_SocketApi.library) return;
  // After a failed binding or start-up, started is still 0 and WSACleanup is skipped: there is no
  // start-up to balance, and the pointer may be null.
  if (g_SocketApi.started) {
    g_SocketApi.WSACleanup();
    g_SocketApi.started = 0;
  }
  FreeLibrary(g_SocketApi.library);
  g_SocketApi = BCSocketApi{};
}
