/*
 * Turns toolbar calls into messages to the control and builds a command bar on top of them.
 * CToolBarCtrl packs arguments into TB_ messages and unpacks the answers; CToolBar combines those
 * calls, from creation through loading pictures and buttons to telling the frame its wanted size.
 * The buttons live in the control, not in these objects, so CToolBar changes one by reading its
 * TBBUTTON, deleting it and inserting the edited copy. Sizes have to be set before pictures are
 * added, because the control cuts a strip by the current picture size.
 */
#include "platform/afx/AfxToolBar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/res/WinResourceLoad.h"

namespace {

LRESULT Send(const CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return ::SendMessage(wnd->m_hWnd, message, wParam, lParam);
}

WPARAM Id(int id) { return static_cast<WPARAM>(id); }

}  // namespace

// CToolBarCtrl.

BOOL CToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  InitCommonControls();
  if (!CWnd::CreateEx(0, TOOLBARCLASSNAME, "", style | WS_CHILD, rect, parent, id)) return FALSE;
  // Tells the control which TBBUTTON layout the program uses; it has to arrive before any button
  // is added.
  Send(this, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  return TRUE;
}

BOOL CToolBarCtrl::EnableButton(int id, BOOL enable) { return Send(this, TB_ENABLEBUTTON, Id(id), MAKELPARAM(enable, 0)) != 0; }
BOOL CToolBarCtrl::CheckButton(int id, BOOL check) { return Send(this, TB_CHECKBUTTON, Id(id), MAKELPARAM(check, 0)) != 0; }
BOOL CToolBarCtrl::PressButton(int id, BOOL press) { return Send(this, TB_PRESSBUTTON, Id(id), MAKELPARAM(press, 0)) != 0; }
BOOL CToolBarCtrl::HideButton(int id, BOOL hide) { return Send(this, TB_HIDEBUTTON, Id(id), MAKELPARAM(hide, 0)) != 0; }
BOOL CToolBarCtrl::Indeterminate(int id, BOOL on) { return Send(this, TB_INDETERMINATE, Id(id), MAKELPARAM(on, 0)) != 0; }
// In these four queries a negative answer counts as no, which a test for non-zero would take as
// yes.
BOOL CToolBarCtrl::IsButtonEnabled(int id) const { return Send(this, TB_ISBUTTONENABLED, Id(id)) > 0; }
BOOL CToolBarCtrl::IsButtonChecked(int id) const { return Send(this, TB_ISBUTTONCHECKED, Id(id)) > 0; }
BOOL CToolBarCtrl::IsButtonPressed(int id) const { return Send(this, TB_ISBUTTONPRESSED, Id(id)) > 0; }
BOOL CToolBarCtrl::IsButtonHidden(int id) const { return Send(this, TB_ISBUTTONHIDDEN, Id(id)) > 0; }
// Replaces all state bits together: passing TBSTATE_CHECKED alone also disables the button,
// because TBSTATE_ENABLED is then missing.
BOOL CToolBarCtrl::SetState(int id, UINT state) { return Send(this, TB_SETSTATE, Id(id), MAKELPARAM(state, 0)) != 0; }
int CToolBarCtrl::GetState(int id) const { return static_cast<int>(Send(this, TB_GETSTATE, Id(id))); }

int CToolBarCtrl::AddBitmap(int count, UINT bitmapId) {
  HBITMAP bitmap = ::LoadBitmap(nullptr, MAKEINTRESOURCE(bitmapId));
  if (!bitmap) return -1;
  // With a null instance the second field is read as a bitmap handle, not as a resource id.
  TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
  auto first = static_cast<int>(Send(this, TB_ADDBITMAP, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&add)));
  ::DeleteObject(bitmap);  // the control keeps its own copy of the pictures
  return first;
}

