#pragma once
// Windows Sockets 1.1 over the host's non-blocking sockets.
//
// Offers the types and values of the socket library (SOCKET, SOCKADDR_IN,
// HOSTENT, WSADATA, FD_*, WSAE*, SOL_SOCKET, ...) and its 36 entry points
// (plus sendto/recvfrom) in namespace platform::wsock. The program does not
// call them directly: it binds them by name through LoadLibrary and
// GetProcAddress (platform/WinModules.h), which resolve "WSock32.dll" and
// "ZELWSock32.dll" to these functions.
//
// Notices. WSAAsyncSelect posts (wParam = socket, lParam = event | error << 16)
// with PostMessage; the thread that owns the window watches the socket in
// each of its waits (kernel/WinWaiter.h), so notices need no thread of
// their own:
//   FD_CONNECT  once per connect, with its error (WSAECONNREFUSED, ...);
//   FD_WRITE    once after connecting or accepting, then once after each
//               send that would have blocked (or was only partly taken);
//   FD_READ     when data arrives; the next one is posted by the recv that
//               leaves data behind, or once new data arrives after a recv;
//               never more than one of a socket waits in a queue;
//   FD_ACCEPT   when a connection is pending; again after each accept;
//   FD_CLOSE    once, when the peer has closed or reset the connection, even
//               while data is still unread (the FD_READ for that data is
//               posted first).
// SOCKET values are ids that are never reused, so a notice still queued for
// a closed socket never matches a later one. Sends never raise SIGPIPE.
// Host lookups (WSAAsyncGet*) run on a small pool of worker threads and
// post their reply; WSACancelAsyncRequest suppresses the reply and the
// write into the buffer (once it returns, nothing more is written).
// A blocking call (accept, connect, recv, recvfrom, send, select) on a
// socket that another thread closes returns at once with WSAEINTR.
#include <cstdint>

#include "platform/kernel/WinTypes.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET (static_cast<SOCKET>(~static_cast<SOCKET>(0)))
#define SOCKET_ERROR (-1)

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_IP 0
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define INADDR_ANY 0x00000000u
#define INADDR_LOOPBACK 0x7F000001u
#define INADDR_NONE 0xFFFFFFFFu

#define MSG_OOB 0x1
#define MSG_PEEK 0x2

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

#define SOL_SOCKET 0xFFFF
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001

#define FIONREAD (static_cast<LONG>(0x4004667Fu))
#define FIONBIO (static_cast<LONG>(0x8004667Eu))
#define SIOCATMARK (static_cast<LONG>(0x40047307u))

#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20

#define WSAMAKEASYNCREPLY(buflen, error) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(buflen, error))))
#define WSAMAKESELECTREPLY(event, error) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(event, error))))
#define WSAGETASYNCBUFLEN(lParam) LOWORD(lParam)
#define WSAGETASYNCERROR(lParam) HIWORD(lParam)
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)

#define MAXGETHOSTSTRUCT 1024

#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

// The structures keep their upper-case names only: the lower-case ones
// belong to the host's own socket headers.
struct IN_ADDR {
  ULONG s_addr;  // network order
};

struct SOCKADDR {
  USHORT sa_family;
  char sa_data[14];
};

struct SOCKADDR_IN {
  SHORT sin_family;
  USHORT sin_port;  // network order
  IN_ADDR sin_addr;
  char sin_zero[8];
};

struct HOSTENT {
  char* h_name;
  char** h_aliases;
  SHORT h_addrtype;
  SHORT h_length;
  char** h_addr_list;  // ends with a null entry
};

struct SERVENT {
  char* s_name;
  char** s_aliases;
  SHORT s_port;  // network order
  char* s_proto;
};

struct PROTOENT {
  char* p_name;
  char** p_aliases;
  SHORT p_proto;
};

struct LINGER {
  USHORT l_onoff;
  USHORT l_linger;
};

struct TIMEVAL {
  LONG tv_sec;
  LONG tv_usec;
};

#define WSA_FD_SETSIZE 64
struct FD_SET {
  UINT fd_count;
  SOCKET fd_array[WSA_FD_SETSIZE];
};

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
  USHORT iMaxSockets;
  USHORT iMaxUdpDg;
  char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

typedef SOCKADDR* LPSOCKADDR;
typedef const SOCKADDR* LPCSOCKADDR;
typedef HOSTENT* LPHOSTENT;
typedef BOOL (*FARBLOCKINGHOOK)();

namespace platform::wsock {

SOCKET accept(SOCKET s, SOCKADDR* addr, int* addrlen);
int bind(SOCKET s, const SOCKADDR* addr, int namelen);
int closesocket(SOCKET s);
int connect(SOCKET s, const SOCKADDR* name, int namelen);
int ioctlsocket(SOCKET s, LONG cmd, ULONG* argp);
int getpeername(SOCKET s, SOCKADDR* name, int* namelen);
int getsockname(SOCKET s, SOCKADDR* name, int* namelen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
ULONG htonl(ULONG hostlong);
USHORT htons(USHORT hostshort);
ULONG inet_addr(const char* cp);
int listen(SOCKET s, int backlog);
ULONG ntohl(ULONG netlong);
USHORT ntohs(USHORT netshort);
int recv(SOCKET s, char* buf, int len, int flags);
int select(int nfds, FD_SET* readfds, FD_SET* writefds, FD_SET* exceptfds, const TIMEVAL* timeout);
int send(SOCKET s, const char* buf, int len, int flags);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int shutdown(SOCKET s, int how);
SOCKET socket(int af, int type, int protocol);
int gethostname(char* name, int namelen);
HOSTENT* gethostbyname(const char* name);
void WSASetLastError(int error);
int WSAGetLastError();
BOOL WSAIsBlocking();
int WSACancelBlockingCall();
HANDLE WSAAsyncGetServByName(HWND hWnd, UINT wMsg, const char* name, const char* proto, char* buf, int buflen);
HANDLE WSAAsyncGetServByPort(HWND hWnd, UINT wMsg, int port, const char* proto, char* buf, int buflen);
HANDLE WSAAsyncGetProtoByName(HWND hWnd, UINT wMsg, const char* name, char* buf, int buflen);
HANDLE WSAAsyncGetProtoByNumber(HWND hWnd, UINT wMsg, int number, char* buf, int buflen);
HANDLE WSAAsyncGetHostByName(HWND hWnd, UINT wMsg, const char* name, char* buf, int buflen);
HANDLE WSAAsyncGetHostByAddr(HWND hWnd, UINT wMsg, const char* addr, int len, int type, char* buf, int buflen);
int WSACancelAsyncRequest(HANDLE hAsyncTaskHandle);
int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, LONG lEvent);
int WSACleanup();
int WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);

// Not among the bound names; for datagram users that need an address.
int sendto(SOCKET s, const char* buf, int len, int flags, const SOCKADDR* to, int tolen);
int recvfrom(SOCKET s, char* buf, int len, int flags, SOCKADDR* from, int* fromlen);

// The 36 bound names in the order the socket layer looks them up, with
// their functions, for the module table.
struct Export {
  const char* name;
  void (*function)();
};
const Export* Exports(int* count);

// Tests: while held, lookups wait before they resolve, so that a cancel can
// be made to win; LookupsFinished counts lookups that posted or were dropped.
void HoldLookups(bool hold);
int LookupsFinished();

}  // namespace platform::wsock
