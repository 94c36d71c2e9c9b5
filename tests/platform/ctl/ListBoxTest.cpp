#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ctl/ListBoxRows.h"
#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "ControlFixture.h"

namespace {

// The parent of every list of these tests: it notes the notifications and
// lets each test answer the owner messages.
struct Parent {
  std::vector<int> commands;  // WM_COMMAND codes
  std::vector<UINT> drawn;    // WM_DRAWITEM item ids
  int compares = 0;
  std::function<LRESULT(const COMPAREITEMSTRUCT&)> compare;
  std::function<UINT(const MEASUREITEMSTRUCT&)> measure;
  LRESULT vkeyAnswer = -1;
  LRESULT charAnswer = -1;
  std::vector<WPARAM> vkeys, chars;
};
Parent* g_parent = nullptr;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Parent& p = *g_parent;
  switch (message) {
    case WM_COMMAND: p.commands.push_back(HIWORD(wParam)); return 0;
    case WM_COMPAREITEM:
      ++p.compares;
      return p.compare ? p.compare(*reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)) : 0;
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (p.measure) m->itemHeight = p.measure(*m);
      return TRUE;
    }
    case WM_DRAWITEM: p.drawn.push_back(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->itemID); return TRUE;
    case WM_VKEYTOITEM: p.vkeys.push_back(wParam); return p.vkeyAnswer;
    case WM_CHARTOITEM: p.chars.push_back(wParam); return p.charAnswer;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

class ListBoxes : public ControlFixture {
 protected:
  void SetUp() override {
    g_parent = &parent_;
    Start("CtlTestParent", ParentProc);
  }
  void TearDown() override {
    ControlFixture::TearDown();
    g_parent = nullptr;
  }
  // A list of 200 x height pixels at (10, 10) of the parent.
  HWND List(DWORD style, int height = 160) {
    HWND lb = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, height, top_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(77)), nullptr, nullptr);
    SendMessage(lb, LB_SETITEMHEIGHT, 0, 16);
    return lb;
  }
  LRESULT Add(HWND lb, LPCSTR text) { return SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
  LRESULT AddData(HWND lb, ULONG_PTR data) { return SendMessage(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(data)); }
  std::vector<ULONG_PTR> Data(HWND lb) {
    std::vector<ULONG_PTR> out;
    for (const auto& row : platform::ctl::ListRows(lb)) out.push_back(row.data);
    return out;
  }

  Parent parent_;
};

TEST_F(ListBoxes, SortedTextsInsertWithoutRegardToCase) {
  HWND lb = List(LBS_SORT | LBS_NOTIFY);
  for (const char* t : {"pear", "Apple", "banana", "apple"}) Add(lb, t);
  std::vector<std::string> texts;
  for (const auto& row : platform::ctl::ListRows(lb)) texts.push_back(row.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Apple", "apple", "banana", "pear"}));
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("BANANA")), 2);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("pe")), 3);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("zz")), LB_ERR);
}

// A comparator that answers "less" for every pair is inconsistent; the
// binary search still gives one order, the same every time, with at most
// log2(n) + 1 questions per row.
TEST_F(ListBoxes, ComparatorAnsweringLessForEveryPairInsertsDeterministically) {
  parent_.compare = [](const COMPAREITEMSTRUCT& c) {
    EXPECT_EQ(c.CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(c.itemID1, static_cast<UINT>(-1));
    return LRESULT{-1};
  };
  std::vector<std::vector<ULONG_PTR>> orders;
  for (int round = 0; round < 2; ++round) {
    HWND lb = List(LBS_SORT | LBS_OWNERDRAWFIXED);
    parent_.compares = 0;
    for (ULONG_PTR d = 1; d <= 100; ++d) AddData(lb, d);
    EXPECT_LE(parent_.compares, 100 * 8);
    orders.push_back(Data(lb));
    DestroyWindow(lb);
  }
  ASSERT_EQ(orders[0].size(), 100u);
  EXPECT_EQ(orders[0], orders[1]);
  EXPECT_EQ(orders[0].front(), 100u);  // each row went before all others
  EXPECT_EQ(orders[0].back(), 1u);
}

TEST_F(ListBoxes, OwnerDrawnSortedByDataThroughCompareItem) {
  parent_.compare = [](const COMPAREITEMSTRUCT& c) {
    return LRESULT{c.itemData1 < c.itemData2 ? -1 : c.itemData1 > c.itemData2 ? 1 : 0};
  };
  HWND lb = List(LBS_SORT | LBS_OWNERDRAWFIXED);
  for (ULONG_PTR d : {50u, 10u, 40u, 20u, 30u}) AddData(lb, d);
  EXPECT_EQ(Data(lb), (std::vector<ULONG_PTR>{10, 20, 30, 40, 50}));
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 30);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 40), 3);
  // The data read without a message is what LB_GETITEMDATA answers.
  for (int row : {-1, 0, 2, 4, 5})
    EXPECT_EQ(platform::ctl::ListBoxRowData(lb, row), SendMessage(lb, LB_GETITEMDATA, static_cast<WPARAM>(row), 0))
        << row;
  EXPECT_EQ(platform::ctl::ListBoxRowData(lb, 5), LB_ERR);
  EXPECT_EQ(platform::ctl::ListBoxRowData(nullptr, 0), LB_ERR);
}

