/*
 * Builds the context menus for contacts and for the program's windows and runs them at a screen
 * point. The contact entry points read the kind from GetListKind, let a builder fill a menu on the
 * stack and then track it; the full form prepares its submenus first, since the builders attach
 * them. The builders also pick the bold default item, and where they offer an unread event, that
 * one wins. Items are greyed after they are added, because greying addresses a command already in
 * the menu. InstallPopupMenus hands the entry points to the contact list and the floating windows.
 */
#include "ui/BCPopupMenus.h"

#include <cstring>

#include "core/BCContactList.h"
#include "core/BCFloatingWindows.h"
#include "core/BCNotify.h"
#include "core/BCPseudoContacts.h"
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

// RaiseNoviceCounter counts up to this value, after which full menus no longer end with the
// simple-mode command.
constexpr int kNoviceMenuLimit = 10;
// The builders treat only numbers above this as real: 1000 fails, 1001 passes.
constexpr DWORD kLowestRealNumber = 1000;

// The unread item opens the menu as its default.
void AddUnread(BCOwnerDrawMenu* menu, BCContact* contact, UINT id, bool separator) {
  if (!contact->HasUnreadEvents()) return;
  Add(menu, id);
  // BCOwnerDrawMenu::DrawItem compares this with the id in each item's record to decide which
  // caption is bold.
  menu->m_defaultItem = static_cast<std::int32_t>(id);
  if (separator) AppendSeparator(menu);
}

// The random partner's search item, drawn with the record of ID_RANDOM_CHAT_INVITE.
void AddRandomPartnerItem(CMenu* menu) {
  // The item sends ID_RANDOM_CHAT_PREFS although its look comes from another command's record. If
  // that record is not found, only the separator is added.
  if (BCMenuItem* record = FindMenuItem(ID_RANDOM_CHAT_INVITE)) AppendOwnerDrawItem(menu, ID_RANDOM_CHAT_PREFS, record);
  AppendSeparator(menu);
}

// The first status text that applies, away first.
void AddStatusText(CMenu* menu, DWORD flags) {
  // The order of the rows settles which of several set bits wins: flags 0x14 hold 0x10 and 0x04
  // and add ID_READ_NA, flags 0x12 add ID_READ_OCCUPIED. With none of these bits set, no item is
  // added.
  static constexpr struct {
    DWORD flag;
    UINT id;
  } kTexts[] = {{0x01, ID_READ_AWAY},
                {0x04, ID_READ_NA},
                {0x10, ID_READ_OCCUPIED},
                {0x02, ID_READ_DND},
                {0x20, ID_READ_FREE_FOR_CHAT}};
  for (const auto& text : kTexts) {
    if (flags & text.flag) {
      Add(menu, text.id);
      return;
    }
  }
}

// The links take consecutive ids from GetMenuSystemStart(), so three links use start to start + 2.
// Without links the heading is left out as well.
void AddWebLinks(CMenu* menu) {
  const int links = BCMenuConectedToURL::GetNumberOfMenus();
  if (links <= 0) return;
  Heading(menu, GetMenuSystemSeperator());
  for (int i = 0; i < links; ++i) Add(menu, GetMenuSystemStart() + static_cast<UINT>(i));
}

void AddOwnerWebItems(CMenu* menu) {
  Heading(menu, ID_WEB_HEADING);
  for (UINT id : {ID_WEB_HOME_PAGE, ID_WEB_NEWS, ID_WEB_BULLETIN_BOARD, ID_WEB_NETWORK_STATUS}) Add(menu, id);
  AddWebLinks(menu);
  // Without a browser these commands stay visible but greyed. ID_RECEIVED_LINKS is not added here:
  // the full form of OwnerItems adds it before this call, and the short form has no such item.
  if (!HasBrowser()) {
    for (UINT id : {ID_RECEIVED_LINKS, ID_WEB_HOME_PAGE, ID_WEB_NEWS, ID_WEB_BULLETIN_BOARD, ID_WEB_NETWORK_STATUS})
      Grey(menu, id);
  }
}

// UIN_PAGER gets its heading, the home page commands and its own help; any other number gets only
// the mail gateway help. The separators are asked for by the full menu and left out of the novice
// one.
void AddPseudoContactEnd(CMenu* menu, DWORD number, bool separators) {
  if (number == UIN_PAGER) {
    Heading(menu, ID_PAGER_HEADING);
    Add(menu, ID_SEND_HOME_PAGE_ADDRESS);
    Add(menu, ID_VIEW_MY_HOME_PAGE);
    if (separators) AppendSeparator(menu);
    Add(menu, ID_PAGER_HELP);
    return;
  }
  if (separators) AppendSeparator(menu);
  Add(menu, ID_MAIL_GATEWAY_HELP);
}

