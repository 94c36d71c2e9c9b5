// The socket library's notices over loopback, as a window receives them.
#include "platform/sockets/WinSock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinSync.h"
#include "platform/kernel/WinWaiter.h"
#include "platform/sockets/WinSockHost.h"
#include "platform/system/WinModules.h"

namespace ws = platform::wsock;

namespace {

constexpr UINT WM_TEST_SOCKET = WM_USER + 1;
constexpr UINT WM_TEST_LOOKUP = WM_USER + 2;
constexpr UINT_PTR kGuardTimer = 77;

// One socket message taken apart: wParam names the socket, the low word of lParam the event and
// the high word the error.
struct Notice {
  SOCKET socket;
  int event;
  int error;
  bool operator==(const Notice&) const = default;
};

// Kept in globals because the window procedure is a plain function. They are written when messages
// are dispatched on the window's thread, and RecorderWindow clears them for the next test.
std::vector<Notice> g_notices;
std::vector<std::pair<WPARAM, LPARAM>> g_replies;
bool g_guardFired = false;

// Records without receiving or accepting. A socket's next FD_READ therefore depends on the test's
// own recv, which lets the tests control when notices are enabled again.
LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TEST_SOCKET) {
    g_notices.push_back({static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam)});
    return 0;
  }
  if (message == WM_TEST_LOOKUP) {
    g_replies.emplace_back(wParam, lParam);
    return 0;
  }
  // The guard just sets a flag. The pumping loops test it after each message and give up.
  if (message == WM_TIMER && wParam == kGuardTimer) {
    g_guardFired = true;
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

SOCKADDR_IN Loopback(USHORT port) {
  SOCKADDR_IN a{};
  a.sin_family = AF_INET;
  a.sin_port = ws::htons(port);
  a.sin_addr.s_addr = ws::htonl(INADDR_LOOPBACK);
  return a;
}

const SOCKADDR* Sa(const SOCKADDR_IN& a) { return reinterpret_cast<const SOCKADDR*>(&a); }

// A window that records its notices, with the guard timer running.
HWND RecorderWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecorderProc;
  wc.lpszClassName = "WinSockTestRecorder";
  RegisterClass(&wc);
  HWND hwnd = CreateWindowEx(0, "WinSockTestRecorder", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // Cleared after the window is made and before any socket is selected on it, so a test starts
  // with empty records.
  g_notices.clear();
  g_replies.clear();
  g_guardFired = false;
  // A guard against a notice that never comes; it fails the wait, not a timing.
  if (hwnd) SetTimer(hwnd, kGuardTimer, 20000, nullptr);
  return hwnd;
}

// Gives each test a started library, a recording window and a listener used for flushing. Tests
// make sockets through Open, Listener or Pair, which note them for closing, and wait with
// PumpUntil for a notice that must come or with Flush to show that none does.
class WinSockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(ws::WSAStartup(MAKEWORD(1, 1), &data), 0);
    m_hwnd = RecorderWindow();
    ASSERT_NE(m_hwnd, nullptr);
    // Must follow the window, since the listener is selected for FD_ACCEPT on it.
    m_flush = Listener(FD_ACCEPT);
  }

  // Sockets are closed while their window still exists, and the library is cleaned up last, when
  // no call needs it any more.
  void TearDown() override {
    for (SOCKET s : m_open) ws::closesocket(s);
    KillTimer(m_hwnd, kGuardTimer);
    DestroyWindow(m_hwnd);
    ws::WSACleanup();
  }

  // The socket is closed in TearDown. A test that closes it earlier calls Forget as well, so that
  // it is not closed twice.
  SOCKET Open(int type = SOCK_STREAM) {
    SOCKET s = ws::socket(AF_INET, type, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    m_open.push_back(s);
    return s;
  }

  void Forget(SOCKET s) { std::erase(m_open, s); }

  USHORT PortOf(SOCKET s) {
    SOCKADDR_IN a{};
    int len = sizeof a;
    EXPECT_EQ(ws::getsockname(s, reinterpret_cast<SOCKADDR*>(&a), &len), 0);
    return ws::ntohs(a.sin_port);
  }

  // A datagram socket selected for FD_READ on the window (*s), another to
  // send to it (*c), and its address (*to).
  void DatagramPair(SOCKET* s, SOCKET* c, SOCKADDR_IN* to) {
    *s = Open(SOCK_DGRAM);
    SOCKADDR_IN a = Loopback(0);
    ASSERT_EQ(ws::bind(*s, Sa(a), sizeof a), 0);
    ASSERT_EQ(ws::WSAAsyncSelect(*s, m_hwnd, WM_TEST_SOCKET, FD_READ), 0);
    *c = Open(SOCK_DGRAM);
    *to = Loopback(PortOf(*s));
  }

  // With events 0 the listener is not selected and so stays blocking, which Pair needs for its
  // accept. Other values make it non-blocking and send its notices to the window.
  SOCKET Listener(LONG events) {
    SOCKET l = Open();
    SOCKADDR_IN a = Loopback(0);
    EXPECT_EQ(ws::bind(l, Sa(a), sizeof a), 0);
    EXPECT_EQ(ws::listen(l, 5), 0);
    if (events) {
      EXPECT_EQ(ws::WSAAsyncSelect(l, m_hwnd, WM_TEST_SOCKET, events), 0);
    }
    return l;
  }

  // A free port: bound once, then released, so nobody listens on it.
  USHORT ClosedPort() {
    SOCKET s = Open();
    SOCKADDR_IN a = Loopback(0);
    EXPECT_EQ(ws::bind(s, Sa(a), sizeof a), 0);
    USHORT port = PortOf(s);
    // Closed here and taken off the list, so TearDown does not close the same handle again.
    ws::closesocket(s);
    Forget(s);
    return port;
  }

  // The condition is tested before GetMessage, so one that already holds does not block. The loop
  // also ends when the guard fires or on WM_QUIT.
  void PumpUntil(const std::function<bool()>& done) {
    while (!done() && !g_guardFired) {
      MSG m;
      if (GetMessage(&m, nullptr, 0, 0) <= 0) break;
      DispatchMessage(&m);
    }
    ASSERT_FALSE(g_guardFired) << "a notice did not come";
  }

  // Keeps the order in which the notices were dispatched, which the event table compares.
  std::vector<Notice> NoticesOf(SOCKET s) const {
    std::vector<Notice> out;
    for (const Notice& n : g_notices)
      if (n.socket == s) out.push_back(n);
    return out;
  }

  bool Has(SOCKET s, int event) const {
    for (const Notice& n : g_notices)
      if (n.socket == s && n.event == event) return true;
    return false;
  }

  // Everything the thread's watch saw before now has been posted once this
  // returns: the second round's notice comes from a pass that began after
  // the first round, so after every change made before the call.
  void Flush(bool dispatch = true) {
    // One round is not enough: its notice may come from a pass that was already under way when the
    // caller made its change.
    FlushRound(dispatch);
    FlushRound(dispatch);
  }

  // Connects to m_flush and reads messages until that listener's FD_ACCEPT comes. With dispatch
  // false, other messages go to m_held in their order instead of to the window.
  void FlushRound(bool dispatch) {
    // Not made through Open, because the round closes it itself.
    SOCKET c = ws::socket(AF_INET, SOCK_STREAM, 0);
    SOCKADDR_IN a = Loopback(PortOf(m_flush));
    ASSERT_EQ(ws::connect(c, Sa(a), sizeof a), 0);
    // The record is compared by count, since the notices of earlier rounds for m_flush are still
    // in it.
    size_t before = NoticesOf(m_flush).size();
    bool seen = false;
    while (!seen && !g_guardFired) {
      MSG m;
      if (GetMessage(&m, nullptr, 0, 0) <= 0) break;
      // The listener's own notice is dispatched in both modes, because the check after the loop
      // looks for it in the record.
      if (m.message == WM_TEST_SOCKET && static_cast<SOCKET>(m.wParam) == m_flush) {
        seen = true;
        DispatchMessage(&m);
      } else if (dispatch || m.message == WM_TIMER) {
        DispatchMessage(&m);
      } else {
        m_held.push_back(m);
      }
    }
    ASSERT_GT(NoticesOf(m_flush).size(), before);
    // Taking the connection enables the listener's FD_ACCEPT again. Without it the next round
    // would get no notice.
    SOCKET taken = ws::accept(m_flush, nullptr, nullptr);
    ws::closesocket(taken);
    ws::closesocket(c);
    ULONG n;
    ws::ioctlsocket(m_flush, FIONREAD, &n);  // waits for a pass on the socket to end
    if (dispatch) platform::PumpMessages();
  }

  // Notices waiting in the queue, taken without dispatching.
  int WaitingReads(SOCKET s) {
    // Holds the messages instead of dispatching them, so the reads counted here never enter
    // g_notices.
    Flush(false);
    MSG m;
    while (PeekMessage(&m, m_hwnd, WM_TEST_SOCKET, WM_TEST_SOCKET, PM_REMOVE)) m_held.push_back(m);
    int count = 0;
    for (const MSG& held : m_held)
      if (static_cast<SOCKET>(held.wParam) == s && WSAGETSELECTEVENT(held.lParam) == FD_READ) ++count;
    // The counted messages are dropped, so the next call counts new ones.
    m_held.clear();
    return count;
  }

  // A connected pair: an outgoing socket and the accepted end.
  std::pair<SOCKET, SOCKET> Pair(LONG clientEvents, LONG acceptedEvents) {
    // The listener stays open until TearDown and is not selected, so the accept below can wait for
    // the connection.
    SOCKET l = Listener(0);
    SOCKET c = Open();
    if (clientEvents) {
      // Selecting before the connect makes the socket non-blocking. The connect then answers
      // WSAEWOULDBLOCK and its outcome comes as FD_CONNECT.
      EXPECT_EQ(ws::WSAAsyncSelect(c, m_hwnd, WM_TEST_SOCKET, clientEvents), 0);
    }
    SOCKADDR_IN a = Loopback(PortOf(l));
    int r = ws::connect(c, Sa(a), sizeof a);
    if (clientEvents) {
      EXPECT_EQ(r, SOCKET_ERROR);
      EXPECT_EQ(ws::WSAGetLastError(), WSAEWOULDBLOCK);
    } else {
      EXPECT_EQ(r, 0);
    }
    // Blocks until the connection is there, so it works whether or not the client's connect has
    // already returned.
    SOCKET s = ws::accept(l, nullptr, nullptr);
    EXPECT_NE(s, INVALID_SOCKET);
    m_open.push_back(s);
    if (acceptedEvents) {
      EXPECT_EQ(ws::WSAAsyncSelect(s, m_hwnd, WM_TEST_SOCKET, acceptedEvents), 0);
    }
    // Waits for FD_CONNECT alone. An FD_WRITE may still be on its way, so cases that need it pump
    // for it themselves.
    if (clientEvents & FD_CONNECT) PumpUntil([&] { return Has(c, FD_CONNECT); });
    return {c, s};
  }

  HWND m_hwnd = nullptr;
  // Used by Flush and no test's subject, so its notices do not disturb the comparisons, which are
  // made per socket.
  SOCKET m_flush = INVALID_SOCKET;
  std::vector<SOCKET> m_open;
  // Messages taken from the queue but not delivered, oldest first. A test may dispatch them later
  // to play a late delivery.
  std::vector<MSG> m_held;
};

