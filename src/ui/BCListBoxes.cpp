/*
 * Draws, compares, searches and reorders rows whose item data is a pointer to a record that the
 * list does not own. The drawing and comparing code turns that pointer back into its record and
 * reads the name at that moment. Both owner-drawn lists share one routine for the name and its
 * colours. The user list remembers a row when its data is asked for, so GetSelectedData has to
 * come before a refill and RestoreSelection after it. The preset list holds plain text and moves
 * text and pointer together.
 */
#include "ui/BCListBoxes.h"

#include <cstring>

#include "data/BCExternalApp.h"
#include "data/BCListItem.h"
#include "data/BCNumberedRecords.h"
#include "data/BCUtil.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCControlKeys.h"

namespace {

constexpr int kIconSize = 16;
constexpr int kNameX = 17;

bool IsSelectedRow(LPDRAWITEMSTRUCT item) { return (item->itemState & ODS_SELECTED) != 0; }

// A row's name at (left + 17, top), opaque and clipped, in the colours of
// its selection.
void DrawRowName(LPDRAWITEMSTRUCT item, const char* name) {
  CDC* dc = CDC::FromHandle(item->hDC);
  const bool selected = IsSelectedRow(item);
  COLORREF oldText = dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  COLORREF oldBack = dc->SetBkColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (!name) name = "";
  const RECT& r = item->rcItem;
  dc->ExtTextOut(r.left + kNameX, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, name, static_cast<UINT>(std::strlen(name)),
                 nullptr);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
}

// Windows sends item id -1 for an empty list that has the focus; such a call has no row data to
// read.
bool IsRealRow(LPDRAWITEMSTRUCT item) { return item->itemID != static_cast<UINT>(-1); }

// The first character of a UTF-8 text as a code point (0 for an empty one).
char32_t FirstCharacter(const char* text) {
  auto b = reinterpret_cast<const unsigned char*>(text);
  if (!b || !b[0]) return 0;
  if (b[0] < 0x80) return b[0];
  // The lead byte gives the number of bytes to follow and the mask for its own bits. For C3 A9,
  // extra is 1 and the mask 1F, so c starts as 3 and becomes (3 << 6) | 29 hex, which is E9 hex.
  int extra = b[0] >= 0xF0 ? 3 : b[0] >= 0xE0 ? 2 : b[0] >= 0xC0 ? 1 : 0;
  char32_t c = b[0] & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    // A broken sequence answers the bare lead byte. The terminating zero fails this test too, so
    // the loop does not read past the end of the text.
    if ((b[i] & 0xC0) != 0x80) return b[0];
    c = (c << 6) | (b[i] & 0x3F);
  }
  return c;
}

char32_t FoldAscii(char32_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Orders by unsigned bytes with only a to z folded, so the result does not depend on the locale.
// Null counts as empty, and a text sorts before a longer one that begins with it.
int CompareAsciiNoCase(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    auto x = FoldAscii(static_cast<unsigned char>(*a)), y = FoldAscii(static_cast<unsigned char>(*b));
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

BCListItem* ItemOf(ULONG_PTR data) { return reinterpret_cast<BCListItem*>(data); }

}  // namespace

void* GetSelectedItemData(CListBox* list) {
  int chosen = list->GetCurSel();
  return chosen < 0 ? nullptr : reinterpret_cast<void*>(list->GetItemData(chosen));
}

void RemoveItemsByData(CListBox* list, const void* data) {
  // Goes from the last row up, because a deletion moves the later rows down by one and a forward
  // loop would skip the row after each match.
  for (int row = list->GetCount() - 1; row >= 0; --row) {
    if (reinterpret_cast<const void*>(list->GetItemData(row)) == data) list->DeleteString(static_cast<UINT>(row));
  }
}

void EmptyOneArgHandler(void*) {}

// ---- BCIconListBox ----------------------------------------------------------

void BCIconListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!IsRealRow(item)) return;
  auto* app = reinterpret_cast<BCExternalApp*>(item->itemData);
  // The name is drawn first: its opaque fill covers the whole row rectangle and would wipe out an
  // icon already there.
  DrawRowName(item, app ? app->m_name : nullptr);
  if (!app || !app->IsAvailable()) return;
  const RECT& r = item->rcItem;
  // Centres the icon: a row 20 high puts it 2 below the top, and a row 14 high puts it 1 above.
  const int y = r.top + (static_cast<int>(r.bottom - r.top) - kIconSize) / 2;
  DrawIconEx(item->hDC, r.left, y, app->m_icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
}

