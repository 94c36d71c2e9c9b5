// The splitter on the headless desktop: its layout numbers, drags by mouse
// and by arrow keys, the tracker, the cursor, focus among panes, and what
// a layout repaints.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SplitterFixture.h"
#include "platform/afx/AfxFrame.h"
#include "resources/ids.h"

namespace {

// Tests a splitter window by creating it in a host, adding panes, and comparing the pane
// rectangles as text after calls, mouse drags and key presses. Coordinates in the tests are
// relative to the splitter and turned into screen points just before the input is sent. Messages
// are pumped before results are read, because sizing and painting may still be waiting. Special
// window classes record what a pane, a frame or a sizing host receives. Table tests destroy the
// splitter and its host after each row, so one splitter object serves several windows.
constexpr UINT kPaneNotice = 0u - 2u;

// A pane that, when clicked, tells its parent by a command and by a
// notification, and keeps the notification's answer.
class TellingPane : public CWnd {
 public:
  // Starts at -1 so that 0, the answer of a notification nobody handled, can be told from no
  // notification at all.
  LRESULT answer = -1;

 protected:
  afx_msg void OnLButtonDown(UINT, CPoint) {
    HWND parent = ::GetParent(m_hWnd);
    // Read at click time: the pane is created with id 0 and gets its real id from the splitter
    // when it is added.
    int id = GetDlgCtrlID(m_hWnd);
    ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(m_hWnd));
    NMHDR header{m_hWnd, static_cast<UINT_PTR>(id), kPaneNotice};
    // SendMessage returns after the receiver is done, so a header on the stack is enough and the
    // answer can be kept.
    answer = ::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TellingPane, CWnd)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

int g_frameCommands = 0;
// A global counter, like the one for commands, set to 0 by the test right before its click.
int g_frameNotices = 0;

class TellingFrame : public CFrameWnd {
 protected:
  afx_msg void OnPaneCommand() { ++g_frameCommands; }
  // The 42 travels back through the splitter to the pane, which proves that the answer is passed
  // on as well as the notification.
  afx_msg void OnPaneNotice(NMHDR*, LRESULT* result) {
    ++g_frameNotices;
    *result = 42;
  }
  DECLARE_MESSAGE_MAP()
};

// Both entries name the first pane's id, so messages from a pane at another position would not be
// counted.
BEGIN_MESSAGE_MAP(TellingFrame, CFrameWnd)
  ON_COMMAND(kFirstPaneId, OnPaneCommand)
  ON_NOTIFY(kPaneNotice, kFirstPaneId, OnPaneNotice)
END_MESSAGE_MAP()

// A host that keeps the system commands it is sent.
class SizingHost : public CWnd {
 public:
  // Complete wParam values, in the order they arrived.
  std::vector<WPARAM> commands;

