/*
 * Keeps the local user's account state, disk stores and event lists in step. Reading an owner
 * takes the contact part first, then the account fields, then opens the stores, then reads the
 * preferences; the store file names are built from the owner's number, so that must be known by
 * then. Stores and lists are globals shared by all owner objects, and the last owner destroyed
 * frees the outbox and the saved unread list. When a single event is removed, its store record
 * goes before the object is deleted or handed back, because the store is given the event pointer.
 */
#include "data/BCOwner.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/BCConnectionSettings.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCMemoryStream.h"
#include "data/BCOwnerStores.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"

// Raised in Init and lowered in the destructor; reaching 0 is what releases the shared event
// lists.
int g_OwnerObjectCount = 0;

namespace {

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

// Points a store at its files for this owner, closing what it had open before. Number 12345 with
// suffix "msg" gives "<folder>\12345msg". The 32 bytes beyond MAX_PATH leave room for the
// backslash, ten digits, a three-letter suffix and the terminator.
void OpenStore(BCRecordStore& store, DWORD number, const char* suffix, int enciphered, int threshold) {
  char base[MAX_PATH + 32];
  std::snprintf(base, sizeof base, "%s\\%u%s", g_DatabaseFolder, number, suffix);
  store.Close();
  store.Open(base, number, enciphered, threshold);
  store.LoadIndex();
}

// Live entries in file order, without the closing one.
template <class Visit>
void ForEachLiveEntry(BCRecordStore& store, Visit visit) {
  // The entry without a successor is the closing one, so the loop stops before visiting it, and an
  // empty index gives no visits. m_next is read after the visit, so a visitor must not free the
  // entry it is given. Returning false ends the walk.
  for (BCIndexEntry* entry = store.m_index.GetFirst(); entry != nullptr && entry->m_next != nullptr; entry = entry->m_next)
    if (entry->m_key != -1 && !visit(entry)) return;
}

// Reads every live record of a store into objects made by make(record);
// each read object is handed to keep. A record that cannot be read or does
// not parse is left in the store as it is and the walk goes on; the user
// hears of such records once.
template <class Make, class Keep>
void LoadRecords(BCRecordStore& store, Make make, Keep keep) {
  // With fewer than two entries there is at most the closing one and nothing to load. EndRead is
  // skipped here because no read was begun.
  if (store.m_index.GetCount() < 2 || !store.BeginRead()) return;
  int unreadable = 0;
  BCRecordStream record;
  ForEachLiveEntry(store, [&](BCIndexEntry* entry) {
    if (!store.ReadRecord(entry, record)) {
      unreadable += store.NoteUnreadable(entry);
      return true;
    }
    BCSerializable* object = make(record);
    // A null object means the maker did not accept the record; it is passed over without being
    // counted as unreadable.
    if (object == nullptr) return true;
    try {
      object->Serialize(&record, TAG_READ);
    } catch (const ZCException&) {
      // The half-read object has not been attached or kept yet, so deleting it here leaves no
      // pointer to it behind.
      delete object;
      unreadable += store.NoteUnreadable(entry);
      return true;
    }
    // Ties the index entry to the object before a list receives it; the removal functions below
    // later pass that same object to the store.
    store.m_index.Attach(entry, object);
    keep(object);
    return true;
  });
  store.EndRead();
  ReportUnreadableRecords(store, unreadable);
}

// Builds the object that fits the stored kind. A kind outside 0 to EVT_KIND_COUNT - 1 gives null,
// which makes LoadRecords skip the record.
BCSerializable* MakeSendLaterEvent(BCMemoryStream& record) {
  int kind = PeekStoredEventKind(record);
  if (kind < 0 || kind >= EVT_KIND_COUNT) return nullptr;
  return MakeStoredEvent(kind);
}

// Applies the same range check as the outbox maker but creates a plain BCEventRecord whatever the
// kind.
BCSerializable* MakeUnreadEvent(BCMemoryStream& record) {
  int kind = PeekStoredEventKind(record);
  if (kind < 0 || kind >= EVT_KIND_COUNT) return nullptr;
  return new BCEventRecord;
}

// After every event of the same time or older; searched from the end, where
// events mostly go as they load in time order.
void InsertByTime(BCPtrVector* list, BCEventRecord* event) {
  // With times 10, 20, 20, 30 and a new 20, the position goes from 4 to 3 and stops, so the new
  // event lands after the equal ones and before 30.
  int position = list->GetCount();
  while (position > 0 && static_cast<BCEventRecord*>(list->GetAt(position - 1))->m_time.Compare(event->m_time) > 0)
    --position;
  list->InsertAt(position, event);
}

// Skips keys -1 and 0. Keys 5, -1, 7, 0 count as 2; with any set, the walk ends at the first
// listed key and returns 1.
int CountListed(const BCRecordStore& store, int any) {
  int count = 0;
  for (BCIndexEntry* entry = store.m_index.GetFirst(); entry != nullptr; entry = entry->m_next) {
    if (entry->m_key == -1 || entry->m_key == 0) continue;
    if (any) return 1;
    ++count;
  }
  return count;
}

}  // namespace

