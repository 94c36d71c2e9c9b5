/*
 * Keeps servers, random-chat groups, phone locations and predefined messages under the current
 * user's registry, one numbered key for each record, and phone locations also in streams. A list
 * is read by trying one number after another until a record fails, so the numbers must run without
 * gaps. A list is written by deleting its whole key and numbering the records afresh from 1.
 * Records own heap copies of their texts. What a missing value does depends on the field: it can
 * fail the record, give a default, clear the field or leave it alone.
 */
#include "data/BCNumberedRecords.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/BCRegKey.h"
#include "data/BCRecordText.h"
#include "data/BCUtil.h"

// Host and port of the entry that BCServerList::ReadRegistry adds when it ends up with no server.
// They are looked up at that moment, so they must be set before the read; the entry copies the
// host.
char* g_DefaultServerHost = nullptr;
int g_DefaultServerPort = 4000;

namespace {

constexpr int kTextSize = 260;

// The list key: base and sub-path joined, at most 511 characters.
std::string ListKey(const char* base, const char* sub) {
  // The parts are joined without a backslash between them, so one of the two has to bring it. A
  // null part counts as empty.
  std::string key = std::string(base ? base : "") + (sub ? sub : "");
  if (key.size() > 511) key.resize(511);
  return key;
}

std::string RecordKey(const char* base, const char* sub, const char* word, int n) {
  // The number follows the word without padding: list key K, word "Server" and 3 give K\Server3.
  // Word and number are added after the cut to 511 characters, so they stay whole even for a long
  // list key.
  return ListKey(base, sub) + "\\" + word + std::to_string(n);
}

// A text value as a new heap copy, or null when it cannot be read.
char* ReadText(BCRegKey& key, const char* name) {
  char buffer[kTextSize];
  return key.ReadString(name, buffer, sizeof buffer) ? StrDupOrNull(buffer) : nullptr;
}

// Null and empty count as the same text; otherwise case matters.
bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// Reads numbered records n = count + 1, count + 2, ... until one fails.
template <class Record, class List>
void ReadNumbered(List& list, const char* base, const char* sub) {
  // Starts behind the records already in the list: with two present, the first number tried is 3.
  // For an empty list it is 1, the number WriteNumbered gives the first record.
  for (int n = list.GetCount() + 1;; ++n) {
    Record* record = new Record();
    // The record that fails has not reached the list, so it is freed here.
    if (!record->ReadRegistry(base, sub, n)) {
      delete record;
      return;
    }
    list.Add(record);
  }
}

template <class Record, class List>
void WriteNumbered(const List& list, const char* base, const char* sub) {
  // The number comes from the position, so a record's number changes when one before it is
  // removed. The cast relies on the list holding nothing but records of this type.
  for (int i = 0; i < list.GetCount(); ++i) static_cast<Record*>(list.GetAt(i))->WriteRegistry(base, sub, i + 1);
}

void WriteTextOrBlank(BCRegKey& key, const char* name, const char* text) {
  // Null and empty texts are both stored as a single space, so the registry does not keep them
  // apart.
  key.WriteString(name, text && *text ? text : " ");
}

}  // namespace

// ---- servers --------------------------------------------------------------

BCServerEntry::BCServerEntry(const BCServerEntry& other)
    : m_version(other.m_version), m_host(StrDupOrNull(other.m_host)), m_port(other.m_port) {}

BCServerEntry::BCServerEntry(const char* host, int port, int version)
    : m_version(version), m_host(StrDupOrNull(host)), m_port(port) {}

BCServerEntry::~BCServerEntry() { std::free(m_host); }

void BCServerEntry::SetHost(const char* host) { ReplaceString(&m_host, StrDupOrNull(host)); }

bool BCServerEntry::Matches(const BCServerEntry& other) const { return Is(other.m_host, other.m_port); }

// The version plays no part: two entries with the same host and port match even when their
// versions differ.
bool BCServerEntry::Is(const char* host, int port) const { return CompareStrings(m_host, host) == 0 && m_port == port; }

