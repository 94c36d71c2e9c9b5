// How the controls look on the headless screen: pixels at known places of
// radio buttons, sunken client edges, list rows and tree lines.
#include <gtest/gtest.h>

#include <string>

#include "ControlFixture.h"
#include "platform/ctl/WinRichEdit.h"
#include "platform/ctl/WinTreeView.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/res/ResourceTables.h"

namespace {

class Look : public ControlFixture {
 protected:
  void SetUp() override { Start("LookParent", DefWindowProc); }
  HWND Make(const char* cls, DWORD style, DWORD ex, int x, int y, int cx, int cy, const char* text = "") {
    HWND w = CreateWindowEx(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, top_, nullptr, nullptr, nullptr);
    desktop_->Pump();
    return w;
  }
  // A pixel of the window, from its top-left corner (frame included).
  COLORREF At(HWND w, int x, int y) const {
    RECT r;
    GetWindowRect(w, &r);
    return desktop_->Pixel(r.left + x, r.top + y);
  }
  // A pixel of the window's client area.
  COLORREF Client(HWND w, int x, int y) const {
    POINT p{x, y};
    ClientToScreen(w, &p);
    return desktop_->Pixel(p.x, p.y);
  }
};

// The two rings of EDGE_SUNKEN: shadow over dark shadow at the top and
// left, highlight over light at the bottom and right; the client area is
// two pixels in from each side.
void ExpectSunkenEdge(const Look& look, HWND w, const char* what) {
  (void)look;
  RECT r, c;
  GetWindowRect(w, &r);
  GetClientRect(w, &c);
  const int cx = r.right - r.left, cy = r.bottom - r.top;
  EXPECT_EQ(c.right, cx - 4) << what;
  EXPECT_EQ(c.bottom, cy - 4) << what;
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  EXPECT_EQ(origin.x - r.left, 2) << what;
  EXPECT_EQ(origin.y - r.top, 2) << what;
}

struct EdgeCase {
  const char* what;
  const char* className;
  DWORD style;
};

const EdgeCase kEdged[] = {
    {"list box", "ListBox", 0},
    {"edit", "Edit", 0},
    {"tree view", WC_TREEVIEW, 0},
    {"rich edit", RICHEDIT_CLASS, ES_MULTILINE},
};

TEST_F(Look, AClientEdgeIsTheTwoPixelSunkenEdgeInTheSystemColours) {
  int y = 10;
  for (const EdgeCase& e : kEdged) {
    HWND w = Make(e.className, e.style, WS_EX_CLIENTEDGE, 10, y, 120, 60);
    y += 70;
    ExpectSunkenEdge(*this, w, e.what);
    EXPECT_EQ(At(w, 0, 20), GetSysColor(COLOR_3DSHADOW)) << e.what;
    EXPECT_EQ(At(w, 1, 20), GetSysColor(COLOR_3DDKSHADOW)) << e.what;
    EXPECT_EQ(At(w, 20, 0), GetSysColor(COLOR_3DSHADOW)) << e.what;
    EXPECT_EQ(At(w, 20, 1), GetSysColor(COLOR_3DDKSHADOW)) << e.what;
    EXPECT_EQ(At(w, 119, 20), GetSysColor(COLOR_3DHIGHLIGHT)) << e.what;
    EXPECT_EQ(At(w, 118, 20), GetSysColor(COLOR_3DLIGHT)) << e.what;
    EXPECT_EQ(At(w, 20, 59), GetSysColor(COLOR_3DHIGHLIGHT)) << e.what;
    EXPECT_EQ(At(w, 20, 58), GetSysColor(COLOR_3DLIGHT)) << e.what;
  }
}

// A dialog has the three-dimensional look: the bordered controls of its
// template stand in the sunken edge, not in a flat black line.
TEST_F(Look, BorderedControlsOfADialogStandInTheSunkenEdge) {
  std::vector<platform::res::DialogItem> items;
  UINT id = 100;
  short y = 4;
  for (const EdgeCase& e : kEdged) {
    items.push_back({e.className, "", 0, id++, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_BORDER | e.style), 0, 4, y, 80, 24});
    y += 30;
  }
  platform::res::DialogTemplate t{0, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 100, 130, "Edges", nullptr, 8,
                                  0, 0, items.data(), static_cast<unsigned>(items.size()), "look"};
  HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  desktop_->Pump();
  id = 100;
  for (const EdgeCase& e : kEdged) {
    HWND w = GetDlgItem(dialog, static_cast<int>(id++));
    ASSERT_NE(w, nullptr) << e.what;
    EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_BORDER) << e.what;
    EXPECT_TRUE(GetWindowLong(w, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << e.what;
    ExpectSunkenEdge(*this, w, e.what);
    EXPECT_EQ(At(w, 0, 10), GetSysColor(COLOR_3DSHADOW)) << e.what;
    EXPECT_EQ(At(w, 1, 10), GetSysColor(COLOR_3DDKSHADOW)) << e.what;
  }
  DestroyWindow(dialog);
}

// Radio buttons are round, check boxes square: the corner of the 12-pixel
// circle shows the background, the middle of its top and left edges the
// shadow, of its bottom and right the highlight; a checked one has a dot.
TEST_F(Look, RadioButtonsAreRoundAndCheckBoxesSquare) {
  HWND radio = Make("Button", BS_AUTORADIOBUTTON, 0, 10, 10, 100, 13, "Radio");
  HWND check = Make("Button", BS_AUTOCHECKBOX, 0, 10, 30, 100, 13, "Check");
  const COLORREF face = GetSysColor(COLOR_3DFACE), shadow = GetSysColor(COLOR_3DSHADOW);
  EXPECT_EQ(Client(radio, 0, 0), face);
  EXPECT_EQ(Client(radio, 11, 11), face);
  EXPECT_EQ(Client(radio, 5, 0), shadow);
  EXPECT_EQ(Client(radio, 0, 5), shadow);
  EXPECT_EQ(Client(radio, 1, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(Client(radio, 6, 11), GetSysColor(COLOR_3DHIGHLIGHT));
  EXPECT_EQ(Client(radio, 11, 6), GetSysColor(COLOR_3DHIGHLIGHT));
  EXPECT_EQ(Client(radio, 5, 5), GetSysColor(COLOR_WINDOW));
  SendMessage(radio, BM_SETCHECK, BST_CHECKED, 0);
  desktop_->Pump();
  for (POINT dot : {POINT{5, 5}, POINT{6, 6}, POINT{4, 5}, POINT{7, 6}, POINT{5, 4}})
    EXPECT_EQ(Client(radio, dot.x, dot.y), GetSysColor(COLOR_BTNTEXT)) << dot.x << "," << dot.y;
  EXPECT_EQ(Client(radio, 4, 4), GetSysColor(COLOR_WINDOW));  // the dot is round too
  EXPECT_EQ(Client(check, 0, 0), shadow);
  EXPECT_EQ(Client(check, 12, 12), GetSysColor(COLOR_3DHIGHLIGHT));
}

// A list row's text keeps the item margin from the edge: the first two
// columns of the row are background, in a selected row too.
TEST_F(Look, ListTextKeepsTheItemMarginFromTheEdge) {
  HWND list = Make("ListBox", 0, WS_EX_CLIENTEDGE, 10, 10, 120, 60);
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("WWW"));
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("WWW"));
  SendMessage(list, LB_SETCURSEL, 1, 0);
  desktop_->Pump();
  RECT row0, row1;
  SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row0));
  SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row1));
  auto inked = [&](const RECT& row, int x, COLORREF back) {
    for (int y = row.top; y < row.bottom; ++y)
      if (Client(list, x, y) != back) return true;
    return false;
  };
  const COLORREF window = GetSysColor(COLOR_WINDOW), highlight = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_FALSE(inked(row0, 0, window));
  EXPECT_FALSE(inked(row0, 1, window));
  bool text = false;
  for (int x = 2; x < 8; ++x) text = text || inked(row0, x, window);
  EXPECT_TRUE(text);
  // The selected row is highlighted from the edge; its text keeps the margin.
  EXPECT_EQ(Client(list, 0, (row1.top + row1.bottom) / 2), highlight);
  RECT inner{row1.left, row1.top + 1, row1.right, row1.bottom - 1};  // inside the focus rectangle
  EXPECT_FALSE(inked(inner, 1, highlight));
}

