// Blocking socket calls closed under them, select's time-out, lookups' buffers
// and workers, and the one wait of a thread that also selects a socket.
#include "platform/sockets/WinSock.h"

#include <gtest/gtest.h>

#include <fstream>

#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <unistd.h>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinSync.h"

namespace ws = platform::wsock;

namespace {

// Takes the port in host order and converts it, with the address, to network order. Port 0 lets
// bind choose a free port, which PortOf then reads back.
SOCKADDR_IN Loopback(USHORT port) {
  SOCKADDR_IN a{};
  a.sin_family = AF_INET;
  a.sin_port = ws::htons(port);
  a.sin_addr.s_addr = ws::htonl(INADDR_LOOPBACK);
  return a;
}

const SOCKADDR* Sa(const SOCKADDR_IN& a) { return reinterpret_cast<const SOCKADDR*>(&a); }

// Needs a bound socket, as the port is asked of the socket itself. This is how a bind to port 0
// becomes an address to connect to.
USHORT PortOf(SOCKET s) {
  SOCKADDR_IN a{};
  int len = sizeof a;
  EXPECT_EQ(ws::getsockname(s, reinterpret_cast<SOCKADDR*>(&a), &len), 0);
  return ws::ntohs(a.sin_port);
}

// Binds to port 0 on loopback, so tests that run side by side do not fight over a fixed port.
SOCKET Bound(int type) {
  SOCKET s = ws::socket(AF_INET, type, 0);
  SOCKADDR_IN a = Loopback(0);
  EXPECT_EQ(ws::bind(s, Sa(a), sizeof a), 0);
  return s;
}

SOCKET Listening() {
  SOCKET l = Bound(SOCK_STREAM);
  EXPECT_EQ(ws::listen(l, 5), 0);
  return l;
}

// A connected pair: the client end and the accepted end.
std::pair<SOCKET, SOCKET> Pair() {
  // One thread can connect and then accept, because a loopback connect completes against the
  // listener's backlog before accept is called.
  SOCKET l = Listening();
  SOCKET c = ws::socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN a = Loopback(PortOf(l));
  EXPECT_EQ(ws::connect(c, Sa(a), sizeof a), 0);
  SOCKET s = ws::accept(l, nullptr, nullptr);
  // The accepted connection does not depend on its listener, so the caller is left with just the
  // two ends to close.
  ws::closesocket(l);
  return {c, s};
}

class SocketsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(ws::WSAStartup(MAKEWORD(1, 1), &data), 0);
  }
  void TearDown() override { ws::WSACleanup(); }
};

// --- a socket closed under a blocking call ------------------------------------------

struct BlockedCall {
  const char* name;
  // Makes the socket to block on (and whatever keeps it open), and the call.
  std::function<SOCKET(std::vector<SOCKET>* keep)> make;
  // Answers SOCKET_ERROR on failure whatever the wrapped call returns itself, so one test body can
  // judge the four calls.
  std::function<int(SOCKET)> call;
};

int Receive(SOCKET s) {
  char b[8];
  return ws::recv(s, b, sizeof b, 0);
}

int ReceiveFrom(SOCKET s) {
  char b[8];
  SOCKADDR_IN from{};
  int len = sizeof from;
  return ws::recvfrom(s, b, sizeof b, 0, reinterpret_cast<SOCKADDR*>(&from), &len);
}

// accept fails with INVALID_SOCKET, a SOCKET value, so it is turned into the int result the other
// calls give.
int Accept(SOCKET s) { return ws::accept(s, nullptr, nullptr) == INVALID_SOCKET ? SOCKET_ERROR : 0; }

// The set holds one socket, and the null time-out makes select wait without limit, so nothing but
// the close can end it.
int SelectForever(SOCKET s) {
  FD_SET set{1, {s}};
  return ws::select(0, &set, nullptr, nullptr, nullptr);
}

// The client end goes into keep and stays open. If it were closed, the stream would end and recv
// would return 0 instead of blocking.
SOCKET Connected(std::vector<SOCKET>* keep) {
  auto [c, s] = Pair();
  keep->push_back(c);
  return s;
}

// Nothing sends to this port, so recvfrom stays blocked with no second socket to keep.
SOCKET Datagram(std::vector<SOCKET>*) { return Bound(SOCK_DGRAM); }
SOCKET Listener(std::vector<SOCKET>*) { return Listening(); }

// Waits until the thread is asleep in the kernel (state S in its stat line).
void WaitUntilAsleep(pid_t tid) {
  std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
  for (;;) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    // Cleared in each round, so a stat file that cannot be opened leaves an empty line, finds no
    // ')' and leads to another try.
    char line[512] = {};
    if (f) {
      std::fgets(line, sizeof line, f);
      std::fclose(f);
    }
    // The thread name stands in parentheses and may itself hold spaces or a ')', so the search is
    // for the last one. In "12 (a) b) S 1" the state is the second character after it.
    const char* close = std::strrchr(line, ')');
    if (close && close[1] == ' ' && close[2] == 'S') return;
    std::this_thread::yield();
  }
}

