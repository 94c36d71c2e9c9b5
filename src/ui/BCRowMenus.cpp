// The menus of rows outside the contact lists: a chat participant, an
// event, a security list's number, a search result and the phone book's
// folders and entries; and the phone submenu they share with the contact
// menus.
#include <algorithm>
#include <cstdio>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCPhoneBookLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCReminder.h"
#include "resources/ids.h"
#include "ui/BCContactCommands.h"
#include "ui/BCMenuBuilding.h"
#include "ui/BCMenuItems.h"
#include "ui/BCOwnerDrawMenu.h"
#include "ui/BCPopupMenus.h"

namespace {

using namespace menus;

// The quick-dial popup is found by its zero-based place in the phone submenu, the fourth item, so
// moving it in the IDR_PHONE_MENU resource needs a new value here.
constexpr int kQuickDialPosition = 3;
// The dial commands hold 11 locations; another user sends the list, so
// it may be longer.
constexpr int kMaxQuickDialRows = static_cast<int>(kLastDialCommand - kFirstDialCommand) + 1;

bool OwnNumber(DWORD number) { return g_CurrentOwner && g_CurrentOwner->m_number == number; }

// Adding a user and adding him to the address book, each greyed when he is
// already there.
void AddUserItems(CMenu* menu, DWORD number) {
  Add(menu, ID_ADD_TO_CONTACT_LIST);
  // A user known only as KIND_NOT_IN_LIST can still be added here, while the address book item
  // below goes grey for a record of any kind.
  if (FindUserExceptKind(number, KIND_NOT_IN_LIST)) Grey(menu, ID_ADD_TO_CONTACT_LIST);
  Add(menu, ID_ROW_ADD_TO_ADDRESS_BOOK);
  if (FindAnyUser(number)) Grey(menu, ID_ROW_ADD_TO_ADDRESS_BOOK);
}

// The quick-dial rows: "name dial-text" per location, the current one
// checked; the popup greyed without locations.
void FillQuickDial(CMenu* phone, CMenu* quickDial, BCContact* contact) {
  // The row that came with the resource goes first, even when no location follows; row positions
  // then equal location indexes, on which the check mark below relies.
  quickDial->DeleteMenu(IDR_QUICK_DIAL_ROW, MF_BYCOMMAND);
  const BCPhoneLocationList& locations = contact->m_phoneLocations;
  // A list of 14 locations shows its first 11; the rest get no row.
  const int count = std::min(static_cast<int>(locations.GetCount()), kMaxQuickDialRows);
  if (count == 0) {
    phone->EnableMenuItem(kQuickDialPosition, MF_BYPOSITION | kGreyed);
    return;
  }
  for (int i = 0; i < count; ++i) {
    const BCPhoneLocation* location = locations.GetLocation(i);
    char dial[256] = "";
    // When no dial string can be built, the row still appears with the location's name alone.
    if (!BuildDialString(contact, i, dial)) dial[0] = 0;
    char caption[600];
    std::snprintf(caption, sizeof caption, "%s %s", location && location->m_location ? location->m_location : "",
                  dial);
    // The command carries the index: the row for location 2 gets kFirstDialCommand + 2, so a
    // handler can work back to the location.
    quickDial->AppendMenu(MF_STRING, kFirstDialCommand + static_cast<UINT>(i), caption);
  }
  // A negative index, or a current location past the last row, checks nothing.
  const int current = locations.CurrentIndex();
  if (current >= 0 && current < count)
    quickDial->CheckMenuItem(static_cast<UINT>(current), MF_BYPOSITION | MF_CHECKED);
}

// The list menus: the add side offers the list's add command (greyed
// when he is there already or is the owner), the list side its removal.
void ShowSecurityListMenu(CWnd* window, int x, int y, DWORD number, int addSide, UINT addId, UINT removeId,
                          bool listed) {
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  Add(&menu, addSide ? addId : removeId);
  Add(&menu, ID_CONTACT_DETAILS);
  // Only adding is ever greyed; on the list side the removal stays open and listed plays no part.
  if (addSide && (listed || OwnNumber(number))) Grey(&menu, addId);
  TrackPlain(&menu, window, x, y);
}

void AddCopy(CMenu* menu) { Plain(menu, ID_COPY); }

// The items of an event by its type; false for a type (or a file request
// without its folder) that opens no menu.
bool AddEventItems(CMenu* menu, BCEventRecord* event) {
  switch (event->m_kind) {
    case EVT_MESSAGE:
      if (event->m_direction == EVENT_DIR_RECEIVED) Add(menu, ID_REPLY);
      if (event->m_direction == EVENT_DIR_RECEIVED || event->m_direction == EVENT_DIR_SENT) {
        Add(menu, ID_REPLY_TO_ALL);
        AppendSeparator(menu);
        AddCopy(menu);
      }
      return true;
    case EVT_FILE_REQUEST: {
      // The cast gives null when the record is not a BCFileRequestEvent despite its type value,
      // and that is treated like a missing folder: no menu.
      const auto* request = dynamic_cast<BCFileRequestEvent*>(event);
      if (!request || !HasText(request->m_saveFolder)) return false;
      Add(menu, ID_SHOW_SAVED_DIRECTORY);
      return true;
    }
    case EVT_URL:
      Add(menu, ID_VIEW_URL);
      // Without a browser the address cannot be viewed but can still be bookmarked.
      if (!HasBrowser()) Grey(menu, ID_VIEW_URL);
      Add(menu, ID_ADD_TO_BOOKMARK);
      return true;
    case EVT_AUTH_REQUEST:
    // Both events name a user by m_number, so they offer the same two items as a search result's
    // row.
    case EVT_ADDED_YOU: AddUserItems(menu, event->m_number); return true;
    case EVT_PAGER_MESSAGE:
    case EVT_POSTRUNE_MESSAGE: AddCopy(menu); return true;
    default: return false;
  }
}

}  // namespace

