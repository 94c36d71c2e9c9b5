// Two connection managers on two threads: hello frames, frame streams, and
// peers that misbehave.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ConnectionHarness.h"
#include "support/TempHome.h"

namespace ws = platform::wsock;
using namespace nettest;

namespace {

constexpr DWORD kUinA = 1001;
constexpr DWORD kUinB = 2002;

// Both managers run on threads of their own and report to one window on the test thread, so a test
// must pump that window while it waits and may reach a manager only by messages or
// ManagerThread::Run.
class TwoManagers : public ::testing::Test {
 protected:
  void SetUp() override {
    m_a = std::make_unique<ManagerThread>(m_ui.Window(), LoopbackSettings(kUinA));
    m_b = std::make_unique<ManagerThread>(m_ui.Window(), LoopbackSettings(kUinB));
    // Start gives the port in network order; m_portA keeps it in host order. On a little-endian
    // machine port 4000 (0x0FA0) comes back as 0xA00F, 40975.
    m_portA = ws::ntohs(static_cast<USHORT>(m_a->Start()));
    ASSERT_NE(m_portA, 0);
    ASSERT_NE(ws::ntohs(static_cast<USHORT>(m_b->Start())), 0);
  }
  void TearDown() override {
    m_a.reset();
    m_b.reset();
  }

  // B connects to A; both ends are up once A knows B by its hello frame.
  void Connect() {
    PostMessage(m_b->Window(), WM_CONNECTION_CONTROL, B_CONNECT_REQUEST,
                reinterpret_cast<LPARAM>(ConnectRequest(kUinA, m_portA, 4, m_portA)));
    // Waits for both journals' entries, since the two ends come up on different threads and in no
    // fixed order.
    m_ui.PumpUntil([&] {
      return Journal::Get().Count(Event::Connected, kUinA) >= 1 && Journal::Get().Count(Event::Connected, kUinB) >= 1;
    });
  }

  // A raw client of A's listener, blocking, from the test thread.
  SOCKET RawClient() {
    SOCKET s = ws::socket(AF_INET, SOCK_STREAM, 0);
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = ws::htons(static_cast<USHORT>(m_portA));
    a.sin_addr.s_addr = ws::htonl(INADDR_LOOPBACK);
    EXPECT_EQ(ws::connect(s, reinterpret_cast<SOCKADDR*>(&a), sizeof a), 0);
    return s;
  }

  // Builds a hello frame as it goes over the wire: a length of 26, low byte first, then 1 + 2 + 2
  // + 4 + 4 + 4 + 4 + 1 + 4 = 26 bytes, 28 in total. The lead byte 0xFF stands at index 2 and the
  // UIN at index 11.
  static std::string Hello(DWORD uin) {
    BCMemoryStream h;
    h.WriteShort(26);
    h.WriteByte(0xFF);
    h.WriteShort(6);
    h.WriteShort(0);
    h.WriteInt(0);
    h.WriteInt(static_cast<std::int32_t>(uin));
    h.WriteInt(static_cast<std::int32_t>(ws::htonl(INADDR_LOOPBACK)));
    h.WriteInt(static_cast<std::int32_t>(ws::htonl(INADDR_LOOPBACK)));
    h.WriteByte(4);
    h.WriteInt(0);
    return std::string(reinterpret_cast<const char*>(h.GetBuffer()), static_cast<size_t>(h.Tell()));
  }

  // Puts the two-byte length before the body, low byte first: 300 bytes (0x012C) get 2C 01. A body
  // may be at most 65535 bytes long.
  static std::string Framed(const std::string& body) {
    std::string f;
    f += static_cast<char>(body.size() & 0xFF);
    f += static_cast<char>(body.size() >> 8);
    return f + body;
  }

  // Sends bytes one at a time, each only after A's connections took the last.
  void SendBytewise(SOCKET s, const std::string& bytes) {
    for (char c : bytes) {
      // The counter is read before the send; read after it, the byte might already be counted and
      // the wait would never end.
      long before = TestConnection::consumed.load();
      ASSERT_EQ(ws::send(s, &c, 1, 0), 1);
      m_ui.PumpUntil([&] { return TestConnection::consumed.load() > before; });
    }
  }

