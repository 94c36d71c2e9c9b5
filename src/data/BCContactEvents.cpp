// The contact's event queues: the unread queue, the stored events kept in
// the message store, the outbox and the saved unread events.
#include <vector>

#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCMemoryStream.h"
#include "data/BCOwnerStores.h"

namespace {

BCEventRecord* EventAt(const BCPtrVector* list, int i) { return static_cast<BCEventRecord*>(list->GetAt(i)); }

void DeleteEventList(BCPtrVector*& list) {
  if (list == nullptr) return;
  list->DeleteAll<BCEventRecord>();
  delete list;
  list = nullptr;
}

}  // namespace

// For contacts of these two kinds m_storedEvents holds the sole copy of the events: AddStoredEvent
// skips the store for them, and loading and dropping do nothing.
bool BCContact::KeepsNoStoredEvents() const { return m_group == KIND_NOT_IN_LIST || m_group == KIND_RANDOM; }

void BCContact::DeleteEventLists() {
  DeleteEventList(m_unreadEvents);
  DeleteEventList(m_storedEvents);
}

bool BCContact::HasUnreadEvents() const { return m_unreadEvents != nullptr && m_unreadEvents->GetCount() > 0; }

bool BCContact::IsFirstEventUrgent() const { return EventAt(m_unreadEvents, 0)->IsUrgent(); }

int BCContact::QueueUnreadEvent(BCEventRecord* event) {
  if (m_unreadEvents == nullptr) m_unreadEvents = new BCPtrVector;
  int count = m_unreadEvents->GetCount();
  // An empty queue has no order to break, so the mark of an earlier out-of-place insert is lifted
  // and EventPosition can search by halving again.
  if (count == 0) m_unreadInOrder = true;
  int position = EventPosition(*m_unreadEvents, event, m_unreadInOrder);
  // The event shown keeps its place: the new one goes after it, out of
  // order, and the queue is walked from then on until it is empty again.
  if (m_showingEventMark && position == 0 && count > 0) {
    // With A shown and an urgent B arriving, position 0 becomes 1 and the queue reads A, B
    // although B ranks first; a search by halving would rest on an order that is gone.
    position = 1;
    m_unreadInOrder = false;
  }
  m_unreadEvents->InsertAt(position, event);
  // Taken after the insert because the new event may now be the first; the answer is the first
  // event's kind, not necessarily that of the event passed in.
  m_firstEventKind = EventAt(m_unreadEvents, 0)->m_kind;
  return m_firstEventKind;
}

BCEventRecord* BCContact::GetFirstUnreadEvent() const {
  return HasUnreadEvents() ? EventAt(m_unreadEvents, 0) : nullptr;
}

// With store set, the event returned is also in m_storedEvents, which stays its owner, so the
// caller may delete it only when store is 0.
BCEventRecord* BCContact::TakeUnreadEvent(int store, int mark) {
  if (!HasUnreadEvents()) return nullptr;
  BCEventRecord* event = static_cast<BCEventRecord*>(m_unreadEvents->RemoveAt(0));
  m_prevFirstEventKind = m_firstEventKind;
  m_firstEventKind = HasUnreadEvents() ? EventAt(m_unreadEvents, 0)->m_kind : 0;
  if (store) {
    // Changed before AddStoredEvent, which may save the record at once. Only -1, the result a
    // server event is loaded with, becomes 1; other results stay.
    if (mark && event->m_result == -1) event->m_result = 1;
    AddStoredEvent(event);
  }
  return event;
}

bool BCContact::HasStoredEvents() {
  if (m_storedEvents != nullptr && m_storedEvents->GetCount() > 0) return true;
  if (KeepsNoStoredEvents()) return false;
  return g_MessageStore.HasKey(static_cast<int>(m_number)) != 0;
}

int BCContact::CountStoredEvents() const { return g_MessageStore.CountKey(static_cast<int>(m_number)); }

void BCContact::AddStoredEvent(BCEventRecord* event) {
  if (m_storedEvents == nullptr) m_storedEvents = new BCPtrVector;
  m_storedEvents->Add(event);
  if (!KeepsNoStoredEvents()) g_MessageStore.Save(1, static_cast<int>(m_number), event);
}

// The caller must pass a valid index into an existing list and then owns the event. The store is
// not touched, so a record saved there stays.
BCEventRecord* BCContact::TakeStoredEventAt(int index) {
  BCEventRecord* event = static_cast<BCEventRecord*>(m_storedEvents->RemoveAt(index));
  if (m_storedEvents->GetCount() == 0) {
    delete m_storedEvents;
    m_storedEvents = nullptr;
  }
  return event;
}

// A separate list passed in keeps its pointers although their events are deleted here, so the
// caller must not follow them afterwards.
void BCContact::DeleteStoredEvents(BCPtrVector* events) {
  if (events == nullptr) return;
  // The caller's list may be the stored events themselves.
  std::vector<BCEventRecord*> doomed;
  for (int i = 0; i < events->GetCount(); ++i) doomed.push_back(EventAt(events, i));
  for (BCEventRecord* event : doomed) {
    // The store and the list are both given the event itself to look for, so they come before the
    // delete.
    g_MessageStore.Remove(event, static_cast<int>(m_number), 0);
    if (m_storedEvents != nullptr) m_storedEvents->RemoveLastOf(event);
    delete event;
  }
  if (events == m_storedEvents) events->m_count = 0;
  g_MessageStore.Flush();
  if (m_storedEvents != nullptr && m_storedEvents->GetCount() == 0) {
    delete m_storedEvents;
    m_storedEvents = nullptr;
  }
}

