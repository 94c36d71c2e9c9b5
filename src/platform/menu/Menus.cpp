/*
 * Keeps the menus in a map keyed by handle and answers the Win32 menu calls from it. A call finds
 * the menu with Find, or an item with Locate, and then reads or changes it in place. Submenus are
 * entries of their own that items refer to by handle, so destroying a menu has to walk down to
 * them. A second map ties a window to its system menu, built when GetSystemMenu is first asked. An
 * Item pointer must not be kept across an insertion or removal in its menu.
 */
#include <cstring>
#include <map>

#include "platform/menu/MenuStore.h"
#include "platform/res/WinResourceLoad.h"

namespace platform::menu {
namespace {

// Handles are small numbers, so that a popup item's id (the submenu's
// handle) fits a UINT as owner-draw records carry it.
std::map<UINT, Menu>& Menus() {
  // Map entries stay in place when others are added, so a pointer from Find lasts until that menu
  // is destroyed.
  static std::map<UINT, Menu> menus;
  return menus;
}
UINT g_next = 0x1000;
std::map<HWND, HMENU>& SystemMenus() {
  static std::map<HWND, HMENU> menus;
  return menus;
}

// The first handle is 0x1004 and later ones go up by 4. Numbers are not handed out again after a
// menu is destroyed, so an old handle does not come to name a newer menu.
HMENU NewMenu(bool popup) {
  g_next += 4;
  Menus()[g_next].popup = popup;
  return reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(g_next));
}

// A submenu is searched before the popup item that leads to it and before the items after that.
// Without a match, owner and index stay untouched. The depth limit ends the search in a menu that
// contains itself.
Item* LocateIn(HMENU handle, UINT id, HMENU* owner, int* index, int depth) {
  Menu* m = Find(handle);
  if (!m || depth > 16) return nullptr;
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    if (it.submenu) {
      if (Item* found = LocateIn(it.submenu, id, owner, index, depth + 1)) return found;
    }
    if (it.id == id && !(it.flags & MF_SEPARATOR)) {
      if (owner) *owner = handle;
      if (index) *index = static_cast<int>(i);
      return &it;
    }
  }
  return nullptr;
}

bool MakeItem(UINT flags, UINT_PTR newItem, LPCSTR text, Item* item) {
  // MF_BYPOSITION describes the search, not the item, and the default mark is kept out so that an
  // insertion cannot give a menu a second default.
  item->flags = flags & ~(MF_BYPOSITION | MF_DEFAULT | MF_HILITE);
  item->submenu = nullptr;
  item->text.clear();
  item->data = 0;
  item->id = static_cast<UINT>(newItem);
  if (flags & MF_POPUP) {
    item->submenu = reinterpret_cast<HMENU>(newItem);
    if (!Find(item->submenu)) return false;
    // A menu made by CreateMenu counts as a popup once it is attached to an item.
    Find(item->submenu)->popup = true;
  }
  if (flags & MF_SEPARATOR) {
    item->id = 0;
  } else if (flags & MF_OWNERDRAW) {
    // For an owner-drawn item the argument is the owner's own value: it is stored without being
    // read as text and goes back to the owner as itemData.
    item->data = reinterpret_cast<ULONG_PTR>(text);
  } else if (!(flags & MF_BITMAP) && text) {
    item->text = text;
  }
  return true;
}

void DestroyTree(HMENU handle, int depth) {
  auto it = Menus().find(MenuIdOf(handle));
  if (it == Menus().end() || depth > 16) return;
  // The handles are collected first because erase frees the items. Erasing before descending also
  // ends the walk in a menu that contains itself, since the second visit finds no entry.
  std::vector<HMENU> subs;
  for (const Item& item : it->second.items)
    if (item.submenu) subs.push_back(item.submenu);
  Menus().erase(it);
  for (HMENU s : subs) DestroyTree(s, depth + 1);
}

UINT StateOf(const Item& item) {
  UINT state = item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP |
                             MF_MENUBREAK | MF_MENUBARBREAK | MF_HILITE | MF_DEFAULT | MF_POPUP);
  if (item.submenu) {
    const Menu* sub = Find(item.submenu);
    // Clearing the upper bits makes room for the count: MF_POPUP, 0x10, with 3 items gives 0x310.
    state &= 0xFF;  // a popup's high byte is its item count
    state |= static_cast<UINT>(sub ? sub->items.size() : 0) << 8;
  }
  return state;
}

}  // namespace

UINT MenuIdOf(HMENU menu) { return static_cast<UINT>(reinterpret_cast<ULONG_PTR>(menu)); }

