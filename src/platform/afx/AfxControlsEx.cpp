/*
 * Turns calls on tab, tooltip, progress, trackbar and up-down objects into window messages, and
 * casts the replies back to the type the caller expects. The objects hold no copy of a control's
 * state: a getter asks the window again, so Create has to succeed, or a window be attached, before
 * the other methods mean anything. Send, Index and Pointer do the packing that the methods share.
 * Tooltip calls also pass through Tool, which rebuilds a tool's identity from a window and an id,
 * so the same pair must be given when adding, changing and deleting it.
 */
#include "platform/afx/AfxControlsEx.h"

#include <string>

namespace {

// Reads m_hWnd without checking wnd, so wnd must not be null. Taking a const pointer lets the
// const getters use it too.
LRESULT Send(const CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return ::SendMessage(wnd->m_hWnd, message, wParam, lParam);
}
// A negative index is sign-extended: -1 becomes a WPARAM with all bits set, which reads as -1
// again when cast back to int. Negative deltas travel the same way.
WPARAM Index(int index) { return static_cast<WPARAM>(index); }
template <class T>
LPARAM Pointer(T* p) {
  return reinterpret_cast<LPARAM>(p);
}

// The window classes of the common controls must be registered before a window of such a class can
// be made, hence InitCommonControls first. The qualified CWnd::Create skips virtual dispatch, so
// an override of Create in the control's class is not entered again from here.
BOOL MakeControl(CWnd* wnd, LPCSTR className, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  InitCommonControls();
  return wnd->CWnd::Create(className, "", style, rect, parent, id);
}

}  // namespace

// Tabs.

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, WC_TABCONTROL, style, rect, parent, id);
}
int CTabCtrl::GetItemCount() const { return static_cast<int>(Send(this, TCM_GETITEMCOUNT)); }
int CTabCtrl::InsertItem(int index, LPCSTR text) { return InsertItem(index, text, -1); }
// Fills a TCITEM and hands it to the pointer overload, which sends the message. An image of -1
// means the tab has none; the overload without an image relies on that. The const_cast is there
// because TCITEM also serves for reading texts back; insertion just reads the string.
int CTabCtrl::InsertItem(int index, LPCSTR text, int image) {
  TCITEM item{};
  item.mask = TCIF_TEXT | TCIF_IMAGE;
  item.pszText = const_cast<LPSTR>(text);
  item.iImage = image;
  return InsertItem(index, &item);
}
int CTabCtrl::InsertItem(int index, TCITEM* item) { return static_cast<int>(Send(this, TCM_INSERTITEM, Index(index), Pointer(item))); }
BOOL CTabCtrl::DeleteItem(int index) { return static_cast<BOOL>(Send(this, TCM_DELETEITEM, Index(index))); }
BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(Send(this, TCM_DELETEALLITEMS)); }
// The caller sets item->mask first to say which fields are wanted; for a text, pszText and
// cchTextMax must describe a writable buffer.
BOOL CTabCtrl::GetItem(int index, TCITEM* item) const {
  return static_cast<BOOL>(Send(this, TCM_GETITEM, Index(index), Pointer(item)));
}
BOOL CTabCtrl::SetItem(int index, TCITEM* item) { return static_cast<BOOL>(Send(this, TCM_SETITEM, Index(index), Pointer(item))); }
BOOL CTabCtrl::GetItemRect(int index, LPRECT rect) const {
  return static_cast<BOOL>(Send(this, TCM_GETITEMRECT, Index(index), Pointer(rect)));
}
int CTabCtrl::GetCurSel() const { return static_cast<int>(Send(this, TCM_GETCURSEL)); }
int CTabCtrl::SetCurSel(int index) { return static_cast<int>(Send(this, TCM_SETCURSEL, Index(index))); }
int CTabCtrl::GetCurFocus() const { return static_cast<int>(Send(this, TCM_GETCURFOCUS)); }
void CTabCtrl::SetCurFocus(int index) { Send(this, TCM_SETCURFOCUS, Index(index)); }
void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) { Send(this, TCM_ADJUSTRECT, static_cast<WPARAM>(larger), Pointer(rect)); }
// Answers -1 when the point in info lies on no tab; info->flags tells what was hit.
int CTabCtrl::HitTest(TCHITTESTINFO* info) const { return static_cast<int>(Send(this, TCM_HITTEST, 0, Pointer(info))); }
// Passing null takes the image list away. The answer is the previous list, which the tab control
// does not destroy, so its owner still has to.
HIMAGELIST CTabCtrl::SetImageList(CImageList* images) {
  return reinterpret_cast<HIMAGELIST>(Send(this, TCM_SETIMAGELIST, 0, Pointer(images ? images->m_hImageList : nullptr)));
}
// Both sizes travel as 16-bit halves, width low and height high: 96 by 20 is sent as 0x00140060,
// and the old size is unpacked from the reply in the same way.
CSize CTabCtrl::SetItemSize(CSize size) {
  LRESULT old = Send(this, TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
  return CSize(LOWORD(old), HIWORD(old));
}
int CTabCtrl::GetRowCount() const { return static_cast<int>(Send(this, TCM_GETROWCOUNT)); }
void CTabCtrl::SetToolTips(CToolTipCtrl* tips) {
  Send(this, TCM_SETTOOLTIPS, reinterpret_cast<WPARAM>(tips ? tips->m_hWnd : nullptr));
}

// Tooltips.

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  InitCommonControls();
  // WS_POPUP makes parent the owner and not a containing window, so the tip can reach beyond it.
  // Position and size stay zero because the control places and sizes itself when it shows a tip.
  return CWnd::CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0, parent ? parent->m_hWnd : nullptr,
                        nullptr);
}

