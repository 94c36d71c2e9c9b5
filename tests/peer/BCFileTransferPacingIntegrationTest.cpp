// The sender's pacing on the virtual clock, through its 20 ms timer: at a
// speed s from 1 to 98, N periods of 20 × (100 − s) ms carry N (±1) data
// packets; at 99 and 100 packets go as fast as they are written.
#include <gtest/gtest.h>
#include <poll.h>

#include "TransferHarness.h"
#include "platform/kernel/WinClock.h"
#include "support/TempHome.h"

namespace transfertest {
namespace {

using peertest::RawSocket;

constexpr int kWait = 10000;

// Data frames that have arrived, reading without waiting.
int DataFramesWaiting(RawSocket& peer) {
  int frames = 0;
  for (;;) {
    pollfd p{peer.Fd(), POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) return frames;
    auto frame = peer.ReadFrame(kWait);
    if (frame.empty()) return frames;
    frames += frame[0] == 6;
  }
}

// The product sends the one file to a raw receiver, which takes it at the
// speed (the sender takes the receiver's speed from its INIT reply).
void AcceptTheFile(Side& s, const std::string& path, int speed, RawSocket* peer) {
  int port = 0;
  RawSocket listener = RawSocket::Listen(&port);
  auto* list = new BCFileList;
  ASSERT_EQ(list->AddPath(path.c_str()), 1);
  ASSERT_EQ(s.Send(list, port), 1);
  *peer = listener.Accept(kWait);
  ASSERT_TRUE(peer->Valid());
  ASSERT_EQ(peer->ReadFrame(kWait).size(), 26u) << "hello";
  ASSERT_FALSE(peer->ReadFrame(kWait).empty()) << "INIT";
  ASSERT_TRUE(peer->SendFrame(Wire::InitReply(speed).b));
  ASSERT_FALSE(peer->ReadFrame(kWait).empty()) << "the header";
  ASSERT_TRUE(peer->SendFrame(Wire::Reply(0, 0, speed).b));
}

TEST(Pacing, EachPeriodOfTheSpeedCarriesOneDataPacket) {
  struct Row {
    int speed;
    int periods;
  };
  testsupport::TempHome home;
  std::string path = home.Path() + "/paced.bin";
  WriteFile(path, Pattern(1 << 20, 3));
  platform::UseVirtualClock(1700000000);
  for (const Row& row : {Row{1, 2}, Row{50, 3}, Row{90, 8}, Row{98, 20}}) {
    SCOPED_TRACE(row.speed);
    Side s;
    RawSocket peer;
    ASSERT_NO_FATAL_FAILURE(AcceptTheFile(s, path, row.speed, &peer));
    ASSERT_EQ(peer.ReadFrame(kWait).at(0), 6) << "the first data packet goes at once";
    PumpFor(50);
    const int ticks = row.periods * (100 - row.speed);
    for (int i = 0; i < ticks; ++i) {
      platform::AdvanceClock(XFER_PACING_MS);
      // Each tick is served before the next: a timer that falls due twice
      // while its thread sleeps fires once.
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    int frames = DataFramesWaiting(peer);
    EXPECT_GE(frames, row.periods - 1);
    EXPECT_LE(frames, row.periods + 1);
    PumpFor(20);
    for (const auto& [elapsed, rate] : s.recorder.times) EXPECT_EQ(rate, 0) << "no rate before 7 s of activity";
  }
  platform::UseRealClock();
}

TEST(Pacing, TheRateComesAfterSevenSecondsAveragedOverTenSlots) {
  testsupport::TempHome home;
  std::string path = home.Path() + "/rated.bin";
  WriteFile(path, Pattern(1 << 20, 5));
  platform::UseVirtualClock(1700000000);
  Side s;
  RawSocket peer;
  ASSERT_NO_FATAL_FAILURE(AcceptTheFile(s, path, 90, &peer));
  PumpFor(50);
  constexpr int kTicks = 8000 / static_cast<int>(XFER_PACING_MS);
  for (int i = 0; i < kTicks; ++i) {
    platform::AdvanceClock(XFER_PACING_MS);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    if (i % 20 == 0) DataFramesWaiting(peer);
  }
  PumpFor(50);
  LPARAM rate = 0;
  for (const auto& [elapsed, r] : s.recorder.times)
    if (r) rate = r;
  // One packet of 2048 bytes each 200 ms is 10240 bytes a second; the first
  // measurement fills one slot of ten.
  EXPECT_GT(rate, 800);
  EXPECT_LT(rate, 1300);
  platform::UseRealClock();
}

TEST(Pacing, AtFullSpeedPacketsFollowEachOtherWithoutTheTimer) {
  testsupport::TempHome home;
  std::string path = home.Path() + "/fast.bin";
  WriteFile(path, Pattern(200000, 4));
  platform::UseVirtualClock(1700000000);
  Side s;
  RawSocket peer;
  ASSERT_NO_FATAL_FAILURE(AcceptTheFile(s, path, 100, &peer));
  std::size_t bytes = 0;
  while (bytes < 200000) {
    auto frame = peer.ReadFrame(kWait);
    ASSERT_FALSE(frame.empty()) << "stalled after " << bytes << " bytes with the clock standing still";
    ASSERT_EQ(frame[0], 6);
    bytes += frame.size() - 1;
  }
  EXPECT_EQ(bytes, 200000u);
  PumpUntil([&] { return s.recorder.Count(XFER_EVT_FINISHED) > 0; }, kWait);
  platform::UseRealClock();
}

}  // namespace
}  // namespace transfertest
