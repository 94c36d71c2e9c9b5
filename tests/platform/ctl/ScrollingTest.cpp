// The scrolling controls with their bars and the wheel: each kept in step
// with its own first row, and a list painting only the rows that changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ctl/WinListView.h"
#include "platform/ctl/WinRichEdit.h"
#include "platform/ctl/WinTreeView.h"
#include "platform/kernel/WinClock.h"
#include "RecordingParent.h"

namespace {

// More rows than fit in the 160-pixel controls made below, so that they have something to scroll.
constexpr int kRows = 50;

std::string Lines() {
  std::string text;
  // The break goes before each line but the first. One at the end would add an empty 51st line and
  // upset the bar's expected maximum of 49.
  for (int i = 0; i < kRows; ++i) text += (i ? "\r\n" : "") + std::string("line ") + std::to_string(i);
  return text;
}

// The first row is asked of the control and not of its bar, so a test can compare the two and
// notice when they drift apart.
struct Scroller {
  const char* name;
  std::function<HWND(HWND parent)> make;
  std::function<int(HWND)> first;  // the control's own first shown row
};

// The tests rely on this size: 200 wide is the figure the list box test subtracts the bar's width
// from.
HWND Make(const char* cls, DWORD style, HWND parent) {
  return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 160, parent, nullptr, nullptr, nullptr);
}

// Tree items are known by handle and not by number, so they are kept in insertion order to turn a
// handle into a row. It describes the last tree made, so just one can be tested at a time.
std::vector<HTREEITEM>& TreeItems() {
  static std::vector<HTREEITEM> items;
  return items;
}

const std::vector<Scroller>& Scrollers() {
  static const std::vector<Scroller> all = {
      {"list box",
       [](HWND parent) {
         HWND lb = Make("ListBox", LBS_NOTIFY | WS_VSCROLL, parent);
         // The temporary string lives until the end of the full statement, so its pointer is good
         // for the whole SendMessage call.
         for (int i = 0; i < kRows; ++i) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("row " + std::to_string(i)).c_str()));
         return lb;
       },
       [](HWND h) { return static_cast<int>(SendMessage(h, LB_GETTOPINDEX, 0, 0)); }},
      {"multi-line edit",
       [](HWND parent) {
         HWND e = Make("Edit", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, parent);
         SetWindowText(e, Lines().c_str());
         return e;
       },
       [](HWND h) { return static_cast<int>(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0)); }},
      {"rich edit",
       [](HWND parent) {
         HWND r = Make(RICHEDIT_CLASS, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, parent);
         SetWindowText(r, Lines().c_str());
         SendMessage(r, WM_VSCROLL, SB_TOP, 0);  // the caret's end scrolled into view
         return r;
       },
       [](HWND h) { return static_cast<int>(SendMessage(h, EM_GETFIRSTVISIBLELINE, 0, 0)); }},
      {"tree view",
       [](HWND parent) {
         // No WS_VSCROLL is asked for here or for the list view; the tests expect these two to add
         // the bar themselves.
         HWND t = Make(WC_TREEVIEW, TVS_HASLINES, parent);
         // Handles from an earlier tree are worthless once its window is destroyed.
         TreeItems().clear();
         for (int i = 0; i < kRows; ++i) {
           std::string text = "item " + std::to_string(i);
           TVINSERTSTRUCT in{};
           in.hParent = TVI_ROOT;
           in.hInsertAfter = TVI_LAST;
           in.item.mask = TVIF_TEXT;
           in.item.pszText = text.data();
           TreeItems().push_back(reinterpret_cast<HTREEITEM>(SendMessage(t, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in))));
         }
         return t;
       },
       [](HWND h) {
         auto first = reinterpret_cast<HTREEITEM>(SendMessage(h, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
         auto& items = TreeItems();
         // A handle that is not found gives 50, which none of the tests expects, so it shows as a
         // failure.
         return static_cast<int>(std::find(items.begin(), items.end(), first) - items.begin());
       }},
      {"list view",
       [](HWND parent) {
         HWND lv = Make(WC_LISTVIEW, LVS_REPORT, parent);
         char title[] = "Name";
         // A report view shows its rows in columns, so one has to exist before the rows go in.
         LVCOLUMN column{LVCF_WIDTH | LVCF_TEXT, 0, 150, title, 0, 0};
         SendMessage(lv, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
         for (int i = 0; i < kRows; ++i) {
           std::string text = "row " + std::to_string(i);
           LVITEM item{};
           item.mask = LVIF_TEXT;
           item.iItem = i;
           item.pszText = text.data();
           SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
         }
         return lv;
       },
       [](HWND h) { return static_cast<int>(SendMessage(h, LVM_GETTOPINDEX, 0, 0)); }},
  };
  return all;
}