int CToolBarCtrl::AddBitmap(int count, CBitmap* bitmap) {
  // Unlike the overload above, the bitmap belongs to the caller and is not deleted here.
  if (!bitmap || !bitmap->m_hObject) return -1;
  TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(bitmap->m_hObject)};
  return static_cast<int>(Send(this, TB_ADDBITMAP, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&add)));
}

BOOL CToolBarCtrl::AddButtons(int count, LPTBBUTTON buttons) {
  // A negative count would turn into a huge number when cast to WPARAM.
  if (count < 0) return FALSE;
  return Send(this, TB_ADDBUTTONS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons)) != 0;
}

BOOL CToolBarCtrl::InsertButton(int index, LPTBBUTTON button) {
  return Send(this, TB_INSERTBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button)) != 0;
}

BOOL CToolBarCtrl::DeleteButton(int index) { return Send(this, TB_DELETEBUTTON, static_cast<WPARAM>(index)) != 0; }

BOOL CToolBarCtrl::GetButton(int index, LPTBBUTTON button) const {
  return Send(this, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button)) != 0;
}

int CToolBarCtrl::GetButtonCount() const { return static_cast<int>(Send(this, TB_BUTTONCOUNT)); }
int CToolBarCtrl::CommandToIndex(UINT id) const { return static_cast<int>(Send(this, TB_COMMANDTOINDEX, id)); }
int CToolBarCtrl::AddStrings(LPCSTR texts) { return static_cast<int>(Send(this, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts))); }

int CToolBarCtrl::AddString(UINT stringId) {
  // Any instance: the program's strings are all in one table.
  return static_cast<int>(Send(this, TB_ADDSTRING, static_cast<WPARAM>(1), static_cast<LPARAM>(stringId)));
}

BOOL CToolBarCtrl::GetButtonText(int id, CString& text) const {
  // Sent without a buffer, the message only reports the length; a negative answer means there is
  // no such button.
  LRESULT length = Send(this, TB_GETBUTTONTEXT, Id(id));
  if (length < 0) {
    text.Empty();
    return FALSE;
  }
  // The length asked first sizes the copy.
  std::string buffer(static_cast<size_t>(length) + 1, '\0');
  Send(this, TB_GETBUTTONTEXT, Id(id), reinterpret_cast<LPARAM>(buffer.data()));
  // Drops the room kept for the terminator: for "Open" the length is 4, the buffer held 5 and is
  // cut back to 4.
  buffer.resize(static_cast<size_t>(length));
  text = buffer.c_str();
  return TRUE;
}

BOOL CToolBarCtrl::GetItemRect(int index, LPRECT rect) const {
  return Send(this, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)) != 0;
}

BOOL CToolBarCtrl::GetRect(int id, LPRECT rect) const {
  return Send(this, TB_GETRECT, Id(id), reinterpret_cast<LPARAM>(rect)) != 0;
}

BOOL CToolBarCtrl::SetButtonSize(CSize size) {
  return Send(this, TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)) != 0;
}

BOOL CToolBarCtrl::SetBitmapSize(CSize size) {
  return Send(this, TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)) != 0;
}

CSize CToolBarCtrl::GetButtonSize() const {
  // Width is in the low word and height in the high word, so 23 x 22 arrives as 0x00160017.
  LRESULT packed = Send(this, TB_GETBUTTONSIZE);
  return CSize(LOWORD(packed), HIWORD(packed));
}

void CToolBarCtrl::AutoSize() { Send(this, TB_AUTOSIZE); }
CWnd* CToolBarCtrl::GetToolTips() const { return CWnd::FromHandle(reinterpret_cast<HWND>(Send(this, TB_GETTOOLTIPS))); }
void CToolBarCtrl::SetOwner(CWnd* owner) { Send(this, TB_SETPARENT, reinterpret_cast<WPARAM>(owner ? owner->m_hWnd : nullptr)); }
int CToolBarCtrl::GetRows() const { return static_cast<int>(Send(this, TB_GETROWS)); }
BOOL CToolBarCtrl::SetCmdID(int index, UINT id) { return Send(this, TB_SETCMDID, static_cast<WPARAM>(index), id) != 0; }
BOOL CToolBarCtrl::ChangeBitmap(int id, int image) { return Send(this, TB_CHANGEBITMAP, Id(id), image) != 0; }
int CToolBarCtrl::GetBitmap(int id) const { return static_cast<int>(Send(this, TB_GETBITMAP, Id(id))); }

