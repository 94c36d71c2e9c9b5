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

constexpr UINT kFirstSwitchCommand = 33348;
constexpr UINT kLastSwitchCommand = 33448;
constexpr UINT kFirstUnregisterCommand = 33458;
// The commands' ranges hold 101 owners each: listing more would give a
// later owner's switch the id of an unregister command.
constexpr int kMaxListedOwners = static_cast<int>(kLastSwitchCommand - kFirstSwitchCommand) + 1;
constexpr DWORD kHelpMenuHelpId = 202;

bool DialUpConnection() { return g_ConnectionType == CONNECTION_DYNAMIC; }

void BuildOwnDetails(CMenu* menu, CMenu* switchMenu, CMenu* unregisterMenu) {
  Heading(menu, 61792);
  for (UINT id : {61750u, 61814u, 61815u}) Plain(menu, id);
  Heading(menu, 61745);
  PlainPopup(menu, switchMenu, ResourceText(61753));
  Plain(menu, 61755);
  PlainPopup(menu, unregisterMenu, ResourceText(61754));
  Heading(menu, 61744);
  Plain(menu, 61751);
  Plain(menu, 61752);
}

void BuildFindAndAdd(CMenu* menu) {
  Add(menu, 61773);
  Add(menu, 61774);
  AppendSeparator(menu);
  for (UINT id : {61775u, 61776u, 61777u, 61813u, 61812u}) Add(menu, id);
  AppendSeparator(menu);
  Add(menu, 61778);
}

// Sleep (only on a dial-up connection) and exit close both main menus.
void AddSleepAndExit(CMenu* menu) {
  if (DialUpConnection()) Add(menu, 61249);
  Add(menu, 61223);
}

}  // namespace

void BuildOwnerMenus(CMenu* switchMenu, CMenu* unregisterMenu) {
  switchMenu->CreatePopupMenu();
  unregisterMenu->CreatePopupMenu();
  const int count = std::min(static_cast<int>(g_Owners.GetCount()), kMaxListedOwners);
  for (int i = 0; i < count; ++i) {
    const auto* owner = static_cast<BCOwner*>(g_Owners.GetAt(i));
    const char* name = owner ? owner->GetDisplayName() : "";
    const UINT checked = owner && owner == g_CurrentOwner ? MF_CHECKED : MF_UNCHECKED;
    switchMenu->AppendMenu(MF_STRING | checked, kFirstSwitchCommand + static_cast<UINT>(i), name);
    unregisterMenu->AppendMenu(MF_STRING | checked, kFirstUnregisterCommand + static_cast<UINT>(i), name);
  }
}

void BuildHelpMenu(CMenu* menu) {
  if (!CopyFirstPopup(menu, IDR_HELP_MENU)) return;
  SetMenuContextHelpId(*menu, kHelpMenuHelpId);
  if (!HasBrowser()) {
    for (UINT id : {32864u, 32895u, 32896u}) Grey(menu, id);
  }
  if (BCMenuItem* heading = FindMenuItem(61827)) InsertOwnerDrawItem(menu, 32864, MF_BYCOMMAND, 61827, heading);
  for (UINT id : {33136u, 32871u, 32890u}) InsertSeparator(menu, id, MF_BYCOMMAND);
}

void ShowAdvancedMainMenu(CWnd* window, int x, int y) {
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
  Popup(&menu, 61217, &findAndAdd);
  Add(&menu, 61251);
  Add(&menu, 61299);
  Heading(&menu, 61586);
  Add(&menu, 61725);
  Popup(&menu, 61219, &ownDetails);
  Add(&menu, 61572);
  Add(&menu, 61218);
  Popup(&menu, 61756, &windows);
  Heading(&menu, 61573);
  Popup(&menu, 61232, &help);
  AddSleepAndExit(&menu);
  SetMenuContextHelpId(menu, 0);
  Track(&menu, window, x, y);
}

void ShowSimpleMainMenu(CWnd* window, int x, int y) {
  BCOwnerDrawMenu help, menu;
  BuildHelpMenu(&help);
  menu.CreatePopupMenu();
  Add(&menu, 61251);
  Heading(&menu, 61586);
  Add(&menu, 61726);
  Add(&menu, 61218);
  Popup(&menu, 61232, &help);
  Heading(&menu, 61573);
  AddSleepAndExit(&menu);
  SetMenuContextHelpId(menu, 0);
  Track(&menu, window, x, y);
}
