// The main menus of the menu button and their submenus: the owners, the
// own details, find and add, windows and events, and help.
#include <algorithm>

#include "core/BCController.h"
#include "core/BCOwners.h"
#include "core/seams/BCDesktopSeam.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCMenuBuilding.h"
#include "ui/BCMenuItems.h"
#include "ui/BCOwnerDrawMenu.h"
#include "ui/BCPopupMenus.h"

namespace {

using namespace menus;

// The commands' ranges hold 101 owners each: listing more would give a
// later owner's switch the id of an unregister command.
constexpr int kMaxListedOwners = static_cast<int>(ID_LAST_SWITCH_OWNER - ID_FIRST_SWITCH_OWNER) + 1;
constexpr DWORD kHelpMenuHelpId = 202;

bool DialUpConnection() { return g_ConnectionType == CONNECTION_DYNAMIC; }

// Expects both owner menus to be built already, since it hangs them in as submenus. Switching and
// adding owners stand under the computer heading, while registering an existing one and
// unregistering stand under the network heading.
void BuildOwnDetails(CMenu* menu, CMenu* switchMenu, CMenu* unregisterMenu) {
  Heading(menu, ID_MY_DETAILS_HEADING);
  for (UINT id : {ID_REGISTRATION_DETAILS, ID_MY_WHITE_PAGES, ID_MY_WEB_DIRECTORY}) Plain(menu, id);
  Heading(menu, ID_COMPUTER_HEADING);
  PlainPopup(menu, switchMenu, ResourceText(ID_SWITCH_OWNER));
  Plain(menu, ID_ADD_NEW_OWNER);
  PlainPopup(menu, unregisterMenu, ResourceText(ID_REMOVE_OWNER));
  Heading(menu, ID_NETWORK_HEADING);
  Plain(menu, ID_ADD_EXISTING_OWNER);
  Plain(menu, ID_UNREGISTER_OWNER);
}

void BuildFindAndAdd(CMenu* menu) {
  Add(menu, ID_GLOBAL_SEARCH);
  Add(menu, ID_RANDOM_CHAT_SEARCH);
  AppendSeparator(menu);
  for (UINT id :
       {ID_WHITE_PAGES, ID_PUBLIC_CHAT_ROOMS, ID_USERS_LISTS, ID_WEB_DIRECTORY_MAIN_PAGE, ID_OTHER_WEB_DIRECTORIES})
    Add(menu, id);
  AppendSeparator(menu);
  Add(menu, ID_OTHER_DIRECTORIES);
}

// Sleep (only on a dial-up connection) and exit close both main menus.
void AddSleepAndExit(CMenu* menu) {
  if (DialUpConnection()) Add(menu, ID_SLEEP_MODE);
  Add(menu, ID_EXIT);
}

}  // namespace

// Creates and fills both menus in one pass, so they list the same owners in the same order. An id
// carries the owner's position in g_Owners and not his number: position 2 gets the first switch id
// plus 2 and the first unregister id plus 2.
void BuildOwnerMenus(CMenu* switchMenu, CMenu* unregisterMenu) {
  switchMenu->CreatePopupMenu();
  unregisterMenu->CreatePopupMenu();
  // The cap matters where the owner limit is lifted: of 150 owners only the first 101 are listed.
  const int count = std::min(static_cast<int>(g_Owners.GetCount()), kMaxListedOwners);
  for (int i = 0; i < count; ++i) {
    const auto* owner = static_cast<BCOwner*>(g_Owners.GetAt(i));
    // A null entry still gets an empty, unchecked row, which keeps the menu positions equal to the
    // list positions.
    const char* name = owner ? owner->GetDisplayName() : "";
    const UINT checked = owner && owner == g_CurrentOwner ? MF_CHECKED : MF_UNCHECKED;
    switchMenu->AppendMenu(MF_STRING | checked, ID_FIRST_SWITCH_OWNER + static_cast<UINT>(i), name);
    unregisterMenu->AppendMenu(MF_STRING | checked, ID_FIRST_UNREGISTER_OWNER + static_cast<UINT>(i), name);
  }
}