bool BCServerEntry::ReadRegistry(const char* base, const char* sub, int n) {
  BCRegKey key;
  if (!key.Open(HKEY_CURRENT_USER, RecordKey(base, sub, "Server", n).c_str())) return false;
  char host[kTextSize];
  DWORD port = 0, version = 0;
  // Both values are required, and a record without one of them ends the list. They are checked
  // before any member is set, so a failed read leaves the entry as it was.
  if (!key.ReadString("Host", host, sizeof host) || !key.ReadDword("Port", &port)) return false;
  SetHost(host);
  m_port = static_cast<int>(port);
  // -1 stands for no version. WriteRegistry leaves the value out for -1, so its absence survives
  // being written and read again.
  m_version = key.ReadDword("Version", &version) ? static_cast<int>(version) : -1;
  return true;
}

void BCServerEntry::WriteRegistry(const char* base, const char* sub, int n) const {
  BCRegKey key;
  // Nothing is returned, so the caller does not learn that the record was not stored.
  if (!key.Create(HKEY_CURRENT_USER, RecordKey(base, sub, "Server", n).c_str())) return;
  key.WriteString("Host", m_host);
  key.WriteDword("Port", static_cast<DWORD>(m_port));
  if (m_version != -1) key.WriteDword("Version", static_cast<DWORD>(m_version));
}

BCServerEntry* BCServerList::FindByVersion(int version) const {
  // The first match wins. Asking for -1 finds the first entry that has no version.
  for (int i = 0; i < GetCount(); ++i)
    if (GetEntry(i)->m_version == version) return GetEntry(i);
  return nullptr;
}

BCServerEntry* BCServerList::Find(const BCServerEntry& entry) const { return FindHostPort(entry.m_host, entry.m_port); }

BCServerEntry* BCServerList::FindHostPort(const char* host, int port) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetEntry(i)->Is(host, port)) return GetEntry(i);
  return nullptr;
}

void BCServerList::ReadRegistry(const char* base, const char* sub) {
  ReadNumbered<BCServerEntry>(*this, base, sub);
  // The default joins only a list that is still empty after the read. It exists in memory alone
  // until WriteRegistry stores it as Server1.
  if (GetCount() == 0) Add(new BCServerEntry(g_DefaultServerHost, g_DefaultServerPort, -1));
}

void BCServerList::WriteRegistry(const char* base, const char* sub) const {
  // Needed when the list has become shorter: with five servers stored and three left, Server4 and
  // Server5 would otherwise remain and be read again next time.
  RegDeleteKeyTree(HKEY_CURRENT_USER, ListKey(base, sub).c_str());
  WriteNumbered<BCServerEntry>(*this, base, sub);
}

// ---- random-chat groups ---------------------------------------------------

BCRandomGroup::BCRandomGroup(const BCRandomGroup& other)
    : m_version(other.m_version), m_number(other.m_number), m_name(StrDupOrNull(other.m_name)) {}

BCRandomGroup::BCRandomGroup(int number, const char* name, int version)
    : m_version(version), m_number(number), m_name(StrDupOrNull(name)) {}

BCRandomGroup::~BCRandomGroup() { std::free(m_name); }

bool BCRandomGroup::ReadRegistry(const char* base, const char* sub, int n) {
  BCRegKey key;
  if (!key.Open(HKEY_CURRENT_USER, RecordKey(base, sub, "RandomGroup", n).c_str())) return false;
  char name[kTextSize];
  DWORD number = 0, version = 0;
  // A group needs both its name and its number; without either, reading stops here and the group's
  // members are untouched.
  if (!key.ReadString("Name", name, sizeof name) || !key.ReadDword("Number", &number)) return false;
  ReplaceString(&m_name, StrDupOrNull(name));
  m_number = static_cast<int>(number);
  m_version = key.ReadDword("Version", &version) ? static_cast<int>(version) : -1;
  return true;
}