// Builds the key by which the control finds a tool, the pair hwnd and uId. An id of 0 stands for
// the window itself, so a rectangle tool needs an id other than 0. The rectangle is left zero for
// callers to fill in.
TOOLINFO CToolTipCtrl::Tool(CWnd* wnd, UINT_PTR id, LPSTR text) const {
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  HWND hwnd = wnd ? wnd->m_hWnd : nullptr;
  if (id == 0) {
    ti.uFlags = TTF_IDISHWND;
    // A window without a parent or owner stands in as its own hwnd, so the field is still a real
    // window.
    ti.hwnd = ::GetParent(hwnd) ? ::GetParent(hwnd) : hwnd;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
  } else {
    ti.hwnd = hwnd;
    ti.uId = id;
  }
  ti.lpszText = text;
  return ti;
}

// With the default text, LPSTR_TEXTCALLBACK, the control asks the tool's hwnd for the text by
// notification each time it needs it.
BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR id) {
  if (!wnd) return FALSE;
  TOOLINFO ti = Tool(wnd, id, const_cast<LPSTR>(text));
  ti.uFlags |= TTF_SUBCLASS;  // the tool's window relays its own mouse messages
  if (rect) {
    ti.rect = *rect;
  } else {
    ::GetClientRect(wnd->m_hWnd, &ti.rect);
  }
  return static_cast<BOOL>(Send(this, TTM_ADDTOOL, 0, Pointer(&ti)));
}
// Puts the string id in the low word of a pointer whose upper bits are zero, the MAKEINTRESOURCE
// form, which marks it as a resource id and not an address. Ids must fit 16 bits.
BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT rect, UINT_PTR id) {
  return AddTool(wnd, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(textId))), rect, id);
}
void CToolTipCtrl::Activate(BOOL activate) { Send(this, TTM_ACTIVATE, static_cast<WPARAM>(activate)); }
void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id) {
  TOOLINFO ti = Tool(wnd, id, nullptr);
  Send(this, TTM_DELTOOL, 0, Pointer(&ti));
}
// The rectangle is in client coordinates of wnd. A null rect sends the zero rectangle that Tool
// left.
void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect) {
  TOOLINFO ti = Tool(wnd, id, nullptr);
  if (rect) ti.rect = *rect;
  Send(this, TTM_NEWTOOLRECT, 0, Pointer(&ti));
}
void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR id) {
  TOOLINFO ti = Tool(wnd, id, const_cast<LPSTR>(text));
  Send(this, TTM_UPDATETIPTEXT, 0, Pointer(&ti));
}
void CToolTipCtrl::UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR id) {
  UpdateTipText(reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(textId))), wnd, id);
}
// The zeroed buffer makes the result an empty string when the control writes nothing, for instance
// for an unknown tool.
void CToolTipCtrl::GetText(CString& text, CWnd* wnd, UINT_PTR id) const {
  char buffer[80] = {};
  TOOLINFO ti = Tool(wnd, id, buffer);
  Send(this, TTM_GETTEXT, 0, Pointer(&ti));
  buffer[sizeof buffer - 1] = '\0';
  text = buffer;
}
int CToolTipCtrl::GetToolCount() const { return static_cast<int>(Send(this, TTM_GETTOOLCOUNT)); }
// Needed for tools whose mouse messages the control does not see by itself; those added through
// AddTool carry TTF_SUBCLASS and do without it.
void CToolTipCtrl::RelayEvent(LPMSG msg) { Send(this, TTM_RELAYEVENT, 0, Pointer(msg)); }
// TTDT_AUTOMATIC derives the reshow and autopop times from the initial one, so this call replaces
// all three.
void CToolTipCtrl::SetDelayTime(UINT initial) { Send(this, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(initial, 0)); }
void CToolTipCtrl::SetDelayTime(DWORD which, int ms) { Send(this, TTM_SETDELAYTIME, which, MAKELPARAM(ms, 0)); }
int CToolTipCtrl::GetDelayTime(DWORD which) const { return static_cast<int>(Send(this, TTM_GETDELAYTIME, which)); }
// Setting a width also permits tips of several lines; -1 returns to a single line without limit.
// Answers the previous width.
int CToolTipCtrl::SetMaxTipWidth(int width) { return static_cast<int>(Send(this, TTM_SETMAXTIPWIDTH, 0, width)); }
void CToolTipCtrl::Pop() { Send(this, TTM_POP); }
void CToolTipCtrl::Update() { Send(this, TTM_UPDATE); }

