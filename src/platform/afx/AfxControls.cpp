/*
 * Wraps the standard window controls in C++ objects whose methods mostly become messages to the
 * window handle, so a plain control's state lives in the window and not in the object. Each Create
 * leads to one helper that registers the window classes first. Owner messages travel the other
 * way: OnChildNotify takes what a control asked of its parent and turns it into virtual calls such
 * as DrawItem. The check list box alone keeps state here: a row's data slot points to a record the
 * object owns, and painting, clicks and the caller's item data go through that record.
 */
#include "platform/afx/AfxControls.h"

#include <algorithm>
#include <string>

#include "platform/res/WinResourceLoad.h"

namespace {

// Takes a const window so that the const getters can use it too. The raw LRESULT comes back, and
// each caller narrows it to its own type.
LRESULT Send(const CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return ::SendMessage(wnd->m_hWnd, message, wParam, lParam);
}
LPARAM Text(LPCSTR text) { return reinterpret_cast<LPARAM>(text); }
// The cast widens with the sign, so -1 arrives as all one bits, which is how messages such as
// LB_SETCURSEL expect their "none" or "from the start" value.
WPARAM Index(int index) { return static_cast<WPARAM>(index); }

// Registration runs before each creation, since a window can't be made from a class name that is
// not yet known. The qualified call reaches the base Create even if a derived class overrides it.
BOOL MakeControl(CWnd* wnd, LPCSTR className, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  platform::ctl::RegisterControls();
  return wnd->CWnd::Create(className, text, style, rect, parent, id);
}

// A row's whole text through a bounded copy of the given length.
CString RowText(HWND hwnd, int index, int length, int (*copy)(HWND, int, char*, int)) {
  // A length of 5 gives a 6 byte buffer, the last one for the terminator. A failed length query
  // (-1) counts as 0, which still leaves one byte, so the copy has a valid buffer.
  std::string s(static_cast<size_t>(length < 0 ? 0 : length) + 1, '\0');
  int got = copy(hwnd, index, s.data(), static_cast<int>(s.size()));
  // Drops the terminator's place and whatever was not filled; a negative answer from the copy
  // gives an empty string.
  s.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return CString(s.c_str());
}

}  // namespace

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "Button", caption, style, rect, parent, id);
}
int CButton::GetCheck() const { return static_cast<int>(Send(this, BM_GETCHECK)); }
void CButton::SetCheck(int check) { Send(this, BM_SETCHECK, static_cast<WPARAM>(check)); }
UINT CButton::GetState() const { return static_cast<UINT>(Send(this, BM_GETSTATE)); }
void CButton::SetState(BOOL highlight) { Send(this, BM_SETSTATE, static_cast<WPARAM>(highlight)); }
// Only the low byte is kept: the button type in the low four bits plus flags such as BS_LEFTTEXT,
// without the general WS_ bits.
UINT CButton::GetButtonStyle() const {
  return static_cast<UINT>(::GetWindowLong(m_hWnd, GWL_STYLE)) & 0xFFu;
}
void CButton::SetButtonStyle(UINT style, BOOL redraw) { Send(this, BM_SETSTYLE, style, redraw); }

