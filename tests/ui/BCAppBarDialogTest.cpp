// The app bar on the headless desktop and its virtual clock: the nearest
// edge, docking and floating by dragging (Ctrl floats), sizing on the inner
// side only, the slide to a dock in timed steps, auto-hide and the return at
// the screen edge, the taskbar's state, the caption's hide button, and the
// work area given back while hidden.
#include <gtest/gtest.h>

#include <memory>

#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCRegKey.h"
#include "support/PrivateHome.h"
#include "support/ScopedOps.h"
#include "platform/display/AppBar.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/kernel/WinMessages.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCAppBarDialog.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr LONG kLeftWidth = 200, kRightWidth = 220;
const RECT kFloating{300, 200, 500, 600};
constexpr char kKeyPath[] = "Software\\ZelAppBarTest\\";

// The desktop less the strip that a docked bar has reserved: with the bar docked left it starts at
// x = 200.
RECT WorkArea() {
  RECT r{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

RECT WindowRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

std::string Show(const RECT& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

// Puts one bar on a headless desktop whose clock moves when a test advances it, so slides and
// timers run without real waiting. Each test starts with a bar floating at kFloating and a current
// owner with a 2-second auto-hide time.
class AppBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_CurrentOwner = &m_owner;
    m_owner.m_autoHideTime = 2;
    MakeBar(0x35);
  }
  void TearDown() override {
    // The window goes first, while its dialog object and the current owner are still there; the
    // pump then lets the pending messages run before the owner is cleared.
    if (m_bar && m_bar->m_hWnd) m_bar->DestroyWindow();
    m_bar.reset();
    if (m_other) DestroyWindow(m_other);
    m_desk.Pump();
    g_CurrentOwner = nullptr;
  }
  // With state: floating at kFloating with the dock widths, not on top.
  void MakeBar(DWORD options, bool withState = true) {
    if (m_bar && m_bar->m_hWnd) m_bar->DestroyWindow();
    m_bar = std::make_unique<BCAppBarDialog>();
    // Set before the window exists, since a new bar takes over the taskbar's on-top state just
    // where its options allow: made with 0x35 it is on top, with 0x05 it is not.
    m_bar->SetAllowedOptions(options);
    ASSERT_TRUE(m_bar->CreateEx(0, nullptr, "Bar", WS_POPUP | WS_CAPTION | WS_THICKFRAME, kFloating.left,
                                kFloating.top, 200, 400, nullptr, nullptr));
    BCAppBarState state;
    state.edge = kEdgeFloating;
    state.dockSize[ABE_LEFT] = kLeftWidth;
    state.dockSize[ABE_RIGHT] = kRightWidth;
    state.floating = kFloating;
    m_bar->ShowWindow(SW_SHOW);
    if (withState) m_bar->SetState(state);
    Settle();
  }
  // A little longer than a whole slide, so the bar has reached its place when this returns.
  void Settle() { m_desk.Advance(kSlideMs + 50); }
  HWND Bar() const { return m_bar->m_hWnd; }
  // A point on the caption that the move loop takes.
  POINT Caption() const {
    RECT r = WindowRect(Bar());
    POINT p{r.left + 30, r.top + GetSystemMetrics(SM_CYFRAME) + 6};
    EXPECT_EQ(SendMessage(Bar(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTCAPTION);
    return p;
  }
  POINT HideButton() const {
    RECT r = WindowRect(Bar());
    return POINT{r.right - GetSystemMetrics(SM_CXFRAME) - 24, r.top + GetSystemMetrics(SM_CYFRAME) + 6};
  }
  void DockLeft() {
    // The arguments are auto-hide, always-on-top and the edge; where a test passes kEdgeNone as
    // the edge, the bar stays docked where it is. The call only starts the slide, and Settle sees
    // it through.
    m_bar->SetDockOptions(0, 0, ABE_LEFT);
    Settle();
  }
  // Another window takes the activation, so the bar counts as unused.
  void ActivateOther() {
    m_other = CreateWindowEx(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 600, 600, 50, 50, nullptr, nullptr,
                             nullptr, nullptr);
    SetActiveWindow(m_other);
    ASSERT_NE(GetActiveWindow(), Bar());
  }

  // Declared first and so destroyed last: the owner and the bar must not outlive the desktop their
  // windows live on.
  platform::HeadlessDesktop m_desk{kWidth, kHeight};
  BCOwner m_owner{5700};
  std::unique_ptr<BCAppBarDialog> m_bar;
  HWND m_other = nullptr;
};

}  // namespace

TEST_F(AppBarTest, TheNearestEdgeFollowsTheOptions) {
  // A bar that may float docks only within a scroll bar's width of a side edge or a scroll bar's
  // height of the top or bottom.
  const int bar = GetSystemMetrics(SM_CXVSCROLL), strip = GetSystemMetrics(SM_CYHSCROLL);
  struct Row {
    DWORD options;
    int x, y;
    int edge;
  };
  // Read together, the rows show the option bits: 0x01 allows the left and right edges, 0x02 the
  // top and bottom, 0x04 floating. Without 0x04 distance does not matter and the nearest allowed
  // edge wins: at x = 500 of 1024 that is the left, at 530 the right. At y = 384, the exact
  // middle, 0x02 gives the bottom. With 0x04 alone even the corner floats.
  const Row rows[] = {
      {0x05, bar - 1, 384, ABE_LEFT},         {0x05, kWidth - bar + 1, 384, ABE_RIGHT},
      {0x05, bar + 1, 384, kEdgeFloating},    {0x05, 512, 2, kEdgeFloating},
      {0x01, 500, 10, ABE_LEFT},              {0x01, 530, 760, ABE_RIGHT},
      {0x03, 512, 10, ABE_TOP},               {0x03, 512, 760, ABE_BOTTOM},
      {0x03, 10, 384, ABE_LEFT},              {0x02, 1000, 384, ABE_BOTTOM},
      {0x06, 512, strip - 1, ABE_TOP},        {0x06, 512, kHeight - strip + 1, ABE_BOTTOM},
      {0x06, 2, 384, kEdgeFloating},          {0x04, 2, 2, kEdgeFloating},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.options) + " at " + std::to_string(row.x) + "," + std::to_string(row.y));
    EXPECT_EQ(m_bar->GetEdgeFromPoint(row.options, row.x, row.y), row.edge);
  }
}