constexpr LONG kAll = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

// --- a table of event cases: what one socket is told ----------------------------

struct EventCase {
  const char* name;
  // Runs the case and answers the socket whose notices are compared.
  std::function<SOCKET(WinSockTest*)> run;
  std::vector<std::pair<int, int>> expected;  // event, error
};

// The case functions are free functions, so the fixture's protected helpers they call are made
// public here.
class SocketEvents : public WinSockTest, public ::testing::WithParamInterface<EventCase> {
 public:
  using WinSockTest::Flush;
  using WinSockTest::Has;
  using WinSockTest::NoticesOf;
  using WinSockTest::Open;
  using WinSockTest::Pair;
  using WinSockTest::PumpUntil;
  using WinSockTest::ClosedPort;
  HWND Window() const { return m_hwnd; }
};

SOCKET RefusedConnect(WinSockTest* tp) {
  // The cast is sound because the parameterized test passes itself, a SocketEvents, as the
  // WinSockTest.
  auto* t = static_cast<SocketEvents*>(tp);
  SOCKET s = t->Open();
  EXPECT_EQ(ws::WSAAsyncSelect(s, t->Window(), WM_TEST_SOCKET, kAll), 0);
  SOCKADDR_IN a = Loopback(t->ClosedPort());
  // The socket is selected, so the refusal is not this call's error. It comes as the error word of
  // FD_CONNECT.
  EXPECT_EQ(ws::connect(s, Sa(a), sizeof a), SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), WSAEWOULDBLOCK);
  t->PumpUntil([&] { return t->Has(s, FD_CONNECT); });
  return s;
}