BCOwner::BCOwner() : BCContact(KIND_OWNER) { Init(); }

BCOwner::BCOwner(DWORD number) : BCContact(KIND_OWNER) {
  Init();
  SetNumber(number);
}

// Run by both constructors before anything else. It sets the password pointers to null without
// freeing them, so it must not be called on an owner already in use.
void BCOwner::Init() {
  m_ownerUserType = 0;
  m_webAware = 1;
  m_addressPublic = 1;
  m_savePassword = m_savePasswordAsEntered = 0;
  m_storedPassword = m_loginPassword = nullptr;
  m_registrationState = 0;
  m_protocolVersion = 4;
  m_protocolVersion2 = 0;
  ++g_OwnerObjectCount;
}

BCOwner::~BCOwner() {
  if (--g_OwnerObjectCount == 0) {
    if (g_SendLaterEvents != nullptr) {
      // The outbox owns its events, so they go with it; for the saved unread list below only the
      // array is deleted.
      g_SendLaterEvents->DeleteAll<BCEventRecord>();
      delete g_SendLaterEvents;
      g_SendLaterEvents = nullptr;
    }
    delete g_SavedUnreadEvents;
    g_SavedUnreadEvents = nullptr;
  }
  ReplaceString(&m_storedPassword, nullptr);
  ReplaceString(&m_loginPassword, nullptr);
  // The display name points into the record or at a constant: not freed here.
}

// Takes the first non-empty text in the order nick, first name, last name, email, number. The
// alias is the last resort and is returned even when empty or null.
const char* BCOwner::GetDisplayName() const {
  for (const char* text : {m_nick, m_firstName, m_lastName, m_email, m_numberText})
    if (!IsEmpty(text)) return text;
  return m_alias;
}

void BCOwner::SetStatusFlags(DWORD flags) {
  // Must come before the base call, which is given the new flags; the old status class is taken
  // from m_statusFlags here.
  AccountStatusChange(GetStatusClass(m_statusFlags), GetStatusClass(flags));
  BCContact::SetStatusFlags(flags);
}

void BCOwner::UpdateDisplayName() {
  BCContact::UpdateDisplayName();
  // A string constant, which is why the destructor leaves m_displayName alone.
  if (m_displayName == nullptr) m_displayName = "System";
}

bool BCOwner::HasStoredEvents() { return BCContact::HasStoredEvents() || CountSendLaterRecords(1) != 0; }