// Progress bars.

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, PROGRESS_CLASS, style, rect, parent, id);
}
// Both limits are packed into 16-bit halves, lower in the low word; larger ranges need SetRange32.
void CProgressCtrl::SetRange(short lower, short upper) { Send(this, PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
void CProgressCtrl::SetRange32(int lower, int upper) { Send(this, PBM_SETRANGE32, Index(lower), upper); }
void CProgressCtrl::GetRange(int& lower, int& upper) const {
  PBRANGE range{};
  // TRUE just selects which limit the return value carries, and that value is dropped here; both
  // limits arrive through the structure.
  Send(this, PBM_GETRANGE, TRUE, Pointer(&range));
  lower = range.iLow;
  upper = range.iHigh;
}
int CProgressCtrl::GetPos() const { return static_cast<int>(Send(this, PBM_GETPOS)); }
int CProgressCtrl::SetPos(int pos) { return static_cast<int>(Send(this, PBM_SETPOS, Index(pos))); }
int CProgressCtrl::OffsetPos(int delta) { return static_cast<int>(Send(this, PBM_DELTAPOS, Index(delta))); }
// Moves by the amount given to SetStep and starts again from the lower limit when it passes the
// upper one.
int CProgressCtrl::StepIt() { return static_cast<int>(Send(this, PBM_STEPIT)); }
int CProgressCtrl::SetStep(int step) { return static_cast<int>(Send(this, PBM_SETSTEP, Index(step))); }
COLORREF CProgressCtrl::SetBarColor(COLORREF color) { return static_cast<COLORREF>(Send(this, PBM_SETBARCOLOR, 0, color)); }
COLORREF CProgressCtrl::SetBkColor(COLORREF color) { return static_cast<COLORREF>(Send(this, PBM_SETBKCOLOR, 0, color)); }

// Trackbars.

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, TRACKBAR_CLASS, style, rect, parent, id);
}
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(Send(this, TBM_GETRANGEMIN)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(Send(this, TBM_GETRANGEMAX)); }
void CSliderCtrl::GetRange(int& min, int& max) const {
  min = GetRangeMin();
  max = GetRangeMax();
}
// The first message never redraws, so the trackbar is not painted with the new minimum beside the
// old maximum; the second applies the caller's choice once both limits are in place.
void CSliderCtrl::SetRange(int min, int max, BOOL redraw) {
  Send(this, TBM_SETRANGEMIN, FALSE, min);
  Send(this, TBM_SETRANGEMAX, static_cast<WPARAM>(redraw), max);
}
void CSliderCtrl::SetRangeMin(int min, BOOL redraw) { Send(this, TBM_SETRANGEMIN, static_cast<WPARAM>(redraw), min); }
void CSliderCtrl::SetRangeMax(int max, BOOL redraw) { Send(this, TBM_SETRANGEMAX, static_cast<WPARAM>(redraw), max); }
int CSliderCtrl::GetPos() const { return static_cast<int>(Send(this, TBM_GETPOS)); }
// TRUE makes the thumb move on screen as well as in the stored position.
void CSliderCtrl::SetPos(int pos) { Send(this, TBM_SETPOS, TRUE, pos); }
int CSliderCtrl::GetLineSize() const { return static_cast<int>(Send(this, TBM_GETLINESIZE)); }
int CSliderCtrl::SetLineSize(int size) { return static_cast<int>(Send(this, TBM_SETLINESIZE, 0, size)); }
int CSliderCtrl::GetPageSize() const { return static_cast<int>(Send(this, TBM_GETPAGESIZE)); }
int CSliderCtrl::SetPageSize(int size) { return static_cast<int>(Send(this, TBM_SETPAGESIZE, 0, size)); }
// Works on trackbars with the TBS_AUTOTICKS style: a frequency of 5 over 0 to 20 marks 0, 5, 10,
// 15 and 20.
void CSliderCtrl::SetTicFreq(int freq) { Send(this, TBM_SETTICFREQ, Index(freq)); }
void CSliderCtrl::GetThumbRect(LPRECT rect) const { Send(this, TBM_GETTHUMBRECT, 0, Pointer(rect)); }
void CSliderCtrl::GetChannelRect(LPRECT rect) const { Send(this, TBM_GETCHANNELRECT, 0, Pointer(rect)); }

