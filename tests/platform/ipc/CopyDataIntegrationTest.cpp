// WM_COPYDATA between this test and zelctl, each a real process.
#include "platform/ipc/IpcHub.h"
#include "platform/ipc/IpcWindows.h"
#include "platform/ipc/WinDde.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using testsupport::Child;
using testsupport::RunProgram;
using testsupport::Zelctl;

namespace {

// What this process's window received.
struct Received {
  // An entry is the number in dwData, a space and the bytes: dwData 5 with "hello" is kept as "5
  // hello". TestProc appends to the three vectors in one go, so equal indexes belong to the same
  // message.
  std::vector<std::string> blocks;
  std::vector<WPARAM> senders;
  std::vector<DWORD> processes;
} g_received;

// Its answer of 7 is what a sender gets back from SendMessage, so the tests look for 7 in zelctl's
// output ("result 7", "sent back 7").
LRESULT CALLBACK TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COPYDATA) return DefWindowProc(hwnd, message, wParam, lParam);
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  std::string block;
  // With a null lpData the block stays empty, and the entry ends after the space, as in "6 ".
  if (cds->lpData) {
    block.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    // cbData does not count this byte. It holds for a local send too, because SendBlock passes
    // std::string::data(), which ends in a zero.
    EXPECT_EQ(static_cast<const char*>(cds->lpData)[cds->cbData], '\0') << "an uncounted zero byte follows";
  }
  g_received.blocks.push_back(std::to_string(cds->dwData) + " " + block);
  g_received.senders.push_back(wParam);
  // Asked while the message is being handled, since the answer depends on the block being in
  // delivery; a struct outside a delivery yields this process's own id.
  g_received.processes.push_back(platform::ipc::CopyDataSenderProcessId(cds));
  return 7;
}

// Pads to at least eight digits, so 0x1f becomes "0x0000001f". The same text serves as a zelctl
// argument and for comparing with the handle zelctl prints.
std::string Hex(HWND hwnd) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)));
  return text;
}

// Skips the seven characters of "handle "; base 16 accepts the 0x that follows. The line must have
// that prefix.
HWND HandleOf(const std::string& line) {  // "handle 0x..."
  return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(line.c_str() + 7, nullptr, 16)));
}

// Taking text by value gives a writable buffer for lpData that lives until SendMessage returns.
LRESULT SendBlock(HWND to, HWND from, ULONG_PTR dwData, std::string text) {
  COPYDATASTRUCT cds{dwData, static_cast<DWORD>(text.size()), text.data()};
  return SendMessage(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&cds));
}

class CopyDataIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record is global, so blocks from an earlier test would otherwise show up in this one.
    g_received = Received{};
    ASSERT_TRUE(platform::ipc::UseInterProgramWindows());
    // The static initialiser registers the class once per process, as a second registration of the
    // same name would fail. The stored result makes a failure show in each later test as well.
    static bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = TestProc;
      wc.lpszClassName = "CopyDataTestWindow";
      return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    m_window = CreateWindowEx(0, "CopyDataTestWindow", "Test Side", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
  }
  void TearDown() override {
    DestroyWindow(m_window);
    // Some tests switch the process to a virtual clock; this keeps it from reaching the next test.
    platform::UseRealClock();
  }
  HWND m_window = nullptr;
};

// The listener sends "pong" before it answers "ping", so TestProc has to run while SendBlock is
// still waiting. That is why g_received is checked right after the call with no pumping between.
TEST_F(CopyDataIntegrationTest, ByTitleWithABlockSentBackDuringTheCall) {
  Child listener({Zelctl(), "listen", "Zel Listener", "--send-back=pong", "--result=42"});
  HWND remote = HandleOf(listener.LineStarting("handle"));
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(FindWindow(nullptr, "zel listener"), remote);  // titles compare without regard to case
  EXPECT_EQ(FindWindow(nullptr, "Nobody Has This Title"), nullptr);
  // Needs more than 32 bits, so a number cut short on the way in either direction would fail the
  // comparison.
  ULONG_PTR wide = static_cast<ULONG_PTR>(0x1122334455667788ull);
  EXPECT_EQ(SendBlock(remote, m_window, wide, "ping"), 42);
  EXPECT_EQ(g_received.blocks, (std::vector<std::string>{std::to_string(wide) + " pong"}));
  EXPECT_EQ(g_received.senders, (std::vector<WPARAM>{reinterpret_cast<WPARAM>(remote)}));
  EXPECT_EQ(listener.LineStarting("block"), "block " + std::to_string(wide) + " " + Hex(m_window) + " ping");
  EXPECT_EQ(listener.Line(), "sent back 7");
}