void AddStoredEventsDefault(BCOwnerDrawMenu* menu, BCContact* contact) {
  Add(menu, ID_OWNER_HISTORY);
  // History becomes the default only when nothing is unread, so a default set by AddUnread stands.
  if (!contact->HasUnreadEvents()) menu->m_defaultItem = ID_OWNER_HISTORY;
}

// The submenus that live as long as the tracking of the top menu.
struct ContactSubmenus {
  BCOwnerDrawMenu mail, phone, installedApps, otherApps, options;
  CMenu* MailPopup() { return FirstPopup(&mail); }
  CMenu* PhonePopup() { return FirstPopup(&phone); }
};


// Serves kinds 0 and 2. From a floating window it offers the stop commands in place of rename and
// delete; from the list it has one floating item, which starts or stops depending on
// HasFloatingWindow.
void ListedItems(BCOwnerDrawMenu* menu, ContactSubmenus* sub, BCContact* contact, int fromFloating) {
  AddUnread(menu, contact, ID_CONTACT_RECEIVE_EVENT, false);
  Heading(menu, ID_SEND_HEADING);
  for (UINT id : {ID_CONTACT_MESSAGE, ID_CONTACT_FILE, ID_CONTACT_URL, ID_CONTACT_CONTACTS}) Add(menu, id);
  Popup(menu, ID_CONTACT_EMAIL, sub->MailPopup());
  Heading(menu, ID_INVITE_HEADING);
  Add(menu, ID_CONTACT_CHAT);
  Popup(menu, ID_CONTACT_PHONE, sub->PhonePopup());
  Popup(menu, ID_CONTACT_EXTERNAL_APPS, &sub->installedApps);
  AddStatusText(menu, contact->m_statusFlags);
  AppendHistoryItems(menu, contact);
  Add(menu, ID_CONTACT_HOME_PAGE);
  Add(menu, ID_CONTACT_DETAILS);
  if (fromFloating) {
    AppendSeparator(menu);
    Popup(menu, ID_CONTACT_OPTIONS, &sub->options);
    Add(menu, ID_STOP_FLOATING_CONTACT);
    Add(menu, ID_STOP_ALL_FLOATING);
  } else {
    Add(menu, ID_CONTACT_RENAME);
    Add(menu, ID_CONTACT_DELETE);
    AppendSeparator(menu);
    Popup(menu, ID_CONTACT_OPTIONS, &sub->options);
    Add(menu, HasFloatingWindow(contact->m_number) ? ID_STOP_FLOATING_CONTACT : ID_FLOAT_CONTACT);
  }
  GreyHomePage(menu, contact);
}

// Serves kinds 1 and 7; kind 7 also gets the partner search item and the chat invitation. A number
// of 1000 or less loses the add, send, home page, rename and options items, which leaves history,
// details and delete beside the unread and search items.
void StrangerItems(BCOwnerDrawMenu* menu, ContactSubmenus* sub, BCContact* contact, int kind) {
  const bool real = contact->m_number > kLowestRealNumber;
  AddUnread(menu, contact, ID_CONTACT_RECEIVE_EVENT, true);
  if (kind == 7) AddRandomPartnerItem(menu);
  if (real) {
    Add(menu, ID_ADD_TO_CONTACT_LIST);
    Add(menu, ID_ADD_TO_ADDRESS_BOOK);
    // A contact already in the address book keeps the command in view, but greyed; the ignore list
    // below works the same way.
    if (FindAddressBookContact(contact->m_number)) Grey(menu, ID_ADD_TO_ADDRESS_BOOK);
    Add(menu, ID_ADD_TO_IGNORE_LIST);
    if (IsIgnored(contact->m_number)) Grey(menu, ID_ADD_TO_IGNORE_LIST);
    Heading(menu, ID_SEND_HEADING);
    Add(menu, ID_CONTACT_MESSAGE);
    Add(menu, ID_CONTACT_URL);
    Popup(menu, ID_CONTACT_EMAIL, sub->MailPopup());
    if (kind == 7) {
      Heading(menu, ID_INVITE_HEADING);
      Add(menu, ID_CONTACT_CHAT);
    }
  }
  AppendHistoryItems(menu, contact);
  if (real) Add(menu, ID_CONTACT_HOME_PAGE);
  Add(menu, ID_CONTACT_DETAILS);
  if (real) Add(menu, ID_CONTACT_RENAME);
  Add(menu, ID_CONTACT_DELETE);
  if (real) {
    GreyHomePage(menu, contact);
    AppendSeparator(menu);
    Popup(menu, ID_CONTACT_OPTIONS, &sub->options);
  }
}

