#pragma once
// Draws one row of a contact list: a group heading, a button row or a
// contact with his event or status picture and his name. The row is drawn
// into a memory bitmap and copied to the target in one block.
#include "platform/wm/WinOwnerDraw.h"

// item->itemData is the row's BCRowEntry; the logged-in owner (if any)
// gives the colours, his status and his lists.
void DrawContactItem(HDC dc, const DRAWITEMSTRUCT* item);

// The status overlay of a contact's picture: the first of do-not-disturb,
// occupied, N/A, away, invisible and free for chat that the status has, or
// -1 for none.
int ContactOverlayIcon(DWORD status);