TEST_F(CopyDataIntegrationTest, ZelctlSendsToAPrintedHandle) {
  std::string out;
  // zelctl can print "result 7" only after TestProc has answered, so the message is handled while
  // RunProgram is still waiting.
  EXPECT_EQ(RunProgram({Zelctl(), "copydata", "--handle=" + Hex(m_window), "5", "hello"}, &out), 0);
  EXPECT_EQ(out, "result 7\n");
  EXPECT_EQ(g_received.blocks, (std::vector<std::string>{"5 hello"}));
  EXPECT_EQ(RunProgram({Zelctl(), "copydata", "--title=test side", "6", ""}, &out), 0);
  EXPECT_EQ(g_received.blocks.back(), "6 ");
}

TEST_F(CopyDataIntegrationTest, TheReceiverLearnsTheSendingProcessFromTheSocketNotFromWParam) {
  EXPECT_EQ(SendBlock(m_window, m_window, 1, "local"), 7);
  // Run as a Child instead of through RunProgram because its process id is compared below.
  Child sender({Zelctl(), "copydata", "--handle=" + Hex(m_window), "2", "remote"});
  EXPECT_EQ(sender.LineStarting("result"), "result 7");
  EXPECT_EQ(sender.Wait(), 0);
  // The local send comes first and carries this process's id; the second entry must be zelctl's
  // id.
  EXPECT_EQ(g_received.processes, (std::vector<DWORD>{GetCurrentProcessId(), static_cast<DWORD>(sender.Pid())}));
  COPYDATASTRUCT notDelivered{};
  EXPECT_EQ(platform::ipc::CopyDataSenderProcessId(&notDelivered), GetCurrentProcessId());
}

TEST_F(CopyDataIntegrationTest, TwoProcessesSendingToEachOtherAtOnceBothComplete) {
  Child listener({Zelctl(), "listen", "Peer", "--send-to=" + Hex(m_window), "--data=from-peer"});
  HWND remote = HandleOf(listener.LineStarting("handle"));
  // Each side may be waiting in its own send when the other's block arrives. If a waiting sender
  // did not handle incoming blocks, both would hang until the timeout.
  EXPECT_EQ(SendBlock(remote, m_window, 3, "from-test"), 1);
  EXPECT_EQ(listener.LineStarting("result"), "result 7");
  EXPECT_EQ(g_received.blocks, (std::vector<std::string>{"1 from-peer"}));
}

TEST_F(CopyDataIntegrationTest, AGoneWindowOrProcessAnswersZeroAtOnce) {
  Child listener({Zelctl(), "listen", "Peer", "--count=1", "--destroy"});
  HWND remote = HandleOf(listener.LineStarting("handle"));
  EXPECT_EQ(SendBlock(remote, m_window, 1, "one"), 1);
  // Waiting for this line makes sure the window is gone before "two" is sent.
  EXPECT_EQ(listener.LineStarting("destroyed"), "destroyed");
  EXPECT_EQ(SendBlock(remote, m_window, 1, "two"), 0) << "the window is gone, its process lives";
  listener.Signal(SIGKILL);
  // Waits for the process to end, so that the timing below starts with a dead receiver.
  listener.Wait();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendBlock(remote, m_window, 1, "three"), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // A new process takes the place of the dead one: the old handle still reaches nothing.
  Child next({Zelctl(), "listen", "Peer"});
  EXPECT_NE(HandleOf(next.LineStarting("handle")), remote);
  EXPECT_EQ(SendBlock(remote, m_window, 1, "four"), 0);
}