// Only events in memory are gone through, so LoadStoredEvents must have run for the stored ones to
// be reached. With which 0 the events not sent go, with any other value the sent ones.
int BCContact::RemoveStoredEvents(int which) {
  if (m_storedEvents != nullptr) {
    // Runs from the end so that RemoveAt shifts no event that is still to be looked at.
    for (int i = m_storedEvents->GetCount() - 1; i >= 0; --i) {
      BCEventRecord* event = EventAt(m_storedEvents, i);
      bool sent = event->m_direction == EVENT_DIR_SENT;
      if (sent != (which != 0)) continue;
      g_MessageStore.Remove(event, static_cast<int>(m_number), 0);
      m_storedEvents->RemoveAt(i);
      delete event;
    }
  }
  return g_MessageStore.Flush();
}

void BCContact::LoadStoredEvents() {
  if (KeepsNoStoredEvents()) return;
  // Without this a second load would add the same events to the list again.
  DropStoredEvents();
  BCIndexEntry* entry = g_MessageStore.FirstOfKey(static_cast<int>(m_number));
  if (entry == nullptr || !g_MessageStore.BeginRead()) return;
  // A record that cannot be read or does not parse stays in the store as it
  // is; the records after it still load, and the user hears of it once.
  int unreadable = 0;
  BCRecordStream record;
  // An entry without a successor ends the walk unread, as in CollectSendLaterEvents.
  for (; entry != nullptr && entry->m_next != nullptr; entry = entry->m_nextWithKey) {
    if (!g_MessageStore.ReadRecord(entry, record)) {
      unreadable += g_MessageStore.NoteUnreadable(entry);
      continue;
    }
    // The kind picks the class to create, and the peek rewinds the record so that Serialize can
    // read it from the start.
    int kind = PeekStoredEventKind(record);
    if (kind >= EVT_KIND_COUNT || kind < 0) continue;
    BCEventRecord* event = MakeStoredEvent(kind);
    try {
      event->Serialize(&record, TAG_READ);
    } catch (const ZCException&) {
      delete event;
      unreadable += g_MessageStore.NoteUnreadable(entry);
      continue;
    }
    g_MessageStore.GetIndex().Attach(entry, event);
    if (m_storedEvents == nullptr) m_storedEvents = new BCPtrVector;
    m_storedEvents->Add(event);
  }
  g_MessageStore.EndRead();
  ReportUnreadableRecords(g_MessageStore, unreadable);
}

void BCContact::SaveStoredEvents() {
  if (m_storedEvents == nullptr) return;
  for (int i = 0; i < m_storedEvents->GetCount(); ++i)
    g_MessageStore.Save(0, static_cast<int>(m_number), EventAt(m_storedEvents, i));
}

// Frees the events in memory and leaves the store's records alone. The index entries must let go
// of their objects too, or they would point at deleted events.
void BCContact::DropStoredEvents() {
  if (KeepsNoStoredEvents()) return;
  DeleteEventList(m_storedEvents);
  for (BCIndexEntry* entry = g_MessageStore.FirstOfKey(static_cast<int>(m_number)); entry != nullptr;
       entry = entry->m_nextWithKey)
    entry->m_object = nullptr;
}

BCIndexEntry* BCContact::QueueSendLater(BCEventRecord* event) {
  if (g_SendLaterEvents == nullptr) g_SendLaterEvents = new BCPtrVector;
  g_SendLaterEvents->Add(event);
  return g_SendLaterStore.Save(1, static_cast<int>(m_number), event);
}

void BCContact::CollectSendLaterEvents(BCPtrVector* list, int mode) {
  for (BCIndexEntry* entry = g_SendLaterStore.m_index.GetFirst(); entry != nullptr && entry->m_next != nullptr;
       entry = entry->m_next) {
    if (entry->m_key != static_cast<int>(m_number) || entry->m_object == nullptr) continue;
    BCEventRecord* event = static_cast<BCEventRecord*>(entry->m_object);
    if (event->m_direction == mode) list->Add(event);
  }
}

BCIndexEntry* BCContact::AddUnreadEvent(BCEventRecord* event) {
  if (g_SavedUnreadEvents == nullptr) g_SavedUnreadEvents = new BCPtrVector;
  g_SavedUnreadEvents->Add(event);
  return g_UnreadEventStore.Save(1, static_cast<int>(m_number), event);
}

void BCContact::RemoveUnreadEvent(BCEventRecord* event) {
  g_UnreadEventStore.Remove(event, static_cast<int>(m_number), 1);
  if (g_SavedUnreadEvents != nullptr) g_SavedUnreadEvents->RemoveLastOf(event);
  if (g_SavedUnreadEvents != nullptr && g_SavedUnreadEvents->GetCount() == 0) {
    delete g_SavedUnreadEvents;
    g_SavedUnreadEvents = nullptr;
  }
}

// With flag set the answer is the list shared by all contacts and *count is left unwritten;
// otherwise the answer is null and *count gets this contact's own number of records.
BCPtrVector* BCContact::GetSendLaterEvents(int flag, int* count) const {
  if (flag) return g_SendLaterEvents;
  if (count != nullptr) *count = g_SendLaterStore.CountKey(static_cast<int>(m_number));
  return nullptr;
}

BCPtrVector* BCContact::GetUnreadEvents(int flag, int* count) const {
  if (flag) return g_SavedUnreadEvents;
  if (count != nullptr) *count = g_UnreadEventStore.CountKey(static_cast<int>(m_number));
  return nullptr;
}
