#pragma once
// The socket library's entry points, bound by name at run time into
// g_SocketApi; every socket call of the program goes through this table.
#include "platform/system/WinModules.h"
#include "platform/sockets/WinSock.h"

// The 36 names in their lookup order.
#define ZEL_SOCKET_ENTRY_POINTS(X)                                                                   \
  X(accept) X(bind) X(closesocket) X(connect) X(ioctlsocket) X(getpeername) X(getsockname)           \
  X(getsockopt) X(htonl) X(htons) X(inet_addr) X(listen) X(ntohl) X(ntohs) X(recv) X(select) X(send) \
  X(setsockopt) X(shutdown) X(socket) X(gethostname) X(gethostbyname) X(WSASetLastError)             \
  X(WSAGetLastError) X(WSAIsBlocking) X(WSACancelBlockingCall) X(WSAAsyncGetServByName)              \
  X(WSAAsyncGetServByPort) X(WSAAsyncGetProtoByName) X(WSAAsyncGetProtoByNumber)                     \
  X(WSAAsyncGetHostByName) X(WSAAsyncGetHostByAddr) X(WSACancelAsyncRequest) X(WSAAsyncSelect)       \
  X(WSACleanup) X(WSAStartup)

struct BCSocketApi {
#define ZEL_SOCKET_SLOT(name) decltype(&platform::wsock::name) name = nullptr;
  ZEL_SOCKET_ENTRY_POINTS(ZEL_SOCKET_SLOT)
#undef ZEL_SOCKET_SLOT
  HMODULE library = nullptr;
  int started = 0;
};

extern BCSocketApi g_SocketApi;

// 1 when every entry point was found and start-up reported version 1.1;
// otherwise 0, and the library has been freed again.
int LoadSocketLibrary(const char* path);
void FreeSocketLibrary();