Menu* Find(HMENU menu) {
  auto it = Menus().find(MenuIdOf(menu));
  return it == Menus().end() ? nullptr : &it->second;
}

Item* Locate(HMENU menu, UINT position, UINT flags, HMENU* owner, int* index) {
  // A position refers to this menu alone; only a command search goes down into submenus.
  if (flags & MF_BYPOSITION) {
    Menu* m = Find(menu);
    if (!m || position >= m->items.size()) return nullptr;
    if (owner) *owner = menu;
    if (index) *index = static_cast<int>(position);
    return &m->items[position];
  }
  return LocateIn(menu, position, owner, index, 0);
}

}  // namespace platform::menu

using namespace platform::menu;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  if (!Find(menu)) return FALSE;
  // Submenus go as well. An item elsewhere that still refers to a destroyed menu keeps the handle,
  // and Find returns null for it.
  DestroyTree(menu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return Find(menu) != nullptr; }

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  (void)instance;
  int id = platform::ResourceId(name);
  const platform::res::MenuTemplate* t = id < 0 ? nullptr : platform::res::FindMenu(static_cast<UINT>(id));
  if (!t) return nullptr;
  HMENU top = CreateMenu();
  // The table is flat, and levels[d] is the menu that takes entries of depth d. For a popup at 0,
  // an item at 1 and an item at 0, the list goes from top to top and sub, then back to top.
  std::vector<HMENU> levels{top};
  for (unsigned i = 0; i < t->itemCount; ++i) {
    const platform::res::MenuItem& e = t->items[i];
    int depth = e.depth < 0 ? 0 : e.depth;
    if (depth >= static_cast<int>(levels.size())) continue;  // a malformed table: skip what has no parent
    levels.resize(static_cast<size_t>(depth) + 1);
    HMENU into = levels.back();
    if (!e.text) {
      AppendMenu(into, MF_SEPARATOR, 0, nullptr);
    } else if (e.flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      AppendMenu(into, (e.flags & ~MF_DEFAULT) | MF_STRING, reinterpret_cast<UINT_PTR>(sub), e.text);
      levels.push_back(sub);
    } else {
      // With MF_OWNERDRAW left in, MakeItem would store the text pointer as item data and leave
      // the text empty.
      AppendMenu(into, (e.flags & ~(MF_DEFAULT | MF_OWNERDRAW)) | MF_STRING, e.id, e.text);
    }
  }
  return top;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  Item item;
  if (!MakeItem(flags, newItem, text, &item)) return FALSE;
  size_t at = m->items.size();
  if (flags & MF_BYPOSITION) {
    // A position at or past the end, such as (UINT)-1, appends.
    if (position < m->items.size()) at = position;
  } else {
    HMENU owner = nullptr;
    int index = 0;
    if (Locate(menu, position, MF_BYCOMMAND, &owner, &index)) {
      // The command may sit in a submenu, and the new item then goes in front of it there. An
      // unknown command appends to the menu that was passed in.
      m = Find(owner);
      at = static_cast<size_t>(index);
    }
  }
  m->items.insert(m->items.begin() + static_cast<long>(at), std::move(item));
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR text) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  Item item;
  if (!MakeItem(flags, newItem, text, &item)) return FALSE;
  m->items.push_back(std::move(item));
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR text) {
  Item* item = Locate(menu, position, flags);
  if (!item) return FALSE;
  Item fresh;
  // Built aside, so that a failure leaves the old item as it was.
  if (!MakeItem(flags, newItem, text, &fresh)) return FALSE;
  HMENU old = item->submenu;
  // MakeItem drops the default mark, so it is carried over from the old item.
  fresh.flags |= item->flags & MF_DEFAULT;
  *item = std::move(fresh);
  if (old && old != item->submenu) DestroyTree(old, 0);
  return TRUE;
}

