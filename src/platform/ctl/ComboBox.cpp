// The combo box: a list of entries with one current, shown closed with its
// text (drop list) or an edit part (drop-down), opened and closed by click,
// F4 or CB_SHOWDROPDOWN, moved through with the arrow keys and by prefix.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/gdi/WinText.h"

namespace platform::ctl {
namespace {

// Keeps each box's entries, current index and text in one record, with the opened list as a
// separate popup that reaches that record through the table. Handle serves the box and passes the
// CB_ range to Message; HandleList serves the popup. A change made by program goes through
// SetCurrent, while a user's choice goes through Choose, which also notifies the parent. ShowDrop
// opens and closes the list with its notices. Parent handlers can destroy the box, so the list
// looks the record up again after notifying and before closing.
struct Entry {
  std::string text;
  ULONG_PTR data = 0;
};

struct Combo : ControlBase {
  std::vector<Entry> entries;
  // An index into the entries, or -1 for none; inserting and deleting shift it so that it stays on
  // the same entry.
  int current = -1;
  bool dropped = false;
  // The text on the face, which WM_GETTEXT returns for drop lists and editable boxes alike.
  std::string edit;
  // Counted in bytes of the encoded text, not in characters; CB_LIMITTEXT with 0 restores this
  // value.
  size_t limit = 0x7FFFFFFE;
  HWND list = nullptr;     // the opened list, a popup of its own
  int hot = -1;            // the entry the opened list marks
  int listTop = 0;         // its first row
  int droppedHeight = 0;   // the window's height as made: face and list
};

// The opened list: a popup window that names its combo box.
struct OpenedList : ControlBase {
  // Taken from the creation parameter at WM_NCCREATE.
  HWND combo = nullptr;
};

constexpr int kMostRows = 30;

DWORD Style(HWND hwnd) { return WindowStyle(hwnd); }
// The low two bits hold the box's type as a number, and CBS_DROPDOWNLIST is 3, so the whole field
// is compared instead of testing one bit.
bool DropList(HWND hwnd) { return (Style(hwnd) & 3) == CBS_DROPDOWNLIST; }
// An owner-drawn box without CBS_HASSTRINGS keeps just a data value for each entry, and adding,
// comparing and finding then work on that value.
bool HasStrings(HWND hwnd) {
  DWORD s = Style(hwnd);
  return !(s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (s & CBS_HASSTRINGS);
}
int Count(const Combo& c) { return static_cast<int>(c.entries.size()); }
// The index is compared as a signed int, so a wParam of -1 is rejected instead of passing as a
// huge number.
bool Valid(const Combo& c, WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < Count(c); }

// Orders a new entry against a stored one. Entries without strings mean nothing to the box, so the
// parent decides through WM_COMPAREITEM; the new entry has no place yet and goes with index -1.
int Compare(HWND hwnd, const Combo& c, const Entry& e, int with) {
  if (HasStrings(hwnd)) return CompareNoCase(e.text, c.entries[with].text);
  UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
  COMPAREITEMSTRUCT s{ODT_COMBOBOX, id, hwnd, static_cast<UINT>(-1), e.data, static_cast<UINT>(with),
                      c.entries[with].data, 0};
  return static_cast<int>(SendMessage(GetParent(hwnd), WM_COMPAREITEM, id, reinterpret_cast<LPARAM>(&s)));
}


int Find(HWND hwnd, const Combo& c, WPARAM start, LPARAM lParam, bool exact) {
  int n = Count(c);
  if (n == 0) return CB_ERR;
  // The search begins after the start entry and wraps, so that entry is tried last: with 5 entries
  // and start 3 the order is 4, 0, 1, 2, 3. A start of -1 or out of range begins at 0.
  int first = (static_cast<int>(start) < 0 || static_cast<int>(start) >= n) ? 0 : static_cast<int>(start) + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    if (!HasStrings(hwnd)) {
      // Without strings, lParam is the data value to look for and not a pointer to text.
      if (c.entries[i].data == static_cast<ULONG_PTR>(lParam)) return i;
      continue;
    }
    if (!lParam) return CB_ERR;
    std::string want = reinterpret_cast<LPCSTR>(lParam);
    if (exact ? CompareNoCase(c.entries[i].text, want) == 0 : HasPrefixNoCase(c.entries[i].text, want)) return i;
  }
  return CB_ERR;
}

// Brings the face in line with the current entry. With no current entry a drop list goes blank,
// while an editable box keeps what was typed.
void SyncText(HWND hwnd, Combo& c) {
  if (c.current >= 0 && HasStrings(hwnd)) c.edit = c.entries[c.current].text;
  if (c.current < 0 && DropList(hwnd)) c.edit.clear();
  // The window text is stored through DefWindowProc directly; sending WM_SETTEXT would come back
  // to Handle, which in a drop list selects an entry and calls this again.
  DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.edit.c_str()));
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The result is at least 1 because other methods divide by it.
int RowHeight(HWND hwnd, const Combo& c) { return std::max(1, static_cast<int>(FontMetrics(hwnd, c.font).tmHeight) + 2); }

// The height the template gives is the face and the opened list together;
// the window keeps the face's.
void FitFace(HWND hwnd, Combo& c) {
  if ((Style(hwnd) & 3) == CBS_SIMPLE) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  // Recorded on the first call alone: after that the window has been cut to its face and its
  // height no longer includes the list.
  if (c.droppedHeight == 0) c.droppedHeight = r.bottom - r.top;
  int face = RowHeight(hwnd, c) + 6;
  // The face follows the font, also one set after the box was made.
  if (r.bottom - r.top != face) SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, face, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int ListRows(HWND hwnd, const Combo& c) {
  RECT r;
  GetWindowRect(hwnd, &r);
  // A made height of 200 with a face of 24 leaves 176, which holds 9 rows of 18.
  int room = std::max(0, c.droppedHeight - static_cast<int>(r.bottom - r.top)) / RowHeight(hwnd, c);
  // 20 entries then show 9 rows, 3 entries show 3, and an empty list still shows one. The inner
  // clamp keeps the upper bound at 1 or more, as std::clamp needs bounds in order.
  return std::clamp(Count(c), 1, std::clamp(room, 1, kMostRows));
}

// The opened list's bar, when it has one, in entries.
void UpdateListBar(HWND hwnd, const Combo& c) {
  if (c.list && (GetWindowLong(c.list, GWL_STYLE) & WS_VSCROLL)) SetRowsBar(c.list, Count(c), ListRows(hwnd, c), c.listTop, true);
}

// The opened list's first row moves, and its pixels with it.
void SetListTop(HWND hwnd, Combo& c, int top) {
  if (!c.list) return;
  // The last page stays full: 20 entries in 9 rows let the top go no further than 11.
  top = std::clamp(top, 0, std::max(0, Count(c) - ListRows(hwnd, c)));
  if (top == c.listTop) return;
  // Moving from top 5 to top 3 with rows of 18 gives 36, positive because the rows shift down.
  int dy = (c.listTop - top) * RowHeight(hwnd, c);
  c.listTop = top;
  ScrollPixels(c.list, dy);
  UpdateListBar(hwnd, c);
}

// Keeps the marked entry among the opened list's rows.
void ShowHot(HWND hwnd, Combo& c) {
  if (!c.list) return;
  int rows = ListRows(hwnd, c);
  if (c.hot >= 0 && c.hot < c.listTop) c.listTop = c.hot;
  // Puts the marked entry on the last row: entry 12 with 9 rows makes the top 4, showing 4 to 12.
  if (c.hot >= c.listTop + rows) c.listTop = c.hot - rows + 1;
  c.listTop = std::clamp(c.listTop, 0, std::max(0, Count(c) - rows));
  InvalidateRect(c.list, nullptr, TRUE);
  UpdateListBar(hwnd, c);
}

// Sends no notice, so it suits changes the program asks for itself. The mark follows the current
// entry, which lets the arrow keys move it in an opened list.
void SetCurrent(HWND hwnd, Combo& c, int i) {
  c.current = i;
  c.hot = i;
  SyncText(hwnd, c);
  ShowHot(hwnd, c);
}

// WS_VSCROLL and WS_HSCROLL of a combo box are its list's: the list shows a
// bar when its entries need one, and the closed box never has bars of its
// own.
void DropOwnScrollBars(HWND hwnd) {
  const DWORD style = Style(hwnd);
  if (!(style & (WS_VSCROLL | WS_HSCROLL))) return;
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL)));
  // A changed frame style takes effect once the frame is recalculated, which SWP_FRAMECHANGED asks
  // for without moving or resizing the box.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void OpenList(HWND hwnd, Combo& c) {
  RECT r;
  GetWindowRect(hwnd, &r);
  // The two extra pixels are the border's, one above and one below the rows.
  int height = ListRows(hwnd, c) * RowHeight(hwnd, c) + 2;
  c.hot = c.current;
  c.listTop = 0;
  DWORD bar = Count(c) > ListRows(hwnd, c) ? WS_VSCROLL : 0;
  // The box's handle travels as the creation parameter. While this call runs the record's list is
  // still null, so HandleList passes the popup's first messages to DefWindowProc.
  c.list = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "ComboLBox", "", WS_POPUP | WS_BORDER | bar, r.left, r.bottom,
                          r.right - r.left, height, GetAncestorTopLevel(hwnd), nullptr, nullptr, hwnd);
  if (!c.list) return;
  SendMessage(c.list, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
  // Has to follow the assignment of the list, since it returns at once without one; it scrolls the
  // current entry into view before the popup appears.
  ShowHot(hwnd, c);
  // The popup is shown without activation: the focus stays on the box, which keeps the keyboard
  // and would close the list on losing it.
  ShowWindow(c.list, SW_SHOWNOACTIVATE);
  // With the capture the list also receives clicks made outside it, which close it.
  SetCapture(c.list);
}

