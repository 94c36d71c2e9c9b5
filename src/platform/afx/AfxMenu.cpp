/*
 * Ties menu handles to CMenu objects and routes owner-draw messages to them. Attach enters an
 * owning object in the permanent map and Detach takes it out; FromHandle looks there first and
 * otherwise answers a per-thread temporary object.
 */
#include "platform/afx/AfxMenu.h"

#include <map>
#include <memory>

#include "platform/res/WinResourceLoad.h"

namespace {

std::map<HMENU, CMenu*>& Permanent() {
  static std::map<HMENU, CMenu*> map;
  return map;
}

// A temporary object that forgets its handle before it goes.
struct TemporaryMenu : CMenu {
  // The base destructor runs next and finds no handle, so the borrowed menu is not destroyed.
  ~TemporaryMenu() override { m_hMenu = nullptr; }
};

thread_local std::map<HMENU, std::unique_ptr<TemporaryMenu>> t_temporaries;

}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

// Refuses when a menu is already held; detach or destroy that one first.
BOOL CMenu::Attach(HMENU menu) {
  if (!menu || m_hMenu) return FALSE;
  m_hMenu = menu;
  Permanent()[menu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  if (menu) Permanent().erase(menu);
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenu(nullptr, MAKEINTRESOURCE(id))); }

BOOL CMenu::DestroyMenu() {
  // Detaching first removes the map entry, so no lookup finds a destroyed menu.
  HMENU menu = Detach();
  return menu ? ::DestroyMenu(menu) : FALSE;
}

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
  auto it = Permanent().find(menu);
  return it == Permanent().end() ? nullptr : it->second;
}

CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu) return nullptr;
  if (CMenu* own = FromHandlePermanent(menu)) return own;
  auto& temp = t_temporaries[menu];
  if (!temp) {
    temp = std::make_unique<TemporaryMenu>();
    temp->m_hMenu = menu;
  }
  return temp.get();
}

void CMenu::DeleteTempMap() { t_temporaries.clear(); }

// The default handling of the menu messages.
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }

// For menus, hwndItem carries the menu handle. Only permanent objects are asked, since a temporary
// one has no DrawItem of its own class.
BOOL CMenu::DispatchDrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || dis->CtlType != ODT_MENU) return FALSE;
  CMenu* menu = FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem));
  if (!menu) return FALSE;
  menu->DrawItem(dis);
  return TRUE;
}

// The structure names no menu, so the permanent ones are searched for the item id. For an item in
// a popup, its menu bar passes the state test but not the loop below, and the search goes on to
// the popup's own object.
BOOL CMenu::DispatchMeasureItem(LPMEASUREITEMSTRUCT mis) {
  if (!mis || mis->CtlType != ODT_MENU) return FALSE;
  for (const auto& [handle, menu] : Permanent()) {
    UINT state = ::GetMenuState(handle, mis->itemID, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1)) continue;
    // By command the search reaches into submenus: the menu asked is the
    // one whose own items hold the id.
    for (int i = 0; i < ::GetMenuItemCount(handle); ++i)
      if (::GetMenuItemID(handle, i) == mis->itemID) {
        menu->MeasureItem(mis);
        return TRUE;
      }
  }
  return FALSE;
}
