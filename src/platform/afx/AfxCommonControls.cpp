/*
 * Implements the control classes by turning method calls into window messages sent through Call to
 * the object's m_hWnd. Arguments are packed into wParam and lParam, often by way of a structure on
 * the stack, and the reply is cast back to the method's type. The controls keep the rows, items
 * and text; the objects here add only the image list pointers and the list's header object. A
 * Create call, or another way of attaching a window, must come before the other methods. Short
 * overloads fill in defaults and forward to the fullest form.
 */
#include "platform/afx/AfxCommonControls.h"

#include <cstring>
#include <string>

#include "platform/ctl/WinControls.h"

namespace {

// SendMessage returns only after the window has handled the message, so callers may pass the
// address of a local structure. Taking a const CWnd lets the const getters use it too.
LRESULT Call(const CWnd* wnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return ::SendMessage(wnd->m_hWnd, message, wParam, lParam);
}
// The integer result carries no const, so read-only structures and text pass through the same
// helper as output buffers.
template <class T>
LPARAM Ptr(T* p) {
  return reinterpret_cast<LPARAM>(p);
}
// A negative index survives the trip: -1 becomes the largest WPARAM and turns back into -1 when
// narrowed to int.
WPARAM At(int index) { return static_cast<WPARAM>(index); }

BOOL MakeCommonControl(CWnd* wnd, LPCSTR className, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The window class must be registered before a window of that class can be created, so this runs
  // ahead of each creation.
  platform::ctl::RegisterControls();
  // The qualified name calls CWnd's own Create without virtual dispatch. The window starts with
  // empty text.
  return wnd->CWnd::Create(className, "", style, rect, parent, id);
}

}  // namespace

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeCommonControl(this, WC_HEADER, style, rect, parent, id);
}
int CHeaderCtrl::GetItemCount() const { return static_cast<int>(Call(this, HDM_GETITEMCOUNT)); }
int CHeaderCtrl::InsertItem(int index, HDITEM* item) { return static_cast<int>(Call(this, HDM_INSERTITEM, At(index), Ptr(item))); }
BOOL CHeaderCtrl::DeleteItem(int index) { return static_cast<BOOL>(Call(this, HDM_DELETEITEM, At(index))); }
BOOL CHeaderCtrl::GetItem(int index, HDITEM* item) const {
  return static_cast<BOOL>(Call(this, HDM_GETITEM, At(index), Ptr(item)));
}
BOOL CHeaderCtrl::SetItem(int index, HDITEM* item) { return static_cast<BOOL>(Call(this, HDM_SETITEM, At(index), Ptr(item))); }
BOOL CHeaderCtrl::GetItemRect(int index, LPRECT rect) const {
  return static_cast<BOOL>(Call(this, HDM_GETITEMRECT, At(index), Ptr(rect)));
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeCommonControl(this, WC_LISTVIEW, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* info) {
  return static_cast<int>(Call(this, LVM_INSERTCOLUMN, At(column), Ptr(info)));
}
// Builds the column structure from separate arguments. A width or subItem of -1 means "not given":
// its mask bit stays clear and the field stays zero. InsertColumn(0, "Name") therefore sends only
// the text and format bits, while a width of 120 adds LVCF_WIDTH and cx = 120.
int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int subItem) {
  LVCOLUMN c{};
  c.mask = LVCF_TEXT | LVCF_FMT;
  // The structure also serves for reading text back, so its pointer is not const and the heading
  // has to be cast to fit.
  c.pszText = const_cast<LPSTR>(heading);
  c.fmt = format;
  if (width != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = width;
  }
  if (subItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = subItem;
  }
  return InsertColumn(column, &c);
}
BOOL CListCtrl::DeleteColumn(int column) { return static_cast<BOOL>(Call(this, LVM_DELETECOLUMN, At(column))); }
BOOL CListCtrl::GetColumn(int column, LVCOLUMN* info) const {
  return static_cast<BOOL>(Call(this, LVM_GETCOLUMN, At(column), Ptr(info)));
}
BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* info) {
  return static_cast<BOOL>(Call(this, LVM_SETCOLUMN, At(column), Ptr(info)));
}
int CListCtrl::GetColumnWidth(int column) const { return static_cast<int>(Call(this, LVM_GETCOLUMNWIDTH, At(column))); }
BOOL CListCtrl::SetColumnWidth(int column, int width) {
  // Only the low 16 bits of the width are sent, so -1 travels as 0xFFFF and needs a signed 16-bit
  // reading to become -1 again.
  return static_cast<BOOL>(Call(this, LVM_SETCOLUMNWIDTH, At(column), MAKELPARAM(width, 0)));
}
// Returns the list's own m_header object, bound to whatever header window the control reports now.
// The same pointer comes back each time, so the caller must not delete it. Null means the control
// has no header.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
  auto header = reinterpret_cast<HWND>(Call(this, LVM_GETHEADER));
  if (!header) return nullptr;
  if (m_header.m_hWnd != header) {
    // Let go of the earlier handle before attaching another, so the object stands for one window
    // at a time.
    if (m_header.m_hWnd) m_header.Detach();
    m_header.Attach(header);
  }
  return &m_header;
}