// An owner that sorts its rows itself finds a row's place with one walk down
// the list's rows: the place LB_ADDSTRING's own comparisons give (after the
// equal rows), reading about log2 n rows, not log2 n lookups by position.
TEST_F(ListBoxes, SortedPlaceOfARowIsFoundByOneWalkDownTheRows) {
  parent_.compare = [](const COMPAREITEMSTRUCT& c) {
    return LRESULT{c.itemData1 / 10 < c.itemData2 / 10 ? -1 : c.itemData1 / 10 > c.itemData2 / 10 ? 1 : 0};
  };
  HWND lb = List(LBS_SORT | LBS_OWNERDRAWFIXED);
  auto before = [](void*, ULONG_PTR a, ULONG_PTR b) { return a / 10 < b / 10; };
  platform::ctl::ListBoxWork& work = platform::ctl::ListBoxWorkDone();
  constexpr int kRows = 4000;
  long long visits = 0;
  for (int i = 0; i < kRows; ++i) {
    const ULONG_PTR d = static_cast<ULONG_PTR>((i * 7919) % 20000 + 1);
    const long long visitedBefore = work.visited;
    const LRESULT at = platform::ctl::ListBoxSortedRow(lb, d, before, nullptr);
    visits += work.visited - visitedBefore;
    ASSERT_EQ(AddData(lb, d), at) << i;
  }
  EXPECT_LT(static_cast<double>(visits) / kRows, 3 * std::log2(kRows));
  EXPECT_EQ(platform::ctl::ListBoxSortedRow(nullptr, 1, before, nullptr), LB_ERR);
  EXPECT_EQ(platform::ctl::ListBoxSortedRow(lb, 30000, before, nullptr), kRows);
}

TEST_F(ListBoxes, VariableRowsAreMeasuredAtInsertionAndLaidOutByHeight) {
  std::vector<UINT> measured;
  parent_.measure = [&](const MEASUREITEMSTRUCT& m) {
    measured.push_back(static_cast<UINT>(m.itemData));
    return static_cast<UINT>(m.itemData);
  };
  HWND lb = List(LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT, 60);
  for (ULONG_PTR h : {10u, 20u, 30u, 40u}) AddData(lb, h);
  EXPECT_EQ(measured, (std::vector<UINT>{10, 20, 30, 40}));
  RECT r;
  ASSERT_EQ(SendMessage(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 3, 0), 40);
  InvalidateRect(lb, nullptr, TRUE);
  parent_.drawn.clear();
  desktop_->Pump();
  EXPECT_EQ(parent_.drawn, (std::vector<UINT>{0, 1, 2}));  // the fourth starts below the client area
  EXPECT_EQ(SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 35)), 2);
}

// The parent's answer to WM_VKEYTOITEM: -2 does all itself, -1 leaves the
// default move from the caret, an index makes the move from that row.
TEST_F(ListBoxes, VKeyToItemAnswersTable) {
  struct Case {
    LRESULT answer;
    UINT key;
    int caretAfter;
  } cases[] = {{-2, VK_DOWN, 2}, {-1, VK_DOWN, 3}, {5, VK_DOWN, 6}, {-1, VK_HOME, 0}, {-2, VK_END, 2}, {-1, VK_END, 9}};
  for (const Case& c : cases) {
    HWND lb = List(LBS_WANTKEYBOARDINPUT | LBS_NOTIFY);
    for (int i = 0; i < 10; ++i) Add(lb, ("row " + std::to_string(i)).c_str());
    SendMessage(lb, LB_SETCURSEL, 2, 0);
    SetFocus(lb);
    parent_.vkeyAnswer = c.answer;
    parent_.vkeys.clear();
    desktop_->Key(c.key);
    ASSERT_EQ(parent_.vkeys.size(), 1u) << c.answer;
    EXPECT_EQ(LOWORD(parent_.vkeys[0]), c.key);
    EXPECT_EQ(HIWORD(parent_.vkeys[0]), 2);  // the caret before the key
    EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), c.caretAfter) << c.answer << " " << c.key;
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), c.caretAfter);
    DestroyWindow(lb);
  }
}