// Serves kind 3: the sending choices shrink to message and mail, and a command to ask for
// authorization again is added.
void AwaitingItems(BCOwnerDrawMenu* menu, ContactSubmenus* sub, BCContact* contact) {
  AddUnread(menu, contact, ID_CONTACT_RECEIVE_EVENT, false);
  Heading(menu, ID_SEND_HEADING);
  Add(menu, ID_CONTACT_MESSAGE);
  Popup(menu, ID_CONTACT_EMAIL, sub->MailPopup());
  AppendHistoryItems(menu, contact);
  Add(menu, ID_ASK_AUTHORIZATION_AGAIN);
  AppendSeparator(menu);
  for (UINT id : {ID_CONTACT_HOME_PAGE, ID_CONTACT_DETAILS, ID_CONTACT_RENAME, ID_CONTACT_DELETE}) Add(menu, id);
  AppendSeparator(menu);
  Popup(menu, ID_CONTACT_OPTIONS, &sub->options);
  GreyHomePage(menu, contact);
}

// Serves kind 4, with no unread item. Adding the contact is the default for a real number; a
// number of 1000 or less leaves mail, delete and rename, and no default is set.
void FutureUserItems(BCOwnerDrawMenu* menu, ContactSubmenus* sub, BCContact* contact) {
  if (contact->m_number > kLowestRealNumber) {
    Add(menu, ID_ADD_TO_CONTACT_LIST);
    menu->m_defaultItem = ID_ADD_TO_CONTACT_LIST;
    AppendSeparator(menu);
    Add(menu, ID_CONTACT_SEND_PROGRAM);
  }
  Popup(menu, ID_CONTACT_EMAIL, sub->MailPopup());
  AppendSeparator(menu);
  Add(menu, ID_CONTACT_DELETE);
  Add(menu, ID_CONTACT_RENAME);
}

// Serves kind 6 in both menu forms. Without full there is no history item, so no default is set
// unless an event is unread.
void OwnerItems(BCOwnerDrawMenu* menu, BCContact* contact, bool full) {
  AddUnread(menu, contact, ID_OWNER_RECEIVE_EVENT, false);
  Add(menu, ID_OWNER_SEND_PROGRAM);
  Heading(menu, ID_PAGER_HEADING);
  Add(menu, ID_SEND_HOME_PAGE_ADDRESS);
  Add(menu, ID_VIEW_MY_HOME_PAGE);
  if (full) {
    Heading(menu, ID_VIEW_HEADING);
    AddStoredEventsDefault(menu, contact);
    if (!contact->HasStoredEvents()) Grey(menu, ID_OWNER_HISTORY);
    Add(menu, ID_RECEIVED_FILES);
    Add(menu, ID_RECEIVED_LINKS);
  }
  AddOwnerWebItems(menu);
}

// Serves kind 8 in both menu forms; full changes only the separators, not the commands.
void PseudoContactItems(BCOwnerDrawMenu* menu, BCContact* contact, bool full) {
  AddUnread(menu, contact, ID_CONTACT_RECEIVE_EVENT, true);
  AddStoredEventsDefault(menu, contact);
  if (full) AppendSeparator(menu);
  Add(menu, ID_CONTACT_DELETE);
  AddPseudoContactEnd(menu, contact->m_number, full);
}