void BCRandomGroup::WriteRegistry(const char* base, const char* sub, int n) const {
  BCRegKey key;
  if (!key.Create(HKEY_CURRENT_USER, RecordKey(base, sub, "RandomGroup", n).c_str())) return;
  key.WriteString("Name", m_name);
  key.WriteDword("Number", static_cast<DWORD>(m_number));
  if (m_version != -1) key.WriteDword("Version", static_cast<DWORD>(m_version));
}

BCRandomGroup* BCRandomGroupList::Find(const BCRandomGroup& group) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetGroup(i)->Matches(group)) return GetGroup(i);
  return nullptr;
}

int BCRandomGroupList::MaxVersion() const {
  // Starting from 0 means that an empty list, or one whose groups all have version -1, gives 0 and
  // never -1.
  int max = 0;
  for (int i = 0; i < GetCount(); ++i)
    if (GetGroup(i)->m_version > max) max = GetGroup(i)->m_version;
  return max;
}

void BCRandomGroupList::ReadRegistry(const char* base, const char* sub) {
  // Unlike the server list, this one gets no default and may stay empty.
  ReadNumbered<BCRandomGroup>(*this, base, sub);
}

void BCRandomGroupList::WriteRegistry(const char* base, const char* sub) const {
  RegDeleteKeyTree(HKEY_CURRENT_USER, ListKey(base, sub).c_str());
  WriteNumbered<BCRandomGroup>(*this, base, sub);
}

// ---- phone locations ------------------------------------------------------

BCPhoneLocation::BCPhoneLocation(const BCPhoneLocation& o)
    : BCPhoneLocation(o.m_location, o.m_areaCode, o.m_number, o.m_country, o.m_localPrefix, o.m_longDistancePrefix,
                      o.m_internationalPrefix, o.m_isCurrent, o.m_isManual, o.m_extension) {}

// Takes copies, so the caller keeps its own texts. The copy constructor delegates here, so a new
// field needs a place in this parameter list and in that call as well.
BCPhoneLocation::BCPhoneLocation(const char* location, const char* areaCode, const char* number, const char* country,
                                 const char* localPrefix, const char* longDistancePrefix,
                                 const char* internationalPrefix, int isCurrent, int isManual, const char* extension)
    : m_location(StrDupOrNull(location)),
      m_areaCode(StrDupOrNull(areaCode)),
      m_number(StrDupOrNull(number)),
      m_country(StrDupOrNull(country)),
      m_localPrefix(StrDupOrNull(localPrefix)),
      m_longDistancePrefix(StrDupOrNull(longDistancePrefix)),
      m_internationalPrefix(StrDupOrNull(internationalPrefix)),
      m_extension(StrDupOrNull(extension)),
      m_isCurrent(isCurrent),
      m_isManual(isManual) {}

BCPhoneLocation::~BCPhoneLocation() {
  // free ignores null, so texts that were never set need no check. A new text member must join
  // this list or it leaks.
  for (char* text : {m_location, m_areaCode, m_number, m_country, m_localPrefix, m_longDistancePrefix,
                     m_internationalPrefix, m_extension})
    std::free(text);
}

void BCPhoneLocation::SetLocation(const char* text) { ReplaceString(&m_location, StrDupOrNull(text)); }
void BCPhoneLocation::SetAreaCode(const char* text) { ReplaceString(&m_areaCode, StrDupOrNull(text)); }
void BCPhoneLocation::SetNumber(const char* text) { ReplaceString(&m_number, StrDupOrNull(text)); }
void BCPhoneLocation::SetCountry(const char* text) { ReplaceString(&m_country, StrDupOrNull(text)); }
void BCPhoneLocation::SetExtension(const char* text) { ReplaceString(&m_extension, StrDupOrNull(text)); }

bool BCPhoneLocation::SameName(const BCPhoneLocation& other) const { return SameText(m_location, other.m_location); }

bool BCPhoneLocation::HasName(const char* name) const { return SameText(m_location, name); }

