#include "platform/afx/AfxControls.h"

#include <string>

namespace {

LRESULT Send(const CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return ::SendMessage(wnd->m_hWnd, message, wParam, lParam);
}
LPARAM Text(LPCSTR text) { return reinterpret_cast<LPARAM>(text); }
WPARAM Index(int index) { return static_cast<WPARAM>(index); }

BOOL MakeControl(CWnd* wnd, LPCSTR className, LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  platform::ctl::RegisterControls();
  return wnd->CWnd::Create(className, text, style, rect, parent, id);
}

// A row's whole text through a bounded copy of the given length.
CString RowText(HWND hwnd, int index, int length, int (*copy)(HWND, int, char*, int)) {
  std::string s(static_cast<size_t>(length < 0 ? 0 : length) + 1, '\0');
  int got = copy(hwnd, index, s.data(), static_cast<int>(s.size()));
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
UINT CButton::GetButtonStyle() const {
  return static_cast<UINT>(::GetWindowLong(m_hWnd, GWL_STYLE)) & 0xFFu;
}
void CButton::SetButtonStyle(UINT style, BOOL redraw) { Send(this, BM_SETSTYLE, style, redraw); }

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "Static", text, style, rect, parent, id);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "Edit", "", style, rect, parent, id);
}
void CEdit::SetSel(int start, int end, BOOL noScroll) {
  Send(this, EM_SETSEL, Index(start), end);
  if (!noScroll) Send(this, EM_SCROLLCARET);
}
void CEdit::GetSel(int& start, int& end) const {
  DWORD a = 0, b = 0;
  Send(this, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  start = static_cast<int>(a);
  end = static_cast<int>(b);
}
void CEdit::ReplaceSel(LPCSTR text, BOOL canUndo) { Send(this, EM_REPLACESEL, static_cast<WPARAM>(canUndo), Text(text)); }
void CEdit::SetLimitText(UINT limit) { Send(this, EM_LIMITTEXT, limit); }
UINT CEdit::GetLimitText() const { return static_cast<UINT>(Send(this, EM_GETLIMITTEXT)); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(Send(this, EM_SETREADONLY, static_cast<WPARAM>(readOnly))); }
int CEdit::GetLineCount() const { return static_cast<int>(Send(this, EM_GETLINECOUNT)); }
int CEdit::LineIndex(int line) const { return static_cast<int>(Send(this, EM_LINEINDEX, Index(line))); }
int CEdit::LineFromChar(int index) const { return static_cast<int>(Send(this, EM_LINEFROMCHAR, Index(index))); }
int CEdit::LineLength(int index) const { return static_cast<int>(Send(this, EM_LINELENGTH, Index(index))); }
int CEdit::GetFirstVisibleLine() const { return static_cast<int>(Send(this, EM_GETFIRSTVISIBLELINE)); }
void CEdit::LineScroll(int lines, int chars) { Send(this, EM_LINESCROLL, Index(chars), lines); }
BOOL CEdit::GetModify() const { return static_cast<BOOL>(Send(this, EM_GETMODIFY)); }
void CEdit::SetModify(BOOL modified) { Send(this, EM_SETMODIFY, static_cast<WPARAM>(modified)); }
BOOL CEdit::CanUndo() const { return static_cast<BOOL>(Send(this, EM_CANUNDO)); }
BOOL CEdit::Undo() { return static_cast<BOOL>(Send(this, EM_UNDO)); }
void CEdit::Cut() { Send(this, WM_CUT); }
void CEdit::Copy() { Send(this, WM_COPY); }
void CEdit::Paste() { Send(this, WM_PASTE); }
void CEdit::Clear() { Send(this, WM_CLEAR); }

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, "ListBox", "", style, rect, parent, id);
}
int CListBox::GetCount() const { return static_cast<int>(Send(this, LB_GETCOUNT)); }
int CListBox::AddString(LPCSTR text) { return static_cast<int>(Send(this, LB_ADDSTRING, 0, Text(text))); }
int CListBox::InsertString(int index, LPCSTR text) {
  return static_cast<int>(Send(this, LB_INSERTSTRING, Index(index), Text(text)));
}
int CListBox::DeleteString(UINT index) { return static_cast<int>(Send(this, LB_DELETESTRING, index)); }
void CListBox::ResetContent() { Send(this, LB_RESETCONTENT); }
int CListBox::GetText(int index, LPSTR buffer, int size) const {
  return platform::ctl::ListBoxText(m_hWnd, index, buffer, size);
}
void CListBox::GetText(int index, CString& text) const {
  text = RowText(m_hWnd, index, GetTextLen(index), platform::ctl::ListBoxText);
}
int CListBox::GetTextLen(int index) const { return static_cast<int>(Send(this, LB_GETTEXTLEN, Index(index))); }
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
int CListBox::SetItemHeight(int index, UINT height) {
  return static_cast<int>(Send(this, LB_SETITEMHEIGHT, Index(index), MAKELPARAM(height, 0)));
}
int CListBox::GetCurSel() const { return static_cast<int>(Send(this, LB_GETCURSEL)); }
int CListBox::SetCurSel(int index) { return static_cast<int>(Send(this, LB_SETCURSEL, Index(index))); }
int CListBox::GetSel(int index) const { return static_cast<int>(Send(this, LB_GETSEL, Index(index))); }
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
  LRESULT r = Send(this, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
  outside = HIWORD(r) != 0;
  return LOWORD(r);
}

// Owner messages go to the object of an owner-drawn list; key answers of
// -1 (the object's default) leave the parent its turn.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto style = static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE));
  bool ownerDraw = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  if (!ownerDraw && message != WM_VKEYTOITEM && message != WM_CHARTOITEM) {
    return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
  switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); *result = TRUE; return TRUE;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); *result = TRUE; return TRUE;
    case WM_COMPAREITEM: *result = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)); return TRUE;
    case WM_DELETEITEM: DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)); *result = TRUE; return TRUE;
    case WM_VKEYTOITEM:
      *result = VKeyToItem(LOWORD(wParam), HIWORD(wParam));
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
void CComboBox::GetLBText(int index, CString& text) const {
  text = RowText(m_hWnd, index, GetLBTextLen(index), platform::ctl::ComboText);
}
int CComboBox::GetLBTextLen(int index) const { return static_cast<int>(Send(this, CB_GETLBTEXTLEN, Index(index))); }
DWORD_PTR CComboBox::GetItemData(int index) const {
  return static_cast<DWORD_PTR>(Send(this, CB_GETITEMDATA, Index(index)));
}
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