// The full menu's first openings end with the simple-mode command; the
// count is saved at each raise so it holds across restarts.
bool RaiseNoviceCounter() {
  // Counts 0 to 9 are raised and give true, so an owner starting at 0 gets ten such endings: 9
  // becomes 10 and is saved, and the next call gives false. Without a current owner nothing is
  // counted and the ending is left out.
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

// The short form of ListedItems uses no submenus, so mail, phone, external applications and
// options are absent. No default is set unless an event is unread.
void ListedNoviceItems(BCOwnerDrawMenu* menu, BCContact* contact, int fromFloating) {
  AddUnread(menu, contact, ID_CONTACT_RECEIVE_EVENT, false);
  Heading(menu, ID_SEND_HEADING);
  for (UINT id : {ID_CONTACT_MESSAGE, ID_CONTACT_URL, ID_CONTACT_CHAT}) Add(menu, id);
  AppendSeparator(menu);
  Add(menu, ID_CONTACT_DETAILS);
  if (fromFloating) {
    AppendSeparator(menu);
    Add(menu, ID_STOP_FLOATING_CONTACT);
    Add(menu, ID_STOP_ALL_FLOATING);
    AppendSeparator(menu);
  } else {
    Add(menu, ID_CONTACT_RENAME);
    Add(menu, ID_CONTACT_DELETE);
  }
}

void StrangerNoviceItems(BCOwnerDrawMenu* menu, BCContact* contact, int kind) {
  AddUnread(menu, contact, ID_CONTACT_RECEIVE_EVENT, true);
  if (kind == 7) AddRandomPartnerItem(menu);
  // A number of 1000 or less ends here with at most the unread and search items, whereas the full
  // menu still gives it history, details and delete.
  if (contact->m_number <= kLowestRealNumber) return;
  Add(menu, ID_ADD_TO_CONTACT_LIST);
  Heading(menu, ID_SEND_HEADING);
  Add(menu, ID_CONTACT_MESSAGE);
  AppendSeparator(menu);
  for (UINT id : {ID_CONTACT_DETAILS, ID_CONTACT_RENAME, ID_CONTACT_DELETE}) Add(menu, id);
  if (kind == 7) {
    Add(menu, ID_CONTACT_URL);
    Add(menu, ID_CONTACT_CHAT);
  }
}

void AwaitingNoviceItems(BCOwnerDrawMenu* menu, BCContact* contact) {
  AddUnread(menu, contact, ID_CONTACT_RECEIVE_EVENT, false);
  Heading(menu, ID_SEND_HEADING);
  Add(menu, ID_CONTACT_MESSAGE);
  AppendSeparator(menu);
  Add(menu, ID_ASK_AUTHORIZATION_AGAIN);
  AppendSeparator(menu);
  for (UINT id : {ID_CONTACT_DETAILS, ID_CONTACT_RENAME, ID_CONTACT_DELETE}) Add(menu, id);
}

constexpr DWORD kStatusMenuHelpId = 208;
// Fills both the status submenu and the flat menu of mode -1 in ShowWindowMenu; the order here is
// the order on screen.
constexpr UINT kOwnerStatusCommands[] = {ID_STATUS_ONLINE,    ID_STATUS_FREE_FOR_CHAT, ID_STATUS_AWAY,
                                         ID_STATUS_NA,        ID_STATUS_OCCUPIED,      ID_STATUS_DND,
                                         ID_STATUS_INVISIBLE, ID_STATUS_OFFLINE};

// Open, minimise while the main window shows, stop floating from the
// owner's floating window, a separator.
void AddWindowItems(CMenu* menu, int mode) {
  Plain(menu, ID_OPEN_CONTACT_LIST);
  if (mainwnd::IsVisible()) Plain(menu, ID_MINIMIZE);
  if (mode == 0) Plain(menu, ID_STOP_FLOATING);
  menu->AppendMenu(MF_SEPARATOR);
}

// The waiting event is the default when there is one, else the first item.
void AddWaitingEvent(CMenu* menu) {
  if (HasUnreadEvents()) {
    menu->AppendMenu(MF_SEPARATOR);
    Plain(menu, ID_RECEIVE_WAITING_EVENT);
    // FALSE makes the first argument a command id. In the other branch TRUE makes it a position,
    // so 0 there means the first item.
    menu->SetDefaultItem(ID_RECEIVE_WAITING_EVENT, FALSE);
  } else {
    menu->SetDefaultItem(0, TRUE);
  }
}


// The final 0 is fromFloating, which selects the list's form with rename and delete.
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

// Sending a message becomes the default only when nothing is unread, which keeps the one set by
// AddUnread. The leading separator appears for an unread event or a number from 1002 up. History
// is added even when nothing is stored, and is then greyed.
void AppendHistoryItems(BCOwnerDrawMenu* menu, BCContact* contact) {
  const bool unread = contact->HasUnreadEvents();
  if (contact->m_number > kLowestRealNumber + 1 || unread) AppendSeparator(menu);
  if (!unread) menu->m_defaultItem = ID_CONTACT_MESSAGE;
  Add(menu, ID_CONTACT_HISTORY);
  if (!contact->HasStoredEvents()) Grey(menu, ID_CONTACT_HISTORY);
  AppendSeparator(menu);
}

void LoadMailMenu(CMenu* menu, BCContact* contact) {
  if (!menu->LoadMenu(IDR_MAIL_MENU)) return;
  // The popup the callers show carries the help id too, as that is the
  // menu a help request names.
  SetMenuContextHelpId(*menu, ID_CONTACT_EMAIL);
  if (CMenu* popup = menu->GetSubMenu(0)) SetMenuContextHelpId(*popup, ID_CONTACT_EMAIL);
  // Only these two commands depend on the contact's address; the rest of the popup stays as
  // loaded.
  if (!HasText(contact->m_email)) {
    Grey(menu, ID_SEND_EMAIL_WITH_NOTICE);
    Grey(menu, ID_SEND_EMAIL);
  }
}

void BuildContactOptionsMenu(CMenu* menu, BCContact* contact) {
  // The popup's items are copied into menu itself, so the callers attach it directly rather than
  // through FirstPopup. If the copy fails, none of the steps below run.
  if (!CopyFirstPopup(menu, IDR_CONTACT_MENU)) return;
  SetMenuContextHelpId(*menu, 0);
  BCOwner* owner = g_CurrentOwner;
  // Pairs each option's command with its present state. The last two rows need a current owner and
  // read as off without one.
  const struct {
    UINT id;
    bool on;
  } checks[] = {
      {ID_ONLINE_ALERT, contact->ShouldAlertOnline(1) != 0},
      {ID_AUTO_ACCEPT_CHAT, contact->m_autoAcceptChat != 0},
      {ID_AUTO_ADD_URL, contact->m_autoAddUrl != 0},
      {ID_AUTO_RECEIVE_FILE, contact->m_autoReceiveFile != 0},
      {ID_AWAY_TO_USER, contact->m_awayToUser != 0},
      {ID_CONTACT_LIST_POPUP, contact->m_contactListPopup != 0},
      {ID_ACCEPT_IN_DND, contact->m_acceptInDnd != 0},
      {ID_ACCEPT_IN_OCCUPIED, contact->m_acceptInOccupied != 0},
      {ID_ACCEPT_IN_NA, contact->m_acceptInNa != 0},
      {ID_ACCEPT_IN_AWAY, contact->m_acceptInAway != 0},
      {ID_INVISIBLE_TO_USER, owner && owner->IsInInvisibleList(contact->m_number)},
      {ID_VISIBLE_TO_USER, owner && owner->IsInVisibleList(contact->m_number)},
  };
  for (const auto& check : checks) {
    // Marks are only ever set here, so an option that is off keeps the state it has in the
    // resource.
    if (check.on) menu->CheckMenuItem(check.id, MF_BYCOMMAND | MF_CHECKED);
  }
  const struct {
    UINT heading, before;
  } headings[] = {{ID_AUTOMATIC_HEADING, ID_AUTO_ACCEPT_CHAT},
                  {ID_ACCEPT_HEADING, ID_ACCEPT_IN_DND},
                  {ID_ONLINE_STATUS_HEADING, ID_AWAY_TO_USER}};
  // MF_BYCOMMAND places a heading directly before the named item wherever it stands, so one
  // insertion does not upset the next. GetMenuState gives -1 when that item is not in the menu,
  // and the heading is then left out.
  for (const auto& h : headings) {
    if (BCMenuItem* record = FindMenuItem(static_cast<int>(h.heading))) {
      if (menu->GetMenuState(h.before, MF_BYCOMMAND) != static_cast<UINT>(-1))
        InsertOwnerDrawItem(menu, h.before, MF_BYCOMMAND, h.heading, record);
    }
  }
  // Position 0 puts this heading above everything else in the menu.
  if (BCMenuItem* record = FindMenuItem(ID_USER_ALERTS_HEADING))
    InsertOwnerDrawItem(menu, 0, MF_BYPOSITION, ID_USER_ALERTS_HEADING, record);
  Grey(menu, ID_ACCESS_FILE_SERVER);
}

void ShowContactMenu(CWnd* window, int x, int y, BCContact* contact, int fromFloating) {
  if (!contact) return;
  const int kind = contact->GetListKind();
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  // Kind 5 is tracked without items and does not use up one of the counted openings.
  if (kind != 5) {
    // The count rises on opening, even if the user then chooses nothing; the result is needed only
    // after the builder has run, since the command goes last.
    const bool ending = RaiseNoviceCounter();
    ContactSubmenus sub;
    LoadMailMenu(&sub.mail, contact);
    BuildPhoneMenu(&sub.phone, contact);
    // These two need an empty popup before BuildExternalAppsMenu fills them, whereas the mail and
    // options menus come from resources.
    sub.installedApps.CreatePopupMenu();
    sub.otherApps.CreatePopupMenu();
    BuildExternalAppsMenu(&sub.installedApps, &sub.otherApps);
    SetMenuContextHelpId(sub.installedApps, kExternalAppsHelpId);
    BuildContactOptionsMenu(&sub.options, contact);
    // A kind without a case adds nothing, so its menu holds at most the simple-mode ending.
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
    if (ending) AddNoviceEnding(&menu, ID_ROW_SIMPLE_MODE);
    Track(&menu, window, x, y);
    return;
  }
  Track(&menu, window, x, y);
}

// Leaves the counter alone: the advanced-mode command ends the menu of every kind except 5. No
// ContactSubmenus is needed, since none of the builders used here attaches a submenu.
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
    // Kind 4 keeps only delete and rename; the add command, its default and the mail popup belong
    // to the full menu.
    case 4:
      Add(&menu, ID_CONTACT_DELETE);
      Add(&menu, ID_CONTACT_RENAME);
      break;
    case 6: OwnerItems(&menu, contact, false); break;
    case 8: PseudoContactItems(&menu, contact, false); break;
    default: break;
  }
  if (kind != 5) AddNoviceEnding(&menu, ID_ROW_ADVANCED_MODE);
  Track(&menu, window, x, y);
}