void CloseList(Combo& c) {
  HWND list = c.list;
  if (!list) return;
  // Cleared first, so messages sent while the capture is released and the window destroyed no
  // longer match this record and go to DefWindowProc.
  c.list = nullptr;
  if (GetCapture() == list) ReleaseCapture();
  DestroyWindow(list);
}

void ShowDrop(HWND hwnd, Combo& c, bool show) {
  if (c.dropped == show) return;
  // Sent before the list is built, so the parent can still fill in entries that the list is then
  // sized for. Its handler may also destroy the box, hence the check that follows.
  if (show) NotifyParent(hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  c.dropped = show;
  if (show) {
    OpenList(hwnd, c);
  } else {
    CloseList(c);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  // Comes last, when the record already says closed and is not needed again.
  if (!show) NotifyParent(hwnd, CBN_CLOSEUP);
}

// A user's choice: the entry becomes current and the parent hears of it.
void Choose(HWND hwnd, Combo& c, int i) {
  // Makes the ends of the list quiet: Up on the first entry asks for -1 and Down on the last asks
  // for the count, and both do nothing. Choosing the current entry again sends no notice.
  if (i < 0 || i >= Count(c) || i == c.current) return;
  SetCurrent(hwnd, c, i);
  NotifyParent(hwnd, CBN_SELCHANGE);
}

// The drop button's box at the right of the client.
RECT ButtonRect(const RECT& client) {
  int arrow = GetSystemMetrics(SM_CXVSCROLL);
  // In a client 120 wide with an arrow width of 17 the button runs from 101 to 118.
  return RECT{client.right - arrow - 2, client.top + 2, client.right - 2, client.bottom - 2};
}

bool OnButton(HWND hwnd, int x) {
  RECT client;
  GetClientRect(hwnd, &client);
  return x >= ButtonRect(client).left;
}

void Paint(HWND hwnd, Combo& c) {
  ControlPaint paint(hwnd, c.font);
  HDC dc = paint.dc();
  RECT client = paint.client();
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
  RECT button = ButtonRect(client);
  DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH | (c.dropped ? DFCS_PUSHED : 0));
  DrawArrow(dc, button, Arrow::Down, COLOR_BTNTEXT);
  RECT text{client.left + 4, client.top + 2, button.left - 2, client.bottom - 2};
  // A closed drop list shows the focus by highlighting its text; once it is open, the list's own
  // mark takes over.
  bool highlight = DropList(hwnd) && c.focused && !c.dropped;
  if (highlight) FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  // DT_NOPREFIX draws an ampersand as itself rather than as an underline for the next letter.
  DrawText(dc, c.edit.c_str(), static_cast<int>(c.edit.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT Message(HWND hwnd, Combo& c, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      Entry e;
      if (HasStrings(hwnd)) {
        if (lParam) e.text = reinterpret_cast<LPCSTR>(lParam);
      } else {
        e.data = static_cast<ULONG_PTR>(lParam);
      }
      int at = Count(c);
      if (message == CB_INSERTSTRING) {
        at = static_cast<int>(wParam);
        // CB_INSERTSTRING with -1 appends, and an explicit position is kept even in a sorted box;
        // sorting applies to CB_ADDSTRING.
        if (at == -1) at = Count(c);
        if (at < 0 || at > Count(c)) return CB_ERR;
      } else if (Style(hwnd) & CBS_SORT) {
        at = SortedPosition(Count(c), [&](int i) { return Compare(hwnd, c, e, i); });
      }
      c.entries.insert(c.entries.begin() + at, std::move(e));
      // With entry 3 current, an insertion at 2 moves it to 4. A current index of -1 is below any
      // position and stays.
      if (c.current >= at) ++c.current;
      return at;
    }
    case CB_DELETESTRING:
      if (!Valid(c, wParam)) return CB_ERR;
      c.entries.erase(c.entries.begin() + static_cast<int>(wParam));
      if (c.current == static_cast<int>(wParam)) {
        // Deleting the current entry leaves none current and refreshes the face; deleting an
        // earlier one just moves the index down.
        SetCurrent(hwnd, c, -1);
      } else if (c.current > static_cast<int>(wParam)) {
        --c.current;
      }
      return Count(c);
    case CB_RESETCONTENT:
      c.entries.clear();
      SetCurrent(hwnd, c, -1);
      return CB_OKAY;
    case CB_GETCOUNT: return Count(c);
    case CB_GETCURSEL: return c.current;
    case CB_SETCURSEL:
      if (!Valid(c, wParam)) {
        // An index out of range, -1 included, clears the choice and still returns CB_ERR.
        SetCurrent(hwnd, c, -1);
        return CB_ERR;
      }
      SetCurrent(hwnd, c, static_cast<int>(wParam));
      return c.current;
    case CB_GETLBTEXTLEN:
      if (!Valid(c, wParam)) return CB_ERR;
      return RowTextLength(HasStrings(hwnd), c.entries[wParam].text);
    case CB_GETLBTEXT:
      if (!Valid(c, wParam) || !lParam) return CB_ERR;
      return CopyRowText(HasStrings(hwnd), c.entries[wParam].text, c.entries[wParam].data, lParam);
    case CB_GETITEMDATA:
      if (!Valid(c, wParam)) return CB_ERR;
      return static_cast<LRESULT>(c.entries[wParam].data);
    case CB_SETITEMDATA:
      if (!Valid(c, wParam)) return CB_ERR;
      c.entries[wParam].data = static_cast<ULONG_PTR>(lParam);
      return CB_OKAY;
    case CB_FINDSTRING: return Find(hwnd, c, wParam, lParam, false);
    case CB_FINDSTRINGEXACT: return Find(hwnd, c, wParam, lParam, true);
    case CB_SELECTSTRING: {
      int i = Find(hwnd, c, wParam, lParam, false);
      // Without a match the current entry stays as it was.
      if (i >= 0) SetCurrent(hwnd, c, i);
      return i;
    }
    case CB_SHOWDROPDOWN: ShowDrop(hwnd, c, wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return c.dropped;
    case CB_LIMITTEXT:
      if (DropList(hwnd)) return CB_ERR;
      c.limit = wParam == 0 ? 0x7FFFFFFE : wParam;
      return TRUE;
    default: return 0;
  }
}

void Char(HWND hwnd, Combo& c, WPARAM ch) {
  if (DropList(hwnd)) {
    if (ch < 0x20) return;
    std::string prefix = EncodeUtf8(static_cast<char32_t>(ch));
    // Starting from the current entry makes repeated typing of a letter cycle: with Ada, Alan and
    // Bob and Ada current, the letter a picks Alan, and a again wraps round to Ada.
    int i = Find(hwnd, c, static_cast<WPARAM>(c.current), reinterpret_cast<LPARAM>(prefix.c_str()), false);
    Choose(hwnd, c, i);
    return;
  }
  if (ch == 8) {
    if (c.edit.empty()) return;
    // Backspace removes a whole character: the loop steps back over UTF-8 continuation bytes to
    // the lead byte. One plain letter followed by a two-byte character goes from 3 bytes to 1.
    size_t p = c.edit.size() - 1;
    while (p > 0 && (static_cast<unsigned char>(c.edit[p]) & 0xC0) == 0x80) --p;
    c.edit.resize(p);
  } else if (ch >= 0x20) {
    std::string add = EncodeUtf8(static_cast<char32_t>(ch));
    // A character that would pass the limit is refused whole, so the text never ends in part of
    // one.
    if (c.edit.size() + add.size() > c.limit) return;
    c.edit += add;
  } else {
    return;
  }
  // Edited text no longer stands for an entry, even when it happens to equal one.
  c.current = -1;
  // The two edit notices surround the update of the window text; the record's own text is already
  // changed at both.
  NotifyParent(hwnd, CBN_EDITUPDATE);
  DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.edit.c_str()));
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParent(hwnd, CBN_EDITCHANGE);
}

// Returns true when the key was used; otherwise Handle passes it on to DefWindowProc.
bool KeyDown(HWND hwnd, Combo& c, UINT vk) {
  switch (vk) {
    case VK_F4: ShowDrop(hwnd, c, !c.dropped); return true;
    // With nothing current, Up and Down both pick the first entry.
    case VK_UP: Choose(hwnd, c, c.current < 0 ? 0 : c.current - 1); return true;
    case VK_DOWN: Choose(hwnd, c, c.current < 0 ? 0 : c.current + 1); return true;
    case VK_HOME: Choose(hwnd, c, 0); return true;
    case VK_END: Choose(hwnd, c, Count(c) - 1); return true;
    case VK_RETURN:
    case VK_ESCAPE:
      // Enter and Esc belong to the box just while its list is open; closed, they are left for
      // others to handle.
      if (!c.dropped) return false;
      NotifyParent(hwnd, vk == VK_RETURN ? CBN_SELENDOK : CBN_SELENDCANCEL);
      ShowDrop(hwnd, c, false);
      return true;
    default: return false;
  }
}

LRESULT Handle(HWND hwnd, Combo& combo, UINT message, WPARAM wParam, LPARAM lParam) {
  Combo* c = &combo;
  if (message >= CB_GETEDITSEL && message <= CB_FINDSTRINGEXACT) return Message(hwnd, *c, message, wParam, lParam);
  switch (message) {
    case WM_SETTEXT:
      if (DropList(hwnd)) {
        // A drop list takes just texts it already holds, compared whole and without regard to
        // case, and then makes that entry current. Other texts are refused.
        int i = lParam ? Find(hwnd, *c, static_cast<WPARAM>(-1), lParam, true) : CB_ERR;
        if (i < 0) return CB_ERR;
        SetCurrent(hwnd, *c, i);
        return TRUE;
      }
      c->edit = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      c->edit.resize(Utf8Prefix(c->edit, c->limit));
      DefWindowProc(hwnd, message, wParam, reinterpret_cast<LPARAM>(c->edit.c_str()));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT: return CopyBounded(c->edit, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(c->edit.size());
    case WM_GETDLGCODE: {
      // Open, the list takes Enter and Esc; Tab still moves on, and the
      // list closes as the focus leaves.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      bool tab = msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB;
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->dropped && !tab ? DLGC_WANTALLKEYS : 0);
    }
    case WM_PAINT: Paint(hwnd, *c); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // The list closes before the focus notice, so the parent hears CBN_CLOSEUP ahead of
      // CBN_KILLFOCUS.
      ShowDrop(hwnd, *c, false);
      NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      // The field of an editable box takes the click for its text; its
      // button drops the list.
      if (DropList(hwnd) || OnButton(hwnd, GET_X_LPARAM(lParam))) ShowDrop(hwnd, *c, !c->dropped);
      return 0;
    case WM_KEYDOWN:
      if (KeyDown(hwnd, *c, static_cast<UINT>(wParam))) return 0;
      break;
    case WM_CHAR: Char(hwnd, *c, wParam); return 0;
    case WM_MOUSEWHEEL: {
      // Open, the list scrolls; closed, the current entry steps a notch at a time.
      int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      // Scrolling moves the rows shown and leaves the current entry alone.
      if (c->dropped) SetListTop(hwnd, *c, c->listTop + WheelLines(hwnd, delta, false, ListRows(hwnd, *c)));
      else if (delta != 0 && Count(*c) > 0) Choose(hwnd, *c, std::clamp(c->current + (delta > 0 ? -1 : 1), 0, Count(*c) - 1));
      return 0;
    }
    case WM_CREATE:
      DropOwnScrollBars(hwnd);
      FitFace(hwnd, *c);
      return 0;
    case WM_SETFONT: FitFace(hwnd, *c); return 0;
    // The popup is owned by the top-level window and not by the box, so it would outlive a box
    // destroyed on its own.
    case WM_NCDESTROY: CloseList(*c); break;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

int ListRowAt(HWND list, const Combo& c, POINT p) {
  RECT client;
  GetClientRect(list, &client);
  if (!PtInRect(&client, p)) return -1;
  // With top 4 and rows of 18, a point at y 40 lies in the third row and gives entry 6. Space
  // below the last entry gives -1.
  int row = c.listTop + p.y / RowHeight(list, c);
  return row < Count(c) ? row : -1;
}

void PaintList(HWND list, HWND combo, Combo& c) {
  ControlPaint paint(list, c.font);
  HDC dc = paint.dc();
  RECT client = paint.client();
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  int h = RowHeight(list, c);
  bool ownerDraw = (Style(combo) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
  UINT id = static_cast<UINT>(GetDlgCtrlID(combo));
  // Stops at the client's bottom edge, so just the rows in view are drawn, the last one possibly
  // in part.
  for (int i = c.listTop, y = 0; i < Count(c) && y < client.bottom; ++i, y += h) {
    RECT row{client.left, y, client.right, y + h};
    bool hot = i == c.hot;
    if (ownerDraw) {
      // The parent draws these rows, with the combo box named as the sender and the marked row
      // passed as selected.
      DRAWITEMSTRUCT dis{ODT_COMBOBOX, id, static_cast<UINT>(i), ODA_DRAWENTIRE, hot ? static_cast<UINT>(ODS_SELECTED) : 0u,
                         combo, dc, row, c.entries[static_cast<size_t>(i)].data};
      SendMessage(GetParent(combo), WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    if (hot) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text{row.left + 2, row.top, row.right - 2, row.bottom};
    const std::string& s = c.entries[static_cast<size_t>(i)].text;
    DrawText(dc, s.c_str(), static_cast<int>(s.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

// The opened list takes the mouse while it is open: a click on an entry
// chooses it, a click elsewhere closes the list.
LRESULT HandleList(HWND list, OpenedList& d, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* cs = reinterpret_cast<LPCREATESTRUCT>(lParam);
    // Stored before the lookup below, which depends on it.
    if (cs) d.combo = static_cast<HWND>(cs->lpCreateParams);
  }
  Combo* c = d.combo ? TableOf<Combo>().Find(d.combo) : nullptr;
  // The second test covers the time before OpenList has stored the handle and the time after
  // CloseList has cleared it.
  if (!c || c->list != list) return DefWindowProc(list, message, wParam, lParam);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT: PaintList(list, d.combo, *c); return 0;
    case WM_ERASEBKGND: return 1;
    // Reports every point as client area, so presses on the scroll bar also arrive as
    // WM_LBUTTONDOWN and are sorted out there.
    case WM_NCHITTEST: return HTCLIENT;
    // Keeps a click in the list from activating it, which would take the focus from the box and
    // close the list.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
      int row = ListRowAt(list, *c, p);
      if (row >= 0 && row != c->hot) {
        // Pointing moves the mark alone; the current entry changes when the button comes up.
        c->hot = row;
        InvalidateRect(list, nullptr, TRUE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      POINT screen = p;
      ClientToScreen(list, &screen);
      // Asks DefWindowProc for the real area under the mouse, since this window's own answer is
      // client area everywhere.
      if (DefWindowProc(list, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTVSCROLL) {
        // The bar's loop takes the mouse until the button goes up; the list then takes it back.
        HWND combo = d.combo;
        TrackScrollBar(list, SB_VERT, screen);
        // Scrolling runs a message loop in which the list or the box may have gone, so the record
        // is looked up afresh before the capture is taken back.
        if (Combo* still = TableOf<Combo>().Find(combo); still && still->list == list) SetCapture(list);
        return 0;
      }
      if (ListRowAt(list, *c, p) < 0) {
        // Copied to a local because the parent's handler may destroy the list and with it the
        // record that holds the handle.
        HWND combo = d.combo;
        NotifyParent(combo, CBN_SELENDCANCEL);
        if (Combo* still = TableOf<Combo>().Find(combo)) ShowDrop(combo, *still, false);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      int row = ListRowAt(list, *c, p);
      // A release off the entries leaves the list open. The click that dropped the list ends this
      // way, its release reaching the list through the capture.
      if (row < 0) return 0;
      HWND combo = d.combo;
      // The parent hears of the changed entry first, then CBN_SELENDOK, and CBN_CLOSEUP once the
      // list is gone. Picking the entry that is already current skips the first notice.
      Choose(combo, *c, row);
      NotifyParent(combo, CBN_SELENDOK);
      if (Combo* still = TableOf<Combo>().Find(combo)) ShowDrop(combo, *still, false);
      return 0;
    }
    case WM_VSCROLL:
      SetListTop(d.combo, *c, ScrollRequest(list, wParam, c->listTop, ListRows(d.combo, *c), Count(*c) - ListRows(d.combo, *c)));
      return 0;
    // The box handles the wheel for both windows, and with the list open it scrolls the rows.
    case WM_MOUSEWHEEL: return SendMessage(d.combo, message, wParam, lParam);
    default: return DefWindowProc(list, message, wParam, lParam);
  }
}

}  // namespace

void RegisterComboBox() {
  RegisterControlClass("ComboBox", ControlProc<Combo, Handle>, COLOR_WINDOW);
  // The popup needs a class of its own, since OpenList creates it by this name and it keeps a
  // different record.
  RegisterControlClass("ComboLBox", ControlProc<OpenedList, HandleList>, COLOR_WINDOW);
}

int ComboText(HWND combo, int index, char* buffer, int size) {
  return BoundedRowText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, buffer, size);
}

ComboInfo ComboState(HWND combo) {
  ComboInfo info;
  Combo* c = TableOf<Combo>().Find(combo);
  if (!c) return info;
  // Texts and data are copied out, so the result stays usable after the box changes or is
  // destroyed.
  for (int i = 0; i < Count(*c); ++i) info.entries.push_back({c->entries[i].text, c->entries[i].data, i == c->current, 0});
  info.current = c->current;
  info.dropped = c->dropped;
  info.list = c->list;
  info.hot = c->hot;
  info.text = c->edit;
  return info;
}

}  // namespace platform::ctl
