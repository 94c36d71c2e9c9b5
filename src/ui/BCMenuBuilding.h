#pragma once
// The steps every popup-menu builder takes: owner-drawn items, headings and
// popups by command (from the item table), plain text items captioned by
// the string of their id, greying, copies of a menu resource's first
// popup, and the tracking itself.
#include "platform/afx/AfxMenu.h"
#include "platform/afx/AfxWnd.h"

class BCContact;
class BCOwnerDrawMenu;

namespace menus {

constexpr UINT kGreyed = MF_GRAYED | MF_DISABLED;
constexpr DWORD kExternalAppsHelpId = 34;

void Add(CMenu* menu, UINT id);
void Heading(CMenu* menu, UINT id);
void Popup(CMenu* menu, UINT id, CMenu* submenu);
void Grey(CMenu* menu, UINT id);
void Plain(CMenu* menu, UINT id, bool checked = false);
void PlainPopup(CMenu* menu, CMenu* submenu, const char* caption);

bool HasText(const char* text);
// His home page item is greyed without a page or without a browser.
void GreyHomePage(CMenu* menu, const BCContact* contact);

// A new popup with a plain copy (caption up to 99 characters and command)
// of every item of the resource's first popup.
bool CopyFirstPopup(CMenu* menu, UINT resource);

// The first popup of a loaded menu, or the menu itself.
CMenu* FirstPopup(CMenu* menu);

// The global alerts and windows items of the window menus; the owner's
// floating-window item ends them when asked.
void AddWindowsAndEvents(CMenu* menu, bool withFloating);

// Tracks the menu for the window, which gets the chosen command. A menu
// holding owner-drawn popups is the tracked menu while it is up.
void Track(BCOwnerDrawMenu* menu, CWnd* window, int x, int y);
void TrackPlain(CMenu* menu, CWnd* window, int x, int y);

}  // namespace menus