void BuildPhoneMenu(CMenu* menu, BCContact* contact) {
  if (!menu->LoadMenu(IDR_PHONE_MENU)) return;
  CMenu* phone = menu->GetSubMenu(0);
  // Each step down may give null; without a contact the popup keeps the rows of the resource.
  CMenu* quickDial = phone ? phone->GetSubMenu(kQuickDialPosition) : nullptr;
  if (quickDial && contact) FillQuickDial(phone, quickDial, contact);
}

void ShowParticipantMenu(CWnd* window, int x, int y, BCContact* record) {
  if (!record) return;
  BCOwnerDrawMenu phone, installedApps, otherApps, menu;
  BuildPhoneMenu(&phone, record);
  installedApps.CreatePopupMenu();
  otherApps.CreatePopupMenu();
  BuildExternalAppsMenu(&installedApps, &otherApps);
  SetMenuContextHelpId(installedApps, kExternalAppsHelpId);
  menu.CreatePopupMenu();
  // Here the item is left out for a listed user, where AddUserItems would grey it.
  if (!FindUserExceptKind(record->m_number, KIND_NOT_IN_LIST)) Add(&menu, ID_ADD_TO_CONTACT_LIST);
  Heading(&menu, ID_SEND_HEADING);
  for (UINT id : {ID_CONTACT_MESSAGE, ID_CONTACT_FILE, ID_CONTACT_URL, ID_CONTACT_CONTACTS}) Add(&menu, id);
  Heading(&menu, ID_INVITE_HEADING);
  Add(&menu, ID_CONTACT_CHAT);
  Popup(&menu, ID_CONTACT_PHONE, FirstPopup(&phone));
  Popup(&menu, ID_CONTACT_EXTERNAL_APPS, &installedApps);
  AppendSeparator(&menu);
  Add(&menu, ID_CONTACT_EMAIL);
  // Greying works on an item already in the menu, so it follows the Add; GreyHomePage below comes
  // after its item for the same reason.
  if (!HasText(record->m_email)) Grey(&menu, ID_CONTACT_EMAIL);
  AppendSeparator(&menu);
  Add(&menu, ID_CONTACT_HOME_PAGE);
  Add(&menu, ID_CONTACT_DETAILS);
  GreyHomePage(&menu, record);
  Track(&menu, window, x, y);
}