CImageList* CToolBarCtrl::SetImageList(CImageList* images) {
  // The control knows only the handle, so the object pointer is kept here to give the caller back
  // the list set before. Neither list is deleted.
  CImageList* old = m_images;
  m_images = images;
  Send(this, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images ? images->m_hImageList : nullptr));
  return old;
}

int CToolBarCtrl::HitTest(LPPOINT point) const {
  return static_cast<int>(Send(this, TB_HITTEST, 0, reinterpret_cast<LPARAM>(point)));
}

int CToolBarCtrl::GetHotItem() const { return static_cast<int>(Send(this, TB_GETHOTITEM)); }
int CToolBarCtrl::SetHotItem(int index) { return static_cast<int>(Send(this, TB_SETHOTITEM, static_cast<WPARAM>(index))); }
DWORD CToolBarCtrl::GetStyle() const { return static_cast<DWORD>(Send(this, TB_GETSTYLE)); }
void CToolBarCtrl::SetStyle(DWORD style) { Send(this, TB_SETSTYLE, 0, static_cast<LPARAM>(style)); }

// CToolBar.

namespace {

constexpr int kMargins = 4;  // above and below the buttons

// Joins the control's separate style and state bytes into one TBBS_ value. The enabled bit is
// inverted: its absence becomes TBBS_DISABLED. An enabled, checked check button (style 2, state 5)
// gives 0x00010002.
UINT StyleOf(const TBBUTTON& b) {
  UINT style = b.fsStyle;
  if (b.fsState & TBSTATE_CHECKED) style |= TBBS_CHECKED;
  if (b.fsState & TBSTATE_PRESSED) style |= TBBS_PRESSED;
  if (!(b.fsState & TBSTATE_ENABLED)) style |= TBBS_DISABLED;
  if (b.fsState & TBSTATE_HIDDEN) style |= TBBS_HIDDEN;
  if (b.fsState & TBSTATE_INDETERMINATE) style |= TBBS_INDETERMINATE;
  return style;
}

// The reverse of StyleOf. The low byte becomes the style and the state is rebuilt from the higher
// flags, so a style without TBBS_DISABLED enables the button.
void ApplyStyle(TBBUTTON& b, UINT style) {
  b.fsStyle = static_cast<BYTE>(style & 0xFF);
  // TBBS_ values have no flag for a line break, so the wrap bit is carried over; otherwise
  // restyling a button would join two rows.
  BYTE state = static_cast<BYTE>(b.fsState & TBSTATE_WRAP);
  if (style & TBBS_CHECKED) state |= TBSTATE_CHECKED;
  if (style & TBBS_PRESSED) state |= TBSTATE_PRESSED;
  if (!(style & TBBS_DISABLED)) state |= TBSTATE_ENABLED;
  if (style & TBBS_HIDDEN) state |= TBSTATE_HIDDEN;
  if (style & TBBS_INDETERMINATE) state |= TBSTATE_INDETERMINATE;
  b.fsState = state;
}

}  // namespace

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

