/*
 * Makes the records behind the owner-drawn menu items, finds them by command id and fills the
 * menus of external applications. InitMenuItems calls BuildMenuItems, which turns kRows into
 * records in g_MenuItems and takes the web-link rows from the menu-data library.
 * BuildExternalAppsMenu brings g_ExternalAppMenuItems into line with the current owner's list
 * whenever it fills its two menus, and it looks up its headings in g_MenuItems, so InitMenuItems
 * has to run first. Records are handed the address of g_MenuSideBitmap or an image list, which is
 * why FreeMenuItems deletes the records before those drawing objects.
 */
#include "ui/BCMenuItems.h"

#include <cstring>
#include <new>

#include "core/BCSharedIcons.h"
#include "data/BCControllerState.h"
#include "data/BCListOfData.h"
#include "data/BCOwner.h"
#include "platform/res/WinResources.h"
#include "resources/ids.h"
#include "ui/BCMenuItem.h"
#include "ui/BCOwnerDrawMenu.h"
#include "ui/BCSharedGdi.h"

BCPtrVector g_MenuItems;
BCPtrVector g_ExternalAppMenuItems;
CBitmap g_MenuSideBitmap;

namespace {

enum class Kind { Icon, IconWithStrip, Heading, HeadingWithStrip, WebLinks };

struct Row {
  Kind kind;
  int id;
  // Index into the shared image list, used by the two icon kinds. The 0 in a heading row is
  // ignored by MakeRecord, whereas the 0 of ID_CONTACT_CHAT is a real index.
  int image;
};

// In menu order of the table; the web-link rows come from the menu-data
// library at their place.
constexpr Row kRows[] = {
    {Kind::Icon, ID_FLOAT_CONTACT, 21},
    {Kind::Icon, ID_FLOAT_MY_STATUS, 21},
    {Kind::Icon, ID_STOP_FLOATING_MY_STATUS, 10},
    {Kind::Icon, ID_STOP_FLOATING_CONTACT, 10},
    {Kind::Icon, ID_STOP_ALL_FLOATING, 17},
    {Kind::Icon, ID_CONTACT_RECEIVE_EVENT, 18},
    {Kind::Icon, ID_CONTACT_HISTORY, 19},
    {Kind::Icon, ID_CONTACT_MESSAGE, 1},
    {Kind::Icon, ID_CONTACT_URL, 3},
    {Kind::Icon, ID_ADD_TO_IGNORE_LIST, 65},
    {Kind::Icon, ID_TAKE_OFF_IGNORE_LIST, 66},
    {Kind::Icon, ID_ADD_TO_INVISIBLE_LIST, 65},
    {Kind::Icon, ID_TAKE_OFF_INVISIBLE_LIST, 66},
    {Kind::Icon, ID_ADD_TO_VISIBLE_LIST, 65},
    {Kind::Icon, ID_TAKE_OFF_VISIBLE_LIST, 66},
    {Kind::Icon, ID_READ_AWAY, 24},
    {Kind::Icon, ID_READ_NA, 91},
    {Kind::Icon, ID_READ_DND, 87},
    {Kind::Icon, ID_READ_OCCUPIED, 59},
    {Kind::Icon, ID_READ_FREE_FOR_CHAT, 81},
    {Kind::Icon, ID_VIEW_URL, 3},
    {Kind::Icon, ID_REPLY, 1},
    {Kind::Icon, ID_REPLY_TO_ALL, 1},
    {Kind::Icon, ID_ADD_TO_BOOKMARK, 3},
    {Kind::Icon, ID_ROW_SIMPLE_MODE, 94},
    {Kind::Icon, ID_ROW_ADVANCED_MODE, 93},
    {Kind::Icon, ID_NEW_FOLDER, 49},
    {Kind::Icon, ID_CONTACT_EMAIL, 5},
    {Kind::Icon, ID_CONTACT_HOME_PAGE, 6},
    {Kind::Icon, ID_CONTACT_FILE, 2},
    {Kind::Icon, ID_CONTACT_OPTIONS, 8},
    {Kind::Icon, ID_CONTACT_DETAILS, 7},
    {Kind::Icon, ID_CONTACT_EXTERNAL_APPS, 4},
    {Kind::Icon, ID_CONTACT_CONTACTS, 79},
    {Kind::Icon, ID_CONTACT_PHONE, 84},
    {Kind::Icon, ID_OTHER_APPS, 46},
    {Kind::Icon, ID_CONTACT_DELETE, 10},
    {Kind::Icon, ID_CONTACT_CHAT, 0},
    {Kind::Icon, ID_CONTACT_SEND_PROGRAM, 2},
    {Kind::Icon, ID_CONTACT_RENAME, 9},
    {Kind::Icon, ID_ADD_TO_ADDRESS_BOOK, 50},
    {Kind::Icon, ID_ROW_ADD_TO_ADDRESS_BOOK, 50},
    {Kind::Icon, ID_ADD_TO_CONTACT_LIST, 20},
    {Kind::Icon, ID_ASK_AUTHORIZATION_AGAIN, 12},

    {Kind::IconWithStrip, ID_CONNECT_ITEM, 15},
    {Kind::IconWithStrip, ID_SECURITY, 74},
    {Kind::IconWithStrip, ID_CONNECT, 15},
    {Kind::IconWithStrip, ID_DISCONNECT, 15},
    {Kind::IconWithStrip, ID_FIND_ADD_USERS, 13},
    {Kind::IconWithStrip, ID_ADVANCED_SEARCH, 22},
    {Kind::IconWithStrip, ID_ADDRESS_BOOK, 50},
    {Kind::IconWithStrip, ID_PREFERENCES, 14},
    {Kind::IconWithStrip, ID_MY_DETAILS, 16},

    {Kind::Icon, ID_GLOBAL_SEARCH, 13},
    {Kind::Icon, ID_RANDOM_CHAT_SEARCH, 78},
    {Kind::Icon, ID_OTHER_WEB_DIRECTORIES, 100},
    {Kind::Icon, ID_WEB_DIRECTORY_MAIN_PAGE, 101},
    {Kind::Icon, ID_WHITE_PAGES, 96},
    {Kind::Icon, ID_PUBLIC_CHAT_ROOMS, 97},
    {Kind::Icon, ID_USERS_LISTS, 79},
    {Kind::Icon, ID_OTHER_DIRECTORIES, 5},
    {Kind::Icon, ID_REMIND_NOW, 89},

    {Kind::IconWithStrip, ID_HELP_HEADING, 44},
    {Kind::IconWithStrip, ID_SLEEP_MODE, 43},
    {Kind::IconWithStrip, ID_EXIT, 17},

    {Kind::HeadingWithStrip, ID_PROGRAM_HEADING, 0},
    {Kind::HeadingWithStrip, ID_EXIT_HEADING, 0},
    {Kind::HeadingWithStrip, ID_SETTINGS_HEADING, 0},
    {Kind::HeadingWithStrip, ID_LINE_HEADING, 0},

    {Kind::Icon, ID_SHOW_SAVED_DIRECTORY, 2},
    {Kind::Icon, ID_RECEIVED_FILES, 2},
    {Kind::Icon, ID_OWNER_RECEIVE_EVENT, 18},
    {Kind::Icon, ID_OWNER_HISTORY, 19},
    {Kind::Icon, ID_OWNER_SEND_PROGRAM, 2},
    {Kind::Icon, ID_SEND_HOME_PAGE_ADDRESS, 57},
    {Kind::Icon, ID_RECEIVED_LINKS, 73},
    {Kind::Icon, ID_WEB_HOME_PAGE, 73},
    {Kind::Icon, ID_WEB_NEWS, 73},
    {Kind::Icon, ID_WEB_BULLETIN_BOARD, 73},
    {Kind::Icon, ID_WEB_NETWORK_STATUS, 73},

    {Kind::WebLinks, 0, 0},

    {Kind::Heading, ID_INSTALLED_APPS_HEADING, 0},
    {Kind::Heading, ID_OTHER_APPS_HEADING, 0},
    {Kind::Heading, ID_WEB_HEADING, 0},
    {Kind::Heading, ID_VIEW_HEADING, 0},
    {Kind::Heading, ID_SEND_HEADING, 0},
    {Kind::Heading, ID_INVITE_HEADING, 0},
    {Kind::Icon, ID_RANDOM_CHAT_INVITE, 78},
    {Kind::Heading, ID_PAGER_HEADING, 0},
    {Kind::Icon, ID_VIEW_MY_HOME_PAGE, 3},
    {Kind::Icon, ID_PAGER_HELP, 3},
    {Kind::Icon, ID_MAIL_GATEWAY_HELP, 3},
    {Kind::Heading, ID_GLOBAL_ALERTS_HEADING, 0},
    {Kind::Heading, ID_USER_ALERTS_HEADING, 0},
    {Kind::Heading, ID_AUTOMATIC_HEADING, 0},
    {Kind::Heading, ID_ACCEPT_HEADING, 0},
    {Kind::Heading, ID_ONLINE_STATUS_HEADING, 0},
    {Kind::Heading, ID_WINDOWS_HEADING, 0},
    {Kind::Heading, ID_STATUS_HEADING, 0},
    {Kind::Icon, ID_RANDOM_CHAT_ITEM, 78},
    {Kind::Heading, ID_WEB_HELP_HEADING, 0},
    {Kind::Icon, ID_STATUS_AWAY, 24},
    {Kind::Icon, ID_STATUS_OCCUPIED, 59},
    {Kind::Icon, ID_STATUS_NA, 91},
    {Kind::Icon, ID_STATUS_FREE_FOR_CHAT, 81},
    {Kind::Icon, ID_STATUS_INVISIBLE, 61},
    {Kind::Icon, ID_STATUS_DND, 87},
    {Kind::Icon, ID_STATUS_OFFLINE, 25},
    {Kind::Icon, ID_STATUS_ONLINE, 23},
    {Kind::Heading, ID_COMPUTER_HEADING, 0},
    {Kind::Heading, ID_NETWORK_HEADING, 0},
    {Kind::Heading, ID_MY_DETAILS_HEADING, 0},
    {Kind::IconWithStrip, ID_SIMPLE_MODE, 94},
    {Kind::IconWithStrip, ID_ADVANCED_MODE, 93},
    {Kind::Icon, ID_RANDOM_CHAT_PREFS, 78},
    {Kind::IconWithStrip, ID_WINDOWS_AND_EVENTS, 95},
};

// Gives a null pointer when memory runs out; BuildMenuItems adds it to the table all the same, and
// FindIn steps over it. The caption is looked up under the command's own id, so a new row in kRows
// also needs a string resource with that id.
BCMenuItem* MakeRecord(const Row& row) {
  const char* text = platform::FindString(static_cast<UINT>(row.id));
  CImageList* images = GetSharedImageList();
  switch (row.kind) {
    case Kind::Icon: return new (std::nothrow) BCIconMenuItem(row.id, text, images, row.image);
    case Kind::IconWithStrip:
      return new (std::nothrow)
          BCIconMenuItem(row.id, text, images, row.image, &g_MenuSideBitmap, kSideStripShownHeight);
    case Kind::Heading: return new (std::nothrow) BCMenuItem(row.id, text);
    case Kind::HeadingWithStrip:
      return new (std::nothrow) BCMenuItem(row.id, text, &g_MenuSideBitmap, kSideStripShownHeight);
    // BuildMenuItems sends this kind to AddWebLinkRows, because the row stands for several records
    // and not for one.
    case Kind::WebLinks: break;
  }
  return nullptr;
}

// The rows of the menu-data library, built while it is the source of
// resources.
void AddWebLinkRows() {
  const char* caption = BCMenuConectedToURL::GetSeperatorName();
  BCLibraryResources library;
  g_MenuItems.Add(new (std::nothrow) BCMenuItem(static_cast<int>(GetMenuSystemSeperator()), caption));
  // The images have to be loaded before the loop below, which hands the image list to the records
  // it makes.
  BCMenuSystemIconsLoad::LoadImages();
  // Both ends of the id range belong to it, hence the + 1: ids 500 to 509 would give room for 10
  // rows. The loop stops there even if the library reports more menus, so no row takes an id past
  // the end. Menu i gets the id start + i and image i.
  const int room = static_cast<int>(GetMenuSystemEnd() - GetMenuSystemStart()) + 1;
  const int n = BCMenuConectedToURL::GetNumberOfMenus();
  for (int i = 0; i < n && i < room; ++i)
    g_MenuItems.Add(new (std::nothrow) BCIconMenuItem(static_cast<int>(GetMenuSystemStart()) + i,
                                                      BCMenuConectedToURL::GetMenuURLName(i), GetiIconsImageList(), i));
}

BCMenuItem* FindIn(const BCPtrVector& table, int commandId) {
  for (std::int32_t i = 0; i < table.GetCount(); ++i) {
    auto* record = static_cast<BCMenuItem*>(table.GetAt(i));
    if (record && record->m_commandId == commandId) return record;
  }
  return nullptr;
}

// The entry leaves the table before its record is deleted, so the table never holds a pointer to a
// deleted record. A null entry can be removed this way too, since delete does nothing on null.
void DeleteExternalAppRecord(std::int32_t index) { delete static_cast<BCMenuItem*>(g_ExternalAppMenuItems.RemoveAt(index)); }

void DeleteExternalAppRecord(BCMenuItem* record) {
  // Stops at the first match, because the removal changes the count and positions this loop runs
  // over.
  for (std::int32_t i = 0; i < g_ExternalAppMenuItems.GetCount(); ++i)
    if (g_ExternalAppMenuItems.GetAt(i) == record) return DeleteExternalAppRecord(i);
}

// A null text counts as empty, so a record and an application that both lack a name compare equal.
bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// The record of application i, kept while its name and icon are unchanged.
BCIconMenuItem* ExternalAppRecord(const BCExternalApp* app, int commandId) {
  BCIconMenuItem* record = FindExternalAppMenuItem(commandId);
  // Icons are compared by handle and not by picture, so a new handle leads to a new record even
  // when the image looks the same.
  if (record && SameText(record->m_text, app->m_name) && record->m_icon == app->m_icon) return record;
  HICON icon = app->m_icon;
  if (record) {
    // The old record has to go before the new one is added. FindIn returns the first record with
    // an id, so a leftover would hide its replacement.
    DeleteExternalAppRecord(record);
    if (!app->IsAvailable()) icon = nullptr;
  }
  record = new (std::nothrow) BCIconMenuItem(commandId, app->m_name, icon);
  // After a failed allocation this adds a null entry. BuildExternalAppsMenu then leaves the
  // application out, and its closing loop removes the entry.
  g_ExternalAppMenuItems.Add(record);
  return record;
}

}  // namespace