int BCOwner::RemoveStoredEvents(int eventType) {
  if (m_storedEvents != nullptr) {
    // Walks backwards so that RemoveAt does not shift entries still to be checked.
    for (int i = m_storedEvents->GetCount() - 1; i >= 0; --i) {
      BCEventRecord* event = static_cast<BCEventRecord*>(m_storedEvents->GetAt(i));
      bool match = eventType != 0 ? event->m_kind == eventType
                                  : event->m_kind != EVT_PAGER_MESSAGE && event->m_kind != EVT_POSTRUNE_MESSAGE;
      if (!match) continue;
      m_storedEvents->RemoveAt(i);
      g_MessageStore.Remove(event, static_cast<int>(m_number), 0);
      delete event;
    }
  }
  // Removals in the loop pass 0 as last argument and this one Flush follows them all. It runs even
  // when nothing matched, and its result is the return value.
  return g_MessageStore.Flush();
}

void BCOwner::Clear(int flag) {
  Reset(flag);
  BCContact::Clear(flag);
  ReplaceString(&m_storedPassword, nullptr);
  ReplaceString(&m_loginPassword, nullptr);
  // A cleared owner has password saving on, unlike a newly built one, where Init sets it to 0.
  m_savePassword = 1;
  m_savePasswordAsEntered = 0;
  m_registrationState = 0;
  // The events belong to their contacts once delivered.
  delete g_SavedUnreadEvents;
  g_SavedUnreadEvents = nullptr;
}

// The fields are read in the order they are written, so a new field needs a place in both halves
// and a version test on reading. Data of version 130, for example, has the web-aware byte, but
// gets address-public 1, a user type worked out from the nick, and the default sounds.
void BCOwner::Serialize(BCStream* stream, DWORD tag) {
  BCContact::Serialize(stream, tag);
  if (tag == TAG_WRIT) {
    // The password is kept only when the owner chose to save it.
    WriteRecordString(stream, m_savePassword ? m_storedPassword : "");
    stream->WriteLong(m_savePassword);
    stream->WriteInt(m_registrationState);
    stream->WriteByte(m_webAware);
    stream->WriteByte(m_addressPublic);
    stream->WriteInt(m_ownerUserType);
    BCPrefs::Serialize(stream, tag, g_BuildNumber);
    return;
  }
  // Taken after the contact part has been read, as the version tests below depend on it.
  WORD version = m_version;
  char* password = stream->ReadString(0);
  if (password != nullptr && *password == '\0') {
    free(password);
    password = nullptr;
  }
  ReplaceString(&m_storedPassword, password);
  // The stored password has taken over the string that was read, so the login password needs its
  // own copy; the two are freed separately.
  ReplaceString(&m_loginPassword, StrDupOrNull(password));
  m_savePassword = m_savePasswordAsEntered = stream->ReadLong();
  m_registrationState = stream->ReadInt();
  if (version >= 127) {
    m_webAware = stream->ReadByte();
  } else {
    int webAware;
    if (RegReadBoolAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "WebAwareFlg", &webAware))
      m_webAware = webAware ? 1 : 0;
    else
      m_webAware = m_authorization != 0 ? 1 : 0;
    // Replaces the value just read. The read above is still needed to keep the stream in step for
    // older data.
    m_registrationState = 1;
  }
  m_addressPublic = version >= 132 ? stream->ReadByte() : 1;
  m_ownerUserType = version >= 138 ? stream->ReadInt() : GetUserTypeFromNick();
  if (version < 139) LoadDefaultSounds();
  // Needs m_number, so it cannot move ahead of the contact part.
  OpenStores();
  BCPrefs::Serialize(stream, tag, version);
}