SOCKET ConnectThenWrite(WinSockTest* tp) {
  auto* t = static_cast<SocketEvents*>(tp);
  auto [c, s] = t->Pair(kAll, 0);
  // The first FD_WRITE must be in before the send, so that a second one could be blamed on the
  // send.
  t->PumpUntil([&, c = c] { return t->Has(c, FD_WRITE); });
  char small[10] = {};
  EXPECT_EQ(ws::send(c, small, sizeof small, 0), 10);  // taken whole: no notice
  return c;
}

// The accepted end of a pair whose peer sent 100 bytes and closed, once
// FD_CLOSE has come.
SOCKET PeerSentAndClosed(SocketEvents* t) {
  // The client is not selected, so its send blocks if need be and delivers the 100 bytes in one
  // call.
  auto [c, s] = t->Pair(0, FD_READ | FD_CLOSE);
  char data[100];
  std::memset(data, 'x', sizeof data);
  EXPECT_EQ(ws::send(c, data, sizeof data, 0), 100);
  ws::closesocket(c);
  // Nothing has been received yet, so this also shows that unread data does not hold back
  // FD_CLOSE.
  t->PumpUntil([&, s = s] { return t->Has(s, FD_CLOSE); });
  return s;
}

SOCKET PeerClosesWithDataUnread(WinSockTest* tp) {
  SOCKET s = PeerSentAndClosed(static_cast<SocketEvents*>(tp));
  char got[200];
  EXPECT_EQ(ws::recv(s, got, sizeof got, 0), 100);  // the data is still there
  // 0 means the orderly end of the stream, reached after the data has been taken.
  EXPECT_EQ(ws::recv(s, got, sizeof got, 0), 0);
  return s;
}

// After the close, a receive that leaves data behind is told of the rest.
SOCKET PeerClosesAndItsDataIsTakenInTwo(WinSockTest* tp) {
  auto* t = static_cast<SocketEvents*>(tp);
  SOCKET s = PeerSentAndClosed(t);
  t->Flush();  // the thread has looked at its sockets since
  char got[200];
  // Leaves 40 of the 100 bytes, so the receive must bring a second FD_READ although FD_CLOSE has
  // already been posted.
  EXPECT_EQ(ws::recv(s, got, 60, 0), 60);
  // The third notice follows FD_READ and FD_CLOSE. The remaining 40 bytes are taken after it and
  // must bring no fourth.
  t->PumpUntil([&] { return t->NoticesOf(s).size() == 3; });
  EXPECT_EQ(ws::recv(s, got, sizeof got, 0), 40);
  EXPECT_EQ(ws::recv(s, got, sizeof got, 0), 0);
  return s;
}

SOCKET PeerResets(WinSockTest* tp) {
  auto* t = static_cast<SocketEvents*>(tp);
  auto [c, s] = t->Pair(0, FD_READ | FD_CLOSE);
  // Lingering on with zero seconds makes the close send a reset instead of an orderly end, so
  // FD_CLOSE carries WSAECONNRESET.
  LINGER hard{1, 0};
  EXPECT_EQ(ws::setsockopt(c, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard), 0);
  ws::closesocket(c);
  t->PumpUntil([&, s = s] { return t->Has(s, FD_CLOSE); });
  return s;
}