// Lists without texts ask WM_CHARTOITEM; lists with texts look the
// character up as a prefix and never ask.
TEST_F(ListBoxes, CharToItemAnswersTable) {
  struct Case {
    DWORD style;
    LRESULT answer;
    int selAfter;
    size_t asked;
  } cases[] = {
      {LBS_OWNERDRAWFIXED, -2, 1, 1},
      {LBS_OWNERDRAWFIXED, -1, 1, 1},
      {LBS_OWNERDRAWFIXED, 4, 4, 1},
      {LBS_OWNERDRAWFIXED, 99, 1, 1},  // out of range: ignored
      {LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 4, 3, 0},
      {0, -2, 3, 0},
  };
  for (const Case& c : cases) {
    HWND lb = List(LBS_WANTKEYBOARDINPUT | c.style);
    for (const char* t : {"alpha", "beta", "gamma", "delta", "epsilon"}) {
      if (c.style & LBS_HASSTRINGS || !(c.style & LBS_OWNERDRAWFIXED)) {
        Add(lb, t);
      } else {
        AddData(lb, static_cast<ULONG_PTR>(t[0]));
      }
    }
    SendMessage(lb, LB_SETCURSEL, 1, 0);
    SetFocus(lb);
    parent_.charAnswer = c.answer;
    parent_.chars.clear();
    desktop_->Type("d");
    EXPECT_EQ(parent_.chars.size(), c.asked) << c.style << " " << c.answer;
    if (c.asked && !parent_.chars.empty()) {
      EXPECT_EQ(LOWORD(parent_.chars[0]), 'd');
    }
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), c.selAfter) << c.style << " " << c.answer;
    DestroyWindow(lb);
  }
}

TEST_F(ListBoxes, OutOfRangeIndexesAnswerErrorAndTouchNothing) {
  HWND lb = List(LBS_NOTIFY);
  Add(lb, "one");
  Add(lb, "two");
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  RECT r{1, 2, 3, 4};
  for (WPARAM bad : {static_cast<WPARAM>(-1), WPARAM{2}, WPARAM{1000}, static_cast<WPARAM>(-5)}) {
    EXPECT_EQ(SendMessage(lb, LB_GETTEXT, bad, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, bad, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, bad, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SETITEMDATA, bad, 5), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, bad, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMRECT, bad, reinterpret_cast<LPARAM>(&r)), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, bad, 0), LB_ERR);
    EXPECT_EQ(platform::ctl::ListBoxText(lb, static_cast<int>(bad), buffer, sizeof buffer), LB_ERR);
  }
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 3, reinterpret_cast<LPARAM>("far")), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 7, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(buffer[0], '\0');  // ListBoxText terminates even on error
  EXPECT_EQ(buffer[1], 'x');
}

TEST_F(ListBoxes, TextCopiedOutIsBoundedAtACharacterBoundary) {
  HWND lb = List(0);
  Add(lb, "h\xC3\xA9llo w\xC3\xB6rld");  // é and ö are two bytes each
  struct Case {
    int size;
    std::string want;
  } cases[] = {{1, ""}, {2, "h"}, {3, "h"}, {4, "h\xC3\xA9"}, {5, "h\xC3\xA9l"}, {64, "h\xC3\xA9llo w\xC3\xB6rld"}};
  for (const Case& c : cases) {
    char buffer[80];
    std::memset(buffer, 'x', sizeof buffer);
    int n = platform::ctl::ListBoxText(lb, 0, buffer, c.size);
    EXPECT_EQ(std::string(buffer), c.want) << c.size;
    EXPECT_EQ(n, static_cast<int>(c.want.size()));
    EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer of " << c.size;
  }
}