void BCOwner::OpenStores() {
  // Empties the outbox first; otherwise opening the stores again would list its events twice.
  if (g_SendLaterEvents != nullptr) g_SendLaterEvents->DeleteAll<BCEventRecord>();
  OpenStore(g_MessageStore, m_number, "msg", 0, 10);
  OpenStore(g_IgnoreStore, m_number, "ign", 1, 5);
  OpenStore(g_InvisibleStore, m_number, "inv", 1, 5);
  OpenStore(g_ReminderStore, m_number, "slr", 1, 5);
  LoadRecords(
      g_ReminderStore, [](BCMemoryStream&) -> BCSerializable* { return new BCReminder; },
      [](BCSerializable* object) { g_Reminders.Add(object); });
  OpenStore(g_VisibleStore, m_number, "vis", 1, 5);
  OpenStore(g_SendLaterStore, m_number, "snd", 0, 5);
  LoadRecords(g_SendLaterStore, MakeSendLaterEvent, [](BCSerializable* object) {
    // Created with the first event loaded, so an empty outbox store creates no list.
    if (g_SendLaterEvents == nullptr) g_SendLaterEvents = new BCPtrVector;
    g_SendLaterEvents->Add(object);
  });
  OpenStore(g_UnreadEventStore, m_number, "his", 0, 5);
  LoadRecords(g_UnreadEventStore, MakeUnreadEvent, [](BCSerializable* object) {
    if (g_SavedUnreadEvents == nullptr) g_SavedUnreadEvents = new BCPtrVector;
    InsertByTime(g_SavedUnreadEvents, static_cast<BCEventRecord*>(object));
  });
}

void BCOwner::SetPassword(const char* text) {
  ReplaceString(&m_storedPassword, StrDupOrNull(text));
  ReplaceString(&m_loginPassword, StrDupOrNull(text));
}

// Leaves the stored password alone, so a password set this way is not what Serialize writes.
void BCOwner::SetLoginPassword(const char* text) { ReplaceString(&m_loginPassword, StrDupOrNull(text)); }

DWORD BCOwner::GetServerStatus() const {
  DWORD status = m_statusFlags;
  if (!m_addressPublic) status |= STATUS_IP_HIDDEN;
  if (m_webAware) status |= STATUS_WEB_AWARE;
  // An invisible owner gets none of these additions. The others compare the whole flag value, so
  // NA or occupied adds the away bit only when no other bit is set.
  if ((m_statusFlags & STATUS_INVISIBLE) == 0) {
    if (m_statusFlags == STATUS_DND) status |= 0x11;
    if (m_statusFlags == STATUS_NA || m_statusFlags == STATUS_OCCUPIED) status |= STATUS_AWAY;
  }
  return status;
}

void BCOwner::FillConnectionSettings(BCConnectionSettings* settings) const {
  FillPeerAddress(&settings->m_address);
  // Strings are duplicated so that the settings do not depend on the globals; the old ones are
  // replaced, so the pointers must be valid or null on entry.
  ReplaceString(&settings->m_socksPassword, StrDupOrNull(g_SocksPassword));
  ReplaceString(&settings->m_socksUser, StrDupOrNull(g_SocksUser));
  settings->m_socksProxyAddress = g_SocksProxyAddress;
  settings->m_socksPort = static_cast<DWORD>(g_SocksPort);
  settings->m_socksVersion = g_SocksVersion;
  settings->m_socksAuthentication = g_SocksAuthentication;
  settings->m_firewallTimeout = g_FirewallOn && g_FirewallTimeoutOn ? g_FirewallTimeout : -1;
  // The port range counts only with the firewall on and SOCKS off. With both on, a range of 2000
  // to 2010 still gives -1 for both ports.
  bool range = g_FirewallOn && !g_SocksOn && g_FirewallRangeOn;
  settings->m_firstFirewallPort = range ? g_FirewallFromPort : -1;
  settings->m_lastFirewallPort = range ? g_FirewallToPort : -1;
  settings->m_useGivenIp = static_cast<DWORD>(g_UseGivenIP);
}

void BCOwner::SaveStateFlags() const {
  RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "State Flags", m_statusFlags);
}

void BCOwner::LoadStateFlags() {
  DWORD flags;
  // Sets the field directly, without the status accounting of SetStatusFlags. If the value is
  // missing, the current flags stay.
  if (RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "State Flags", &flags)) m_statusFlags = flags;
}