// Mode -1 gives a flat menu of the partner search and status commands. Other modes put the
// statuses and the windows into submenus; 0 adds the stop-floating command, and 1 is passed to
// AddWindowsAndEvents as a flag. All the menus are locals, so they last until TrackPlain returns.
void ShowWindowMenu(CWnd* window, int x, int y, int mode) {
  BCOwnerDrawMenu menu;
  BCOwnerDrawMenu status;
  BCOwnerDrawMenu windows;
  menu.CreatePopupMenu();
  if (mode == -1) {
    Add(&menu, ID_RANDOM_CHAT_PREFS);
    Heading(&menu, ID_ONLINE_STATUS_HEADING);
    for (UINT id : kOwnerStatusCommands) Add(&menu, id);
    TrackPlain(&menu, window, x, y);
    return;
  }
  status.CreatePopupMenu();
  windows.CreatePopupMenu();
  AddWindowItems(&menu, mode);
  Plain(&menu, ID_CHECK_MAIL_ITEM);
  for (UINT id : kOwnerStatusCommands) Add(&status, id);
  SetMenuContextHelpId(status, kStatusMenuHelpId);
  PlainPopup(&menu, &status, "Mode");
  AddWindowsAndEvents(&windows, mode == 1);
  PlainPopup(&menu, &windows, "Windows/Events");
  AddWaitingEvent(&menu);
  TrackPlain(&menu, window, x, y);
}