BOOL CToolBar::Make(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
  if (!parent) return FALSE;
  // Splits the style: WS_CHILD | WS_VISIBLE | CBRS_TOP is 0x50002800, of which 0x2800 is kept here
  // and 0x50000000 goes to the window. Control styles come separately in ctrlStyle because they
  // use the same low bits as CBRS_ values.
  m_dwStyle = style & CBRS_ALL;
  // The frame places the bar; the control neither moves nor sizes itself.
  DWORD window = (style & ~static_cast<DWORD>(CBRS_ALL)) | ctrlStyle | CCS_NOPARENTALIGN | CCS_NORESIZE |
                 CCS_NODIVIDER | WS_CHILD;
  // CBRS_TOOLTIPS was masked out of the window style above, so it is translated into the control's
  // own flag.
  if (m_dwStyle & CBRS_TOOLTIPS) window |= TBSTYLE_TOOLTIPS;
  if (!CToolBarCtrl::Create(window, CRect(0, 0, 0, 0), parent, id)) return FALSE;
  SetSizes(CSize(23, 22), CSize(16, 15));
  return TRUE;
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return Make(parent, 0, style, id); }

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id) {
  return Make(parent, ctrlStyle, style, id);
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
  SetBitmapSize(CSize(image.cx, image.cy));
  SetButtonSize(CSize(button.cx, button.cy));
}

// Takes effect at the next CalcFixedLayout; zero or less goes back to the computed height.
void CToolBar::SetHeight(int height) { m_height = height; }

// Index 0 is a success, being the answer for the first pictures added.
BOOL CToolBar::LoadBitmap(UINT bitmapId) { return AddBitmap(0, bitmapId) >= 0; }

// Reads four 16-bit words (version, picture width, picture height, count) followed by one 16-bit
// id per button, then sets sizes, pictures and buttons in that order.
BOOL CToolBar::LoadToolBar(UINT toolbarId) {
  HRSRC found = ::FindResource(nullptr, MAKEINTRESOURCE(toolbarId), RT_TOOLBAR);
  const auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, found)));
  DWORD size = ::SizeofResource(nullptr, found);
  // Joins two bytes, low one first, without needing aligned data. It checks no bounds, so each use
  // must follow a size test.
  auto word = [data](DWORD at) { return static_cast<UINT>(data[at] | (data[at + 1] << 8)); };
  // The order matters: the null and size tests stop the evaluation before word(0) reads the data.
  if (!data || size < 8 || word(0) != 1) return FALSE;
  UINT width = word(2), height = word(4), count = word(6);
  // Three buttons need 8 + 2 * 3 = 14 bytes. The count is at most 65535, so the sum cannot
  // overflow.
  if (size < 8 + 2 * count) return FALSE;
  std::vector<UINT> ids(count);
  for (UINT i = 0; i < count; ++i) ids[i] = word(8 + 2 * i);
  // The buttons are the pictures with the room of their edges around them.
  SetSizes(CSize(static_cast<int>(width) + 7, static_cast<int>(height) + 7),
           CSize(static_cast<int>(width), static_cast<int>(height)));
  // A failure here returns with the new sizes already set and the old buttons still in place.
  if (!LoadBitmap(toolbarId)) return FALSE;
  return SetButtons(ids.data(), static_cast<int>(count));
}

// The handle stays the caller's to delete.
BOOL CToolBar::SetBitmap(HBITMAP bitmap) {
  if (!bitmap) return FALSE;
  TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
  return ::SendMessage(m_hWnd, TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&add)) >= 0;
}

// Replaces the whole set: existing buttons are deleted first, while pictures already added stay in
// the control.
BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  if (count < 0) return FALSE;
  while (GetButtonCount() > 0) DeleteButton(0);
  std::vector<TBBUTTON> buttons(static_cast<size_t>(count));
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON& b = buttons[static_cast<size_t>(i)];
    b = TBBUTTON{};
    // Means no text; 0 would be taken as the first string in the control's list.
    b.iString = -1;
    UINT id = ids ? ids[i] : ID_SEPARATOR;
    if (id == ID_SEPARATOR) {
      b.fsStyle = TBSTYLE_SEP;
      continue;
    }
    b.idCommand = static_cast<int>(id);
    // Gaps use up no picture: ids 10, ID_SEPARATOR, 11 get picture 0, none and picture 1.
    b.iBitmap = image++;
    b.fsState = TBSTATE_ENABLED;
  }
  // An empty list is a success and sends nothing.
  return count == 0 || AddButtons(count, buttons.data());
}

