#pragma once
// The table of menu item records, made once at start-up and kept for the
// program's life, keyed by command id (a command's caption is the string
// of the same id), and the records of the owner's external applications
// with their submenu (commands kFirstExternalAppCommand + i).
// User-interface thread only.
#include "data/BCPtrVector.h"
#include "platform/afx/AfxGdi.h"
#include "platform/afx/AfxMenu.h"

class BCMenuItem;
class BCIconMenuItem;

// Both tables own their records; null entries are skipped by the lookups.
extern BCPtrVector g_MenuItems;
extern BCPtrVector g_ExternalAppMenuItems;
// The side strip's bitmap (resource 157).
extern CBitmap g_MenuSideBitmap;

// The commands of the owner's external applications: 33138 + i, for at
// most kMaxExternalAppItems applications (the range the windows bind).
constexpr UINT kFirstExternalAppCommand = 33138;
constexpr int kMaxExternalAppItems = 201;
// Rows of the strip shown in a menu no taller than the bitmap.
constexpr int kSideStripShownHeight = 114;

// After the shared drawing objects exist: builds the table.
void InitMenuItems();
void BuildMenuItems();
// At exit: frees both tables.
void FreeMenuItems();
// Deletes every record of a table, last first.
void DeleteMenuItems(BCPtrVector* items);

BCMenuItem* FindMenuItem(int commandId);
BCIconMenuItem* FindExternalAppMenuItem(int commandId);
// The size of a command's record (0 for an id the table lacks).
int GetMenuItemHeight(int commandId);
int GetMenuItemWidth(int commandId);

// Brings the external-application records up to the current owner's list
// and fills the menus: the applications with an icon into installed (with
// its headings and the popup of the others), the rest into other.
void BuildExternalAppsMenu(CMenu* installed, CMenu* other);
