// The list view in report mode: a header child for the columns, rows with
// texts by subitem (or texts asked of the parent), item data, images and
// states, owner-drawn rows, scrolling by top row, keyboard and mouse
// selection, and the list view notifications.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinListView.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinText.h"

namespace platform::ctl {
namespace {

// Longest text, without its terminator, taken from a parent's answer to LVN_GETDISPINFO.
constexpr int kDispTextMax = 260;

// With callback set the text stays empty, and CellText asks the parent whenever the cell is read.
struct Cell {
  std::string text;
  bool callback = false;
};

struct Row {
  // Grows only as far as the highest subitem given a text, so it may be shorter than the number of
  // columns; CellText reads what lies beyond as empty.
  std::vector<Cell> cells;  // by subitem
  int image = 0;
  LPARAM data = 0;
  UINT state = 0;
  int indent = 0;
};

// The state of one list view window, found by its handle through Table(). The anchor and pressed
// fields are row indexes with -1 for none, so InsertItem and DeleteItem shift them when rows move.
struct ListView {
  std::vector<Row> rows;
  // Entry c names the subitem whose text column c shows. Its size is taken as the column count, so
  // it has to gain and lose entries together with the header's items.
  std::vector<int> subitems;  // of each column, left to right
  HWND header = nullptr;
  // Indexed by the LVSIL_ values up to LVSIL_STATE; measuring and painting use the LVSIL_SMALL
  // entry.
  HIMAGELIST images[3] = {};
  HFONT font = nullptr;
  // The first row below the header, held between 0 and MaxTop by SetTop.
  int top = 0;
  int itemHeight = 16;
  // The fixed end of a Shift range: Choose leaves it in place while a range is extended from it
  // and moves it to the chosen row otherwise.
  int anchor = -1;
  bool focused = false;
  DWORD exStyle = 0;
  // These have no initial value here; Respond fills them on WM_NCCREATE, right after the state is
  // created.
  COLORREF back, text, textBack;
  // A press on a row that may become a drag.
  int pressed = -1;
  POINT pressedAt{};
  // Followed through WM_KEYDOWN and WM_KEYUP, and cleared when the focus goes, because the release
  // of the key is then sent to another window.
  bool shift = false, control = false;
};

StateTable<ListView>& Table() {
  // Allocated once and never deleted, so windows torn down during program exit still find the
  // table.
  static auto* t = new StateTable<ListView>;
  return *t;
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
int Count(const ListView& lv) { return static_cast<int>(lv.rows.size()); }
bool Valid(const ListView& lv, int i) { return i >= 0 && i < Count(lv); }
int Columns(const ListView& lv) { return static_cast<int>(lv.subitems.size()); }
UINT CtlId(HWND hwnd) { return static_cast<UINT>(GetDlgCtrlID(hwnd)); }

// Also the y at which the rows begin. It is measured from the header window itself, so it is right
// only after LayOutHeader has placed that window.
int HeaderHeight(HWND hwnd, const ListView& lv) {
  if (!lv.header || (Style(hwnd) & LVS_NOCOLUMNHEADER)) return 0;
  RECT r;
  GetWindowRect(lv.header, &r);
  return r.bottom - r.top;
}

// Column widths are kept by the header control alone, so each call costs a message; a column the
// header does not know counts as 0 wide.
int ColumnWidth(const ListView& lv, int column) {
  HDITEM item{};
  item.mask = HDI_WIDTH;
  if (!SendMessage(lv.header, HDM_GETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item))) return 0;
  return item.cxy;
}

int RowsWidth(const ListView& lv) {
  int w = 0;
  for (int c = 0; c < Columns(lv); ++c) w += ColumnWidth(lv, c);
  return w;
}

int PageRows(HWND hwnd, const ListView& lv) {
  RECT client;
  GetClientRect(hwnd, &client);
  // Only whole rows count: a client height of 200 with a 20 pixel header and 16 pixel rows gives
  // 180 / 16 = 11. The result is at least 1, so a page key still moves in a window too low for one
  // row.
  return std::max(1, (client.bottom - HeaderHeight(hwnd, lv)) / std::max(1, lv.itemHeight));
}

// With 30 rows and 11 to a page the top row can be 19 at most, which leaves the last page full.
int MaxTop(HWND hwnd, const ListView& lv) { return std::max(0, Count(lv) - PageRows(hwnd, lv)); }

void SetTop(HWND hwnd, ListView& lv, int top) {
  top = std::clamp(top, 0, MaxTop(hwnd, lv));
  if (top == lv.top) return;
  // Moving the top from row 5 to row 8 at 16 pixels a row gives -48: the rows go up as the top
  // index grows. The header's height is passed along because the header stays where it is.
  int dy = (lv.top - top) * lv.itemHeight;
  lv.top = top;
  ScrollPixels(hwnd, dy, HeaderHeight(hwnd, lv));
}

// The vertical bar, in rows: shown while they do not all fit.
void UpdateBar(HWND hwnd, const ListView& lv) {
  SetRowsBar(hwnd, Count(lv), PageRows(hwnd, lv), lv.top, false);
}

// A row above the top gets a y above the header's bottom, and nothing is clipped here. The width
// is that of the columns together, which may be less than the client area or more.
RECT RowRect(HWND hwnd, const ListView& lv, int i) {
  int y = HeaderHeight(hwnd, lv) + (i - lv.top) * lv.itemHeight;
  return RECT{0, y, RowsWidth(lv), y + lv.itemHeight};
}

RECT CellRect(HWND hwnd, const ListView& lv, int i, int column) {
  RECT r = RowRect(hwnd, lv, i);
  int x = 0;
  for (int c = 0; c < column; ++c) x += ColumnWidth(lv, c);
  r.left = x;
  r.right = x + ColumnWidth(lv, column);
  return r;
}

void RedrawRow(HWND hwnd, const ListView& lv, int i) {
  if (!Valid(lv, i)) return;
  RECT r = RowRect(hwnd, lv, i);
  RECT client;
  GetClientRect(hwnd, &client);
  // An owner-drawn row reaches the client's right edge, past the last column, so the redrawn area
  // must reach it too.
  r.right = std::max(r.right, client.right);
  InvalidateRect(hwnd, &r, TRUE);
}

void EnsureVisible(HWND hwnd, ListView& lv, int i) {
  if (!Valid(lv, i)) return;
  if (i < lv.top) SetTop(hwnd, lv, i);
  else if (i >= lv.top + PageRows(hwnd, lv)) SetTop(hwnd, lv, i - PageRows(hwnd, lv) + 1);
}

LRESULT NotifyList(HWND hwnd, UINT code, int item, int subitem = 0, LPARAM data = 0, POINT at = {0, 0}) {
  NMLISTVIEW n{};
  n.iItem = item;
  n.iSubItem = subitem;
  n.lParam = data;
  n.ptAction = at;
  return SendNotify(hwnd, code, &n.hdr);
}

// A cell's text as the list shows it: its own, or the parent's answer to
// LVN_GETDISPINFO (NotifiedText bounds how far it is read).
std::string CellText(HWND hwnd, const ListView& lv, int i, int subitem) {
  const Row& row = lv.rows[i];
  if (subitem < 0 || subitem >= static_cast<int>(row.cells.size())) return {};
  const Cell& cell = row.cells[subitem];
  if (!cell.callback) return cell.text;
  // One byte longer than the size offered to the parent and zeroed, so a text that fills all the
  // offered bytes still ends in a null.
  char buffer[kDispTextMax + 1] = {};
  NMLVDISPINFO info{};
  info.item.mask = LVIF_TEXT;
  info.item.iItem = i;
  info.item.iSubItem = subitem;
  info.item.pszText = buffer;
  info.item.cchTextMax = kDispTextMax;
  info.item.lParam = row.data;
  SendNotify(hwnd, LVN_GETDISPINFO, &info.hdr);
  // The parent may have pointed pszText at a string of its own instead of filling the buffer, so
  // the pointer is read back from the structure.
  return NotifiedText(info.item.pszText, buffer, kDispTextMax);
}

int CellImage(HWND hwnd, const ListView& lv, int i) {
  const Row& row = lv.rows[i];
  if (row.image != I_IMAGECALLBACK) return row.image;
  NMLVDISPINFO info{};
  info.item.mask = LVIF_IMAGE;
  info.item.iItem = i;
  info.item.lParam = row.data;
  // Stays -1 when the parent does not answer, and PaintRow draws no picture for a negative index.
  info.item.iImage = -1;
  SendNotify(hwnd, LVN_GETDISPINFO, &info.hdr);
  return info.item.iImage;
}

void PutText(Row& row, int subitem, LPCSTR text) {
  if (subitem < 0) return;
  // Writing subitem 3 of a row with one cell makes four cells, those in between being empty.
  if (static_cast<int>(row.cells.size()) <= subitem) row.cells.resize(static_cast<size_t>(subitem) + 1);
  Cell& cell = row.cells[subitem];
  // LPSTR_TEXTCALLBACK is a marker and not the address of a string, so it has to be recognised
  // before the text is read. A null text becomes an empty one.
  cell.callback = text == LPSTR_TEXTCALLBACK;
  cell.text = (text && !cell.callback) ? std::string(text) : std::string();
}

// One state change of a row, asked of the parent (LVN_ITEMCHANGING: a
// non-zero answer refuses it) and told after (LVN_ITEMCHANGED).
bool ChangeState(HWND hwnd, ListView& lv, int i, UINT state, UINT mask) {
  if (!Valid(lv, i)) return false;
  UINT old = lv.rows[i].state;
  // Bits outside the mask survive: on a selected and focused row, state 0 with mask LVIS_SELECTED
  // leaves the focus bit set.
  UINT now = (old & ~mask) | (state & mask);
  // A change that alters nothing counts as done and sends no notification.
  if (now == old) return true;
  NMLISTVIEW n{};
  n.iItem = i;
  n.uNewState = now;
  n.uOldState = old;
  n.uChanged = LVIF_STATE;
  n.lParam = lv.rows[i].data;
  if (SendNotify(hwnd, LVN_ITEMCHANGING, &n.hdr)) return false;
  // The parent may have deleted rows while it handled LVN_ITEMCHANGING, so the index is checked
  // again before the write.
  if (!Valid(lv, i)) return false;
  lv.rows[i].state = now;
  RedrawRow(hwnd, lv, i);
  // Built afresh, as the parent had the first structure in its hands and could write to it.
  n = NMLISTVIEW{};
  n.iItem = i;
  n.uNewState = now;
  n.uOldState = old;
  n.uChanged = LVIF_STATE;
  n.lParam = lv.rows[i].data;
  SendNotify(hwnd, LVN_ITEMCHANGED, &n.hdr);
  return true;
}

// Sets state bits on one row (or every row for -1) as LVM_SETITEMSTATE
// does: one focused row at most, and one selected row in a single-selection
// list.
bool SetState(HWND hwnd, ListView& lv, int i, UINT state, UINT mask) {
  if (i == -1) {
    bool all = true;
    // ChangeState stands before the && so that the remaining rows are still tried after one has
    // refused.
    for (int k = 0; k < Count(lv); ++k) all = ChangeState(hwnd, lv, k, state, mask) && all;
    return all;
  }
  if (!Valid(lv, i)) return false;
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) {
    // The other rows lose the focus bit first, so the parent hears of the loss before the gain.
    for (int k = 0; k < Count(lv); ++k) {
      if (k != i && (lv.rows[k].state & LVIS_FOCUSED)) ChangeState(hwnd, lv, k, 0, LVIS_FOCUSED);
    }
  }
  if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (Style(hwnd) & LVS_SINGLESEL)) {
    for (int k = 0; k < Count(lv); ++k) {
      if (k != i && (lv.rows[k].state & LVIS_SELECTED)) ChangeState(hwnd, lv, k, 0, LVIS_SELECTED);
    }
  }
  // The notifications sent above may have shortened the list, so i is checked once more.
  return Valid(lv, i) && ChangeState(hwnd, lv, i, state, mask);
}

