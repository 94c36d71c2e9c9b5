// What a window is told when it is made, shown, moved and sized, in the
// order Win32 tells it, and which show commands activate it.
#include "platform/kernel/WinMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// One recorded message. Inside Placement the method Told hides this type's name, which is why the
// fixture walks the records with auto.
struct Told {
  HWND hwnd;
  UINT message;
};

// Filled by PlacementProc for every window of the class in order of arrival, so two windows'
// messages can be interleaved; Told(hwnd) picks out one window's. Clearing it mid-test limits the
// next expectation to what follows.
std::vector<Told> g_told;
// Runs before the default; true answers the message with *result.
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> g_answer;

// Only these are recorded, and the tests compare whole lists. Adding a message here changes what
// they must expect; one left out can arrive without any test noticing.
const std::vector<UINT> kPlacementMessages = {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SHOWWINDOW,
                                              WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE,
                                              WM_ACTIVATE};

// Recording comes before g_answer, so a message the hook answers itself still counts as told. If
// the hook declines, its *result is ignored and DefWindowProc decides.
LRESULT CALLBACK PlacementProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (std::find(kPlacementMessages.begin(), kPlacementMessages.end(), message) != kPlacementMessages.end())
    g_told.push_back(Told{hwnd, message});
  LRESULT result = 0;
  if (g_answer && g_answer(hwnd, message, wParam, lParam, &result)) return result;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

std::string Name(UINT message) {
  switch (message) {
    case WM_NCCREATE: return "NCCREATE";
    case WM_NCCALCSIZE: return "NCCALCSIZE";
    case WM_CREATE: return "CREATE";
    case WM_SHOWWINDOW: return "SHOWWINDOW";
    case WM_WINDOWPOSCHANGING: return "POSCHANGING";
    case WM_WINDOWPOSCHANGED: return "POSCHANGED";
    case WM_MOVE: return "MOVE";
    case WM_SIZE: return "SIZE";
    case WM_ACTIVATE: return "ACTIVATE";
    default: return std::to_string(message);
  }
}

class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static initialiser registers the class once per process, since registering the same name
    // again for each test would fail.
    static const bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = &PlacementProc;
      wc.lpszClassName = "ZelTestPlacement";
      return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    g_told.clear();
    g_answer = nullptr;
  }
  void TearDown() override {
    // Dropped before the windows are destroyed: destruction sends messages through PlacementProc,
    // and a hook may hold references to locals of the finished test body, as the one that fills
    // kinds does.
    g_answer = nullptr;
    for (HWND h : made_) DestroyWindow(h);
    platform::PumpMessages();
  }
  HWND Make(DWORD style = 0, HWND parent = nullptr, int x = 10, int y = 20, int cx = 200, int cy = 100) {
    HWND h = CreateWindowEx(0, "ZelTestPlacement", "", style, x, y, cx, cy, parent, nullptr, nullptr, nullptr);
    // Children are left out because destroying the parent destroys them too; listing them would
    // make TearDown use dead handles.
    if (!parent) made_.push_back(h);
    return h;
  }
  std::vector<std::string> Told(HWND hwnd) const {
    std::vector<std::string> out;
    for (const auto& t : g_told)
      if (t.hwnd == hwnd) out.push_back(Name(t.message));
    return out;
  }
  std::vector<HWND> made_;
};

using Names = std::vector<std::string>;

TEST_F(Placement, CreationCalculatesTheClientAreaAndAVisibleWindowIsShownAfterwards) {
  HWND hidden = Make();
  // Creation tells SIZE before MOVE; a later SetWindowPos tells them the other way round.
  EXPECT_EQ(Told(hidden), (Names{"NCCREATE", "NCCALCSIZE", "CREATE", "SIZE", "MOVE"}));
  HWND shown = Make(WS_VISIBLE);
  // The first five entries match the hidden window's: showing begins only after creation is
  // complete. ACTIVATE falls between POSCHANGING and POSCHANGED.
  EXPECT_EQ(Told(shown), (Names{"NCCREATE", "NCCALCSIZE", "CREATE", "SIZE", "MOVE", "SHOWWINDOW", "POSCHANGING",
                                "ACTIVATE", "POSCHANGED"}));
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_EQ(GetActiveWindow(), shown);
}

TEST_F(Placement, MovesAndSizesAreToldInWin32Order) {
  HWND w = Make();
  g_told.clear();
  // From 10,20 and 200x100 to 30,40 and 250x120, so place and size both change. That brings in
  // NCCALCSIZE as well as both MOVE and SIZE.
  SetWindowPos(w, nullptr, 30, 40, 250, 120, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Told(w), (Names{"POSCHANGING", "NCCALCSIZE", "POSCHANGED", "MOVE", "SIZE"}));
  g_told.clear();
  MoveWindow(w, 31, 40, 250, 120, TRUE);  // moved only: no client size to calculate
  EXPECT_EQ(Told(w), (Names{"POSCHANGING", "POSCHANGED", "MOVE"}));
}

TEST_F(Placement, TheChangingHandlerCanChangeThePlace) {
  HWND w = Make();
  g_answer = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m != WM_WINDOWPOSCHANGING) return false;
    auto* pos = reinterpret_cast<WINDOWPOS*>(l);
    // The structure is edited in place, and the values left in it are the ones applied.
    pos->cx = std::min(pos->cx, 150);  // never wider than 150
    pos->flags |= SWP_NOMOVE;          // and never moved
    return true;
  };
  // Asks for 300,300 and 400x90. The hook cuts the width to min(400, 150) = 150 and suppresses the
  // move, so the window stays at 10,20 and its rectangle ends at 10+150 = 160 and 20+90 = 110.
  MoveWindow(w, 300, 300, 400, 90, TRUE);
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 20, 160, 110}));
}