class Scrolling : public RecordingFixture {
 protected:
  // A press held for ms of the platform clock, then let go.
  void Hold(POINT at, DWORD ms) {
    // Steps and release are queued before the press, because the release has to arrive while the
    // press is still being handled. Time is cut into steps of 10 and rounded up: 25 gives three
    // steps, and 0 gives none, which is a plain click.
    for (DWORD t = 0; t < ms; t += 10) desktop_->Script([] { platform::AdvanceClock(10); });
    desktop_->Script([at] { platform::InjectMouseButton(platform::MouseButton::Left, false, at); });
    desktop_->Press(at);
  }
  // The vertical bar beside the client area, on the screen.
  RECT Bar(HWND hwnd) {
    // The client area leaves the bar out, so the bar begins at the client's right edge. The result
    // is meaningful only while the bar is shown.
    RECT c;
    GetClientRect(hwnd, &c);
    POINT a = Screen(hwnd, c.right, 0), b = Screen(hwnd, c.right, c.bottom);
    return RECT{a.x, a.y, a.x + GetSystemMetrics(SM_CXVSCROLL), b.y};
  }
  static SCROLLINFO Info(HWND hwnd) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, SB_VERT, &info);
    return info;
  }
};

// Each input on each control: where the control's first row ends, and the
// bar showing the same.
TEST_F(Scrolling, WheelAndBarMoveEachControlAndTheBarFollows) {
  enum class Input { WheelDown, WheelUpAtTop, DownArrow, PageDown, ThumbToTheEnd, HeldDownArrow };
  struct Case {
    const char* what;
    Input input;
  };
  const Case cases[] = {{"a wheel notch towards the user", Input::WheelDown},
                        {"a wheel notch away at the top", Input::WheelUpAtTop},
                        {"a click on the down arrow", Input::DownArrow},
                        {"a click on the track below the thumb", Input::PageDown},
                        {"the thumb dragged past the end", Input::ThumbToTheEnd},
                        {"the down arrow held for two repeats", Input::HeldDownArrow}};
  for (const Scroller& s : Scrollers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ", " + c.what);
      // A fresh control for each case starts at row 0, so the expected rows do not depend on the
      // case before.
      HWND hwnd = s.make(top_);
      ASSERT_TRUE(hwnd);
      desktop_->Pump();
      ASSERT_TRUE(GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL);
      SCROLLINFO before = Info(hwnd);
      // The highest first row that still fills the page. With nMax 49 and a page of 10 it is 40,
      // showing rows 40 to 49.
      int page = static_cast<int>(before.nPage), last = before.nMax - page + 1;
      // With a page of one row, a page step could not be told from a line step.
      ASSERT_GT(page, 1);
      ASSERT_EQ(before.nMax, kRows - 1);
      RECT bar = Bar(hwnd);
      int x = (bar.left + bar.right) / 2;
      int want = 0;
      switch (c.input) {
        case Input::WheelDown:
          // Wheel messages go to the window with the focus, so it is set first.
          SetFocus(hwnd);
          desktop_->Wheel(Centre(hwnd), -1);
          want = 3;
          break;
        case Input::WheelUpAtTop:
          SetFocus(hwnd);
          desktop_->Wheel(Centre(hwnd), 1);
          // Already at the top, so the position must stay at 0 and not go negative.
          want = 0;
          break;
        case Input::DownArrow:
          // Eight pixels up from the bottom is the middle of the 16-pixel down arrow.
          Hold(POINT{x, bar.bottom - 8}, 0);
          want = 1;
          break;
        case Input::PageDown:
          // Twenty pixels up is just above the arrow, on the track. The thumb is at the top, so
          // this counts as below it.
          Hold(POINT{x, bar.bottom - 20}, 0);
          want = page;
          break;
        case Input::ThumbToTheEnd: {
          // Track height without the two arrows, shared in the ratio of page to rows, and at least
          // 8. A bar 160 high with a page of 10 gives 128 * 10 / 50 = 25, so the grab point is 16
          // + 12 = 28 below the top.
          int thumb = std::max(8, (bar.bottom - bar.top - 32) * page / kRows);
          POINT grab{x, bar.top + 16 + thumb / 2};
          // The drag ends 100 pixels below the bar, so the position must be held at the last full
          // page.
          desktop_->Drag(grab, POINT{x, bar.bottom + 100}, 5);
          want = last;
          break;
        }
        case Input::HeldDownArrow:
          // The press itself moves one row, the end of the first delay another, and the two
          // repeats one each: 4 in all.
          Hold(POINT{x, bar.bottom - 8}, platform::kScrollFirstDelay + 2 * platform::kScrollRepeat);
          want = 4;
          break;
      }
      EXPECT_EQ(s.first(hwnd), want);
      EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), want);
      DestroyWindow(hwnd);
      desktop_->Pump();
    }
  }
}

