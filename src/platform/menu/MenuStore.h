#pragma once
// The menu objects behind HMENU, shared by the calls and the tracking loop.
// User-interface thread only, as menus are in Win32.
#include <string>
#include <vector>

#include "platform/menu/WinMenus.h"

namespace platform::menu {

struct Item {
  UINT flags = 0;  // MF_* (MF_DEFAULT marks the default item)
  UINT id = 0;     // for a popup the submenu's handle
  HMENU submenu = nullptr;
  std::string text;
  ULONG_PTR data = 0;  // an owner-drawn item's data
};

struct Menu {
  std::vector<Item> items;
  DWORD helpId = 0;
  bool popup = false;
};

Menu* Find(HMENU menu);
// The item that position names (MF_BYPOSITION in flags) or the first item
// with that command, searched depth first through the submenus; the menu
// that holds it is returned in *owner.
Item* Locate(HMENU menu, UINT position, UINT flags, HMENU* owner = nullptr, int* index = nullptr);
UINT MenuIdOf(HMENU menu);
// Whether the menu is the window's system menu (none is made by asking).
bool IsSystemMenuOf(HWND hwnd, HMENU menu);

}  // namespace platform::menu