// The focus is kept as a state bit and not as an index, so it moves with its row through sorting,
// insertion and deletion; the price is a scan of the rows.
int Focused(const ListView& lv) {
  for (int i = 0; i < Count(lv); ++i) {
    if (lv.rows[i].state & LVIS_FOCUSED) return i;
  }
  return -1;
}

// Where a row goes in a list sorted by its first text.
int SortedAt(HWND hwnd, const ListView& lv, const Row& row) {
  DWORD s = Style(hwnd);
  // -1 tells InsertItem that the list is unsorted and the caller's index holds.
  if (!(s & (LVS_SORTASCENDING | LVS_SORTDESCENDING))) return -1;
  // A callback cell holds no text of its own and sorts as an empty string here, since the parent
  // is not asked.
  std::string key = row.cells.empty() ? std::string() : row.cells[0].text;
  // Negating the comparison turns the ascending search into a descending one.
  int sign = (s & LVS_SORTDESCENDING) ? -1 : 1;
  return SortedPosition(Count(lv), [&](int k) {
    const auto& other = lv.rows[k].cells;
    return sign * CompareNoCase(key, other.empty() ? std::string() : other[0].text);
  });
}

int InsertItem(HWND hwnd, ListView& lv, const LVITEM* in) {
  // A row comes into being through its subitem 0; texts of further subitems are added afterwards
  // with SetItem or LVM_SETITEMTEXT.
  if (!in || in->iItem < 0 || in->iSubItem != 0) return -1;
  Row row;
  if (in->mask & LVIF_TEXT) PutText(row, 0, in->pszText);
  if (in->mask & LVIF_IMAGE) row.image = in->iImage;
  if (in->mask & LVIF_PARAM) row.data = in->lParam;
  if (in->mask & LVIF_INDENT) row.indent = in->iIndent;
  // The state is not written into the new row but applied at the end through SetState, so that the
  // parent is notified and the rules for one focus and single selection hold.
  UINT state = (in->mask & LVIF_STATE) ? (in->state & in->stateMask) : 0;
  // SortedAt compares the row's first text, so the row must be filled in by now.
  int at = SortedAt(hwnd, lv, row);
  // An index past the end appends: 99 in a list of 3 rows becomes 3.
  if (at < 0) at = std::min(in->iItem, Count(lv));
  lv.rows.insert(lv.rows.begin() + at, std::move(row));
  // An anchor on row 4 moves to 5 when a row goes in at 2. An unset anchor of -1 stays, as at is
  // never negative here.
  if (lv.anchor >= at) ++lv.anchor;
  if (lv.pressed >= at) ++lv.pressed;
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyList(hwnd, LVN_INSERTITEM, at);
  // A parent handling LVN_INSERTITEM may already have taken the row out again.
  if (state && Valid(lv, at)) SetState(hwnd, lv, at, state, state);
  return at;
}

