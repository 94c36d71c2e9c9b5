// A scripted hostile peer against a client's listener, one case per way of
// misbehaving. Each is dropped: nothing is reported for a connection that
// named nobody, only good connections stay, the descriptors come back, and
// the good peer is served throughout.
#include <gtest/gtest.h>

#include <functional>

#include "data/BCPrefs.h"
#include "net/BCPeerPacketCodec.h"
#include "net/BCSocketsThread.h"
#include "net/BCSocketsWnd.h"
#include "net/BCTcpSocket.h"
#include "net/PeerHarness.h"
#include "support/RawPeer.h"
#include "platform/kernel/WinClock.h"

using namespace peertest;

namespace {

// Only kGood and kTarget belong to real clients. The other two exist just as numbers inside
// hand-made frames, so a packet or report carrying one can be traced to the hostile connection.
constexpr DWORD kGood = 300003;
constexpr DWORD kTarget = 400004;
constexpr DWORD kHostile = 500005;
constexpr DWORD kOther = 600006;

// A version 4 body from uin, scrambled as a good peer does.
std::vector<uint8_t> GoodBody(DWORD uin, WORD command = PEER_REQUEST, int data = 12) {
  // The header takes 14 bytes: UIN at 0, version at 4, check field at 6, command at 10 and one
  // more word at 12. With the default 12 data bytes the body is 26 long.
  std::vector<uint8_t> b;
  Put32(b, uin);
  Put16(b, 4);
  Put32(b, 0);
  Put16(b, command);
  Put16(b, 0);
  for (int i = 0; i < data; ++i) b.push_back(static_cast<uint8_t>(i));
  // The position 10 and table index 3 are fixed instead of drawn, so each run sends the same
  // bytes. The check field was left zero above because the encoder fills it in.
  EncodePeerBody(b.data(), static_cast<int>(b.size()), 10, 3);
  return b;
}

// A body whose check names position p, built by hand around a clear body.
std::vector<uint8_t> BodyWithPosition(DWORD uin, int p) {
  std::vector<uint8_t> b = GoodBody(uin, PEER_REQUEST, 6);  // 20 bytes: nothing past 9 masked
  // The check field is stored XORed with this seed. Undoing that exposes the position in the top
  // byte; the lower three bytes keep their valid values, so only the position can be the ground
  // for refusal.
  DWORD x = PeerCheckSeed(b.data());
  DWORD c = Get32(b, 6) ^ x;
  c = (c & 0x00FFFFFFu) | (static_cast<DWORD>(p) << 24);
  c ^= x;
  for (int i = 0; i < 4; ++i) b[6 + static_cast<size_t>(i)] = static_cast<uint8_t>(c >> (8 * i));
  return b;
}

struct Context {
  RawSocket raw;
  int port = 0;
};

struct Hostile {
  const char* name;
  // Runs right after the connection is made and only sends; the test body does the waiting and
  // judging.
  std::function<void(Context&)> act;
  // Whether the case needs the 30 s first-frame limit, or the idle close.
  bool waitsFirstFrame;
  bool waitsIdle;
  // The UIN a close is reported for (a connection that named someone).
  DWORD reported;
};

// ASSERT_TRUE leaves only this function when it fails: the failure is recorded, but the calling
// case carries on.
void Hello(Context& c, DWORD uin) { ASSERT_TRUE(c.raw.SendFrame(HelloFrame(uin, 6))); }

const Hostile kCases[] = {
    {"FrameLengthZero", [](Context& c) { c.raw.SendBytes({0, 0}); }, false, false, 0},
    {"LongestLengthAndNothing", [](Context& c) { c.raw.SendBytes({0xFF, 0xFF}); }, true, false, 0},
    {"BodyShorterThanItsHeader",
     [](Context& c) {
       Hello(c, kHostile);
       // Eight bytes, fewer than the 14 a header needs.
       c.raw.SendFrame({1, 2, 3, 4, 4, 0, 9, 9});
     },
     false, false, kHostile},
    {"WrongCheck",
     [](Context& c) {
       Hello(c, kHostile);
       auto b = GoodBody(kHostile);
       // Byte 8 holds the complement part of the check, so position and table index stay valid and
       // only the complement is wrong.
       b[8] ^= 0x55;
       c.raw.SendFrame(b);
     },
     false, false, kHostile},
    {"PositionBelowTen",
     [](Context& c) {
       Hello(c, kHostile);
       // The check field itself ends at byte 9, so 10 is the lowest position allowed.
       c.raw.SendFrame(BodyWithPosition(kHostile, 9));
     },
     false, false, kHostile},
    {"PositionPastTheEnd",
     [](Context& c) {
       Hello(c, kHostile);
       // The body has bytes 0 to 19, so 20 is the first position outside it.
       c.raw.SendFrame(BodyWithPosition(kHostile, 20));
     },
     false, false, kHostile},
    {"UinChangesMidStream",
     [](Context& c) {
       Hello(c, kHostile);
       c.raw.SendFrame(GoodBody(kHostile));
       c.raw.SendFrame(GoodBody(kOther));
     },
     false, false, kHostile},
    {"FirstPacketWithoutHelloThenAnother",
     [](Context& c) {
       // With no hello, this first packet is what names the peer, so a close may be reported for
       // kHostile.
       c.raw.SendFrame(GoodBody(kHostile));
       c.raw.SendFrame(GoodBody(kOther));
     },
     false, false, kHostile},
    {"GarbageFirstFrame", [](Context& c) { c.raw.SendFrame(std::vector<uint8_t>(30, 0xAB)); }, false, false, 0},
    {"ConnectsAndNeverSends", [](Context&) {}, true, false, 0},
    {"HalfAFirstFrame", [](Context& c) { c.raw.SendBytes({26, 0, 0xFF, 6, 0}); }, true, false, 0},
    {"HelloThenSilence", [](Context& c) { Hello(c, kHostile); }, false, true, kHostile},
    {"FirstFrameThenHalfAFrame",
     [](Context& c) {
       c.raw.SendFrame(GoodBody(kHostile));
       // The prefix announces 40 bytes and three follow. The first frame was already complete, so
       // the idle close is what ends this connection.
       c.raw.SendBytes({40, 0, 1, 2, 3});
     },
     false, true, kHostile},
};

class HostilePeer : public testing::TestWithParam<Hostile> {
 protected:
  void SetUp() override {
    // Set before the clients start, so that their time limits run on a clock the test can move
    // forward.
    platform::UseVirtualClock(1700000000);
    g_AllowSecureClientsOnly = 0;
    target.Start();
    good.Start();
    toTarget = good.Contact(target);
    // Opens the good connection before the descriptors are counted, so baseline includes it.
    SendGood("before");
    baseline = OpenDescriptors();
  }
  void TearDown() override {
    // Both clients stop while the clock is still virtual, so their threads don't see time jump.
    good.Stop();
    target.Stop();
    platform::UseRealClock();
  }
  void SendGood(const char* text) {
    // Waits for exactly one more packet, so anything else on its way should have arrived before
    // this is called.
    size_t before = target.Arrived().size();
    good.peers.SendEvent(toTarget, EVT_MESSAGE, text, 0);
    ASSERT_TRUE(PumpUntil([&] { return target.Arrived().size() == before + 1; }));
  }
  BCSocketsWnd* Window() { return target.peers.GetThread()->GetSocketsWindow(); }
  int Reported(DWORD uin) {
    int n = 0;
    for (const Seen* s : target.recorder.All(WM_PEER_EVENT, PEER_EVT_CONNECTION_FAILED))
      n += static_cast<DWORD>(s->value) == uin;
    return n;
  }