int CListCtrl::GetItemCount() const { return static_cast<int>(Call(this, LVM_GETITEMCOUNT)); }
// The row number travels in item->iItem, which is why wParam is 0.
int CListCtrl::InsertItem(const LVITEM* item) { return static_cast<int>(Call(this, LVM_INSERTITEM, 0, Ptr(item))); }
int CListCtrl::InsertItem(int index, LPCSTR text) { return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0); }
int CListCtrl::InsertItem(int index, LPCSTR text, int image) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0);
}
// The other argument forms end here. The mask says which fields count, so the zeros they pass for
// the rest have no effect: InsertItem(2, "x", 5) sends iItem 2, the text and image 5, with
// LVIF_TEXT | LVIF_IMAGE.
int CListCtrl::InsertItem(UINT mask, int index, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM data) {
  LVITEM item{};
  item.mask = mask;
  item.iItem = index;
  item.pszText = const_cast<LPSTR>(text);
  item.state = state;
  item.stateMask = stateMask;
  item.iImage = image;
  item.lParam = data;
  return InsertItem(&item);
}
BOOL CListCtrl::DeleteItem(int index) { return static_cast<BOOL>(Call(this, LVM_DELETEITEM, At(index))); }
BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(Call(this, LVM_DELETEALLITEMS)); }
BOOL CListCtrl::GetItem(LVITEM* item) const { return static_cast<BOOL>(Call(this, LVM_GETITEM, 0, Ptr(item))); }
BOOL CListCtrl::SetItem(const LVITEM* item) { return static_cast<BOOL>(Call(this, LVM_SETITEM, 0, Ptr(item))); }
// Here index and subItem address the cell and mask picks what changes. Fields outside the mask may
// hold anything, as SetItemData relies on when it passes null text.
BOOL CListCtrl::SetItem(int index, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask,
                        LPARAM data) {
  LVITEM item{};
  item.mask = mask;
  item.iItem = index;
  item.iSubItem = subItem;
  item.pszText = const_cast<LPSTR>(text);
  item.iImage = image;
  item.state = state;
  item.stateMask = stateMask;
  item.lParam = data;
  return SetItem(&item);
}
int CListCtrl::GetItemText(int index, int subItem, LPSTR buffer, int size) const {
  // With no room even for a terminator, nothing is sent and the buffer stays untouched.
  if (!buffer || size <= 0) return 0;
  // No mask is needed: this message reads only the sub-item, buffer and size from the structure,
  // and the row comes in wParam.
  LVITEM item{};
  item.iSubItem = subItem;
  item.pszText = buffer;
  item.cchTextMax = size;
  auto n = static_cast<int>(Call(this, LVM_GETITEMTEXT, At(index), Ptr(&item)));
  // A negative reply is turned into 0, so callers can use the result as a length.
  return n < 0 ? 0 : n;
}
CString CListCtrl::GetItemText(int index, int subItem) const {
  // Grows the buffer until the text fits with room to spare.
  for (int size = 256;; size *= 4) {
    // Sizes run 256, 1024, 4096 and so on up to 1048576, with a new zeroed buffer for each pass.
    std::string s(static_cast<size_t>(size), '\0');
    int n = GetItemText(index, subItem, s.data(), size);
    // Text is cut at a whole character, so a cut result can end a few bytes short of size - 1.
    // With characters of up to 4 bytes, a 256-byte buffer may be cut at 252, so only lengths up to
    // 251 prove that the text fitted. At 1 MiB the loop stops and returns what it has.
    if (n < size - 4 || size >= (1 << 20)) return CString(s.c_str());
  }
}
BOOL CListCtrl::SetItemText(int index, int subItem, LPCSTR text) {
  LVITEM item{};
  item.iSubItem = subItem;
  item.pszText = const_cast<LPSTR>(text);
  return static_cast<BOOL>(Call(this, LVM_SETITEMTEXT, At(index), Ptr(&item)));
}
DWORD_PTR CListCtrl::GetItemData(int index) const {
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  // A failed read also gives 0, so a caller who stores 0 cannot tell the two apart.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}
BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  // The data belongs to the whole row, hence sub-item 0. Only LVIF_PARAM is set, so text, image
  // and state keep their values.
  return SetItem(index, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}
UINT CListCtrl::GetItemState(int index, UINT mask) const {
  return static_cast<UINT>(Call(this, LVM_GETITEMSTATE, At(index), static_cast<LPARAM>(mask)));
}
// Only the bits in mask change. Passing LVIS_SELECTED for both arguments selects the row, while
// state 0 with the same mask deselects it.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEM item{};
  item.state = state;
  item.stateMask = mask;
  return SetItemState(index, &item);
}
BOOL CListCtrl::SetItemState(int index, LVITEM* item) {
  return static_cast<BOOL>(Call(this, LVM_SETITEMSTATE, At(index), Ptr(item)));
}
int CListCtrl::GetNextItem(int index, int flags) const {
  return static_cast<int>(Call(this, LVM_GETNEXTITEM, At(index), MAKELPARAM(flags, 0)));
}
UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(Call(this, LVM_GETSELECTEDCOUNT)); }
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  // Starting from -1 puts row 0 within the search.
  int first = GetNextItem(-1, LVNI_SELECTED);
  // Adding 1 keeps row 0 apart from "none": row 0 becomes position 1, and a failed search, -1,
  // becomes null.
  return reinterpret_cast<POSITION>(static_cast<INT_PTR>(first + 1));
}
// Returns the row held in position and moves position to the next selected row. With rows 2 and 5
// selected the walk starts at 3, returns 2 and leaves 6, then returns 5 and leaves null. Call it
// only with a non-null position; null decodes to row -1.
int CListCtrl::GetNextSelectedItem(POSITION& position) const {
  int index = static_cast<int>(reinterpret_cast<INT_PTR>(position)) - 1;
  // The next row is looked up before this one is returned, so the caller may deselect the returned
  // row. Inserting or deleting rows shifts the indexes that the position encodes.
  int next = GetNextItem(index, LVNI_SELECTED);
  position = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
  return index;
}
int CListCtrl::FindItem(LVFINDINFO* find, int start) const {
  return static_cast<int>(Call(this, LVM_FINDITEM, At(start), Ptr(find)));
}
BOOL CListCtrl::GetItemRect(int index, LPRECT rect, UINT code) const {
  if (!rect) return FALSE;
  // The rectangle carries input as well: left holds the code for the wanted part until the control
  // overwrites it with the left edge.
  rect->left = static_cast<LONG>(code);
  return static_cast<BOOL>(Call(this, LVM_GETITEMRECT, At(index), Ptr(rect)));
}
BOOL CListCtrl::GetSubItemRect(int index, int subItem, int code, CRect& rect) const {
  // Two inputs ride in the rectangle, the part in left and the sub-item in top, so both must be
  // set before sending.
  rect.left = code;
  rect.top = subItem;
  return static_cast<BOOL>(Call(this, LVM_GETSUBITEMRECT, At(index), Ptr(static_cast<RECT*>(&rect))));
}
int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  // Row and sub-item start at -1, so they name no cell until the control fills them in.
  LVHITTESTINFO info{point, 0, -1, -1};
  int i = HitTest(&info);
  if (flags) *flags = info.flags;
  return i;
}
int CListCtrl::HitTest(LVHITTESTINFO* info) const { return static_cast<int>(Call(this, LVM_HITTEST, 0, Ptr(info))); }
int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) {
  return static_cast<int>(Call(this, LVM_SUBITEMHITTEST, 0, Ptr(info)));
}
BOOL CListCtrl::EnsureVisible(int index, BOOL partialOK) {
  return static_cast<BOOL>(Call(this, LVM_ENSUREVISIBLE, At(index), partialOK));
}
BOOL CListCtrl::RedrawItems(int first, int last) {
  return static_cast<BOOL>(Call(this, LVM_REDRAWITEMS, At(first), last));
}
int CListCtrl::GetTopIndex() const { return static_cast<int>(Call(this, LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(Call(this, LVM_GETCOUNTPERPAGE)); }
// The compare function receives the item data of two rows, not their indexes, followed by data.
// Rows therefore need meaningful values from SetItemData or an insert before sorting.
BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
  return static_cast<BOOL>(Call(this, LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)));
}
// The message carries only a handle, so the object's pointer is kept in m_images for GetImageList
// to return. The previous pointer goes back to the caller and is not deleted. A null list clears
// the slot, and a type outside the range changes nothing.
CImageList* CListCtrl::SetImageList(CImageList* list, int type) {
  if (type < 0 || type > LVSIL_STATE) return nullptr;
  CImageList* old = m_images[type];
  m_images[type] = list;
  Call(this, LVM_SETIMAGELIST, At(type), reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr));
  return old;
}
CImageList* CListCtrl::GetImageList(int type) const {
  return (type < 0 || type > LVSIL_STATE) ? nullptr : m_images[type];
}
DWORD CListCtrl::SetExtendedStyle(DWORD style) {
  // A zero mask in wParam makes the control replace its whole extended style. To add one style,
  // combine it with GetExtendedStyle first.
  return static_cast<DWORD>(Call(this, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}
DWORD CListCtrl::GetExtendedStyle() const { return static_cast<DWORD>(Call(this, LVM_GETEXTENDEDLISTVIEWSTYLE)); }
COLORREF CListCtrl::GetBkColor() const { return static_cast<COLORREF>(Call(this, LVM_GETBKCOLOR)); }
BOOL CListCtrl::SetBkColor(COLORREF color) { return static_cast<BOOL>(Call(this, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
BOOL CListCtrl::SetTextColor(COLORREF color) {
  return static_cast<BOOL>(Call(this, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color)));
}
BOOL CListCtrl::SetTextBkColor(COLORREF color) {
  return static_cast<BOOL>(Call(this, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color)));
}

// Passes owner-draw requests to the virtual DrawItem and MeasureItem, so a derived class overrides
// those and not this. Returning TRUE marks the message as handled, with the reply in result, which
// must not be null for these two cases. Other messages go to CWnd.
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_DRAWITEM:
      DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    case WM_MEASUREITEM:
      MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    default: return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
}

BOOL CAnimateCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeCommonControl(this, ANIMATE_CLASS, style, rect, parent, id);
}
// A resource number is passed in place of a name pointer, cut to 16 bits: 130 becomes a pointer
// with the value 130. It must not be dereferenced as text.
BOOL CAnimateCtrl::Open(UINT id) { return Open(reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id)))); }
BOOL CAnimateCtrl::Open(LPCSTR name) { return static_cast<BOOL>(Call(this, ACM_OPEN, 0, reinterpret_cast<LPARAM>(name))); }
BOOL CAnimateCtrl::Play(UINT from, UINT to, UINT repeat) {
  // Going through int keeps a repeat of -1, which means "loop until stopped", as -1 where WPARAM
  // is wider than UINT. The frames share one 32-bit value, from in the low word and to in the high
  // word, so each is limited to 16 bits.
  return static_cast<BOOL>(Call(this, ACM_PLAY, static_cast<WPARAM>(static_cast<int>(repeat)), MAKELONG(from, to)));
}
BOOL CAnimateCtrl::Stop() { return static_cast<BOOL>(Call(this, ACM_STOP)); }
// Opening with a null name is how the control is told to unload its clip.
BOOL CAnimateCtrl::Close() { return static_cast<BOOL>(Call(this, ACM_OPEN)); }
// Playing a range of one frame once leaves that frame on show.
BOOL CAnimateCtrl::Seek(UINT frame) { return Play(frame, frame, 1); }
BOOL CAnimateCtrl::IsPlaying() const { return static_cast<BOOL>(Call(this, ACM_ISPLAYING)); }