// Fills the connection until a send does not fit, checks that no FD_WRITE comes while it is full,
// then drains the other end and waits for exactly one more.
SOCKET WriteAfterWouldBlock(WinSockTest* tp) {
  auto* t = static_cast<SocketEvents*>(tp);
  auto [c, s] = t->Pair(kAll, 0);
  t->PumpUntil([&, c = c] { return t->Has(c, FD_WRITE); });
  std::vector<char> chunk(65536, 'y');
  long sent = 0;
  for (;;) {
    int r = ws::send(c, chunk.data(), static_cast<int>(chunk.size()), 0);
    if (r == SOCKET_ERROR) {
      EXPECT_EQ(ws::WSAGetLastError(), WSAEWOULDBLOCK);
      break;
    }
    sent += r;
    // A send that takes part of the chunk also means the buffer is full. The loop then stops
    // without having seen WSAEWOULDBLOCK.
    if (r < static_cast<int>(chunk.size())) break;
  }
  t->Flush();
  EXPECT_EQ(std::count_if(g_notices.begin(), g_notices.end(),
                          [&](const Notice& n) { return n.socket == c && n.event == FD_WRITE; }),
            1)
      << "no FD_WRITE while the send buffer stays full";
  std::vector<char> sink(1 << 20);
  long drained = 0;
  // The accepted end is not selected, so recv blocks for more. The loop must stop at the number of
  // bytes sent, or it would wait for ever.
  while (drained < sent) {
    int r = ws::recv(s, sink.data(), static_cast<int>(sink.size()), 0);
    if (r > 0) drained += r;
  }
  t->PumpUntil([&, c = c] {
    return std::count_if(g_notices.begin(), g_notices.end(),
                         [&](const Notice& n) { return n.socket == c && n.event == FD_WRITE; }) == 2;
  });
  return c;
}

// The lists are complete and in order: a missing, extra or swapped notice fails the case.
const EventCase kEventCases[] = {
    {"RefusedConnect", RefusedConnect, {{FD_CONNECT, WSAECONNREFUSED}}},
    {"ConnectThenWriteOnce", ConnectThenWrite, {{FD_CONNECT, 0}, {FD_WRITE, 0}}},
    {"PeerClosesWithDataUnread", PeerClosesWithDataUnread, {{FD_READ, 0}, {FD_CLOSE, 0}}},
    {"PeerClosesAndItsDataIsTakenInTwo", PeerClosesAndItsDataIsTakenInTwo, {{FD_READ, 0}, {FD_CLOSE, 0}, {FD_READ, 0}}},
    {"PeerResets", PeerResets, {{FD_CLOSE, WSAECONNRESET}}},
    {"WriteOnlyAfterWouldBlock", WriteAfterWouldBlock, {{FD_CONNECT, 0}, {FD_WRITE, 0}, {FD_WRITE, 0}}},
};