// Tree lines (TVS_HASLINES) are dotted: from each item's column to its
// label, down its column to the next sibling, and through the rows of the
// children beside a parent that has a sibling after it; the buttons
// (TVS_HASBUTTONS) stand over the lines where they meet.
TEST_F(Look, TreeLinesAreDottedAndJoinSiblingsAndParents) {
  HWND tree = Make(WC_TREEVIEW, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 10, 10, 160, 120);
  auto insert = [&](HTREEITEM parent, const char* text) {
    TVINSERTSTRUCT in{};
    in.hParent = parent;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.item.pszText = const_cast<LPSTR>(text);
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&in)));
  };
  HTREEITEM friends = insert(TVI_ROOT, "Friends");
  insert(friends, "Alice");
  insert(friends, "Bob");
  insert(TVI_ROOT, "Work");
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(friends));
  desktop_->Pump();
  const int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
  RECT rows[4];
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  for (RECT& r : rows) {
    ASSERT_NE(item, nullptr);
    *reinterpret_cast<HTREEITEM*>(&r) = item;
    ASSERT_TRUE(SendMessage(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&r)));
    item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item)));
  }
  const COLORREF line = GetSysColor(COLOR_3DSHADOW), back = GetSysColor(COLOR_WINDOW);
  auto dotted = [&](int x0, int y0, int dx, int dy, int count) {
    int dots = 0, gaps = 0;
    for (int i = 0; i < count; ++i) {
      COLORREF c = Client(tree, x0 + i * dx, y0 + i * dy);
      bool dot = c == line;
      dots += dot;
      gaps += c == back;
      if (i > 0 && dot == (Client(tree, x0 + (i - 1) * dx, y0 + (i - 1) * dy) == line)) return false;
    }
    return dots > 0 && gaps > 0;
  };
  const int rootColumn = indent - indent / 2, childColumn = 2 * indent - indent / 2;
  auto mid = [](const RECT& r) { return (r.top + r.bottom) / 2; };
  // Alice's row: its own line across to the label and down to Bob; the
  // root column runs through it on to "Work".
  EXPECT_TRUE(dotted(childColumn + 1, mid(rows[1]), 1, 0, indent / 2 - 1)) << "Alice across";
  EXPECT_TRUE(dotted(childColumn, rows[1].top, 0, 1, rows[1].bottom - rows[1].top)) << "Alice down";
  EXPECT_TRUE(dotted(rootColumn, rows[1].top, 0, 1, rows[1].bottom - rows[1].top)) << "root column beside Alice";
  // Bob is the last child: its column stops at its middle.
  EXPECT_TRUE(dotted(childColumn, rows[2].top, 0, 1, mid(rows[2]) - rows[2].top)) << "Bob from above";
  for (int y = mid(rows[2]) + 1; y < rows[2].bottom; ++y) EXPECT_EQ(Client(tree, childColumn, y), back) << y;
  // "Work" is the last root item: the root column comes down to its middle
  // and stops.
  EXPECT_TRUE(dotted(rootColumn, rows[3].top, 0, 1, mid(rows[3]) - rows[3].top)) << "Work from above";
  for (int y = mid(rows[3]) + 1; y < rows[3].bottom; ++y) EXPECT_EQ(Client(tree, rootColumn, y), back) << y;
  // The button of "Friends" covers the lines where they meet: a grey frame
  // round the window colour and the minus sign.
  EXPECT_EQ(Client(tree, rootColumn - 4, mid(rows[0])), GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(Client(tree, rootColumn, mid(rows[0]) + 3), back);
  EXPECT_EQ(Client(tree, rootColumn, mid(rows[0])), GetSysColor(COLOR_WINDOWTEXT));
}

}  // namespace
