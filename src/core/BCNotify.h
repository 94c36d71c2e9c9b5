#pragma once
// Telling the owner about waiting events: their place in g_PendingEvents,
// the pop-up and the contact's row, a due reminder, and the tray's tip and
// picture. Pictures are numbers in the shared image list.
#include <string>

#include "platform/kernel/WinTypes.h"

class BCContact;
class BCEventRecord;

// Nonzero while a user's menu is open: a new event then leaves the
// selection where it is.
extern int g_UserMenuOpen;

// Status flags that count as away-like (away, DND, N/A, occupied).
constexpr DWORD kAwayLikeStatus = 0x17;
bool OwnerIsAwayLike();

// Whether the tray announces waiting events.
int HasUnreadEvents();
// Builds the tray tip into text (cut to size) and the picture number into
// *icon; answers the picture's handle, or 0 when picture and tip equal the
// last answer.
HICON UpdateTrayText(char* text, int size, int* icon);
// The tray starts again from nothing (a new owner, a test).
void ResetTrayText();
// The picture the tray shows now (off-line before the first answer).
int CurrentTrayIcon();

// A reminder that fell due: sounded, queued on the owner and announced.
void PlayReminderEvent(BCEventRecord* event);

// Picture numbers by event kind (0 to 25): a waiting event, a read one.
int GetEventTypeIcon(int kind);
int GetReadEventIcon(int kind);
// The read picture of kind 25 is the connecting animation: 35 to 42.
void AdvanceConnectingIcon();

// Files a received event in g_PendingEvents and tells the owner: the main
// window's row, and the event itself when the owner wants it opened at once.
void NotifyNewEvent(BCContact* contact, BCEventRecord* event);

// While one lives, the rows that new events move to the top of their
// groups are only noted; when it ends each row moves once, in the order of
// its last event, which leaves the lists as one move per event would. For
// the many events a start hands out at once. An inner scope joins the outer.
class BCRowMovesTogether {
 public:
  BCRowMovesTogether();
  ~BCRowMovesTogether();
  BCRowMovesTogether(const BCRowMovesTogether&) = delete;
  BCRowMovesTogether& operator=(const BCRowMovesTogether&) = delete;

 private:
  bool m_outer = false;
};