  void WaitForClose(SOCKET s) {
    char b[64];
    // The socket blocks, so this returns only when A closes (0) or resets (negative) the
    // connection.
    while (ws::recv(s, b, sizeof b, 0) > 0) {
    }
  }

  testsupport::TempHome m_home;
  SocketLibrary m_library;
  UiWindow m_ui;
  // Declared last, so even without TearDown the threads would end before the window and the socket
  // library they use.
  std::unique_ptr<ManagerThread> m_a, m_b;
  int m_portA = 0;
};

TEST_F(TwoManagers, StartingRegistersEachWindowWithItsPort) {
  ASSERT_EQ(UiWindow::Count(B_MANAGER_REGISTER), 2);
  // A was started first, so the first report is A's. The packet holds the port at offset 0 and the
  // window at 4.
  const UiReport& first = UiWindow::Reports()[0];
  EXPECT_EQ(static_cast<int>(Dword(first.packet, 0)), m_portA);
  EXPECT_EQ(reinterpret_cast<HWND>(static_cast<INT_PTR>(Dword(first.packet, 4))), m_a->Window());
}

TEST_F(TwoManagers, HelloFramesIdentifyBothEnds) {
  Connect();
  std::vector<Event> events = Journal::Get().Events();
  bool aKnowsB = false;
  for (const Event& e : events) aKnowsB = aKnowsB || (e.kind == Event::Connected && e.ownUin == kUinA && e.peerUin == kUinB);
  EXPECT_TRUE(aKnowsB) << "A's connection carries B's UIN from the hello frame";
  EXPECT_EQ(Journal::Get().Count(Event::Frame), 0) << "the hello frame is no packet";
}

TEST_F(TwoManagers, FramesArriveWholeAndInOrder) {
  Connect();
  std::vector<std::string> frames;
  // Sizes run from 7 bytes ("frame 0") to 1821 ("frame 49" and 1813 letters). The 60000-byte frame
  // added next comes near the limit of a two-byte length.
  for (int i = 0; i < 50; ++i) frames.push_back("frame " + std::to_string(i) + std::string(static_cast<size_t>(i * 37), 'z'));
  frames.push_back(std::string(60000, 'L'));
  PostMessage(m_b->Window(), WM_TEST_SEND, 0, reinterpret_cast<LPARAM>(new std::vector<std::string>(frames)));
  m_ui.PumpUntil([&] { return Journal::Get().Frames(kUinA).size() >= frames.size(); });
  EXPECT_EQ(Journal::Get().Frames(kUinA), frames);
}

TEST_F(TwoManagers, FramesSplitAtEveryByteBoundaryArriveWhole) {
  SOCKET raw = RawClient();
  std::vector<std::string> frames = {"a", "bc", std::string(300, 'd'), "last frame"};
  std::string stream = Hello(kUinB);
  for (const std::string& f : frames) stream += Framed(f);
  // That is 28 + 3 + 4 + 302 + 12 = 349 separate sends, so both length bytes of a frame also
  // arrive apart.
  SendBytewise(raw, stream);
  m_ui.PumpUntil([&] { return Journal::Get().Frames(kUinA).size() >= frames.size(); });
  EXPECT_EQ(Journal::Get().Frames(kUinA), frames);
  ws::closesocket(raw);
}

// --- peers that misbehave: the one connection ends, nothing else -----------------------------

struct HostileCase {
  const char* name;
  std::string bytes;  // after a hello frame
};

class HostilePeer : public TwoManagers, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePeer, ClosesOnlyItsConnection) {
  Connect();  // a good connection B -> A
  SOCKET raw = RawClient();
  std::string stream = Hello(3003) + GetParam().bytes;
  ASSERT_EQ(ws::send(raw, stream.data(), static_cast<int>(stream.size()), 0), static_cast<int>(stream.size()));
  // Only the sending half is shut: A sees the end of the input, while this socket can still
  // receive and so notice A closing.
  ws::shutdown(raw, SD_SEND);  // and the peer goes, mid-frame where the case says so
  // Either kind of ending counts, as a broken frame and a departed peer need not be journalled
  // alike.
  auto ended = [] { return Journal::Get().Count(Event::Lost, kUinA) + Journal::Get().Count(Event::Closed, kUinA); };
  m_ui.PumpUntil([&] { return ended() >= 1; });
  WaitForClose(raw);  // A has closed its end
  ws::closesocket(raw);
  // Sent over the first connection after the broken one has ended, to show that B's link and A's
  // manager still work.
  PostMessage(m_b->Window(), WM_TEST_SEND, 0, reinterpret_cast<LPARAM>(new std::vector<std::string>{"still here"}));
  m_ui.PumpUntil([&] { return !Journal::Get().Frames(kUinA).empty(); });
  EXPECT_EQ(Journal::Get().Frames(kUinA), std::vector<std::string>{"still here"});
  for (const Event& e : Journal::Get().Events()) {
    if (e.kind == Event::Lost || e.kind == Event::Closed) {
      EXPECT_EQ(e.peerUin, 3003u) << "the good connection is untouched";
    }
    EXPECT_NE(e.kind == Event::Frame && e.peerUin == 3003u, true) << "no frame came of the broken input";
  }
}