void DeleteMenuItems(BCPtrVector* items) { items->DeleteAll<BCMenuItem>(); }

void BuildMenuItems() {
  // Releases the bitmap of an earlier build, so that the object is free to take the new handle.
  g_MenuSideBitmap.DeleteObject();
  g_MenuSideBitmap.LoadBitmap(IDB_MENU_STRIP);
  SetMenuHeaderFont(GetHeaderFont());
  // Records are appended in the order of kRows and g_MenuItems is not emptied here, so it has to
  // be empty beforehand for each command to have one record.
  for (const Row& row : kRows) {
    if (row.kind == Kind::WebLinks) AddWebLinkRows();
    else g_MenuItems.Add(MakeRecord(row));
  }
}

void InitMenuItems() {
  BuildMenuItems();
  g_TrackedMenu = nullptr;
}

void FreeMenuItems() {
  DeleteMenuItems(&g_MenuItems);
  DeleteMenuItems(&g_ExternalAppMenuItems);
  BCMenuSystemIconsLoad::FreeImages();
  g_MenuSideBitmap.DeleteObject();
  SetMenuHeaderFont(nullptr);
}

BCMenuItem* FindMenuItem(int commandId) { return FindIn(g_MenuItems, commandId); }

BCIconMenuItem* FindExternalAppMenuItem(int commandId) {
  // The downcast relies on this table holding nothing but BCIconMenuItem records, which is what
  // ExternalAppRecord puts in.
  return static_cast<BCIconMenuItem*>(FindIn(g_ExternalAppMenuItems, commandId));
}