 protected:
  // Answers the message itself instead of passing it on, so Windows does not start its own sizing
  // loop, which would wait for the mouse.
  afx_msg LRESULT OnSysCommandMessage(WPARAM wParam, LPARAM) {
    commands.push_back(wParam);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SizingHost, CWnd)
  ON_MESSAGE(WM_SYSCOMMAND, OnSysCommandMessage)
END_MESSAGE_MAP()

class SplitterTest : public SplitterFixture {
 protected:
  // A splitter filling a host of width x height with panes named by names.
  void MakeSplitter(int width, int height, const std::vector<std::string>& names, int orientation = 0,
                    int capacity = 8, DWORD firstPaneExStyle = 0) {
    MakeHost(width, height);
    ASSERT_TRUE(splitter_.Create(&host_, capacity, WS_CHILD | WS_VISIBLE, 100));
    splitter_.SetOrientation(orientation);
    // Panes are added in the order of the names; the -1 puts each one after those already there.
    // The extended style goes to pane 0 alone.
    for (size_t i = 0; i < names.size(); ++i) splitter_.AddPane(MakePane(names[i], i == 0 ? firstPaneExStyle : 0), -1);
    desktop_->Pump();
  }
  // Writes the pane rectangles in order, parted by blanks, in the same form as Rects, so a failed
  // comparison shows both layouts readably.
  std::string Layout() const {
    std::string out;
    for (int i = 0; i < splitter_.GetPaneCount(); ++i) out += (i ? " " : "") + Describe(PaneRect(splitter_, i));
    return out;
  }
  POINT At(int x, int y) const { return Screen(splitter_.m_hWnd, x, y); }
  BCSplitterWnd splitter_;
};

// The counterpart to Layout for the expected side; the two must keep the same separator and the
// same Describe.
std::string Rects(const std::vector<RECT>& rects) {
  std::string out;
  for (size_t i = 0; i < rects.size(); ++i) out += (i ? " " : "") + Describe(rects[i]);
  return out;
}

// Each row: a host size, panes, what the caller does, and where the panes
// end up (the new look: inside border 2, gap 7, pane border 2).
struct LayoutCase {
  const char* name;
  // An orientation of 0 puts panes side by side, 1 stacks them. It is the state before act runs.
  int width, height, panes, orientation;
  std::function<void(BCSplitterWnd&)> act;
  std::vector<RECT> expected;
};

TEST_F(SplitterTest, LayoutNumbers) {
  // In a width of 304 the inside runs from 2 to 302. Two panes: (300 - 7) / 2 = 146, so pane 0
  // ends at 148, pane 1 starts at 155 and takes the remaining 147. With 297 asked for, 3 pixels
  // are left, not more than the gap: 297 + 3 - 5 = 295, so pane 0 ends at 297 and pane 1 starts at
  // 304 with no width.
  const std::vector<LayoutCase> cases = {
      {"two panes added share the inside width 300", 304, 204, 2, 0, [](BCSplitterWnd&) {},
       {{2, 2, 148, 202}, {155, 2, 302, 202}}},
      {"SetPaneSize(0, 100, 0): 100, the gap of 7, then 193", 304, 204, 2, 0,
       [](BCSplitterWnd& s) { s.SetPaneSize(0, 100, 0); }, {{2, 2, 102, 202}, {109, 2, 302, 202}}},
      {"space below the minimum: the pane gets 0, the one before the space and the pane border", 304, 204, 2, 0,
       [](BCSplitterWnd& s) { s.SetPaneSize(1, 50, 100); }, {{2, 2, 297, 202}, {304, 2, 304, 202}}},
      {"space not more than the gap: taken, then gap - pane border given back", 304, 204, 2, 0,
       [](BCSplitterWnd& s) { s.SetPaneSize(0, 297, 0); }, {{2, 2, 297, 202}, {304, 2, 304, 202}}},
      {"space not more than the gap and within gap - pane border: kept", 8, 204, 2, 0, [](BCSplitterWnd&) {},
       {{2, 2, 6, 202}, {13, 2, 13, 202}}},
      {"SetOrientation to stacked with three panes and an extent of 300: (300 - 14) / 3 = 95 each", 304, 304, 3, 0,
       [](BCSplitterWnd& s) { s.SetOrientation(1); }, {{2, 2, 302, 97}, {2, 104, 302, 199}, {2, 206, 302, 302}}},
      {"deleting pane 0 of three: pane 1 is laid out from the record of position 0", 304, 204, 3, 0,
       [](BCSplitterWnd& s) {
         // The sizes are made unequal first; with equal ones it could not be seen which record the
         // remaining pane is laid out from.
         s.SetPaneSize(0, 50, 0);  // 50, 115, 121
         s.DeletePane(0);
       },
       {{2, 2, 89, 202}, {96, 2, 302, 202}}},
      {"Equalize", 304, 204, 3, 0, [](BCSplitterWnd& s) {
         // Unequal sizes first, so that Equalize has something to undo. The result is 95, 95 and
         // 96, the last pane taking the odd pixel.
         s.SetPaneSize(0, 50, 0);
         s.Equalize();
       },
       {{2, 2, 97, 202}, {104, 2, 199, 202}, {206, 2, 302, 202}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names;
    for (int i = 0; i < c.panes; ++i) names.push_back(std::string(1, static_cast<char>('A' + i)));
    // The row's rectangles are relative to the splitter, so the host's place on the screen does
    // not matter.
    MakeSplitter(c.width, c.height, names, c.orientation);
    c.act(splitter_);
    desktop_->Pump();
    EXPECT_EQ(Layout(), Rects(c.expected));
    // True just for the row that switches to stacked. Its last pane is drawn 96 high, but the
    // ideal sizes stay at the computed 95.
    if (c.orientation != splitter_.GetOrientation()) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(splitter_.GetPaneRecord(i).ideal, 95) << "ideal before the layout";
    }
    // The splitter object is a member shared by the rows, so its window must be gone before the
    // next row creates one on it.
    splitter_.Destroy();
    host_.DestroyWindow();
    desktop_->Pump();
  }
}

TEST_F(SplitterTest, ASinglePaneTakesTheWholeExtentAtTheNextSizeChange) {
  MakeHost(304, 204);
  ASSERT_TRUE(splitter_.Create(&host_, 4, WS_CHILD | WS_VISIBLE, 100));
  splitter_.SetOrientation(0);
  // A rectangle far from the expected layout, so it is plain to see whether the pane has been
  // moved.
  splitter_.AddPane(MakePane("A", 0, CRect(30, 40, 50, 50)), -1);
  desktop_->Pump();
  EXPECT_EQ(Describe(PaneRect(splitter_, 0)), Describe(RECT{30, 40, 50, 50})) << "not moved yet";
  // The record already holds the full inside width of 300 although the window has not been moved:
  // the record and the window differ until the next size change.
  EXPECT_EQ(splitter_.GetPaneRecord(0).current, 300);
  // Changes the height by 4, which is enough to set off a layout.
  splitter_.MoveWindow(0, 0, 304, 200);
  desktop_->Pump();
  EXPECT_EQ(Describe(PaneRect(splitter_, 0)), Describe(RECT{2, 2, 302, 198}));
}

TEST_F(SplitterTest, ResizingKeepsTheProportions) {
  MakeSplitter(304, 204, {"A", "B"});
  // Uneven sizes, so that keeping the proportions can be told from sharing the width equally.
  splitter_.SetPaneSize(0, 100, 0);
  splitter_.MoveWindow(0, 0, 604, 204);
  desktop_->Pump();
  // 100 and 193 of 300 become 200 and 386 of 600, the last taking the rest.
  EXPECT_EQ(Layout(), Rects({{2, 2, 202, 202}, {209, 2, 602, 202}}));
}

// Each row: panes side by side or stacked, a frame on pane 0 or not, a
// press on bar 0, moves while it is held, and the layout after the release.
struct DragCase {
  const char* name;
  int orientation;
  // Given to pane 0 when it is made; a sunken client edge shifts the result of a drag by 2 even
  // when the mouse has not moved.
  DWORD firstPaneExStyle;
  POINT press;
  // Points passed while the button is down. Empty means it is released where it was pressed.
  std::vector<POINT> moves;
  std::vector<RECT> expected;
};

TEST_F(SplitterTest, DraggingABarByMouse) {
  // The bar between the panes covers 148 to 155, so 151 hits it. A drag to 200 moves it by 49:
  // pane 0 ends at 148 + 49 = 197 and pane 1 starts at 204. Stacked, the bar lies from 98 to 105,
  // and a drag from 101 to 150 gives 147 and 154 in the same way.
  const std::vector<DragCase> cases = {
      {"released where pressed, no frame: sizes kept", 0, 0, {151, 100}, {}, {{2, 2, 148, 202}, {155, 2, 302, 202}}},
      {"released where pressed, a sunken client edge: pane 0 shrinks by 2, pane 1 grows by 2", 0, WS_EX_CLIENTEDGE,
       {151, 100}, {}, {{2, 2, 146, 202}, {153, 2, 302, 202}}},
      {"dragged to x 200", 0, 0, {151, 100}, {{170, 100}, {200, 100}}, {{2, 2, 197, 202}, {204, 2, 302, 202}}},
      {"dragged past the splitter: held inside the limit", 0, 0, {151, 100}, {{400, 100}},
       {{2, 2, 294, 202}, {301, 2, 302, 202}}},
      {"dragged across the axis only: nothing moves", 0, 0, {151, 100}, {{151, 10}},
       {{2, 2, 148, 202}, {155, 2, 302, 202}}},
      {"stacked, dragged to y 150", 1, 0, {150, 101}, {{150, 150}}, {{2, 2, 302, 147}, {2, 154, 302, 202}}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeSplitter(304, 204, {"A", "B"}, c.orientation, 8, c.firstPaneExStyle);
    desktop_->Press(At(c.press.x, c.press.y));
    EXPECT_TRUE(splitter_.IsTracking());
    // With the capture, the splitter gets the moves that leave its window too, as in the row
    // dragged to x 400.
    EXPECT_EQ(GetCapture(), splitter_.m_hWnd);
    // Stands in for the release point in the rows without moves.
    POINT last = c.press;
    for (POINT m : c.moves) {
      desktop_->Move(At(m.x, m.y));
      last = m;
    }
    desktop_->Release(At(last.x, last.y));
    EXPECT_FALSE(splitter_.IsTracking());
    EXPECT_EQ(GetFocus(), splitter_.m_hWnd) << "the focus stays with the splitter";
    EXPECT_EQ(Layout(), Rects(c.expected));
    splitter_.Destroy();
    host_.DestroyWindow();
    desktop_->Pump();
  }
}

TEST_F(SplitterTest, ArrowKeysMoveTheTrackerAlongTheAxis) {
  MakeSplitter(304, 204, {"A", "B"});
  desktop_->Press(At(151, 100));
  // The sum is 151 + 16 + 1 = 168 for the cursor; the tracker starts at 149 and so comes to 166.
  desktop_->Key(VK_RIGHT);               // 16 pixels
  desktop_->Key(VK_RIGHT, {VK_CONTROL});  // 1 pixel
  desktop_->Key(VK_DOWN);                // across the axis: nothing
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, At(168, 100).x);
  EXPECT_EQ(cursor.y, At(168, 100).y);
  EXPECT_EQ(splitter_.GetTrackerRect().left, 166) << "the mouse move that followed moved the tracker";
  // Enter ends the drag and applies it while the mouse button is still down. The release that
  // follows finds no drag to finish. Pane 0 ends at 148 + 17 = 165.
  desktop_->Key(VK_RETURN);
  EXPECT_FALSE(splitter_.IsTracking());
  desktop_->Release(cursor);
  EXPECT_EQ(Layout(), Rects({{2, 2, 165, 202}, {172, 2, 302, 202}}));
}

TEST_F(SplitterTest, EscapeCancelsADragByKeys) {
  MakeSplitter(304, 204, {"A", "B"});
  desktop_->Press(At(151, 100));
  desktop_->Key(VK_RIGHT);
  desktop_->Key(VK_ESCAPE);
  EXPECT_FALSE(splitter_.IsTracking());
  EXPECT_NE(GetCapture(), splitter_.m_hWnd);
  POINT cursor;
  GetCursorPos(&cursor);
  // The button was still held, so it is let go at the cursor's place; the layout must not change
  // by this either.
  desktop_->Release(cursor);
  EXPECT_EQ(Layout(), Rects({{2, 2, 148, 202}, {155, 2, 302, 202}}));
}

TEST_F(SplitterTest, AfterADragTheArrowKeysStayInsideTheLastLimit) {
  MakeSplitter(304, 204, {"A", "B"});
  // A press and release in one place leaves the sizes alone but gives the splitter the focus and
  // leaves the hit bar and the limit behind for the arrow keys.
  desktop_->Click(At(151, 100));
  ASSERT_EQ(GetFocus(), splitter_.m_hWnd);
  EXPECT_EQ(splitter_.GetTrackHit(), kFirstBarHit);
  CRect limit = splitter_.GetLimitRect();
  EXPECT_EQ(limit.left, 2);
  EXPECT_EQ(limit.right, 149 + 147) << "pane 1's end";
  // Twelve steps of 16 would be 192 pixels and bring the cursor to 343. The limit ends at 296,
  // exclusive, so it stops at 295.
  for (int i = 0; i < 12; ++i) desktop_->Key(VK_RIGHT);
  desktop_->Key(VK_UP);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, At(limit.right - 1, 0).x);
  EXPECT_EQ(cursor.y, At(0, 100).y) << "only along the axis";
  // Thirty steps of 16 are 480 pixels, more than the way back to the left end, so the cursor stops
  // at 2.
  for (int i = 0; i < 30; ++i) desktop_->Key(VK_LEFT);
  GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, At(limit.left, 0).x);
  EXPECT_FALSE(splitter_.IsTracking());
  EXPECT_EQ(Layout(), Rects({{2, 2, 148, 202}, {155, 2, 302, 202}})) << "keys alone never resize";
}

// Copies a screen area into a flat array, row by row, with the area's width as the row length, so
// two states can be compared whole.
std::vector<std::uint32_t> Pixels(const RECT& area) {
  std::vector<std::uint32_t> out(static_cast<size_t>((area.right - area.left) * (area.bottom - area.top)));
  platform::ReadScreen(area, out.data(), area.right - area.left);
  return out;
}

TEST_F(SplitterTest, TheTrackerDrawnTwiceLeavesTheScreenUnchanged) {
  MakeSplitter(304, 204, {"A", "B"});
  RECT area;
  GetWindowRect(splitter_.m_hWnd, &area);
  // Taken before the press, as the state the screen must return to.
  std::vector<std::uint32_t> before = Pixels(area);
  desktop_->Press(At(151, 100));
  CRect tracker = splitter_.GetTrackerRect();
  EXPECT_EQ(tracker, CRect(149, 2, 153, 202)) << "4 thick, across the inside";
  EXPECT_NE(Pixels(area), before) << "the tracker shows";
  // Two moves in opposite directions: the tracker is taken away at the old place and drawn at the
  // new one each time, so a missed erase would leave a trace.
  desktop_->Move(At(200, 100));
  desktop_->Move(At(120, 100));
  EXPECT_NE(Pixels(area), before);
  desktop_->Key(VK_ESCAPE);
  EXPECT_EQ(Pixels(area), before) << "erased by inverting it again";
  // The drag was cancelled with the button still held, so it is released before the picture is
  // taken.
  desktop_->Release(At(120, 100));
  desktop_->Snapshot(splitter_.m_hWnd, ::testing::TempDir() + "splitter.png");
}

TEST_F(SplitterTest, ALayoutPaintsBarsAndBordersButNoPane) {
  MakeSplitter(304, 204, {"A", "B"});
  HWND a = splitter_.GetPane(0)->m_hWnd, b = splitter_.GetPane(1)->m_hWnd;
  std::string paintedA = PaintedText(a), paintedB = PaintedText(b);
  // Makes sure the panes have painted at all; comparing two empty texts below would prove nothing.
  ASSERT_NE(paintedA.find("A paint"), std::string::npos);
  // A release where the bar was pressed lays the panes out again in the
  // same cells.
  desktop_->Click(At(151, 100));
  // Unchanged text means the pane was not painted again: its cell stayed the same, so the layout
  // left it alone.
  EXPECT_EQ(PaintedText(a), paintedA);
  EXPECT_EQ(PaintedText(b), paintedB);
  // The splitter drew the bar, then the borders of both panes over its
  // outer pixels (3D frames: the shadow's top line of each).
  int bar = -1, border0 = -1, border1 = -1, at = 0;
  // Notes the position of each drawing step in the splitter's last paint. Pane 0 with its border
  // of 2 reaches 150 and pane 1's border begins at 153, while the bar covers 148 to 155. The two
  // overlap, so a bar drawn last would wipe out the border edges.
  for (const auto& e : desktop_->LastPaint(splitter_.m_hWnd)) {
    CRect r(e.rect);
    if (r == CRect(148, 0, 155, 204) && e.color == GetSysColor(COLOR_BTNFACE)) bar = at;
    if (r == CRect(0, 0, 149, 1) && e.color == GetSysColor(COLOR_BTNSHADOW)) border0 = at;
    if (r == CRect(153, 0, 303, 1) && e.color == GetSysColor(COLOR_BTNSHADOW)) border1 = at;
    ++at;
  }
  // The -1 of a step that was not found fails here, or in the two comparisons below.
  EXPECT_GE(bar, 0);
  EXPECT_GT(border0, bar);
  EXPECT_GT(border1, bar);
}

TEST_F(SplitterTest, TheCursorOverABar) {
  MakeSplitter(304, 204, {"A", "B"});
  // Loaded just to learn whether the program has its own cursor; if so it is destroyed again, and
  // the test settles for the cursor not being the arrow.
  HCURSOR resource = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDC_SPLIT_SIDE));
  desktop_->Move(At(151, 100));
  HCURSOR split = GetCursor();
  if (resource) {
    DestroyCursor(resource);
  } else {
    EXPECT_EQ(split, LoadCursor(nullptr, IDC_SIZEWE)) << "the system's when the resource is missing";
  }
  EXPECT_NE(split, LoadCursor(nullptr, IDC_ARROW));
  desktop_->Move(At(1, 100));  // the inside border
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
  // Another point of the same bar, reached after the arrow was shown in between; it must give the
  // same handle as the first time.
  desktop_->Move(At(152, 50));
  EXPECT_EQ(GetCursor(), split) << "cached";
}

