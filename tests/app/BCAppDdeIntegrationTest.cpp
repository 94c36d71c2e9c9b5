// The second copy's hand-over waits for the running copy's server on the
// platform clock: a test's virtual clock alone decides how often it tries
// and when it gives up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "app/BCAppDde.h"
#include "core/BCController.h"
#include "platform/ipc/WinDde.h"
#include "platform/kernel/WinClock.h"
#include "support/TempHome.h"

namespace {

// The stand-in for the running copy: it counts the connections asked of its
// hand-over topic and takes them from the acceptFrom-th on.
struct RunningCopy {
  std::atomic<int> attempts{0};
  int acceptFrom = 0;  // 0: never
  std::string executed;
  DWORD instance = 0;
};
RunningCopy* g_copy = nullptr;

HDDEDATA CALLBACK CopyCallback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT: {
      int attempt = ++g_copy->attempts;
      bool take = g_copy->acceptFrom && attempt >= g_copy->acceptFrom;
      return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(take ? TRUE : FALSE));
    }
    case XTYP_EXECUTE: {
      DWORD size = 0;
      const BYTE* bytes = DdeAccessData(data, &size);
      g_copy->executed.assign(reinterpret_cast<const char*>(bytes), size && !bytes[size - 1] ? size - 1 : size);
      DdeUnaccessData(data);
      return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DDE_FACK));
    }
    default:
      return nullptr;
  }
}

class HandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One home for the program: the process joins its inter-program folder
    // once.
    static testsupport::TempHome home;
    g_copy = &m_copy;
    ASSERT_EQ(DdeInitialize(&m_copy.instance, CopyCallback, APPCLASS_STANDARD, 0), static_cast<UINT>(DMLERR_NO_ERROR));
    m_service = DdeCreateStringHandle(m_copy.instance, kDdeServiceName, CP_WINANSI);
    DdeNameService(m_copy.instance, m_service, nullptr, DNS_REGISTER);
    platform::UseVirtualClock(1700000000);
  }
  void TearDown() override {
    StopClock();
    DdeFreeStringHandle(m_copy.instance, m_service);
    DdeUninitialize(m_copy.instance);
    platform::UseRealClock();
    g_copy = nullptr;
  }

  // Time passes a second at a time while the hand-over runs: once after
  // each attempt the running copy saw, and once more whenever nothing has
  // happened for a while (a pause that began after the last step). It stops
  // once the running copy took a connection, so that the execute that
  // follows has its time.
  void StartClock() {
    m_clock = std::thread([this] {
      int seen = 0, quiet = 0;
      while (!m_stop && !(m_copy.acceptFrom && m_copy.attempts >= m_copy.acceptFrom)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int attempts = m_copy.attempts;
        if (attempts == seen && ++quiet < 20) continue;
        seen = attempts;
        quiet = 0;
        platform::AdvanceClock(1000);
      }
    });
  }
  void StopClock() {
    m_stop = true;
    if (m_clock.joinable()) m_clock.join();
  }

  RunningCopy m_copy;
  HSZ m_service = nullptr;
  std::atomic<bool> m_stop{false};
  std::thread m_clock;
};

}  // namespace

TEST_F(HandOverTest, ACopyThatNeverAnswersIsTriedOncePerPauseForFivePlatformSeconds) {
  std::int64_t start = platform::ClockMillis();
  StartClock();
  EXPECT_EQ(HandOverCommand("RUN"), 0);
  StopClock();
  EXPECT_GE(platform::ClockMillis() - start, 5000) << "it gives up on the platform clock";
  // Each second of the clock ends one pause at most: the first attempt, then
  // one per second until five have passed.
  EXPECT_GE(m_copy.attempts, 2);
  EXPECT_LE(m_copy.attempts, 6) << "the pauses between attempts ran on another clock";
  EXPECT_EQ(m_copy.executed, "");
}

TEST_F(HandOverTest, ACopyThatStartsLateTakesTheCommandAtTheNextAttempt) {
  m_copy.acceptFrom = 3;
  StartClock();
  EXPECT_EQ(HandOverCommand("friend.uin"), 1);
  StopClock();
  EXPECT_EQ(m_copy.attempts, 3);
  EXPECT_EQ(m_copy.executed, "friend.uin");
}