// Answers from the index that OpenStores loaded, without reading a record.
bool IsIgnored(DWORD number) { return g_IgnoreStore.HasKey(static_cast<int>(number)) != 0; }

bool BCOwner::IsInInvisibleList(DWORD number) const { return g_InvisibleStore.HasKey(static_cast<int>(number)) != 0; }
bool BCOwner::IsInVisibleList(DWORD number) const { return g_VisibleStore.HasKey(static_cast<int>(number)) != 0; }
int BCOwner::CountInvisibleList(int any) const { return CountListed(g_InvisibleStore, any); }
int BCOwner::CountVisibleList(int any) const { return CountListed(g_VisibleStore, any); }

void BCOwner::DeleteStoredMessages(DWORD number) { g_MessageStore.RemoveKey(static_cast<int>(number)); }

int CountSendLaterRecords(int any) {
  int count = 0;
  for (BCIndexEntry* entry = g_SendLaterStore.m_index.GetFirst(); entry != nullptr; entry = entry->m_next)
    if (entry->m_key != -1) ++count;
  // The closing entry was counted too, so it is taken off. Two live records, one with key -1 and
  // the closing entry give 3, then 2; an empty index stays at 0.
  if (count > 0) --count;
  return any ? (count > 0 ? 1 : 0) : count;
}

void ClearSendLaterEvents() {
  // Without a list in memory the store files are left as they are.
  if (g_SendLaterEvents == nullptr) return;
  g_SendLaterEvents->DeleteAll<BCEventRecord>();
  delete g_SendLaterEvents;
  g_SendLaterEvents = nullptr;
  g_SendLaterStore.DeleteFiles();
}

void RemoveSendLaterEventAt(int index) {
  if (g_SendLaterEvents == nullptr || index < 0 || index >= g_SendLaterEvents->GetCount()) return;
  BCEventRecord* event = static_cast<BCEventRecord*>(g_SendLaterEvents->GetAt(index));
  g_SendLaterStore.Remove(event, -1, 1);
  g_SendLaterEvents->RemoveAt(index);
  delete event;
}

// Deletes the given events and returns the outbox, or null once it is empty. Callers must go on
// with the returned pointer, as the old one may be deleted. A separate list passed in is not
// changed and afterwards holds pointers to deleted events.
BCPtrVector* RemoveSendLaterEvents(BCPtrVector* events) {
  if (events != nullptr) {
    // The caller's list may be the outbox itself.
    std::vector<BCEventRecord*> doomed;
    // Copied first because RemoveLastOf would shrink the list during the walk if it is the outbox.
    for (int i = 0; i < events->GetCount(); ++i) doomed.push_back(static_cast<BCEventRecord*>(events->GetAt(i)));
    for (BCEventRecord* event : doomed) {
      g_SendLaterStore.Remove(event, -1, 0);
      if (g_SendLaterEvents != nullptr) g_SendLaterEvents->RemoveLastOf(event);
      delete event;
    }
    g_SendLaterStore.Flush();
  }
  // Also runs when events is null, so such a call just drops an outbox that has become empty.
  if (g_SendLaterEvents != nullptr && g_SendLaterEvents->GetCount() == 0) {
    delete g_SendLaterEvents;
    g_SendLaterEvents = nullptr;
  }
  return g_SendLaterEvents;
}

// Takes the event out of store and list but does not delete it: the caller owns it from then on. A
// bad index or a missing list gives null.
BCEventRecord* RemoveUnreadEventAt(int index) {
  if (g_SavedUnreadEvents == nullptr || index < 0 || index >= g_SavedUnreadEvents->GetCount()) return nullptr;
  BCEventRecord* event = static_cast<BCEventRecord*>(g_SavedUnreadEvents->GetAt(index));
  g_UnreadEventStore.Remove(event, -1, 1);
  g_SavedUnreadEvents->RemoveAt(index);
  return event;
}