TEST_F(AppBarTest, DraggingDocksAndFloats) {
  // steps is the number of moves the drag is split into: with 1 the pointer jumps to its end, with
  // 8 the bar has to follow on the way.
  struct Row {
    const char* name;
    bool startDocked;
    bool ctrl;
    POINT to;
    int edge;
    int steps = 1;
  };
  const Row rows[] = {
      {"a floating bar near the left edge docks", false, false, {2, 300}, ABE_LEFT},
      {"a floating bar near the right edge docks", false, false, {kWidth - 2, 300}, ABE_RIGHT},
      {"Ctrl never docks", false, true, {2, 300}, kEdgeFloating},
      {"a docked bar in the middle floats", true, false, {512, 300}, kEdgeFloating},
      {"a docked bar moves to the other edge", true, false, {kWidth - 2, 300}, ABE_RIGHT},
      {"Ctrl floats a docked bar", true, true, {kWidth - 2, 300}, kEdgeFloating},
      // The floating shape taken early in the drag follows the pointer on.
      {"a docked bar dragged on in steps floats under the pointer", true, false, {600, 300}, kEdgeFloating, 8},
      {"Ctrl-dragged in steps it floats under the pointer", true, true, {600, 300}, kEdgeFloating, 8},
      {"a floating bar dragged in steps follows the pointer", false, false, {600, 300}, kEdgeFloating, 8},
      {"dragged in steps to the right edge it docks", true, false, {kWidth - 2, 300}, ABE_RIGHT, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeBar(0x35);
    if (row.startDocked) DockLeft();
    const RECT before = WindowRect(Bar());
    const POINT from = Caption();
    if (row.ctrl) platform::InjectKey(VK_CONTROL, true);
    m_desk.Drag(from, row.to, row.steps);
    if (row.ctrl) platform::InjectKey(VK_CONTROL, false);
    Settle();
    EXPECT_EQ(m_bar->GetState().edge, row.edge);
    EXPECT_EQ(m_bar->GetDragEdge(), kEdgeNone);
    const RECT now = WindowRect(Bar());
    const RECT work = WorkArea();
    // Docked, the bar takes the full height at its dock width and the work area gives up that
    // strip. On the left the bar spans 0 to 200 and the work area 200 to 1024; on the right the
    // bar spans 804 to 1024 and the work area ends at 804.
    if (row.edge == ABE_LEFT) {
      EXPECT_TRUE(Same(now, RECT{0, 0, kLeftWidth, kHeight})) << Show(now);
      EXPECT_TRUE(Same(work, RECT{kLeftWidth, 0, kWidth, kHeight})) << Show(work);
    } else if (row.edge == ABE_RIGHT) {
      EXPECT_TRUE(Same(now, RECT{kWidth - kRightWidth, 0, kWidth, kHeight})) << Show(now);
      EXPECT_TRUE(Same(work, RECT{0, 0, kWidth - kRightWidth, kHeight})) << Show(work);
    } else {
      EXPECT_TRUE(Same(work, RECT{0, 0, kWidth, kHeight})) << Show(work);
      EXPECT_EQ(now.right - now.left, 200);
      EXPECT_EQ(now.bottom - now.top, 400);
      // For example, a docked bar dropped at x = 512, y = 300 becomes {412,300,612,700}. A bar
      // that was floating already moves by the pointer's travel: from x = 330 to 600 its left side
      // goes from 300 to 570.
      if (row.startDocked) {
        // The floating size, centred under the pointer with its top there.
        EXPECT_TRUE(Same(now, RECT{row.to.x - 100, row.to.y, row.to.x + 100, row.to.y + 400})) << Show(now);
      } else if (!row.startDocked) {
        EXPECT_TRUE(Same(now, RECT{before.left + row.to.x - from.x, before.top + row.to.y - from.y,
                                   before.right + row.to.x - from.x, before.bottom + row.to.y - from.y}))
            << Show(now);
      }
      EXPECT_TRUE(Same(m_bar->GetState().floating, now)) << "the floating rectangle follows";
    }
  }
}

// The display passes on a move that another program made (WM_MOVING with
// the place it was put, outside any move loop): the bar takes that place,
// wherever the pointer is, and docks or floats only by the user's drag.
TEST_F(AppBarTest, AMoveFromOutsideItsDragStaysWhereItWasPut) {
  struct Row {
    const char* name;
    bool startDocked;
    POINT pointer;
  };
  const Row rows[] = {
      {"floating, the pointer at the left edge", false, {2, 300}},
      {"floating, the pointer in the middle", false, {512, 300}},
      {"docked, the pointer in the middle", true, {512, 300}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeBar(0x35);
    if (row.startDocked) DockLeft();
    const int edge = m_bar->GetState().edge;
    SetCursorPos(row.pointer.x, row.pointer.y);
    RECT put = WindowRect(Bar());
    // Moves the rectangle's corner to (400,10) and keeps its size. That is near the top, but no
    // drag is on, so nearness to an edge must not count.
    OffsetRect(&put, 400 - put.left, 10 - put.top);
    const RECT asked = put;
    // A window may change the rectangle of a WM_MOVING in place, so comparing it with the copy
    // shows whether the bar tried to dock or float. The SetWindowPos after it makes the move that
    // was announced.
    SendMessage(Bar(), WM_MOVING, 0, reinterpret_cast<LPARAM>(&put));
    EXPECT_TRUE(Same(put, asked)) << Show(put);
    SetWindowPos(Bar(), nullptr, put.left, put.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();
    EXPECT_TRUE(Same(WindowRect(Bar()), asked)) << Show(WindowRect(Bar()));
    EXPECT_EQ(m_bar->GetState().edge, edge);
    EXPECT_EQ(m_bar->GetDragEdge(), kEdgeNone);
    // The user's drag afterwards docks as ever.
    m_desk.Drag(Caption(), POINT{kWidth - 2, 300}, 4);
    Settle();
    EXPECT_EQ(m_bar->GetState().edge, ABE_RIGHT);
  }
}

TEST_F(AppBarTest, ADockedBarSizesOnlyOnItsInnerSideAndKeepsTheWidth) {
  DockLeft();
  struct Row {
    POINT at;
    LRESULT hit;
  };
  const int y = 300;
  // The side towards the work area, at x = 199, is the one that answers with a sizing code.
  // HTBORDER marks a border that cannot be sized, so the sides along the screen edges hold still.
  const Row rows[] = {
      {{kLeftWidth - 1, y}, HTRIGHT}, {{0, y}, HTBORDER}, {{100, kHeight - 1}, HTBORDER}, {{100, 0}, HTBORDER}};
  for (const Row& row : rows) {
    SCOPED_TRACE(Show(RECT{row.at.x, row.at.y, 0, 0}));
    EXPECT_EQ(SendMessage(Bar(), WM_NCHITTEST, 0, MAKELPARAM(row.at.x, row.at.y)), row.hit);
  }
  // From x = 199 to 259 is 60 pixels, so the dock width goes from 200 to 260; the window, the work
  // area and the saved value must all agree on it.
  m_desk.Drag(POINT{kLeftWidth - 1, y}, POINT{kLeftWidth + 59, y}, 4);
  Settle();
  EXPECT_EQ(m_bar->GetState().dockSize[ABE_LEFT], kLeftWidth + 60);
  EXPECT_TRUE(Same(WindowRect(Bar()), RECT{0, 0, kLeftWidth + 60, kHeight})) << Show(WindowRect(Bar()));
  EXPECT_EQ(WorkArea().left, kLeftWidth + 60);
  m_bar->SaveState(kKeyPath, "Main");
  DWORD saved = 0;
  EXPECT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, kKeyPath, "Main", "LeftBarWidth", &saved));
  EXPECT_EQ(saved, static_cast<DWORD>(kLeftWidth + 60));

  // A floating bar keeps every border.
  m_bar->SetDockOptions(0, 0, kEdgeFloating);
  Settle();
  RECT r = WindowRect(Bar());
  EXPECT_EQ(SendMessage(Bar(), WM_NCHITTEST, 0, MAKELPARAM(r.left, (r.top + r.bottom) / 2)), HTLEFT);
}

TEST_F(AppBarTest, TheSlideToADockTakesTimedSteps) {
  const RECT start = WindowRect(Bar());
  m_bar->SetDockOptions(0, 0, ABE_LEFT);
  EXPECT_TRUE(m_bar->IsSliding()) << "the call returns at once";
  EXPECT_TRUE(Same(WindowRect(Bar()), start));
  m_desk.Advance(kSlideMs / 2);
  const RECT half = WindowRect(Bar());
  const RECT target{0, 0, kLeftWidth, kHeight};
  // Halfway, the left side is near 150 (from 300 to 0) and the bottom near 684 (from 600 to 768).
  // The 8 pixels allow for the slide moving in steps.
  EXPECT_NEAR(half.left, (start.left + target.left) / 2, 8);
  EXPECT_NEAR(half.bottom, (start.bottom + target.bottom) / 2, 8);
  // One step more than the other half, so that the timer step that ends the slide falls inside.
  m_desk.Advance(kSlideMs / 2 + kSlideStepMs);
  EXPECT_FALSE(m_bar->IsSliding());
  EXPECT_TRUE(Same(WindowRect(Bar()), target)) << Show(WindowRect(Bar()));
}

TEST_F(AppBarTest, AutoHideHidesAnUnusedBarAndThePointerAtTheEdgeBringsItBack) {
  DockLeft();
  m_bar->SetDockOptions(1, 0, kEdgeNone);
  Settle();
  ActivateOther();
  m_bar->SetTimer(kAppBarTickTimer, kAppBarTickMs);
  m_desk.Move(POINT{600, 300});
  m_desk.Advance(1500);
  EXPECT_TRUE(m_bar->IsWindowVisible());
  // The owner's time is 2 seconds: at 1500 ms the bar is still up, and by 2000 ms it has to be
  // hidden.
  EXPECT_EQ(m_bar->GetIdleTime(), 1500u);
  m_desk.Advance(500);
  EXPECT_FALSE(m_bar->IsWindowVisible()) << "after \"Auto Hide Time\" seconds";
  EXPECT_EQ(m_bar->GetHiddenEdge(), ABE_LEFT);
  EXPECT_TRUE(Same(WorkArea(), RECT{0, 0, kWidth, kHeight})) << "the strip is given back";

  // The strip at the edge that calls the bar back is as wide as the double-click rectangle. One
  // pixel outside it a whole second changes nothing; one pixel inside, the next tick, at most 500
  // ms off, shows the bar.
  const int strip = GetSystemMetrics(SM_CXDOUBLECLK);
  m_desk.Move(POINT{strip + 1, 300});
  m_desk.Advance(1000);
  EXPECT_FALSE(m_bar->IsWindowVisible()) << "just outside the strip";
  m_desk.Move(POINT{strip - 1, 300});
  m_desk.Advance(500);
  EXPECT_TRUE(m_bar->IsWindowVisible());
  Settle();
  EXPECT_EQ(m_bar->GetState().edge, ABE_LEFT);
  EXPECT_EQ(WorkArea().left, kLeftWidth);
}

TEST_F(AppBarTest, WithoutAnOwnerOrWhileActiveNothingHides) {
  DockLeft();
  m_bar->SetDockOptions(1, 0, kEdgeNone);
  m_bar->SetTimer(kAppBarTickTimer, kAppBarTickMs);
  SetActiveWindow(Bar());
  // Three seconds are past the owner's two, so the bar stays up because it is active and not for
  // want of time.
  m_desk.Advance(3000);
  EXPECT_TRUE(m_bar->IsWindowVisible()) << "the active bar is in use";
  ActivateOther();
  // The other window is active now, so the missing owner is what has to keep the bar up.
  g_CurrentOwner = nullptr;
  m_desk.Advance(3000);
  EXPECT_TRUE(m_bar->IsWindowVisible()) << "no owner logged in";
}

TEST_F(AppBarTest, TheTaskbarsStateIsTakenWhereAllowed) {
  struct Row {
    DWORD options;
    DWORD changed, state;
    DWORD autoHide, onTop;
  };
  // changed is the mask of taskbar flags that moved and state their new values. The first row
  // turns auto-hide on and leaves on-top at 1, though state lacks that flag, because changed does
  // not name it. 0x25 lacks 0x10 and ignores auto-hide, 0x15 lacks 0x20 and ignores always-on-top,
  // and the last row names no change and takes nothing.
  const Row rows[] = {
      {0x35, ABS_AUTOHIDE, ABS_AUTOHIDE, 1, 1},
      {0x25, ABS_AUTOHIDE, ABS_AUTOHIDE, 0, 1},
      {0x35, ABS_ALWAYSONTOP, 0, 0, 0},
      {0x15, ABS_ALWAYSONTOP, 0, 0, 1},
      {0x35, 0, ABS_AUTOHIDE, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.options) + " " + std::to_string(row.changed) + " " + std::to_string(row.state));
    // Made with the taskbar on top: a bar that follows it is on top.
    MakeBar(0x35, false);
    ASSERT_EQ(m_bar->GetState().alwaysOnTop, 1u);
    EXPECT_NE(GetWindowLong(Bar(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    m_bar->SetAllowedOptions(row.options);
    m_bar->ApplyShellState(row.changed, row.state);
    EXPECT_EQ(m_bar->GetState().autoHide, row.autoHide);
    EXPECT_EQ(m_bar->GetState().alwaysOnTop, row.onTop);
    EXPECT_EQ((GetWindowLong(Bar(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, row.onTop != 0);
  }
  MakeBar(0x05, false);
  EXPECT_EQ(m_bar->GetState().alwaysOnTop, 0u) << "not allowed to follow";
}

TEST_F(AppBarTest, TheHideButtonHidesOnlyWhenReleasedOverIt) {
  const POINT button = HideButton();
  EXPECT_EQ(SendMessage(Bar(), WM_NCHITTEST, 0, MAKELPARAM(button.x, button.y)), HTMINBUTTON);
  // Its top-left corner: lit while up, shaded while pressed.
  RECT r = WindowRect(Bar());
  const POINT corner{r.right - GetSystemMetrics(SM_CXFRAME) - 30, r.top + GetSystemMetrics(SM_CYFRAME) + 2};
  m_desk.Pump();
  const COLORREF up = m_desk.Pixel(corner.x, corner.y);
  // Pressing alone hides nothing; what counts is where the mouse button is let go. Moving off
  // draws the hide button raised again, and a release on the caption or off the window leaves the
  // bar showing.
  m_desk.Press(button);
  EXPECT_NE(m_desk.Pixel(corner.x, corner.y), up) << "drawn pressed";
  m_desk.Move(Caption());
  EXPECT_EQ(m_desk.Pixel(corner.x, corner.y), up) << "drawn up away from it";
  m_desk.Release(Caption());
  EXPECT_TRUE(m_bar->IsWindowVisible()) << "released elsewhere";
  m_desk.Press(button);
  m_desk.Release(POINT{900, 700});
  EXPECT_TRUE(m_bar->IsWindowVisible()) << "released off the window";
  m_desk.Click(button);
  EXPECT_FALSE(m_bar->IsWindowVisible());
}

TEST_F(AppBarTest, HidingGivesTheWorkAreaBackAndShowingDocksAgain) {
  DockLeft();
  EXPECT_EQ(WorkArea().left, kLeftWidth);
  m_bar->ShowWindow(SW_HIDE);
  // A hidden bar holds no edge, so its strip is free; the left edge is remembered apart from the
  // state, and BringToFront docks there again.
  EXPECT_EQ(m_bar->GetState().edge, kEdgeNone);
  EXPECT_TRUE(Same(WorkArea(), RECT{0, 0, kWidth, kHeight}));
  m_bar->BringToFront();
  Settle();
  EXPECT_TRUE(m_bar->IsWindowVisible());
  EXPECT_EQ(m_bar->GetState().edge, ABE_LEFT);
  EXPECT_EQ(WorkArea().left, kLeftWidth);
  EXPECT_EQ(GetWindowLong(Bar(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "raised, then let go";
}

namespace {


// The docking values as stored, each one that is not null written.
struct Saved {
  const char* onTop;
  // A width of -1, or a floating rectangle whose right is 0, also means not written.
  long left, right;
  RECT floating;
  const char* state;
};

void Store(const Saved& s) {
  // Clears the tree first, or a value the last row wrote would stand in for one this row leaves
  // out.
  RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\ZelAppBarTest");
  BCRegKey key;
  ASSERT_TRUE(key.CreateJoined(HKEY_CURRENT_USER, kKeyPath, "Main"));
  if (s.onTop) key.WriteString("AlwaysOnTop", s.onTop);
  if (s.left >= 0) key.WriteDword("LeftBarWidth", static_cast<DWORD>(s.left));
  if (s.right >= 0) key.WriteDword("RightBarWidth", static_cast<DWORD>(s.right));
  if (s.floating.right) key.WriteRect("FloatBar", s.floating);
  if (s.state) key.WriteString("State", s.state);
}

}  // namespace

TEST_F(AppBarTest, TheStateIsSavedAndLoaded) {
  DockLeft();
  m_bar->ShowWindow(SW_HIDE);
  m_bar->SaveState(kKeyPath, "Main");
  char state[50] = "";
  ASSERT_TRUE(RegReadStringAt(HKEY_CURRENT_USER, kKeyPath, "Main", "State", state, sizeof state));
  EXPECT_STREQ(state, "LeftBar") << "a hidden bar saves the edge it goes back to";
  RECT floating{};
  ASSERT_TRUE(RegReadRectAt(HKEY_CURRENT_USER, kKeyPath, "Main", "FloatBar", &floating));
  EXPECT_TRUE(Same(floating, kFloating));

  // Auto-hide is not among the values that Store writes: it comes from the current owner, so each
  // load below reports 1.
  m_owner.m_autoHide = 1;
  const RECT off{900, 100, 1100, 500};
  struct Row {
    const char* name;
    Saved saved;
    int loaded;
    int edge;
    LONG left;
    RECT floating;
  };
  // A missing on-top value, left width or state, and a state of "None" or "TopBar", make the load
  // return 0. A stored width of 900 is no reason to refuse; it is cut to half the screen, 512.
  const Row rows[] = {
      {"right", {"Yes", 150, 250, kFloating, "RightBar"}, 1, ABE_RIGHT, 150, kFloating},
      {"floating", {"No", 150, 250, kFloating, "Floating"}, 1, kEdgeFloating, 150, kFloating},
      {"\"None\"", {"No", 150, 250, kFloating, "None"}, 0, kEdgeNone, 0, {}},
      {"another state", {"No", 150, 250, kFloating, "TopBar"}, 0, kEdgeNone, 0, {}},
      {"no state", {"No", 150, 250, kFloating, nullptr}, 0, kEdgeNone, 0, {}},
      {"no width", {"No", -1, 250, kFloating, "LeftBar"}, 0, kEdgeNone, 0, {}},
      {"no always-on-top", {nullptr, 150, 250, kFloating, "LeftBar"}, 0, kEdgeNone, 0, {}},
      {"too wide a dock", {"No", 900, 250, kFloating, "LeftBar"}, 1, ABE_LEFT, kWidth / 2, kFloating},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Store(row.saved);
    BCAppBarDialog bar;
    ASSERT_TRUE(bar.CreateEx(0, nullptr, "Bar", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 300, 200, 200, 400, nullptr,
                             nullptr));
    EXPECT_EQ(bar.LoadState(kKeyPath, "Main"), row.loaded);
    EXPECT_EQ(bar.GetState().autoHide, 1u) << "auto-hide is the owner's";
    if (row.loaded) {
      EXPECT_EQ(bar.GetState().edge, row.edge);
      EXPECT_EQ(bar.GetHiddenEdge(), row.edge);
      EXPECT_EQ(bar.GetState().dockSize[ABE_LEFT], row.left);
      EXPECT_EQ(bar.GetState().alwaysOnTop, std::string(row.saved.onTop) == "Yes" ? 1u : 0u);
      EXPECT_TRUE(Same(bar.GetState().floating, row.floating)) << Show(bar.GetState().floating);
    }
    bar.DestroyWindow();
  }

  // A floating rectangle beyond the screen moves to 10 pixels from its right.
  Store(Saved{"No", 150, 250, off, "Floating"});
  BCAppBarDialog bar;
  ASSERT_TRUE(
      bar.CreateEx(0, nullptr, "Bar", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 300, 200, 200, 400, nullptr, nullptr));
  EXPECT_EQ(bar.LoadState(kKeyPath, "Main"), 1);
  // The stored rectangle reaches to x = 1100. Its replacement is {814,200,1014,600}: the top is
  // 200 and not the stored 100, so it is not the same rectangle pushed sideways.
  EXPECT_TRUE(Same(bar.GetState().floating, RECT{kWidth - 210, 200, kWidth - 10, 600}))
      << Show(bar.GetState().floating);
  bar.DestroyWindow();
  RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\ZelAppBarTest");
  EXPECT_EQ(m_bar->LoadState(kKeyPath, "Main"), 0) << "no key";
}

TEST_F(AppBarTest, AFloatingBarOffTheScreenAfterADisplayChangeComesBack) {
  BCAppBarState state = m_bar->GetState();
  state.floating = RECT{900, 200, 1100, 600};
  m_bar->SetState(state);
  Settle();
  EXPECT_EQ(m_bar->SendMessage(WM_DISPLAYCHANGE, 32, MAKELPARAM(kWidth, kHeight)), 1);
  Settle();
  EXPECT_TRUE(Same(WindowRect(Bar()), RECT{kWidth - 210, 200, kWidth - 10, 600})) << Show(WindowRect(Bar()));
  EXPECT_EQ(m_bar->SendMessage(WM_SETTINGCHANGE, 0, 0), 1);
  EXPECT_TRUE(Same(m_bar->GetState().floating, RECT{kWidth - 210, 200, kWidth - 10, 600}));
}

// A damaged or hand-edited store: a floating rectangle with an edge far
// beyond the screen is replaced as one that does not fit, without a sum
// overflowing, and a dock width below nothing becomes none.
TEST_F(AppBarTest, AStoredRectangleWithAFarEdgeIsReplacedAndNeverOverflows) {
  // The lowest LONG, -2147483648. A width such as 300 - kFar would be 2147483948, more than a LONG
  // holds, so the check has to manage without that subtraction.
  constexpr LONG kFar = static_cast<LONG>(0x80000000u);
  const RECT replaced{kWidth - 210, 200, kWidth - 10, 600};
  struct Row {
    const char* name;
    RECT floating;
    DWORD leftWidth;
  } rows[] = {
      {"far left edge", {kFar, 100, 300, 400}, 150},
      {"far top edge", {100, kFar, 300, 400}, 150},
      {"wholly beyond the left edge", {kFar, 100, kFar + 200, 400}, 150},
      {"wholly beyond the top edge", {100, kFar, 300, kFar + 300}, 150},
      {"the wrong way round", {500, 100, 300, 400}, 150},
      {"a negative dock width", kFloating, 0x80000000u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Store(Saved{"No", 150, 250, row.floating, "Floating"});
    // Store has written 150; each row's own width replaces it. 0x80000000 read back as a LONG is
    // below zero, and the load must turn it into 0.
    ASSERT_TRUE(RegWriteDwordAt(HKEY_CURRENT_USER, kKeyPath, "Main", "LeftBarWidth", row.leftWidth));
    BCAppBarDialog bar;
    ASSERT_TRUE(
        bar.CreateEx(0, nullptr, "Bar", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 300, 200, 200, 400, nullptr, nullptr));
    EXPECT_EQ(bar.LoadState(kKeyPath, "Main"), 1);
    // True just for the last row, which has a rectangle that fits and a bad width; the others are
    // the reverse, so they expect the replacement and the stored 150.
    const bool fits = Same(row.floating, kFloating);
    EXPECT_TRUE(Same(bar.GetState().floating, fits ? kFloating : replaced)) << Show(bar.GetState().floating);
    EXPECT_EQ(bar.GetState().dockSize[ABE_LEFT], fits ? 0 : 150);
    // The display change checks the same way and finds it fitting now.
    const RECT loaded = bar.GetState().floating;
    EXPECT_EQ(bar.SendMessage(WM_DISPLAYCHANGE, 32, MAKELPARAM(kWidth, kHeight)), 1);
    EXPECT_TRUE(Same(bar.GetState().floating, loaded)) << Show(bar.GetState().floating);
    bar.DestroyWindow();
  }
  RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\ZelAppBarTest");
}

TEST_F(AppBarTest, TheShellsNoticesReachTheBar) {
  DockLeft();
  m_bar->SetDockOptions(0, 1, kEdgeNone);
  Settle();
  // Registering the same name again gives the same number, so the test can send the bar its
  // notices without asking the bar for the message.
  const UINT notify = RegisterWindowMessage("AppBarNotify");
  ASSERT_NE(GetWindowLong(Bar(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // While a full-screen program is up the bar drops its topmost style; the notice with 0 brings
  // the style back without the option being set again.
  EXPECT_EQ(m_bar->SendMessage(notify, ABN_FULLSCREENAPP, 1), 0);
  EXPECT_EQ(GetWindowLong(Bar(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "below a full-screen program";
  m_bar->SendMessage(notify, ABN_FULLSCREENAPP, 0);
  EXPECT_NE(GetWindowLong(Bar(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  // Moved away by someone else, a docked bar takes its dock again.
  SetWindowPos(Bar(), nullptr, 400, 0, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  m_bar->SendMessage(notify, ABN_POSCHANGED, 0);
  Settle();
  EXPECT_TRUE(Same(WindowRect(Bar()), RECT{0, 0, kLeftWidth, kHeight})) << Show(WindowRect(Bar()));

  // The taskbar's state is read again; unchanged, nothing is taken.
  m_bar->SendMessage(notify, ABN_STATECHANGE, 0);
  EXPECT_EQ(m_bar->GetState().alwaysOnTop, 1u);

  MINMAXINFO limits{};
  limits.ptMaxTrackSize = POINT{kWidth, kHeight};
  m_bar->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMaxTrackSize.x, kWidth / 2) << "a docked bar is at most half the screen wide";
}

TEST_F(AppBarTest, TheTrayIconIsMadeWithTheBarAndItsNoticesWaitForAnOwner) {
  ASSERT_NE(m_bar->GetTrayIcon(), nullptr);
  ActivateOther();
  g_CurrentOwner = nullptr;
  // The notice is answered with 1 even without an owner, so the result does not tell; the
  // foreground window shows that it was not acted on.
  EXPECT_EQ(m_bar->SendMessage(WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDBLCLK), 1);
  EXPECT_NE(GetForegroundWindow(), Bar()) << "ignored without an owner";
  g_CurrentOwner = &m_owner;
  EXPECT_EQ(m_bar->SendMessage(WM_TRAY_NOTIFY, kTrayIconId, WM_MOUSEMOVE), 0);
  EXPECT_EQ(m_bar->SendMessage(WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDBLCLK), 1);
  EXPECT_EQ(GetForegroundWindow(), Bar());
  m_bar->DestroyWindow();
  EXPECT_EQ(m_bar->GetTrayIcon(), nullptr) << "it goes with the window";
}

namespace {
// The fakes capture nothing, so they write to lists outside the test. The lists outlive it and are
// cleared at its start.
std::vector<int> g_messageNotices;
std::vector<int> g_ddeNotices;
}  // namespace

// Two kinds of listener are told of a drag to a new edge: one at once, the other on the fourth
// timer tick after it, and then once. The codes seen here are 2 for the left dock and 0 for
// floating.
TEST_F(AppBarTest, OtherProgramsHearOfANewEdgeAtOnceOrOnTheFourthTick) {
  g_messageNotices.clear();
  g_ddeNotices.clear();
  BCIntegrationSeamOps fake;
  fake.MsgAPINotify_AppBarStateChange = [](int code) { g_messageNotices.push_back(code); };
  fake.ZELDDENotify_AppBarStateChange = [](int code) { g_ddeNotices.push_back(code); };
  ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps> installed(fake);
  m_bar->SetTimer(kAppBarTickTimer, kAppBarTickMs);
  m_desk.Advance(kAppBarTickMs);  // the timer's phase: due every 500 ms from here
  m_desk.Drag(Caption(), POINT{2, 300}, 1);
  ASSERT_EQ(m_bar->GetState().edge, ABE_LEFT);
  EXPECT_EQ(g_messageNotices, std::vector<int>{2});
  m_desk.Advance(3 * kAppBarTickMs);
  EXPECT_TRUE(g_ddeNotices.empty()) << "three ticks";
  m_desk.Advance(kAppBarTickMs);
  EXPECT_EQ(g_ddeNotices, std::vector<int>{2});
  m_desk.Advance(4 * kAppBarTickMs);
  EXPECT_EQ(g_ddeNotices, std::vector<int>{2}) << "once";

  m_bar->SetDockOptions(0, 0, ABE_RIGHT);
  Settle();
  EXPECT_EQ(g_messageNotices, std::vector<int>{2}) << "the options set the edge itself: no change to tell";
  // Two changes, left and then floating, before four ticks have passed. The immediate list gets
  // both, while the delayed one gets a single 0, the state when its turn comes.
  m_desk.Drag(Caption(), POINT{2, 300}, 1);
  m_desk.Drag(Caption(), POINT{512, 300}, 1);
  EXPECT_EQ(g_messageNotices, (std::vector<int>{2, 2, 0}));
  m_desk.Advance(4 * kAppBarTickMs);
  EXPECT_EQ(g_ddeNotices, (std::vector<int>{2, 0})) << "the code of the edge when it is sent";
}
