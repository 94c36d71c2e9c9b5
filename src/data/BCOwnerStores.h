#pragma once
// The program-wide record stores of the logged-in owner and the in-memory
// lists loaded from them: kept events, security lists, reminders, the outbox
// and the saved unread events. Built closed at start-up; the owner record
// opens them (BCOwner::OpenStores).
#include "data/BCPtrVector.h"
#include "data/BCRecordStore.h"
#include "data/BCReminder.h"

extern BCRecordStore g_OwnerDatabase;
extern BCRecordStore g_MessageStore;
extern BCRecordStore g_IgnoreStore;
extern BCRecordStore g_InvisibleStore;
extern BCRecordStore g_ReminderStore;
extern BCRecordStore g_VisibleStore;
extern BCRecordStore g_SendLaterStore;
extern BCRecordStore g_UnreadEventStore;

// Heap arrays of event records, null while empty.
extern BCPtrVector* g_SendLaterEvents;
extern BCPtrVector* g_SavedUnreadEvents;
// The owner's pending reminders, loaded from g_ReminderStore.
extern BCReminderList g_Reminders;

// 0 or 1: the phase in which users with unread events blink.
extern int g_BlinkPhase;
void ToggleBlinkPhase();