int GetMenuItemHeight(int commandId) {
  // Searches g_MenuItems only; the records of external applications are in the other table and are
  // not measured here.
  BCMenuItem* record = FindMenuItem(commandId);
  return record ? record->GetHeight() : 0;
}

int GetMenuItemWidth(int commandId) {
  BCMenuItem* record = FindMenuItem(commandId);
  return record ? record->GetWidth() : 0;
}

void BuildExternalAppsMenu(CMenu* installed, CMenu* other) {
  // Without a current owner the count stays 0: no application is listed, and the loop further down
  // deletes all the application records.
  const BCExternalAppList* apps = g_CurrentOwner ? &g_CurrentOwner->m_externalApps : nullptr;
  int listed = apps ? apps->GetCount() : 0;
  // The cap keeps the commands inside the bound range: 201 applications take 33138 to 33338.
  if (listed > kMaxExternalAppItems) listed = kMaxExternalAppItems;
  for (int i = 0; i < listed; ++i) {
    const BCExternalApp* app = apps->GetApp(i);
    if (!app) continue;
    BCIconMenuItem* record = ExternalAppRecord(app, static_cast<int>(kFirstExternalAppCommand) + i);
    if (!record) continue;
    // The record's icon decides and not the application's, since ExternalAppRecord may have made
    // the record without one.
    AppendOwnerDrawItem(record->m_icon ? installed : other, static_cast<UINT>(record->m_commandId), record);
  }
  // The first command past the listed ones. With 3 applications it is 33141, so 33138 to 33140
  // stay and records left from a longer list go.
  const int beyond = static_cast<int>(kFirstExternalAppCommand) + listed;
  // Runs from the end so that removing entry i does not shift the entries still to be visited.
  for (std::int32_t i = g_ExternalAppMenuItems.GetCount() - 1; i >= 0; --i) {
    auto* record = static_cast<BCMenuItem*>(g_ExternalAppMenuItems.GetAt(i));
    if (!record || record->m_commandId >= beyond) DeleteExternalAppRecord(i);
  }
  // The heading is inserted at position 0 after the applications, since only now is it known
  // whether there is anything to put it over.
  if (installed->GetMenuItemCount() > 0)
    InsertOwnerDrawItem(installed, 0, MF_BYPOSITION, ID_INSTALLED_APPS_HEADING,
                        FindMenuItem(ID_INSTALLED_APPS_HEADING));
  AppendMenuHeading(installed, ID_OTHER_APPS_HEADING, FindMenuItem(ID_OTHER_APPS_HEADING));
  AppendOwnerDrawPopup(installed, FindMenuItem(ID_OTHER_APPS), other);
}