bool BCPhoneLocation::ReadRegistry(const char* base, const char* sub, int n) {
  BCRegKey key;
  // Only a key that cannot be opened fails the record. A text value that cannot be read sets its
  // field to null, dropping what was there. The three prefixes and m_isManual are not kept in the
  // registry and stay as they were.
  if (!key.Open(HKEY_CURRENT_USER, RecordKey(base, sub, "PhoneLocations", n).c_str())) return false;
  ReplaceString(&m_location, ReadText(key, "Location"));
  ReplaceString(&m_areaCode, ReadText(key, "AreaCode"));
  ReplaceString(&m_number, ReadText(key, "Number"));
  ReplaceString(&m_country, ReadText(key, "Country"));
  key.ReadBool("IsCurrentLocation", &m_isCurrent);
  ReplaceString(&m_extension, ReadText(key, "Extension"));
  return true;
}

void BCPhoneLocation::WriteRegistry(const char* base, const char* sub, int n) const {
  BCRegKey key;
  if (!key.Create(HKEY_CURRENT_USER, RecordKey(base, sub, "PhoneLocations", n).c_str())) return;
  WriteTextOrBlank(key, "Location", m_location);
  WriteTextOrBlank(key, "AreaCode", m_areaCode);
  WriteTextOrBlank(key, "Number", m_number);
  WriteTextOrBlank(key, "Country", m_country);
  key.WriteBool("IsCurrentLocation", m_isCurrent);
  WriteTextOrBlank(key, "Extension", m_extension);
}

void BCPhoneLocation::Serialize(BCStream* stream, DWORD tag) {
  // Every tag other than TAG_WRIT means reading. The fields carry no names in the stream, so both
  // halves must list them in the same order. The three prefixes are not part of it, and reading
  // leaves them unchanged.
  if (tag == TAG_WRIT) {
    WriteRecordString(stream, m_location);
    WriteRecordString(stream, m_areaCode);
    WriteRecordString(stream, m_number);
    WriteRecordString(stream, m_country);
    // A flag travels as its low byte: 1 comes back as 1, but 256 would come back as 0.
    stream->WriteByte(static_cast<BYTE>(m_isCurrent));
    stream->WriteByte(static_cast<BYTE>(m_isManual));
    WriteRecordString(stream, m_extension);
    return;
  }
  ReplaceString(&m_location, stream->ReadString());
  ReplaceString(&m_areaCode, stream->ReadString());
  ReplaceString(&m_number, stream->ReadString());
  ReplaceString(&m_country, stream->ReadString());
  m_isCurrent = stream->ReadByte();
  m_isManual = stream->ReadByte();
  ReplaceString(&m_extension, stream->ReadString());
}

BCPhoneLocation* BCPhoneLocationList::FindCurrent() const {
  int i = CurrentIndex();
  return i < 0 ? nullptr : GetLocation(i);
}

int BCPhoneLocationList::CurrentIndex() const {
  // When several locations are marked as current, the first one counts. With none marked the
  // result is -1, which FindCurrent turns into null.
  for (int i = 0; i < GetCount(); ++i)
    if (GetLocation(i)->m_isCurrent) return i;
  return -1;
}

int BCPhoneLocationList::IndexOf(const BCPhoneLocation& location) const { return IndexOfName(location.m_location); }

int BCPhoneLocationList::IndexOfName(const char* name) const {
  // A null name finds a location whose name is empty, and the other way round, because HasName
  // treats them as equal.
  for (int i = 0; i < GetCount(); ++i)
    if (GetLocation(i)->HasName(name)) return i;
  return -1;
}

void BCPhoneLocationList::ReadRegistry(const char* base, const char* sub) {
  BCRegKey key;
  if (key.Open(HKEY_CURRENT_USER, ListKey(base, sub).c_str())) {
    DWORD stamp = 0;
    // Without a stored stamp m_lastUpdate keeps its value; the locations are read in either case.
    if (key.ReadDword("LastUpdate", &stamp)) m_lastUpdate = static_cast<std::int32_t>(stamp);
    key.Close();
  }
  ReadNumbered<BCPhoneLocation>(*this, base, sub);
}