TEST_F(ListBoxes, ClicksSelectAndNotify) {
  HWND lb = List(LBS_NOTIFY);
  for (int i = 0; i < 5; ++i) Add(lb, ("row " + std::to_string(i)).c_str());
  desktop_->Pump();
  parent_.commands.clear();
  desktop_->Click(Screen(lb, 20, 16 * 3 + 4));
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(GetFocus(), lb);
  EXPECT_EQ(parent_.commands, (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
  desktop_->Advance(1000);
  parent_.commands.clear();
  desktop_->DoubleClick(Screen(lb, 20, 16 + 4));
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
  EXPECT_NE(std::find(parent_.commands.begin(), parent_.commands.end(), LBN_DBLCLK), parent_.commands.end());
}

TEST_F(ListBoxes, ExtendedSelectionWithShiftAndControl) {
  HWND lb = List(LBS_EXTENDEDSEL | LBS_NOTIFY);
  for (int i = 0; i < 8; ++i) Add(lb, ("row " + std::to_string(i)).c_str());
  desktop_->Pump();
  desktop_->Click(Screen(lb, 20, 16 * 1 + 4));
  desktop_->Key(VK_DOWN, {VK_SHIFT});
  desktop_->Key(VK_DOWN, {VK_SHIFT});
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 3);
  int items[8] = {};
  ASSERT_EQ(SendMessage(lb, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(items)), 3);
  EXPECT_EQ(items[0], 1);
  EXPECT_EQ(items[2], 3);
  // Room for one only: one written.
  int one[2] = {-7, -7};
  EXPECT_EQ(SendMessage(lb, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(one)), 1);
  EXPECT_EQ(one[1], -7);
  desktop_->Key(VK_DOWN);
  EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), 4);
}

TEST_F(ListBoxes, ScrollingKeepsTheCaretInViewAndStopsAtTheEnd) {
  HWND lb = List(LBS_NOINTEGRALHEIGHT, 80);  // five rows of 16
  for (int i = 0; i < 20; ++i) Add(lb, ("row " + std::to_string(i)).c_str());
  SendMessage(lb, LB_SETCURSEL, 12, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 8);
  SendMessage(lb, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 15);
  SendMessage(lb, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 15);
  SendMessage(lb, WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 10);
  SendMessage(lb, LB_SETTOPINDEX, 0, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListBoxes, ItemFromPointScrollsWhenDraggedPastTheEdge) {
  HWND lb = List(LBS_NOINTEGRALHEIGHT, 80);
  for (int i = 0; i < 20; ++i) Add(lb, ("row " + std::to_string(i)).c_str());
  desktop_->Pump();
  EXPECT_EQ(LBItemFromPt(lb, Screen(lb, 20, 16 * 2 + 3), FALSE), 2);
  POINT below = Screen(lb, 20, 100);
  EXPECT_EQ(LBItemFromPt(lb, below, FALSE), -1);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0);
  desktop_->Advance(250);
  EXPECT_EQ(LBItemFromPt(lb, below, TRUE), -1);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 1);
  EXPECT_EQ(LBItemFromPt(lb, below, TRUE), -1);  // too soon for another row
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 1);
  desktop_->Advance(250);
  LBItemFromPt(lb, below, TRUE);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 2);
  EXPECT_EQ(LBItemFromPt(lb, Screen(lb, 20, 3), FALSE), 2);
}

TEST_F(ListBoxes, DeletingOwnerRowsTellsTheParent) {
  HWND lb = List(LBS_OWNERDRAWFIXED);
  for (ULONG_PTR d = 1; d <= 3; ++d) AddData(lb, d);
  SendMessage(lb, LB_SETCURSEL, 2, 0);
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);  // the selection moves with its row
  EXPECT_EQ(Data(lb), (std::vector<ULONG_PTR>{2, 3}));
  SendMessage(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
}

// A long list of data rows, built by inserting each row in its middle: the
// rows land where a flat array would put them, yet each insertion relinks a
// few rows of the list's tree (about log2 n) rather than moving the half of
// the list after it; a row is found by its data reading that row alone, and
// the rows after a deletion are found where they now are.
TEST_F(ListBoxes, LongListsInsertInTheMiddleAndFindRowsWithoutWalkingThem) {
  HWND lb = List(LBS_OWNERDRAWFIXED);
  constexpr int kRows = 10000;
  std::vector<ULONG_PTR> model;
  platform::ctl::ListBoxWork& work = platform::ctl::ListBoxWorkDone();
  const long long movedBefore = work.moved;
  for (int i = 0; i < kRows; ++i) {
    const int at = i / 2;
    ASSERT_EQ(SendMessage(lb, LB_INSERTSTRING, at, static_cast<LPARAM>(i + 1)), at);
    model.insert(model.begin() + at, static_cast<ULONG_PTR>(i + 1));
  }
  const double perInsert = static_cast<double>(work.moved - movedBefore) / kRows;
  EXPECT_LT(perInsert, 6 * std::log2(kRows)) << "a flat array moves " << kRows / 4 << " rows an insertion";
  ASSERT_EQ(Data(lb), model);
  for (int row : {0, 1, kRows / 2, kRows - 1}) {
    const long long visitedBefore = work.visited;
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), static_cast<LPARAM>(model[row])), row);
    EXPECT_EQ(work.visited - visitedBefore, 1) << row;
  }
  ASSERT_EQ(SendMessage(lb, LB_DELETESTRING, 10, 0), kRows - 1);
  model.erase(model.begin() + 10);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), static_cast<LPARAM>(model[10])), 10);
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), static_cast<LPARAM>(kRows + 1)), LB_ERR);
}