// Follows the frame of ShowWindowMenu but offers only online and offline, without the mail check
// and the windows submenu. Mode -1 is again the flat form.
void ShowStatusMenu(CWnd* window, int x, int y, int mode) {
  BCOwnerDrawMenu menu;
  BCOwnerDrawMenu status;
  menu.CreatePopupMenu();
  if (mode == -1) {
    Add(&menu, ID_STATUS_ONLINE);
    Add(&menu, ID_STATUS_OFFLINE);
    TrackPlain(&menu, window, x, y);
    return;
  }
  status.CreatePopupMenu();
  AddWindowItems(&menu, mode);
  Add(&status, ID_STATUS_ONLINE);
  Add(&status, ID_STATUS_OFFLINE);
  SetMenuContextHelpId(status, kStatusMenuHelpId);
  PlainPopup(&menu, &status, "Online Status");
  AddWaitingEvent(&menu);
  TrackPlain(&menu, window, x, y);
}

// The contact list receives OpenRowMenu, which picks the full or novice menu by its flag; the
// floating windows receive three entry points as function pointers. ShowStatusMenu is not
// registered here.
void InstallPopupMenus() {
  SetRowMenuOpener(OpenRowMenu);
  BCFloatingMenus menus;
  menus.ShowWindowMenu = ShowWindowMenu;
  menus.ShowContactMenu = ShowContactMenu;
  menus.ShowNoviceContactMenu = ShowNoviceContactMenu;
  SetFloatingMenus(menus);
}
