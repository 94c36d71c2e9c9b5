/*
 * Fills popup menus for their builders and puts them on screen. For an owner-drawn row the command
 * id is looked up in the item table, and the record found goes to the menu that will draw it. A
 * plain row takes its caption from the text of its own id. Checks and greying are worked out while
 * the menu is built, so they show the state of that moment and do not follow later changes.
 */
#include "ui/BCMenuBuilding.h"

#include "core/BCFloatingWindows.h"
#include "core/seams/BCDesktopSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCMenuItems.h"
#include "ui/BCOwnerDrawMenu.h"

namespace menus {

namespace {

constexpr int kPlaySoundsOption = 0x04;
constexpr int kShowAsDialogOption = 0x01;

// Asks the window for its present style, not the owner's settings; false while there is no window.
bool MainWindowOnTop() {
  return g_MainWnd && g_MainWnd->m_hWnd && (::GetWindowLong(g_MainWnd->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

}  // namespace

// An id without a record in the item table adds no row and reports nothing.
void Add(CMenu* menu, UINT id) {
  if (BCMenuItem* record = FindMenuItem(static_cast<int>(id))) AppendOwnerDrawItem(menu, id, record);
}

void Heading(CMenu* menu, UINT id) {
  if (BCMenuItem* record = FindMenuItem(static_cast<int>(id))) AppendMenuHeading(menu, id, record);
}

void Popup(CMenu* menu, UINT id, CMenu* submenu) {
  if (BCMenuItem* record = FindMenuItem(static_cast<int>(id))) AppendOwnerDrawPopup(menu, record, submenu);
}

// Finds the row by its command, so the row must be appended first.
void Grey(CMenu* menu, UINT id) { menu->EnableMenuItem(id, MF_BYCOMMAND | kGreyed); }

void Plain(CMenu* menu, UINT id, bool checked) {
  menu->AppendMenu(MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), id, ResourceText(id));
}

void PlainPopup(CMenu* menu, CMenu* submenu, const char* caption) {
  menu->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(static_cast<HMENU>(*submenu)), caption);
}

bool HasText(const char* text) { return text && *text; }

void GreyHomePage(CMenu* menu, const BCContact* contact) {
  if (!HasText(contact->m_homepage) || !HasBrowser()) Grey(menu, ID_CONTACT_HOME_PAGE);
}

// False only when the popup cannot be created; a resource that fails to load still gives true,
// with an empty popup.
bool CopyFirstPopup(CMenu* menu, UINT resource) {
  if (!menu->CreatePopupMenu()) return false;
  CMenu source;
  if (!source.LoadMenu(resource)) return true;
  CMenu* first = source.GetSubMenu(0);
  if (!first) return true;
  for (UINT i = 0; i < first->GetMenuItemCount(); ++i) {
    char caption[100] = {};
    first->GetMenuString(i, caption, sizeof caption, MF_BYPOSITION);
    const UINT id = first->GetMenuItemID(static_cast<int>(i));
    menu->AppendMenu(id == 0 ? MF_SEPARATOR : MF_STRING, id, caption);
  }
  return true;
}

CMenu* FirstPopup(CMenu* menu) {
  CMenu* popup = menu->GetSubMenu(0);
  return popup ? popup : menu;
}

void AddWindowsAndEvents(CMenu* menu, bool withFloating) {
  BCOwner* owner = g_CurrentOwner;
  // Without an owner the bits are 0 and both option rows stay unchecked; a value of 0x05 checks
  // both.
  const int options = owner ? owner->m_allOptions : 0;
  Heading(menu, ID_GLOBAL_ALERTS_HEADING);
  Plain(menu, ID_PLAY_SOUNDS, options & kPlaySoundsOption);
  Plain(menu, ID_OPEN_LIST_ON_EVENTS, owner && owner->m_contactListPopup);
  Heading(menu, ID_WINDOWS_HEADING);
  Plain(menu, ID_SHOW_AS_DIALOG, options & kShowAsDialogOption);
  Plain(menu, ID_AUTO_HIDE, owner && owner->m_autoHide);
  Plain(menu, ID_ALWAYS_ON_TOP, MainWindowOnTop());
  if (withFloating)
    Add(menu, owner && HasFloatingWindow(owner->m_number) ? ID_STOP_FLOATING_MY_STATUS : ID_FLOAT_MY_STATUS);
}

void Track(BCOwnerDrawMenu* menu, CWnd* window, int x, int y) {
  // TrackPopupMenu returns only after the menu has closed, so the pointer is set for just that
  // time and does not outlast the menu.
  g_TrackedMenu = menu;
  menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, window);
  g_TrackedMenu = nullptr;
}

void TrackPlain(CMenu* menu, CWnd* window, int x, int y) {
  menu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, window);
}

}  // namespace menus
