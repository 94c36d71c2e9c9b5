/*
 * Defines the stores and lists as single global objects that all users of the header share, and
 * flips the blink phase between 0 and 1.
 */
#include "data/BCOwnerStores.h"

BCRecordStore g_OwnerDatabase;
BCRecordStore g_MessageStore;
BCRecordStore g_IgnoreStore;
BCRecordStore g_InvisibleStore;
BCRecordStore g_ReminderStore;
BCRecordStore g_VisibleStore;
BCRecordStore g_SendLaterStore;
BCRecordStore g_UnreadEventStore;

BCPtrVector* g_SendLaterEvents = nullptr;
BCPtrVector* g_SavedUnreadEvents = nullptr;
BCReminderList g_Reminders;

int g_BlinkPhase = 0;

void ToggleBlinkPhase() { g_BlinkPhase = g_BlinkPhase ? 0 : 1; }
