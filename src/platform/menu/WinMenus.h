#pragma once
// Menus: HMENU objects made in code or loaded from the compiled resources,
// owner-drawn items measured before the first draw, the system menu, and
// TrackPopupMenu with its modal loop in the one pump. The last menu shown
// is kept as a snapshot, and a hook may answer a tracking at once, for tests.
#include <string>
#include <vector>

#include "platform/wm/WinOwnerDraw.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"

#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_HILITE 0x0080
#define MF_DEFAULT 0x1000
#define MF_RIGHTJUSTIFY 0x4000
#define MFS_GRAYED 0x0003
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_DEFAULT MF_DEFAULT

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

#define GMDI_USEDISABLED 0x0001

#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

#ifndef WM_INITMENU
#define WM_INITMENU 0x0116
#endif
#ifndef WM_UNINITMENUPOPUP
#define WM_UNINITMENUPOPUP 0x0125
#endif
#ifndef WM_ENTERMENULOOP
#define WM_ENTERMENULOOP 0x0211
#endif
#ifndef WM_EXITMENULOOP
#define WM_EXITMENULOOP 0x0212
#endif
#ifndef WM_HELP
#define WM_HELP 0x0053
#endif
#ifndef HELPINFO_WINDOW
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};
typedef HELPINFO* LPHELPINFO;
#endif

// Items field by field.
#define MIIM_STATE 0x0001
#define MIIM_ID 0x0002
#define MIIM_SUBMENU 0x0004
#define MIIM_CHECKMARKS 0x0008
#define MIIM_TYPE 0x0010
#define MIIM_DATA 0x0020
#define MIIM_STRING 0x0040
#define MIIM_BITMAP 0x0080
#define MIIM_FTYPE 0x0100
#define MFT_STRING MF_STRING
#define MFT_BITMAP MF_BITMAP
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFT_RADIOCHECK 0x0200
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_RIGHTJUSTIFY MF_RIGHTJUSTIFY
#define MFS_ENABLED 0x0000
#define MFS_UNCHECKED 0x0000
#define MFS_UNHILITE 0x0000

struct MENUITEMINFO {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;  // the text; cch its buffer's size in bytes
  UINT cch;
  HBITMAP hbmpItem;
};
typedef MENUITEMINFO* LPMENUITEMINFO;
typedef const MENUITEMINFO* LPCMENUITEMINFO;

// A character that no item's access key takes: the owner answers
// MAKELRESULT(position, MNC_*).
#ifndef WM_MENUCHAR
#define WM_MENUCHAR 0x0120
#endif
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

// The system menu shown from the keyboard or the mouse (WM_SYSCOMMAND).
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
typedef TPMPARAMS* LPTPMPARAMS;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
// newItem is a command id, or the submenu's handle with MF_POPUP; item is
// the text (MF_STRING) or the item data (MF_OWNERDRAW).
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, LPCSTR item);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR item);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, LPCSTR item);
// RemoveMenu keeps a removed item's submenu alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
BOOL SetMenuContextHelpId(HMENU menu, DWORD helpId);
DWORD GetMenuContextHelpId(HMENU menu);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
BOOL EndMenu();
// The record's size must cover every field up to hbmpItem; texts copied
// out are cut to cch at a character boundary and terminated.
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFO info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info);
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info);

namespace platform::menu {
// Shows the window's system menu at a screen point; a chosen command is
// posted to the window as WM_SYSCOMMAND.
void TrackSystemMenu(HWND hwnd, POINT at);
}  // namespace platform::menu

namespace platform {

// One item as the last tracking saw it.
struct MenuItemSnapshot {
  UINT id = 0;            // the command id; for a popup its submenu's handle
  UINT flags = 0;         // MF_* of the item
  std::string text;       // empty for separators and owner-drawn items
  ULONG_PTR itemData = 0; // an owner-drawn item's data
  bool measured = false;  // WM_MEASUREITEM was sent for it
  UINT width = 0, height = 0;
  bool isDefault = false;
  std::vector<MenuItemSnapshot> submenu;  // items of a popup's submenu
  HMENU submenuHandle = nullptr;
  DWORD submenuHelpId = 0;
};

struct MenuSnapshot {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  UINT flags = 0;  // TPM_*
  POINT at{};
  DWORD helpId = 0;
  int defaultPosition = -1;
  std::vector<MenuItemSnapshot> items;
  // The order of owner-draw requests: 'M' measure, 'D' draw, with the id.
  std::vector<std::pair<char, UINT>> ownerDrawLog;
  UINT result = 0;  // the command chosen, 0 for none
};

// The last menu that TrackPopupMenu showed (empty before the first).
const MenuSnapshot& LastMenuShown();
// Called when a tracking has measured its menu, before any input; answers
// true with *command set to end it at once with that command (0: nothing
// chosen). Tests answer menus so.
using MenuTrackHook = bool (*)(const MenuSnapshot& menu, UINT* command, void* context);
void SetMenuTrackHook(MenuTrackHook hook, void* context);
// The popup window of the menu being tracked (the window whose menu bar is
// highlighted while no popup is open; null when none), and the
// screen rectangle of an item of the innermost open popup.
HWND TrackedMenuWindow();
bool TrackedItemRect(int position, RECT* rect);

}  // namespace platform