TEST_F(Placement, TheClientAreaIsWhatTheWindowCalculates) {
  // A window that keeps a 5-pixel margin of its own around its client area.
  g_answer = [](HWND, UINT m, WPARAM wp, LPARAM l, LRESULT* result) {
    if (m != WM_NCCALCSIZE) return false;
    // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the proposed
    // window; otherwise it points to a bare RECT. Both forms must be handled, or the wrong
    // structure would be written to.
    RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(l)->rgrc[0] : reinterpret_cast<RECT*>(l);
    *r = RECT{r->left + 5, r->top + 5, r->right - 5, r->bottom - 5};
    *result = 0;
    return true;
  };
  // Made after the hook is set, so the calculation during creation already applies the margin:
  // 200-5-5 = 190 wide and 100-5-5 = 90 high.
  HWND w = Make();
  HWND child = Make(WS_CHILD, w, 1, 2, 10, 10);
  RECT r{};
  GetClientRect(w, &r);
  EXPECT_EQ((std::vector<LONG>{r.right, r.bottom}), (std::vector<LONG>{190, 90}));
  GetWindowRect(child, &r);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top}), (std::vector<LONG>{10 + 5 + 1, 20 + 5 + 2}))
      << "children sit in the client area the parent calculated";
  // SWP_NOMOVE makes the zero position irrelevant. The new size runs the calculation again: 100x60
  // becomes a client area of 90x50.
  SetWindowPos(w, nullptr, 0, 0, 100, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetClientRect(w, &r);
  EXPECT_EQ((std::vector<LONG>{r.right, r.bottom}), (std::vector<LONG>{90, 50}));
}

// One show command and whether it should make its window active. The name becomes the suffix of
// the generated test.
struct ShowActivation {
  const char* name;
  int command;
  bool activates;
};

class ShowActivates : public Placement, public ::testing::WithParamInterface<ShowActivation> {};

TEST_P(ShowActivates, AsWin32Does) {
  HWND other = Make(WS_VISIBLE);
  // A known active window is needed first: for the commands that don't activate, the proof is that
  // other stays active.
  ASSERT_EQ(GetActiveWindow(), other);
  HWND w = Make();
  g_told.clear();
  ShowWindow(w, GetParam().command);
  // Holds for the minimising commands too, since a minimised window still counts as visible.
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(GetActiveWindow(), GetParam().activates ? w : other);
  // A child is never activated.
  HWND child = Make(WS_CHILD, other, 0, 0, 10, 10);
  // Makes the active window differ from the child's parent as well, so activating either the child
  // or other would show up below.
  SetActiveWindow(w);
  ShowWindow(child, GetParam().command);
  EXPECT_EQ(GetActiveWindow(), w);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ShowActivates,
    ::testing::Values(ShowActivation{"Show", SW_SHOW, true}, ShowActivation{"ShowNormal", SW_SHOWNORMAL, true},
                      ShowActivation{"Restore", SW_RESTORE, true},
                      ShowActivation{"ShowMaximized", SW_SHOWMAXIMIZED, true},
                      ShowActivation{"ShowMinimized", SW_SHOWMINIMIZED, true},
                      ShowActivation{"ShowDefault", SW_SHOWDEFAULT, true},
                      ShowActivation{"ShowNA", SW_SHOWNA, false},
                      ShowActivation{"ShowNoActivate", SW_SHOWNOACTIVATE, false},
                      ShowActivation{"ShowMinNoActive", SW_SHOWMINNOACTIVE, false},
                      ShowActivation{"Minimize", SW_MINIMIZE, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Placement, HidingOrMinimisingTheActiveWindowPassesTheActivationOn) {
  HWND below = Make(WS_VISIBLE);
  HWND top = Make(WS_VISIBLE);
  ASSERT_EQ(GetActiveWindow(), top);
  // A minimised window is still visible, yet it gives up the activation to the next window, just
  // as a hidden one does.
  ShowWindow(top, SW_MINIMIZE);
  EXPECT_EQ(GetActiveWindow(), below);
  ShowWindow(top, SW_RESTORE);
  EXPECT_EQ(GetActiveWindow(), top);
  ShowWindow(top, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), below);
  // With top already hidden, no visible window of this test is left to take over, so the active
  // window becomes null.
  ShowWindow(below, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(Placement, MinimisingAndRestoringTellTheSizeKind) {
  HWND w = Make(WS_VISIBLE);
  std::vector<WPARAM> kinds;
  // Set after Make, so the WM_SIZE of creation isn't counted. It returns false each time, leaving
  // the default handling in place while it only listens.
  g_answer = [&kinds](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
    if (m == WM_SIZE) kinds.push_back(wp);
    return false;
  };
  ShowWindow(w, SW_MINIMIZE);
  ShowWindow(w, SW_RESTORE);
  ShowWindow(w, SW_SHOWMAXIMIZED);
  ShowWindow(w, SW_SHOW);  // no change: nothing told
  EXPECT_EQ(kinds, (std::vector<WPARAM>{SIZE_MINIMIZED, SIZE_RESTORED, SIZE_MAXIMIZED}));
}

}  // namespace
