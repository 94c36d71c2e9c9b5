#include "ui/BCPopupMenus.h"

#include <cstring>

#include "core/BCContactList.h"
#include "core/BCFloatingWindows.h"
#include "core/BCNotify.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListOfData.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "platform/menu/WinMenus.h"
#include "resources/ids.h"
#include "ui/BCContactListBox.h"
#include "ui/BCDialogText.h"
#include "ui/BCFloatingWnd.h"
#include "ui/BCMenuBuilding.h"
#include "ui/BCMenuItems.h"
#include "ui/BCOwnerDrawMenu.h"

namespace {

using namespace menus;

constexpr int kNoviceMenuLimit = 10;
constexpr DWORD kPagerNumber = 11;
constexpr DWORD kLowestRealNumber = 1000;

// The unread item opens the menu as its default.
void AddUnread(BCOwnerDrawMenu* menu, BCContact* contact, UINT id, bool separator) {
  if (!contact->HasUnreadEvents()) return;
  Add(menu, id);
  menu->m_defaultItem = static_cast<std::int32_t>(id);
  if (separator) AppendSeparator(menu);
}

// The random partner's search item, drawn with the record of 61828.
void AddRandomPartnerItem(CMenu* menu) {
  if (BCMenuItem* record = FindMenuItem(61828)) AppendOwnerDrawItem(menu, 61749, record);
  AppendSeparator(menu);
}

// The first status text that applies, away first.
void AddStatusText(CMenu* menu, DWORD flags) {
  static constexpr struct {
    DWORD flag;
    UINT id;
  } kTexts[] = {{0x01, 61399}, {0x04, 61664}, {0x10, 61436}, {0x02, 61663}, {0x20, 61711}};
  for (const auto& text : kTexts) {
    if (flags & text.flag) {
      Add(menu, text.id);
      return;
    }
  }
}

void AddWebLinks(CMenu* menu) {
  const int links = BCMenuConectedToURL::GetNumberOfMenus();
  if (links <= 0) return;
  Heading(menu, GetMenuSystemSeperator());
  for (int i = 0; i < links; ++i) Add(menu, GetMenuSystemStart() + static_cast<UINT>(i));
}

void AddOwnerWebItems(CMenu* menu) {
  Heading(menu, 61395);
  for (UINT id : {61228u, 61229u, 61230u, 61541u}) Add(menu, id);
  AddWebLinks(menu);
  if (!HasBrowser()) {
    for (UINT id : {61238u, 61228u, 61229u, 61230u, 61541u}) Grey(menu, id);
  }
}

void AddPseudoContactEnd(CMenu* menu, DWORD number, bool separators) {
  if (number == kPagerNumber) {
    Heading(menu, 61392);
    Add(menu, 61301);
    Add(menu, 61393);
    if (separators) AppendSeparator(menu);
    Add(menu, 61781);
    return;
  }
  if (separators) AppendSeparator(menu);
  Add(menu, 61780);
}

void AddStoredEventsDefault(BCOwnerDrawMenu* menu, BCContact* contact) {
  Add(menu, 61226);
  if (!contact->HasUnreadEvents()) menu->m_defaultItem = 61226;
}

// The submenus that live as long as the tracking of the top menu.
struct ContactSubmenus {
  BCOwnerDrawMenu mail, phone, installedApps, otherApps, options;
  CMenu* MailPopup() { return FirstPopup(&mail); }
  CMenu* PhonePopup() { return FirstPopup(&phone); }
};


void ListedItems(BCOwnerDrawMenu* menu, ContactSubmenus* sub, BCContact* contact, int fromFloating) {
  AddUnread(menu, contact, 61220, false);
  Heading(menu, 61341);
  for (UINT id : {61204u, 61208u, 61205u, 61597u}) Add(menu, id);
  Popup(menu, 61206, sub->MailPopup());
  Heading(menu, 61653);
  Add(menu, 61214);
  Popup(menu, 61643, sub->PhonePopup());
  Popup(menu, 61211, &sub->installedApps);
  AddStatusText(menu, contact->m_statusFlags);
  AppendHistoryItems(menu, contact);
  Add(menu, 61207);
  Add(menu, 61210);
  if (fromFloating) {
    AppendSeparator(menu);
    Popup(menu, 61209, &sub->options);
    Add(menu, 61383);
    Add(menu, 61387);
  } else {
    Add(menu, 61213);
    Add(menu, 61212);
    AppendSeparator(menu);
    Popup(menu, 61209, &sub->options);
    Add(menu, HasFloatingWindow(contact->m_number) ? 61383 : 61388);
  }
  GreyHomePage(menu, contact);
}

void StrangerItems(BCOwnerDrawMenu* menu, ContactSubmenus* sub, BCContact* contact, int kind) {
  const bool real = contact->m_number > kLowestRealNumber;
  AddUnread(menu, contact, 61220, true);
  if (kind == 7) AddRandomPartnerItem(menu);
  if (real) {
    Add(menu, 61215);
    Add(menu, 61216);
    if (FindAddressBookContact(contact->m_number)) Grey(menu, 61216);
    Add(menu, 61470);
    if (IsIgnored(contact->m_number)) Grey(menu, 61470);
    Heading(menu, 61341);
    Add(menu, 61204);
    Add(menu, 61205);
    Popup(menu, 61206, sub->MailPopup());
    if (kind == 7) {
      Heading(menu, 61653);
      Add(menu, 61214);
    }
  }
  AppendHistoryItems(menu, contact);
  if (real) Add(menu, 61207);
  Add(menu, 61210);
  if (real) Add(menu, 61213);
  Add(menu, 61212);
  if (real) {
    GreyHomePage(menu, contact);
    AppendSeparator(menu);
    Popup(menu, 61209, &sub->options);
  }
}

void AwaitingItems(BCOwnerDrawMenu* menu, ContactSubmenus* sub, BCContact* contact) {
  AddUnread(menu, contact, 61220, false);
  Heading(menu, 61341);
  Add(menu, 61204);
  Popup(menu, 61206, sub->MailPopup());
  AppendHistoryItems(menu, contact);
  Add(menu, 61222);
  AppendSeparator(menu);
  for (UINT id : {61207u, 61210u, 61213u, 61212u}) Add(menu, id);
  AppendSeparator(menu);
  Popup(menu, 61209, &sub->options);
  GreyHomePage(menu, contact);
}

void FutureUserItems(BCOwnerDrawMenu* menu, ContactSubmenus* sub, BCContact* contact) {
  if (contact->m_number > kLowestRealNumber) {
    Add(menu, 61215);
    menu->m_defaultItem = 61215;
    AppendSeparator(menu);
    Add(menu, 61298);
  }
  Popup(menu, 61206, sub->MailPopup());
  AppendSeparator(menu);
  Add(menu, 61212);
  Add(menu, 61213);
}

void OwnerItems(BCOwnerDrawMenu* menu, BCContact* contact, bool full) {
  AddUnread(menu, contact, 61225, false);
  Add(menu, 61227);
  Heading(menu, 61392);
  Add(menu, 61301);
  Add(menu, 61393);
  if (full) {
    Heading(menu, 61396);
    AddStoredEventsDefault(menu, contact);
    if (!contact->HasStoredEvents()) Grey(menu, 61226);
    Add(menu, 61394);
    Add(menu, 61238);
  }
  AddOwnerWebItems(menu);
}

void PseudoContactItems(BCOwnerDrawMenu* menu, BCContact* contact, bool full) {
  AddUnread(menu, contact, 61220, true);
  AddStoredEventsDefault(menu, contact);
  if (full) AppendSeparator(menu);
  Add(menu, 61212);
  AddPseudoContactEnd(menu, contact->m_number, full);
}

// The full menu's first openings end with the simple-mode command; the
// count is saved at each raise so it holds across restarts.
bool RaiseNoviceCounter() {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || owner->m_noviceCounter >= kNoviceMenuLimit) return false;
  ++owner->m_noviceCounter;
  owner->SaveNoviceCounter();
  return true;
}