// Zero is the answer both for a bad index and for a separator made by SetButtons, as ID_SEPARATOR
// is 0.
UINT CToolBar::GetItemID(int index) const {
  TBBUTTON b{};
  return GetButton(index, &b) ? static_cast<UINT>(b.idCommand) : 0;
}

UINT CToolBar::GetButtonStyle(int index) const {
  TBBUTTON b{};
  return GetButton(index, &b) ? StyleOf(b) : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
  UINT id = 0, old = 0;
  int image = 0;
  GetButtonInfo(index, id, old, image);
  // For a bad index the values read are all zero, but SetButtonInfo then finds no button either
  // and changes nothing.
  SetButtonInfo(index, id, style, image);
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const {
  TBBUTTON b{};
  if (!GetButton(index, &b)) {
    id = 0;
    style = 0;
    image = 0;
    return;
  }
  id = static_cast<UINT>(b.idCommand);
  style = StyleOf(b);
  image = b.iBitmap;
}

// A button changes by being put in again in its own place, with its text.
void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
  TBBUTTON b{};
  if (!GetButton(index, &b)) return;
  CString text;
  // The text is looked up by command id, so it must be fetched before idCommand is overwritten.
  if (!(b.fsStyle & TBSTYLE_SEP)) CToolBarCtrl::GetButtonText(b.idCommand, text);
  b.idCommand = static_cast<int>(id);
  // For a separator the control reads this field as the width of the gap in pixels, so image is
  // then a width.
  b.iBitmap = image;
  ApplyStyle(b, style);
  std::string kept = static_cast<LPCSTR>(text);
  // The control gets a pointer to the characters, so kept must stay alive until InsertButton
  // returns.
  b.iString = kept.empty() ? -1 : reinterpret_cast<INT_PTR>(kept.c_str());
  // Deleting first keeps the index right: with button 2 gone the old button 3 slides to 2, and
  // inserting at 2 pushes it back to 3.
  DeleteButton(index);
  InsertButton(index, &b);
}

CString CToolBar::GetButtonText(int index) const {
  CString text;
  UINT id = GetItemID(index);
  TBBUTTON b{};
  if (GetButton(index, &b) && !(b.fsStyle & TBSTYLE_SEP)) CToolBarCtrl::GetButtonText(static_cast<int>(id), text);
  return text;
}

BOOL CToolBar::SetButtonText(int index, LPCSTR text) {
  TBBUTTON b{};
  // Null text is refused, but an empty string is accepted and removes the label.
  if (!text || !GetButton(index, &b) || (b.fsStyle & TBSTYLE_SEP)) return FALSE;
  std::string kept = text;
  b.iString = kept.empty() ? -1 : reinterpret_cast<INT_PTR>(kept.c_str());
  DeleteButton(index);
  return InsertButton(index, &b);
}

CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL) {
  CSize button = GetButtonSize();
  int width = 0;
  for (int i = 0; i < GetButtonCount(); ++i) {
    RECT r{};
    // The right edge, not a sum of widths, so the widest row decides when the buttons wrap. Items
    // without a rectangle are passed over.
    if (GetItemRect(i, &r)) width = std::max<int>(width, r.right);
  }
  if (stretch) {
    CWnd* parent = GetParent();
    CRect area;
    if (parent) parent->GetClientRect(&area);
    // Stretching only widens: a frame narrower than the buttons leaves their width as it is.
    width = std::max<int>(width, area.Width());
  }
  // One row of 22-pixel buttons gives 1 * 22 + 4 = 26, two rows 48. The lower limit of 1 keeps an
  // empty bar one row high. A height from SetHeight is used as it is, without margins added.
  int height = m_height > 0 ? m_height : std::max(1, GetRows()) * button.cy + kMargins;
  return CSize(width, height);
}
