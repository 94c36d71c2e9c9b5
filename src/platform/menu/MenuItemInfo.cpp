// MENUITEMINFO: reading, changing and inserting items field by field.
#include <algorithm>
#include <cstddef>

#include "platform/menu/MenuStore.h"

namespace platform::menu {
namespace {

// Moves menu item data between the caller's MENUITEMINFO and the stored Item, with fMask choosing
// the fields. Each of the three item calls checks the record's size before reading anything else
// from it. Changing and inserting share Apply, which works on an item outside the menu, so a
// refused record leaves the menu's items as they were. Type and state live in one flags word and
// are separated by two masks. The system menu's popup is also run here, and its result posted to
// the window.
constexpr UINT kTypeFlags = MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_RADIOCHECK |
                            MFT_SEPARATOR | MFT_RIGHTJUSTIFY;
// Kept apart from the type bits so that changing an item's type leaves its check and gray state
// alone, and the reverse.
constexpr UINT kStateFlags = MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT;

// The record is taken only when the caller's size covers every field up to
// the item bitmap (the oldest form of the record).
bool SizeOk(const MENUITEMINFO* info) {
  return info && info->cbSize >= offsetof(MENUITEMINFO, hbmpItem) && info->cbSize <= 4096;
}

// Can return false after some fields have already changed, so callers pass a copy or a new item
// and drop it on failure.
bool Apply(Item& item, const MENUITEMINFO& info) {
  UINT mask = info.fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) item.flags = (item.flags & ~kTypeFlags) | (info.fType & kTypeFlags);
  if (mask & MIIM_STATE) item.flags = (item.flags & ~kStateFlags) | (info.fState & kStateFlags);
  if (mask & MIIM_SUBMENU) {
    // A null submenu detaches the present one; a handle that is no live menu fails the call.
    if (info.hSubMenu && !Find(info.hSubMenu)) return false;
    item.submenu = info.hSubMenu;
    if (item.submenu) {
      Find(item.submenu)->popup = true;
      item.flags |= MF_POPUP;
      item.id = MenuIdOf(item.submenu);
    } else {
      item.flags &= ~static_cast<UINT>(MF_POPUP);
    }
  }
  // Comes after the submenu step, so an id given by the caller replaces the one taken from the
  // submenu.
  if (mask & MIIM_ID) item.id = info.wID;
  if (mask & MIIM_DATA) item.data = info.dwItemData;
  // MIIM_STRING always brings text; the older MIIM_TYPE does so unless the type is bitmap,
  // separator or owner-drawn.
  bool textGiven = (mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(info.fType & (MFT_BITMAP | MFT_SEPARATOR | MFT_OWNERDRAW)));
  if (textGiven) item.text = info.dwTypeData ? std::string(info.dwTypeData) : std::string();
  // The old form carries an owner-drawn item's data in the text field.
  if ((mask & MIIM_TYPE) && (info.fType & MFT_OWNERDRAW)) item.data = reinterpret_cast<ULONG_PTR>(info.dwTypeData);
  // Tests the resulting flags, so an item turned into a separator loses the text it had.
  if (item.flags & MF_SEPARATOR) item.text.clear();
  return true;
}

}  // namespace
}  // namespace platform::menu

using namespace platform::menu;

BOOL GetMenuItemInfo(HMENU menu, UINT position, BOOL byPosition, LPMENUITEMINFO info) {
  if (!SizeOk(info)) return FALSE;
  UINT by = byPosition ? MF_BYPOSITION : MF_BYCOMMAND;
  HMENU owner = nullptr;
  int index = 0;
  // A search by command can end in a nested submenu; owner and index tell where, and the text is
  // then read by position from there.
  Item* item = Locate(menu, position, by, &owner, &index);
  if (!item) return FALSE;
  UINT mask = info->fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = item->flags & kTypeFlags;
  if (mask & MIIM_STATE) info->fState = item->flags & kStateFlags;
  if (mask & MIIM_ID) info->wID = item->id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = item->submenu;
  if (mask & MIIM_CHECKMARKS) info->hbmpChecked = info->hbmpUnchecked = nullptr;
  if (mask & MIIM_DATA) info->dwItemData = item->data;
  if ((mask & MIIM_TYPE) && (item->flags & MF_OWNERDRAW)) {
    info->dwTypeData = reinterpret_cast<LPSTR>(item->data);
  } else if (mask & (MIIM_STRING | MIIM_TYPE)) {
    // The text cut to the caller's cch (bytes with the terminator); cch
    // answers the length, as far as it was copied.
    UINT length = static_cast<UINT>(item->text.size());
    // A null buffer or zero cch asks for the length without the terminator: "Open" answers 4, so
    // the caller needs 5 bytes.
    if (!info->dwTypeData || info->cch == 0) {
      info->cch = length;
    } else {
      info->cch = static_cast<UINT>(GetMenuString(owner, static_cast<UINT>(index), info->dwTypeData,
                                                  static_cast<int>(info->cch), MF_BYPOSITION));
    }
  }
  // hbmpItem lies past the end of the shortest record SizeOk accepts, so it is written only when
  // the caller's record is full size.
  if ((mask & MIIM_BITMAP) && info->cbSize >= sizeof(MENUITEMINFO)) info->hbmpItem = nullptr;
  return TRUE;
}

BOOL SetMenuItemInfo(HMENU menu, UINT position, BOOL byPosition, LPCMENUITEMINFO info) {
  if (!SizeOk(info)) return FALSE;
  Item* item = Locate(menu, position, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!item) return FALSE;
  // Edited as a copy, so a failed Apply leaves the item in the menu unchanged.
  Item changed = *item;
  if (!Apply(changed, *info)) return FALSE;
  *item = std::move(changed);
  return TRUE;
}

BOOL InsertMenuItem(HMENU menu, UINT position, BOOL byPosition, LPCMENUITEMINFO info) {
  if (!SizeOk(info) || !Find(menu)) return FALSE;
  Item item;
  if (!Apply(item, *info)) return FALSE;
  HMENU into = menu;
  size_t at = Find(menu)->items.size();
  if (byPosition) {
    // A position past the end appends: with 3 items, 0xFFFFFFFF becomes 3.
    at = std::min<size_t>(position, at);
  } else {
    int index = 0;
    // The new item goes before the one with this id, in whichever menu holds it; an unknown id
    // appends to the given menu.
    if (Locate(menu, position, MF_BYCOMMAND, &into, &index)) at = static_cast<size_t>(index);
  }
  Menu* m = Find(into);
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  return TRUE;
}

void platform::menu::TrackSystemMenu(HWND hwnd, POINT at) {
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (!menu) return;
  // TPM_RETURNCMD hands the choice back instead of sending WM_COMMAND, so it can go out as
  // WM_SYSCOMMAND.
  UINT command = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, hwnd, nullptr));
  // The window may have been destroyed while the menu was open, and a result of 0 means nothing
  // was chosen.
  if (command && IsWindow(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, command, MAKELPARAM(at.x, at.y));
}