void AddNoviceEnding(CMenu* menu, UINT id) {
  AppendSeparator(menu);
  Add(menu, id);
}

void ListedNoviceItems(BCOwnerDrawMenu* menu, BCContact* contact, int fromFloating) {
  AddUnread(menu, contact, 61220, false);
  Heading(menu, 61341);
  for (UINT id : {61204u, 61205u, 61214u}) Add(menu, id);
  AppendSeparator(menu);
  Add(menu, 61210);
  if (fromFloating) {
    AppendSeparator(menu);
    Add(menu, 61383);
    Add(menu, 61387);
    AppendSeparator(menu);
  } else {
    Add(menu, 61213);
    Add(menu, 61212);
  }
}

void StrangerNoviceItems(BCOwnerDrawMenu* menu, BCContact* contact, int kind) {
  AddUnread(menu, contact, 61220, true);
  if (kind == 7) AddRandomPartnerItem(menu);
  if (contact->m_number <= kLowestRealNumber) return;
  Add(menu, 61215);
  Heading(menu, 61341);
  Add(menu, 61204);
  AppendSeparator(menu);
  for (UINT id : {61210u, 61213u, 61212u}) Add(menu, id);
  if (kind == 7) {
    Add(menu, 61205);
    Add(menu, 61214);
  }
}

