/*
 * Feeds datagrams to CheckIncoming of a socket whose session number the fixture sets first, and
 * looks only at whether each is accepted. Current-version replies come from the test server's
 * builder, while older or broken ones are written out byte by byte. The cases vary the version,
 * session, command, check field and length separately, so a failure points at the rule that
 * changed.
 */
#include <gtest/gtest.h>

#include "data/BCConnectionSettings.h"
#include "net/BCServerSocket.h"
#include "testserver/ServerDatagram.h"

namespace {

using testserver::Bytes;
using testserver::BuildServerDatagram;
using testserver::ServerHeader;

constexpr DWORD kSession = 0x01020304;

class ServerSocketCheckTest : public ::testing::Test {
 protected:
  ServerSocketCheckTest() : socket(nullptr, &settings, new BCPeerAddress) { socket.SetSessionId(kSession); }

  int Check(const Bytes& d) { return socket.CheckIncoming(d.data(), static_cast<int>(d.size())); }

  BCConnectionSettings settings;
  BCServerSocket socket;
};

Bytes Reply(WORD command, DWORD session) { return BuildServerDatagram({session, command, 1, 0, 9}, {1, 2, 3}, 22, 7); }

TEST_F(ServerSocketCheckTest, AcceptsItsOwnSessionWithAGoodCheck) { EXPECT_TRUE(Check(Reply(270, kSession))); }

TEST_F(ServerSocketCheckTest, ForeignSessionOnlyForCommands70And50) {
  EXPECT_FALSE(Check(Reply(270, kSession + 1)));
  EXPECT_TRUE(Check(Reply(70, kSession + 1)));
  EXPECT_TRUE(Check(Reply(50, kSession + 1)));
  Bytes forged = Reply(70, kSession + 1);
  // One flipped bit in the check field must be enough to refuse command 70: its exemption covers
  // the foreign session, not the check.
  forged[SERVER_CHECK_OFFSET] ^= 1;
  EXPECT_FALSE(Check(forged));
}

TEST_F(ServerSocketCheckTest, OlderVersions) {
  const struct {
    Bytes datagram;
    int accepted;
  } cases[] = {
      {Bytes{3, 0, 14, 1, 2, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, 1},  // version 3: no further test
      {Bytes{4, 0, 50, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, 1},  // 50 at offset 2
      {Bytes{4, 0, 14, 1, 1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, 0},  // version 4 otherwise
      {Bytes{6, 0, 0, 4, 3, 2, 1, 14, 1}, 0},
      {Bytes{5}, 0},
      {Bytes{5, 0, 0, 4, 3, 2, 1, 14, 1, 1, 0}, 0},  // version 5, shorter than its header
  };
  for (const auto& c : cases) EXPECT_EQ(Check(c.datagram), c.accepted);
}

TEST_F(ServerSocketCheckTest, CheckSamplingPastTheEndIsRejected) {
  Bytes d = Reply(270, kSession);  // samples position 22 of 24 bytes
  // With 22 bytes left the last valid offset is 21, so sampling position 22 would read just past
  // the end.
  d.resize(22);
  EXPECT_FALSE(Check(d));
}

}  // namespace