// Strings with a zero byte need an explicit length, or they would stop at the zero. The second
// case announces 65535 bytes and sends none; the last announces 5 and sends 3.
const HostileCase kHostile[] = {
    {"FrameOfLengthZero", std::string("\0\0", 2)},
    {"LongestLengthWithNoData", "\xFF\xFF"},
    {"ClosedMidLength", "\x05"},
    {"ClosedMidFrame", std::string("\x05\0abc", 5)},
};

// The case name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Peers, HostilePeer, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwoManagers, AnAcceptedConnectionThatBreaksBeforeItsFirstFrameIsDeleted) {
  SOCKET raw = RawClient();
  // No hello precedes this and the socket stays open, so the zero length alone must end the
  // connection.
  ASSERT_EQ(ws::send(raw, "\0\0", 2, 0), 2);  // a frame of length 0, and the peer stays
  m_ui.PumpUntil([] { return Journal::Get().Count(Event::Lost, kUinA) >= 1; });
  // -1 means not answered yet and -2 that no manager was found, so neither can pass for a real
  // count.
  std::atomic<int> pending{-1};
  HWND window = m_a->Window();
  // The count is taken on A's own thread, where the manager and its window map live.
  m_a->Run([&pending, window] {
    auto* manager = dynamic_cast<BCConnectionManagerWnd*>(CWnd::FromHandlePermanent(window));
    pending = manager ? manager->PendingCount() : -2;
    Journal::Get().Poke();
  });
  m_ui.PumpUntil([&] { return pending.load() != -1; });
  EXPECT_EQ(pending.load(), 0) << "nothing is left waiting for a frame that will never come";
  ws::closesocket(raw);
}

TEST_F(TwoManagers, AFirstFrameWithTheWrongLeadByteIsAnOrdinaryPacketNotAnIdentity) {
  SOCKET raw = RawClient();
  std::string hello = Hello(3003);
  // Index 2 is the first byte after the length. The frame keeps its size, so only the lead byte
  // tells it from a hello.
  hello[2] = static_cast<char>(0xFE);
  ASSERT_EQ(ws::send(raw, hello.data(), static_cast<int>(hello.size()), 0), static_cast<int>(hello.size()));
  m_ui.PumpUntil([&] { return !Journal::Get().Frames(kUinA).empty(); });
  std::vector<Event> events = Journal::Get().Events();
  for (const Event& e : events) EXPECT_NE(e.peerUin, 3003u) << "the frame identified nobody";
  // A frame is journalled without its two length bytes, which leaves 26 of the 28.
  EXPECT_EQ(Journal::Get().Frames(kUinA)[0], hello.substr(2));
  ws::closesocket(raw);
}

}  // namespace
