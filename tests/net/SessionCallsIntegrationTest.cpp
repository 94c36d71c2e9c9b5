// The system calls a user event's round trip through the project's server
// costs the session thread, counted by the socket layer: the command's send,
// the two receives (the acknowledgement and the event) and the
// acknowledgement's send, and nothing more per datagram.
#include "SessionHarness.h"
#include "platform/sockets/WinSockHost.h"

namespace {

using sessiontest::Client;
using sessiontest::Pump;
using sessiontest::SessionTest;

constexpr int kTrips = 40;

TEST_F(SessionTest, AUserEventRoundTripMakesOnlyItsSendsAndReceives) {
  StartServer({45, 5, 10, 5});
  Client& c = LoggedIn(7030);
  const platform::host::CallCounts before = platform::host::Counted();
  for (int i = 0; i < kTrips; ++i) {
    const size_t had = c.Packets(270).size();
    c.session.SendUserEvent(7030, 1, "to myself");
    ASSERT_TRUE(Pump([&] { return c.Packets(270).size() > had; }));
  }
  ASSERT_TRUE(Pump([&] { return c.Sent(SESSION_EVT_COMMAND_ACKED, 1110).size() == kTrips; }));
  const platform::host::CallCounts after = platform::host::Counted();
  EXPECT_EQ(after.available - before.available, 0) << "no query of the waiting bytes before a datagram's receive";
  // A datagram that comes under a waiting FD_READ does not take the socket
  // out of its set and put it back; a rare trip may still.
  EXPECT_LE(after.setChanges - before.setChanges, kTrips / 4);
  EXPECT_GE(after.transfers - before.transfers, 4 * kTrips);
  EXPECT_LE(after.transfers - before.transfers, 4 * kTrips + kTrips / 4);
}

}  // namespace