// Hands back the image that was set before, or null, so that the caller can release it if it owns
// it.
HICON CButton::SetIcon(HICON icon) {
  return reinterpret_cast<HICON>(Send(this, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}
HICON CButton::GetIcon() const { return reinterpret_cast<HICON>(Send(this, BM_GETIMAGE, IMAGE_ICON)); }
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(Send(this, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CButton::GetBitmap() const { return reinterpret_cast<HBITMAP>(Send(this, BM_GETIMAGE, IMAGE_BITMAP)); }

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The type is a number and not a set of flags, so it is masked and compared whole. BS_CHECKBOX
  // (2) shares a bit with BS_OWNERDRAW (0xB) and would pass a plain bit test.
  if (message == WM_DRAWITEM && (GetButtonStyle() & BS_TYPEMASK) == BS_OWNERDRAW) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    *result = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "Static", text, style, rect, parent, id);
}
// STM_SETICON carries the handle in wParam, unlike STM_SETIMAGE below, which has the image type
// there and the handle in lParam.
HICON CStatic::SetIcon(HICON icon) {
  return reinterpret_cast<HICON>(Send(this, STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(Send(this, STM_GETICON)); }
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(Send(this, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(Send(this, STM_GETIMAGE, IMAGE_BITMAP)); }

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto style = static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE));
  // As with buttons, the static's type is an enumerated value under a mask, so equality is needed
  // rather than a bit test.
  if (message == WM_DRAWITEM && (style & SS_TYPEMASK) == SS_OWNERDRAW) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    *result = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "Edit", "", style, rect, parent, id);
}
// Start 0 with end -1 selects the whole text, and start -1 removes the selection. Setting it does
// not bring the caret into view, hence the second message unless noScroll is given.
void CEdit::SetSel(int start, int end, BOOL noScroll) {
  Send(this, EM_SETSEL, Index(start), end);
  if (!noScroll) Send(this, EM_SCROLLCARET);
}
void CEdit::GetSel(int& start, int& end) const {
  // The positions are fetched through 32 bit variables because the message's return value packs
  // both into 16 bit halves and can't express a position above 65535.
  DWORD a = 0, b = 0;
  Send(this, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  start = static_cast<int>(a);
  end = static_cast<int>(b);
}
void CEdit::ReplaceSel(LPCSTR text, BOOL canUndo) { Send(this, EM_REPLACESEL, static_cast<WPARAM>(canUndo), Text(text)); }
// A limit of 0 asks for the control's largest limit; that is also what LimitText sends by default.
void CEdit::SetLimitText(UINT limit) { Send(this, EM_LIMITTEXT, limit); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(Send(this, EM_GETLIMITTEXT)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(Send(this, EM_SETREADONLY, static_cast<WPARAM>(readOnly))); }
int CEdit::GetLineCount() const { return static_cast<int>(Send(this, EM_GETLINECOUNT)); }
// Line -1 means the line that holds the caret. A line past the end gives -1.
int CEdit::LineIndex(int line) const { return static_cast<int>(Send(this, EM_LINEINDEX, Index(line))); }
int CEdit::LineFromChar(int index) const { return static_cast<int>(Send(this, EM_LINEFROMCHAR, Index(index))); }
int CEdit::LineLength(int index) const { return static_cast<int>(Send(this, EM_LINELENGTH, Index(index))); }
int CEdit::GetFirstVisibleLine() const { return static_cast<int>(Send(this, EM_GETFIRSTVISIBLELINE)); }
// The message wants the horizontal amount in wParam and the vertical one in lParam, the reverse of
// this parameter order.
void CEdit::LineScroll(int lines, int chars) { Send(this, EM_LINESCROLL, Index(chars), lines); }
BOOL CEdit::GetModify() const { return static_cast<BOOL>(Send(this, EM_GETMODIFY)); }
void CEdit::SetModify(BOOL modified) { Send(this, EM_SETMODIFY, static_cast<WPARAM>(modified)); }
BOOL CEdit::CanUndo() const { return static_cast<BOOL>(Send(this, EM_CANUNDO)); }
BOOL CEdit::Undo() { return static_cast<BOOL>(Send(this, EM_UNDO)); }
void CEdit::Cut() { Send(this, WM_CUT); }
void CEdit::Copy() { Send(this, WM_COPY); }
void CEdit::Paste() { Send(this, WM_PASTE); }
void CEdit::Clear() { Send(this, WM_CLEAR); }

// Gives null for a null handle, for a window without a permanent object, and for an object that is
// not a CScrollBar.
CScrollBar* ScrollBarFromHandle(HWND hwnd) { return hwnd ? dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(hwnd)) : nullptr; }

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "ScrollBar", "", style, rect, parent, id);
}
// This and the methods below hide the base versions and fix the bar to SB_CTL, the control itself.
// The CWnd:: prefix is required: without it the name would find the shorter form declared in this
// class.
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL redraw) { return CWnd::SetScrollInfo(SB_CTL, info, redraw); }
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) { return CWnd::GetScrollInfo(SB_CTL, info, mask); }
int CScrollBar::SetScrollPos(int pos, BOOL redraw) { return CWnd::SetScrollPos(SB_CTL, pos, redraw); }
int CScrollBar::GetScrollPos() const { return CWnd::GetScrollPos(SB_CTL); }
void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) { CWnd::SetScrollRange(SB_CTL, minPos, maxPos, redraw); }
void CScrollBar::GetScrollRange(LPINT minPos, LPINT maxPos) const { CWnd::GetScrollRange(SB_CTL, minPos, maxPos); }
int CScrollBar::GetScrollLimit() { return CWnd::GetScrollLimit(SB_CTL); }
void CScrollBar::ShowScrollBar(BOOL show) { CWnd::ShowScrollBar(SB_CTL, show); }
BOOL CScrollBar::EnableScrollBar(UINT arrows) { return CWnd::EnableScrollBar(SB_CTL, arrows); }

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "ListBox", "", style, rect, parent, id);
}
int CListBox::GetCount() const { return static_cast<int>(Send(this, LB_GETCOUNT)); }
// In a sorted list the row goes where the order puts it, so use the returned index and not the old
// count. InsertString places the row at the given index without sorting.
int CListBox::AddString(LPCSTR text) { return static_cast<int>(Send(this, LB_ADDSTRING, 0, Text(text))); }
int CListBox::InsertString(int index, LPCSTR text) {
  return static_cast<int>(Send(this, LB_INSERTSTRING, Index(index), Text(text)));
}
int CListBox::DeleteString(UINT index) { return static_cast<int>(Send(this, LB_DELETESTRING, index)); }
void CListBox::ResetContent() { Send(this, LB_RESETCONTENT); }
int CListBox::GetText(int index, LPSTR buffer, int size) const {
  return platform::ctl::ListBoxText(m_hWnd, index, buffer, size);
}
// Asks for the length first and then copies, so the text is not cut to a fixed size. A bad index
// makes the length -1 and the result empty.
void CListBox::GetText(int index, CString& text) const {
  text = RowText(m_hWnd, index, GetTextLen(index), platform::ctl::ListBoxText);
}
int CListBox::GetTextLen(int index) const { return static_cast<int>(Send(this, LB_GETTEXTLEN, Index(index))); }
// A bad index gives LB_ERR, which looks the same as stored data of -1; check the index where that
// matters.
DWORD_PTR CListBox::GetItemData(int index) const {
  return static_cast<DWORD_PTR>(Send(this, LB_GETITEMDATA, Index(index)));
}
int CListBox::SetItemData(int index, DWORD_PTR data) {
  return static_cast<int>(Send(this, LB_SETITEMDATA, Index(index), static_cast<LPARAM>(data)));
}
int CListBox::GetItemRect(int index, LPRECT rect) const {
  return static_cast<int>(Send(this, LB_GETITEMRECT, Index(index), reinterpret_cast<LPARAM>(rect)));
}
int CListBox::GetItemHeight(int index) const { return static_cast<int>(Send(this, LB_GETITEMHEIGHT, Index(index))); }
// The height travels in the low word, so it must fit 16 bits. The index counts only for lists with
// rows of variable height; otherwise it must be 0.
int CListBox::SetItemHeight(int index, UINT height) {
  return static_cast<int>(Send(this, LB_SETITEMHEIGHT, Index(index), MAKELPARAM(height, 0)));
}
int CListBox::GetCurSel() const { return static_cast<int>(Send(this, LB_GETCURSEL)); }
// Index -1 clears the selection, and the message then answers LB_ERR although nothing failed.
int CListBox::SetCurSel(int index) { return static_cast<int>(Send(this, LB_SETCURSEL, Index(index))); }
int CListBox::GetSel(int index) const { return static_cast<int>(Send(this, LB_GETSEL, Index(index))); }
// Here the flag is in wParam and the row in lParam, the reverse of most row messages. It is meant
// for multiple selection lists, where row -1 means all rows.
int CListBox::SetSel(int index, BOOL select) { return static_cast<int>(Send(this, LB_SETSEL, static_cast<WPARAM>(select), index)); }
int CListBox::GetSelCount() const { return static_cast<int>(Send(this, LB_GETSELCOUNT)); }
int CListBox::GetSelItems(int max, LPINT items) const {
  return static_cast<int>(Send(this, LB_GETSELITEMS, Index(max), reinterpret_cast<LPARAM>(items)));
}
int CListBox::GetCaretIndex() const { return static_cast<int>(Send(this, LB_GETCARETINDEX)); }
int CListBox::SetCaretIndex(int index, BOOL scroll) {
  return static_cast<int>(Send(this, LB_SETCARETINDEX, Index(index), scroll));
}
int CListBox::GetTopIndex() const { return static_cast<int>(Send(this, LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int index) { return static_cast<int>(Send(this, LB_SETTOPINDEX, Index(index))); }
// The search begins after start and wraps round to the top, so -1 covers the list from its first
// row. It matches a prefix, where FindStringExact wants the whole text; neither regards case.
int CListBox::FindString(int start, LPCSTR text) const {
  return static_cast<int>(Send(this, LB_FINDSTRING, Index(start), Text(text)));
}
int CListBox::FindStringExact(int start, LPCSTR text) const {
  return static_cast<int>(Send(this, LB_FINDSTRINGEXACT, Index(start), Text(text)));
}
int CListBox::SelectString(int start, LPCSTR text) {
  return static_cast<int>(Send(this, LB_SELECTSTRING, Index(start), Text(text)));
}
UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const {
  // The answer packs two values: the nearest row in the low word, and in the high word whether the
  // point lies outside the client area.
  LRESULT r = Send(this, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
  outside = HIWORD(r) != 0;
  return LOWORD(r);
}

// Owner messages go to the object of an owner-drawn list; key answers of
// -1 (the object's default) leave the parent its turn.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto style = static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE));
  bool ownerDraw = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  // The two keyboard messages pass this test because a list can ask for them
  // (LBS_WANTKEYBOARDINPUT) without being owner-drawn.
  if (!ownerDraw && message != WM_VKEYTOITEM && message != WM_CHARTOITEM) {
    return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
  switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); *result = TRUE; return TRUE;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); *result = TRUE; return TRUE;
    // The comparison's own value is the answer, since the list sorts by its sign; the other owner
    // messages just report TRUE.
    case WM_COMPAREITEM: *result = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)); return TRUE;
    case WM_DELETEITEM: DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); *result = TRUE; return TRUE;
    case WM_VKEYTOITEM:
      *result = VKeyToItem(LOWORD(wParam), HIWORD(wParam));
      // FALSE leaves the message unhandled here, even though *result has already been set to -1.
      return *result != -1;
    case WM_CHARTOITEM:
      *result = CharToItem(LOWORD(wParam), HIWORD(wParam));
      return *result != -1;
    default: return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "ComboBox", "", style, rect, parent, id);
}
int CComboBox::GetCount() const { return static_cast<int>(Send(this, CB_GETCOUNT)); }
int CComboBox::AddString(LPCSTR text) { return static_cast<int>(Send(this, CB_ADDSTRING, 0, Text(text))); }
int CComboBox::InsertString(int index, LPCSTR text) {
  return static_cast<int>(Send(this, CB_INSERTSTRING, Index(index), Text(text)));
}
int CComboBox::DeleteString(UINT index) { return static_cast<int>(Send(this, CB_DELETESTRING, index)); }
void CComboBox::ResetContent() { Send(this, CB_RESETCONTENT); }
int CComboBox::GetCurSel() const { return static_cast<int>(Send(this, CB_GETCURSEL)); }
int CComboBox::SetCurSel(int index) { return static_cast<int>(Send(this, CB_SETCURSEL, Index(index))); }
int CComboBox::GetLBText(int index, LPSTR buffer, int size) const {
  return platform::ctl::ComboText(m_hWnd, index, buffer, size);
}
// The same two steps as CListBox::GetText: a failed length query ends in an empty string.
void CComboBox::GetLBText(int index, CString& text) const {
  text = RowText(m_hWnd, index, GetLBTextLen(index), platform::ctl::ComboText);
}
int CComboBox::GetLBTextLen(int index) const { return static_cast<int>(Send(this, CB_GETLBTEXTLEN, Index(index))); }
DWORD_PTR CComboBox::GetItemData(int index) const {
  return static_cast<DWORD_PTR>(Send(this, CB_GETITEMDATA, Index(index)));
}
// The value shares the slot that GetItemData reads, where CB_ERR can't be told from stored data of
// -1.
int CComboBox::SetItemData(int index, DWORD_PTR data) {
  return static_cast<int>(Send(this, CB_SETITEMDATA, Index(index), static_cast<LPARAM>(data)));
}
int CComboBox::FindString(int start, LPCSTR text) const {
  return static_cast<int>(Send(this, CB_FINDSTRING, Index(start), Text(text)));
}
int CComboBox::FindStringExact(int start, LPCSTR text) const {
  return static_cast<int>(Send(this, CB_FINDSTRINGEXACT, Index(start), Text(text)));
}
int CComboBox::SelectString(int start, LPCSTR text) {
  return static_cast<int>(Send(this, CB_SELECTSTRING, Index(start), Text(text)));
}
void CComboBox::ShowDropDown(BOOL show) { Send(this, CB_SHOWDROPDOWN, static_cast<WPARAM>(show)); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(Send(this, CB_GETDROPPEDSTATE)); }
BOOL CComboBox::LimitText(int limit) { return static_cast<BOOL>(Send(this, CB_LIMITTEXT, Index(limit))); }