// Runs the case, then flushes so that a surplus notice has time to show up before the comparison.
TEST_P(SocketEvents, NoticesAreExactlyThese) {
  SOCKET s = GetParam().run(this);
  Flush();  // whatever else the watch would post has been posted now
  std::vector<std::pair<int, int>> got;
  for (const Notice& n : NoticesOf(s)) got.emplace_back(n.event, n.error);
  EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Loopback, SocketEvents, ::testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- read notices ---------------------------------------------------------------------

TEST_F(WinSockTest, AtMostOneReadNoticeWaits) {
  auto [c, s] = Pair(0, FD_READ);
  ASSERT_EQ(ws::send(c, "abc", 3, 0), 3);
  PumpUntil([&, s = s] { return Has(s, FD_READ); });
  ASSERT_EQ(ws::send(c, "defghi", 6, 0), 6);
  // The 9 bytes now waiting are still covered by the notice already delivered, as nothing has been
  // received since.
  EXPECT_EQ(WaitingReads(s), 0) << "nothing before a receive re-enables the notice";

  char b;
  ASSERT_EQ(ws::recv(s, &b, 1, 0), 1);  // data is left: one notice
  // Two receives have taken 2 of the 9 bytes. Both left data behind, yet the count below is one
  // notice, not two.
  ASSERT_EQ(ws::recv(s, &b, 1, 0), 1);  // still one
  EXPECT_EQ(WaitingReads(s), 1);

  char rest[16];
  // Takes the last 7 bytes. The notice enabled by this receive has nothing to report until more
  // data comes.
  ASSERT_EQ(ws::recv(s, rest, sizeof rest, 0), 7);
  EXPECT_EQ(WaitingReads(s), 0) << "nothing is left to read";

  ASSERT_EQ(ws::send(c, "j", 1, 0), 1);
  EXPECT_EQ(WaitingReads(s), 1) << "new data after the receive";
}

// While a socket's FD_READ waits for its receive, more data does not wake
// the window's thread again and again.
TEST_F(WinSockTest, DataUnderAWaitingReadNoticeStopsWakingTheThread) {
  auto [c, s] = Pair(0, FD_READ);
  ASSERT_EQ(ws::send(c, "abc", 3, 0), 3);
  PumpUntil([&, s = s] { return Has(s, FD_READ); });
  ASSERT_EQ(ws::send(c, "def", 3, 0), 3);
  Flush();
  // The first look may still have something to settle. The second is the one that must find
  // nothing.
  platform::RunReadyWatches();
  EXPECT_EQ(platform::RunReadyWatches(), 0) << "the thread's sockets report nothing it waits for";
  char got[8];
  // Takes 2 of the 6 bytes. The receive puts the socket under watch again, and the 4 left bring
  // the second notice.
  ASSERT_EQ(ws::recv(s, got, 2, 0), 2);  // data is left: the next notice comes
  PumpUntil([&, s = s] { return NoticesOf(s).size() == 2; });
  EXPECT_EQ(ws::recv(s, got, sizeof got, 0), 4);
}

// A connection selected for FD_CLOSE too is told of its data without a
// query of how much waits: the set tells data from the end of the stream.
TEST_F(WinSockTest, AStreamsReadNoticeCostsNoSizeQueryWhileItsCloseIsWatched) {
  auto [c, s] = Pair(0, FD_READ | FD_CLOSE);
  constexpr int kTrips = 20;
  // The counters run on from earlier work, so the test compares against their values at the start.
  const platform::host::CallCounts before = platform::host::Counted();
  char got[8];
  for (int i = 0; i < kTrips; ++i) {
    ASSERT_EQ(ws::send(c, "abc", 3, 0), 3);
    // Waits for the total to reach i + 1, so a round cannot be satisfied by the notice of an
    // earlier one.
    PumpUntil([&, s = s, i] { return NoticesOf(s).size() == static_cast<size_t>(i + 1); });
    ASSERT_EQ(ws::recv(s, got, sizeof got, 0), 3);
  }
  EXPECT_EQ(platform::host::Counted().available - before.available, 0);
  ws::closesocket(c);
  Forget(c);
  PumpUntil([&, s = s] { return Has(s, FD_CLOSE); });
  // 20 sends give 20 FD_READ notices, and the close adds one for 21 in total.
  EXPECT_EQ(NoticesOf(s).size(), static_cast<size_t>(kTrips + 1)) << "one notice a send, then the close";
}

// A datagram socket's unanswered FD_READ is spared one look of the thread
// at its sockets (the receive usually comes first), then the socket stops
// waking the thread; the receive watches it again.
TEST_F(WinSockTest, AnUnansweredDatagramReadNoticeStopsWakingTheThreadAfterOneMoreLook) {
  SOCKET s = INVALID_SOCKET, c = INVALID_SOCKET;
  SOCKADDR_IN a{};
  // An ASSERT inside the helper leaves just the helper. This wrapper ends the test too, before the
  // sockets are used.
  ASSERT_NO_FATAL_FAILURE(DatagramPair(&s, &c, &a));
  ASSERT_EQ(ws::sendto(c, "a", 1, 0, Sa(a), sizeof a), 1);
  PumpUntil([&] { return Has(s, FD_READ); });
  const long before = platform::host::Counted().setChanges;
  // The datagram is still unread. The looks before the checked one allow for the spared look and
  // for the removal from the set.
  platform::RunReadyWatches();
  platform::RunReadyWatches();
  EXPECT_EQ(platform::RunReadyWatches(), 0) << "the thread's sockets report nothing it waits for";
  EXPECT_LE(platform::host::Counted().setChanges - before, 1) << "taken out of the set once";
  char got[4];
  // The receive both takes the datagram and puts the socket back under watch, without which the
  // second one would go untold.
  ASSERT_EQ(ws::recv(s, got, sizeof got, 0), 1);
  ASSERT_EQ(ws::sendto(c, "b", 1, 0, Sa(a), sizeof a), 1);
  PumpUntil([&] { return NoticesOf(s).size() == 2; });
  EXPECT_EQ(ws::recv(s, got, sizeof got, 0), 1);
}

// A look of the thread at its sockets takes from its socket set at once,
// with no poll of the set first, whether a datagram waits or not.
TEST_F(WinSockTest, ALookAtTheThreadsSocketsTakesFromTheSetWithoutAPoll) {
  SOCKET s = INVALID_SOCKET, c = INVALID_SOCKET;
  SOCKADDR_IN a{};
  ASSERT_NO_FATAL_FAILURE(DatagramPair(&s, &c, &a));
  // Lets the changes made by selecting the socket settle, so they are not counted with the two
  // looks below.
  Flush();
  const long polls = platform::ThreadWaitCounts().polls;
  const long takes = platform::host::Counted().setTakes;
  EXPECT_EQ(platform::RunReadyWatches(), 0);
  ASSERT_EQ(ws::sendto(c, "a", 1, 0, Sa(a), sizeof a), 1);
  EXPECT_EQ(platform::RunReadyWatches(), 1) << "the datagram is told of";
  // Two looks, one with nothing waiting and one with a datagram, take from the set once each.
  EXPECT_EQ(platform::host::Counted().setTakes - takes, 2);
  EXPECT_EQ(platform::ThreadWaitCounts().polls - polls, 0);
  // The look has posted the notice but not delivered it. Pumping brings it to the window.
  PumpUntil([&] { return Has(s, FD_READ); });
  char got[4];
  EXPECT_EQ(ws::recv(s, got, sizeof got, 0), 1);
}

TEST_F(WinSockTest, ANoticeForAClosedSocketNeverNamesItsSuccessor) {
  auto [c, s] = Pair(0, FD_READ | FD_CLOSE);
  ASSERT_EQ(ws::send(c, "late", 4, 0), 4);
  Flush(false);  // the FD_READ for s is waiting, not yet delivered
  // Closed while its FD_READ sits in m_held, the moment at which a program could reuse the number
  // before the message is seen.
  ws::closesocket(s);
  Forget(s);
  SOCKET next = Open();
  ASSERT_EQ(ws::WSAAsyncSelect(next, m_hwnd, WM_TEST_SOCKET, kAll), 0);
  // Delivers the old notice after the new socket exists. It must still name s, and so must not be
  // taken for news of next.
  for (const MSG& m : m_held) DispatchMessage(&m);
  m_held.clear();
  Flush();
  EXPECT_NE(next, s);
  EXPECT_TRUE(Has(s, FD_READ));
  EXPECT_TRUE(NoticesOf(next).empty());
}

TEST_F(WinSockTest, SendToAClosedPeerFailsWithoutSignal) {
  auto [c, s] = Pair(0, 0);
  ws::closesocket(s);
  Forget(s);
  char data[1024] = {};
  int r = 0;
  // The first sends may succeed, because the peer's reset has to come back before a send can fail.
  // A broken-pipe signal, if one were raised, would end the test program here.
  for (int i = 0; i < 100 && r != SOCKET_ERROR; ++i) r = ws::send(c, data, sizeof data, 0);
  ASSERT_EQ(r, SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), WSAECONNRESET);
}

