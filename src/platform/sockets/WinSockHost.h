#pragma once
// The host's socket calls behind the socket library, in plain integers so
// that its names never meet the library's. Every call answers 0 or more on
// success and minus a WSAE* code on failure; addresses and ports are in
// network order. Descriptors are always non-blocking; sends never raise
// SIGPIPE.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::host {

int Socket(int type);  // 1 stream, 2 datagram
int Close(int fd);
int Bind(int fd, std::uint32_t ip, std::uint16_t port);
int Connect(int fd, std::uint32_t ip, std::uint16_t port);  // -WSAEWOULDBLOCK while under way
int Listen(int fd, int backlog);
int Accept(int fd, std::uint32_t* ip, std::uint16_t* port);
int Recv(int fd, char* buf, int len, int flags);
int Send(int fd, const char* buf, int len, int flags);
int SendTo(int fd, const char* buf, int len, int flags, std::uint32_t ip, std::uint16_t port);
int RecvFrom(int fd, char* buf, int len, int flags, std::uint32_t* ip, std::uint16_t* port);
int Shutdown(int fd, int how);  // 0 receive, 1 send, 2 both
int Available(int fd);
int PendingError(int fd);       // SO_ERROR as a WSAE* code, 0 for none
int SockName(int fd, std::uint32_t* ip, std::uint16_t* port);
int PeerName(int fd, std::uint32_t* ip, std::uint16_t* port);

enum class Option { ReuseAddr, KeepAlive, Broadcast, SendBuffer, ReceiveBuffer, NoDelay, OobInline, Linger, Type, AcceptConn };
// For Linger, value holds on/off and seconds holds the time.
int SetOption(int fd, Option option, int value, int seconds = 0);
int GetOption(int fd, Option option, int* value, int* seconds = nullptr);

// Readiness.
enum : short { kIn = 1, kOut = 2, kPri = 4, kErr = 8, kHup = 16, kRdHup = 32, kInvalid = 64 };
struct PollFd {
  int fd;
  short events;
  short revents;
};
int Poll(std::vector<PollFd>& fds, int timeoutMs);
// The readiness bits above in poll(2)'s and back.
short ToPollBits(short events);
short FromPollBits(short revents);

// A set of descriptors behind one descriptor, readable while one of them is
// ready for what it is watched for; each is known by a key.
int MakeSet();
void CloseSet(int set);
// Changes what fd is watched for, from before to after (0: not in the set).
void SetWatch(int set, int fd, std::uint64_t key, short before, short after);
struct Ready {
  std::uint64_t key;
  short revents;
};
// Fills out with up to max ready descriptors without waiting; answers how many.
int SetTake(int set, Ready* out, int max);

// The system calls of the kinds a datagram's way costs, made since the
// process started, for tests that count what a round trip makes.
struct CallCounts {
  long transfers = 0;   // sends and receives
  long available = 0;   // Available's queries
  long setChanges = 0;  // SetWatch's changes
  long setTakes = 0;    // SetTake's calls
};
CallCounts Counted();

// Name services; results are WSAE*/WSAHOST_* codes on failure.
struct HostEntry {
  std::string name;
  std::vector<std::string> aliases;
  std::vector<std::uint32_t> addresses;
};
int ResolveName(const std::string& name, HostEntry* out);
int ResolveAddress(std::uint32_t ip, HostEntry* out);
struct ServiceEntry {
  std::string name;
  std::vector<std::string> aliases;
  std::uint16_t port = 0;  // network order
  std::string protocol;
};
int FindService(const char* name, const char* protocol, ServiceEntry* out);
int FindServiceByPort(std::uint16_t port, const char* protocol, ServiceEntry* out);
struct ProtocolEntry {
  std::string name;
  std::vector<std::string> aliases;
  int number = 0;
};
int FindProtocol(const char* name, ProtocolEntry* out);
int FindProtocolByNumber(int number, ProtocolEntry* out);
int HostName(std::string* out);
// inet_aton's grammar; false for text that is not an address.
bool ParseAddress(const char* text, std::uint32_t* ip);

}  // namespace platform::host
