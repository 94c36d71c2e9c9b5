#pragma once
// Draws one row of a contact list: a group heading, a button row or a
// contact with his event or status picture and his name. The row is drawn
// into a memory bitmap and copied to the target in one block.
#include <string>

#include "platform/wm/WinOwnerDraw.h"

struct BCRowEntry;

// item->itemData is the row's BCRowEntry; the logged-in owner (if any)
// gives the colours, his status and his lists.
void DrawContactItem(HDC dc, const DRAWITEMSTRUCT* item);

// The status overlay of a contact's picture: the first of do-not-disturb,
// occupied, N/A, away, invisible and free for chat that the status has, or
// -1 for none.
int ContactOverlayIcon(DWORD status);

// What a row of a contact list shows, as DrawContactItem draws it (the
// button's long text; a waiting event's picture whatever the blink phase).
struct BCRowLook {
  enum Kind { Separator, Button, Record } kind = Record;
  std::string text;
  // The waiting event's picture, else the last read event's; -1 for none.
  int picture = -1;
  // The status overlay, drawn only while no event waits; -1 for none.
  int overlay = -1;
  bool waiting = false;
  bool italic = false;
  // Drawn twice, one pixel apart: the contact has stored events.
  bool doubled = false;
};
BCRowLook DescribeContactItem(const BCRowEntry* entry);