BOOL DeleteItem(HWND hwnd, ListView& lv, int i) {
  if (!Valid(lv, i)) return FALSE;
  // Sent while the row is still there, so the parent can read it and release whatever its data
  // refers to. The handler may itself delete rows, hence the second check of i.
  NotifyList(hwnd, LVN_DELETEITEM, i, 0, lv.rows[i].data);
  if (!Valid(lv, i)) return FALSE;
  lv.rows.erase(lv.rows.begin() + i);
  // Deleting row 2 turns an index of 5 into 4 and an index of 2 into -1; an index that was already
  // -1 stays.
  auto shift = [&](int& k) {
    if (k == i) k = -1;
    else if (k > i) --k;
  };
  shift(lv.anchor);
  shift(lv.pressed);
  // Set directly and not through SetTop, since the whole window is redrawn below and there is
  // nothing to scroll.
  lv.top = std::clamp(lv.top, 0, MaxTop(hwnd, lv));
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

void DeleteAll(HWND hwnd, ListView& lv) {
  if (lv.rows.empty()) return;
  // A non-zero answer spares the parent one LVN_DELETEITEM per row.
  bool quiet = NotifyList(hwnd, LVN_DELETEALLITEMS, -1) != 0;
  if (!quiet) {
    // Count is read on each pass, so the loop ends in time if a handler removes rows.
    for (int i = 0; i < Count(lv); ++i) NotifyList(hwnd, LVN_DELETEITEM, i, 0, lv.rows[i].data);
  }
  lv.rows.clear();
  lv.top = 0;
  lv.anchor = lv.pressed = -1;
  InvalidateRect(hwnd, nullptr, TRUE);
}

BOOL GetItem(HWND hwnd, ListView& lv, LVITEM* item) {
  if (!item || !Valid(lv, item->iItem) || item->iSubItem < 0) return FALSE;
  // A subitem beyond the row's cells is accepted as long as some column shows it, and then reads
  // as empty. One that has neither a cell nor a column is an error.
  if (item->iSubItem > 0 && item->iSubItem >= static_cast<int>(lv.rows[item->iItem].cells.size()) &&
      std::find(lv.subitems.begin(), lv.subitems.end(), item->iSubItem) == lv.subitems.end()) {
    return FALSE;
  }
  const Row& row = lv.rows[item->iItem];
  if (item->mask & LVIF_TEXT) {
    if (!item->pszText || item->cchTextMax <= 0) return FALSE;
    CopyBounded(CellText(hwnd, lv, item->iItem, item->iSubItem), item->pszText, item->cchTextMax);
  }
  // The stored value goes back as it is, I_IMAGECALLBACK included; the parent is not asked.
  if (item->mask & LVIF_IMAGE) item->iImage = item->iSubItem == 0 ? row.image : 0;
  if (item->mask & LVIF_PARAM) item->lParam = row.data;
  if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
  if (item->mask & LVIF_INDENT) item->iIndent = row.indent;
  return TRUE;
}

BOOL SetItem(HWND hwnd, ListView& lv, const LVITEM* item) {
  if (!item || !Valid(lv, item->iItem) || item->iSubItem < 0) return FALSE;
  Row& row = lv.rows[item->iItem];
  if (item->mask & LVIF_TEXT) PutText(row, item->iSubItem, item->pszText);
  // Picture, data and indent belong to the whole row, so they are taken only with subitem 0.
  if (item->iSubItem == 0) {
    if (item->mask & LVIF_IMAGE) row.image = item->iImage;
    if (item->mask & LVIF_PARAM) row.data = item->lParam;
    if (item->mask & LVIF_INDENT) row.indent = item->iIndent;
  }
  RedrawRow(hwnd, lv, item->iItem);
  // Comes last because SetState notifies the parent, whose handler may change the rows and leave
  // the reference held above dangling.
  if ((item->mask & LVIF_STATE) && item->iSubItem == 0) return SetState(hwnd, lv, item->iItem, item->state, item->stateMask);
  return TRUE;
}

// Looks after start and never at it, so -1 begins with row 0. LVNI_ABOVE and LVNI_BELOW give the
// neighbour whatever its state; without any state flag the next row matches, as wanting no bits is
// met by every row.
int NextItem(const ListView& lv, int start, UINT flags) {
  if (start < -1 || start >= Count(lv)) return -1;
  if (flags & LVNI_ABOVE) return start > 0 ? start - 1 : -1;
  if (flags & LVNI_BELOW) return start + 1 < Count(lv) ? start + 1 : -1;
  UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED);
  for (int i = start + 1; i < Count(lv); ++i) {
    if ((lv.rows[i].state & want) == want) return i;
  }
  return -1;
}

// Searches from the row after start to the end and does not wrap. With LVFI_PARAM only the data is
// compared, and any string flags are ignored.
int FindItem(HWND hwnd, const ListView& lv, int start, const LVFINDINFO* find) {
  if (!find || start < -1 || start >= Count(lv)) return -1;
  for (int i = start + 1; i < Count(lv); ++i) {
    if (find->flags & LVFI_PARAM) {
      if (lv.rows[i].data == find->lParam) return i;
      continue;
    }
    if (!(find->flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->psz) continue;
    std::string text = CellText(hwnd, lv, i, 0);
    if ((find->flags & LVFI_PARTIAL) ? HasPrefixNoCase(text, find->psz) : CompareNoCase(text, find->psz) == 0) return i;
  }
  return -1;
}

// A stable merge sort that takes any comparison, however inconsistent: it
// only ever compares rows it holds, so it cannot run off either end.
template <class Less>
void MergeSort(std::vector<Row>& rows, Less before) {
  std::vector<Row> scratch(rows.size());
  // Sorted runs double in length with each pass: 5 rows take passes of width 1, 2 and 4.
  for (size_t width = 1; width < rows.size(); width *= 2) {
    for (size_t lo = 0; lo < rows.size(); lo += 2 * width) {
      // Both bounds stop at the end: for 5 rows at width 1, lo = 4 gives mid = hi = 5, and the
      // last row is carried over alone.
      size_t mid = std::min(lo + width, rows.size()), hi = std::min(lo + 2 * width, rows.size());
      // A row of the right run goes first only when it sorts strictly before the left one, which
      // is what keeps equal rows in their order.
      size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) scratch[out++] = std::move(before(rows[b], rows[a]) ? rows[b++] : rows[a++]);
      while (a < mid) scratch[out++] = std::move(rows[a++]);
      while (b < hi) scratch[out++] = std::move(rows[b++]);
    }
    // After the swap rows holds the finished pass, and the moved-from rows serve as the next
    // scratch space.
    rows.swap(scratch);
  }
}