// Each row: how many panes, which bar the mouse goes to (-1: a point of
// the inside border, where no bar is), the hit code there, whether the
// sizing cursor shows and whether a drag of 20 pixels moves anything.
struct BarCase {
  const char* name;
  // The hit code is 0 where there is no bar and otherwise grows with the bar's number: bar 15 has
  // 116 and bar 16 has 117.
  int panes, width, bar, hit;
  bool splitCursor, moves;
};

TEST_F(SplitterTest, BarsHitCursorsAndDrags) {
  // Bar 16 is the special case: it has a hit code and a press on it starts tracking, but it shows
  // the arrow and a drag changes nothing. Cursor, tracking and movement are therefore checked
  // separately.
  const std::vector<BarCase> cases = {
      {"one pane: no bar", 1, 304, -1, 0, false, false},
      {"the sixteenth bar: sizing cursor, dragged", 18, 1004, 15, 116, true, true},
      {"a bar beyond the sixteenth: the arrow, not moved", 18, 1004, 16, 117, false, false},
      {"two panes, the inside border: no bar", 2, 304, -1, 0, false, false},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names;
    for (int i = 0; i < c.panes; ++i) names.push_back("P" + std::to_string(i));
    // Eighteen panes need more than the default capacity of 8, hence 20.
    MakeSplitter(c.width, 204, names, 0, 20);
    if (c.panes == 1) {
      splitter_.MoveWindow(0, 0, c.width, 203);  // the next size change lays it out
      desktop_->Pump();
    }
    std::string before = Layout();
    // For a bar, the middle between the end of one pane and the start of the next; without one, x
    // 1, which lies in the inside border of 2 pixels.
    int x = c.bar < 0 ? 1 : (PaneRect(splitter_, c.bar).right + PaneRect(splitter_, c.bar + 1).left) / 2;
    EXPECT_EQ(splitter_.HitTest(CPoint(x, 100)), c.hit);
    desktop_->Move(At(x, 100));
    EXPECT_EQ(GetCursor() != LoadCursor(nullptr, IDC_ARROW), c.splitCursor);
    desktop_->Press(At(x, 100));
    // Compared with FALSE first, so a BOOL other than 1 still counts as true.
    EXPECT_EQ(splitter_.IsTracking() != FALSE, c.hit != 0);
    desktop_->Move(At(x - 20, 100));
    desktop_->Release(At(x - 20, 100));
    EXPECT_EQ(Layout() != before, c.moves) << Layout();
    splitter_.Destroy();
    host_.DestroyWindow();
    desktop_->Pump();
  }
}