void BuildHelpMenu(CMenu* menu) {
  // Everything after this places or greys items by the ids of the copied popup, so without the
  // copy there is nothing to work on.
  if (!CopyFirstPopup(menu, IDR_HELP_MENU)) return;
  SetMenuContextHelpId(*menu, kHelpMenuHelpId);
  if (!HasBrowser()) {
    // These three run topics from the main window's help table; without a browser they stay
    // visible but cannot be chosen.
    for (UINT id : {ID_HELP_NEWS, ID_HELP_QUESTIONS, ID_HELP_TRAINING}) Grey(menu, id);
  }
  // Goes in just before ID_HELP_NEWS, and is left out when the menu data has no such item.
  if (BCMenuItem* heading = FindMenuItem(ID_WEB_HELP_HEADING))
    InsertOwnerDrawItem(menu, ID_HELP_NEWS, MF_BYCOMMAND, ID_WEB_HELP_HEADING, heading);
  // Places are given by command id rather than position, so the heading inserted above does not
  // shift them.
  for (UINT id : {ID_HELP_BUY_MANUAL, ID_HELP_ABOUT, ID_HELP_SHOW_ALL_WARNINGS})
    InsertSeparator(menu, id, MF_BYCOMMAND);
}

void ShowAdvancedMainMenu(CWnd* window, int x, int y) {
  // The submenus are declared before menu and so are destroyed after it, and all of them live
  // until Track has returned. Each is filled before the call that attaches it to its parent.
  BCOwnerDrawMenu switchMenu, unregisterMenu, ownDetails, findAndAdd, windows, help, menu;
  BuildOwnerMenus(&switchMenu, &unregisterMenu);
  ownDetails.CreatePopupMenu();
  BuildOwnDetails(&ownDetails, &switchMenu, &unregisterMenu);
  findAndAdd.CreatePopupMenu();
  BuildFindAndAdd(&findAndAdd);
  windows.CreatePopupMenu();
  AddWindowsAndEvents(&windows, true);
  BuildHelpMenu(&help);
  menu.CreatePopupMenu();
  Popup(&menu, ID_FIND_ADD_USERS, &findAndAdd);
  Add(&menu, ID_ADVANCED_SEARCH);
  Add(&menu, ID_ADDRESS_BOOK);
  Heading(&menu, ID_SETTINGS_HEADING);
  Add(&menu, ID_SIMPLE_MODE);
  Popup(&menu, ID_MY_DETAILS, &ownDetails);
  Add(&menu, ID_SECURITY);
  Add(&menu, ID_PREFERENCES);
  Popup(&menu, ID_WINDOWS_AND_EVENTS, &windows);
  Heading(&menu, ID_EXIT_HEADING);
  Popup(&menu, ID_HELP_HEADING, &help);
  AddSleepAndExit(&menu);
  SetMenuContextHelpId(menu, 0);
  Track(&menu, window, x, y);
}

// Needs no owner menus, because it has no own-details submenu. It offers ID_ADVANCED_MODE where
// the advanced menu offers ID_SIMPLE_MODE; both commands open the same work mode choice.
void ShowSimpleMainMenu(CWnd* window, int x, int y) {
  BCOwnerDrawMenu help, menu;
  BuildHelpMenu(&help);
  menu.CreatePopupMenu();
  Add(&menu, ID_ADVANCED_SEARCH);
  Heading(&menu, ID_SETTINGS_HEADING);
  Add(&menu, ID_ADVANCED_MODE);
  Add(&menu, ID_PREFERENCES);
  Popup(&menu, ID_HELP_HEADING, &help);
  Heading(&menu, ID_EXIT_HEADING);
  AddSleepAndExit(&menu);
  SetMenuContextHelpId(menu, 0);
  Track(&menu, window, x, y);
}