BOOL SortItems(HWND hwnd, ListView& lv, LPARAM sortValue, PFNLVCOMPARE compare) {
  if (!compare) return FALSE;
  // The comparison may call back into the list; it sorts a copy.
  std::vector<Row> rows = lv.rows;
  // The callback is given the two rows' data values, not their indexes; a negative answer puts the
  // first one before the second.
  MergeSort(rows, [&](const Row& a, const Row& b) { return compare(a.data, b.data, sortValue) < 0; });
  // A different count means the callback added or removed rows, so the sorted copy no longer
  // matches the list and is dropped.
  if (rows.size() != lv.rows.size()) return FALSE;
  lv.rows = std::move(rows);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

int HitTest(HWND hwnd, const ListView& lv, LVHITTESTINFO* info, bool subitem) {
  if (!info) return -1;
  info->iItem = info->iSubItem = -1;
  RECT client;
  GetClientRect(hwnd, &client);
  int headerBottom = HeaderHeight(hwnd, lv);
  POINT p = info->pt;
  if (p.y < headerBottom) {
    info->flags = LVHT_ABOVE;
    return -1;
  }
  // With a 20 pixel header, 16 pixel rows and row 5 on top, y = 60 gives 5 + (60 - 20) / 16 = row
  // 7.
  int i = lv.top + (p.y - headerBottom) / std::max(1, lv.itemHeight);
  if (p.x < 0 || p.x >= std::max(RowsWidth(lv), 1) || !Valid(lv, i)) {
    info->flags = i >= Count(lv) ? LVHT_NOWHERE : LVHT_NOWHERE;
    return -1;
  }
  info->flags = LVHT_ONITEMLABEL;
  info->iItem = i;
  if (subitem) {
    int x = 0;
    for (int c = 0; c < Columns(lv); ++c) {
      // x is the right edge of column c, so the first column whose edge lies beyond the point
      // holds it; columns of width 0 can never match.
      x += ColumnWidth(lv, c);
      if (p.x < x) {
        info->iSubItem = lv.subitems[c];
        break;
      }
    }
  }
  return i;
}

int InsertColumn(HWND hwnd, ListView& lv, int at, const LVCOLUMN* column) {
  if (!column || at < 0) return -1;
  // A position past the last column appends.
  at = std::min(at, Columns(lv));
  HDITEM item{};
  item.mask = HDI_FORMAT;
  // The justify bits have the same values in LVCFMT_ and HDF_, so they pass to the header
  // unchanged.
  item.fmt = HDF_STRING | ((column->mask & LVCF_FMT) ? (column->fmt & LVCFMT_JUSTIFYMASK) : 0);
  if (column->mask & LVCF_WIDTH) {
    item.mask |= HDI_WIDTH;
    item.cxy = column->cx;
  }
  if ((column->mask & LVCF_TEXT) && column->pszText) {
    item.mask |= HDI_TEXT;
    item.pszText = column->pszText;
  }
  // The header goes first: when it refuses, subitems has not been touched and the two still agree
  // on the number of columns.
  if (SendMessage(lv.header, HDM_INSERTITEM, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item)) < 0) return -1;
  // Without LVCF_SUBITEM a column shows the subitem that has the number of its position.
  int sub = (column->mask & LVCF_SUBITEM) ? column->iSubItem : at;
  lv.subitems.insert(lv.subitems.begin() + at, sub);
  InvalidateRect(hwnd, nullptr, TRUE);
  return at;
}

BOOL GetColumn(const ListView& lv, int c, LVCOLUMN* column) {
  if (!column || c < 0 || c >= Columns(lv)) return FALSE;
  HDITEM item{};
  item.mask = HDI_WIDTH | HDI_FORMAT | ((column->mask & LVCF_TEXT) ? HDI_TEXT : 0);
  // The header writes the heading straight into the caller's buffer, so a request for text without
  // a usable buffer is turned down below before the message is sent.
  item.pszText = column->pszText;
  item.cchTextMax = column->cchTextMax;
  if ((column->mask & LVCF_TEXT) && (!column->pszText || column->cchTextMax <= 0)) return FALSE;
  if (!SendMessage(lv.header, HDM_GETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item))) return FALSE;
  if (column->mask & LVCF_WIDTH) column->cx = item.cxy;
  if (column->mask & LVCF_FMT) column->fmt = item.fmt & HDF_JUSTIFYMASK;
  if (column->mask & LVCF_SUBITEM) column->iSubItem = lv.subitems[c];
  return TRUE;
}

BOOL SetColumn(HWND hwnd, ListView& lv, int c, const LVCOLUMN* column) {
  if (!column || c < 0 || c >= Columns(lv)) return FALSE;
  // The mask starts empty and gains only what the caller named, so the header keeps its other
  // settings.
  HDITEM item{};
  if (column->mask & LVCF_WIDTH) {
    item.mask |= HDI_WIDTH;
    item.cxy = column->cx;
  }
  if (column->mask & LVCF_FMT) {
    item.mask |= HDI_FORMAT;
    item.fmt = HDF_STRING | (column->fmt & LVCFMT_JUSTIFYMASK);
  }
  if ((column->mask & LVCF_TEXT) && column->pszText) {
    item.mask |= HDI_TEXT;
    item.pszText = column->pszText;
  }
  if (column->mask & LVCF_SUBITEM) lv.subitems[c] = column->iSubItem;
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<BOOL>(SendMessage(lv.header, HDM_SETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item)));
}

int TextWidth(HWND hwnd, const ListView& lv, const std::string& text) {
  HDC dc = GetDC(hwnd);
  // Without a font of its own the list measures in the one the device context comes with. The
  // earlier font has to be selected again before the context is released.
  HGDIOBJ old = lv.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(lv.font)) : nullptr;
  SIZE size{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
  if (old) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return size.cx;
}