TEST_F(SplitterTest, FocusMovesAmongThePanes) {
  MakeSplitter(304, 204, {"A", "B", "C"});
  CWnd* a = splitter_.GetPane(0);
  CWnd* b = splitter_.GetPane(1);
  CWnd* c = splitter_.GetPane(2);
  // A value the call cannot give for three panes, so the -1 below is known to have been written.
  int index = 7;
  EXPECT_EQ(splitter_.GetActivePane(&index), nullptr);
  EXPECT_EQ(index, -1);
  // With the focus outside the panes there is no position to step on from.
  EXPECT_FALSE(splitter_.CanActivateNext());
  desktop_->Click(At(150, 100));
  EXPECT_EQ(GetFocus(), b->m_hWnd);
  EXPECT_EQ(splitter_.GetActivePane(&index), b);
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(splitter_.CanActivateNext());
  // FALSE steps forward and TRUE backward; both wrap around at the ends.
  splitter_.ActivateNext(FALSE);
  EXPECT_EQ(GetFocus(), c->m_hWnd);
  splitter_.ActivateNext(FALSE);
  EXPECT_EQ(GetFocus(), a->m_hWnd) << "after the last: pane 0";
  splitter_.ActivateNext(TRUE);
  EXPECT_EQ(GetFocus(), c->m_hWnd) << "before pane 0: the last";
  // Handles are saved because the deletions that follow take the windows away, and they are still
  // needed for the checks.
  HWND aWnd = a->m_hWnd, bWnd = b->m_hWnd;
  splitter_.DeletePane(2);
  EXPECT_EQ(GetFocus(), aWnd) << "the last pane deleted: the focus goes to pane 0";
  // Pane 0 has the focus at this point, so the focus has to move before its window disappears.
  splitter_.DeletePane(0);
  EXPECT_EQ(GetFocus(), bWnd) << "to the pane after it";
  EXPECT_FALSE(IsWindow(aWnd));
  EXPECT_EQ(splitter_.GetPaneCount(), 1);
  // The remaining pane moved up to position 0 and took the id of that position.
  EXPECT_EQ(GetDlgCtrlID(bWnd), static_cast<int>(kFirstPaneId));
}