// A list that fits takes its bar away; one that does not shows it.
TEST_F(Scrolling, AListShowsItsBarOnlyWhenItsRowsDoNotFit) {
  HWND lb = Make("ListBox", WS_VSCROLL, top_);
  SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
  // The list box drops the style bit itself when its rows fit, although it was created with it.
  EXPECT_FALSE(GetWindowLong(lb, GWL_STYLE) & WS_VSCROLL);
  for (int i = 0; i < kRows; ++i) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("more"));
  EXPECT_TRUE(GetWindowLong(lb, GWL_STYLE) & WS_VSCROLL);
  RECT client;
  GetClientRect(lb, &client);
  // The bar takes its width from the client area, and there is no border to allow for.
  EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_FALSE(GetWindowLong(lb, GWL_STYLE) & WS_VSCROLL);
}

// A multi-line edit keeps its bar, greyed while the text fits.
TEST_F(Scrolling, AnEditKeepsItsBarGreyedWhileItsTextFits) {
  HWND e = Make("Edit", ES_MULTILINE | WS_VSCROLL, top_);
  SetWindowText(e, "short");
  desktop_->Pump();
  EXPECT_TRUE(GetWindowLong(e, GWL_STYLE) & WS_VSCROLL);
  RECT bar = Bar(e);
  // Clicks where the down arrow is; a greyed bar must not move the text.
  Hold(POINT{(bar.left + bar.right) / 2, bar.bottom - 8}, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// The opened list of a combo box scrolls by the wheel and by its own bar,
// and stays open.
TEST_F(Scrolling, AnOpenedComboListScrollsByWheelAndBar) {
  HWND combo = Child("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, RECT{10, 10, 160, 160}, 7);
  for (int i = 0; i < kRows; ++i) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("entry " + std::to_string(i)).c_str()));
  desktop_->Click(Centre(combo));
  // The dropped list is a window of its own, with its own bar and position.
  HWND list = platform::ctl::ComboState(combo).list;
  ASSERT_TRUE(list);
  ASSERT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
  desktop_->Wheel(Centre(list), -1);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 3);
  RECT bar = Bar(list);
  Hold(POINT{(bar.left + bar.right) / 2, bar.bottom - 8}, 0);
  // One row further than the three from the wheel.
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 4);
  EXPECT_TRUE(platform::ctl::ComboState(combo).dropped);
  // Scrolling must not choose an entry, so there is still no selection.
  EXPECT_EQ(platform::ctl::ComboState(combo).current, -1);
}

// The texts a control drew in its last paint.
std::vector<std::string> TextsPainted(HWND hwnd) {
  std::vector<std::string> texts;
  // Keeps the text-drawing calls that have text, in the order they were painted; fills and lines
  // are passed over.
  for (const platform::gdi::PaintEntry& e : platform::LastPaint(hwnd))
    if ((e.primitive == "DrawText" || e.primitive == "TextOut") && !e.text.empty()) texts.push_back(e.text);
  return texts;
}