// The check list box.

namespace {
// Side of the drawn box in pixels. Painting, the click test and the least row height all derive
// from it: the box area is 13 + 4 = 17 wide and a row at least 13 + 2 = 15 high. Keep the 4 equal
// in OnChildNotify and WindowProc, or clicks won't match the picture.
constexpr int kCheckBox = 13;
}

CCheckListBox::~CCheckListBox() {
  if (m_hWnd) DestroyWindow();  // while this is still a check list, so that its rows go through it
  // Records whose row was reported deleted have left the set by now, so this frees just the
  // remaining ones, once each.
  for (RowState* state : m_states) delete state;
}

// Fixed and variable owner drawing exclude each other, so the caller's variable bit is removed
// first. LBS_HASSTRINGS is forced because DrawItem reads the text back from the list, and because
// without it the list would put the text pointer in the data slot that Row uses.
BOOL CCheckListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  style &= ~static_cast<DWORD>(LBS_OWNERDRAWVARIABLE);
  return CListBox::Create(style | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, rect, parent, id);
}

// Other values are ignored and the former style stays. Checks already set on rows are not
// converted.
void CCheckListBox::SetCheckStyle(UINT style) {
  if (style == BS_CHECKBOX || style == BS_AUTOCHECKBOX || style == BS_3STATE || style == BS_AUTO3STATE)
    m_checkStyle = style;
}