BOOL SetColumnWidth(HWND hwnd, ListView& lv, int c, int width) {
  if (c < 0 || c >= Columns(lv)) return FALSE;
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    int widest = 0;
    // Every row is measured, and callback cells ask the parent each time, so the cost grows with
    // the length of the list.
    for (int i = 0; i < Count(lv); ++i) widest = std::max(widest, TextWidth(hwnd, lv, CellText(hwnd, lv, i, lv.subitems[c])));
    if (width == LVSCW_AUTOSIZE_USEHEADER) {
      char heading[kDispTextMax] = {};
      HDITEM h{};
      h.mask = HDI_TEXT;
      h.pszText = heading;
      h.cchTextMax = sizeof heading;
      SendMessage(lv.header, HDM_GETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&h));
      widest = std::max(widest, TextWidth(hwnd, lv, heading) + 6);
      // The last column also fills what the others leave free: in a client area 400 wide with 250
      // taken by the others it gets at least 150, before the margin is added.
      if (c == Columns(lv) - 1) {
        RECT client;
        GetClientRect(hwnd, &client);
        widest = std::max(widest, client.right - (RowsWidth(lv) - ColumnWidth(lv, c)));
      }
    }
    // PaintRow draws the text 4 pixels in from either side; the margin covers those 8 pixels and
    // leaves 4 over. A widest text of 80 gives a column of 92.
    width = widest + 12;
  }
  HDITEM item{};
  item.mask = HDI_WIDTH;
  item.cxy = width;
  return static_cast<BOOL>(SendMessage(lv.header, HDM_SETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item)));
}

void LayOutHeader(HWND hwnd, ListView& lv) {
  if (!lv.header) return;
  RECT client;
  GetClientRect(hwnd, &client);
  WINDOWPOS pos{};
  HDLAYOUT layout{&client, &pos};
  // The header answers by filling pos with the place and height it wants inside the client area.
  SendMessage(lv.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  // A list without headings still keeps its header window, since the column widths and alignments
  // are stored there; it is merely flattened and hidden.
  if (Style(hwnd) & LVS_NOCOLUMNHEADER) pos.cy = 0;
  SetWindowPos(lv.header, nullptr, pos.x, pos.y, pos.cx, pos.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(lv.header, pos.cy > 0 ? SW_SHOWNA : SW_HIDE);
}

// Settles the row height in three steps, each able to replace the one before: the font, then the
// small pictures, then the parent of an owner-drawn list. It has to run again whenever font or
// pictures change.
void MeasureRows(HWND hwnd, ListView& lv) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = lv.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(lv.font)) : nullptr;
  TEXTMETRIC tm{};
  // A font 16 pixels high gives rows of 18. If the metrics cannot be read, the former height
  // stays.
  if (GetTextMetrics(dc, &tm) && tm.tmHeight > 0) lv.itemHeight = tm.tmHeight + 2;
  if (old) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  int cx = 0, cy = 0;
  // Small pictures grow with the screen's resolution, as the text does.
  if (lv.images[LVSIL_SMALL] && ImageList_GetIconSize(lv.images[LVSIL_SMALL], &cx, &cy)) {
    lv.itemHeight = std::max(lv.itemHeight, ScaleToDpiStep(cy) + 1);
  }
  if (Style(hwnd) & LVS_OWNERDRAWFIXED) {
    RECT client;
    GetClientRect(hwnd, &client);
    // The height found so far is offered as the default, so a parent that leaves the structure
    // alone keeps it.
    MEASUREITEMSTRUCT m{ODT_LISTVIEW, CtlId(hwnd), 0, static_cast<UINT>(client.right), static_cast<UINT>(lv.itemHeight), 0};
    SendMessage(GetParent(hwnd), WM_MEASUREITEM, CtlId(hwnd), reinterpret_cast<LPARAM>(&m));
    // A height of 0 would put all rows on top of each other, so at least 1 is kept.
    lv.itemHeight = std::clamp(static_cast<int>(m.itemHeight), 1, 255);
  }
}