// A one-row step of each control draws the one row (line) it uncovers.
TEST_F(Scrolling, AOneRowStepDrawsTheUncoveredRowOnly) {
  for (const Scroller& s : Scrollers()) {
    SCOPED_TRACE(s.name);
    HWND hwnd = s.make(top_);
    desktop_->Pump();
    // Read before the step: with a page of 10, rows 0 to 9 are in full view, so the step uncovers
    // row 10, whose number equals nPage.
    SCROLLINFO info = Info(hwnd);
    SendMessage(hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
    // Paints at once, so that the last paint is the one caused by this step.
    UpdateWindow(hwnd);
    std::vector<std::string> texts = TextsPainted(hwnd);
    ASSERT_GE(texts.size(), 1u);
    EXPECT_LE(texts.size(), 2u);  // the new row, and the one cut by the bottom edge
    EXPECT_NE(texts[0].find(std::to_string(static_cast<int>(info.nPage))), std::string::npos) << texts[0];
    DestroyWindow(hwnd);
    desktop_->Pump();
  }
}

// The rows an owner-drawn list asks its parent to draw.
class ListPainting : public Scrolling {
 protected:
  HWND TenRowList() {
    HWND lb = Child("ListBox", "", LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL, RECT{10, 10, 210, 170}, 3);
    // Owner-drawn without LBS_HASSTRINGS, so the last argument is stored as the item's data and is
    // not a pointer to text.
    for (int i = 0; i < 100; ++i) SendMessage(lb, LB_ADDSTRING, 0, i);
    height_ = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
    // Exactly ten rows high, so no row is cut by the bottom edge and the lists of drawn rows are
    // exact.
    SetWindowPos(lb, nullptr, 0, 0, 200, 10 * height_, SWP_NOMOVE | SWP_NOZORDER);
    desktop_->Pump();
    // Forgets the drawing done while the list was set up, so the tests count from here.
    recorder_.drawn.clear();
    return lb;
  }
  std::vector<UINT> Drawn() {
    std::vector<UINT> ids;
    for (const DRAWITEMSTRUCT& d : recorder_.drawn) ids.push_back(d.itemID);
    // Sorted so that the order of painting does not matter. Duplicates stay in, so a row drawn
    // twice fails the comparison.
    std::sort(ids.begin(), ids.end());
    recorder_.drawn.clear();
    return ids;
  }
  int height_ = 0;
};

TEST_F(ListPainting, AOneRowScrollPaintsTheNewRowOnly) {
  HWND lb = TenRowList();
  SendMessage(lb, WM_VSCROLL, SB_LINEDOWN, 0);
  UpdateWindow(lb);
  EXPECT_EQ(Drawn(), (std::vector<UINT>{10}));
  for (const platform::gdi::PaintEntry& e : desktop_->LastPaint(lb)) {
    // Everything painted has to lie in the strip of the tenth row, from 9 to 10 row heights; the
    // other rows are moved and not drawn again.
    EXPECT_GE(e.rect.top, 9 * height_) << e.primitive;
    EXPECT_LE(e.rect.bottom, 10 * height_) << e.primitive;
  }
  SendMessage(lb, WM_VSCROLL, SB_LINEUP, 0);
  UpdateWindow(lb);
  EXPECT_EQ(Drawn(), (std::vector<UINT>{0}));
  // A wheel notch: the three rows it uncovers.
  SetFocus(lb);
  desktop_->Wheel(Centre(lb), -1);
  // The list was back at row 0, showing 0 to 9. Three rows down it shows 3 to 12, so 10, 11 and 12
  // are new.
  EXPECT_EQ(Drawn(), (std::vector<UINT>{10, 11, 12}));
}

TEST_F(ListPainting, ASelectionChangeRepaintsTheTwoRowsThatChanged) {
  HWND lb = TenRowList();
  SendMessage(lb, LB_SETCURSEL, 2, 0);
  desktop_->Pump();
  // Drops the drawing caused by selecting row 2, leaving just what the click causes.
  recorder_.drawn.clear();
  // Half a row height past the top of row 7 hits its middle.
  desktop_->Click(Screen(lb, 20, 7 * height_ + height_ / 2));
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 7);
  // Row 2 loses the highlight and row 7 gains it.
  EXPECT_EQ(Drawn(), (std::vector<UINT>{2, 7}));
}

}  // namespace
