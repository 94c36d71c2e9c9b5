/*
 * Lists the client's event records as driver output lines, both those held in memory and those in
 * the record stores. The stored ones are reached through one shared walk, which rebuilds a record
 * as an event and passes it to a callback that may write its line. The listing functions return
 * the text of the closing count line, so it can only follow the event lines.
 */
#include "DriverQueries.h"

#include <functional>
#include <memory>

#include "DriverLines.h"
#include "data/BCControllerState.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwnerStores.h"
#include "data/BCStream.h"

namespace driver {

namespace {

using EventVisitor = std::function<void(const BCEventRecord&)>;

// Reads every live record of the store (of one key, or of all with
// all = true) from its files, in the order they were written (a key's own
// chain runs newest first); records that do not read are passed over.
int VisitStoredRecords(BCRecordStore& store, std::int32_t key, bool all, const EventVisitor& visit) {
  // A store that is closed or cannot begin a read gives 0, the same as an empty one.
  if (!store.IsOpen() || !store.BeginRead()) return 0;
  int count = 0;
  // The entry without a successor ends the walk and is not read itself.
  for (BCIndexEntry* entry = store.GetIndex().GetFirst(); entry && entry->m_next; entry = entry->m_next) {
    if (entry->m_key == KEY_DEAD || (!all && entry->m_key != key)) continue;
    BCMemoryStream record;
    if (!store.ReadRecord(entry, record)) continue;
    int kind = PeekStoredEventKind(record);
    if (kind < 0 || kind >= EVT_KIND_COUNT) continue;
    // The event lives for one pass only, so a visitor must copy what it wants to keep.
    std::unique_ptr<BCEventRecord> event(MakeStoredEvent(kind));
    try {
      event->Serialize(&record, TAG_READ);
    } catch (const ZCException&) {
      // Goes on with the next entry, so one bad record neither ends the walk nor skips EndRead
      // below.
      continue;
    }
    ++count;
    visit(*event);
  }
  store.EndRead();
  return count;
}

std::string Number(long value) { return std::to_string(value); }

}  // namespace

std::string ListStoredEvents(DWORD uin) {
  int count = VisitStoredRecords(g_MessageStore, static_cast<std::int32_t>(uin), false, [uin](const BCEventRecord& e) {
    Out("stored " + Number(uin) + " " + Number(e.m_direction) + " " + Number(e.m_kind) + " " + Number(e.m_result) +
        " " + Escape(e.m_text));
  });
  return "ok " + Number(count);
}

std::string ListUnreadEvents(DWORD uin) {
  BCContact* user = FindContact(uin);
  int queued = 0;
  if (user && user->m_unreadEvents) {
    for (int i = 0; i < user->m_unreadEvents->GetCount(); ++i) {
      auto* e = static_cast<BCEventRecord*>(user->m_unreadEvents->GetAt(i));
      Out("unread " + Number(uin) + " " + Number(e->m_kind) + " " + (e->IsUrgent() ? "1" : "0") + " " +
          Escape(e->m_text));
      ++queued;
    }
  }
  int saved = VisitStoredRecords(g_UnreadEventStore, static_cast<std::int32_t>(uin), false,
                                 [uin](const BCEventRecord& e) {
                                   Out("saved " + Number(uin) + " " + Number(e.m_kind) + " " + Escape(e.m_text));
                                 });
  return "ok " + Number(queued) + " " + Number(saved);
}

std::string ListOutbox() {
  int count = OutboxCount();
  for (int i = 0; i < count; ++i) {
    auto* e = static_cast<BCEventRecord*>(g_SendLaterEvents->GetAt(i));
    Out("later " + Number(e->m_number) + " " + Number(e->m_kind) + " " + Number(e->m_direction) + " " +
        Number(static_cast<short>(e->m_requestId)) + " " + Escape(e->m_text));
  }
  // The empty visitor leaves only the count, which takes in readable records alone.
  int stored = VisitStoredRecords(g_SendLaterStore, 0, true, [](const BCEventRecord&) {});
  return "ok " + Number(count) + " " + Number(stored);
}

// A missing list counts as 0, which also keeps ListOutbox from reading through a null pointer.
int OutboxCount() { return g_SendLaterEvents ? g_SendLaterEvents->GetCount() : 0; }

}  // namespace driver