void PaintRow(HWND hwnd, ListView& lv, HDC dc, int i, const RECT& client) {
  const Row& row = lv.rows[i];
  RECT r = RowRect(hwnd, lv, i);
  // Without the keyboard focus a selection is drawn only under LVS_SHOWSELALWAYS.
  bool selected = (row.state & LVIS_SELECTED) && (lv.focused || (Style(hwnd) & LVS_SHOWSELALWAYS));
  bool focus = lv.focused && (row.state & LVIS_FOCUSED);
  if (Style(hwnd) & LVS_OWNERDRAWFIXED) {
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_LISTVIEW;
    d.CtlID = CtlId(hwnd);
    d.itemID = static_cast<UINT>(i);
    d.itemAction = ODA_DRAWENTIRE;
    // The parent is told of the selection whether or not the list has the focus, unlike the
    // drawing below; how it looks is left to the parent.
    d.itemState = ((row.state & LVIS_SELECTED) ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    d.hwndItem = hwnd;
    d.hDC = dc;
    d.rcItem = r;
    d.rcItem.right = std::max(r.right, client.right);
    d.itemData = static_cast<ULONG_PTR>(row.data);
    SendMessage(GetParent(hwnd), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
    return;
  }
  COLORREF fore = selected ? GetSysColor(lv.focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT) : lv.text;
  if (selected) {
    // Without LVS_EX_FULLROWSELECT the highlight covers the first column alone.
    RECT sel = (lv.exStyle & LVS_EX_FULLROWSELECT) ? r : CellRect(hwnd, lv, i, 0);
    FillRect(dc, &sel, GetSysColorBrush(lv.focused ? COLOR_HIGHLIGHT : COLOR_3DFACE));
  }
  SetBkMode(dc, TRANSPARENT);
  for (int c = 0; c < Columns(lv); ++c) {
    RECT cell = CellRect(hwnd, lv, i, c);
    // A column closed to nothing is left out before its text or picture is asked for.
    if (cell.right <= cell.left) continue;
    RECT text = cell;
    if (c == 0 && lv.images[LVSIL_SMALL]) {
      int image = CellImage(hwnd, lv, i), cx = 0, cy = 0;
      ImageList_GetIconSize(lv.images[LVSIL_SMALL], &cx, &cy);
      if (image >= 0) DrawImageAtDpi(lv.images[LVSIL_SMALL], image, dc, cell.left + 2, cell.top, ILD_TRANSPARENT);
      // The text makes room for a picture even when the row has none, so that the first column's
      // texts line up.
      text.left += ScaleToDpiStep(cx) + 2;
    }
    // Columns outside the highlight keep the normal text colour, as they are drawn on the plain
    // background.
    SetTextColor(dc, (c == 0 || (lv.exStyle & LVS_EX_FULLROWSELECT)) ? fore : lv.text);
    InflateRect(&text, -4, 0);
    std::string s = CellText(hwnd, lv, i, lv.subitems[c]);
    // Alignment is not held by the list; the header's format for the column decides it.
    HDITEM h{};
    h.mask = HDI_FORMAT;
    SendMessage(lv.header, HDM_GETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&h));
    UINT align = (h.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT : (h.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER : DT_LEFT;
    DrawText(dc, s.c_str(), static_cast<int>(s.size()), &text,
             align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // Drawn after the cells, so that no cell's picture or text covers the frame.
  if (focus) DrawFocusRect(dc, &r);
}

void Paint(HWND hwnd, ListView& lv) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH back = CreateSolidBrush(lv.back);
  // The background has to be filled here because WM_ERASEBKGND is answered without erasing
  // anything.
  FillRect(dc, &ps.rcPaint, back);
  DeleteObject(back);
  HGDIOBJ old = lv.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(lv.font)) : nullptr;
  // One row more than the whole ones, for the row cut off at the bottom edge.
  int last = std::min(Count(lv), lv.top + PageRows(hwnd, lv) + 1);
  for (int i = lv.top; i < last; ++i) {
    RECT row = RowRect(hwnd, lv, i);
    // Widened as in RedrawRow, so that a row is drawn even when only the space right of the
    // columns is due.
    row.right = std::max(row.right, client.right);
    if (RectVisible(dc, &row)) PaintRow(hwnd, lv, dc, i, client);  // only rows due
  }
  if (old) SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

// A click or a key moves to row i: selection as the modifiers say, focus
// on i, i in view.
void Choose(HWND hwnd, ListView& lv, int i, bool shift, bool control) {
  bool single = (Style(hwnd) & LVS_SINGLESEL) != 0;
  if (!single && shift && Valid(lv, lv.anchor)) {
    // With the anchor on row 3 and i = 7, rows 3 to 7 are selected. The others are cleared unless
    // Control is held too, and the anchor stays for the next range.
    int lo = std::min(lv.anchor, i), hi = std::max(lv.anchor, i);
    for (int k = 0; k < Count(lv); ++k) {
      if (k < lo || k > hi) {
        if (!control) ChangeState(hwnd, lv, k, 0, LVIS_SELECTED);
      } else {
        ChangeState(hwnd, lv, k, LVIS_SELECTED, LVIS_SELECTED);
      }
    }
  } else if (!single && control) {
    // Control toggles the one row and leaves the rest alone. The state is read without a check, so
    // i must be a valid row.
    ChangeState(hwnd, lv, i, (lv.rows[i].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    lv.anchor = i;
  } else {
    // The others are cleared first, so that a single-selection list never has two rows selected on
    // the way.
    for (int k = 0; k < Count(lv); ++k) {
      if (k != i) ChangeState(hwnd, lv, k, 0, LVIS_SELECTED);
    }
    if (Valid(lv, i)) ChangeState(hwnd, lv, i, LVIS_SELECTED, LVIS_SELECTED);
    lv.anchor = i;
  }
  // The parent was notified above and may have removed the row. SetState is used here because it
  // takes the focus from the row that had it.
  if (Valid(lv, i)) SetState(hwnd, lv, i, LVIS_FOCUSED, LVIS_FOCUSED);
  EnsureVisible(hwnd, lv, i);
}

void KeyDown(HWND hwnd, ListView& lv, UINT vk) {
  NMLVKEYDOWN key{};
  key.wVKey = static_cast<WORD>(vk);
  SendNotify(hwnd, LVN_KEYDOWN, &key.hdr);
  // Counted after LVN_KEYDOWN, since the parent may have added or deleted rows in answer to it.
  int n = Count(lv);
  if (n == 0) return;
  int from = Focused(lv), page = PageRows(hwnd, lv), to = -1;
  switch (vk) {
    // With no focused row, up and down both begin at row 0.
    case VK_UP: to = from < 0 ? 0 : std::max(0, from - 1); break;
    case VK_DOWN: to = from < 0 ? 0 : std::min(n - 1, from + 1); break;
    case VK_PRIOR: to = std::max(0, (from < 0 ? 0 : from) - page); break;
    // From row 25 of 30 with 11 to a page the target would be 36, so it stops at 29.
    case VK_NEXT: to = std::min(n - 1, (from < 0 ? 0 : from) + page); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_SPACE:
      // Space chooses the focused row, and with Control held it toggles it.
      if (from >= 0) Choose(hwnd, lv, from, false, lv.control);
      return;
    case VK_RETURN: SendNotify(hwnd, NM_RETURN, &key.hdr); return;
    default: return;
  }
  // Control with a movement key moves the focus and leaves the selection as it is, so that Control
  // and Space can then add single rows. A single-selection list selects as it moves.
  if (lv.control && !lv.shift && !(Style(hwnd) & LVS_SINGLESEL)) {
    SetState(hwnd, lv, to, LVIS_FOCUSED, LVIS_FOCUSED);
    EnsureVisible(hwnd, lv, to);
    return;
  }
  Choose(hwnd, lv, to, lv.shift, false);
}

POINT At(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void MouseDown(HWND hwnd, ListView& lv, WPARAM keys, LPARAM lParam, bool right) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  LVHITTESTINFO hit{At(lParam), 0, -1, -1};
  int i = HitTest(hwnd, lv, &hit, true);
  if (i < 0) {
    // A press beside the rows clears the selection, unless a modifier shows that the user is still
    // building one.
    if (!(keys & (MK_SHIFT | MK_CONTROL))) SetState(hwnd, lv, -1, 0, LVIS_SELECTED);
  } else if (!right || !(lv.rows[i].state & LVIS_SELECTED)) {
    // A right press on a row that is already selected does not come here, so a menu opened by it
    // can act on the whole selection.
    Choose(hwnd, lv, i, (keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0);
  }
  // The right button neither captures the mouse nor starts a drag.
  if (right) {
    NotifyList(hwnd, NM_RCLICK, i, hit.iSubItem, 0, hit.pt);
    return;
  }
  lv.pressed = i;
  lv.pressedAt = hit.pt;
  // With the capture the release of the button arrives even when the pointer has left the window.
  if (i >= 0) SetCapture(hwnd);
}

void MouseMove(HWND hwnd, ListView& lv, WPARAM keys, LPARAM lParam) {
  if (lv.pressed < 0 || !(keys & MK_LBUTTON)) return;
  POINT p = At(lParam);
  // The press stays a click while the pointer is within the system's drag distance on both axes;
  // going beyond it on one is enough for a drag.
  if (std::abs(p.x - lv.pressedAt.x) <= GetSystemMetrics(SM_CXDRAG) &&
      std::abs(p.y - lv.pressedAt.y) <= GetSystemMetrics(SM_CYDRAG)) {
    return;
  }
  int i = lv.pressed;
  // Cleared before the capture is released, because that sends WM_CAPTURECHANGED; clearing it also
  // means one press reports only one drag.
  lv.pressed = -1;
  ReleaseCapture();
  // The parent gets the point of the press and not the present one, so the drag starts from where
  // the row was taken hold of.
  if (Valid(lv, i)) NotifyList(hwnd, LVN_BEGINDRAG, i, 0, lv.rows[i].data, lv.pressedAt);
}

void MouseUp(HWND hwnd, ListView& lv, LPARAM lParam) {
  bool wasPressed = lv.pressed >= 0;
  int i = lv.pressed;
  lv.pressed = -1;
  if (wasPressed) ReleaseCapture();
  LVHITTESTINFO hit{At(lParam), 0, -1, -1};
  int under = HitTest(hwnd, lv, &hit, true);
  // A click belongs to the row that was pressed, even if the button came up over another; with no
  // press pending, the row under the pointer is reported.
  NotifyList(hwnd, NM_CLICK, wasPressed ? i : under, hit.iSubItem, 0, hit.pt);
}

// Header notifications: the list's owner hears them as the header sent
// them; a click on a heading becomes LVN_COLUMNCLICK, a width change a
// repaint.
LRESULT HeaderNotice(HWND hwnd, ListView& lv, NMHDR* header) {
  // The owner's answer goes back to the header, so the owner can decide on requests that the
  // header makes.
  LRESULT answer = SendMessage(GetParent(hwnd), WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
  auto* n = reinterpret_cast<NMHEADER*>(header);
  switch (header->code) {
    case HDN_ITEMCLICK:
      if (n->iItem >= 0 && n->iItem < Columns(lv)) NotifyList(hwnd, LVN_COLUMNCLICK, -1, n->iItem);
      break;
    case HDN_ITEMCHANGED: InvalidateRect(hwnd, nullptr, TRUE); break;
    default: break;
  }
  return answer;
}

LRESULT Message(HWND hwnd, ListView& lv, UINT message, WPARAM wParam, LPARAM lParam) {
  int index = static_cast<int>(wParam);
  switch (message) {
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(lv.back);
    case LVM_SETBKCOLOR:
      lv.back = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(lv.text);
    case LVM_SETTEXTCOLOR: lv.text = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(lv.textBack);
    case LVM_SETTEXTBKCOLOR: lv.textBack = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_GETIMAGELIST:
      // wParam is unsigned, so this one comparison keeps the index inside the array.
      if (wParam > LVSIL_STATE) return 0;
      return reinterpret_cast<LRESULT>(lv.images[wParam]);
    case LVM_SETIMAGELIST: {
      if (wParam > LVSIL_STATE) return 0;
      HIMAGELIST old = lv.images[wParam];
      lv.images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      // Pictures of another size can change the row height, so it is measured before the redraw.
      MeasureRows(hwnd, lv);
      InvalidateRect(hwnd, nullptr, TRUE);
      // The former image list is handed back and not destroyed, so the caller decides what becomes
      // of it.
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT: return Count(lv);
    case LVM_GETITEM: return GetItem(hwnd, lv, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEM: return SetItem(hwnd, lv, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_INSERTITEM: return InsertItem(hwnd, lv, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM: return DeleteItem(hwnd, lv, index);
    case LVM_DELETEALLITEMS: DeleteAll(hwnd, lv); return TRUE;
    case LVM_GETNEXTITEM: return NextItem(lv, index, static_cast<UINT>(LOWORD(lParam)));
    case LVM_FINDITEM: return FindItem(hwnd, lv, index, reinterpret_cast<const LVFINDINFO*>(lParam));
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
      // The rectangle carries the question as well as the answer: top names the subitem and left
      // the LVIR_ part, so both must be read before the result is written over them.
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r || !Valid(lv, index)) return FALSE;
      int column = 0;
      if (message == LVM_GETSUBITEMRECT && r->top > 0) {
        auto at = std::find(lv.subitems.begin(), lv.subitems.end(), r->top);
        if (at == lv.subitems.end()) return FALSE;
        column = static_cast<int>(at - lv.subitems.begin());
      }
      int code = r->left;
      RECT row = RowRect(hwnd, lv, index);
      if (message == LVM_GETSUBITEMRECT && r->top > 0) *r = CellRect(hwnd, lv, index, column);
      else if (code == LVIR_LABEL || code == LVIR_ICON) *r = Columns(lv) ? CellRect(hwnd, lv, index, 0) : row;
      else *r = row;
      return TRUE;
    }
    case LVM_HITTEST: return HitTest(hwnd, lv, reinterpret_cast<LVHITTESTINFO*>(lParam), false);
    case LVM_SUBITEMHITTEST: return HitTest(hwnd, lv, reinterpret_cast<LVHITTESTINFO*>(lParam), true);
    case LVM_ENSUREVISIBLE:
      if (!Valid(lv, index)) return FALSE;
      EnsureVisible(hwnd, lv, index);
      return TRUE;
    case LVM_REDRAWITEMS:
      // The range is cut to the rows that exist, so a caller may pass a last row beyond the end.
      for (int i = std::max(0, index); i <= std::min(static_cast<int>(lParam), Count(lv) - 1); ++i) RedrawRow(hwnd, lv, i);
      return TRUE;
    case LVM_GETCOLUMN: return GetColumn(lv, index, reinterpret_cast<LVCOLUMN*>(lParam));
    case LVM_SETCOLUMN: return SetColumn(hwnd, lv, index, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_INSERTCOLUMN: return InsertColumn(hwnd, lv, index, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN:
      if (index < 0 || index >= Columns(lv)) return FALSE;
      // The header's item and the subitems entry go together. The rows keep their cells, so the
      // texts are still there for a column that shows that subitem later.
      SendMessage(lv.header, HDM_DELETEITEM, wParam, 0);
      lv.subitems.erase(lv.subitems.begin() + index);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      if (index < 0 || index >= Columns(lv)) return 0;
      return ColumnWidth(lv, index);
    // The cast to SHORT restores the sign, which the negative LVSCW_ values need: a low word of
    // 0xFFFF becomes -1.
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(hwnd, lv, index, static_cast<SHORT>(LOWORD(lParam)));
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(lv.header);
    case LVM_GETTOPINDEX: return lv.top;
    case LVM_GETCOUNTPERPAGE: return PageRows(hwnd, lv);
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEM*>(lParam);
      if (!item) return FALSE;
      if (index != -1 && !Valid(lv, index)) return FALSE;
      return SetState(hwnd, lv, index, item->state, item->stateMask);
    }
    case LVM_GETITEMSTATE:
      if (!Valid(lv, index)) return 0;
      return lv.rows[index].state & static_cast<UINT>(lParam);
    case LVM_GETITEMTEXT: {
      auto* item = reinterpret_cast<LVITEM*>(lParam);
      if (!item || !item->pszText || item->cchTextMax <= 0) return -1;
      if (!Valid(lv, index) || item->iSubItem < 0) {
        // The caller's buffer is emptied even on failure, so it does not show the text of an
        // earlier call.
        item->pszText[0] = '\0';
        return -1;
      }
      return CopyBounded(CellText(hwnd, lv, index, item->iSubItem), item->pszText, item->cchTextMax);
    }
    case LVM_SETITEMTEXT: {
      const auto* item = reinterpret_cast<const LVITEM*>(lParam);
      if (!item || !Valid(lv, index) || item->iSubItem < 0) return FALSE;
      PutText(lv.rows[index], item->iSubItem, item->pszText);
      RedrawRow(hwnd, lv, index);
      return TRUE;
    }
    // The sort value travels in wParam and the comparison function in lParam.
    case LVM_SORTITEMS: return SortItems(hwnd, lv, static_cast<LPARAM>(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam));
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(lv.rows.begin(), lv.rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = lv.exStyle;
      // A mask of 0 stands for all bits, which replaces the whole style.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      lv.exStyle = (lv.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return lv.exStyle;
    default: return 0;
  }
}

LRESULT Respond(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The state is created with the window's first part, before WM_CREATE needs it. Messages that
  // come earlier find no entry and take the default path below.
  if (message == WM_NCCREATE) {
    ListView* made = Table().Create(hwnd);
    made->back = made->textBack = GetSysColor(COLOR_WINDOW);
    made->text = GetSysColor(COLOR_WINDOWTEXT);
  }
  ListView* lv = Table().Find(hwnd);
  if (!lv) return DefWindowProc(hwnd, message, wParam, lParam);
  if (message >= LVM_FIRST && message <= LVM_SUBITEMHITTEST) return Message(hwnd, *lv, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: {
      DWORD style = Style(hwnd);
      lv->header = CreateWindowEx(0, WC_HEADER, "",
                                  WS_CHILD | ((style & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS) | HDS_HORZ, 0, 0, 0, 0, hwnd,
                                  nullptr, nullptr, nullptr);
      LayOutHeader(hwnd, *lv);
      MeasureRows(hwnd, *lv);
      // Answering -1 makes the creation of the window fail, as a list cannot work without its
      // header.
      return lv->header ? 0 : -1;
    }
    // A taller window holds more rows and lowers MaxTop, so SetTop with the present top pulls it
    // back if it is now too far down.
    case WM_SIZE: LayOutHeader(hwnd, *lv); SetTop(hwnd, *lv, lv->top); return 0;
    case WM_SETFONT:
      lv->font = reinterpret_cast<HFONT>(wParam);
      if (lv->header) SendMessage(lv->header, WM_SETFONT, wParam, lParam);
      LayOutHeader(hwnd, *lv);
      // The header is laid out first because its font may change its height; the rows are then
      // measured in the new font.
      MeasureRows(hwnd, *lv);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(lv->font);
    case WM_NOTIFY:
      if (lParam && reinterpret_cast<NMHDR*>(lParam)->hwndFrom == lv->header) {
        return HeaderNotice(hwnd, *lv, reinterpret_cast<NMHDR*>(lParam));
      }
      return 0;
    case WM_PAINT: Paint(hwnd, *lv); return 0;
    // Claims the background as erased; Paint fills it itself, which avoids a flash between the
    // two.
    case WM_ERASEBKGND: return 1;
    // Inside a dialog this brings the arrow keys to the list instead of letting them move the
    // focus between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS: {
      lv->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR n{};
      SendNotify(hwnd, NM_SETFOCUS, &n);
      return 0;
    }
    case WM_KILLFOCUS: {
      lv->focused = false;
      lv->shift = lv->control = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR n{};
      SendNotify(hwnd, NM_KILLFOCUS, &n);
      return 0;
    }
    case WM_KEYDOWN:
      // The modifiers are noted before KeyDown runs, since it reads them.
      if (wParam == VK_SHIFT) lv->shift = true;
      if (wParam == VK_CONTROL) lv->control = true;
      KeyDown(hwnd, *lv, static_cast<UINT>(wParam));
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SHIFT) lv->shift = false;
      if (wParam == VK_CONTROL) lv->control = false;
      return 0;
    case WM_LBUTTONDOWN: MouseDown(hwnd, *lv, wParam, lParam, false); return 0;
    case WM_RBUTTONDOWN: MouseDown(hwnd, *lv, wParam, lParam, true); return 0;
    case WM_MOUSEMOVE: MouseMove(hwnd, *lv, wParam, lParam); return 0;
    case WM_LBUTTONUP: MouseUp(hwnd, *lv, lParam); return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture ends a pending press, so later mouse moves cannot turn it into a drag.
      if (reinterpret_cast<HWND>(lParam) != hwnd) lv->pressed = -1;
      return 0;
    case WM_LBUTTONDBLCLK: {
      LVHITTESTINFO hit{At(lParam), 0, -1, -1};
      int i = HitTest(hwnd, *lv, &hit, true);
      NotifyList(hwnd, NM_DBLCLK, i, hit.iSubItem, 0, hit.pt);
      return 0;
    }
    case WM_VSCROLL:
      SetTop(hwnd, *lv, ScrollRequest(hwnd, wParam, lv->top, PageRows(hwnd, *lv), MaxTop(hwnd, *lv)));
      return 0;
    case WM_MOUSEWHEEL:
      // The default procedure passes the wheel message on to the parent.
      if (MaxTop(hwnd, *lv) == 0) break;  // nothing to scroll: the parent may
      SetTop(hwnd, *lv, lv->top + WheelLines(hwnd, GET_WHEEL_DELTA_WPARAM(wParam), false, PageRows(hwnd, *lv)));
      return 0;
    // The rows go while the state still exists, so the parent gets its LVN_DELETEITEM notices and
    // can release the item data.
    case WM_DESTROY: DeleteAll(hwnd, *lv); break;
    case WM_NCDESTROY:
      // lv dangles from here on, so the case returns without touching it again.
      Table().Erase(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

namespace {

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = Respond(hwnd, message, wParam, lParam);
  if ((MayScroll(message) || (message >= LVM_FIRST && message <= LVM_SUBITEMHITTEST)) && !(GetWindowLong(hwnd, GWL_STYLE) & LVS_NOSCROLL))
    if (ListView* lv = Table().Find(hwnd)) UpdateBar(hwnd, *lv);
  return result;
}

}  // namespace

void RegisterListView() {
  // Each list creates a header child on WM_CREATE, so that class has to be registered too.
  RegisterHeader();
  RegisterControlClass(WC_LISTVIEW, ListViewProc, COLOR_WINDOW);
}

// Gives a copy of the rows with their texts in column order, asking the parent for callback texts
// as painting does. A window that is not a list view yields an empty result.
std::vector<ListViewRow> ListViewRows(HWND listView) {
  std::vector<ListViewRow> out;
  ListView* lv = Table().Find(listView);
  if (!lv) return out;
  for (int i = 0; i < Count(*lv); ++i) {
    ListViewRow row;
    // A list without columns still gives one text per row, that of subitem 0.
    int columns = std::max(1, Columns(*lv));
    for (int c = 0; c < columns; ++c) row.texts.push_back(CellText(listView, *lv, i, Columns(*lv) ? lv->subitems[c] : 0));
    row.data = lv->rows[i].data;
    row.state = lv->rows[i].state;
    row.image = lv->rows[i].image;
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace platform::ctl
