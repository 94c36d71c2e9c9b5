/*
 * Paints report rows itself and feeds them from one pointer per row: AddCallbackItem stores the
 * pointer as the row's data, and DrawItem hands it to the subclass's GetCellText for the texts.
 * Column widths are kept twice, in the control and in m_columnWidths, so columns must be added
 * through AddColumn and width changes must arrive through OnItemNotify, or the drawing stops
 * matching the header. m_currentRow is -1 while the control's own selection counts, and holds a
 * row once the focus leaves or SetCurrentItem sets one. The mail and user lists add columns,
 * sorting and, for users, deletion of the records.
 */
#include "ui/BCReportListCtrl.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "data/BCContact.h"
#include "data/BCUtil.h"
#include "net/BCMailHeader.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinSysColors.h"
#include "ui/BCControlKeys.h"

namespace {

constexpr char kEllipsis[] = "...";
// A row of a 16-pixel picture and the pixel under it, at 96 dpi.
constexpr int kLeastRowHeight = 17;

// BCPtrVector stores pointers, so a width travels as a pointer value that is never dereferenced.
void* AsSlot(int width) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(width)); }
int FromSlot(void* slot) { return static_cast<int>(reinterpret_cast<std::intptr_t>(slot)); }

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the character that ends at length.
std::size_t LastCharacterStart(const char* text, std::size_t length) {
  // The length must be at least 1. For the bytes 61 C3 B1 and length 3 the search starts at B1,
  // steps back to C3 and returns 1, so a cut there splits no character.
  std::size_t at = length - 1;
  while (at > 0 && IsContinuation(text[at])) --at;
  return at;
}

int TextWidth(CDC* dc, const char* text, std::size_t length) {
  return dc->GetTextExtent(text, static_cast<int>(length)).cx;
}

}  // namespace

BEGIN_MESSAGE_MAP(BCReportListCtrl, CListCtrl)
  ON_MESSAGE(WM_COLUMN_RESIZED, OnColumnResized)
  ON_NOTIFY_REFLECT(NM_KILLFOCUS, OnKillFocusReflect)
  ON_NOTIFY_REFLECT(NM_SETFOCUS, OnSetFocusReflect)
  ON_MESSAGE(WM_SYSKEYDOWN, OnSysKeyDown)
END_MESSAGE_MAP()

std::string FitCellText(CDC* dc, const char* text, std::size_t length, int width) {
  if (TextWidth(dc, text, length) <= width) return std::string(text, length);
  const int ellipsis = TextWidth(dc, kEllipsis, 3);
  std::size_t kept = length;
  // Each turn drops one whole character and measures the rest with the dots. At kept 0 only the
  // dots remain, and their width was measured before the loop. If even they are too wide, the loop
  // ends and the full text goes back; DrawCellText then clips it at the cell's edge.
  while (kept > 0) {
    kept = LastCharacterStart(text, kept);
    std::string shorter(text, kept);
    shorter += kEllipsis;
    if (kept == 0 ? ellipsis <= width : TextWidth(dc, shorter.data(), shorter.size()) <= width) return shorter;
  }
  return std::string(text, length);
}

int BCReportListCtrl::GetCellImage(LPARAM, int) { return -1; }

int BCReportListCtrl::GetRememberedWidth(int column) const {
  if (column < 0 || column >= m_columnWidths.GetCount()) return 0;
  return FromSlot(m_columnWidths.GetAt(column));
}

void BCReportListCtrl::DrawCellText(CDC* dc, const char* text, const RECT& cell, int offset) {
  if (!text) text = "";
  const std::size_t length = Utf8Fit(text, std::strlen(text), kMaxCellText + 1);
  // Two pixels stay free on each side of the text: a cell 100 wide with an offset of 16 leaves 80
  // for the text, which starts 18 in.
  const int room = static_cast<int>(cell.right - cell.left) - offset - 4;
  std::string shown = FitCellText(dc, text, length, room);
  // ETO_OPAQUE fills the whole cell with the background colour, the icon's place included, so the
  // icon must be drawn after this.
  dc->ExtTextOut(cell.left + offset + 2, cell.top + 1, ETO_OPAQUE | ETO_CLIPPED, &cell, shown.data(),
                 static_cast<UINT>(shown.size()), nullptr);
}

void BCReportListCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  const int row = static_cast<int>(item->itemID);
  LVITEM info{};
  info.mask = LVIF_IMAGE | LVIF_STATE;
  info.iItem = row;
  info.stateMask = static_cast<UINT>(-1);
  GetItem(&info);
  CImageList* images = GetImageList(LVSIL_SMALL);
  int iconWidth = 0, iconHeight = 0;
  if (images && images->GetSafeHandle()) ImageList_GetIconSize(*images, &iconWidth, &iconHeight);
  else images = nullptr;
  // The pictures grow with the screen's resolution as the text does.
  iconWidth = platform::ScaleToDpiStep(iconWidth);
  auto drawIcon = [&](int index, int x) {
    platform::DrawImageAtDpi(*images, index, item->hDC, x, item->rcItem.top, ILD_TRANSPARENT);
  };

  const bool chosen = (info.state & LVIS_SELECTED) || row == m_currentRow;
  COLORREF oldText = dc->SetTextColor(GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  COLORREF oldBack = dc->SetBkColor(GetSysColor(chosen ? COLOR_HIGHLIGHT : COLOR_WINDOW));

  const LPARAM data = static_cast<LPARAM>(item->itemData);
  RECT cell = item->rcItem;
  cell.right = cell.left + GetRememberedWidth(0);
  // The first column is indented by the icon width whenever there is an image list, the later ones
  // only when GetCellImage names a picture.
  DrawCellText(dc, GetCellText(data, 0), cell, iconWidth);
  if (images) drawIcon(info.iImage, item->rcItem.left);

  for (int column = 1; column < m_columnWidths.GetCount(); ++column) {
    cell.left = cell.right;
    cell.right = cell.left + GetRememberedWidth(column);
    const int image = images ? GetCellImage(data, column) : -1;
    DrawCellText(dc, GetCellText(data, column), cell, image >= 0 ? iconWidth : 0);
    if (image >= 0) drawIcon(image, cell.left);
  }
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
}

int BCReportListCtrl::AddColumn(LPCSTR heading, int format, int width, int subItem) {
  int index = InsertColumn(m_columnWidths.GetCount(), heading, format, width, subItem);
  // Only a column that was really inserted gets a slot, at the index the control gave it, so both
  // lists keep the same order.
  if (index >= 0) m_columnWidths.InsertAt(index, AsSlot(width));
  return index;
}

int BCReportListCtrl::AddCallbackItem(int row, int subItem, LPARAM rowData, int image) {
  // Sub-item 0 creates the row and carries its data and image, so it must be added first. Other
  // sub-items only mark a cell of an existing row as callback text and ignore rowData and image.
  // Either way -1 reports failure.
  if (subItem == 0) return InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, row, LPSTR_TEXTCALLBACK, 0, 0, image, rowData);
  return SetItemText(row, subItem, LPSTR_TEXTCALLBACK) ? row : -1;
}

int BCReportListCtrl::GetSelectedIndex() const {
  if (m_currentRow != -1) return m_currentRow;
  return GetNextItem(-1, LVNI_SELECTED);
}

LPARAM BCReportListCtrl::GetSelectedData() const {
  int row = GetSelectedIndex();
  return row < 0 ? 0 : static_cast<LPARAM>(GetItemData(row));
}

void BCReportListCtrl::SetCurrentItem(int row) {
  if (m_currentRow != -1) SetItemState(m_currentRow, 0, LVIS_FOCUSED | LVIS_SELECTED);
  m_currentRow = row;
  SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  // The highlight also depends on m_currentRow, which the control knows nothing of, so the whole
  // list is repainted at once.
  InvalidateRect(m_hWnd, nullptr, TRUE);
  UpdateWindow(m_hWnd);
}