TEST_F(SplitterTest, AControlInsideAPaneDoesNotMakeItActive) {
  MakeSplitter(304, 204, {"A", "B"});
  // A child of pane 1, not of the splitter, so it has no position among the panes.
  CountingPane* inner = MakePane("inner", 0, CRect(10, 10, 60, 60), splitter_.GetPane(1));
  desktop_->Click(Screen(inner->m_hWnd, 5, 5));
  ASSERT_EQ(GetFocus(), inner->m_hWnd);
  int index = 7;
  EXPECT_EQ(splitter_.GetActivePane(&index), nullptr);
  EXPECT_EQ(index, -1);
  // A window that is not itself a pane is refused, and the pane around it stays.
  EXPECT_FALSE(splitter_.DeletePaneWindow(inner));
  EXPECT_EQ(splitter_.GetPaneCount(), 2);
}

TEST_F(SplitterTest, DetachingKeepsTheWindowAndAnotherSplitterAdoptsIt) {
  MakeSplitter(304, 204, {"A", "B", "C"});
  HWND b = splitter_.GetPane(1)->m_hWnd;
  HWND c = splitter_.GetPane(2)->m_hWnd;
  // Taken out but not destroyed: the caller gets the window and has to find it a new parent. Until
  // then it shares an id with the pane that moved into its place.
  CWnd* detached = splitter_.DetachPane(1);
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(detached->m_hWnd, b);
  EXPECT_EQ(::GetParent(b), splitter_.m_hWnd) << "a child until it has a new parent";
  EXPECT_EQ(GetDlgCtrlID(b), static_cast<int>(kFirstPaneId + 1)) << "with its old id";
  EXPECT_EQ(GetDlgCtrlID(c), static_cast<int>(kFirstPaneId + 1));
  EXPECT_EQ(splitter_.GetPaneCount(), 2);
  RECT cRect;
  GetWindowRect(c, &cRect);
  // Turns the two corners of the rectangle from screen into splitter coordinates, where the inside
  // ends at 302.
  MapWindowPoints(nullptr, splitter_.m_hWnd, reinterpret_cast<LPPOINT>(&cRect), 2);
  EXPECT_EQ(cRect.right, 302) << "the pane after it was laid out in its place";
  BCSplitterWnd other;
  ASSERT_TRUE(other.Create(&host_, 4, WS_CHILD | WS_VISIBLE, 101));
  // Adding it gives the window its new parent and the id of its position there, so the doubled id
  // is gone.
  other.AddPane(detached, -1);
  EXPECT_EQ(::GetParent(b), other.m_hWnd);
  EXPECT_EQ(GetDlgCtrlID(b), static_cast<int>(kFirstPaneId));
  EXPECT_TRUE(IsWindow(b));
  EXPECT_FALSE(splitter_.DeletePaneWindow(detached)) << "no longer a pane of the first";
}