TEST_F(CopyDataIntegrationTest, AReceiverKilledMidSendAnswersZeroAtOnce) {
  Child listener({Zelctl(), "listen", "Peer", "--stall"});
  HWND remote = HandleOf(listener.LineStarting("handle"));
  platform::UseVirtualClock(1700000000);  // the clock stands still: only the death ends the wait
  // SendBlock occupies the test's thread, so the kill comes from another one, and only after the
  // listener says it holds the message.
  std::thread killer([&] {
    if (listener.LineStarting("stalling") == "stalling") listener.Signal(SIGKILL);
  });
  EXPECT_EQ(SendBlock(remote, m_window, 1, "x"), 0);
  killer.join();
}

TEST_F(CopyDataIntegrationTest, AStoppedReceiverAnswersZeroAfterFiveSecondsOfPlatformTime) {
  Child listener({Zelctl(), "listen", "Peer"});
  HWND remote = HandleOf(listener.LineStarting("handle"));
  // A stopped process keeps its sockets open and gives no sign of death, which leaves the timeout
  // as the way out.
  listener.Signal(SIGSTOP);
  platform::UseVirtualClock(1700000000);
  std::atomic<bool> done{false};
  std::thread clock([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Platform time runs ten times as fast as real time here: 500 ms for each 50 ms slept, so
      // five seconds pass in about half a second.
      platform::AdvanceClock(500);
    }
  });
  std::int64_t start = platform::ClockMillis();
  EXPECT_EQ(SendBlock(remote, m_window, 1, "x"), 0);
  EXPECT_GE(platform::ClockMillis() - start, static_cast<std::int64_t>(platform::ipc::kCopyDataTimeoutMs));
  done = true;
  clock.join();
  listener.Signal(SIGCONT);
}

TEST_F(CopyDataIntegrationTest, ABlockArrivesWhileTheOwnerWaitsInADdeCall) {
  DWORD instance = 0;
  ASSERT_EQ(DdeInitialize(&instance, nullptr, APPCMD_CLIENTONLY, 0), static_cast<UINT>(DMLERR_NO_ERROR));
  Child server({Zelctl(), "serve", "Peer", "Alpha", "Alpha|Slow=x", "--stall=Slow"});
  ASSERT_EQ(server.Line(), "ready");
  HSZ service = DdeCreateStringHandle(instance, "Peer", CP_WINANSI);
  HSZ topic = DdeCreateStringHandle(instance, "Alpha", CP_WINANSI);
  HSZ item = DdeCreateStringHandle(instance, "Slow", CP_WINANSI);
  HCONV conv = DdeConnect(instance, service, topic, nullptr);
  ASSERT_NE(conv, nullptr);
  std::thread other([&] {
    // Sent while this test's thread waits for the stalled server.
    EXPECT_EQ(server.LineStarting("stalling"), "stalling");
    // RunProgram returns once zelctl has its answer, so the block was handled during the DDE wait.
    // The kill that follows ends that wait.
    EXPECT_EQ(RunProgram({Zelctl(), "copydata", "--handle=" + Hex(m_window), "9", "during"}), 0);
    server.Signal(SIGKILL);
  });
  // Returns null because the server dies, well before the 20000 ms run out.
  EXPECT_EQ(DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, 20000, nullptr), nullptr);
  other.join();
  EXPECT_EQ(g_received.blocks, (std::vector<std::string>{"9 during"}));
  DdeUninitialize(instance);
}

TEST_F(CopyDataIntegrationTest, OnlyCopyDataCrosses) {
  Child listener({Zelctl(), "listen", "Peer"});
  HWND remote = HandleOf(listener.LineStarting("handle"));
  // Cleared first, so that the error read below must come from this SendMessage; a result of 0
  // alone could be a real answer.
  SetLastError(0);
  EXPECT_EQ(SendMessage(remote, WM_USER + 1, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(PostMessage(remote, WM_COPYDATA, 0, 0));
}

}  // namespace
