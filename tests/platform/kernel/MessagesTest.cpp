/*
 * Pins down the order and lifetime rules of the message queue, timers, windows and registered
 * names. Most tests post or set something on a RecordingWindow, move the virtual clock, call Pump
 * and compare what the window saw, so time passes only when a test says so. Timers come due
 * through AdvanceClock but are delivered only by a later Pump or GetMessage. A few tests use the
 * real clock, because they check a wait that blocks or the change from one clock to the other.
 */
#include "support/RecordingWindow.h"

#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using testplatform::Pump;
using testplatform::RecordingWindow;
using testplatform::Seen;

namespace {

// The three numbers are consecutive, which the range filter from kB to kC relies on.
constexpr UINT kA = WM_USER + 1;
constexpr UINT kB = WM_USER + 2;
constexpr UINT kC = WM_USER + 3;

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::UseVirtualClock(1700000000); }
  void TearDown() override {
    // The queue belongs to the thread and outlives a test, so leftovers are drained before the
    // next test counts its messages.
    Pump();
    platform::UseRealClock();
  }
};

TEST_F(MessagesTest, PostedMessagesArriveFirstInFirstOut) {
  RecordingWindow w;
  // Each message carries its own number as wParam too, which is why the expected pairs repeat it.
  for (UINT m : {kC, kA, kB, kA}) ASSERT_TRUE(PostMessage(w.Handle(), m, m, 0));
  Pump();
  EXPECT_EQ(w.Messages(), (std::vector<Seen>{{kC, kC}, {kA, kA}, {kB, kB}, {kA, kA}}));
}

TEST_F(MessagesTest, DueTimersWaitUntilPostedMessagesAreServed) {
  RecordingWindow w;
  SetTimer(w.Handle(), 7, 100, nullptr);
  // The timer is due before anything is posted, yet it comes last: timers are served only when no
  // posted message is left.
  platform::AdvanceClock(100);
  PostMessage(w.Handle(), kA, 0, 0);
  PostMessage(w.Handle(), kB, 0, 0);
  Pump();
  EXPECT_EQ(w.Messages(), (std::vector<Seen>{{kA, 0}, {kB, 0}, {WM_TIMER, 7}}));
}

TEST_F(MessagesTest, PostedTimerMessageIsAnOrdinaryMessage) {
  RecordingWindow w;
  PostMessage(w.Handle(), kA, 0, 0);
  // No timer with id 77 exists. A WM_TIMER that was posted keeps its place in the queue and is not
  // held back like a real one.
  PostMessage(w.Handle(), WM_TIMER, 77, 0);
  PostMessage(w.Handle(), kB, 0, 0);
  Pump();
  EXPECT_EQ(w.Messages(), (std::vector<Seen>{{kA, 0}, {WM_TIMER, 77}, {kB, 0}}));
}