class ClosedUnderACall : public SocketsTest, public ::testing::WithParamInterface<BlockedCall> {};

// Closes the socket from the test's thread once the other thread is known to sleep in the call, so
// the close truly happens under the call and not before it.
TEST_P(ClosedUnderACall, ReturnsAtOnceWithAnInterruption) {
  std::vector<SOCKET> keep;
  SOCKET s = GetParam().make(&keep);
  std::promise<pid_t> tid;
  std::promise<std::pair<int, int>> outcome;
  std::thread blocked([&] {
    tid.set_value(gettid());
    int r = GetParam().call(s);
    // The error is read on the blocked thread, straight after the call, because the last error
    // belongs to the thread that made the call.
    outcome.set_value({r, ws::WSAGetLastError()});
  });
  WaitUntilAsleep(tid.get_future().get());
  ASSERT_EQ(ws::closesocket(s), 0);
  auto result = outcome.get_future();
  blocked.join();
  auto [r, error] = result.get();
  EXPECT_EQ(r, SOCKET_ERROR);
  EXPECT_EQ(error, WSAEINTR);
  // The kept ends are closed after the result is in, so that they cannot be what ended the call.
  for (SOCKET k : keep) ws::closesocket(k);
}

// The case's name becomes the end of the test's name, so it must be unique here and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Calls, ClosedUnderACall,
                         ::testing::Values(BlockedCall{"Recv", Connected, Receive},
                                           BlockedCall{"RecvFrom", Datagram, ReceiveFrom},
                                           BlockedCall{"Accept", Listener, Accept},
                                           BlockedCall{"Select", Connected, SelectForever}),
                         [](const auto& info) { return std::string(info.param.name); });

// The descriptor stays the blocked call's until it returns: a socket made
// meanwhile never takes over its number under the call.
TEST_F(SocketsTest, AClosedSocketsDescriptorIsNotReusedUnderItsBlockedCall) {
  auto [c, s] = Pair();
  std::promise<int> outcome;
  std::promise<pid_t> tid;
  // The thread gets its own copy of s, while the promises are shared by reference and outlive it
  // through the join.
  std::thread blocked([&, s = s] {
    tid.set_value(gettid());
    outcome.set_value(Receive(s));
  });
  WaitUntilAsleep(tid.get_future().get());
  ws::closesocket(s);
  // New sockets are made right after the close, when a freed descriptor number would be the first
  // to be handed out again.
  auto [c2, s2] = Pair();
  // If s2 had taken the old number, the blocked receive could swallow this byte. It would then
  // return 1, and the receive on s2 below would find nothing.
  ASSERT_EQ(ws::send(c2, "x", 1, 0), 1);
  auto result = outcome.get_future();
  blocked.join();
  EXPECT_EQ(result.get(), SOCKET_ERROR);
  char b;
  EXPECT_EQ(ws::recv(s2, &b, 1, 0), 1) << "the new socket's data stays its own";
  for (SOCKET k : {c, c2, s2}) ws::closesocket(k);
}

// --- select -----------------------------------------------------------------------

TEST_F(SocketsTest, SelectTakesTheLongestTimeOutWithoutOverflow) {
  auto [c, s] = Pair();
  ASSERT_EQ(ws::send(c, "x", 1, 0), 1);
  // Each limit is too large for a careless conversion: INT_MAX seconds overflow 32-bit
  // milliseconds, and so do INT_MAX / 1000 + 1 = 2147484 seconds, which make 2147484000 ms against
  // a maximum of 2147483647. The last puts INT_MAX in the microseconds.
  for (TIMEVAL limit : {TIMEVAL{INT_MAX, 999999}, TIMEVAL{INT_MAX / 1000 + 1, 0}, TIMEVAL{0, INT_MAX}}) {
    // Built anew for each limit, because select writes its answer into the set. The byte sent
    // above is never received, so s stays readable.
    FD_SET set{1, {s}};
    EXPECT_EQ(ws::select(0, &set, nullptr, nullptr, &limit), 1);
  }
  // A zero time-out asks without waiting. Nothing was sent towards c, so the answer is 0 sockets.
  TIMEVAL none{0, 0};
  FD_SET idle{1, {c}};
  EXPECT_EQ(ws::select(0, &idle, nullptr, nullptr, &none), 0);
  ws::closesocket(c);
  ws::closesocket(s);
}

// --- lookups -------------------------------------------------------------------------

struct NullBufferCase {
  const char* name;
  std::function<HANDLE()> start;
};

class LookupWithoutBuffer : public SocketsTest, public ::testing::WithParamInterface<NullBufferCase> {};

