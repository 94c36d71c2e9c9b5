// Window state of hidden windows: show states, geometry, z-order,
// activation, system colours and the copy-data block.
#include "support/RecordingWindow.h"

#include "platform/afx/Afx.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/kernel/WinSync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// One message as NotingProc saw it. The defaulted comparison covers all four fields, so a test can
// check the whole list at once: targets, order and both parameters.
struct Noted {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Noted&) const = default;
};

// Null on every thread but the one whose fixture set it, so a window made on another thread
// records nothing and the vector is never shared between threads.
thread_local std::vector<Noted>* t_noted = nullptr;

// Notes activation, move and size messages into t_noted.
LRESULT CALLBACK NotingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (t_noted && (message == WM_ACTIVATE || message == WM_MOVE || message == WM_SIZE))
    t_noted->push_back(Noted{hwnd, message, wParam, lParam});
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeWindow(HWND parent = nullptr, int x = 0, int y = 0, int cx = 0, int cy = 0, DWORD style = 0) {
  // The static runs its initialiser once in the process, even when threads call together;
  // registering the same name again would fail. CreateWindowEx needs the class, so this has to
  // come first.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &NotingProc;
    wc.lpszClassName = "ZelTestNoting";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowEx(0, "ZelTestNoting", "", style | (parent ? WS_CHILD : 0), x, y, cx, cy, parent, nullptr,
                        nullptr, nullptr);
}

// Points the thread's recorder at its own vector for the length of one test and destroys the
// top-level windows that Make listed. All of this must happen on the thread that runs the test.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override { t_noted = &noted; }
  void TearDown() override {
    // Cleared before the windows go, so that messages sent by their destruction are not recorded
    // and the pointer does not outlive the vector.
    t_noted = nullptr;
    // A test may have destroyed a listed window already; the second DestroyWindow then fails and
    // its result is ignored.
    for (HWND h : made) DestroyWindow(h);
    platform::PumpMessages();
  }
  HWND Make(HWND parent = nullptr, int x = 0, int y = 0, int cx = 0, int cy = 0, DWORD style = 0) {
    HWND h = MakeWindow(parent, x, y, cx, cy, style);
    // Children are left out because they are destroyed with their parent.
    if (!parent) made.push_back(h);
    return h;
  }
  std::vector<Noted> noted;
  std::vector<HWND> made;
};

struct ShowCase {
  const char* name;
  DWORD styleBefore;
  int command;
  bool visible, iconic, zoomed;
};

class ShowStates : public Windows, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowStates, CommandsSetVisibilityAndMinimisedState) {
  const ShowCase& c = GetParam();
  HWND w = Make(nullptr, 0, 0, 0, 0, c.styleBefore);
  ShowWindow(w, c.command);
  EXPECT_EQ(IsWindowVisible(w) != FALSE, c.visible);
  EXPECT_EQ(IsIconic(w) != FALSE, c.iconic);
  EXPECT_EQ(IsZoomed(w) != FALSE, c.zoomed);
  EXPECT_EQ((GetWindowLong(w, GWL_STYLE) & WS_MINIMIZE) != 0, c.iconic);
}