void BCIconListBox::MeasureItem(LPMEASUREITEMSTRUCT item) { EmptyOneArgHandler(item); }

// ---- BCUserPickListBox ------------------------------------------------------

BCListItem* BCUserPickListBox::GetSelectedData() {
  int caret = GetCaretIndex();
  // Without a valid caret row the remembered row stays as it was.
  if (caret < 0 || caret >= GetCount()) return nullptr;
  m_rememberedRow = caret;
  return ItemOf(GetItemData(caret));
}

void BCUserPickListBox::RestoreSelection() {
  int row = m_rememberedRow;
  // Row 4 remembered and 4 rows left gives row 3. Row 0 in an emptied list gives -1, which the
  // next test stops, as it does when the list has shrunk further.
  if (row >= 0 && row == GetCount()) row = GetCount() - 1;
  if (row < 0 || row >= GetCount()) return;
  SetSel(row, TRUE);
  SetCaretIndex(row);
}

void BCUserPickListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!IsRealRow(item)) return;
  BCListItem* user = ItemOf(item->itemData);
  DrawRowName(item, user ? user->GetName() : nullptr);
}

void BCUserPickListBox::MeasureItem(LPMEASUREITEMSTRUCT item) { EmptyOneArgHandler(item); }

int BCUserPickListBox::CompareItem(LPCOMPAREITEMSTRUCT item) {
  BCListItem* a = ItemOf(item->itemData1);
  BCListItem* b = ItemOf(item->itemData2);
  return CompareAsciiNoCase(a ? a->GetName() : nullptr, b ? b->GetName() : nullptr);
}

int BCUserPickListBox::CharToItem(UINT key, UINT) {
  const int count = GetCount();
  const char32_t typed = FoldAscii(key);
  const int caret = GetCaretIndex();
  // Starting after the caret makes repeated presses of a letter walk through its names. With 5
  // rows and the caret on 3 the order is 4, 0, 1, 2, 3, so the caret row is tried last.
  const int start = (GetSelCount() == 0 || caret < 0) ? 0 : caret + 1;
  for (int step = 0; step < count; ++step) {
    const int row = (start + step) % count;
    BCListItem* user = ItemOf(GetItemData(row));
    if (!user || FoldAscii(FirstCharacter(user->GetName())) != typed) continue;
    // Row -1 clears the whole selection, which leaves the match as the only selected row.
    SetSel(-1, FALSE);
    SetSel(row, TRUE);
    SetCaretIndex(row);
    // -2 tells the list box that the key is fully handled; the -1 below asks for its default
    // action.
    return -2;
  }
  return -1;
}

// ---- BCPresetListBox --------------------------------------------------------

int BCPresetListBox::AddPreset(BCServerEntry* entry) {
  char row[kMaxPresetRow + 1];
  FormatTextCut(row, sizeof(row), "%s - %d", entry->m_host ? entry->m_host : "", entry->m_port);
  int index = AddString(row);
  if (index >= 0) SetItemData(index, reinterpret_cast<DWORD_PTR>(entry));
  return index;
}

void BCPresetListBox::MoveRow(int from, int to) {
  CString text;
  // Text and data must be read before the row is deleted. The target needs no adjusting: moving A
  // in A B C to 1 leaves B C, and inserting at 1 gives B A C.
  GetText(from, text);
  DWORD_PTR data = GetItemData(from);
  DeleteString(static_cast<UINT>(from));
  InsertString(to, text);
  SetItemData(to, data);
  SetCurSel(to);
}

int BCPresetListBox::MoveSelectedDown() {
  int chosen = GetCurSel();
  if (chosen < 0 || chosen >= GetCount() - 1) return 0;
  MoveRow(chosen, chosen + 1);
  // With 3 rows, a move from 0 to 1 answers 1, and a move from 1 to 2 answers 0 because the row is
  // now last.
  return chosen + 1 < GetCount() - 1 ? 1 : 0;
}

int BCPresetListBox::MoveSelectedUp() {
  int chosen = GetCurSel();
  if (chosen <= 0) return 0;
  MoveRow(chosen, chosen - 1);
  return chosen - 1 > 0 ? 1 : 0;
}