TEST_F(SplitterTest, CreationTakesTheClientEdgeOffItsParent) {
  MakeHost(304, 204, WS_EX_CLIENTEDGE);
  CRect client;
  // Measured before the splitter is created, because taking the edge off the host enlarges its
  // client area. The splitter is sized by the old value.
  host_.GetClientRect(&client);
  // Asks for a border and a scroll bar on purpose; the check on the style shows that creation
  // drops both.
  ASSERT_TRUE(splitter_.Create(&host_, 4, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, 100));
  EXPECT_EQ(GetWindowLong(host_.m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(GetWindowLong(splitter_.m_hWnd, GWL_STYLE) & (WS_BORDER | WS_VSCROLL), 0);
  CRect mine;
  splitter_.GetClientRect(&mine);
  EXPECT_EQ(mine, client) << "the parent's client area as it was at the creation";
  EXPECT_EQ(splitter_.GetCapacity(), 4);
}

TEST_F(SplitterTest, CommandsAndNoticesOfPanesGoToTheFrameAround) {
  auto* frame = new TellingFrame;  // a frame deletes itself with its window
  ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 420, 320)));
  desktop_->Pump();
  ASSERT_TRUE(splitter_.Create(frame, 4, WS_CHILD | WS_VISIBLE, 100));
  TellingPane pane;
  // Made as a child of the frame with id 0. AddPane moves it into the splitter and gives it the id
  // the frame's message map waits for.
  ASSERT_TRUE(pane.CreateEx(0, nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(20, 20, 80, 80), frame, 0));
  splitter_.AddPane(&pane, -1);
  desktop_->Pump();
  // Set back right before the click, so just the messages of this click are counted.
  g_frameCommands = g_frameNotices = 0;
  desktop_->Click(Screen(pane.m_hWnd, 5, 5));
  EXPECT_EQ(g_frameCommands, 1);
  EXPECT_EQ(g_frameNotices, 1);
  EXPECT_EQ(pane.answer, 42) << "the frame's answer";
  // The pane is a local object, so its window has to be gone before the test returns.
  frame->DestroyWindow();
  desktop_->Pump();
}