// A row's state, made on first use and kept as the row's data.
CCheckListBox::RowState* CCheckListBox::Row(int index) const {
  // Sent directly, because this class's GetItemData calls Row and would recurse without end.
  LRESULT raw = ::SendMessage(m_hWnd, LB_GETITEMDATA, Index(index), 0);
  // LB_ERR can also be real data of -1, so the row counts as missing only when the index is out of
  // range as well.
  if (raw == LB_ERR && (index < 0 || index >= GetCount())) return nullptr;
  auto* state = reinterpret_cast<RowState*>(raw);
  // The slot may hold a value stored without this class, so it is looked up as a pointer in the
  // set and dereferenced only if found there.
  if (state && m_states.count(state)) return state;
  auto* made = new RowState;
  // The former slot value becomes the caller's data: a row added with 42 in its slot still answers
  // 42 from GetItemData once the slot points to the record.
  made->data = static_cast<DWORD_PTR>(raw);
  m_states.insert(made);
  ::SendMessage(m_hWnd, LB_SETITEMDATA, Index(index), reinterpret_cast<LPARAM>(made));
  return made;
}

// Works on disabled rows too and does not notify the parent; only Toggle does that.
void CCheckListBox::SetCheck(int index, int check) {
  RowState* row = Row(index);
  if (!row) return;
  bool three = m_checkStyle == BS_3STATE || m_checkStyle == BS_AUTO3STATE;
  // Without a three state style, BST_INDETERMINATE becomes BST_CHECKED, as does any other nonzero
  // value.
  row->check = (check == BST_INDETERMINATE && three) ? BST_INDETERMINATE : check ? BST_CHECKED : BST_UNCHECKED;
  RECT r;
  // Only this row is repainted, and only if the list can give its rectangle.
  if (::SendMessage(m_hWnd, LB_GETITEMRECT, Index(index), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
    ::InvalidateRect(m_hWnd, &r, TRUE);
}

int CCheckListBox::GetCheck(int index) const {
  const RowState* row = Row(index);
  return row ? row->check : LB_ERR;
}

// Disabling greys the row and stops Toggle, but leaves its check as it is.
void CCheckListBox::Enable(int index, BOOL enabled) {
  if (RowState* row = Row(index)) {
    row->enabled = enabled != FALSE;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
}

BOOL CCheckListBox::IsEnabled(int index) const {
  const RowState* row = Row(index);
  // A row that does not exist reads as disabled.
  return row && row->enabled;
}

// Hides the base method and does not override it, so call it on the CCheckListBox type: the slot
// itself holds the record's address, and only this version answers with the caller's value.
DWORD_PTR CCheckListBox::GetItemData(int index) const {
  const RowState* row = Row(index);
  return row ? row->data : static_cast<DWORD_PTR>(LB_ERR);
}

int CCheckListBox::SetItemData(int index, DWORD_PTR data) {
  RowState* row = Row(index);
  if (!row) return LB_ERR;
  row->data = data;
  return LB_OKAY;
}

// A click or the space bar: the automatic styles move the check on.
void CCheckListBox::Toggle(int index) {
  RowState* row = Row(index);
  // A disabled row neither changes nor sends a notification.
  if (!row || !row->enabled) return;
  if (m_checkStyle == BS_AUTOCHECKBOX) SetCheck(index, row->check ? BST_UNCHECKED : BST_CHECKED);
  // Cycles 0, 1, 2, 0: unchecked, checked, indeterminate and back to unchecked.
  if (m_checkStyle == BS_AUTO3STATE) SetCheck(index, (row->check + 1) % 3);
  // The parent is told for the non-automatic styles too, where the check has not moved and the
  // parent may call SetCheck itself. The message is sent synchronously, after the change, so
  // GetCheck in the handler gives the new value.
  HWND parent = ::GetParent(m_hWnd);
  if (parent)
    ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), CLBN_CHKCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
}

// Receives the rectangle already narrowed to the text, so an override need not leave room for the
// box. The background is filled before the text is fetched, so an empty row still shows its
// selection.
void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  ::FillRect(item->hDC, &item->rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  int length = static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXTLEN, item->itemID, 0));
  if (length <= 0) return;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = platform::ctl::ListBoxText(m_hWnd, static_cast<int>(item->itemID), text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  const RowState* row = Row(static_cast<int>(item->itemID));
  bool enabled = row && row->enabled;
  ::SetBkMode(item->hDC, TRANSPARENT);
  ::SetTextColor(item->hDC, ::GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = item->rcItem;
  // A small gap before the text. DT_NOPREFIX below keeps an ampersand as a character instead of an
  // underline mark.
  r.left += 2;
  ::DrawText(item->hDC, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
  // Raises the height to 15 when the proposed one is smaller and keeps a larger one, so the box
  // fits with a pixel above and below.
  item->itemHeight = std::max<UINT>(item->itemHeight, kCheckBox + 2);
}

BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    auto* item = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    *result = TRUE;
    // Item -1 means there is no row to draw, as when an empty list gets the focus.
    if (item->itemID == static_cast<UINT>(-1)) return TRUE;
    const RowState* row = Row(static_cast<int>(item->itemID));
    RECT face = item->rcItem;
    face.right = face.left + kCheckBox + 4;
    ::FillRect(item->hDC, &face, ::GetSysColorBrush(COLOR_WINDOW));
    // Centres the box in the row: for top 20 and bottom 36, (56 - 13) / 2 gives 21, so the box
    // spans 21 to 34.
    int top = (item->rcItem.top + item->rcItem.bottom - kCheckBox) / 2;
    RECT box{item->rcItem.left + 1, top, item->rcItem.left + 1 + kCheckBox, top + kCheckBox};
    UINT state = DFCS_BUTTONCHECK;
    if (row && row->check == BST_CHECKED) state |= DFCS_CHECKED;
    // The third state is drawn as a three state box that is also checked.
    if (row && row->check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (row && !row->enabled) state |= DFCS_INACTIVE;
    ::DrawFrameControl(item->hDC, &box, DFC_BUTTON, state);
    // A copy, so that the caller's structure keeps the full row. With a row starting at 0, the
    // text part starts at 17.
    DRAWITEMSTRUCT rest = *item;
    rest.rcItem.left = face.right;
    DrawItem(&rest);
    // Comes after DrawItem, whose background fill would otherwise cover the focus frame.
    if (item->itemState & ODS_FOCUS) ::DrawFocusRect(item->hDC, &rest.rcItem);
    return TRUE;
  }
  if (message == WM_DELETEITEM) {
    auto* item = reinterpret_cast<LPDELETEITEMSTRUCT>(lParam);
    auto* state = reinterpret_cast<RowState*>(item->itemData);
    // Only the pointer's value is tested here; a row that never got a record still carries the
    // caller's plain data and goes to DeleteItem unchanged.
    if (m_states.count(state)) {
      DELETEITEMSTRUCT theirs = *item;
      // DeleteItem must see the caller's value and not the record's address. It is copied out
      // before the record is freed.
      theirs.itemData = state->data;
      m_states.erase(state);
      delete state;
      DeleteItem(&theirs);
    } else {
      DeleteItem(item);
    }
    *result = TRUE;
    return TRUE;
  }
  return CListBox::OnChildNotify(message, wParam, lParam, result);
}

// Adds the box click and the space bar to the list's own handling.
LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    LRESULT hit = ::SendMessage(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
    RECT r{};
    int index = LOWORD(hit);
    // The hit is settled before the base class runs, because its handling may scroll the list. The
    // limit matches the painted box area: with the row's left at 0, x = 16 is on the box and x =
    // 17 is on the text.
    bool onBox = HIWORD(hit) == 0 &&
                 ::SendMessage(m_hWnd, LB_GETITEMRECT, Index(index), reinterpret_cast<LPARAM>(&r)) != LB_ERR &&
                 p.x < r.left + kCheckBox + 4;
    LRESULT result = CListBox::WindowProc(message, wParam, lParam);
    // The base handling comes first, so the selection has moved when the parent hears of the
    // check. It can also end in the window being destroyed, hence the second look at m_hWnd.
    if (onBox && m_hWnd) Toggle(index);
    return result;
  }
  // The key press is consumed here, so the list's own action for it does not run. Without a caret
  // row nothing is toggled.
  if (message == WM_KEYDOWN && wParam == VK_SPACE) {
    int caret = GetCaretIndex();
    if (caret >= 0) Toggle(caret);
    return 0;
  }
  return CListBox::WindowProc(message, wParam, lParam);
}