void ShowEventPopupMenu(CWnd* window, int x, int y, BCEventRecord* event) {
  if (!event) return;
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  // The reminder flag is tested before the type, so an event that carries it never reaches
  // AddEventItems.
  if (event->m_reminderFlag) {
    Add(&menu, ID_REMIND_NOW);
    // The reminder is looked up by the event's time in seconds; when g_Reminders has none for that
    // time, the item goes grey.
    if (!g_Reminders.FindByTime(event->m_time.GetSeconds())) Grey(&menu, ID_REMIND_NOW);
  } else if (!AddEventItems(&menu, event)) {
    return;
  }
  TrackPlain(&menu, window, x, y);
}

void ShowIgnoreListMenu(CWnd* window, int x, int y, DWORD number, int addSide) {
  // The ignore check does not go through g_CurrentOwner here, unlike those of the invisible and
  // visible lists.
  ShowSecurityListMenu(window, x, y, number, addSide, ID_ADD_TO_IGNORE_LIST, ID_TAKE_OFF_IGNORE_LIST,
                       IsIgnored(number));
}

void ShowInvisibleListMenu(CWnd* window, int x, int y, DWORD number, int addSide) {
  // Without a current owner the number counts as not listed, so adding stays open.
  const bool listed = g_CurrentOwner && g_CurrentOwner->IsInInvisibleList(number);
  ShowSecurityListMenu(window, x, y, number, addSide, ID_ADD_TO_INVISIBLE_LIST, ID_TAKE_OFF_INVISIBLE_LIST, listed);
}

void ShowVisibleListMenu(CWnd* window, int x, int y, DWORD number, int addSide) {
  const bool listed = g_CurrentOwner && g_CurrentOwner->IsInVisibleList(number);
  ShowSecurityListMenu(window, x, y, number, addSide, ID_ADD_TO_VISIBLE_LIST, ID_TAKE_OFF_VISIBLE_LIST, listed);
}

void ShowAddressBookRowMenu(CWnd* window, int x, int y, DWORD number) {
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  AddUserItems(&menu, number);
  Add(&menu, ID_CONTACT_DETAILS);
  Add(&menu, ID_CONTACT_MESSAGE);
  // The owner's own number can be looked at but not written to.
  if (OwnNumber(number)) Grey(&menu, ID_CONTACT_MESSAGE);
  TrackPlain(&menu, window, x, y);
}

void ShowPhoneBookFolderMenu(CWnd* window, int x, int y, int mayDelete) {
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  Add(&menu, ID_NEW_FOLDER);
  AppendSeparator(&menu);
  Add(&menu, ID_CONTACT_RENAME);
  Add(&menu, ID_CONTACT_DELETE);
  if (!mayDelete) Grey(&menu, ID_CONTACT_DELETE);
  Track(&menu, window, x, y);
}

void ShowPhoneBookEntryMenu(CWnd* window, int x, int y, BCContact* contact) {
  if (!contact) return;
  BCOwnerDrawMenu mail, menu;
  // The mail menu must live until Track returns, since its first popup hangs in the menu shown.
  LoadMailMenu(&mail, contact);
  menu.CreatePopupMenu();
  // An entry of another kind gets neither the add item nor the separator under it, so its menu
  // starts with the new folder item.
  if (contact->GetListKind() == KIND_ADDRESS_BOOK) {
    Add(&menu, ID_ADD_TO_CONTACT_LIST);
    AppendSeparator(&menu);
  }
  Add(&menu, ID_NEW_FOLDER);
  AppendSeparator(&menu);
  Popup(&menu, ID_CONTACT_EMAIL, FirstPopup(&mail));
  AppendSeparator(&menu);
  for (UINT id : {ID_CONTACT_HOME_PAGE, ID_CONTACT_RENAME, ID_CONTACT_DELETE}) Add(&menu, id);
  GreyHomePage(&menu, contact);
  Track(&menu, window, x, y);
}