TEST_F(SplitterTest, WithoutAFrameNothingIsForwarded) {
  MakeHost(304, 204);
  ASSERT_TRUE(splitter_.Create(&host_, 4, WS_CHILD | WS_VISIBLE, 100));
  TellingPane pane;
  ASSERT_TRUE(pane.CreateEx(0, nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(20, 20, 80, 80), &host_, 0));
  splitter_.AddPane(&pane, -1);
  desktop_->Pump();
  desktop_->Click(Screen(pane.m_hWnd, 5, 5));
  // The pane did send its notification, since the -1 is gone, but the parent is no frame and the
  // answer stays 0.
  EXPECT_EQ(pane.answer, 0);
}

TEST_F(SplitterTest, TheCursorOverAStackedBar) {
  MakeSplitter(304, 204, {"A", "B"}, 1);
  HCURSOR resource = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDC_SPLIT_STACKED));
  // Stacked in a height of 204, the bar lies from 98 to 105, so y 101 is on it.
  desktop_->Move(At(150, 101));
  if (resource) {
    DestroyCursor(resource);
  } else {
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZENS));
  }
  EXPECT_NE(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(SplitterTest, SizingGoesToTheParentWithASizingBorder) {
  SizingHost host;
  // The sizing border is what makes this host the one that should be sized in the splitter's
  // place.
  ASSERT_TRUE(host.CreateEx(0, nullptr, "Sizing", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 20, 20, 300, 200, nullptr,
                            nullptr));
  desktop_->Pump();
  ASSERT_TRUE(splitter_.Create(&host, 4, WS_CHILD | WS_VISIBLE, 100));
  splitter_.SendMessage(WM_SYSCOMMAND, SC_SIZE | 8, 0);  // as the system menu sends it, with a size code
  ASSERT_EQ(host.commands.size(), 1u);
  // The direction in the low bits must survive; comparing with SC_SIZE alone would miss its loss.
  EXPECT_EQ(host.commands[0], static_cast<WPARAM>(SC_SIZE | 8));
  host.DestroyWindow();
  desktop_->Pump();
}

// A splitter may outlive its window (a row of a pane grid is made again on
// the same object): the records go with the window.
TEST_F(SplitterTest, TheRecordsGoWithTheWindow) {
  MakeSplitter(304, 204, {"A", "B"});
  ASSERT_EQ(splitter_.GetCapacity(), 8);
  // Destroys the host and not the splitter itself, so the records must also be released when the
  // window goes with its parent.
  host_.DestroyWindow();
  desktop_->Pump();
  EXPECT_EQ(splitter_.m_hWnd, nullptr);
  EXPECT_EQ(splitter_.GetCapacity(), 0);
  EXPECT_EQ(splitter_.GetPaneCount(), 0);
  MakeHost(304, 204);
  ASSERT_TRUE(splitter_.Create(&host_, 3, WS_CHILD | WS_VISIBLE, 100));
  EXPECT_EQ(splitter_.GetCapacity(), 3);
  // A size of -1 marks a record that has not been through a layout, so nothing was carried over
  // from the first window.
  EXPECT_EQ(splitter_.GetPaneRecord(0).current, -1);
}

}  // namespace