// Each name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. The flags are the state after the command: HideKeepsMinimised starts visible and
// minimised, and SW_HIDE takes away visibility only, giving false, true, false.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShowStates,
    ::testing::Values(ShowCase{"MinimiseShowsMinimised", 0, SW_MINIMIZE, true, true, false},
                      ShowCase{"ShowMinimised", 0, SW_SHOWMINIMIZED, true, true, false},
                      ShowCase{"ShowMinNoActive", 0, SW_SHOWMINNOACTIVE, true, true, false},
                      ShowCase{"NormalRestoresAMinimised", WS_MINIMIZE, SW_SHOWNORMAL, true, false, false},
                      ShowCase{"RestoreRestoresAMinimised", WS_MINIMIZE, SW_RESTORE, true, false, false},
                      ShowCase{"ShowKeepsMinimised", WS_MINIMIZE, SW_SHOW, true, true, false},
                      ShowCase{"HideKeepsMinimised", WS_MINIMIZE | WS_VISIBLE, SW_HIDE, false, true, false},
                      ShowCase{"MaximiseClearsMinimised", WS_MINIMIZE, SW_SHOWMAXIMIZED, true, false, true},
                      ShowCase{"NormalClearsMaximised", WS_MAXIMIZE, SW_SHOWNORMAL, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Windows, RectanglesFollowCreationAndMoves) {
  HWND top = Make(nullptr, 100, 50, 300, 200);
  HWND child = Make(top, 10, 20, 30, 40);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(top, &r));
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{100, 50, 400, 250}));
  ASSERT_TRUE(GetWindowRect(child, &r));
  // A child is placed relative to its parent but reported in screen coordinates: 100 + 10 and 50 +
  // 20 give the corner 110,70, and its size of 30 by 40 gives 140,110.
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{110, 70, 140, 110}));
  ASSERT_TRUE(GetClientRect(child, &r));
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{0, 0, 30, 40}));

  noted.clear();
  EXPECT_TRUE(MoveWindow(top, 0, 0, 300, 200, TRUE));  // moved, same size
  // SWP_NOMOVE makes the 5,6 here count for nothing, as SWP_NOSIZE does with the 0,0 size in the
  // next call. Each of the three calls therefore changes one thing and yields one message.
  EXPECT_TRUE(SetWindowPos(top, nullptr, 5, 6, 70, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_TRUE(SetWindowPos(top, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(noted, (std::vector<Noted>{{top, WM_MOVE, 0, MAKELPARAM(0, 0)},
                                       {top, WM_SIZE, SIZE_RESTORED, MAKELPARAM(70, 80)},
                                       {top, WM_MOVE, 0, MAKELPARAM(5, 6)}}));
  ASSERT_TRUE(GetWindowRect(child, &r));
  // The child was not moved itself: its offset 10,20 is now added to the parent's new corner 5,6.
  EXPECT_EQ((std::vector<LONG>{r.left, r.top}), (std::vector<LONG>{15, 26}));
  noted.clear();
  // SWP_NOACTIVATE is left out on purpose of the check: the missing WM_ACTIVATE comes from the
  // window being a child, not from a flag.
  EXPECT_TRUE(SetWindowPos(child, nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  EXPECT_EQ(noted, (std::vector<Noted>{{child, WM_MOVE, 0, MAKELPARAM(1, 1)}})) << "a child is not activated";

  // Made without the helper, so it has to be added to the list by hand. The class exists because
  // Make has already run in this test.
  HWND defaults = CreateWindowEx(0, "ZelTestNoting", "", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  made.push_back(defaults);
  ASSERT_TRUE(GetWindowRect(defaults, &r));
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{0, 0, 0, 0}));

  DestroyWindow(top);
  // Reset first, so that the error read below can only come from the failed GetWindowRect.
  SetLastError(0);
  EXPECT_FALSE(GetWindowRect(top, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Windows, ActivationIsPerThreadAndTold) {
  HWND a = Make();
  HWND b = Make();
  HWND child = Make(b);
  noted.clear();  // the sizes and places told at creation
  EXPECT_EQ(SetActiveWindow(a), nullptr);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(SetActiveWindow(child), a);  // a child activates its top-level window
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(SetActiveWindow(b), b);  // already active: nothing is told
  // The window losing activation is told before the one gaining it, and lParam names the other
  // window of the pair. The first entry has 0 there because no window was active before.
  EXPECT_EQ(noted, (std::vector<Noted>{{a, WM_ACTIVATE, WA_ACTIVE, 0},
                                       {a, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(b)},
                                       {b, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(a)}}));

  HWND theirs = nullptr;
  // Starts as a value that is not null, so the null expected below must have been written by the
  // thread.
  HWND activeThere = reinterpret_cast<HWND>(1);
  DWORD error = 0;
  std::thread([&] {
    // Uses MakeWindow rather than Make, since a listed window would be destroyed by TearDown on
    // the wrong thread; a window must be destroyed by the thread that created it.
    theirs = MakeWindow();
    activeThere = GetActiveWindow();
    DestroyWindow(theirs);
  }).join();
  EXPECT_EQ(activeThere, nullptr);
  std::thread([&] {
    SetActiveWindow(a);
    // Read inside the thread, because the last error belongs to the thread that made the failing
    // call.
    error = GetLastError();
  }).join();
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetActiveWindow(), b);

  // Activation is not handed on to the remaining window a.
  DestroyWindow(b);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(Windows, BringToTopRaisesAndActivates) {
  HWND a = Make();
  HWND b = Make();
  HWND c = Make();
  EXPECT_EQ(GetTopWindow(nullptr), c);  // the newest window starts on top
  EXPECT_TRUE(BringWindowToTop(a));
  EXPECT_EQ(GetTopWindow(nullptr), a);
  EXPECT_EQ(GetActiveWindow(), a);

  // From top to bottom the order is now c, b, a. Making b topmost gives b, c, a, and raising c
  // then activates it but cannot lift it over b.
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetTopWindow(nullptr), c);
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  BringWindowToTop(c);
  EXPECT_EQ(GetTopWindow(nullptr), b) << "a topmost window stays above the others";
  // Placing b after a window that is not topmost also takes it out of the topmost group, which is
  // why c comes out on top.
  SetWindowPos(b, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);  // just below c
  EXPECT_EQ(GetTopWindow(nullptr), c);
  EXPECT_EQ(GetActiveWindow(), c);

  // Each parent keeps its own order of children, again with the newest on top.
  HWND first = Make(a);
  HWND second = Make(a);
  EXPECT_EQ(GetTopWindow(a), second);
  BringWindowToTop(first);
  EXPECT_EQ(GetTopWindow(a), first);
  EXPECT_EQ(GetActiveWindow(), c) << "a child is raised but does not take activation";
  EXPECT_FALSE(BringWindowToTop(nullptr));
}

TEST_F(Windows, ClassLibraryWrappersReachTheWindow) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Main", 0, 10, 10, 100, 100, nullptr, nullptr));
  wnd.ShowWindow(SW_SHOWMINIMIZED);
  EXPECT_TRUE(wnd.IsIconic());
  wnd.MoveWindow(1, 2, 3, 4);
  RECT r{};
  wnd.GetWindowRect(&r);
  // MoveWindow takes a width and height while the rectangle holds edges: 1 + 3 = 4 and 2 + 4 = 6.
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{1, 2, 4, 6}));
  wnd.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_NE(GetWindowLong(wnd.m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // The active handle is mapped back to this same CWnd object, not to a temporary wrapper.
  EXPECT_EQ(CWnd::GetActiveWindow(), &wnd);
}

TEST_F(Windows, ForegroundIsTheTopLevelWindowRaisedAndActivated) {
  HWND a = Make();
  HWND b = Make();
  HWND child = Make(a);
  EXPECT_TRUE(SetForegroundWindow(child));
  EXPECT_EQ(GetForegroundWindow(), a);
  EXPECT_EQ(GetTopWindow(nullptr), a);
  EXPECT_EQ(GetActiveWindow(), a);
  DestroyWindow(a);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  // The handle is stale by now, so the call is refused.
  EXPECT_FALSE(SetForegroundWindow(a));
  EXPECT_TRUE(SetForegroundWindow(b));
}

// Writes each handler's decoded arguments as text, so that a test checks both the unpacking of the
// message parameters and the order of the calls.
class PlacedWnd : public CWnd {
 public:
  std::vector<std::string> calls;
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized) {
    calls.push_back("activate " + std::to_string(state) + (other ? " other" : "") + (minimized ? " min" : ""));
  }
  afx_msg void OnSize(UINT type, int cx, int cy) {
    calls.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
  }
  afx_msg void OnMove(int x, int y) { calls.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }

 protected:
  DECLARE_MESSAGE_MAP()
};

// Without its entry here a message would go to CWnd's handling and leave no trace in calls.
BEGIN_MESSAGE_MAP(PlacedWnd, CWnd)
  ON_WM_ACTIVATE()
  ON_WM_SIZE()
  ON_WM_MOVE()
END_MESSAGE_MAP()

TEST_F(Windows, MessageMapsTakeActivationSizeAndMove) {
  PlacedWnd first, second;
  ASSERT_TRUE(first.CreateEx(0, nullptr, "First", 0, 0, 0, 10, 10, nullptr, nullptr));
  ASSERT_TRUE(second.CreateEx(0, nullptr, "Second", 0, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ(first.calls, (std::vector<std::string>{"size 0 10x10", "move 0,0"}));  // at creation
  first.calls.clear();
  second.calls.clear();
  first.ShowWindow(SW_MINIMIZE);
  first.SetActiveWindow();
  // With no SWP_NOACTIVATE this call also activates second, so first gets its closing "activate 0
  // other min". Minimising first left its reported size at 10x10.
  second.SetWindowPos(nullptr, -5, 7, 20, 30, SWP_NOZORDER);
  EXPECT_EQ(first.calls, (std::vector<std::string>{"size 1 10x10", "activate 1 min", "activate 0 other min"}));
  // Activated on the way, then told its new place by WM_WINDOWPOSCHANGED.
  EXPECT_EQ(second.calls, (std::vector<std::string>{"activate 1 other", "move -5,7", "size 0 20x30"}));
}

struct ColourCase {
  int index;
  COLORREF colour;
};

// A COLORREF keeps red in the lowest byte, so 0x800000 is dark blue and 0xE1FFFF a pale yellow.
// Indexes outside the table answer 0, which is also plain black.
TEST(SysColors, StandardScheme) {
  const ColourCase cases[] = {{COLOR_BTNFACE, 0xC0C0C0},     {COLOR_3DFACE, 0xC0C0C0},
                              {COLOR_BTNSHADOW, 0x808080},   {COLOR_BTNHIGHLIGHT, 0xFFFFFF},
                              {COLOR_WINDOWFRAME, 0x000000}, {COLOR_WINDOW, 0xFFFFFF},
                              {COLOR_HIGHLIGHT, 0x800000},   {COLOR_BTNTEXT, 0x000000},
                              {COLOR_INFOBK, 0xE1FFFF},      {-1, 0},
                              {COLOR_INFOBK + 1, 0}};
  for (const ColourCase& c : cases) EXPECT_EQ(GetSysColor(c.index), c.colour) << c.index;
}

// The receiver of a copy-data block on another thread reads it while the
// sender waits.
LRESULT CALLBACK CopyDataProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // The text is built from cbData, as the block need not end in a zero. Answering with wParam
    // lets the sender see that its 99 made the round trip; a mismatch answers 0.
    std::string text(static_cast<const char*>(copy->lpData), copy->cbData);
    return text == "ZEL" && copy->dwData == 7 ? static_cast<LRESULT>(wParam) : 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(CopyData, ReachesAWindowOfAnotherThread) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &CopyDataProc;
  wc.lpszClassName = "ZelTestCopyData";
  RegisterClass(&wc);
  HANDLE ready = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HWND target = nullptr;
  std::thread receiver([&] {
    target = CreateWindowEx(0, "ZelTestCopyData", "ZELMsgAPI Window", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                            nullptr);
    SetEvent(ready);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    DestroyWindow(target);
  });
  // The window must exist before FindWindow looks for it, and target is written before the event
  // is set, so it can be read here afterwards.
  WaitForSingleObject(ready, INFINITE);
  char text[] = "ZEL";
  // Block and text live on this stack; that is enough because SendMessage returns only after the
  // receiver has answered.
  COPYDATASTRUCT copy{7, 3, text};
  EXPECT_EQ(SendMessage(FindWindow(nullptr, "ZELMsgAPI Window"), WM_COPYDATA, 99, reinterpret_cast<LPARAM>(&copy)),
            99);
  // Ends the receiver's GetMessage loop, after which that thread destroys its own window.
  // PostQuitMessage would reach only the calling thread's queue.
  PostMessage(target, WM_QUIT, 0, 0);
  receiver.join();
  CloseHandle(ready);
}

// The lParam of WM_TIMER can carry a procedure for DispatchMessage to call. This value is none, so
// the message must arrive at the window like any other.
TEST(PostedTimers, ALParamThatIsNoTimerProcedureIsNotCalled) {
  testplatform::RecordingWindow w;
  PostMessage(w.Handle(), WM_TIMER, 12345, 0x5A5A5A5A);
  EXPECT_EQ(testplatform::Pump(), 1);
  EXPECT_EQ(w.Messages(), (std::vector<testplatform::Seen>{{WM_TIMER, 12345}}));
}

TEST(MessageWait, ATimeOutWithoutObjectsEnds) {
  platform::EnsureMessageQueue();
  // Empties the queue, since a message left by an earlier test would end the wait before its
  // time-out.
  platform::PumpMessages();
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
  PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0);
  // With no handles the queue itself has index 0, hence WAIT_OBJECT_0. The message is posted
  // beforehand because the wait has no time-out.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), static_cast<DWORD>(WAIT_OBJECT_0));
  platform::PumpMessages();
}

}  // namespace