void BCReportListCtrl::OnItemNotify(NMHDR* header, LRESULT* result) {
  auto* notice = reinterpret_cast<NMHEADER*>(header);
  // Posted, not sent, so that OnColumnResized asks the header for the width only after this
  // notification has returned.
  PostMessage(WM_COLUMN_RESIZED, reinterpret_cast<WPARAM>(header->hwndFrom), notice->iItem);
  *result = 0;
}

LRESULT BCReportListCtrl::OnColumnResized(WPARAM wParam, LPARAM lParam) {
  const int column = static_cast<int>(lParam);
  HDITEM item{};
  item.mask = HDI_WIDTH;
  auto header = reinterpret_cast<HWND>(wParam);
  if (column >= 0 && column < m_columnWidths.GetCount() &&
      ::SendMessage(header, HDM_GETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item))) {
    m_columnWidths.SetAt(column, AsSlot(item.cxy));
  }
  InvalidateRect(m_hWnd, nullptr, TRUE);
  return 0;
}

void BCReportListCtrl::OnKillFocusReflect(NMHDR*, LRESULT* result) {
  m_currentRow = GetNextItem(-1, LVNI_SELECTED);
  *result = 0;
}

void BCReportListCtrl::OnSetFocusReflect(NMHDR*, LRESULT* result) {
  if (m_currentRow != -1) {
    SetItemState(m_currentRow, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    // Cleared so that the highlight follows the control's own selection again; otherwise this row
    // would stay highlighted after another is chosen.
    m_currentRow = -1;
  }
  *result = 0;
}

LRESULT BCReportListCtrl::OnSysKeyDown(WPARAM wParam, LPARAM) {
  if (PostShiftF10Click(this, static_cast<UINT>(wParam))) return 0;
  return Default();
}

void MeasureTextItemHeight(CWnd* window, LPMEASUREITEMSTRUCT item) {
  if (!window || !IsWindow(window->m_hWnd)) return;
  CClientDC dc(window);
  auto font = reinterpret_cast<HGDIOBJ>(window->SendMessage(WM_GETFONT));
  HGDIOBJ old = font ? dc.SelectObject(font) : nullptr;
  TEXTMETRIC metrics{};
  dc.GetTextMetrics(&metrics);
  if (old) dc.SelectObject(old);
  // At least a row of a small picture and its gap, at the screen's resolution.
  const int height = static_cast<int>(metrics.tmHeight) + 1, least = platform::ScaleToDpiStep(kLeastRowHeight);
  // At 96 dpi a font 13 high gives 14, raised to 17; one 20 high gives 21.
  item->itemHeight = static_cast<UINT>(height < least ? least : height);
}

void ClearListView(CListCtrl* list) { list->SendMessage(LVM_DELETEALLITEMS); }

// ---- mail headers ---------------------------------------------------------

namespace {

const char* HeaderText(const BCMailHeader* header, int column) {
  switch (column) {
    case 0: return header->GetFrom();
    case 1: return header->GetSubject();
    case 2: return header->GetDate();
    default: return nullptr;
  }
}

int CALLBACK CompareHeaders(LPARAM first, LPARAM second, LPARAM column) {
  return CompareStrings(HeaderText(reinterpret_cast<BCMailHeader*>(first), static_cast<int>(column)),
                        HeaderText(reinterpret_cast<BCMailHeader*>(second), static_cast<int>(column)));
}

int ClientWidth(CWnd* wnd) {
  RECT client{};
  wnd->GetClientRect(&client);
  return static_cast<int>(client.right - client.left);
}

}  // namespace

BEGIN_MESSAGE_MAP(BCMailHeaderList, BCReportListCtrl)
  ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
  ON_NOTIFY_REFLECT(LVN_DELETEALLITEMS, OnDeleteAllItems)
END_MESSAGE_MAP()

void BCMailHeaderList::InsertColumns() {
  // The last column takes what rounding leaves: a width of 505 gives 121, 151 and 233, together
  // 505 again.
  const int width = ClientWidth(this);
  const int from = static_cast<int>(width * 0.24), subject = static_cast<int>(width * 0.30);
  AddColumn("From", LVCFMT_LEFT, from, -1);
  AddColumn("Subject", LVCFMT_LEFT, subject, 1);
  AddColumn("Date", LVCFMT_LEFT, width - from - subject, 2);
}

int BCMailHeaderList::AddMessage(BCMailHeader* header) {
  // The row keeps only the pointer, so the header must live as long as the row; drawing and
  // sorting read through it.
  int row = AddCallbackItem(GetItemCount(), 0, reinterpret_cast<LPARAM>(header), 0);
  if (row < 0) return row;
  AddCallbackItem(row, 1, 0, 0);
  AddCallbackItem(row, 2, 0, 0);
  return row;
}

const char* BCMailHeaderList::GetCellText(LPARAM rowData, int column) {
  return rowData ? HeaderText(reinterpret_cast<BCMailHeader*>(rowData), column) : nullptr;
}

void BCMailHeaderList::OnColumnClick(NMHDR* header, LRESULT* result) {
  SortItems(CompareHeaders, static_cast<DWORD_PTR>(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem));
  *result = 0;
}

// A result of 0 lets the control go on to send a notice for each row; the headers themselves are
// left alone.
void BCMailHeaderList::OnDeleteAllItems(NMHDR*, LRESULT* result) { *result = 0; }

// ---- users ----------------------------------------------------------------

namespace {

BCContact* ContactOf(LPARAM data) { return reinterpret_cast<BCContact*>(data); }

const char* ContactText(BCContact* contact, int column) {
  switch (column) {
    case 1: return contact->m_nick;
    case 2: return contact->m_firstName;
    case 3: return contact->m_lastName;
    case 4: return contact->m_email;
    default: return nullptr;
  }
}

// Smaller first; equal answers 1.
int CompareNumbers(unsigned first, unsigned second) { return first < second ? -1 : 1; }

int CALLBACK CompareContacts(LPARAM first, LPARAM second, LPARAM column) {
  BCContact* a = ContactOf(first);
  BCContact* b = ContactOf(second);
  switch (column) {
    // Compared as numbers, so 9 comes before 10; column 5 likewise sorts by the stored value, not
    // by the name shown.
    case 0: return CompareNumbers(a->m_number, b->m_number);
    case 5: return CompareNumbers(a->m_authorization, b->m_authorization);
    default: return CompareStrings(ContactText(a, static_cast<int>(column)), ContactText(b, static_cast<int>(column)));
  }
}

int FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

int CompareAsciiNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int x = FoldAscii(static_cast<unsigned char>(*a)), y = FoldAscii(static_cast<unsigned char>(*b));
    // The end of a text counts as its smallest character: "ann" against "Anna" meets 0 against A
    // at the fourth place and gives -1.
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

}  // namespace

int CALLBACK CompareByName(LPARAM first, LPARAM second, LPARAM) {
  const char* a = ContactOf(first)->m_nick;
  const char* b = ContactOf(second)->m_nick;
  // A present nick before a missing one gives -1 + 0, the reverse 0 + 1, and two missing ones 0.
  if (!a || !b) return (a ? -1 : 0) + (b ? 1 : 0);
  return CompareAsciiNoCase(a, b);
}

BEGIN_MESSAGE_MAP(BCContactSelectList, BCReportListCtrl)
  ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
  ON_NOTIFY_REFLECT(LVN_DELETEALLITEMS, OnDeleteAllItems)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BCContactSelectList::BCContactSelectList() { std::memcpy(m_notAvailable, "N\\A", sizeof(m_notAvailable)); }

// While this is still the object's class, so that its own destruction
// handler deletes the contacts.
BCContactSelectList::~BCContactSelectList() {
  if (m_hWnd) DestroyWindow();
}

void BCContactSelectList::InsertColumns() {
  const int width = ClientWidth(this);
  const int number = static_cast<int>(width * 0.16), nick = static_cast<int>(width * 0.18);
  AddColumn("ZEL #", LVCFMT_LEFT, number, -1);
  AddColumn("Nick Name", LVCFMT_LEFT, nick, 1);
  AddColumn("First", LVCFMT_LEFT, number, 2);
  AddColumn("Last", LVCFMT_LEFT, number, 3);
  AddColumn("Email", LVCFMT_LEFT, number, 4);
  AddColumn("Authorize", LVCFMT_LEFT, width - 4 * number - nick, 5);
}

int BCContactSelectList::AddContact(BCContact* contact) {
  int row = AddCallbackItem(GetItemCount(), 0, reinterpret_cast<LPARAM>(contact), 0);
  // On failure the contact is not in the list and stays with the caller.
  if (row < 0) return row;
  for (int column = 1; column <= 5; ++column) AddCallbackItem(row, column, 0, 0);
  return row;
}

void BCContactSelectList::RemoveContact(BCContact* contact) {
  for (int row = 0, n = GetItemCount(); row < n; ++row) {
    if (ContactOf(static_cast<LPARAM>(GetItemData(row))) == contact) {
      // Deleting a single row does not run OnDeleteAllItems, so the record survives and passes
      // back to the caller. A contact that is not in the list changes nothing.
      DeleteItem(row);
      return;
    }
  }
}

BCContact* BCContactSelectList::FindContact(DWORD number) const {
  // Searched from the end, so of two rows with the same number the later one is found; rows
  // already emptied by OnDeleteAllItems are passed over.
  for (int row = GetItemCount() - 1; row >= 0; --row) {
    BCContact* contact = ContactOf(static_cast<LPARAM>(GetItemData(row)));
    if (contact && contact->m_number == number) return contact;
  }
  return nullptr;
}

BCContact* BCContactSelectList::GetSelectedContact() const {
  int row = GetNextItem(-1, LVNI_SELECTED);
  return row < 0 ? nullptr : ContactOf(static_cast<LPARAM>(GetItemData(row)));
}

const char* BCContactSelectList::GetCellText(LPARAM rowData, int column) {
  BCContact* contact = ContactOf(rowData);
  if (!contact) return nullptr;
  if (column == 0) {
    // Each call overwrites the same buffer, so the text holds only until the next number is asked
    // for. The longest number, ten digits, fits its 16 bytes.
    std::snprintf(m_numberText, sizeof(m_numberText), "%u", static_cast<unsigned>(contact->m_number));
    return m_numberText;
  }
  if (column == 5) return contact->GetAuthorizationName();
  if (column < 1 || column > 5) return nullptr;
  const char* text = ContactText(contact, column);
  // Only a null field shows as N\A; an empty one stays empty.
  return text ? text : m_notAvailable;
}

void BCContactSelectList::OnColumnClick(NMHDR* header, LRESULT* result) {
  SortItems(CompareContacts, static_cast<DWORD_PTR>(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem));
  *result = 0;
}

// Each row's contact goes, last row first, before the rows do; the rows'
// own notices are not wanted then (their records are gone).
void BCContactSelectList::OnDeleteAllItems(NMHDR*, LRESULT* result) {
  for (int row = GetItemCount() - 1; row >= 0; --row) {
    delete ContactOf(static_cast<LPARAM>(GetItemData(row)));
    // With 0 as its data, a row that is painted or looked up before it goes yields null, not the
    // deleted contact.
    SetItemData(row, 0);
  }
  *result = TRUE;
}

void BCContactSelectList::OnDestroy() {
  // The rows go while the window can still take the notice in which the contacts are deleted.
  ClearListView(this);
  Default();
}
