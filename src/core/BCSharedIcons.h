#pragma once
// The shared image list: every window's small icons, 103 pictures of 16 x 16
// cut from bitmap 159, and the icons extracted from it. It lives here, the
// lowest layer that shows its pictures (the tray); the windows reach it
// through the same calls. Made once at start-up on the user-interface thread
// (CreateSharedGdi) and deleted at exit.
#include "platform/afx/AfxGdi.h"

constexpr int kSharedIconCount = 103;
constexpr int kSharedIconSize = 16;

// Picture numbers the program uses by number.
constexpr int ICON_CHAT = 0;
constexpr int ICON_FILE = 2;
constexpr int ICON_TAB_ALL = 20;
constexpr int ICON_TAB_ONLINE = 21;
constexpr int ICON_ONLINE = 23;
constexpr int ICON_AWAY = 24;
constexpr int ICON_OFFLINE = 25;
constexpr int ICON_MAIN = 26;
constexpr int ICON_BLINK_OFF = 34;
constexpr int ICON_REGISTER = 38;
constexpr int ICON_OCCUPIED = 59;
constexpr int ICON_INVISIBLE = 61;
constexpr int ICON_FREE_FOR_CHAT = 81;
constexpr int ICON_DND = 87;
constexpr int ICON_NA = 91;
// Overlays drawn over a contact's picture.
constexpr int ICON_OVERLAY_AWAY = 51;
constexpr int ICON_OVERLAY_OCCUPIED = 60;
constexpr int ICON_OVERLAY_INVISIBLE = 62;
constexpr int ICON_OVERLAY_ONLY_FROM_LIST = 70;
constexpr int ICON_OVERLAY_FREE_FOR_CHAT = 82;
constexpr int ICON_OVERLAY_DND = 88;
constexpr int ICON_OVERLAY_NA = 92;

// Makes the list from bitmap 159 (magenta is transparent, growth step 1);
// false when the bitmap is missing. A second call keeps the first list.
BOOL CreateSharedImageList();
// Destroys the list and every icon extracted from it.
void DeleteSharedImageList();
// The list, or null before CreateSharedImageList.
CImageList* GetSharedImageList();
// The icon of picture index (0 to 102), extracted on the first request and
// kept: later requests answer the same handle, which the caller must not
// destroy. Null for another index or while there is no list.
HICON GetSharedIcon(int index);
