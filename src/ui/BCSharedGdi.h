#pragma once
// The drawing objects every window shares: the shared image list (with its
// icons, core/BCSharedIcons.h), the list background brush, the normal,
// italic and header fonts, and the row heights of the contact lists. Made
// once at start-up on the user-interface thread and released at exit.
#include "core/BCSharedIcons.h"
#include "platform/afx/AfxGdi.h"

class BCListItem;

// Makes the image list and the brush (false when either fails), then the
// three fonts (a font that fails stays null) and the row heights.
BOOL CreateSharedGdi();
// Releases everything CreateSharedGdi made.
void DeleteSharedGdi();

// A new solid brush of that colour takes the old one's place; when it cannot
// be made the old one stays.
void SetSharedBrushColor(COLORREF color);
// The list background brush, or null before CreateSharedGdi.
CBrush* GetSharedBrush();

// The fonts, or null when they could not be made (text is then drawn with
// the device context's own font).
CFont* GetNormalFont();
CFont* GetItalicFont();
CFont* GetHeaderFont();

// The height of an item's row in a contact list: 17 for a separator,
// 20 for every other row.
int GetRowHeight(const BCListItem* item);
