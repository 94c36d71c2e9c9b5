// Many frames on one stream socket against a raw peer on loopback: how
// many system calls carry them each way, and that the bytes stay the same.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ConnectionHarness.h"
#include "platform/sockets/WinSockHost.h"
#include "support/TempHome.h"

namespace ws = platform::wsock;
using namespace nettest;

namespace {

constexpr UINT WM_TEST_REPORT = WM_USER + 61;
constexpr DWORD kOwnUin = 4343;
constexpr int kFrames = 1000;
constexpr int kBody = 100;

std::string Body(int i) { return std::string(kBody, static_cast<char>('a' + i % 26)); }

std::string Framed(const std::string& body) {
  return std::string{static_cast<char>(body.size() & 0xFF), static_cast<char>(body.size() >> 8)} + body;
}

// A connection that keeps its handle to the end, and so reads ahead.
class ReadingAhead : public TestConnection {
 public:
  ReadingAhead(UINT message, HWND owner, BCConnectionSettings* settings, BCPeerAddress* peer)
      : TestConnection(message, owner, settings, peer) {
    EnableReadAhead();
  }
};

class BulkStream : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_owner.CreateHidden("Owner"));
    m_settings = LoopbackSettings(kOwnUin);
    m_listener = ws::socket(AF_INET, SOCK_STREAM, 0);
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ws::htonl(INADDR_LOOPBACK);
    ASSERT_EQ(ws::bind(m_listener, reinterpret_cast<SOCKADDR*>(&a), sizeof a), 0);
    ASSERT_EQ(ws::listen(m_listener, 5), 0);
    int len = sizeof a;
    ws::getsockname(m_listener, reinterpret_cast<SOCKADDR*>(&a), &len);
    m_port = ws::ntohs(a.sin_port);
    Journal::Get().Clear();
    TestConnection::consumed = 0;
  }
  void TearDown() override {
    ws::closesocket(m_listener);
    m_owner.DestroyWindow();
    delete m_settings;
  }

  // Connected to the raw peer, with no hello (an old peer's version).
  template <typename Socket>
  Socket* Connected(SOCKET* peer) {
    auto* address = new BCPeerAddress;
    address->m_number = 777;
    address->m_ip = address->m_realIp = ws::htonl(INADDR_LOOPBACK);
    address->m_connectPort = address->m_port = m_port;
    address->m_protocolVersion = 1;
    auto* s = new Socket(WM_TEST_REPORT, m_owner.m_hWnd, m_settings, address);
    EXPECT_EQ(s->CreateHandle(0), 1);
    EXPECT_EQ(s->ConnectTo(0), 0);
    *peer = ws::accept(m_listener, nullptr, nullptr);
    m_ui.PumpUntil([] { return Journal::Get().Count(Event::Connected) == 1; });
    return s;
  }

  testsupport::TempHome m_home;
  SocketLibrary m_library;
  UiWindow m_ui;
  BCSocketWnd m_owner;
  BCConnectionSettings* m_settings = nullptr;
  SOCKET m_listener = INVALID_SOCKET;
  int m_port = 0;
};

TEST_F(BulkStream, FramesQueuedBehindABusyHeadGoOutInAFewSendsWithTheSameBytes) {
  SOCKET peer = INVALID_SOCKET;
  auto* c = Connected<TestConnection>(&peer);
  int small = 4096;
  g_SocketApi.setsockopt(c->GetHandle(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), 4);
  const std::string longest(65535, 'x');  // cannot go out in one send: the rest waits behind it
  std::string wanted = Framed(longest);
  for (int i = 0; i < kFrames; ++i) wanted += Framed(Body(i));
  std::string got;
  std::thread reader([&] { got = ReadExactly(peer, wanted.size()); });
  c->SendFrame(longest);
  const long sendsForTheHead = c->GetSendCalls();
  for (int i = 0; i < kFrames; ++i) c->SendFrame(Body(i));
  m_ui.PumpUntil([] { return Journal::Get().Count(Event::Sent) == kFrames + 1; });
  reader.join();
  EXPECT_TRUE(got == wanted) << "the frames, in order, as one by one";
  EXPECT_EQ(sendsForTheHead, 1) << "the head went out as far as it could at once";
  // One by one, each of the small frames took a send of its own.
  EXPECT_LE(c->GetSendCalls(), 200) << "frames per send: " << (kFrames + 1.0) / static_cast<double>(c->GetSendCalls());
  delete c;
  ws::closesocket(peer);
}

