#pragma once
// BCOwnerDrawMenu: a popup menu of owner-drawn items whose records
// (BCMenuItem) measure and draw them. It adds up the heights it measures,
// so when it draws it knows its full height (for the side strip), and it
// draws its default item bold. Builders keep one on the stack for one
// TrackPopupMenu; it destroys its menu handle, never the records.
//
// Measure requests of owner-drawn popup items carry the submenu's handle
// instead of a command id, so the window that owns a tracking hands them
// to MeasureMenuItemRequest, which finds the menu that holds the submenu
// from g_TrackedMenu (set by the builder around TrackPopupMenu).
#include <cstdint>

#include "platform/afx/AfxMenu.h"

class BCMenuItem;

class BCOwnerDrawMenu : public CMenu {
 public:
  BCOwnerDrawMenu() = default;
  ~BCOwnerDrawMenu() override;

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;

  // The command whose caption is drawn bold (0: none).
  std::int32_t m_defaultItem = 0;
  std::int32_t m_heightSum = 0;
};

extern BCOwnerDrawMenu* g_TrackedMenu;

void AppendOwnerDrawItem(CMenu* menu, UINT commandId, BCMenuItem* record);
void AppendMenuHeading(CMenu* menu, UINT commandId, BCMenuItem* record);
// flags: MF_BYPOSITION or MF_BYCOMMAND; the item is owner-drawn and disabled.
void InsertOwnerDrawItem(CMenu* menu, UINT position, UINT flags, UINT commandId, BCMenuItem* record);
void AppendOwnerDrawPopup(CMenu* menu, BCMenuItem* record, CMenu* submenu);
void InsertSeparator(CMenu* menu, UINT position, UINT flags);
void AppendSeparator(CMenu* menu);

// The menu that holds the submenu as one of its items, searched depth
// first, or null.
CMenu* FindMenuParent(CMenu* menu, HMENU submenu);
CMenu* FindTrackedMenuParent(HMENU submenu);

// A window's WM_MEASUREITEM for menus: a popup item goes to the tracked
// menu that holds it, anything else to the class library's dispatch.
BOOL MeasureMenuItemRequest(LPMEASUREITEMSTRUCT item);