// --- the thread that watches -------------------------------------------------------

TEST_F(WinSockTest, ASocketSelectedFromAnotherThreadIsWatchedByItsWindowsThread) {
  auto [c, s] = Pair(0, 0);
  // The selecting thread has ended before any data is sent, so it cannot be the one that watches
  // the socket.
  std::thread([s = s, hwnd = m_hwnd] { ws::WSAAsyncSelect(s, hwnd, WM_TEST_SOCKET, FD_READ); }).join();
  ASSERT_EQ(ws::send(c, "x", 1, 0), 1);
  PumpUntil([&, s = s] { return Has(s, FD_READ); });
}

// A thread that waits for something other than its messages still posts its
// sockets' notices: another thread sees the FD_READ waiting in the queue
// before it lets the wait end.
struct ElsewhereCase {
  const char* name;
  // Waits on the window's thread until release() has run on another thread.
  void (*wait)(HWND other, HANDLE event, SOCKET blocked);
};

constexpr UINT WM_TEST_RELEASE = WM_USER + 3;

const ElsewhereCase kElsewhereCases[] = {
    {"SendMessage", [](HWND other, HANDLE, SOCKET) { SendMessage(other, WM_TEST_RELEASE, 0, 0); }},
    {"WaitForSingleObject", [](HWND, HANDLE event, SOCKET) { WaitForSingleObject(event, INFINITE); }},
    {"BlockingReceive",
     [](HWND, HANDLE, SOCKET blocked) {
       char b;
       ws::recv(blocked, &b, 1, 0);
     }},
};

class NoticesWhileWaitingElsewhere : public WinSockTest, public ::testing::WithParamInterface<ElsewhereCase> {};

// Shared by the two threads through g_release. The test's thread reads sawNotice after joining the
// other, so the plain bool is enough.
struct Release {
  HWND watched;
  SOCKET s;
  SOCKET c;
  SOCKET unblock;
  HANDLE event;
  bool sawNotice = false;
};
// Lets the window procedure reach the case's data. It is set before the serving thread starts and
// cleared after it is joined.
Release* g_release = nullptr;

// On the other thread: sends, waits until the notice is in the watched
// window's queue (or the guard's count runs out), then ends the wait.
void ReleaseWhenNoticed() {
  Release& r = *g_release;
  ws::send(r.c, "x", 1, 0);
  // 200000 tries with a pause of 100 microseconds make at least 20 seconds, after which the wait
  // is ended anyway and the test fails on sawNotice.
  for (int i = 0; i < 200000 && !r.sawNotice; ++i) {
    // Asks whether the notice is in the queue without taking it. The window's thread is not
    // reading messages now, so it must have posted the notice from inside its wait.
    r.sawNotice = platform::PostedMessageWaiting(r.watched, WM_TEST_SOCKET, static_cast<WPARAM>(r.s), FD_READ);
    if (!r.sawNotice) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  // Both ways out are used whichever case runs. The event ends WaitForSingleObject, the byte ends
  // the receive, and the SendMessage case ends when the window procedure returns.
  SetEvent(r.event);
  ws::send(r.unblock, "u", 1, 0);
}

LRESULT CALLBACK ReleaseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TEST_RELEASE) {
    ReleaseWhenNoticed();
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_P(NoticesWhileWaitingElsewhere, TheWindowsThreadStillPostsThem) {
  auto [c, s] = Pair(0, FD_READ);
  // Neither end is selected, so the receive in the last case really blocks.
  auto [unblock, blocked] = Pair(0, 0);
  Release release{m_hwnd, s, c, unblock, CreateEvent(nullptr, TRUE, FALSE, nullptr)};
  g_release = &release;
  std::promise<HWND> other;
  HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::thread serving([&] {
    WNDCLASS wc{};
    wc.lpfnWndProc = ReleaseProc;
    wc.lpszClassName = "WinSockTestRelease";
    RegisterClass(&wc);
    HWND hwnd = CreateWindowEx(0, "WinSockTestRelease", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // Handed over before the release starts, since the test's thread needs it to begin its wait.
    other.set_value(hwnd);
    // In the SendMessage case the release runs inside ReleaseProc instead, when the loop below
    // handles the sent message. Running it here too would look for the notice before the sender
    // waits.
    if (std::string(GetParam().name) != "SendMessage") ReleaseWhenNoticed();
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) platform::PumpMessages();
    DestroyWindow(hwnd);
  });
  GetParam().wait(other.get_future().get(), release.event, blocked);
  // Set after the wait has returned, so the serving thread keeps handling messages for as long as
  // a SendMessage may need it.
  SetEvent(done);
  serving.join();
  g_release = nullptr;
  CloseHandle(release.event);
  CloseHandle(done);
  EXPECT_TRUE(release.sawNotice);
}

INSTANTIATE_TEST_SUITE_P(Loopback, NoticesWhileWaitingElsewhere, ::testing::ValuesIn(kElsewhereCases),
                         [](const auto& info) { return std::string(info.param.name); });

int ThreadCount() {
  int count = 0;
  DIR* dir = opendir("/proc/self/task");
  // -1 cannot be mistaken for a real count, as a process has at least one thread.
  if (!dir) return -1;
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.') ++count;
  closedir(dir);
  return count;
}

// The notices of a thread's sockets come from its own waits, with no thread
// of the socket layer behind them.
TEST(WinSockThreads, NoticesStartNoThread) {
  WSADATA data;
  ASSERT_EQ(ws::WSAStartup(MAKEWORD(1, 1), &data), 0);
  HWND hwnd = RecorderWindow();
  // Taken after the library is started and the window made, so threads those may start are not put
  // down to the notices.
  const int before = ThreadCount();

  SOCKET l = ws::socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN a = Loopback(0);
  ASSERT_EQ(ws::bind(l, Sa(a), sizeof a), 0);
  ASSERT_EQ(ws::listen(l, 1), 0);
  int len = sizeof a;
  ws::getsockname(l, reinterpret_cast<SOCKADDR*>(&a), &len);
  SOCKET c = ws::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(ws::connect(c, Sa(a), sizeof a), 0);
  SOCKET s = ws::accept(l, nullptr, nullptr);
  ASSERT_EQ(ws::WSAAsyncSelect(s, hwnd, WM_TEST_SOCKET, FD_READ | FD_CLOSE), 0);
  ASSERT_EQ(ws::send(c, "x", 1, 0), 1);
  ws::closesocket(c);
  auto has = [&](int event) {
    return std::any_of(g_notices.begin(), g_notices.end(), [&](const Notice& n) { return n.socket == s && n.event == event; });
  };
  // The data was sent before the close, so waiting for FD_CLOSE leaves time for FD_READ as well.
  // The guard ends the loop if it never comes.
  while (!has(FD_CLOSE) && !g_guardFired) {
    MSG m;
    if (GetMessage(&m, nullptr, 0, 0) <= 0) break;
    DispatchMessage(&m);
  }
  EXPECT_TRUE(has(FD_READ));
  EXPECT_TRUE(has(FD_CLOSE));
  // Counted while the socket is still open and selected, when a watching thread would still be
  // alive.
  EXPECT_EQ(ThreadCount(), before);

  ws::closesocket(s);
  ws::closesocket(l);
  KillTimer(hwnd, kGuardTimer);
  DestroyWindow(hwnd);
  ws::WSACleanup();
}

// --- errors -------------------------------------------------------------------------------

TEST_F(WinSockTest, MisuseGivesTheSocketErrorCodes) {
  SOCKET s = Open();
  char buf[4];
  SOCKADDR_IN a = Loopback(0);
  // Any family but AF_INET would do. The short address case passes the same address and still
  // expects WSAEFAULT, so the length is checked before the family.
  a.sin_family = 23;
  struct Case {
    const char* what;
    std::function<int()> call;
    int code;
  } cases[] = {
      {"unknown socket", [] { return ws::closesocket(0x7FFFFFF5); }, WSAENOTSOCK},
      {"receive unconnected", [&] { return ws::recv(s, buf, 4, 0); }, WSAENOTCONN},
      {"send unconnected", [&] { return ws::send(s, buf, 4, 0); }, WSAENOTCONN},
      {"foreign family", [&] { return ws::bind(s, Sa(a), sizeof a); }, WSAEAFNOSUPPORT},
      {"short address", [&] { return ws::bind(s, Sa(a), 4); }, WSAEFAULT},
      {"unknown option", [&] { return ws::setsockopt(s, SOL_SOCKET, 0x7777, buf, 4); }, WSAENOPROTOOPT},
      {"datagram listen", [&] { return ws::listen(Open(SOCK_DGRAM), 5); }, WSAEOPNOTSUPP},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), SOCKET_ERROR) << c.what;
    // Read straight after the call, before another socket call can replace the error.
    EXPECT_EQ(ws::WSAGetLastError(), c.code) << c.what;
  }
}