// A row that comes or goes repaints the rows shown from its place down, all
// of them when it is above the top row (which stays by index), and nothing
// when it is past the page: a long list filled row by row repaints a page.
TEST_F(ListBoxes, ARowComingOrGoingRepaintsTheShownRowsFromItsPlaceDown) {
  HWND lb = List(LBS_OWNERDRAWFIXED);  // 10 rows of 16 px
  for (ULONG_PTR d = 1; d <= 30; ++d) SendMessage(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1), static_cast<LPARAM>(d));
  RECT client;
  GetClientRect(lb, &client);
  struct Case {
    const char* what;
    int top;
    UINT message;
    int row;
    LONG dueFrom;  // -1: nothing due
  } cases[] = {{"insert on the page", 0, LB_INSERTSTRING, 3, 48},   {"insert past the page", 0, LB_INSERTSTRING, 20, -1},
               {"insert at the top row", 5, LB_INSERTSTRING, 5, 0}, {"insert above the top", 5, LB_INSERTSTRING, 2, 0},
               {"delete on the page", 0, LB_DELETESTRING, 4, 64},   {"delete past the page", 0, LB_DELETESTRING, 25, -1},
               {"delete above the top", 5, LB_DELETESTRING, 1, 0}};
  for (const Case& c : cases) {
    SendMessage(lb, LB_SETTOPINDEX, static_cast<WPARAM>(c.top), 0);
    ValidateRect(lb, nullptr);
    SendMessage(lb, c.message, static_cast<WPARAM>(c.row), 99);
    RECT due{};
    const bool any = GetUpdateRect(lb, &due, FALSE) != FALSE;
    EXPECT_EQ(any, c.dueFrom >= 0) << c.what;
    if (!any || c.dueFrom < 0) continue;
    EXPECT_EQ(due.top, c.dueFrom) << c.what;
    EXPECT_EQ(due.bottom, client.bottom) << c.what;
    EXPECT_EQ(due.right, client.right) << c.what;
  }
}

// A paint looks at the rows its update area reaches and at no others:
// one row changed in a long scrolled list draws that row, looked at alone,
// fixed and variable rows alike; the whole area draws the rows shown.
TEST_F(ListBoxes, APaintLooksOnlyAtTheRowsItsUpdateAreaReaches) {
  for (DWORD style : {DWORD{LBS_OWNERDRAWFIXED}, DWORD{LBS_OWNERDRAWVARIABLE}}) {
    parent_.measure = [](const MEASUREITEMSTRUCT& m) { return 12 + (m.itemID % 3) * 4; };  // 12, 16, 20 px
    HWND lb = List(style);
    for (ULONG_PTR d = 1; d <= 1000; ++d) AddData(lb, d);
    SendMessage(lb, LB_SETTOPINDEX, 500, 0);
    desktop_->Pump();
    platform::ctl::ListBoxWork& work = platform::ctl::ListBoxWorkDone();
    for (int row : {500, 503, 507}) {
      RECT r{};
      ASSERT_EQ(SendMessage(lb, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)), LB_OKAY);
      parent_.drawn.clear();
      const long long before = work.painted;
      InvalidateRect(lb, &r, FALSE);
      desktop_->Pump();
      EXPECT_EQ(parent_.drawn, std::vector<UINT>{static_cast<UINT>(row)}) << style << " " << row;
      EXPECT_EQ(work.painted - before, 1) << style << " " << row;
    }
    parent_.drawn.clear();
    const long long before = work.painted;
    InvalidateRect(lb, nullptr, FALSE);
    desktop_->Pump();
    ASSERT_FALSE(parent_.drawn.empty());
    EXPECT_EQ(parent_.drawn.front(), 500u);
    EXPECT_EQ(work.painted - before, static_cast<long long>(parent_.drawn.size())) << style;
    EXPECT_LE(parent_.drawn.size(), 160u / 12 + 1) << style;
    DestroyWindow(lb);
    parent_.measure = nullptr;
  }
}