TEST_F(BulkStream, AReadAheadTakesManyFramesPerReceiveAndHandsOnEachAsItCame) {
  SOCKET peer = INVALID_SOCKET;
  auto* c = Connected<ReadingAhead>(&peer);
  std::string all;
  for (int i = 0; i < kFrames; ++i) all += Framed(Body(i));
  ASSERT_EQ(ws::send(peer, all.data(), static_cast<int>(all.size()), 0), static_cast<int>(all.size()));
  m_ui.PumpUntil([] { return static_cast<int>(Journal::Get().Frames(kOwnUin).size()) == kFrames; });
  std::vector<std::string> frames = Journal::Get().Frames(kOwnUin);
  ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
  for (int i = 0; i < kFrames; ++i) EXPECT_EQ(frames[static_cast<size_t>(i)], Body(i)) << i;
  // One by one, each frame took two receives (its length, its body).
  EXPECT_LE(c->GetReceiveCalls(), 20) << "frames per receive: " << kFrames / static_cast<double>(c->GetReceiveCalls());
  EXPECT_EQ(Journal::Get().Count(Event::Lost), 0);
  delete c;
  ws::closesocket(peer);
}

TEST_F(BulkStream, ALongFrameCaughtHalfInIsFinishedWhole) {
  SOCKET peer = INVALID_SOCKET;
  auto* c = Connected<ReadingAhead>(&peer);
  const std::string longest(65535, 'z');
  const std::string frame = Framed(longest) + Framed("after");
  // Sent in pieces: the reader sees the long frame's start alone.
  ASSERT_EQ(ws::send(peer, frame.data(), 1000, 0), 1000);
  m_ui.PumpUntil([&] { return TestConnection::consumed.load() > 0; });
  ASSERT_EQ(ws::send(peer, frame.data() + 1000, static_cast<int>(frame.size()) - 1000, 0),
            static_cast<int>(frame.size()) - 1000);
  m_ui.PumpUntil([] { return Journal::Get().Frames(kOwnUin).size() == 2; });
  std::vector<std::string> frames = Journal::Get().Frames(kOwnUin);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(frames[0] == longest);
  EXPECT_EQ(frames[1], "after");
  EXPECT_EQ(Journal::Get().Count(Event::Lost), 0);
  delete c;
  ws::closesocket(peer);
}

TEST_F(BulkStream, ALostConnectionAfterFramesReadAheadHandsThemOnFirst) {
  SOCKET peer = INVALID_SOCKET;
  auto* c = Connected<ReadingAhead>(&peer);
  std::string all;
  for (int i = 0; i < 3; ++i) all += Framed(Body(i));
  ASSERT_EQ(ws::send(peer, all.data(), static_cast<int>(all.size()), 0), static_cast<int>(all.size()));
  ws::closesocket(peer);
  m_ui.PumpUntil([] { return Journal::Get().Count(Event::Lost) + Journal::Get().Count(Event::Closed) > 0; });
  m_ui.PumpUntil([] { return Journal::Get().Frames(kOwnUin).size() == 3; });
  std::vector<Event> events = Journal::Get().Events();
  int frames = 0;
  for (const Event& e : events) {
    if (e.kind == Event::Frame) ++frames;
    if (e.kind == Event::Lost || e.kind == Event::Closed) {
      EXPECT_EQ(frames, 3) << "every frame that came is handed on before the end";
      break;
    }
  }
  delete c;
}

// The looks at what waits (FIONREAD) that the notices of the test's
// sockets make.
std::atomic<int> g_looks{0};
int CountingIoctl(SOCKET s, LONG command, ULONG* argument) {
  if (command == static_cast<LONG>(FIONREAD)) ++g_looks;
  return ws::ioctlsocket(s, command, argument);
}

TEST_F(BulkStream, AFrameThatComesAloneTakesOneReceiveAndNoLookAtWhatWaits) {
  SOCKET peer = INVALID_SOCKET;
  auto* c = Connected<ReadingAhead>(&peer);
  auto* ioctl = g_SocketApi.ioctlsocket;
  g_SocketApi.ioctlsocket = CountingIoctl;
  g_looks = 0;
  const long before = c->GetReceiveCalls();
  const platform::host::CallCounts calls = platform::host::Counted();
  constexpr int kAlone = 20;
  for (int i = 0; i < kAlone; ++i) {
    const std::string frame = Framed(Body(i));
    ASSERT_EQ(ws::send(peer, frame.data(), static_cast<int>(frame.size()), 0), static_cast<int>(frame.size()));
    m_ui.PumpUntil([&] { return static_cast<int>(Journal::Get().Frames(kOwnUin).size()) == i + 1; });
  }
  g_SocketApi.ioctlsocket = ioctl;
  ASSERT_EQ(Journal::Get().Frames(kOwnUin).size(), static_cast<size_t>(kAlone));
  // A receive that took less than it had room for found the socket empty:
  // no second one to hear it would block.
  EXPECT_EQ(c->GetReceiveCalls() - before, kAlone);
  EXPECT_EQ(g_looks.load(), 0);
  EXPECT_EQ(platform::host::Counted().available - calls.available, 0) << "nor the watch that posts the notices";
  // A frame that comes while its notice waits does not take the socket out
  // of its set and put it back; a rare one may still.
  EXPECT_LE(platform::host::Counted().setChanges - calls.setChanges, kAlone / 4);
  EXPECT_EQ(Journal::Get().Count(Event::Lost), 0);
  delete c;
  ws::closesocket(peer);
}

}  // namespace