TEST_F(WinSockTest, ReceiveWithNothingWaitingWouldBlock) {
  auto [c, s] = Pair(0, FD_READ);
  char b;
  // Selecting the socket made it non-blocking, so an empty receive fails at once instead of
  // waiting.
  EXPECT_EQ(ws::recv(s, &b, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), WSAEWOULDBLOCK);
}

TEST_F(WinSockTest, SelectTellsWhichSocketsAreReadable) {
  auto [c, s] = Pair(0, 0);
  FD_SET readable{};
  readable.fd_count = 2;
  readable.fd_array[0] = c;
  readable.fd_array[1] = s;
  TIMEVAL none{0, 0};
  EXPECT_EQ(ws::select(0, &readable, nullptr, nullptr, &none), 0);
  ASSERT_EQ(ws::send(c, "x", 1, 0), 1);
  // The first select emptied the set, so count and sockets are filled in again.
  readable.fd_count = 2;
  readable.fd_array[0] = c;
  readable.fd_array[1] = s;
  // The null time-out would wait without limit, but the byte already sent to s lets the call
  // return.
  EXPECT_EQ(ws::select(0, &readable, nullptr, nullptr, nullptr), 1);
  // The set is cut down to the ready sockets and packed to the front, so s has moved from index 1
  // to 0.
  ASSERT_EQ(readable.fd_count, 1u);
  EXPECT_EQ(readable.fd_array[0], s);
}

TEST_F(WinSockTest, AddressTextsParseAsDottedAddresses) {
  EXPECT_EQ(ws::inet_addr("127.0.0.1"), ws::htonl(INADDR_LOOPBACK));
  // The result is in network order: 10, 1, 2 and 3 are the bytes of 0x0A010203, which htonl puts
  // in that order in memory.
  EXPECT_EQ(ws::inet_addr("10.1.2.3"), ws::htonl(0x0A010203));
  EXPECT_EQ(ws::inet_addr("not an address"), INADDR_NONE);
  EXPECT_EQ(ws::inet_addr(""), INADDR_NONE);
}

