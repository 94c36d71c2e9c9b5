#pragma once
// The contact menus, built afresh from the owner-drawn item records each
// time one opens and tracked at a screen point for a window, which then
// receives the chosen command as WM_COMMAND. InstallPopupMenus hands them
// to the contact lists and the floating windows.
#include "platform/afx/AfxMenu.h"
#include "platform/afx/AfxWnd.h"

class BCContact;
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

void InstallPopupMenus();