// Rows of the same data, and data changed after the insertion: a search
// from a row finds the next row of that data after it, wrapping to the top,
// as a walk over the rows would.
TEST_F(ListBoxes, FindingDataStartsAfterTheGivenRowAndWraps) {
  HWND lb = List(LBS_OWNERDRAWFIXED);
  for (ULONG_PTR d : {7, 3, 7, 5, 7}) AddData(lb, d);
  SendMessage(lb, LB_SETITEMDATA, 3, 7);  // 7 3 7 7 7
  SendMessage(lb, LB_SETITEMDATA, 0, 9);  // 9 3 7 7 7
  struct Case {
    int start;
    ULONG_PTR data;
    LRESULT row;
  } cases[] = {{-1, 7, 2}, {2, 7, 3}, {4, 7, 2}, {1, 9, 0}, {-1, 3, 1}, {1, 3, 1}, {-1, 5, LB_ERR}, {9, 9, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(c.start), static_cast<LPARAM>(c.data)), c.row)
        << c.start << " " << c.data;
}

// A row as tall as its owner measures it, also past 255 pixels (a long
// message in a log at 192 dpi); a height the low word cannot give is refused.
TEST_F(ListBoxes, TallRowsKeepTheHeightTheirOwnerGives) {
  parent_.measure = [](const MEASUREITEMSTRUCT& m) { return static_cast<UINT>(m.itemData); };
  HWND lb = List(LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT, 100);
  for (ULONG_PTR height : {20u, 600u, 40u}) AddData(lb, height);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 1, 0), 600);
  RECT r{};
  ASSERT_EQ(SendMessage(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
  EXPECT_EQ(r.bottom - r.top, 600);
  EXPECT_EQ(SendMessage(lb, LB_SETITEMHEIGHT, 2, MAKELPARAM(400, 0)), LB_OKAY);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 2, 0), 400);
  EXPECT_EQ(SendMessage(lb, LB_SETITEMHEIGHT, 2, MAKELPARAM(40000, 0)), LB_ERR);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 2, 0), 400);
}

// Rows of their own heights: the rectangles, the row under a point and the
// scrolling that brings a far row into view agree with the heights summed
// row by row, also after heights change and rows go.
TEST_F(ListBoxes, VariableRowsPlaceAndScrollByTheirSummedHeights) {
  parent_.measure = [](const MEASUREITEMSTRUCT& m) { return static_cast<UINT>(10 + m.itemData % 7); };
  HWND lb = List(LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT, 100);
  std::vector<int> heights;
  for (ULONG_PTR d = 1; d <= 60; ++d) {
    AddData(lb, d);
    heights.push_back(static_cast<int>(10 + d % 7));
  }
  SendMessage(lb, LB_SETITEMHEIGHT, 5, MAKELPARAM(30, 0));
  heights[5] = 30;
  SendMessage(lb, LB_DELETESTRING, 8, 0);
  heights.erase(heights.begin() + 8);
  SendMessage(lb, LB_SETCURSEL, 40, 0);
  const int top = static_cast<int>(SendMessage(lb, LB_GETTOPINDEX, 0, 0));
  // The first top whose page ends at or below row 40's bottom.
  int bottom = 0, above = 0, want = 0;
  for (int i = 0; i <= 40; ++i) bottom += heights[i];
  while (bottom - above > 100) above += heights[want++];
  EXPECT_EQ(top, want);
  int y = 0;
  for (int i = top; i < top + 4; ++i) {
    RECT r{};
    ASSERT_EQ(SendMessage(lb, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
    EXPECT_EQ(r.top, y) << i;
    EXPECT_EQ(r.bottom, y + heights[i]) << i;
    EXPECT_EQ(LOWORD(SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, y + heights[i] - 1))), i);
    y += heights[i];
  }
}

TEST(Utf8Prefix, NeverCutsInsideACharacter) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀
  struct Case {
    size_t limit, want;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {9, 6}, {10, 10}, {50, 10}};
  for (const Case& c : cases) EXPECT_EQ(platform::ctl::Utf8Prefix(text, c.limit), c.want) << c.limit;
  // A character cut off at the end is left out.
  for (const Case& c : cases) EXPECT_EQ(platform::ctl::Utf8Complete(text.substr(0, c.limit)), c.want) << c.limit;
}

}  // namespace
