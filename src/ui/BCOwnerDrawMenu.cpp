/*
 * Owner-drawn items carry a BCMenuItem pointer as their item data, and the menu passes size and
 * paint requests on to that record. The append and insert helpers store the pointer; MeasureItem
 * sums the heights and DrawItem hands the sum on, so measuring has to come before drawing.
 * Requests for popup items find their menu by a search of the tree under g_TrackedMenu.
 */
#include "ui/BCOwnerDrawMenu.h"

#include "ui/BCMenuItem.h"

// While this is null, MeasureMenuItemRequest finds no parent and leaves everything to
// DispatchMeasureItem.
BCOwnerDrawMenu* g_TrackedMenu = nullptr;

namespace {
// With MF_OWNERDRAW, Windows takes the text argument as plain item data and returns it in
// itemData. Only the pointer is kept, so the record must outlive the menu.
LPCSTR AsItemData(BCMenuItem* record) { return reinterpret_cast<LPCSTR>(record); }
}  // namespace

BCOwnerDrawMenu::~BCOwnerDrawMenu() { DestroyMenu(); }

void BCOwnerDrawMenu::MeasureItem(LPMEASUREITEMSTRUCT item) {
  auto* record = reinterpret_cast<BCMenuItem*>(item->itemData);
  if (!record) return;
  item->itemWidth = static_cast<UINT>(record->GetWidth());
  item->itemHeight = static_cast<UINT>(record->GetHeight());
  // Nothing sets the sum back to zero, so one object serves one tracking. Three items of height 20
  // give 60.
  m_heightSum += static_cast<std::int32_t>(item->itemHeight);
}

void BCOwnerDrawMenu::DrawItem(LPDRAWITEMSTRUCT item) {
  auto* record = reinterpret_cast<BCMenuItem*>(item->itemData);
  if (!record) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  // The record's own id is compared, not item->itemID, so an item that borrows another command's
  // record goes by the borrowed id.
  BOOL isDefault = m_defaultItem != 0 && record->m_commandId == m_defaultItem;
  // The records draw in the device context's font, which is to be the menu
  // font their widths were measured in.
  HGDIOBJ oldFont = dc->SelectObject(GetStockObject(DEFAULT_GUI_FONT));
  record->Draw(dc, item, m_heightSum, isDefault);
  dc->SelectObject(oldFont);
}

void AppendOwnerDrawItem(CMenu* menu, UINT commandId, BCMenuItem* record) {
  menu->AppendMenu(MF_OWNERDRAW, commandId, AsItemData(record));
}

void AppendMenuHeading(CMenu* menu, UINT commandId, BCMenuItem* record) {
  menu->AppendMenu(MF_OWNERDRAW | MF_DISABLED, commandId, AsItemData(record));
}

void InsertOwnerDrawItem(CMenu* menu, UINT position, UINT flags, UINT commandId, BCMenuItem* record) {
  menu->InsertMenu(position, flags | MF_OWNERDRAW | MF_DISABLED, commandId, AsItemData(record));
}

void AppendOwnerDrawPopup(CMenu* menu, BCMenuItem* record, CMenu* submenu) {
  // With MF_POPUP the id is the submenu's handle, which is what MeasureMenuItemRequest later gets
  // back as itemID.
  UINT_PTR id = submenu ? reinterpret_cast<UINT_PTR>(submenu->GetSafeHmenu()) : 0;
  menu->AppendMenu(MF_OWNERDRAW | MF_POPUP, id, AsItemData(record));
}

void InsertSeparator(CMenu* menu, UINT position, UINT flags) { menu->InsertMenu(position, flags | MF_SEPARATOR); }

void AppendSeparator(CMenu* menu) { menu->AppendMenu(MF_SEPARATOR); }

CMenu* FindMenuParent(CMenu* menu, HMENU submenu) {
  if (!menu) return nullptr;
  // The cast turns a failed count into -1, so the loop does not run.
  const int count = static_cast<int>(menu->GetMenuItemCount());
  for (int i = 0; i < count; ++i) {
    HMENU held = menu->GetSubMenuHandle(i);
    if (!held) continue;
    if (held == submenu) return menu;
    if (CMenu* found = FindMenuParent(CMenu::FromHandle(held), submenu)) return found;
  }
  return nullptr;
}

CMenu* FindTrackedMenuParent(HMENU submenu) { return g_TrackedMenu ? FindMenuParent(g_TrackedMenu, submenu) : nullptr; }

BOOL MeasureMenuItemRequest(LPMEASUREITEMSTRUCT item) {
  if (!item || item->CtlType != ODT_MENU) return FALSE;
  HMENU asMenu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item->itemID));
  // An ordinary command id normally fails IsMenu; one that happens to pass must still be found in
  // the tracked tree.
  if (IsMenu(asMenu))
    if (CMenu* parent = FindTrackedMenuParent(asMenu)) {
      parent->MeasureItem(item);
      return TRUE;
    }
  return CMenu::DispatchMeasureItem(item);
}
