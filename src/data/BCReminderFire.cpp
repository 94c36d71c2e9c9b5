// Firing due reminders: each becomes an unread reminder event of the owner.
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCReminder.h"

// Shows and sounds a due reminder. The presence code supplies the real one;
// this weak stand-in keeps the data model linkable without it.
__attribute__((weak)) void PlayReminderEvent(BCEventRecord*) {}

void BCReminderList::FireDue() {
  BCTime now;
  for (int i = 0; i < GetCount();) {
    if (GetReminder(i)->m_due.m_seconds <= now.m_seconds)
      Fire(i);  // the next reminder has taken its place
    else
      ++i;
  }
}

void BCReminderList::Fire(int index) {
  BCReminder* reminder = GetReminder(index);
  g_ReminderStore.Remove(reminder, -1, 1);
  RemoveAt(index);
  BCEventRecord* event = new BCEventRecord(24, static_cast<DWORD>(reminder->m_contact), reminder->m_text);
  event->m_reminderFlag = 1;
  event->m_reminderAction = reminder->m_subjectType;
  event->m_time = reminder->m_due;
  delete reminder;
  // The owner's saved unread events own it from here; with no owner there
  // is nobody to show it to.
  if (!g_CurrentOwner) {
    delete event;
    return;
  }
  g_CurrentOwner->AddUnreadEvent(event);
  PlayReminderEvent(event);
}