void BCPhoneLocationList::WriteRegistry(const char* base, const char* sub) const {
  std::string listKey = ListKey(base, sub);
  RegDeleteKeyTree(HKEY_CURRENT_USER, listKey.c_str());
  {
    BCRegKey key;
    // The stamp lies in the list's own key, which has just been deleted, so the key is made again
    // here. An empty list thus still stores its stamp.
    if (key.Create(HKEY_CURRENT_USER, listKey.c_str())) key.WriteDword("LastUpdate", static_cast<DWORD>(m_lastUpdate));
  }
  WriteNumbered<BCPhoneLocation>(*this, base, sub);
}

void BCPhoneLocationList::Serialize(BCStream* stream, DWORD tag, int dataVersion) {
  if (tag == TAG_WRIT) {
    stream->WriteInt(m_lastUpdate);
    stream->WriteInt(m_second);
    stream->WriteInt(GetCount());
    for (int i = 0; i < GetCount(); ++i) GetLocation(i)->Serialize(stream, tag);
    return;
  }
  m_lastUpdate = stream->ReadInt();
  // Data up to version 135 lacks this field; reading it there would swallow the count and shift
  // everything behind it. Writing always includes it, so data written here must be read with a
  // version above 135.
  if (dataVersion > 135) m_second = stream->ReadInt();
  std::int32_t count = stream->ReadInt();
  // A count of zero or less adds nothing.
  for (std::int32_t i = 0; i < count; ++i) {
    BCPhoneLocation* location = new BCPhoneLocation();
    // Inserting at i puts the loaded locations in stream order ahead of any the list already had.
    // The location joins the list before its fields are read, so the list still holds it if a read
    // throws.
    InsertAt(i, location);
    location->Serialize(stream, tag);
  }
}

void BCPhoneLocationList::DeleteLocations() { DeleteAll<BCPhoneLocation>(); }

// ---- server messages ------------------------------------------------------

BCPredefinedMessage::BCPredefinedMessage(const char* message, const char* urlName, const char* url, const char* date)
    : m_message(StrDupOrNull(message)), m_urlName(StrDupOrNull(urlName)), m_url(StrDupOrNull(url)),
      m_date(StrDupOrNull(date)) {}

// Copies all four texts through the other constructor, so each object frees its own.
BCPredefinedMessage::BCPredefinedMessage(const BCPredefinedMessage& o)
    : BCPredefinedMessage(o.m_message, o.m_urlName, o.m_url, o.m_date) {}

BCPredefinedMessage::~BCPredefinedMessage() {
  for (char* text : {m_message, m_urlName, m_url, m_date}) std::free(text);
}

bool BCPredefinedMessage::ReadRegistry(const char* base, const char* sub, int n) {
  BCRegKey key;
  if (!key.Open(HKEY_CURRENT_USER, RecordKey(base, sub, "Message", n).c_str())) return false;
  struct Field { const char* name; char** slot; };
  const Field fields[] = {{"Message", &m_message}, {"URLName", &m_urlName}, {"URL", &m_url}, {"Date", &m_date}};
  // A value that cannot be read leaves its field as it was, where a phone location would set null.
  // The slot takes over the copy that ReadText made, so it is not freed here.
  for (const Field& f : fields)
    if (char* text = ReadText(key, f.name)) ReplaceString(f.slot, text);
  return true;
}

void BCPredefinedMessage::WriteRegistry(const char* base, const char* sub, int n) const {
  BCRegKey key;
  if (!key.Create(HKEY_CURRENT_USER, RecordKey(base, sub, "Message", n).c_str())) return;
  struct Field { const char* name; const char* text; };
  const Field fields[] = {{"Message", m_message}, {"URLName", m_urlName}, {"URL", m_url}, {"Date", m_date}};
  // A null text writes no value at all, while an empty one is written as it is; phone locations
  // store a space for both.
  for (const Field& f : fields)
    if (f.text) key.WriteString(f.name, f.text);
}