  // Declared first and so destroyed last, after both clients that use sockets.
  SocketLibrary library;
  Client target{kTarget, "hostile-target"};
  Client good{kGood, "hostile-good"};
  BCContact* toTarget = nullptr;
  int baseline = 0;
};

TEST_P(HostilePeer, IsDroppedAndTheGoodPeerIsServed) {
  const Hostile& h = GetParam();
  size_t deliveredBefore = target.Arrived().size();
  {
    // The test's own end of the connection is a descriptor of this process too, so it must go out
    // of scope before the count is compared with baseline.
    Context c;
    c.raw = RawSocket::Connect(target.port);
    ASSERT_TRUE(c.raw.Valid());
    h.act(c);
    // Lets a packet from the hostile peer arrive first, since SendGood counts arrivals.
    PumpFor(100);
    SendGood("during");
    if (h.waitsFirstFrame) {
      EXPECT_FALSE(c.raw.SeesClose(50)) << "kept while it may still send";
      // Only the virtual clock moves, so nothing is closed until the sweep compares times.
      platform::AdvanceClock(FIRST_FRAME_MS + 1);
      target.Sweep();
    }
    if (h.waitsIdle) {
      // The good peer stays busy; the hostile one is idle.
      for (int i = 0; i < 40; ++i) target.Sweep();
      // Two halves with a good packet between them: the hostile connection has then been silent
      // for the whole idle limit, the good one for about half of it.
      platform::AdvanceClock(PEER_IDLE_MS / 2);
      SendGood("busy");
      platform::AdvanceClock(PEER_IDLE_MS / 2 + 1);
      target.Sweep();
    }
    EXPECT_TRUE(c.raw.SeesClose(5000)) << "the hostile connection is closed";
  }
  PumpFor(100);
  SendGood("after");
  EXPECT_EQ(Reported(0), 0) << "nothing reported for a connection that named nobody";
  EXPECT_EQ(Reported(kOther), 0);
  // A report is allowed but not demanded; what is ruled out is a second one for the same
  // connection.
  if (h.reported) {
    EXPECT_LE(Reported(h.reported), 1);
  }
  EXPECT_EQ(Reported(kGood), 0);
  size_t delivered = target.Arrived().size() - deliveredBefore;
  int goodOnes = h.waitsIdle ? 4 : 3;
  int hostileDelivered = static_cast<int>(delivered) - goodOnes;
  EXPECT_LE(hostileDelivered, 1) << "at most the one good packet of the hostile peer";
  for (auto& p : target.Arrived()) EXPECT_NE(p->m_uin, kOther) << "no packet under a changed UIN";
  EXPECT_TRUE(PumpUntil([&] { return Window()->PendingCount() == 0 && Window()->Active().Count() == 1; }))
      << "only the good connection is left";
  // Polled, because the sockets are closed on the sockets thread and may go a little later.
  EXPECT_TRUE(PumpUntil([&] { return OpenDescriptors() == baseline; })) << "descriptors back to their count";
}

INSTANTIATE_TEST_SUITE_P(Cases, HostilePeer, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// Shares the fixture but not the instantiation over kCases, so a test here has no parameter and
// must not call GetParam.
class Flood : public HostilePeer {};

TEST_F(Flood, ManySilentConnectionsAreDroppedTogether) {
  {
    std::vector<RawSocket> flood;
    for (int i = 0; i < 60; ++i) flood.push_back(RawSocket::Connect(target.port));
    // A connect can succeed before the listener has accepted it. This pause lets all 60 be taken
    // on before the clock moves, so that one sweep finds every one past its limit.
    PumpFor(200);
    SendGood("during");
    platform::AdvanceClock(FIRST_FRAME_MS + 1);
    target.Sweep();
    for (auto& s : flood) EXPECT_TRUE(s.SeesClose(5000));
  }
  SendGood("after");
  // Stricter than the cases above: none of these connections sent a UIN, so there must be no
  // failure report at all.
  EXPECT_TRUE(target.recorder.All(WM_PEER_EVENT, PEER_EVT_CONNECTION_FAILED).empty());
  EXPECT_TRUE(PumpUntil([&] { return Window()->PendingCount() == 0 && Window()->Active().Count() == 1; }));
  EXPECT_TRUE(PumpUntil([&] { return OpenDescriptors() == baseline; }));
}

}  // namespace