// The calls pass a length of 64 with a null buffer, so the length is not what is refused. The
// refusal comes at once as a null handle with WSAEFAULT, not later as a message.
TEST_P(LookupWithoutBuffer, IsRefused) {
  EXPECT_EQ(GetParam().start(), nullptr);
  EXPECT_EQ(ws::WSAGetLastError(), WSAEFAULT);
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, LookupWithoutBuffer,
    ::testing::Values(
        NullBufferCase{"ServByName", [] { return ws::WSAAsyncGetServByName(nullptr, WM_USER, "echo", "tcp", nullptr, 64); }},
        NullBufferCase{"ServByPort", [] { return ws::WSAAsyncGetServByPort(nullptr, WM_USER, 7, "tcp", nullptr, 64); }},
        NullBufferCase{"ProtoByName", [] { return ws::WSAAsyncGetProtoByName(nullptr, WM_USER, "tcp", nullptr, 64); }},
        NullBufferCase{"ProtoByNumber", [] { return ws::WSAAsyncGetProtoByNumber(nullptr, WM_USER, 6, nullptr, 64); }},
        NullBufferCase{"HostByName", [] { return ws::WSAAsyncGetHostByName(nullptr, WM_USER, "127.0.0.1", nullptr, 64); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The lookup workers among this process's threads (a sanitizer may start
// threads of its own at any time, so they are counted by name).
int LookupThreadCount() {
  int n = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* e = readdir(dir)) {
      // Skips "." and "..", the entries that are not thread ids.
      if (e->d_name[0] == '.') continue;
      std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
      std::string name;
      // A thread may end between the listing and the open. Its name then cannot be read and it is
      // not counted.
      if (std::getline(comm, name) && name == "zel-lookup") ++n;
    }
    closedir(dir);
  }
  return n;
}

TEST_F(SocketsTest, ManyLookupsShareASmallPoolOfWorkers) {
  // Four times the upper limit checked below, so one thread per lookup would show clearly.
  constexpr int kLookups = 16;
  std::vector<std::vector<char>> buffers(kLookups, std::vector<char>(MAXGETHOSTSTRUCT));
  // The count is compared as a difference, so lookups finished by earlier tests do not matter.
  int finished = ws::LookupsFinished();
  ws::HoldLookups(true);
  for (auto& b : buffers)
    ASSERT_NE(ws::WSAAsyncGetHostByName(nullptr, WM_USER, "127.0.0.1", b.data(), static_cast<int>(b.size())), nullptr);
  // Counted while the lookups are held, so none of the 16 has finished and let its worker go idle
  // or end.
  int during = LookupThreadCount();
  ws::HoldLookups(false);
  while (ws::LookupsFinished() < finished + kLookups) std::this_thread::yield();
  EXPECT_GE(during, 1);
  EXPECT_LE(during, 4);
}

// --- the one wait -------------------------------------------------------------------

constexpr UINT WM_TEST_SOCKET = WM_USER + 7;

// A thread in MsgWaitForMultipleObjects on an event, with a socket selected to
// its window, wakes for the socket's notice as for the event and its queue.
TEST_F(SocketsTest, OneWaitWakesForQueueEventAndSocket) {
  auto [c, s] = Pair();
  // Both events reset themselves when a wait takes them, so one SetEvent stands for one wake.
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE woke = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::promise<DWORD> ready;
  // Filled by the loop's thread and read by the test after the join, so it needs no lock.
  std::vector<std::string> seen;
  std::thread loop([&, s = s] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "OneWaitSocketWindow";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("OneWaitSocketWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(ws::WSAAsyncSelect(s, hwnd, WM_TEST_SOCKET, FD_READ), 0);
    // Set after the socket is selected, so the byte sent by the test cannot come before the watch
    // exists.
    ready.set_value(GetCurrentThreadId());
    while (seen.size() < 3) {
      // WAIT_OBJECT_0 means the event. A message in the queue gives WAIT_OBJECT_0 + 1, and the
      // queue is then emptied below.
      DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT);
      if (r == WAIT_OBJECT_0) seen.push_back("event");
      MSG msg;
      // The null window also takes messages posted to the thread itself, which is how the WM_USER
      // below arrives. The queue is emptied because a later wait wakes for new input, not for
      // messages already looked at.
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_TEST_SOCKET && WSAGETSELECTEVENT(msg.lParam) == FD_READ) {
          char b[8];
          // Takes the byte away, so the socket gives no second notice that would put another
          // "socket" in the list.
          ws::recv(s, b, sizeof b, 0);
          seen.push_back("socket");
        } else if (msg.message == WM_USER) {
          seen.push_back("posted");
        }
      }
      SetEvent(woke);
    }
    DestroyWindow(hwnd);
  });
  DWORD thread = ready.get_future().get();
  ASSERT_EQ(ws::send(c, "x", 1, 0), 1);
  // The next source is set off after the loop reports a finished round. This fixes the order the
  // final comparison expects.
  ASSERT_EQ(WaitForSingleObject(woke, 10000), WAIT_OBJECT_0);
  SetEvent(event);
  ASSERT_EQ(WaitForSingleObject(woke, 10000), WAIT_OBJECT_0);
  PostThreadMessage(thread, WM_USER, 0, 0);
  loop.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"socket", "event", "posted"}));
  ws::closesocket(c);
  ws::closesocket(s);
  CloseHandle(event);
  CloseHandle(woke);
}

}  // namespace