void AwaitingNoviceItems(BCOwnerDrawMenu* menu, BCContact* contact) {
  AddUnread(menu, contact, 61220, false);
  Heading(menu, 61341);
  Add(menu, 61204);
  AppendSeparator(menu);
  Add(menu, 61222);
  AppendSeparator(menu);
  for (UINT id : {61210u, 61213u, 61212u}) Add(menu, id);
}

constexpr DWORD kStatusMenuHelpId = 208;
constexpr UINT kOwnerStatusCommands[] = {61422, 61704, 61424, 61671, 61670, 61425, 61426, 61423};

// Open, minimise while the main window shows, stop floating from the
// owner's floating window, a separator.
void AddWindowItems(CMenu* menu, int mode) {
  Plain(menu, 61434);
  if (mainwnd::IsVisible()) Plain(menu, 61431);
  if (mode == 0) Plain(menu, 61463);
  menu->AppendMenu(MF_SEPARATOR);
}

// The waiting event is the default when there is one, else the first item.
void AddWaitingEvent(CMenu* menu) {
  if (HasUnreadEvents()) {
    menu->AppendMenu(MF_SEPARATOR);
    Plain(menu, 61435);
    menu->SetDefaultItem(61435, FALSE);
  } else {
    menu->SetDefaultItem(0, TRUE);
  }
}


void ShowListMenu(CWnd* window, BCContact* contact, POINT screen, int novice) {
  if (novice) {
    ShowNoviceContactMenu(window, screen.x, screen.y, contact, 0);
  } else {
    ShowContactMenu(window, screen.x, screen.y, contact, 0);
  }
}

void OpenRowMenu(BCContactListBox* list, BCContact* contact, POINT screen, int novice) {
  // The main window owns the menu and takes its command; a list without
  // one hands it to its parent.
  CWnd* owner = g_MainWnd && g_MainWnd->m_hWnd ? g_MainWnd : (list ? list->GetParent() : nullptr);
  ShowListMenu(owner, contact, screen, novice);
}

}  // namespace

void AppendHistoryItems(BCOwnerDrawMenu* menu, BCContact* contact) {
  const bool unread = contact->HasUnreadEvents();
  if (contact->m_number > kLowestRealNumber + 1 || unread) AppendSeparator(menu);
  if (!unread) menu->m_defaultItem = 61204;
  Add(menu, 61221);
  if (!contact->HasStoredEvents()) Grey(menu, 61221);
  AppendSeparator(menu);
}

void LoadMailMenu(CMenu* menu, BCContact* contact) {
  if (!menu->LoadMenu(IDR_MAIL_MENU)) return;
  // The popup the callers show carries the help id too, as that is the
  // menu a help request names.
  SetMenuContextHelpId(*menu, 61206);
  if (CMenu* popup = menu->GetSubMenu(0)) SetMenuContextHelpId(*popup, 61206);
  if (!HasText(contact->m_email)) {
    Grey(menu, 32908);
    Grey(menu, 32907);
  }
}

void BuildContactOptionsMenu(CMenu* menu, BCContact* contact) {
  if (!CopyFirstPopup(menu, IDR_CONTACT_MENU)) return;
  SetMenuContextHelpId(*menu, 0);
  BCOwner* owner = g_CurrentOwner;
  const struct {
    UINT id;
    bool on;
  } checks[] = {
      {32846, contact->ShouldAlertOnline(1) != 0},
      {32848, contact->m_autoAcceptChat != 0},
      {32849, contact->m_autoAddUrl != 0},
      {32850, contact->m_autoReceiveFile != 0},
      {32874, contact->m_awayToUser != 0},
      {32887, contact->m_contactListPopup != 0},
      {32888, contact->m_acceptInDnd != 0},
      {32906, contact->m_acceptInOccupied != 0},
      {33133, contact->m_acceptInNa != 0},
      {32889, contact->m_acceptInAway != 0},
      {32899, owner && owner->IsInInvisibleList(contact->m_number)},
      {32903, owner && owner->IsInVisibleList(contact->m_number)},
  };
  for (const auto& check : checks) {
    if (check.on) menu->CheckMenuItem(check.id, MF_BYCOMMAND | MF_CHECKED);
  }
  const struct {
    UINT heading, before;
  } headings[] = {{61667, 32848}, {61420, 32888}, {61421, 32874}};
  for (const auto& h : headings) {
    if (BCMenuItem* record = FindMenuItem(static_cast<int>(h.heading))) {
      if (menu->GetMenuState(h.before, MF_BYCOMMAND) != static_cast<UINT>(-1))
        InsertOwnerDrawItem(menu, h.before, MF_BYCOMMAND, h.heading, record);
    }
  }
  if (BCMenuItem* record = FindMenuItem(61805)) InsertOwnerDrawItem(menu, 0, MF_BYPOSITION, 61805, record);
  Grey(menu, 32847);
}