// The submenu of a removed item stays alive and the caller must attach or destroy it; DeleteMenu
// destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner = nullptr;
  int index = 0;
  if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
  Menu* m = Find(owner);
  m->items.erase(m->items.begin() + index);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU owner = nullptr;
  int index = 0;
  Item* item = Locate(menu, position, flags, &owner, &index);
  if (!item) return FALSE;
  // Read before the erase, after which item no longer points at this entry.
  HMENU sub = item->submenu;
  Menu* m = Find(owner);
  m->items.erase(m->items.begin() + index);
  if (sub) DestroyTree(sub, 0);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = Find(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = Find(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const Item& item = m->items[static_cast<size_t>(position)];
  return item.submenu ? static_cast<UINT>(-1) : item.id;
}

UINT GetMenuState(HMENU menu, UINT position, UINT flags) {
  Item* item = Locate(menu, position, flags);
  return item ? StateOf(*item) : static_cast<UINT>(-1);
}

int GetMenuString(HMENU menu, UINT position, LPSTR buffer, int size, UINT flags) {
  Item* item = Locate(menu, position, flags);
  if (!item) return 0;
  const std::string& text = item->text;
  if (!buffer || size <= 0) return static_cast<int>(text.size());
  // One byte is kept for the terminator. With a size of 3 and the UTF-8 bytes 61 C3 A9, n starts
  // at 2, where A9 continues a character, so it drops to 1 and only "a" is copied.
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  // Never cut inside a character.
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = Find(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(position)].submenu;
}

DWORD CheckMenuItem(HMENU menu, UINT position, UINT check) {
  // The same argument says how to find the item and which state to set. The old MF_CHECKED bit is
  // returned, or -1 if there is no such item.
  Item* item = Locate(menu, position, check);
  if (!item) return static_cast<DWORD>(-1);
  DWORD old = item->flags & MF_CHECKED;
  item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT position, UINT enable) {
  Item* item = Locate(menu, position, enable);
  // Not 0, because 0 means the item was found enabled.
  if (!item) return -1;
  BOOL old = static_cast<BOOL>(item->flags & (MF_GRAYED | MF_DISABLED));
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

// Looks at this menu's own items only. With first 100, last 102 and check 101, items 100 and 102
// lose the mark and 101 gets it; a check outside the range clears the group and returns FALSE.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  bool found = false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& item = m->items[i];
    UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : item.id;
    if (key < first || key > last || (item.flags & MF_SEPARATOR)) continue;
    item.flags &= ~MF_CHECKED;
    if (key == check) {
      item.flags |= MF_CHECKED;
      found = true;
    }
  }
  return found;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT position, UINT byPosition) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  Item* target = nullptr;
  // A position of -1 removes the default. Otherwise the target is found before old marks are
  // cleared, so a failed call leaves the default unchanged.
  if (position != static_cast<UINT>(-1)) {
    if (byPosition) {
      if (position >= m->items.size()) return FALSE;
      target = &m->items[position];
    } else {
      for (Item& item : m->items)
        if (item.id == position && !(item.flags & MF_SEPARATOR)) {
          target = &item;
          break;
        }
      if (!target) return FALSE;
    }
  }
  for (Item& item : m->items) item.flags &= ~MF_DEFAULT;
  if (target) target->flags |= MF_DEFAULT;
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags) {
  Menu* m = Find(menu);
  if (!m) return static_cast<UINT>(-1);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& item = m->items[i];
    if (!(item.flags & MF_DEFAULT)) continue;
    // A disabled default counts as none unless the caller passes GMDI_USEDISABLED, as Track does
    // for its snapshot.
    if ((item.flags & (MF_GRAYED | MF_DISABLED)) && !(flags & GMDI_USEDISABLED)) return static_cast<UINT>(-1);
    return byPosition ? static_cast<UINT>(i) : item.id;
  }
  return static_cast<UINT>(-1);
}

BOOL SetMenuContextHelpId(HMENU menu, DWORD helpId) {
  Menu* m = Find(menu);
  if (!m) return FALSE;
  m->helpId = helpId;
  return TRUE;
}

DWORD GetMenuContextHelpId(HMENU menu) {
  Menu* m = Find(menu);
  return m ? m->helpId : 0;
}

namespace platform::menu {

bool IsSystemMenuOf(HWND hwnd, HMENU menu) {
  auto it = SystemMenus().find(hwnd);
  return menu && it != SystemMenus().end() && it->second == menu;
}

}  // namespace platform::menu

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  auto& menus = SystemMenus();
  auto it = menus.find(hwnd);
  // Handled before the IsWindow test, so the entry of a window already destroyed can still be
  // dropped. The next plain request builds a new menu.
  if (revert) {
    if (it != menus.end()) {
      DestroyMenu(it->second);
      menus.erase(it);
    }
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  // The stored menu may have been destroyed through DestroyMenu; in that case a new one is built
  // and replaces the entry.
  if (it != menus.end() && Find(it->second)) return it->second;
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
  AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
  AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  SetMenuDefaultItem(m, SC_CLOSE, FALSE);
  menus[hwnd] = m;
  return m;
}