namespace {
LPARAM Item(HTREEITEM item) { return reinterpret_cast<LPARAM>(item); }
HTREEITEM AsItem(LRESULT r) { return reinterpret_cast<HTREEITEM>(r); }
}  // namespace

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeCommonControl(this, WC_TREEVIEW, style, rect, parent, id);
}
HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT insert) { return AsItem(Call(this, TVM_INSERTITEM, 0, Ptr(insert))); }
HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}
HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}
// The shorter argument forms end here, with parent and after placing the new item. As with the
// list, fields outside mask are ignored, so the text-only form can pass zeros for the images.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM data, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCT in{};
  in.hParent = parent;
  in.hInsertAfter = after;
  in.item.mask = mask;
  in.item.pszText = const_cast<LPSTR>(text);
  in.item.iImage = image;
  in.item.iSelectedImage = selectedImage;
  in.item.state = state;
  in.item.stateMask = stateMask;
  in.item.lParam = data;
  return InsertItem(&in);
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM item) { return static_cast<BOOL>(Call(this, TVM_DELETEITEM, 0, Item(item))); }
// TVI_ROOT stands for the invisible root, so deleting it removes the whole tree.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(Call(this, TVM_EXPAND, code, Item(item))); }
BOOL CTreeCtrl::GetItem(TVITEM* item) const { return static_cast<BOOL>(Call(this, TVM_GETITEM, 0, Ptr(item))); }
BOOL CTreeCtrl::SetItem(TVITEM* item) { return static_cast<BOOL>(Call(this, TVM_SETITEM, 0, Ptr(item))); }
// Unlike the list's text message, TVM_GETITEM replies with success or failure and no length, so
// the text is measured afterwards. An item that cannot be read gives an empty string.
CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  // Grows the buffer until the text fits with room to spare.
  for (int size = 256;; size *= 4) {
    std::string s(static_cast<size_t>(size), '\0');
    TVITEM get{};
    get.mask = TVIF_TEXT;
    get.hItem = item;
    get.pszText = s.data();
    get.cchTextMax = size;
    if (!GetItem(&get)) return CString();
    // The same margin as in the list: a result within 4 bytes of the buffer size may have been
    // cut, so the next pass tries four times the room, up to 1 MiB.
    if (std::strlen(s.c_str()) < static_cast<size_t>(size - 4) || size >= (1 << 20)) return CString(s.c_str());
  }
}
BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text) {
  TVITEM set{};
  set.mask = TVIF_TEXT;
  set.hItem = item;
  set.pszText = const_cast<LPSTR>(text);
  return SetItem(&set);
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEM get{};
  get.mask = TVIF_PARAM;
  get.hItem = item;
  // 0 stands both for a failed read and for stored data of 0.
  return GetItem(&get) ? static_cast<DWORD_PTR>(get.lParam) : 0;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEM set{};
  set.mask = TVIF_PARAM;
  set.hItem = item;
  set.lParam = static_cast<LPARAM>(data);
  return SetItem(&set);
}
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  TVITEM get{};
  get.mask = TVIF_STATE;
  get.hItem = item;
  get.stateMask = mask;
  // A failed read looks the same as an item with none of the bits set.
  return GetItem(&get) ? get.state : 0;
}
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  TVITEM set{};
  set.mask = TVIF_STATE;
  set.hItem = item;
  set.state = state;
  set.stateMask = mask;
  return SetItem(&set);
}
BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  TVITEM get{};
  get.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  get.hItem = item;
  // On failure both output arguments keep their old values.
  if (!GetItem(&get)) return FALSE;
  image = get.iImage;
  selectedImage = get.iSelectedImage;
  return TRUE;
}
BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  TVITEM set{};
  set.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  set.hItem = item;
  set.iImage = image;
  set.iSelectedImage = selectedImage;
  return SetItem(&set);
}
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TVITEM get{};
  get.mask = TVIF_CHILDREN;
  get.hItem = item;
  // A failed read counts as having no children.
  return GetItem(&get) && get.cChildren != 0;
}
// The item handle has no parameter of its own, so it is written over the start of the rectangle
// and read from there. The caller's rectangle is overwritten even if the call fails.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const {
  if (!rect) return FALSE;
  *reinterpret_cast<HTREEITEM*>(rect) = item;
  return static_cast<BOOL>(Call(this, TVM_GETITEMRECT, static_cast<WPARAM>(textOnly), Ptr(rect)));
}
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const { return AsItem(Call(this, TVM_GETNEXTITEM, code, Item(item))); }
BOOL CTreeCtrl::Select(HTREEITEM item, UINT code) { return static_cast<BOOL>(Call(this, TVM_SELECTITEM, code, Item(item))); }
BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) { return static_cast<BOOL>(Call(this, TVM_ENSUREVISIBLE, 0, Item(item))); }
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  // The item starts as null, so it names nothing until the control fills it in.
  TVHITTESTINFO info{point, 0, nullptr};
  HTREEITEM item = HitTest(&info);
  if (flags) *flags = info.flags;
  return item;
}
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const { return AsItem(Call(this, TVM_HITTEST, 0, Ptr(info))); }
CWnd* CTreeCtrl::EditLabel(HTREEITEM item) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(Call(this, TVM_EDITLABEL, 0, Item(item))));
}
CWnd* CTreeCtrl::GetEditControl() const { return CWnd::FromHandle(reinterpret_cast<HWND>(Call(this, TVM_GETEDITCONTROL))); }
UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(Call(this, TVM_GETCOUNT)); }
UINT CTreeCtrl::GetIndent() const { return static_cast<UINT>(Call(this, TVM_GETINDENT)); }
void CTreeCtrl::SetIndent(UINT indent) { Call(this, TVM_SETINDENT, indent); }
// Works like the list's version: the object's pointer is remembered, the control gets its handle,
// and the previous pointer is returned undeleted. Null clears the slot.
CImageList* CTreeCtrl::SetImageList(CImageList* list, int type) {
  if (type < 0 || type > TVSIL_STATE) return nullptr;
  CImageList* old = m_images[type];
  m_images[type] = list;
  Call(this, TVM_SETIMAGELIST, At(type), reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr));
  return old;
}
CImageList* CTreeCtrl::GetImageList(int type) const { return (type < 0 || type > TVSIL_STATE) ? nullptr : m_images[type]; }
BOOL CTreeCtrl::SortChildren(HTREEITEM item) { return static_cast<BOOL>(Call(this, TVM_SORTCHILDREN, 0, Item(item))); }
// The structure names the parent item, the compare function and its extra value, and need only
// live until the call returns.
BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB sort) { return static_cast<BOOL>(Call(this, TVM_SORTCHILDRENCB, 0, Ptr(sort))); }

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return MakeCommonControl(this, RICHEDIT_CLASS, style, rect, parent, id);
}
// Positions count characters from 0, with end just past the last one selected. 0 and -1 select the
// whole text.
void CRichEditCtrl::SetSel(long start, long end) {
  CHARRANGE range{static_cast<LONG>(start), static_cast<LONG>(end)};
  SetSel(range);
}
void CRichEditCtrl::SetSel(CHARRANGE& range) { Call(this, EM_EXSETSEL, 0, Ptr(&range)); }
void CRichEditCtrl::GetSel(long& start, long& end) const {
  CHARRANGE range{};
  GetSel(range);
  start = range.cpMin;
  end = range.cpMax;
}
void CRichEditCtrl::GetSel(CHARRANGE& range) const { Call(this, EM_EXGETSEL, 0, Ptr(&range)); }
void CRichEditCtrl::ReplaceSel(LPCSTR text, BOOL canUndo) { Call(this, EM_REPLACESEL, static_cast<WPARAM>(canUndo), Ptr(text)); }
// The three setters send the structure as it is, so the caller must fill in cbSize and the mask of
// fields to change. The getters fill in cbSize themselves.
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& format) {
  return static_cast<BOOL>(Call(this, EM_SETCHARFORMAT, SCF_SELECTION, Ptr(&format)));
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& format) {
  return static_cast<BOOL>(Call(this, EM_SETCHARFORMAT, SCF_DEFAULT, Ptr(&format)));
}
BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& format) {
  // Without a selection, SCF_WORD applies the format to the word at the caret.
  return static_cast<BOOL>(Call(this, EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, Ptr(&format)));
}
DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& format) const {
  // The control tells structure versions apart by this size, so it must be set before sending.
  format.cbSize = sizeof format;
  return static_cast<DWORD>(Call(this, EM_GETCHARFORMAT, SCF_SELECTION, Ptr(&format)));
}
DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& format) const {
  format.cbSize = sizeof format;
  return static_cast<DWORD>(Call(this, EM_GETCHARFORMAT, SCF_DEFAULT, Ptr(&format)));
}
// When useSystem is nonzero the system's window colour is used and color is ignored. The previous
// colour is returned.
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL useSystem, COLORREF color) {
  return static_cast<COLORREF>(Call(this, EM_SETBKGNDCOLOR, static_cast<WPARAM>(useSystem), static_cast<LPARAM>(color)));
}
// The operation says how options combine with the current ones: set, or, and, or exclusive or.
UINT CRichEditCtrl::SetOptions(WORD operation, DWORD options) {
  return static_cast<UINT>(Call(this, EM_SETOPTIONS, operation, static_cast<LPARAM>(options)));
}
UINT CRichEditCtrl::GetOptions() const { return static_cast<UINT>(Call(this, EM_GETOPTIONS)); }
// The parent gets the notifications covered by this mask only while their bits are set. The
// previous mask is returned, so a caller can silence the control and restore it later.
DWORD CRichEditCtrl::SetEventMask(DWORD mask) { return static_cast<DWORD>(Call(this, EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask))); }
DWORD CRichEditCtrl::GetEventMask() const { return static_cast<DWORD>(Call(this, EM_GETEVENTMASK)); }
BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(Call(this, EM_SETREADONLY, static_cast<WPARAM>(readOnly))); }
void CRichEditCtrl::LimitText(long limit) { Call(this, EM_EXLIMITTEXT, 0, limit); }
long CRichEditCtrl::GetLimitText() const { return static_cast<long>(Call(this, EM_GETLIMITTEXT)); }
int CRichEditCtrl::GetLineCount() const { return static_cast<int>(Call(this, EM_GETLINECOUNT)); }
int CRichEditCtrl::GetFirstVisibleLine() const { return static_cast<int>(Call(this, EM_GETFIRSTVISIBLELINE)); }
// Gives the character position where a line starts; -1 means the line with the caret.
int CRichEditCtrl::LineIndex(int line) const { return static_cast<int>(Call(this, EM_LINEINDEX, At(line))); }
int CRichEditCtrl::LineLength(int index) const { return static_cast<int>(Call(this, EM_LINELENGTH, At(index))); }
long CRichEditCtrl::LineFromChar(long index) const { return static_cast<long>(Call(this, EM_EXLINEFROMCHAR, 0, index)); }
// The message wants characters in wParam and lines in lParam, the reverse of the argument order
// here.
void CRichEditCtrl::LineScroll(int lines, int chars) { Call(this, EM_LINESCROLL, At(chars), lines); }
long CRichEditCtrl::GetTextLength() const { return static_cast<long>(Call(this, WM_GETTEXTLENGTH)); }
// Copies the characters from first up to but not including last, and returns the control's count.
long CRichEditCtrl::GetTextRange(long first, long last, CString& text) const {
  long length = GetTextLength();
  // These limits must run in this order so that last - first is never negative. With 10
  // characters, (4, -1) becomes 4 to 10 and (8, 3) becomes the empty range 8 to 8.
  if (last < 0 || last > length) last = length;
  if (first < 0) first = 0;
  if (last < first) last = first;
  // One extra byte holds the terminator, so even an empty range has a valid buffer.
  std::string buffer(static_cast<size_t>(last - first) + 1, '\0');
  TEXTRANGE range{{static_cast<LONG>(first), static_cast<LONG>(last)}, buffer.data()};
  auto n = static_cast<long>(Call(this, EM_GETTEXTRANGE, 0, Ptr(&range)));
  text = CString(buffer.c_str());
  return n;
}
CString CRichEditCtrl::GetSelText() const {
  // With nothing selected both ends are equal, and GetTextRange then yields empty text.
  CHARRANGE range{};
  GetSel(range);
  CString text;
  GetTextRange(range.cpMin, range.cpMax, text);
  return text;
}
BOOL CRichEditCtrl::CanPaste(UINT) const { return static_cast<BOOL>(Call(this, EM_CANPASTE)); }
void CRichEditCtrl::RequestResize() { Call(this, EM_REQUESTRESIZE); }
void CRichEditCtrl::HideSelection(BOOL hide, BOOL) { Call(this, EM_HIDESELECTION, static_cast<WPARAM>(hide)); }
void CRichEditCtrl::Copy() { Call(this, WM_COPY); }
void CRichEditCtrl::Cut() { Call(this, WM_CUT); }
void CRichEditCtrl::Paste() { Call(this, WM_PASTE); }
// Deletes the selection without putting it on the clipboard, unlike Cut.
void CRichEditCtrl::Clear() { Call(this, WM_CLEAR); }
BOOL CRichEditCtrl::GetModify() const { return static_cast<BOOL>(Call(this, EM_GETMODIFY)); }
void CRichEditCtrl::SetModify(BOOL modified) { Call(this, EM_SETMODIFY, static_cast<WPARAM>(modified)); }