void ShowContactMenu(CWnd* window, int x, int y, BCContact* contact, int fromFloating) {
  if (!contact) return;
  const int kind = contact->GetListKind();
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  if (kind != 5) {
    const bool ending = RaiseNoviceCounter();
    ContactSubmenus sub;
    LoadMailMenu(&sub.mail, contact);
    BuildPhoneMenu(&sub.phone, contact);
    sub.installedApps.CreatePopupMenu();
    sub.otherApps.CreatePopupMenu();
    BuildExternalAppsMenu(&sub.installedApps, &sub.otherApps);
    SetMenuContextHelpId(sub.installedApps, kExternalAppsHelpId);
    BuildContactOptionsMenu(&sub.options, contact);
    switch (kind) {
      case 0:
      case 2: ListedItems(&menu, &sub, contact, fromFloating); break;
      case 1:
      case 7: StrangerItems(&menu, &sub, contact, kind); break;
      case 3: AwaitingItems(&menu, &sub, contact); break;
      case 4: FutureUserItems(&menu, &sub, contact); break;
      case 6: OwnerItems(&menu, contact, true); break;
      case 8: PseudoContactItems(&menu, contact, true); break;
      default: break;
    }
    if (ending) AddNoviceEnding(&menu, 61816);
    Track(&menu, window, x, y);
    return;
  }
  Track(&menu, window, x, y);
}

void ShowNoviceContactMenu(CWnd* window, int x, int y, BCContact* contact, int fromFloating) {
  if (!contact) return;
  const int kind = contact->GetListKind();
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  switch (kind) {
    case 0:
    case 2: ListedNoviceItems(&menu, contact, fromFloating); break;
    case 1:
    case 7: StrangerNoviceItems(&menu, contact, kind); break;
    case 3: AwaitingNoviceItems(&menu, contact); break;
    case 4:
      Add(&menu, 61212);
      Add(&menu, 61213);
      break;
    case 6: OwnerItems(&menu, contact, false); break;
    case 8: PseudoContactItems(&menu, contact, false); break;
    default: break;
  }
  if (kind != 5) AddNoviceEnding(&menu, 61817);
  Track(&menu, window, x, y);
}

void ShowWindowMenu(CWnd* window, int x, int y, int mode) {
  BCOwnerDrawMenu menu;
  BCOwnerDrawMenu status;
  BCOwnerDrawMenu windows;
  menu.CreatePopupMenu();
  if (mode == -1) {
    Add(&menu, 61749);
    Heading(&menu, 61421);
    for (UINT id : kOwnerStatusCommands) Add(&menu, id);
    TrackPlain(&menu, window, x, y);
    return;
  }
  status.CreatePopupMenu();
  windows.CreatePopupMenu();
  AddWindowItems(&menu, mode);
  Plain(&menu, 61594);
  for (UINT id : kOwnerStatusCommands) Add(&status, id);
  SetMenuContextHelpId(status, kStatusMenuHelpId);
  PlainPopup(&menu, &status, "Mode");
  AddWindowsAndEvents(&windows, mode == 1);
  PlainPopup(&menu, &windows, "Windows/Events");
  AddWaitingEvent(&menu);
  TrackPlain(&menu, window, x, y);
}

void ShowStatusMenu(CWnd* window, int x, int y, int mode) {
  BCOwnerDrawMenu menu;
  BCOwnerDrawMenu status;
  menu.CreatePopupMenu();
  if (mode == -1) {
    Add(&menu, 61422);
    Add(&menu, 61423);
    TrackPlain(&menu, window, x, y);
    return;
  }
  status.CreatePopupMenu();
  AddWindowItems(&menu, mode);
  Add(&status, 61422);
  Add(&status, 61423);
  SetMenuContextHelpId(status, kStatusMenuHelpId);
  PlainPopup(&menu, &status, "Online Status");
  AddWaitingEvent(&menu);
  TrackPlain(&menu, window, x, y);
}

void InstallPopupMenus() {
  SetRowMenuOpener(OpenRowMenu);
  BCFloatingMenus menus;
  menus.ShowWindowMenu = ShowWindowMenu;
  menus.ShowContactMenu = ShowContactMenu;
  menus.ShowNoviceContactMenu = ShowNoviceContactMenu;
  SetFloatingMenus(menus);
}