// Up-down controls.

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeControl(this, UPDOWN_CLASS, style, rect, parent, id);
}
// The up-down control wants the upper limit in the low word, the reverse of the progress bar:
// SetRange(0, 100) sends 0x00000064. A lower limit above the upper one is allowed and reverses the
// arrows.
void CSpinButtonCtrl::SetRange(short lower, short upper) { Send(this, UDM_SETRANGE, 0, MAKELPARAM(upper, lower)); }
void CSpinButtonCtrl::SetRange32(int lower, int upper) { Send(this, UDM_SETRANGE32, Index(lower), upper); }
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const {
  Send(this, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), Pointer(&upper));
}
int CSpinButtonCtrl::GetPos() const { return static_cast<int>(Send(this, UDM_GETPOS)); }
// The position is sent in the low word, so it is limited to the 16-bit range even after
// SetRange32.
int CSpinButtonCtrl::SetPos(int pos) { return static_cast<int>(Send(this, UDM_SETPOS, 0, MAKELPARAM(pos, 0))); }
// Answers the previous buddy; a null buddy sends a null handle.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(Send(this, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy ? buddy->m_hWnd : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(Send(this, UDM_GETBUDDY))); }
int CSpinButtonCtrl::SetBase(int base) { return static_cast<int>(Send(this, UDM_SETBASE, Index(base))); }
int CSpinButtonCtrl::GetBase() const { return static_cast<int>(Send(this, UDM_GETBASE)); }
// accel points to count entries, which should be in ascending order of nSec.
BOOL CSpinButtonCtrl::SetAccel(int count, UDACCEL* accel) {
  return static_cast<BOOL>(Send(this, UDM_SETACCEL, Index(count), Pointer(accel)));
}
UINT CSpinButtonCtrl::GetAccel(int count, UDACCEL* accel) const {
  UINT n = static_cast<UINT>(count);
  return static_cast<UINT>(Send(this, UDM_GETACCEL, reinterpret_cast<WPARAM>(&n), Pointer(accel)));
}
