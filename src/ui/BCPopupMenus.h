#pragma once
// The popup menus, built afresh from the owner-drawn item records each
// time one opens and tracked at a screen point for a window, which then
// receives the chosen command as WM_COMMAND. InstallPopupMenus hands the
// contact and window menus to the contact lists and the floating windows.
#include "platform/afx/AfxMenu.h"
#include "platform/afx/AfxWnd.h"

class BCContact;
class BCEventRecord;
class BCOwnerDrawMenu;

// The full and the short (simple mode) menu of a contact; fromFloating is
// 1 when the contact's floating window opened it.
void ShowContactMenu(CWnd* window, int x, int y, BCContact* contact, int fromFloating);
void ShowNoviceContactMenu(CWnd* window, int x, int y, BCContact* contact, int fromFloating);

// The owner's window menu and its simple-mode form: mode 1 from the tray,
// 0 from the owner's floating window, -1 from the status button.
void ShowWindowMenu(CWnd* window, int x, int y, int mode);
void ShowStatusMenu(CWnd* window, int x, int y, int mode);

// The main menu at the menu button, in its simple and advanced forms.
void ShowSimpleMainMenu(CWnd* window, int x, int y);
void ShowAdvancedMainMenu(CWnd* window, int x, int y);

// Submenu builders for a contact.
void AppendHistoryItems(BCOwnerDrawMenu* menu, BCContact* contact);
void LoadMailMenu(CMenu* menu, BCContact* contact);
void BuildContactOptionsMenu(CMenu* menu, BCContact* contact);
// The phone submenu (its first popup) with a quick-dial row per phone
// location of the contact, at most 11 (commands kFirstDialCommand to kLastDialCommand).
void BuildPhoneMenu(CMenu* menu, BCContact* contact);
// The help submenu, a new popup.
void BuildHelpMenu(CMenu* menu);
// The local owners by name, switch commands ID_FIRST_SWITCH_OWNER + i and
// unregister commands ID_FIRST_UNREGISTER_OWNER + i, the current owner
// checked; at most 101 owners, so the two ranges never meet.
void BuildOwnerMenus(CMenu* switchMenu, CMenu* unregisterMenu);

// A chat participant's menu, for the window that keeps his record.
void ShowParticipantMenu(CWnd* window, int x, int y, BCContact* record);
// An event's row in the event lists; some events open no menu.
void ShowEventPopupMenu(CWnd* window, int x, int y, BCEventRecord* event);
// A row of the security lists: addSide 1 on the list of users to add,
// else on the list itself.
void ShowIgnoreListMenu(CWnd* window, int x, int y, DWORD number, int addSide);
void ShowInvisibleListMenu(CWnd* window, int x, int y, DWORD number, int addSide);
void ShowVisibleListMenu(CWnd* window, int x, int y, DWORD number, int addSide);
// A row of the search results.
void ShowAddressBookRowMenu(CWnd* window, int x, int y, DWORD number);
// The phone book tree: a folder (deleting it only when allowed) and an
// entry.
void ShowPhoneBookFolderMenu(CWnd* window, int x, int y, int mayDelete);
void ShowPhoneBookEntryMenu(CWnd* window, int x, int y, BCContact* contact);

void InstallPopupMenus();
