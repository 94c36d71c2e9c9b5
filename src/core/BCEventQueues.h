#pragma once
// Opening a user's waiting events one after the other, refusing requests
// that will not be answered, closing a user's windows, and handing the
// unread events kept from the last run to their users at log-in.
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCEventRecord;
class CWnd;

// The default action on a user (double click): his waiting event, else the
// message window (the owner and the pseudo-contacts: the owner's history).
void OpenContactAction(BCContact* user);
// Opens the first event of the user's unread queue: 0 when he has none.
int OpenPendingEvent(BCContact* user);
// Opens the oldest waiting event of anyone for its user: 0 when none waits.
int OpenOldestEvent();
// The incoming-event window's next step once its event was dealt with:
// true while more than one event waits.
bool AdvanceToNextEvent(BCContact* user, CWnd* window, int last);
bool HasSeveralPendingEvents(const BCContact* user);
// With the main window hidden, selects the user of the newest waiting
// event: 0 without an owner or while the registration wizard is open.
int ShowNextUnreadContact();
bool CanShowMainWindow();
// Answers an unanswered received request as refused (result 1): 0 when it
// was answered already.
int RefuseRequest(BCContact* user, BCEventRecord* event);
// The user a waiting event is opened for: the owner for his own notices
// (and a broadcast from number 1), a pseudo-contact, or the listed sender.
// With selecting, pager and e-mail notices select the owner.
BCContact* PendingEventUser(const BCEventRecord* event, bool selecting);

// Drops the list of unread events kept from the last run when its owner
// goes: the events that wait in a user's queue stay that queue's, the others
// (requests handed to nobody at log-in, or all of them when the log-in never
// got that far) are freed with the list. Their records stay in the store.
void FreeSavedUnreadEvents();

// Closes the user's windows and empties his unread queue; with apply, an
// authorization granted to a user waiting for it takes him on the list.
void CloseContactWindows(BCContact* user, int apply);
void DeliverSavedUnreadEvents();
void RefuseUnreadRequests(BCContact* user);
void RemoveSavedUnreadEvents(BCContact* user);
