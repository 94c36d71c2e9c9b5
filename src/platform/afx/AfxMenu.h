#pragma once
// CMenu: an HMENU owned by an object (destroyed with it), with the owner-draw
// hooks that a derived menu overrides. CMenu::DispatchDrawItem and
// DispatchMeasureItem hand a window's owner-draw requests for menus to the
// CMenu that holds the item.
//
// The map entries for the menu messages are here too:
//   ON_WM_INITMENU()       void OnInitMenu(CMenu* menu)
//   ON_WM_INITMENUPOPUP()  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
//   ON_WM_SYSCOMMAND()     void OnSysCommand(UINT id, LPARAM lParam)
//   ON_WM_MENUCHAR()       LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu)
// The CMenu handed to a handler is the menu's own object or a temporary one
// that lives until the thread's loop is idle.
#include "platform/afx/AfxWnd.h"
#include "platform/menu/WinMenus.h"

class CMenu {
 public:
  CMenu() = default;
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return m_hMenu; }

  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  BOOL LoadMenu(UINT id);
  BOOL DestroyMenu();
  BOOL Attach(HMENU menu);
  HMENU Detach();
  // The object of a handle that an object owns, or null.
  static CMenu* FromHandlePermanent(HMENU menu);
  // As above, or a temporary object of the calling thread that never
  // destroys the menu; null for a null handle.
  static CMenu* FromHandle(HMENU menu);
  // Deletes the calling thread's temporary objects (CWnd::DeleteTempMap
  // does it).
  static void DeleteTempMap();

  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr) { return ::AppendMenu(m_hMenu, flags, id, item); }
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr) {
    return ::InsertMenu(m_hMenu, position, flags, id, item);
  }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr) {
    return ::ModifyMenu(m_hMenu, position, flags, id, item);
  }
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
  UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
  int GetMenuString(UINT id, LPSTR buffer, int size, UINT flags) const {
    return ::GetMenuString(m_hMenu, id, buffer, size, flags);
  }
  HMENU GetSubMenuHandle(int position) const { return ::GetSubMenu(m_hMenu, position); }
  // The submenu's object (see FromHandle), or null.
  CMenu* GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
  // The item records; texts come back cut to info->cch.
  BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFO info, BOOL byPosition = FALSE) const {
    return ::GetMenuItemInfo(m_hMenu, item, byPosition, info);
  }
  BOOL SetMenuItemInfo(UINT item, LPCMENUITEMINFO info, BOOL byPosition = FALSE) {
    return ::SetMenuItemInfo(m_hMenu, item, byPosition, info);
  }
  BOOL InsertMenuItem(UINT item, LPCMENUITEMINFO info, BOOL byPosition = FALSE) {
    return ::InsertMenuItem(m_hMenu, item, byPosition, info);
  }
  UINT CheckMenuItem(UINT id, UINT check) { return static_cast<UINT>(::CheckMenuItem(m_hMenu, id, check)); }
  UINT EnableMenuItem(UINT id, UINT enable) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, enable)); }
  BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE) { return ::SetMenuDefaultItem(m_hMenu, item, byPosition); }
  UINT GetDefaultItem(UINT flags, BOOL byPosition = FALSE) const {
    return ::GetMenuDefaultItem(m_hMenu, byPosition, flags);
  }
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
  }

  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}

  // A draw request names the menu that holds the item; a measure request
  // only the item's id, so the menu owning a command is searched for.
  static BOOL DispatchDrawItem(LPDRAWITEMSTRUCT dis);
  static BOOL DispatchMeasureItem(LPMEASUREITEMSTRUCT mis);
};

#define ON_WM_INITMENU()                                                                                   \
  {WM_INITMENU, 0, 0, 0,                                                                                   \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(w_))); \
                 return 0;)},
#define ON_WM_INITMENUPOPUP()                                                                        \
  {WM_INITMENUPOPUP, 0, 0, 0,                                                                        \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(w_)), \
                                                              LOWORD(l_), HIWORD(l_) != 0);          \
                 return 0;)},
#define ON_WM_SYSCOMMAND()                                                                                  \
  {WM_SYSCOMMAND, 0, 0, 0,                                                                                  \
   ZEL_MSG_THUNK(static_cast<ThisClass*>(t_)->OnSysCommand(static_cast<UINT>(w_), l_); return 0;)},
#define ON_WM_MENUCHAR()                                                                                    \
  {WM_MENUCHAR, 0, 0, 0,                                                                                    \
   ZEL_MSG_THUNK(return static_cast<ThisClass*>(t_)->OnMenuChar(LOWORD(w_), HIWORD(w_),                    \
                                                                CMenu::FromHandle(reinterpret_cast<HMENU>(l_)));)},
