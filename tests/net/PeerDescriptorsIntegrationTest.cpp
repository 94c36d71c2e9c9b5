// More connections than the process has descriptors for (a lowered limit):
// the listener stops accepting instead of being told again and again, the
// good peer is served throughout, and accepting resumes once descriptors
// come free. A program of its own, since the limit is the whole process's.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "net/BCPeerListenSocket.h"
#include "net/BCSocketsThread.h"
#include "net/BCSocketsWnd.h"
#include "net/PeerHarness.h"
#include "support/RawPeer.h"
#include "support/WindowJobs.h"

using namespace peertest;

namespace {

// A child process that opens n connections to the port, holds them for a
// while and ends.
pid_t Flood(int port, int n, int holdMs, const rlimit& limit) {
  pid_t child = fork();
  if (child != 0) return child;
  setrlimit(RLIMIT_NOFILE, &limit);  // the lowered limit is the parent's
  for (int i = 0; i < n; ++i) {
    RawSocket s = RawSocket::ConnectNonBlocking(port);
    s.Release();
  }
  usleep(static_cast<useconds_t>(holdMs) * 1000);
  _exit(0);
}

TEST(DescriptorLimit, AcceptingPausesAndResumesWhileTheGoodPeerIsServed) {
  SocketLibrary library;
  Client target{410001, "fd-target"};
  Client good{420002, "fd-good"};
  target.Start();
  good.Start();
  BCContact* toTarget = good.Contact(target);
  good.peers.SendEvent(toTarget, EVT_MESSAGE, "before", 0);
  ASSERT_TRUE(PumpUntil([&] { return target.Arrived().size() == 1; }));
  BCSocketsWnd* window = target.peers.GetThread()->GetSocketsWindow();
  auto* listener = dynamic_cast<BCPeerListenSocket*>(window->GetListener());
  ASSERT_NE(listener, nullptr);
  int baseline = OpenDescriptors();

  rlimit old{};
  getrlimit(RLIMIT_NOFILE, &old);
  rlimit low = old;
  low.rlim_cur = static_cast<rlim_t>(baseline + 4);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  pid_t child = Flood(target.port, 30, 1500, old);
  ASSERT_GT(child, 0);
  bool paused = PumpUntil([&] { return listener->IsPaused(); });
  good.peers.SendEvent(toTarget, EVT_MESSAGE, "during", 0);
  bool served = PumpUntil([&] { return target.Arrived().size() == 2; });
  PumpFor(300);
  int failures = listener->FailedAccepts();
  int status = 0;
  waitpid(child, &status, 0);
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_TRUE(paused) << "an accept without descriptors pauses the listener";
  EXPECT_TRUE(served) << "the good peer is served while the flood lasts";
  EXPECT_LE(failures, 3) << "a waiting connection is not tried again and again";

  // The flood's connections end; the descriptors come back and the
  // listener takes new connections again.
  target.Sweep();
  EXPECT_TRUE(PumpUntil([&] { return !listener->IsPaused(); }));
  {
    // The window's lists are the sockets thread's: read them there.
    testsupport::WindowJobs jobs(target.SocketsWindow());
    EXPECT_TRUE(PumpUntil([&] {
      return jobs.Run([&] { return window->PendingCount() == 0 && window->Active().Count() == 1; });
    }));
  }
  EXPECT_TRUE(PumpUntil([&] { return OpenDescriptors() == baseline; }));
  good.peers.SendEvent(toTarget, EVT_MESSAGE, "after", 0);
  EXPECT_TRUE(PumpUntil([&] { return target.Arrived().size() == 3; }));
  Client late{430003, "fd-late"};
  late.Start();
  late.peers.SendEvent(late.Contact(target), EVT_MESSAGE, "new", 0);
  EXPECT_TRUE(PumpUntil([&] { return target.Arrived().size() == 4; })) << "accepting again";
  EXPECT_EQ(target.Events(PEER_EVT_CONNECTION_FAILED), 0);
}

}  // namespace
