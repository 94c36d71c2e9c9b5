/*
 * Drives the list view and its header through window messages and simulated input, then checks
 * both the control's answers and what its parent window hears. ParentProc writes incoming
 * notifications and drawing requests into the Parent that g_parent points at, and takes its
 * replies from the same object. The ListViews fixture owns that Parent, builds a three-column
 * report list and fills it with rows. A typical test sets up rows, pumps the desktop, clears the
 * record, acts, and compares the recorded codes with an exact sequence.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ctl/WinListView.h"
#include "ControlFixture.h"

namespace {

// The parent of the lists: notes every WM_NOTIFY (code and sender), answers
// the text callbacks with "r<row>c<subitem>" unless a test says otherwise,
// and lets tests answer the rest.
struct Parent {
  // LVN_GETDISPINFO never lands here: ParentProc answers it and returns first. The exact sequences
  // the tests compare therefore don't depend on how often a text was asked for.
  std::vector<UINT> codes;
  std::vector<HWND> from;
  std::vector<NMLISTVIEW> lists;   // copies of the list view notifications
  std::vector<NMHEADER> headers;   // copies of the header notifications
  std::vector<int> headerWidthsSeen;  // the header's own width at each HDN_ENDTRACK
  // When set, this replaces the default "r<row>c<subitem>" answer completely, for requests without
  // LVIF_TEXT as well.
  std::function<void(NMLVDISPINFO&)> dispInfo;
  // Supplies the return value for notifications other than LVN_GETDISPINFO; unset, the parent
  // answers 0. A nonzero answer to codes such as LVN_ITEMCHANGING or HDN_BEGINTRACK refuses the
  // action.
  std::function<LRESULT(UINT code)> answer;
  std::vector<DRAWITEMSTRUCT> drawn;
  UINT measuredType = 0;
  // Zero leaves the height the control proposed in WM_MEASUREITEM untouched.
  UINT rowHeight = 0;
};
// ParentProc dereferences this without a check, so it has to point at a live Parent for as long as
// a window with that procedure can receive messages.
Parent* g_parent = nullptr;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Parent& p = *g_parent;
  switch (message) {
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // Text requests are served before anything is recorded, because they come whenever the list
      // needs a text and not as a result of one user action.
      if (header->code == LVN_GETDISPINFO) {
        auto& info = *reinterpret_cast<NMLVDISPINFO*>(lParam);
        if (p.dispInfo) {
          p.dispInfo(info);
        } else if (info.item.mask & LVIF_TEXT) {
          std::string s = "r" + std::to_string(info.item.iItem) + "c" + std::to_string(info.item.iSubItem);
          std::strncpy(info.item.pszText, s.c_str(), static_cast<size_t>(info.item.cchTextMax));
        }
        return 0;
      }
      p.codes.push_back(header->code);
      p.from.push_back(header->hwndFrom);
      // Notification codes are unsigned values counting down from their group's first code, so a
      // group is a range below LVN_FIRST. NM_ codes such as NM_CLICK lie above it and are left
      // out, which is why indexes into lists differ from indexes into codes.
      if (header->code <= LVN_FIRST && header->code > LVN_FIRST - 50) p.lists.push_back(*reinterpret_cast<NMLISTVIEW*>(lParam));
      if (header->code <= HDN_FIRST && header->code > HDN_FIRST - 20) {
        auto& n = *reinterpret_cast<NMHEADER*>(lParam);
        p.headers.push_back(n);
        // The width has to be read here, inside the notification: once the handler returns, the
        // header goes on to apply the new width and the old one is gone.
        if (header->code == HDN_ENDTRACK) p.headerWidthsSeen.push_back(platform::ctl::HeaderWidths(header->hwndFrom)[0]);
      }
      return p.answer ? p.answer(header->code) : 0;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      p.measuredType = m->CtlType;
      if (p.rowHeight) m->itemHeight = p.rowHeight;
      return TRUE;
    }
    // The struct is copied, but its device context is only good while the message is handled;
    // tests should look at the plain values such as itemID, itemState and rcItem.
    case WM_DRAWITEM: p.drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam)); return TRUE;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

class ListViews : public ControlFixture {
 protected:
  void SetUp() override {
    // Set before Start, because messages may reach ParentProc while the parent window is being
    // created.
    g_parent = &parent_;
    Start("ListViewTestParent", ParentProc);
  }
  void TearDown() override {
    // The base class tears down first, so messages sent while windows are destroyed still find a
    // Parent behind g_parent.
    ControlFixture::TearDown();
    g_parent = nullptr;
  }
  // A report list of 300 x height at (10, 10) with columns of 100, 80, 60.
  HWND List(DWORD style = 0, int height = 200) {
    HWND lv = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 10, 10, 300, height, top_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(1014)), nullptr, nullptr);
    const char* names[] = {"From", "Subject", "Date"};
    int widths[] = {100, 80, 60};
    for (int c = 0; c < 3; ++c) {
      LVCOLUMN col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | (c ? LVCF_SUBITEM : 0);
      col.pszText = const_cast<LPSTR>(names[c]);
      col.cx = widths[c];
      col.iSubItem = c;
      // EXPECT rather than ASSERT, since ASSERT returns without a value and can't be used in a
      // function that returns a window. The message answers the new column's index, so 0, 1 and 2
      // in turn.
      EXPECT_EQ(SendMessage(lv, LVM_INSERTCOLUMN, c, reinterpret_cast<LPARAM>(&col)), c);
    }
    return lv;
  }
  // Appends a row with callback texts in every column and the given data.
  int AddCallbackRow(HWND lv, LPARAM data) {
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    // Inserting at the current count appends: with two rows present, the new one gets index 2.
    item.iItem = static_cast<int>(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = LPSTR_TEXTCALLBACK;
    item.lParam = data;
    int at = static_cast<int>(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
    // LVM_INSERTITEM fills only the first column, so the other two cells need a message each to
    // become callback texts.
    for (int sub = 1; sub < 3; ++sub) {
      LVITEM cell{};
      cell.iSubItem = sub;
      cell.pszText = LPSTR_TEXTCALLBACK;
      SendMessage(lv, LVM_SETITEMTEXT, at, reinterpret_cast<LPARAM>(&cell));
    }
    return at;
  }
  // Adds a row with a fixed text and returns the index it really got. The requested index 1 << 20
  // lies far past the end, so an unsorted list appends the row; a list with a sorting style places
  // it by its text instead.
  int AddRow(HWND lv, const char* text, LPARAM data = 0) {
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 1 << 20;
    item.pszText = const_cast<LPSTR>(text);
    item.lParam = data;
    return static_cast<int>(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
  }
  // Returns only the selected and focused bits of row i.
  UINT State(HWND lv, int i) {
    return static_cast<UINT>(SendMessage(lv, LVM_GETITEMSTATE, i, LVIS_SELECTED | LVIS_FOCUSED));
  }
  // Collects the rows' data values from top to bottom, which makes the order after a sort easy to
  // compare.
  std::vector<LPARAM> Data(HWND lv) {
    std::vector<LPARAM> out;
    for (const auto& row : platform::ctl::ListViewRows(lv)) out.push_back(row.data);
    return out;
  }
  // The point in the list's client area of row i (below the header).
  POINT RowPoint(HWND lv, int i, int x = 20) {
    // The left field carries the LVIR_ code into the message, which then overwrites it with the
    // real coordinate. The same convention is used wherever LVM_GETITEMRECT is sent.
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessage(lv, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    return Screen(lv, x, (r.top + r.bottom) / 2);
  }
  // Forgets the recorded notifications and drawings. The replies (answer, dispInfo, rowHeight)
  // stay in force, and so do measuredType and headerWidthsSeen.
  void Clear() {
    parent_.codes.clear();
    parent_.from.clear();
    parent_.lists.clear();
    parent_.headers.clear();
    parent_.drawn.clear();
  }

  Parent parent_;
};

// Small pictures grow with the screen's resolution as the text does: at
// 192 dpi a 16-pixel picture takes 32 pixels, and its row makes room for it.
TEST_F(ListViews, SmallPicturesDoubleAt192Dpi) {
  HDC screen = GetDC(nullptr);
  HBITMAP square = CreateCompatibleBitmap(screen, 16, 16);
  HDC mem = CreateCompatibleDC(screen);
  auto old = SelectObject(mem, square);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 16, 16};
  FillRect(mem, &all, red);
  DeleteObject(red);
  // The bitmap must be out of the memory DC before ImageList_Add reads it, as a bitmap still
  // selected into a DC can't be used there.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  ASSERT_EQ(ImageList_Add(images, square, nullptr), 0);
  // The image list has taken its own copy of the pixels, so the source bitmap can go.
  DeleteObject(square);
  struct Case {
    int dpi;
    int picture;
  } cases[] = {{96, 16}, {192, 32}};
  for (const Case& c : cases) {
    // Set before the list is created, so that the whole list is built at this resolution.
    platform::SetDisplayDpi(c.dpi);
    HWND lv = List();
    SendMessage(lv, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.pszText = const_cast<LPSTR>("row");
    item.iImage = 0;
    ASSERT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), 0);
    // The pixels are read from the desktop below, so the list has to be painted first; the forced
    // repaint makes sure the row is drawn with its picture.
    desktop_->Pump();
    InvalidateRect(lv, nullptr, TRUE);
    UpdateWindow(lv);
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessage(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_GT(r.bottom - r.top, c.picture) << c.dpi;
    // The picture starts 2 pixels from the row's left edge. At 192 dpi it covers offsets 2 to 33,
    // so the last red pixel is probed at 33 and the point beyond it at 35; at 96 dpi the probes
    // are 17 and 19.
    POINT last = Screen(lv, r.left + 2 + c.picture - 1, r.top + c.picture - 1);
    POINT past = Screen(lv, r.left + 2 + c.picture + 1, r.top + c.picture / 2);
    EXPECT_EQ(desktop_->Pixel(last.x, last.y), RGB(255, 0, 0)) << c.dpi;
    EXPECT_NE(desktop_->Pixel(past.x, past.y), RGB(255, 0, 0)) << c.dpi;
    DestroyWindow(lv);
  }
  // The resolution is set through a global call and not per window, so it is put back for the
  // tests that follow.
  platform::SetDisplayDpi(96);
  ImageList_Destroy(images);
}

// Reads callback cells in two ways, through ListViewRows and through LVM_GETITEM, and expects the
// parent's answer for exactly the row and subitem asked.
TEST_F(ListViews, CallbackTextsAreAskedOfTheParentPerCell) {
  HWND lv = List();
  AddCallbackRow(lv, 11);
  AddCallbackRow(lv, 22);
  auto rows = platform::ctl::ListViewRows(lv);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].texts, (std::vector<std::string>{"r1c0", "r1c1", "r1c2"}));
  EXPECT_EQ(rows[1].data, 22);
  char buffer[32];
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = 0;
  item.iSubItem = 2;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  ASSERT_TRUE(SendMessage(lv, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(buffer, "r0c2");
  // The data belongs to the whole row, so it is delivered even though the request names subitem 2.
  EXPECT_EQ(item.lParam, 11);
}

// The parent may hand back a text of its own or fill the whole buffer
// without a terminator; the list reads neither past its end.
TEST_F(ListViews, CallbackAnswersAreReadOnlyWithinTheirBounds) {
  HWND lv = List();
  AddCallbackRow(lv, 1);
  // Static, so that the lambda below can reach it without a capture and the text stays alive after
  // the callback returns.
  static std::string own(10000, 'o');
  struct Case {
    const char* name;
    std::function<void(NMLVDISPINFO&)> answer;
    size_t length;
  } cases[] = {
      {"fills the buffer unterminated",
       [](NMLVDISPINFO& i) { std::memset(i.item.pszText, 'f', static_cast<size_t>(i.item.cchTextMax)); }, 260},
      {"own long text", [](NMLVDISPINFO& i) { i.item.pszText = own.data(); }, 4096},
      {"null text", [](NMLVDISPINFO& i) { i.item.pszText = nullptr; }, 0},
      {"callback again", [](NMLVDISPINFO& i) { i.item.pszText = LPSTR_TEXTCALLBACK; }, 0},
  };
  // The expected lengths show the limits: an unterminated answer ends at 260 characters, a text of
  // 10000 owned by the parent is cut to 4096, and a null pointer or a second LPSTR_TEXTCALLBACK
  // reads as empty.
  for (const Case& c : cases) {
    parent_.dispInfo = c.answer;
    EXPECT_EQ(platform::ctl::ListViewRows(lv)[0].texts[0].size(), c.length) << c.name;
  }
}

TEST_F(ListViews, OutOfRangeIndexesAnswerAnErrorAndTouchNothing) {
  HWND lv = List();
  AddRow(lv, "one", 1);
  AddRow(lv, "two", 2);
  auto header = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
  char buffer[16];
  // With two rows, 2 is the first index past the end. The value -1 is kept in the list although
  // some messages give it a meaning of its own.
  for (int bad : {-1, 2, 1000, -5}) {
    // Refilled in each round, because LVM_GETITEMTEXT below writes a terminator into the buffer
    // even when it fails.
    std::memset(buffer, 'x', sizeof buffer);
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    item.iItem = bad;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    RECT r{7, 7, 7, 7};
    EXPECT_FALSE(SendMessage(lv, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item))) << bad;
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_FALSE(SendMessage(lv, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item))) << bad;
    EXPECT_FALSE(SendMessage(lv, LVM_DELETEITEM, bad, 0)) << bad;
    EXPECT_FALSE(SendMessage(lv, LVM_GETITEMRECT, bad, reinterpret_cast<LPARAM>(&r))) << bad;
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMTEXT, bad, reinterpret_cast<LPARAM>(&item)), -1) << bad;
    EXPECT_EQ(buffer[0], '\0');  // the caller's buffer always ends terminated
    EXPECT_EQ(buffer[1], 'x');
    EXPECT_FALSE(SendMessage(lv, LVM_SETITEMTEXT, bad, reinterpret_cast<LPARAM>(&item))) << bad;
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMSTATE, bad, LVIS_SELECTED), 0) << bad;
    EXPECT_FALSE(SendMessage(lv, LVM_ENSUREVISIBLE, bad, 0)) << bad;
    // For these messages -1 is a valid argument: it addresses all rows in LVM_SETITEMSTATE and
    // means "start before the first row" in the two searches.
    if (bad != -1) {
      EXPECT_FALSE(SendMessage(lv, LVM_SETITEMSTATE, bad, reinterpret_cast<LPARAM>(&item))) << bad;
      EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, bad, LVNI_ALL), -1) << bad;
      EXPECT_EQ(SendMessage(lv, LVM_FINDITEM, bad, 0), -1) << bad;
    }
    // Maps the bad row to a bad column: -1 and 2 both give 3, 1000 gives 1001 and -5 gives -4.
    int column = bad == -1 ? 3 : bad + 1;  // columns 0..2 exist
    LVCOLUMN col{};
    col.mask = LVCF_WIDTH;
    EXPECT_FALSE(SendMessage(lv, LVM_GETCOLUMN, column, reinterpret_cast<LPARAM>(&col))) << bad;
    EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, column, 0), 0) << bad;
    EXPECT_FALSE(SendMessage(lv, LVM_SETCOLUMNWIDTH, column, 50)) << bad;
    EXPECT_FALSE(SendMessage(lv, LVM_DELETECOLUMN, column, 0)) << bad;
    HDITEM h{};
    h.mask = HDI_WIDTH;
    EXPECT_FALSE(SendMessage(header, HDM_GETITEM, column, reinterpret_cast<LPARAM>(&h))) << bad;
    EXPECT_FALSE(SendMessage(header, HDM_SETITEM, column, reinterpret_cast<LPARAM>(&h))) << bad;
  }
  LVITEM sub{};
  sub.mask = LVIF_TEXT;
  sub.iSubItem = 1;
  sub.pszText = const_cast<LPSTR>("x");
  // A row can only be inserted through subitem 0, so this is refused, as is a null item. The count
  // of 2 below proves that neither added a row.
  EXPECT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&sub)), -1);
  EXPECT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, 0), -1);
  EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_ALL), 0);
  EXPECT_EQ(SendMessage(lv, LVM_SORTITEMS, 0, 0), FALSE);
}

// Sizes count bytes and include the terminator. The accented letters take two bytes each, and a
// letter that doesn't fit whole is dropped.
TEST_F(ListViews, TextCopiedOutIsCutToTheBufferAtACharacterBoundary) {
  HWND lv = List();
  AddRow(lv, "h\xC3\xA9llo w\xC3\xB6rld");
  struct Case {
    // Size 3 leaves room for two text bytes, "h" and half of the next letter, so only "h" comes
    // back. Size 4 has room for the whole letter and gives three bytes.
    int size;
    std::string want;
  } cases[] = {{1, ""}, {2, "h"}, {3, "h"}, {4, "h\xC3\xA9"}, {64, "h\xC3\xA9llo w\xC3\xB6rld"}};
  for (const Case& c : cases) {
    char buffer[80];
    std::memset(buffer, 'x', sizeof buffer);
    LVITEM item{};
    item.pszText = buffer;
    item.cchTextMax = c.size;
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&item)), static_cast<LRESULT>(c.want.size()));
    EXPECT_EQ(std::string(buffer), c.want) << c.size;
    // The byte just after the declared size acts as a sentinel. The array of 80 is larger than the
    // biggest declared size of 64, so this index stays inside it.
    EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer of " << c.size;
    std::memset(buffer, 'x', sizeof buffer);
    item.mask = LVIF_TEXT;
    item.iItem = 0;
    ASSERT_TRUE(SendMessage(lv, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::string(buffer), c.want) << c.size;
    EXPECT_EQ(buffer[c.size], 'x');
  }
  char heading[5];
  std::memset(heading, 'x', sizeof heading);
  LVCOLUMN col{};
  col.mask = LVCF_TEXT;
  col.pszText = heading;
  col.cchTextMax = 4;
  ASSERT_TRUE(SendMessage(lv, LVM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&col)));
  // Four bytes hold three letters of "Subject" and the terminator; heading[4] is the sentinel.
  EXPECT_STREQ(heading, "Sub");
  EXPECT_EQ(heading[4], 'x');
}

// Clicks and keys, and the notifications the parent hears for each.
TEST_F(ListViews, ClicksAndKeysSelectAndNotify) {
  HWND lv = List();
  for (int i = 0; i < 6; ++i) AddRow(lv, ("row " + std::to_string(i)).c_str(), 100 + i);
  desktop_->Pump();
  // Inserting and painting may have notified the parent already, and the sequence below must hold
  // the click's notifications alone.
  Clear();
  desktop_->Click(RowPoint(lv, 2));
  EXPECT_EQ(GetFocus(), lv);
  EXPECT_EQ(State(lv, 2), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
  // Selection and focus are reported as separate changes, each with its own changing and changed
  // pair, after the focus arrives and before the click itself.
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{NM_SETFOCUS, LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING,
                                              LVN_ITEMCHANGED, NM_CLICK}));
  // Index 1 is the first LVN_ITEMCHANGED: NM_SETFOCUS isn't kept in lists, so index 0 is the
  // LVN_ITEMCHANGING before it.
  EXPECT_EQ(parent_.lists[1].iItem, 2);
  EXPECT_EQ(parent_.lists[1].uNewState, static_cast<UINT>(LVIS_SELECTED));
  EXPECT_EQ(parent_.lists[1].lParam, 102);

  // Each step starts from the selection and focus the previous one left, so their order matters.
  // The first Down moves from the clicked row 2 to 3, and the Shift steps then extend from 3.
  struct Step {
    std::function<void()> input;
    std::vector<int> selected;
    int focused;
  } steps[] = {
      {[&] { desktop_->Key(VK_DOWN); }, {3}, 3},
      {[&] { desktop_->Key(VK_DOWN, {VK_SHIFT}); }, {3, 4}, 4},
      {[&] { desktop_->Key(VK_END, {VK_SHIFT}); }, {3, 4, 5}, 5},
      {[&] { desktop_->Key(VK_HOME); }, {0}, 0},
      {[&] { desktop_->Press(RowPoint(lv, 4)); desktop_->Release(RowPoint(lv, 4)); }, {4}, 4},
      {[&] { desktop_->Key(VK_UP, {VK_CONTROL}); }, {4}, 3},  // the focus moves alone
      {[&] { desktop_->Key(VK_SPACE, {VK_CONTROL}); }, {3, 4}, 3},
  };
  for (size_t s = 0; s < std::size(steps); ++s) {
    steps[s].input();
    std::vector<int> selected;
    // Walks the selection by passing each found row back as the starting point: for rows 3 and 4
    // the answers are 3, 4 and then -1, which ends the loop.
    for (int i = -1; (i = static_cast<int>(SendMessage(lv, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;) selected.push_back(i);
    EXPECT_EQ(selected, steps[s].selected) << "step " << s;
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), steps[s].focused) << "step " << s;
  }
  EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0), 2);
  Clear();
  // Keeps the coming double click apart from the earlier press on row 4.
  desktop_->Advance(1000);
  desktop_->DoubleClick(RowPoint(lv, 1));
  EXPECT_NE(std::find(parent_.codes.begin(), parent_.codes.end(), NM_DBLCLK), parent_.codes.end());
  Clear();
  desktop_->Click(RowPoint(lv, 0), platform::MouseButton::Right);
  ASSERT_FALSE(parent_.codes.empty());
  // Only the last code is checked, since the right click may bring selection changes before
  // NM_RCLICK.
  EXPECT_EQ(parent_.codes.back(), NM_RCLICK);
}

// Selecting row 3 must silently release row 1. A refused change must then leave row 3 selected and
// send no LVN_ITEMCHANGED.
TEST_F(ListViews, ASingleSelectionListKeepsOneRowAndTheParentMayRefuseAChange) {
  HWND lv = List(LVS_SINGLESEL);
  for (int i = 0; i < 4; ++i) AddRow(lv, "row", i);
  LVITEM state{};
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  SendMessage(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
  SendMessage(lv, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&state));
  EXPECT_EQ(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
  // Answering TRUE to LVN_ITEMCHANGING forbids the change. It is installed only now, so that the
  // two selections above go through.
  parent_.answer = [](UINT code) { return LRESULT{code == LVN_ITEMCHANGING}; };
  Clear();
  SendMessage(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
  EXPECT_EQ(std::count(parent_.codes.begin(), parent_.codes.end(), LVN_ITEMCHANGED), 0);
}

// The owner-drawn report list that the application draws itself: measured
// with the list view's type, drawn row by row with its data, and drawn
// again without the focus state once another window has the focus.
TEST_F(ListViews, OwnerDrawnRowsAreMeasuredAndDrawnWithTheirStates) {
  // Has to be set before the list exists, because the row height is asked for while the control is
  // being created.
  parent_.rowHeight = 20;
  // The height is 104: 24 for the heading and 80 for four full rows of 20, which
  // LVM_GETCOUNTPERPAGE confirms below.
  HWND lv = List(LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, 24 + 20 * 4);
  EXPECT_EQ(parent_.measuredType, static_cast<UINT>(ODT_LISTVIEW));
  for (int i = 0; i < 10; ++i) AddCallbackRow(lv, 500 + i);
  EXPECT_EQ(SendMessage(lv, LVM_GETCOUNTPERPAGE, 0, 0), 4);
  desktop_->Pump();
  Clear();
  desktop_->Click(RowPoint(lv, 1));
  desktop_->Pump();
  ASSERT_FALSE(parent_.drawn.empty());
  // Returns the last drawing of a row, since a row can be painted more than once and only the
  // final state counts. A row that wasn't drawn gives a zeroed struct.
  auto drawnRow = [&](UINT id) {
    DRAWITEMSTRUCT last{};
    for (const auto& d : parent_.drawn) {
      if (d.itemID == id) last = d;
    }
    return last;
  };
  EXPECT_EQ(drawnRow(1).itemState & (ODS_SELECTED | ODS_FOCUS), static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
  EXPECT_EQ(drawnRow(1).itemData, 501u);
  EXPECT_EQ(drawnRow(1).rcItem.bottom - drawnRow(1).rcItem.top, 20);
  EXPECT_EQ(drawnRow(1).CtlType, static_cast<UINT>(ODT_LISTVIEW));
  Clear();
  SetFocus(top_);
  desktop_->Pump();
  // Losing the focus changes no item state, so no LVN_ITEMCHANGED is expected. The row is still
  // drawn as selected because of LVS_SHOWSELALWAYS.
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{NM_KILLFOCUS}));
  EXPECT_EQ(drawnRow(1).itemState & (ODS_SELECTED | ODS_FOCUS), static_cast<UINT>(ODS_SELECTED));
  Clear();
  SendMessage(lv, LVM_ENSUREVISIBLE, 9, FALSE);
  // FALSE asks for the whole row to be visible. With four rows to a page, row 9 ends up last, so
  // the top row is 9 - 4 + 1 = 6.
  EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), 6);
  desktop_->Pump();
  std::vector<UINT> ids;
  for (const auto& d : parent_.drawn) ids.push_back(d.itemID);
  // Demands that the four visible rows are drawn once each, from top to bottom.
  EXPECT_EQ(ids, (std::vector<UINT>{6, 7, 8, 9}));
}

// Dragging a divider: the owner hears the start, the moves and the end
// (with the new width, while the header still holds the old one), then the
// change; the heading's click becomes a column click.
TEST_F(ListViews, HeaderDragsAndClicksReachTheOwner) {
  HWND lv = List();
  AddRow(lv, "x");
  auto header = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
  ASSERT_TRUE(header);
  desktop_->Pump();
  Clear();
  // The divider of the first column sits at its width, 100, so dragging it 40 to the right makes
  // the column 140 wide.
  desktop_->Drag(Screen(header, 100, 5), Screen(header, 140, 5));
  // The four HDN_TRACK entries stand for the moves that Drag makes on its way; a change to the
  // number of its steps changes this list.
  std::vector<UINT> wanted = {HDN_BEGINTRACK, HDN_TRACK, HDN_TRACK, HDN_TRACK, HDN_TRACK, HDN_ENDTRACK, HDN_ITEMCHANGING,
                              HDN_ITEMCHANGED};
  EXPECT_EQ(parent_.codes, wanted);
  for (HWND f : parent_.from) EXPECT_EQ(f, header);
  ASSERT_EQ(parent_.headerWidthsSeen.size(), 1u);
  EXPECT_EQ(parent_.headerWidthsSeen[0], 100);
  EXPECT_EQ(platform::ctl::HeaderWidths(header), (std::vector<int>{140, 80, 60}));
  EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, 0, 0), 140);
  // For LVM_GETSUBITEMRECT the top field carries the subitem in, next to the LVIR_ code in left.
  // Column 1 has to start where the widened column 0 ends.
  RECT cell{LVIR_BOUNDS, 1, 0, 0};
  ASSERT_TRUE(SendMessage(lv, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)));
  EXPECT_EQ(cell.left, 140);

  // A refused start drags nothing.
  parent_.answer = [](UINT code) { return LRESULT{code == HDN_BEGINTRACK}; };
  Clear();
  // After the first drag the second divider is at 140 + 80 = 220.
  desktop_->Drag(Screen(header, 220, 5), Screen(header, 260, 5));
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{HDN_BEGINTRACK}));
  EXPECT_EQ(platform::ctl::HeaderWidths(header)[1], 80);
  // Without this the parent would go on refusing drags in the steps below.
  parent_.answer = nullptr;

  Clear();
  desktop_->Advance(1000);
  // 180 lies inside the second column, which now spans 140 to 220, so the column reported is 1.
  desktop_->Click(Screen(header, 180, 5));
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{HDN_ITEMCLICK, LVN_COLUMNCLICK}));
  EXPECT_EQ(parent_.lists.back().iSubItem, 1);
  Clear();
  desktop_->Advance(1000);
  // 140 is the divider after the first column, so this is a divider double click and not one on a
  // heading.
  desktop_->DoubleClick(Screen(header, 140, 5));
  EXPECT_NE(std::find(parent_.codes.begin(), parent_.codes.end(), HDN_DIVIDERDBLCLICK), parent_.codes.end());
  // A width set by message is told the same way.
  Clear();
  SendMessage(lv, LVM_SETCOLUMNWIDTH, 2, 75);
  EXPECT_EQ(parent_.codes, (std::vector<UINT>{HDN_ITEMCHANGING, HDN_ITEMCHANGED}));
  EXPECT_EQ(SendMessage(lv, LVM_GETCOLUMNWIDTH, 2, 0), 75);
}

// Compares instead of subtracting, because the difference of two LPARAM values may not fit in an
// int. The third argument is the value passed as wParam of LVM_SORTITEMS; nonzero turns the order
// round.
int CALLBACK ByData(LPARAM a, LPARAM b, LPARAM descending) {
  int order = a < b ? -1 : a > b ? 1 : 0;
  return descending ? -order : order;
}
// This and AlwaysBefore contradict themselves when a pair is swapped, so they test that the sort
// ends and loses no row whatever the comparison says.
int CALLBACK AlwaysAfter(LPARAM, LPARAM, LPARAM) { return 1; }
int CALLBACK AlwaysBefore(LPARAM, LPARAM, LPARAM) { return -1; }

TEST_F(ListViews, SortingTakesAnyComparisonAndKeepsStatesWithTheirRows) {
  HWND lv = List();
  for (LPARAM d : {30, 10, 50, 20, 40}) AddRow(lv, "r", d);
  LVITEM state{};
  // The selection goes to index 2, the row with data 50, which serves as the marker to follow
  // through the sorts.
  state.stateMask = state.state = LVIS_SELECTED;
  SendMessage(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));  // data 50
  struct Case {
    PFNLVCOMPARE compare;
    LPARAM value;
    std::vector<LPARAM> want;
  } cases[] = {
      {ByData, 0, {10, 20, 30, 40, 50}},
      {ByData, 1, {50, 40, 30, 20, 10}},
      {AlwaysAfter, 0, {50, 40, 30, 20, 10}},  // rows answering 1 for every pair keep their order
  };
  // Each case sorts what the one before left. That is why AlwaysAfter expects 50 down to 10: it
  // keeps the descending order of the second case.
  for (const Case& c : cases) {
    ASSERT_TRUE(SendMessage(lv, LVM_SORTITEMS, static_cast<WPARAM>(c.value), reinterpret_cast<LPARAM>(c.compare)));
    EXPECT_EQ(Data(lv), c.want);
    // Finds the marked row by its data and expects the selection at the same index: 4 after the
    // ascending sort, 0 after the other two.
    LVFINDINFO find{};
    find.flags = LVFI_PARAM;
    find.lParam = 50;
    int at = static_cast<int>(SendMessage(lv, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), at);
  }
  // An inconsistent comparison still gives one order, every time, with
  // every row kept.
  std::vector<LPARAM> first;
  // Both rounds insert the same 45 rows in the same order, so a difference in the results could
  // only come from the sort. The test fixes no particular order, only that it repeats.
  for (int round = 0; round < 2; ++round) {
    SendMessage(lv, LVM_DELETEALLITEMS, 0, 0);
    for (LPARAM d = 0; d < 45; ++d) AddRow(lv, "more", 100 + d);
    SendMessage(lv, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(AlwaysBefore));
    auto order = Data(lv);
    EXPECT_EQ(order.size(), 45u);
    if (round == 0) first = order;
    else EXPECT_EQ(order, first);
  }
}

// The parent's reply to LVN_DELETEALLITEMS decides what follows: FALSE brings one LVN_DELETEITEM
// for each of the three rows, TRUE suppresses them. The rows are gone either way.
TEST_F(ListViews, DeletingAllRowsTellsTheParentOnceOrPerRow) {
  HWND lv = List();
  struct Case {
    LRESULT answer;
    size_t perRow;
  } cases[] = {{FALSE, 3}, {TRUE, 0}};
  for (const Case& c : cases) {
    for (LPARAM d : {1, 2, 3}) AddRow(lv, "r", d);
    parent_.answer = [&](UINT code) { return code == LVN_DELETEALLITEMS ? c.answer : 0; };
    Clear();
    ASSERT_TRUE(SendMessage(lv, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(std::count(parent_.codes.begin(), parent_.codes.end(), LVN_DELETEALLITEMS), 1);
    EXPECT_EQ(static_cast<size_t>(std::count(parent_.codes.begin(), parent_.codes.end(), LVN_DELETEITEM)), c.perRow);
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 0);
  }
  AddRow(lv, "r", 9);
  Clear();
  ASSERT_TRUE(SendMessage(lv, LVM_DELETEITEM, 0, 0));
  ASSERT_EQ(parent_.lists.size(), 1u);
  // The notification still carries the row's data, which lets an owner release what it refers to.
  EXPECT_EQ(parent_.lists[0].lParam, 9);
}

TEST_F(ListViews, PressAndMoveBeginsADragOfTheRow) {
  HWND lv = List();
  for (LPARAM d : {1, 2, 3}) AddRow(lv, "r", d);
  desktop_->Pump();
  Clear();
  POINT from = RowPoint(lv, 1);
  // Thirty pixels each way is well past the small movement that still counts as a click. However
  // many moves follow, the drag may be announced only once.
  desktop_->Drag(from, POINT{from.x + 30, from.y + 30});
  auto it = std::find(parent_.codes.begin(), parent_.codes.end(), LVN_BEGINDRAG);
  ASSERT_NE(it, parent_.codes.end());
  EXPECT_EQ(std::count(parent_.codes.begin(), parent_.codes.end(), LVN_BEGINDRAG), 1);
  // The press may select the row first, so LVN_BEGINDRAG is looked for as the last list view
  // notification rather than the only one.
  EXPECT_EQ(parent_.lists.back().iItem, 1);
  EXPECT_EQ(parent_.lists.back().lParam, 2);
}

// AddRow asks for a place at the end, but the sorting style overrides that and puts the rows in
// text order.
TEST_F(ListViews, SortedStylesInsertByText) {
  HWND lv = List(LVS_SORTASCENDING);
  for (const char* t : {"pear", "Apple", "banana"}) AddRow(lv, t);
  std::vector<std::string> texts;
  for (const auto& row : platform::ctl::ListViewRows(lv)) texts.push_back(row.texts[0]);
  EXPECT_EQ(texts, (std::vector<std::string>{"Apple", "banana", "pear"}));
  LVFINDINFO find{};
  find.flags = LVFI_STRING | LVFI_PARTIAL;
  // Matches "banana" at index 1: the partial search compares only the beginning of the text and
  // ignores case.
  find.psz = "BAN";
  EXPECT_EQ(SendMessage(lv, LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 1);
}

}  // namespace