TEST(WinSockStartup, VersionBelowOneOneIsRefused) {
  WSADATA data;
  EXPECT_EQ(ws::WSAStartup(MAKEWORD(1, 0), &data), WSAVERNOTSUPPORTED);
  // A higher request is accepted, and the version in use is reported as 1.1 for the caller to
  // judge.
  EXPECT_EQ(ws::WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  // One cleanup matches the one start that succeeded. The refused start needs none.
  EXPECT_EQ(ws::WSACleanup(), 0);
}

// --- lookups ----------------------------------------------------------------------------------

TEST_F(WinSockTest, LookupPostsAHostEntryIntoTheBuffer) {
  // Aligned for the HOSTENT that is read straight out of the buffer, since that structure holds
  // pointers.
  alignas(8) char buf[MAXGETHOSTSTRUCT];
  HANDLE h = ws::WSAAsyncGetHostByName(m_hwnd, WM_TEST_LOOKUP, "127.0.0.1", buf, sizeof buf);
  ASSERT_NE(h, nullptr);
  PumpUntil([] { return !g_replies.empty(); });
  // The handle returned by the call comes back as wParam, which is how a program tells its lookups
  // apart.
  EXPECT_EQ(g_replies[0].first, reinterpret_cast<WPARAM>(h));
  ASSERT_EQ(WSAGETASYNCERROR(g_replies[0].second), 0);
  auto* entry = reinterpret_cast<HOSTENT*>(buf);
  ASSERT_NE(entry->h_addr_list[0], nullptr);
  ULONG ip;
  // Copied rather than read through a cast, because the address is found through a char pointer
  // with no promised alignment.
  std::memcpy(&ip, entry->h_addr_list[0], 4);
  EXPECT_EQ(ip, ws::htonl(INADDR_LOOPBACK));
  EXPECT_EQ(entry->h_length, 4);
}

TEST_F(WinSockTest, ACancelledLookupPostsNothingAndLeavesTheBuffer) {
  alignas(8) char cancelled[MAXGETHOSTSTRUCT];
  alignas(8) char kept[MAXGETHOSTSTRUCT];
  // A known pattern, so that any write into the buffer after the cancel can be seen.
  std::memset(cancelled, 0xAB, sizeof cancelled);
  int finishedBefore = ws::LookupsFinished();
  // Keeps the lookup from completing before the cancel, which would otherwise be a race.
  ws::HoldLookups(true);
  HANDLE h = ws::WSAAsyncGetHostByName(m_hwnd, WM_TEST_LOOKUP, "127.0.0.1", cancelled, sizeof cancelled);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ws::WSACancelAsyncRequest(h), 0);
  EXPECT_EQ(ws::WSACancelAsyncRequest(h), SOCKET_ERROR);  // only once
  // This one is not cancelled. Its reply shows that the workers still run after a cancel and gives
  // the pump something to wait for.
  HANDLE other = ws::WSAAsyncGetHostByName(m_hwnd, WM_TEST_LOOKUP, "127.0.0.1", kept, sizeof kept);
  ws::HoldLookups(false);
  PumpUntil([] { return !g_replies.empty(); });
  while (ws::LookupsFinished() < finishedBefore + 2) std::this_thread::yield();
  // Both lookups have finished by now, so a reply wrongly posted for the cancelled one would be in
  // the queue and be recorded here.
  platform::PumpMessages();
  ASSERT_EQ(g_replies.size(), 1u);
  EXPECT_EQ(g_replies[0].first, reinterpret_cast<WPARAM>(other));
  // Read as unsigned char, since a signed char holding 0xAB would compare as -85.
  for (unsigned char byte : cancelled) ASSERT_EQ(byte, 0xAB);
}

TEST_F(WinSockTest, ALookupThatFailsReportsItsError) {
  alignas(8) char buf[MAXGETHOSTSTRUCT];
  ws::WSAAsyncGetHostByName(m_hwnd, WM_TEST_LOOKUP, "", buf, sizeof buf);  // fails without asking any server
  PumpUntil([] { return !g_replies.empty(); });
  EXPECT_NE(WSAGETASYNCERROR(g_replies[0].second), 0);
}

// --- the module table -------------------------------------------------------------------------

TEST(WinModules, BothSocketLibrariesResolveToTheSameEntryPoints) {
  HMODULE a = LoadLibrary("WSock32.dll");
  // The second name comes with a full path, yet yields the same entry points, so a program may
  // load either library.
  HMODULE b = LoadLibrary("C:\\Program Files\\ZEL\\DLL\\ZELWsock32.dll");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetProcAddress(a, "WSAStartup"), GetProcAddress(b, "WSAStartup"));
  EXPECT_EQ(GetProcAddress(a, "NoSuchEntry"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(LoadLibrary("Other.dll"), nullptr);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_TRUE(FreeLibrary(b));
}

TEST(WinModules, ATestCanRemoveAnEntryPointOrTheWholeLibrary) {
  // Given in lower case while the load below uses capitals, so the override must match the module
  // name whatever its case.
  platform::OverrideProcAddress("wsock32.dll", "select", nullptr);
  HMODULE a = LoadLibrary("WSock32.dll");
  EXPECT_EQ(GetProcAddress(a, "select"), nullptr);
  FreeLibrary(a);
  platform::SetModuleLoadable("WSock32.dll", false);
  EXPECT_EQ(LoadLibrary("WSock32.dll"), nullptr);
  // The overrides hold for the whole process. They are undone here, and the load after it shows
  // that both the library and its entry are back.
  platform::ResetModules();
  a = LoadLibrary("WSock32.dll");
  EXPECT_NE(GetProcAddress(a, "select"), nullptr);
  FreeLibrary(a);
  // The two successful loads were each freed, and the load that was refused has not added to the
  // count.
  EXPECT_EQ(platform::ModuleLoadCount("WSock32.dll"), 0);
}

}  // namespace
