#include "SessionHarness.h"

#include "platform/sockets/WinSock.h"

#include <thread>

namespace {

using sessiontest::Client;
using sessiontest::SessionTest;

// Finishes the held lookups and waits until each has posted or been dropped.
void ReleaseLookups(int finishedBefore, int count) {
  platform::wsock::HoldLookups(false);
  while (platform::wsock::LookupsFinished() < finishedBefore + count) std::this_thread::yield();
}

// A lookup still under way when the session ends must not write into the
// window that is gone (AddressSanitizer reports the write otherwise).
TEST_F(SessionTest, LookupPendingAtQuitWritesNothingIntoTheEndedWindow) {
  Client client(1001);
  ASSERT_TRUE(client.Start());
  const int finished = platform::wsock::LookupsFinished();
  platform::wsock::HoldLookups(true);
  client.session.Connect(0, "localhost", 4000, 4, 0, 0, nullptr, 0, 0, nullptr, nullptr);
  client.session.Stop();
  ReleaseLookups(finished, 1);
}

}  // namespace