TEST_F(MessagesTest, QuitEndsGetMessageAfterPostedMessages) {
  RecordingWindow w;
  PostMessage(w.Handle(), kA, 0, 0);
  PostQuitMessage(3);
  MSG msg{};
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, kA);
  DispatchMessage(&msg);
  // GetMessage returns false for WM_QUIT but still fills in the message, with the exit code in
  // wParam.
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessagesTest, PeekWithoutRemovingLeavesTheMessage) {
  RecordingWindow w;
  PostMessage(w.Handle(), kA, 1, 0);
  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, kA);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessagesTest, ThreadMessagesHaveNoWindow) {
  platform::EnsureMessageQueue();
  ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), kC, 5, 0));
  MSG msg{};
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, kC);
  EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, kC, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST_F(MessagesTest, FiltersTakeTheirMessagesAndLeaveTheRest) {
  RecordingWindow a, b;
  PostMessage(a.Handle(), kA, 0, 0);
  PostMessage(b.Handle(), kB, 0, 0);
  PostThreadMessage(GetCurrentThreadId(), kC, 0, 0);
  MSG msg{};
  // A window handle of -1 selects only messages posted to the thread itself, so kC is taken ahead
  // of two older ones.
  ASSERT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(static_cast<INT_PTR>(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, kC);
  ASSERT_TRUE(PeekMessage(&msg, b.Handle(), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, kB);
  // kB and kC are already taken, so the range is empty although kA still waits. The next call
  // shows that kA was not lost.
  EXPECT_FALSE(PeekMessage(&msg, nullptr, kB, kC, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&msg, nullptr, kA, kA, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a.Handle());
}

// The busy window has a message at once and a timer after 10 ms. The wait must pass over both and
// wake only for the message another thread posts to the quiet window.
TEST(RealClockTimers, AFilteredWaitIgnoresOtherWindowsTimersAndMessages) {
  RecordingWindow busy, quiet;
  SetTimer(busy.Handle(), 1, 10, nullptr);
  PostMessage(busy.Handle(), kA, 0, 0);
  std::thread poster([&] { PostMessage(quiet.Handle(), kB, 0, 0); });
  MSG msg{};
  ASSERT_TRUE(GetMessage(&msg, quiet.Handle(), 0, 0));
  EXPECT_EQ(msg.message, kB);
  poster.join();
  KillTimer(busy.Handle(), 1);
}

struct TimerCase {
  const char* name;
  std::vector<std::pair<UINT_PTR, UINT>> timers;  // id, period
  DWORD advance;
  std::vector<WPARAM> fired;
};

class TimerOrderTest : public MessagesTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerOrderTest, DueTimersFireInDueOrder) {
  RecordingWindow w;
  for (auto [id, period] : GetParam().timers) SetTimer(w.Handle(), id, period, nullptr);
  // The clock jumps in one step, so several timers can be due together; the order must come from
  // their due times, not their ids.
  platform::AdvanceClock(GetParam().advance);
  Pump();
  EXPECT_EQ(w.TimerIds(), GetParam().fired);
}

// EarliestFirst has due times 300, 100 and 200 for ids 1, 2 and 3, which gives 2, 3, 1. In
// OverdueFiresOnce ten periods pass but only one message arrives. In ResetReplaces the second
// SetTimer moves id 1 from 100 to 500, so nothing is due at 400.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimerOrderTest,
    ::testing::Values(TimerCase{"NoneDueYet", {{1, 100}, {2, 200}}, 99, {}},
                      TimerCase{"EarliestFirst", {{1, 300}, {2, 100}, {3, 200}}, 300, {2, 3, 1}},
                      TimerCase{"OnlyTheDue", {{1, 300}, {2, 100}, {3, 200}}, 200, {2, 3}},
                      TimerCase{"TiesInOrderOfSetting", {{5, 100}, {4, 100}}, 100, {5, 4}},
                      TimerCase{"OverdueFiresOnce", {{1, 100}}, 1000, {1}},
                      TimerCase{"ResetReplaces", {{1, 100}, {1, 500}}, 400, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessagesTest, TimerPeriodRestartsWhenItFires) {
  RecordingWindow w;
  SetTimer(w.Handle(), 1, 100, nullptr);
  // The timer was due at 100 but fires at 250, when it is pumped. The next period counts from
  // there: nothing at 349, the second message at 350.
  platform::AdvanceClock(250);
  Pump();
  platform::AdvanceClock(99);
  Pump();
  EXPECT_EQ(w.TimerIds().size(), 1u);
  platform::AdvanceClock(1);
  Pump();
  EXPECT_EQ(w.TimerIds().size(), 2u);
}

TEST_F(MessagesTest, KillTimerStopsIt) {
  RecordingWindow w;
  SetTimer(w.Handle(), 1, 100, nullptr);
  SetTimer(w.Handle(), 2, 100, nullptr);
  EXPECT_TRUE(KillTimer(w.Handle(), 1));
  // The second call finds no such timer and says so by returning false.
  EXPECT_FALSE(KillTimer(w.Handle(), 1));
  platform::AdvanceClock(500);
  Pump();
  EXPECT_EQ(w.TimerIds(), (std::vector<WPARAM>{2}));
}

UINT_PTR g_procTimer = 0;
int g_procCalls = 0;
void CALLBACK CountingTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  ++g_procCalls;
  // A timer repeats until it is killed, so the procedure stops its own after one call, using the
  // id it was handed.
  KillTimer(nullptr, id);
}

TEST_F(MessagesTest, ThreadTimerWithProcCallsTheProc) {
  g_procCalls = 0;
  // Without a window the id passed in is not used; the system picks one and returns it, and zero
  // would mean failure.
  g_procTimer = SetTimer(nullptr, 0, 50, &CountingTimerProc);
  ASSERT_NE(g_procTimer, 0u);
  platform::AdvanceClock(50);
  Pump();
  // Ten more periods go by, so a timer that had survived its KillTimer would raise the count to 2.
  platform::AdvanceClock(500);
  Pump();
  EXPECT_EQ(g_procCalls, 1);
}

TEST(RealClockTimers, ArriveWhileGetMessageWaits) {
  RecordingWindow w;
  SetTimer(w.Handle(), 3, 10, nullptr);
  MSG msg{};
  // Nothing is posted, so GetMessage has to wake by itself when the 10 ms are over.
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, 3u);
  KillTimer(w.Handle(), 3);
}

// Uses no fixture because the timer must be set under the real clock. After the switch its
// remaining time is carried over, so it fires 1000 ms into virtual time although the two clocks
// show unrelated values.
TEST(ClockChange, TimersKeepTheTimeTheyHadLeft) {
  RecordingWindow w;
  SetTimer(w.Handle(), 4, 1000, nullptr);
  platform::UseVirtualClock(1700000000);
  platform::AdvanceClock(1000);
  Pump();
  EXPECT_EQ(w.TimerIds(), (std::vector<WPARAM>{4}));
  platform::UseRealClock();
}

TEST_F(MessagesTest, StaleHandleIsRejectedAfterItsSlotIsReused) {
  auto first = std::make_unique<RecordingWindow>();
  HWND stale = first->Handle();
  first.reset();
  EXPECT_FALSE(IsWindow(stale));
  // Freed slots are taken oldest first; make windows until the stale one's
  // slot serves again.
  auto slotOf = [](HWND h) { return reinterpret_cast<UINT_PTR>(h) & 0xFFFF; };
  std::vector<std::unique_ptr<RecordingWindow>> made;
  // The windows are kept alive in the vector so that no slot is freed again during the search. The
  // limit of 0x10000 is the number of values 16 bits can hold, so the loop ends even if the slot
  // never returns.
  do {
    made.push_back(std::make_unique<RecordingWindow>());
  } while (slotOf(made.back()->Handle()) != slotOf(stale) && made.size() < 0x10000);
  RecordingWindow& reused = *made.back();
  ASSERT_EQ(slotOf(reused.Handle()), slotOf(stale));
  EXPECT_NE(reused.Handle(), stale);
  EXPECT_LE(reinterpret_cast<UINT_PTR>(reused.Handle()), 0xFFFFFFFFu);

  // Clears any earlier error, so the code checked below must come from PostMessage.
  SetLastError(0);
  EXPECT_FALSE(PostMessage(stale, kA, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(SendMessage(stale, kB, 0, 0), 0);
  EXPECT_EQ(SetTimer(stale, 1, 10, nullptr), 0u);
  EXPECT_FALSE(DestroyWindow(stale));
  // Would deliver anything the stale handle had let through to the window now in that slot.
  Pump();
  EXPECT_TRUE(reused.Messages().empty());
  EXPECT_TRUE(IsWindow(reused.Handle()));
}

TEST_F(MessagesTest, MessagesQueuedForADestroyedWindowAreDropped) {
  RecordingWindow other;
  auto gone = std::make_unique<RecordingWindow>();
  PostMessage(gone->Handle(), kA, 0, 0);
  PostMessage(other.Handle(), kB, 0, 0);
  gone.reset();
  // Pump returns how many messages it handled: two were posted, and the one for the destroyed
  // window does not count.
  EXPECT_EQ(Pump(), 1);
  EXPECT_EQ(other.Messages(), (std::vector<Seen>{{kB, 0}}));
}

TEST_F(MessagesTest, TimersOfADestroyedWindowStop) {
  auto w = std::make_unique<RecordingWindow>();
  SetTimer(w->Handle(), 1, 10, nullptr);
  w.reset();
  platform::AdvanceClock(100);
  EXPECT_EQ(Pump(), 0);
}

TEST_F(MessagesTest, WindowTextUserDataAndVisibility) {
  RecordingWindow w;
  EXPECT_TRUE(SetWindowText(w.Handle(), "Session Window"));
  char text[64];
  EXPECT_EQ(GetWindowText(w.Handle(), text, sizeof text), 14);
  EXPECT_STREQ(text, "Session Window");
  // The size includes the closing zero, so 5 leaves room for four characters, and the result
  // counts only those.
  EXPECT_EQ(GetWindowText(w.Handle(), text, 5), 4);
  EXPECT_STREQ(text, "Sess");
  EXPECT_EQ(GetWindowTextLength(w.Handle()), 14);
  // Titles are compared without regard to case.
  EXPECT_EQ(FindWindow(nullptr, "session window"), w.Handle());
  EXPECT_EQ(FindWindow("ZelTestRecorder", "Session Window"), w.Handle());
  EXPECT_EQ(FindWindow(nullptr, "Sockets Window"), nullptr);

  EXPECT_FALSE(IsWindowVisible(w.Handle()));
  // ShowWindow returns whether the window was visible before the call, not whether it worked, so
  // the first call gives false.
  EXPECT_FALSE(ShowWindow(w.Handle(), SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(w.Handle()));
  EXPECT_TRUE(ShowWindow(w.Handle(), SW_HIDE));

  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(w.Handle(), &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());
}

TEST_F(MessagesTest, UnknownClassFails) {
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  // A class stays registered for the life of the process. The counter gives a fresh name when the
  // test is repeated in one run, so the first registration can succeed.
  static int round = 0;
  std::string name = "ZelTwice" + std::to_string(++round);
  WNDCLASS wc{};
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = name.c_str();
  EXPECT_NE(RegisterClass(&wc), 0);
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
}

LRESULT CALLBACK RefuseCreate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returning -1 from WM_CREATE cancels the creation, and CreateWindowEx then returns null.
  if (message == WM_CREATE) return -1;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(MessagesTest, CreateFailsWhenWmCreateRefuses) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &RefuseCreate;
  wc.lpszClassName = "ZelRefuses";
  RegisterClass(&wc);
  EXPECT_EQ(CreateWindowEx(0, "ZelRefuses", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(MessagesTest, RegisteredMessagesShareANumberPerName) {
  UINT a = RegisterWindowMessage("ZEL Probe");
  // Registered messages and clipboard formats are numbered from 0xC000 up, clear of the WM_USER
  // range.
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("zel probe"), a);
  EXPECT_NE(RegisterWindowMessage("ZEL Other"), a);
}

TEST_F(MessagesTest, ClipboardFormatsAreNamedNumbersOfTheSameTable) {
  UINT user = RegisterClipboardFormat("Kestrovan ZEL User");
  EXPECT_GE(user, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("KESTROVAN zel user"), user);
  EXPECT_EQ(RegisterWindowMessage("Kestrovan ZEL User"), user);
  char name[257];
  EXPECT_EQ(GetClipboardFormatName(user, name, sizeof name), 18);
  // The name comes back as it was first registered, not in the spelling of the later upper-case
  // call.
  EXPECT_STREQ(name, "Kestrovan ZEL User");
  // A buffer of 10 holds nine characters and the closing zero, so the name is cut after
  // "Kestrovan".
  EXPECT_EQ(GetClipboardFormatName(user, name, 10), 9);
  EXPECT_STREQ(name, "Kestrovan");
  // CF_TEXT is a predefined format without a registered name, so the result is 0 and the buffer is
  // emptied rather than left with the old text.
  EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
  EXPECT_STREQ(name, "");
}

}  // namespace
