// The list box: rows of text or owner-drawn rows with item data, sorted
// insertion, single and extended selection, caret, scrolling by top row,
// keyboard (with the parent's WM_VKEYTOITEM / WM_CHARTOITEM answers) and
// mouse input.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/ListBoxRows.h"
#include "platform/ctl/WinControls.h"
#include "platform/wm/WinUpdateArea.h"
#include "platform/gdi/WinText.h"
#include "platform/kernel/WinClock.h"

namespace platform::ctl {
namespace {

using Row = ListBoxRow;

// The tallest row a list takes: a height fits the low word of a message's
// parameter. A row of a long text at a high resolution (a message in a log at
// 192 dpi) runs well past 255 pixels.
constexpr UINT kTallestRow = 32767;

// top, caret, anchor and cursel are row indices, so Insert, Delete and Reset adjust them along
// with the rows. A single selection list keeps its choice in cursel; a list with multiple or
// extended selection keeps it in the rows' selected flags.
struct ListBox : ControlBase {
  ListBoxRows rows;
  int top = 0;
  int caret = -1;
  // The fixed end of a range selected with shift.
  int anchor = -1;
  int cursel = -1;  // single selection
  // The height of a row in lists without LBS_OWNERDRAWVARIABLE; in variable lists, the height
  // offered to the parent when a row is measured.
  int itemHeight = 16;
  // Set from a button press until its release or the loss of the capture.
  bool tracking = false;
  bool bar = false;  // made with WS_VSCROLL: the list keeps its bar in step
  // Modifiers as this list saw their keys go down and up, so that a key is
  // read with the modifiers held when it was typed.
  bool shift = false;
  bool control = false;
  // The tick count of the last scroll by LBItemFromPt, which leaves at least 200 ms between two.
  DWORD lastAutoScroll = 0;
};

StateTable<ListBox>& Table() { return TableOf<ListBox>(); }

DWORD Style(HWND hwnd) { return WindowStyle(hwnd); }
bool OwnerDraw(DWORD s) { return (s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list without LBS_HASSTRINGS has no texts: the value given with a new row is its
// data, and searching and sorting go by data.
bool HasStrings(DWORD s) { return !OwnerDraw(s) || (s & LBS_HASSTRINGS); }
bool MultiSel(DWORD s) { return (s & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
int Count(const ListBox& lb) { return lb.rows.Count(); }
bool Valid(const ListBox& lb, WPARAM index) {
  return static_cast<int>(index) >= 0 && static_cast<int>(index) < Count(lb);
}

void Notify(HWND hwnd, int code) {
  // These three codes need LBS_NOTIFY. The focus notices go straight to NotifyParent and so are
  // sent without it.
  if (code == LBN_SELCHANGE || code == LBN_DBLCLK || code == LBN_SELCANCEL) {
    if (!(Style(hwnd) & LBS_NOTIFY)) return;
  }
  NotifyParent(hwnd, code);
}

bool Variable(HWND hwnd) { return (Style(hwnd) & LBS_OWNERDRAWVARIABLE) != 0; }

int RowHeight(HWND hwnd, const ListBox& lb, int i) {
  if (Variable(hwnd) && i >= 0 && i < Count(lb)) return lb.rows[i].height;
  return lb.itemHeight;
}

// The pixels from the first row's top to row i's (0 <= i <= Count).
long long Offset(HWND hwnd, const ListBox& lb, int i) {
  // The cast comes before the multiplication: 100,000 rows of 32,767 pixels make 3,276,700,000,
  // more than an int holds.
  return Variable(hwnd) ? lb.rows.HeightBefore(i) : static_cast<long long>(i) * lb.itemHeight;
}

// The row whose pixels hold y, counted from the first row's top; Count
// when y is past the last row.
int RowAtOffset(HWND hwnd, const ListBox& lb, long long y) {
  if (Variable(hwnd)) return lb.rows.RowAtHeight(y);
  if (y < 0) return 0;
  // With rows 16 high, y = 40 gives row 2. The cap at Count is what tells callers that y is past
  // the end.
  return static_cast<int>(std::min<long long>(Count(lb), y / std::max(1, lb.itemHeight)));
}

int ClientHeight(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r.bottom - r.top;
}

// Rows that fit wholly in the client area from the row first (at least 1).
int PageRowsFrom(HWND hwnd, const ListBox& lb, int first) {
  int n = 0;
  // The row that holds the page's lower edge is cut off and not counted. With 16 pixel rows, a
  // client height of 100 and first = 3, the edge is at 48 + 100 = 148, in row 9, so 9 - 3 = 6 rows
  // fit.
  if (first < Count(lb)) n = RowAtOffset(hwnd, lb, Offset(hwnd, lb, first) + ClientHeight(hwnd)) - first;
  if (n == 0 && Count(lb) > first) {
    // past the end: count as fixed rows
    n = std::max(1, ClientHeight(hwnd) / std::max(1, lb.itemHeight));
  }
  return std::max(1, n);
}

// The same from the top row.
int PageRows(HWND hwnd, const ListBox& lb) { return PageRowsFrom(hwnd, lb, lb.top); }

// The highest top row that still fills the client area.
int MaxTop(HWND hwnd, const ListBox& lb) {
  // The pixels that must lie above the page when the last row ends at its lower edge. For 100 rows
  // of 16 and a client height of 100 that is 1500; it falls inside row 93, which starts at 1488,
  // so the highest top is 94.
  const long long above = Offset(hwnd, lb, Count(lb)) - ClientHeight(hwnd);
  int i = 0;
  if (above > 0) {
    i = RowAtOffset(hwnd, lb, above);
    if (Offset(hwnd, lb, i) < above) ++i;
  }
  // Keeps a last row taller than the client area reachable as top, and gives 0 for an empty list.
  return std::min(i, std::max(0, Count(lb) - 1));
}

// The vertical bar: a position a row, a page the rows that fit.
void UpdateBar(HWND hwnd, const ListBox& lb) {
  // Rows and not pixels are the bar's unit, so rows of different heights take the same share of
  // it.
  if (lb.bar) SetRowsBar(hwnd, Count(lb), PageRows(hwnd, lb), lb.top, (Style(hwnd) & LBS_DISABLENOSCROLL) != 0);
}

// The pixels between two top rows (positive when to is further down).
int Distance(HWND hwnd, const ListBox& lb, int from, int to) {
  return static_cast<int>(Offset(hwnd, lb, to) - Offset(hwnd, lb, from));
}

// Whether the list's next paint covers all of r already: what r shows is to
// be painted anew anyway, as while a list filled or moved many times waits
// for its first paint.
bool Due(HWND hwnd, const RECT& r) { return platform::ClientAreaDue(hwnd, r); }

void Repaint(HWND hwnd, const RECT& r) {
  if (!Due(hwnd, r)) InvalidateRect(hwnd, &r, TRUE);
}

// A new top row moves what is shown and leaves only the rows uncovered to
// paint; nothing moves while the whole list waits to be painted.
void SetTop(HWND hwnd, ListBox& lb, int top) {
  // Callers may pass a top out of range, such as lb.top - 1 at the first row; it is brought back
  // here.
  top = std::clamp(top, 0, MaxTop(hwnd, lb));
  if (top == lb.top) return;
  int d = Distance(hwnd, lb, lb.top, top);
  lb.top = top;
  RECT client;
  GetClientRect(hwnd, &client);
  // Shown pixels are moved only when they are up to date; if all of the client area waits for a
  // paint, that paint draws the new top anyway. Going from top 3 to 5 with 16 pixel rows gives d =
  // 32 and a move of -32, upwards.
  if (!Due(hwnd, client)) ScrollPixels(hwnd, -d);
  UpdateBar(hwnd, lb);
}

bool ItemRect(HWND hwnd, const ListBox& lb, int index, RECT* out) {
  // Refusing -1 lets Redraw be called with a caret or selection that is not set.
  if (index < 0 || index >= Count(lb)) return false;
  RECT client;
  GetClientRect(hwnd, &client);
  // Rows scrolled out of view also get a rectangle: above the top row y is negative, below the
  // page it lies past the client's bottom.
  const int y = Distance(hwnd, lb, lb.top, index);
  SetRect(out, 0, y, client.right, y + RowHeight(hwnd, lb, index));
  return true;
}

// The row at a client point (nearest row when below the last), and
// whether the point is outside the client area.
int ItemAt(HWND hwnd, const ListBox& lb, POINT p, bool* outside) {
  RECT client;
  GetClientRect(hwnd, &client);
  *outside = !PtInRect(&client, p);
  if (Count(lb) == 0) return -1;
  // A point above the client area gives the row just above the top one, so dragging there scrolls
  // up one row at a time as ChooseRow brings the row into view.
  if (p.y < 0) return std::max(0, lb.top - 1);
  // A point below the client area gives the row that would be there, and past the last row the
  // last one. So only an empty list gives -1.
  return std::min(RowAtOffset(hwnd, lb, Offset(hwnd, lb, lb.top) + p.y), Count(lb) - 1);
}

// The top row that shows a row below the page: the first, from the top row
// on, whose page holds it, or the last top. While every row fits the list
// that is the first top above which the row's bottom fits; a taller row
// makes its page count fixed rows, so the tops are then tried one by one.
int TopShowing(HWND hwnd, const ListBox& lb, int index) {
  const int last = MaxTop(hwnd, lb);
  const int height = ClientHeight(hwnd);
  const int tallest = Variable(hwnd) ? lb.rows.Tallest() : lb.itemHeight;
  int top = lb.top;
  if (tallest > height) {
    while (index >= top + PageRowsFrom(hwnd, lb, top) && top < last) ++top;
    return top;
  }
  // The pixels that must be scrolled off for the row's bottom to fit. For row 10, 16 pixel rows
  // and a height of 100 that is 176 - 100 = 76; row 4 starts at 64, too early, so the first
  // fitting top is 5.
  const long long above = Offset(hwnd, lb, index + 1) - height;
  int first = RowAtOffset(hwnd, lb, above);
  if (Offset(hwnd, lb, first) < above) ++first;
  // The current top already shows the row, or can go no further.
  if (top >= first || top >= last) return top;
  return std::min(first, last);
}

void EnsureVisible(HWND hwnd, ListBox& lb, int index) {
  if (index < 0) return;
  // A row above the page becomes the top row. Any other goes through TopShowing, which gives back
  // the current top when the row is already in view.
  if (index < lb.top) {
    SetTop(hwnd, lb, index);
    return;
  }
  SetTop(hwnd, lb, TopShowing(hwnd, lb, index));
}

void Redraw(HWND hwnd, const ListBox& lb, int index) {
  RECT r;
  if (ItemRect(hwnd, lb, index, &r)) Repaint(hwnd, r);
}

// A row came or went at index: the rows shown from there down change, and
// all shown rows when it was above the top row (the top row stays by index).
// A row past the page changes nothing shown.
void RedrawFrom(HWND hwnd, const ListBox& lb, int index) {
  RECT client;
  GetClientRect(hwnd, &client);
  // Only a row below the top one limits the area to repaint. At or above it, all shown rows may
  // have changed, so the whole client area stays in the rectangle.
  if (index > lb.top) {
    const long long y = Offset(hwnd, lb, index) - Offset(hwnd, lb, lb.top);
    if (y >= client.bottom) return;
    client.top = static_cast<LONG>(y);
  }
  Repaint(hwnd, client);
}

UINT CtlId(HWND hwnd) { return static_cast<UINT>(GetDlgCtrlID(hwnd)); }

// Where a sorted insertion puts a row: the style, the parent and the id
// are looked up once for all its comparisons.
int SortedRow(HWND hwnd, const ListBox& lb, const Row& row) {
  if (HasStrings(Style(hwnd)))
    return SortedPosition(Count(lb), [&](int i) { return CompareNoCase(row.text, lb.rows[i].text); });
  const HWND parent = GetParent(hwnd);
  const UINT id = CtlId(hwnd);
  return SortedPosition(Count(lb), [&](int i) {
    // The new row has no index yet and is passed as item 1 with the id -1; the row it is compared
    // with is item 2. The parent's answer takes the place of the text comparison used above.
    COMPAREITEMSTRUCT c{ODT_LISTBOX, id, hwnd, static_cast<UINT>(-1), row.data, static_cast<UINT>(i), lb.rows[i].data, 0};
    return static_cast<int>(SendMessage(parent, WM_COMPAREITEM, id, reinterpret_cast<LPARAM>(&c)));
  });
}


Row MakeRow(HWND hwnd, LPARAM lParam) {
  Row row;
  if (HasStrings(Style(hwnd))) {
    // A null pointer gives a row with an empty text.
    if (lParam) row.text = reinterpret_cast<LPCSTR>(lParam);
  } else {
    row.data = static_cast<ULONG_PTR>(lParam);
  }
  return row;
}

// Any position out of range, -1 included, appends. The position actually used is returned.
int Insert(HWND hwnd, ListBox& lb, int at, Row row) {
  DWORD s = Style(hwnd);
  if (at < 0 || at > Count(lb)) at = Count(lb);
  if (s & LBS_OWNERDRAWVARIABLE) {
    RECT client;
    GetClientRect(hwnd, &client);
    MEASUREITEMSTRUCT m{ODT_LISTBOX, CtlId(hwnd), static_cast<UINT>(at), static_cast<UINT>(client.right),
                        static_cast<UINT>(lb.itemHeight), HasStrings(s) ? reinterpret_cast<ULONG_PTR>(row.text.c_str()) : row.data};
    // The parent is asked before the row is in the list, with the index it is going to have. The
    // text pointer in the structure belongs to row and holds only until row is moved into the list
    // below.
    SendMessage(GetParent(hwnd), WM_MEASUREITEM, CtlId(hwnd), reinterpret_cast<LPARAM>(&m));
    // Whatever the parent answers, a row is between 1 and kTallestRow pixels high; rows of no
    // height would break the stepping from row to row by pixels.
    row.height = std::max(1, static_cast<int>(std::min<UINT>(m.itemHeight, kTallestRow)));
  }
  lb.rows.Insert(at, std::move(row));
  // Indices at or after the new row move on, so they keep naming the same rows; -1 is below any
  // position and stays. For an insertion at 2, a selection at 2 becomes 3 and one at 1 stays.
  if (lb.cursel >= at) ++lb.cursel;
  if (lb.caret >= at) ++lb.caret;
  if (lb.anchor >= at) ++lb.anchor;
  // LBS_NOREDRAW holds back the repaint only; the bar is brought up to date in either case.
  if (!(s & LBS_NOREDRAW)) RedrawFrom(hwnd, lb, at);
  UpdateBar(hwnd, lb);
  return at;
}

void SendDelete(HWND hwnd, const ListBox& lb, int index) {
  if (!OwnerDraw(Style(hwnd))) return;
  DELETEITEMSTRUCT d{ODT_LISTBOX, CtlId(hwnd), static_cast<UINT>(index), hwnd, lb.rows[index].data};
  SendMessage(GetParent(hwnd), WM_DELETEITEM, CtlId(hwnd), reinterpret_cast<LPARAM>(&d));
}

int Delete(HWND hwnd, ListBox& lb, int index) {
  if (!Valid(lb, static_cast<WPARAM>(index))) return LB_ERR;
  // Sent while the row is still there, as the message carries the row's data.
  SendDelete(hwnd, lb, index);
  lb.rows.Erase(index);
  // Deleting row 3 turns a selection at 3 into none and one at 5 into 4.
  auto shift = [&](int& i) {
    if (i == index) i = -1;
    else if (i > index) --i;
  };
  shift(lb.cursel);
  shift(lb.anchor);
  // Unlike the selection, the caret stays at its index when its own row goes, and so lands on the
  // row that follows. After the last row it steps back one, and in a list now empty it becomes -1.
  if (lb.caret > index || lb.caret >= Count(lb)) --lb.caret;
  const int top = lb.top;
  lb.top = std::clamp(lb.top, 0, std::max(0, Count(lb) - 1));
  // If the top row had to be pulled back, all shown rows move, so the whole client area is
  // repainted.
  RedrawFrom(hwnd, lb, lb.top == top ? index : 0);
  UpdateBar(hwnd, lb);
  return Count(lb);
}

void Reset(HWND hwnd, ListBox& lb) {
  if (OwnerDraw(Style(hwnd))) {
    // The data is copied out first, so that the parent's handlers run while no walk over the rows
    // is under way. The messages go from the last row to the first.
    std::vector<ULONG_PTR> data;
    lb.rows.ForEach(0, [&](int, const Row& row) {
      data.push_back(row.data);
      return true;
    });
    for (int i = static_cast<int>(data.size()) - 1; i >= 0; --i) {
      DELETEITEMSTRUCT d{ODT_LISTBOX, CtlId(hwnd), static_cast<UINT>(i), hwnd, data[i]};
      SendMessage(GetParent(hwnd), WM_DELETEITEM, CtlId(hwnd), reinterpret_cast<LPARAM>(&d));
    }
  }
  lb.rows.Clear();
  lb.top = 0;
  lb.caret = lb.anchor = lb.cursel = -1;
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateBar(hwnd, lb);
}

bool IsSelected(HWND hwnd, const ListBox& lb, int i) {
  // The two kinds of list keep their selection in different places, so code that only wants to
  // know whether a row is selected asks here.
  return MultiSel(Style(hwnd)) ? lb.rows[i].selected : i == lb.cursel;
}

// index may be -1 to select nothing. Both the old and the new row are repainted, and nothing is
// when the selection stays.
void SelectSingle(HWND hwnd, ListBox& lb, int index) {
  if (lb.cursel == index) return;
  Redraw(hwnd, lb, lb.cursel);
  lb.cursel = index;
  Redraw(hwnd, lb, index);
}

// i must be a valid row. Rows already in the wanted state are left alone, so a loop over the whole
// list repaints only those that change.
void SetMultiSel(HWND hwnd, ListBox& lb, int i, bool on) {
  if (lb.rows[i].selected == on) return;
  lb.rows[i].selected = on;
  Redraw(hwnd, lb, i);
}

// Moves the focus mark only; bringing the row into view is left to the caller.
void SetCaret(HWND hwnd, ListBox& lb, int index) {
  if (lb.caret == index) return;
  Redraw(hwnd, lb, lb.caret);
  lb.caret = index;
  Redraw(hwnd, lb, index);
}

// Selects as a click or a caret move does: single lists select the row,
// extended lists select the range from the anchor (shift) or the row
// alone, or toggle it (control); multiple lists toggle it.
void ChooseRow(HWND hwnd, ListBox& lb, int index, bool shift, bool control, bool toggleMultiple) {
  DWORD s = Style(hwnd);
  if (s & LBS_NOSEL) {
    SetCaret(hwnd, lb, index);
    return;
  }
  if (s & LBS_EXTENDEDSEL) {
    // The anchor is not moved here, so further shift choices measure from the same row: with the
    // anchor at 3, choosing 6 selects 3 to 6, and then choosing 2 selects 2 to 3.
    if (shift && lb.anchor >= 0) {
      int lo = std::min(lb.anchor, index), hi = std::max(lb.anchor, index);
      for (int i = 0; i < Count(lb); ++i) {
        // Without control, rows outside the range are deselected; with it they keep their state
        // and the range is added.
        if (!control || (i >= lo && i <= hi)) SetMultiSel(hwnd, lb, i, i >= lo && i <= hi);
      }
    } else if (control) {
      SetMultiSel(hwnd, lb, index, !lb.rows[index].selected);
      lb.anchor = index;
    } else {
      for (int i = 0; i < Count(lb); ++i) SetMultiSel(hwnd, lb, i, i == index);
      lb.anchor = index;
    }
  } else if (s & LBS_MULTIPLESEL) {
    // Callers pass toggleMultiple for a click or the space bar. A row found by typing a character
    // passes false, so it takes the anchor and the caret without a change to its selection.
    if (toggleMultiple) SetMultiSel(hwnd, lb, index, !lb.rows[index].selected);
    lb.anchor = index;
  } else {
    SelectSingle(hwnd, lb, index);
    lb.anchor = index;
  }
  SetCaret(hwnd, lb, index);
  EnsureVisible(hwnd, lb, index);
}

int FindString(HWND hwnd, const ListBox& lb, WPARAM start, LPARAM lParam, bool exact) {
  int n = Count(lb);
  if (n == 0) return LB_ERR;
  DWORD s = Style(hwnd);
  // The search begins after start, and a start out of range, such as -1, begins at row 0. In a
  // list of 5 with start = 2 the rows are tried in the order 3, 4, 0, 1, 2.
  int first = (static_cast<int>(start) < 0 || static_cast<int>(start) >= n) ? 0 : static_cast<int>(start) + 1;
  if (!HasStrings(s)) {
    const int i = lb.rows.FindData(static_cast<ULONG_PTR>(lParam), first);
    return i < 0 ? LB_ERR : i;
  }
  if (!lParam) return LB_ERR;
  const std::string want = reinterpret_cast<LPCSTR>(lParam);
  int found = LB_ERR;
  auto differs = [&](int i, const Row& row) {
    if (exact ? CompareNoCase(row.text, want) == 0 : HasPrefixNoCase(row.text, want)) found = i;
    // Returning false ends the walk, so the first match is the one kept.
    return found == LB_ERR;
  };
  lb.rows.ForEach(first, differs);
  // The second pass covers the rows before first, the start row last among them, and stops on
  // reaching first.
  if (found == LB_ERR) lb.rows.ForEach(0, [&](int i, const Row& row) { return i < first && differs(i, row); });
  return found;
}

// Only the rows the paint's box reaches are visited, and the list's style,
// parent and id are looked up once a paint, not once a row: a new event
// repaints one row of a long list.
void Paint(HWND hwnd, ListBox& lb) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  HGDIOBJ oldFont = lb.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(lb.font)) : nullptr;
  const HWND parent = GetParent(hwnd);
  // The parent may set up the DC and give the brush for the background; without one the window
  // colour is used.
  HBRUSH back = reinterpret_cast<HBRUSH>(
      SendMessage(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  if (!back) back = GetSysColorBrush(COLOR_WINDOW);
  // Only the box being painted is filled. WM_ERASEBKGND does no erasing, so this is where old
  // pixels go away.
  FillRect(dc, &ps.rcPaint, back);
  const DWORD s = Style(hwnd);
  const bool enabled = IsWindowEnabled(hwnd);
  const bool variable = (s & LBS_OWNERDRAWVARIABLE) != 0;
  const bool multi = MultiSel(s);
  const UINT id = OwnerDraw(s) ? CtlId(hwnd) : 0;
  const long long topOffset = Offset(hwnd, lb, lb.top);
  const int bottom = std::min(client.bottom, ps.rcPaint.bottom);
  // Starts at the row under the upper edge of the paint box. With 16 pixel rows, top 10 and a box
  // from y = 40, the offset is 160 + 40 = 200 and the first row visited is 12.
  const int first = std::max(lb.top, RowAtOffset(hwnd, lb, topOffset + std::max<LONG>(0, ps.rcPaint.top)));
  int y = static_cast<int>(Offset(hwnd, lb, first) - topOffset);
  for (int i = first; i < Count(lb) && y < bottom; ++i) {
    ++ListBoxWorkDone().painted;
    RECT r{0, y, client.right, y + (variable ? lb.rows[i].height : lb.itemHeight)};
    // y moves on before either continue below, so that rows passed over or drawn by the parent
    // still take up their height.
    y = r.bottom;
    if (!RectVisible(dc, &r)) continue;  // only the rows that wait to be painted
    bool sel = multi ? lb.rows[i].selected : i == lb.cursel;
    bool focus = lb.focused && i == lb.caret;
    if (OwnerDraw(s)) {
      DRAWITEMSTRUCT d{};
      d.CtlType = ODT_LISTBOX;
      d.CtlID = id;
      d.itemID = static_cast<UINT>(i);
      d.itemAction = ODA_DRAWENTIRE;
      d.itemState = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      d.hwndItem = hwnd;
      d.hDC = dc;
      d.rcItem = r;
      d.itemData = lb.rows[i].data;
      SendMessage(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
      // The parent has drawn the whole row, selection and focus included, from the state in the
      // structure.
      continue;
    }
    if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text = r;
    text.left += 2;
    DrawText(dc, lb.rows[i].text.c_str(), static_cast<int>(lb.rows[i].text.size()), &text,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | ((s & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
    if (focus) DrawFocusRect(dc, &r);
  }
  // The list's font must be out of the DC before EndPaint gives it up.
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

void MeasureFixed(HWND hwnd, ListBox& lb) {
  int height = FontMetrics(hwnd, lb.font).tmHeight;
  // The font's height is taken first, so that it serves as the suggested height in the question to
  // the parent below. A parent that leaves the structure alone gets rows as high as the font.
  if (height > 0) lb.itemHeight = height;
  DWORD s = Style(hwnd);
  // One answer holds for all rows of a fixed list. Variable lists are asked in Insert, for one row
  // at a time.
  if (s & LBS_OWNERDRAWFIXED) {
    RECT client;
    GetClientRect(hwnd, &client);
    MEASUREITEMSTRUCT m{ODT_LISTBOX, CtlId(hwnd), 0, static_cast<UINT>(client.right), static_cast<UINT>(lb.itemHeight), 0};
    SendMessage(GetParent(hwnd), WM_MEASUREITEM, CtlId(hwnd), reinterpret_cast<LPARAM>(&m));
    lb.itemHeight = std::max(1, static_cast<int>(std::min<UINT>(m.itemHeight, kTallestRow)));
  }
}

// Default caret movement for a key; -1 when the key moves nothing.
int MovedCaret(HWND hwnd, const ListBox& lb, UINT vk, int from) {
  int n = Count(lb);
  if (n == 0) return -1;
  int page = PageRows(hwnd, lb);
  // With no caret yet, up and down go to row 0 and do not step from it.
  int c = from < 0 ? 0 : from;
  switch (vk) {
    case VK_UP: return std::max(0, from < 0 ? 0 : c - 1);
    case VK_DOWN: return std::min(n - 1, from < 0 ? 0 : c + 1);
    case VK_PRIOR: return std::max(0, c - (page - 1 > 0 ? page - 1 : 1));
    // A page step is one row less than the page, so one row stays in view as a link: with 6 rows
    // to a page, row 10 goes to 15. A page of one row still steps by 1.
    case VK_NEXT: return std::min(n - 1, c + (page - 1 > 0 ? page - 1 : 1));
    case VK_HOME: return 0;
    case VK_END: return n - 1;
    default: return -1;
  }
}

// Returns true when the key is used up; on false the caller passes it on to DefWindowProc.
bool KeyDown(HWND hwnd, ListBox& lb, UINT vk) {
  DWORD s = Style(hwnd);
  int from = lb.caret;
  if (s & LBS_WANTKEYBOARDINPUT) {
    LRESULT answer = SendMessage(GetParent(hwnd), WM_VKEYTOITEM, MAKEWPARAM(vk, static_cast<WORD>(lb.caret)),
                                 reinterpret_cast<LPARAM>(hwnd));
    // -2 means the parent has done all there is to do. A row index only replaces the row the
    // movement starts from, so the down key with an answer of 4 goes to row 5; -1 leaves the caret
    // as the start.
    if (answer == -2) return true;
    if (answer >= 0 && answer < Count(lb)) from = static_cast<int>(answer);
  }
  bool shift = lb.shift, control = lb.control;
  if (vk == VK_SPACE && MultiSel(s) && from >= 0) {
    // In an extended list control is passed as held, so that space toggles the caret's row and
    // does not clear the others. With shift it adds the range from the anchor.
    ChooseRow(hwnd, lb, from, shift, (s & LBS_EXTENDEDSEL) != 0, true);
    Notify(hwnd, LBN_SELCHANGE);
    return true;
  }
  int to = MovedCaret(hwnd, lb, vk, from);
  if (to < 0) return false;
  // Here the caret moves without selecting, and no LBN_SELCHANGE is sent: in a multiple list for
  // any movement key, in an extended list with control and no shift. Space then toggles the row
  // reached.
  if ((s & LBS_MULTIPLESEL) || ((s & LBS_EXTENDEDSEL) && control && !shift)) {
    SetCaret(hwnd, lb, to);
    EnsureVisible(hwnd, lb, to);
    return true;
  }
  ChooseRow(hwnd, lb, to, shift, false, false);
  Notify(hwnd, LBN_SELCHANGE);
  return true;
}

void Char(HWND hwnd, ListBox& lb, WPARAM ch) {
  DWORD s = Style(hwnd);
  int target = -1;
  if (!HasStrings(s)) {
    // Without texts there is nothing to search, so only a parent that asked for keyboard input can
    // name the row.
    if (!(s & LBS_WANTKEYBOARDINPUT)) return;
    LRESULT answer = SendMessage(GetParent(hwnd), WM_CHARTOITEM, MAKEWPARAM(ch, static_cast<WORD>(lb.caret)),
                                 reinterpret_cast<LPARAM>(hwnd));
    if (answer < 0 || answer >= Count(lb)) return;  // -2 handled, -1 nothing to do without texts
    target = static_cast<int>(answer);
  } else {
    // Control characters such as backspace, tab and return start no search.
    if (ch < 0x20) return;
    std::string prefix = EncodeUtf8(static_cast<char32_t>(ch));
    // The search is for rows beginning with this one character and starts after the caret, so
    // typing the same letter again goes on to the next match and wraps at the end.
    target = FindString(hwnd, lb, static_cast<WPARAM>(lb.caret), reinterpret_cast<LPARAM>(prefix.c_str()), false);
    if (target < 0) return;
  }
  ChooseRow(hwnd, lb, target, false, false, false);
  Notify(hwnd, LBN_SELCHANGE);
}

void MouseDown(HWND hwnd, ListBox& lb, LPARAM lParam, WPARAM keys) {
  // The focus comes first: on WM_SETFOCUS a list without a caret gets one at row 0, and the click
  // then moves it to the row chosen.
  SetFocus(hwnd);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  bool outside;
  int i = ItemAt(hwnd, lb, p, &outside);
  // Only an empty list gives no row; a click below the last row chooses the last.
  if (i < 0) return;
  // The modifiers come from the mouse message itself, not from the keys this list saw go down,
  // since it may not have had the focus then.
  ChooseRow(hwnd, lb, i, (keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0, true);
  lb.tracking = true;
  SetCapture(hwnd);
  // The notice is sent last, so that a parent that queries the list in answer finds the new
  // selection in place.
  Notify(hwnd, LBN_SELCHANGE);
}

void MouseMove(HWND hwnd, ListBox& lb, LPARAM lParam) {
  // Dragging moves the selection in single lists only.
  if (!lb.tracking || MultiSel(Style(hwnd))) return;
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  bool outside;
  int i = ItemAt(hwnd, lb, p, &outside);
  // Movement within the selected row sends no further notices.
  if (i < 0 || i == lb.cursel) return;
  ChooseRow(hwnd, lb, i, false, false, false);
  Notify(hwnd, LBN_SELCHANGE);
}

LRESULT Selection(HWND hwnd, ListBox& lb, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD s = Style(hwnd);
  switch (message) {
    case LB_SETCURSEL: {
      if (MultiSel(s)) return LB_ERR;
      int i = static_cast<int>(wParam);
      // -1 is the normal way to clear the selection. It also gets LB_ERR below, so that answer
      // alone does not tell a caller that the call failed.
      if (i != -1 && !Valid(lb, wParam)) {
        SelectSingle(hwnd, lb, -1);
        return LB_ERR;
      }
      SelectSingle(hwnd, lb, i);
      if (i >= 0) {
        SetCaret(hwnd, lb, i);
        EnsureVisible(hwnd, lb, i);
      }
      return i < 0 ? LB_ERR : i;
    }
    case LB_GETCURSEL:
      // In a list with multiple selection the caret stands for the current row.
      if (MultiSel(s)) return lb.caret;
      return lb.cursel;
    case LB_SETSEL: {
      if (!MultiSel(s)) return LB_ERR;
      int i = static_cast<int>(lParam);
      // A row of -1 means all rows; the anchor and the caret then stay where they are.
      if (i == -1) {
        for (int k = 0; k < Count(lb); ++k) SetMultiSel(hwnd, lb, k, wParam != 0);
        return LB_OKAY;
      }
      if (!Valid(lb, static_cast<WPARAM>(lParam))) return LB_ERR;
      SetMultiSel(hwnd, lb, i, wParam != 0);
      lb.anchor = i;
      SetCaret(hwnd, lb, i);
      return LB_OKAY;
    }
    case LB_GETSEL:
      if (!Valid(lb, wParam)) return LB_ERR;
      return IsSelected(hwnd, lb, static_cast<int>(wParam)) ? 1 : 0;
    case LB_GETSELCOUNT: {
      if (!MultiSel(s)) return LB_ERR;
      int n = 0;
      lb.rows.ForEach(0, [&n](int, const Row& r) {
        n += r.selected ? 1 : 0;
        return true;
      });
      return n;
    }
    case LB_GETSELITEMS: {
      if (!MultiSel(s)) return LB_ERR;
      int max = static_cast<int>(wParam), n = 0;
      auto* out = reinterpret_cast<int*>(lParam);
      // The caller's array must hold max indices. The walk stops as soon as that many are written,
      // so later selected rows are left out.
      if (!out || max <= 0) return 0;
      lb.rows.ForEach(0, [&](int i, const Row& r) {
        if (r.selected) out[n++] = i;
        return n < max;
      });
      return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!MultiSel(s)) return LB_ERR;
      int a, b;
      bool on;
      if (message == LB_SELITEMRANGE) {
        // Both ends are packed in one parameter, 16 bits each, so this message reaches no row past
        // 65535. The other form carries whole ints.
        a = LOWORD(lParam);
        b = HIWORD(lParam);
        on = wParam != 0;
      } else {
        a = static_cast<int>(wParam);
        b = static_cast<int>(lParam);
        // The order of the ends says what to do: 2 and 5 select rows 2 to 5, 5 and 2 deselect the
        // same rows.
        on = a <= b;
      }
      if (a > b) std::swap(a, b);
      a = std::max(a, 0);
      // In an empty list b becomes -1 and the loop does not run.
      b = std::min(b, Count(lb) - 1);
      for (int i = a; i <= b; ++i) SetMultiSel(hwnd, lb, i, on);
      return LB_OKAY;
    }
    case LB_SETANCHORINDEX:
      if (!Valid(lb, wParam)) return LB_ERR;
      lb.anchor = static_cast<int>(wParam);
      return LB_OKAY;
    case LB_GETANCHORINDEX: return lb.anchor;
    case LB_SETCARETINDEX:
      if (!Valid(lb, wParam)) return LB_ERR;
      SetCaret(hwnd, lb, static_cast<int>(wParam));
      EnsureVisible(hwnd, lb, lb.caret);
      return LB_OKAY;
    // A caret that is not set is reported as row 0.
    case LB_GETCARETINDEX: return lb.caret < 0 ? 0 : lb.caret;
    case LB_SELECTSTRING: {
      int i = FindString(hwnd, lb, wParam, lParam, false);
      if (i < 0) return LB_ERR;
      if (MultiSel(s)) {
        // Adds the row to the selection; rows selected before stay selected.
        SetMultiSel(hwnd, lb, i, true);
        SetCaret(hwnd, lb, i);
      } else {
        SelectSingle(hwnd, lb, i);
        SetCaret(hwnd, lb, i);
      }
      EnsureVisible(hwnd, lb, i);
      return i;
    }
    default: return LB_ERR;
  }
}

LRESULT Message(HWND hwnd, ListBox& lb, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD s = Style(hwnd);
  switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      Row row = MakeRow(hwnd, lParam);
      int at = static_cast<int>(wParam);
      if (message == LB_ADDSTRING) {
        // Only LB_ADDSTRING sorts. LB_INSERTSTRING puts the row where it is told to, even in a
        // list with LBS_SORT.
        at = (s & LBS_SORT) ? SortedRow(hwnd, lb, row) : Count(lb);
      }
      // -1 passes through, as Insert takes it to mean the end.
      if (message == LB_INSERTSTRING && at != -1 && (at < 0 || at > Count(lb))) return LB_ERR;
      return Insert(hwnd, lb, at, std::move(row));
    }
    case LB_DELETESTRING: return Delete(hwnd, lb, static_cast<int>(wParam));
    case LB_RESETCONTENT: Reset(hwnd, lb); return 0;
    case LB_GETCOUNT: return Count(lb);
    case LB_GETTEXTLEN:
      if (!Valid(lb, wParam)) return LB_ERR;
      return RowTextLength(HasStrings(s), lb.rows[wParam].text);
    case LB_GETTEXT:
      if (!Valid(lb, wParam) || !lParam) return LB_ERR;
      return CopyRowText(HasStrings(s), lb.rows[wParam].text, lb.rows[wParam].data, lParam);
    case LB_GETITEMDATA:
      if (!Valid(lb, wParam)) return LB_ERR;
      return static_cast<LRESULT>(lb.rows[wParam].data);
    case LB_SETITEMDATA:
      if (!Valid(lb, wParam)) return LB_ERR;
      lb.rows.SetData(static_cast<int>(wParam), static_cast<ULONG_PTR>(lParam));
      return LB_OKAY;
    case LB_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || !ItemRect(hwnd, lb, static_cast<int>(wParam), r)) return LB_ERR;
      return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
      // An empty variable list has no row to ask about, so it falls through to the default height.
      if ((s & LBS_OWNERDRAWVARIABLE) && Count(lb) > 0) {
        if (!Valid(lb, wParam)) return LB_ERR;
        return lb.rows[wParam].height;
      }
      return lb.itemHeight;
    case LB_SETITEMHEIGHT: {
      int h = LOWORD(lParam);
      if (h <= 0 || h > static_cast<int>(kTallestRow)) return LB_ERR;
      if (s & LBS_OWNERDRAWVARIABLE) {
        if (!Valid(lb, wParam)) return LB_ERR;
        lb.rows.SetHeight(static_cast<int>(wParam), h);
      } else {
        lb.itemHeight = h;
      }
      // All rows below the changed one move, so the whole list is repainted.
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateBar(hwnd, lb);
      return LB_OKAY;
    }
    case LB_GETTOPINDEX: return lb.top;
    case LB_SETTOPINDEX:
      // In an empty list any index is accepted, and SetTop brings it to 0.
      if (Count(lb) > 0 && !Valid(lb, wParam)) return LB_ERR;
      SetTop(hwnd, lb, static_cast<int>(wParam));
      return LB_OKAY;
    case LB_FINDSTRING: return FindString(hwnd, lb, wParam, lParam, false);
    case LB_FINDSTRINGEXACT: return FindString(hwnd, lb, wParam, lParam, true);
    case LB_INITSTORAGE:
      // No storage is set aside; the answer is the count the list would have with the announced
      // rows added.
      return Count(lb) + static_cast<LRESULT>(wParam);
    case LB_ITEMFROMPOINT: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      bool outside;
      int i = ItemAt(hwnd, lb, p, &outside);
      if (i < 0) return MAKELONG(0xFFFF, 1);
      // The row goes in the low word and is cut to 16 bits; the high word is 1 when the point is
      // outside the client area.
      return MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
    }
    // Messages about selection, caret and anchor are left to Selection, which answers LB_ERR to
    // those it does not know.
    default: return Selection(hwnd, lb, message, wParam, lParam);
  }
}

LRESULT Handle(HWND hwnd, ListBox& list, UINT message, WPARAM wParam, LPARAM lParam) {
  ListBox* lb = &list;
  if (message >= LB_ADDSTRING && message <= LB_ITEMFROMPOINT) return Message(hwnd, *lb, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      // Rows without texts are looked up by their data in FindString, so the rows are told at
      // creation, before any is added, whether to index it.
      lb->rows.IndexData(!HasStrings(Style(hwnd)));
      lb->bar = (Style(hwnd) & WS_VSCROLL) != 0;
      MeasureFixed(hwnd, *lb);
      UpdateBar(hwnd, *lb);
      return 0;
    case WM_SETFONT:
      // This renews the common row height only; the rows of a variable list keep the heights they
      // were given.
      MeasureFixed(hwnd, *lb);
      UpdateBar(hwnd, *lb);
      return 0;
    case WM_SIZE:
      // A taller client area lowers the highest top. With 100 rows of 16, growing from 100 to 200
      // pixels takes it from 94 to 88, and a list at its end moves down to fill the space.
      SetTop(hwnd, *lb, lb->top);
      // SetTop returns early when the top stays, but the page size may have changed all the same.
      UpdateBar(hwnd, *lb);
      return 0;
    case WM_PAINT: Paint(hwnd, *lb); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      // Gives the keyboard a row to start from; nothing is selected by it.
      if (lb->caret < 0 && Count(*lb) > 0) lb->caret = 0;
      Redraw(hwnd, *lb, lb->caret);
      NotifyParent(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Keys let go while another window has the focus send no WM_KEYUP here, so a modifier would
      // otherwise seem to stay down.
      lb->shift = lb->control = false;
      Redraw(hwnd, *lb, lb->caret);
      NotifyParent(hwnd, LBN_KILLFOCUS);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SHIFT) lb->shift = false;
      if (wParam == VK_CONTROL) lb->control = false;
      break;
    case WM_KEYDOWN:
      // The modifiers are noted before KeyDown runs, as it reads them from the list.
      if (wParam == VK_SHIFT) lb->shift = true;
      if (wParam == VK_CONTROL) lb->control = true;
      if (KeyDown(hwnd, *lb, static_cast<UINT>(wParam))) return 0;
      break;
    case WM_CHAR: Char(hwnd, *lb, wParam); return 0;
    case WM_LBUTTONDOWN: MouseDown(hwnd, *lb, lParam, wParam); return 0;
    case WM_MOUSEMOVE: MouseMove(hwnd, *lb, lParam); return 0;
    case WM_LBUTTONUP:
      if (lb->tracking) {
        lb->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: lb->tracking = false; return 0;
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      bool outside;
      // Only an empty list gives -1, and outside refuses points beyond the client area.
      if (ItemAt(hwnd, *lb, p, &outside) >= 0 && !outside) Notify(hwnd, LBN_DBLCLK);
      return 0;
    }
    case WM_VSCROLL:
      SetTop(hwnd, *lb, ScrollRequest(hwnd, wParam, lb->top, PageRows(hwnd, *lb), MaxTop(hwnd, *lb)));
      return 0;
    case WM_MOUSEWHEEL:
      // Breaking out hands the message to DefWindowProc, which passes an unused wheel turn up to
      // the parent.
      if (MaxTop(hwnd, *lb) == 0) break;  // nothing to scroll: the parent may
      SetTop(hwnd, *lb, lb->top + WheelLines(hwnd, GET_WHEEL_DELTA_WPARAM(wParam), false, PageRows(hwnd, *lb)));
      return 0;
    // Clears the rows through Reset, so that the parent of an owner-drawn list still gets
    // WM_DELETEITEM for them and can free their data.
    case WM_NCDESTROY: Reset(hwnd, *lb); break;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterListBox() { RegisterControlClass("ListBox", ControlProc<ListBox, Handle>, COLOR_WINDOW); }

int ListBoxText(HWND listBox, int index, char* buffer, int size) {
  return BoundedRowText(listBox, LB_GETTEXTLEN, LB_GETTEXT, index, buffer, size);
}

LRESULT ListBoxRowData(HWND listBox, int index) {
  ListBox* lb = Table().Find(listBox);
  // LB_ERR is -1, so a row whose data is -1 can't be told from a failure by the answer.
  if (!lb || !Valid(*lb, static_cast<WPARAM>(index))) return LB_ERR;
  return static_cast<LRESULT>((*lb).rows[index].data);
}

LRESULT ListBoxSortedRow(HWND listBox, ULONG_PTR data, bool (*before)(void*, ULONG_PTR, ULONG_PTR), void* context) {
  ListBox* lb = Table().Find(listBox);
  if (!lb) return LB_ERR;
  // The caller's context is handed back as the first argument of before at each comparison.
  return lb->rows.UpperBound(data, [&](ULONG_PTR a, ULONG_PTR b) { return before(context, a, b); });
}

LRESULT ListBoxFirstRowOf(HWND listBox, bool (*match)(void*, ULONG_PTR), void* context) {
  ListBox* lb = Table().Find(listBox);
  if (!lb) return LB_ERR;
  LRESULT found = LB_ERR;
  // Walks from row 0 and stops at the first match, so match is not called for the rows after it.
  lb->rows.ForEach(0, [&](int i, const Row& row) {
    if (match(context, row.data)) found = i;
    return found == LB_ERR;
  });
  return found;
}

// The result is a copy of the rows as they stand, empty when the handle has no list state.
// Selection and height are worked out as the list itself does for its kind.
std::vector<ListRow> ListRows(HWND listBox) {
  std::vector<ListRow> out;
  ListBox* lb = Table().Find(listBox);
  if (!lb) return out;
  lb->rows.ForEach(0, [&](int i, const Row& r) {
    out.push_back({r.text, r.data, IsSelected(listBox, *lb, i), RowHeight(listBox, *lb, i)});
    return true;
  });
  return out;
}

}  // namespace platform::ctl

int LBItemFromPt(HWND listBox, POINT screen, BOOL autoScroll) {
  using namespace platform::ctl;
  ListBox* lb = Table().Find(listBox);
  if (!lb) return -1;
  POINT p = screen;
  // The point arrives in screen coordinates, while the helpers here work in client ones.
  ScreenToClient(listBox, &p);
  RECT client;
  GetClientRect(listBox, &client);
  if (PtInRect(&client, p)) {
    bool outside;
    int i = ItemAt(listBox, *lb, p, &outside);
    RECT r;
    // ItemAt gives the last row for a point in the blank space below it, so the row's own
    // rectangle is tested too.
    if (i >= 0 && ItemRect(listBox, *lb, i, &r) && PtInRect(&r, p)) return i;
    return -1;
  }
  // Scrolls only when the point is straight above or below the list, not off to its side.
  if (autoScroll && p.x >= client.left && p.x < client.right) {
    DWORD now = GetTickCount();
    // At most one row in 200 ms, however often this is called. The unsigned difference stays right
    // when the tick count wraps: from 0xFFFFFF9C to 100 is 200.
    if (now - lb->lastAutoScroll >= 200) {
      lb->lastAutoScroll = now;
      SetTop(listBox, *lb, lb->top + (p.y < client.top ? -1 : 1));
    }
  }
  return -1;
}
