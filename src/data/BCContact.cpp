/*
 * Keeps one contact's record and moves it between copies, a separator-joined text, a peer address
 * and a stream. The record owns its texts and swaps them through ReplaceString, but m_displayName
 * only points at one of them or at a text from elsewhere, so whatever frees a possible source must
 * call UpdateDisplayName afterwards. Status changes go through SetStatusFlags, and SetStatus and
 * ClearStatusBits add the marks and drop outdated reply texts. The two branches of Serialize must
 * agree field for field, with the stored version deciding which later fields are read.
 */
#include "data/BCContact.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/BCArrayDeleters.h"
#include "data/BCEventRecord.h"
#include "data/BCUtil.h"

namespace {

constexpr char kSeparator = static_cast<char>(0xFE);

signed char LocalZone() { return static_cast<signed char>(ZoneFromSeconds(LocalTimezoneSeconds())); }

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

void SetFiltered(char** slot, const char* text) { ReplaceString(slot, StrDupUnlessNA(text)); }

char* NumberToText(DWORD number) {
  // Zero means no number and gives null, not "0". The largest 32-bit value has ten digits, so 16
  // bytes are enough.
  if (number == 0) return nullptr;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%u", number);
  return StrDupOrNull(buffer);
}

// A std::string must not be given a null pointer, so a null field becomes an empty text.
const char* Field(const char* text) { return text == nullptr ? "" : text; }

}  // namespace

BCPeerAddress::~BCPeerAddress() {
  free(m_displayName);
  free(m_extra);
}

const char* GetGenderName(int index) {
  static const char* const kNames[] = {"Not Specified", "Female", "Male"};
  if (index < 0 || index > 2) index = 0;
  return kNames[index];
}

int BasicInfoLength(const char* text) {
  if (text == nullptr) return 5;
  // The 5 matches the four separators and one authorization digit that FormatBasicInfo adds to its
  // fields.
  int total = 5;
  const char* p = text;
  for (int field = 0; field < 4; ++field) {
    char scratch[2];
    // Only the returned length matters here, both for the sum and for stepping to the separator;
    // the copied text is thrown away.
    int n = CopyUntil(p, scratch, kSeparator, sizeof scratch);
    total += n;
    p += n;
    if (*p == '\0') break;
    ++p;
  }
  return total;
}

BCContact::BCContact() : BCContact(KIND_FOUND) {}

// The other constructors, except the copying one, delegate to this one, so the reset is done
// before they store their own values.
BCContact::BCContact(int listKind) : BCListItem(TAG_USER, listKind) { ResetRecord(); }

BCContact::BCContact(int listKind, DWORD number, const char* name) : BCContact(listKind) {
  SetNumberFields(number);
  // The name is kept as a pointer, not copied, so the caller's text must last until the display
  // name is next derived. The number's text is made first because the last branch points at it.
  if (!IsEmpty(name))
    m_displayName = name;
  else if (listKind == KIND_RANDOM)
    m_displayName = "Random";
  else
    m_displayName = m_numberText;
}

BCContact::BCContact(int listKind, DWORD number) : BCContact(listKind) {
  SetNumberFields(number);
  m_displayName = m_numberText;
}

BCContact::BCContact(int listKind, const char* email) : BCContact(listKind) {
  m_email = StrDupOrNull(email);
  m_displayName = m_email;
}

BCContact::BCContact(int listKind, DWORD number, const char* nick, const char* first,
                     const char* last, const char* email, BYTE authorization)
    : BCContact(listKind) {
  m_nick = StrDupOrNull(nick);
  m_firstName = StrDupOrNull(first);
  m_lastName = StrDupOrNull(last);
  m_email = StrDupOrNull(email);
  SetNumberFields(number);
  m_authorization = authorization;
  UpdateDisplayName();
}

// Each text is duplicated, so that both records can free their own. The settings base starts
// afresh, and fields not assigned below, such as the time zone, keep their reset values.
BCContact::BCContact(const BCContact& other) : BCListItem(other), BCUserSettings() {
  ResetRecord();
  m_group = other.m_group;
  m_statusFlags = other.m_statusFlags;
  m_storedEventMark = other.m_storedEventMark;
  m_showingEventMark = other.m_showingEventMark;
  m_occupiedReply = StrDupOrNull(other.m_occupiedReply);
  m_dndReply = StrDupOrNull(other.m_dndReply);
  m_lastReplyKind = other.m_lastReplyKind;
  m_nick = StrDupOrNull(other.m_nick);
  m_firstName = StrDupOrNull(other.m_firstName);
  m_lastName = StrDupOrNull(other.m_lastName);
  m_email = StrDupOrNull(other.m_email);
  m_numberText = StrDupOrNull(other.m_numberText);
  m_alias = StrDupOrNull(other.m_alias);
  m_phone = StrDupOrNull(other.m_phone);
  m_notes = StrDupOrNull(other.m_notes);
  m_city = StrDupOrNull(other.m_city);
  m_state = StrDupOrNull(other.m_state);
  m_about = StrDupOrNull(other.m_about);
  m_homepage = StrDupOrNull(other.m_homepage);
  m_zip = other.m_zip;
  m_country = other.m_country;
  m_age = other.m_age;
  m_gender = other.m_gender;
  m_authorization = other.m_authorization;
  m_number = other.m_number;
  m_port = other.m_port;
  m_ip = other.m_ip;
  m_realIp = other.m_realIp;
  m_protocolVersion = other.m_protocolVersion;
  m_protocolVersion2 = other.m_protocolVersion2;
  m_connection = other.m_connection;
  // The locations are cloned one by one because each record deletes those in its own array.
  for (int i = 0; i < other.m_phoneLocations.GetCount(); ++i)
    m_phoneLocations.Add(new BCPhoneLocation(*other.m_phoneLocations.GetLocation(i)));
  m_phoneLocations.m_lastUpdate = other.m_phoneLocations.m_lastUpdate;
  m_phoneLocations.m_second = other.m_phoneLocations.m_second;
  m_firstEventKind = other.m_firstEventKind;
  m_prevFirstEventKind = other.m_prevFirstEventKind;
  // Derived, not copied: the other record's pointer leads into texts that it owns.
  UpdateDisplayName();
}

BCContact::~BCContact() {
  BCContact::Clear(1);
  // Clear keeps the alias, so it is freed here.
  ReplaceString(&m_alias, nullptr);
  ClearPhoneLocations(&m_phoneLocations);
}

// Sets plain fields only and frees nothing; releasing the texts of a record in use is the work of
// Clear.
void BCContact::ResetRecord() {
  m_storedEventMark = m_showingEventMark = m_refreshMark = 0;
  m_lastReplyKind = 0;
  m_timeZone = LocalZone();
  m_zip = m_temporary = m_country = m_age = 0;
  m_gender = 0;
  m_authorization = AUTH_NOT_GIVEN;
  m_floatingWindow = nullptr;
  m_number = 0;
  m_port = 0;
  m_ip = m_realIp = 0;
  m_protocolVersion = 0;
  m_protocolVersion2 = 0;
  m_connection = 0;
  m_displayName = nullptr;
  m_firstEventKind = m_prevFirstEventKind = 0;
  BCContact::SetStatusFlags(0);
}

void BCContact::SetNumberFields(DWORD number) {
  m_number = number;
  // This may free the text the display name points at, so callers set or derive the name
  // afterwards.
  ReplaceString(&m_numberText, NumberToText(number));
}

const char* BCContact::GetDisplayName() const { return m_displayName; }

void BCContact::SetAlias(const char* alias) {
  SetFiltered(&m_alias, alias);
  UpdateDisplayName();
}

void BCContact::SetListKind(int kind) {
  m_group = kind;
  if (kind == KIND_ADDRESS_BOOK) m_storedEventMark = m_showingEventMark = 0;
  // Every kind but the online list loses its status. A status of 0 has no away bit, so SetStatus
  // also sets m_onlineMark and drops the occupied and DND replies.
  if (kind != KIND_LISTED_ONLINE) SetStatus(0);
  m_refreshMark = 0;
}

int BCContact::GetUserTypeFromNick() const {
  // Only the first character counts: "&bob" gives 1, "-bob" gives 2, and "bob" or a null nick
  // gives 0.
  if (m_nick == nullptr) return 0;
  if (m_nick[0] == '&') return 1;
  if (m_nick[0] == '-') return 2;
  return 0;
}

void BCContact::SetStatusFlags(DWORD flags) { m_statusFlags = flags; }

void BCContact::UpdateDisplayName() {
  // The order is the priority, and empty texts are passed over: with an empty alias and the nick
  // "Al" the name is "Al". If all five are empty the number's text is used, which is null for
  // number 0.
  const char* candidates[] = {m_alias, m_nick, m_firstName, m_lastName, m_email};
  for (const char* text : candidates) {
    if (!IsEmpty(text)) {
      m_displayName = text;
      return;
    }
  }
  m_displayName = m_numberText;
}

bool BCContact::IsAddressPublic() const { return (m_statusFlags & STATUS_IP_HIDDEN) == 0; }

// These four texts can be the display name, so it is derived again after each change; the setters
// below them have no such duty.
void BCContact::SetNick(const char* text) { SetFiltered(&m_nick, text); UpdateDisplayName(); }
void BCContact::SetFirstName(const char* text) { SetFiltered(&m_firstName, text); UpdateDisplayName(); }
void BCContact::SetLastName(const char* text) { SetFiltered(&m_lastName, text); UpdateDisplayName(); }
void BCContact::SetEmail(const char* text) { SetFiltered(&m_email, text); UpdateDisplayName(); }
void BCContact::SetCity(const char* text) { SetFiltered(&m_city, text); }
void BCContact::SetState(const char* text) { SetFiltered(&m_state, text); }
void BCContact::SetAbout(const char* text) { SetFiltered(&m_about, text); }
void BCContact::SetHomepage(const char* text) { SetFiltered(&m_homepage, text); }
void BCContact::SetPhone(const char* text) { SetFiltered(&m_phone, text); }
void BCContact::SetNotes(const char* text) { SetFiltered(&m_notes, text); }

void BCContact::SetNumber(DWORD number) {
  SetNumberFields(number);
  UpdateDisplayName();
}

void BCContact::SetNumberText(const char* text) {
  // The number ends at the first character that is no digit, while the text is kept whole: "12ab"
  // gives 12 beside the text "12ab".
  m_number = text == nullptr ? 0 : static_cast<DWORD>(std::strtoul(text, nullptr, 10));
  ReplaceString(&m_numberText, StrDupOrNull(text));
  UpdateDisplayName();
}

// An empty age is stored as -1, while a text without digits becomes 0.
void BCContact::SetAgeText(const char* text) { m_age = IsEmpty(text) ? -1 : std::atoi(text); }

void BCContact::SetAuthorization(BYTE value) {
  // Once AUTH_ALWAYS_KEPT is set, this setter no longer changes it. Clear, ParseBasicInfo and
  // Serialize assign the field directly and do replace it.
  if (m_authorization != AUTH_ALWAYS_KEPT) m_authorization = value;
}

void BCContact::SetStatus(DWORD flags) {
  SetStatusFlags(flags);
  // Without the away bit the online mark is set, with away but not NA the away mark, and with both
  // bits neither. The marks are only set here, not cleared.
  if ((flags & STATUS_AWAY) == 0)
    m_onlineMark = 1;
  else if ((flags & STATUS_NA) == 0)
    m_awayMark = 1;
  // Both replies go whatever the new status is, so a reply has to be stored after the status it
  // belongs to.
  ReplaceString(&m_occupiedReply, nullptr);
  ReplaceString(&m_dndReply, nullptr);
}

void BCContact::ClearStatusBits(DWORD bits) {
  SetStatusFlags(m_statusFlags & ~bits);
  if ((m_statusFlags & STATUS_AWAY) == 0)
    m_onlineMark = 1;
  else if ((m_statusFlags & STATUS_NA) == 0)
    m_awayMark = 1;
  // Unlike SetStatus, this keeps a reply as long as its status bit is still set.
  if ((m_statusFlags & STATUS_OCCUPIED) == 0) ReplaceString(&m_occupiedReply, nullptr);
  if ((m_statusFlags & STATUS_DND) == 0) ReplaceString(&m_dndReply, nullptr);
}

const char* BCContact::GetGenderName() {
  // A value out of range is corrected in the record itself, which is why this method is not const;
  // GetAuthorizationName does the same.
  if (m_gender > 2) m_gender = 0;
  return ::GetGenderName(m_gender);
}

const char* BCContact::GetAuthorizationName() {
  static const char* const kNames[] = {"Authorize", "Always", "N\\A", "Always"};
  if (m_authorization > 3) m_authorization = 0;
  return kNames[m_authorization];
}

std::string BCContact::FormatBasicInfo() const {
  std::string text;
  // A separator follows each field, even an empty one, so the authorization always stands after
  // the fourth. Nick "Al", last name "Ng" and authorization 1 give "Al", two separators, "Ng", two
  // separators, "1".
  for (const char* field : {m_nick, m_firstName, m_lastName, m_email}) {
    text += Field(field);
    text += kSeparator;
  }
  return text + std::to_string(m_authorization);
}

char* BCContact::FormatBasicInfo(char* buffer, std::size_t size) const {
  return CopyTextCut(buffer, size, FormatBasicInfo());
}

void BCContact::ParseBasicInfo(const char* text) {
  if (text == nullptr) return;
  // The limits are passed as buffer sizes, so none may exceed the 60 bytes of a row in fields.
  static const int kLimits[] = {20, 20, 20, 60};
  char fields[4][60];
  const char* p = text;
  for (int i = 0; i < 4; ++i) {
    int n = CopyUntil(p, fields[i], kSeparator, kLimits[i]);
    p += n;
    // At the end of the text the pointer stays on the terminator, so the remaining fields are read
    // from an empty text.
    if (*p != '\0') ++p;
  }
  ReplaceString(&m_nick, StrDupUnlessNA(fields[0]));
  ReplaceString(&m_firstName, StrDupUnlessNA(fields[1]));
  ReplaceString(&m_lastName, StrDupUnlessNA(fields[2]));
  ReplaceString(&m_email, StrDupUnlessNA(fields[3]));
  // The digit '1' becomes the value 1. A text that ends before it leaves the authorization as it
  // was.
  if (*p != '\0') m_authorization = static_cast<BYTE>(*p - '0');
  UpdateDisplayName();
}

void BCContact::FillPeerAddress(BCPeerAddress* address) const {
  address->m_number = m_number;
  address->m_ip = m_ip;
  address->m_realIp = m_realIp;
  address->m_connection = m_connection;
  // The one port of the contact fills both port fields.
  address->m_connectPort = m_port;
  address->m_port = m_port;
  address->m_protocolVersion = m_protocolVersion;
  address->m_protocolVersion2 = m_protocolVersion2;
  // The address gets its own copy, since its destructor frees the name and it may outlive this
  // record.
  ReplaceString(&address->m_displayName, StrDupOrNull(GetDisplayName()));
}

void BCContact::SetChatReply(const char* text) { ReplaceString(&m_occupiedReply, StrDupOrNull(text)); }
void BCContact::SetChatMessage(const char* text) { ReplaceString(&m_dndReply, StrDupOrNull(text)); }

// Empties the record for reuse but keeps the alias, the list kind and m_number, although the
// number's text is freed. Afterwards the display name is therefore the alias, or null if there is
// none.
void BCContact::Clear(int closeWindows) {
  m_timeZone = LocalZone();
  m_storedEventMark = m_showingEventMark = 0;
  ResetSettings();
  char** texts[] = {&m_nick, &m_firstName, &m_lastName, &m_email, &m_numberText, &m_phone,
                    &m_notes, &m_city, &m_state, &m_about, &m_homepage};
  for (char** slot : texts) ReplaceString(slot, nullptr);
  m_ip = m_realIp = 0;
  // SetStatus would also set the online mark, so the flags are cleared directly and the replies
  // freed below.
  SetStatusFlags(0);
  m_connection = 0;
  m_firstEventKind = m_prevFirstEventKind = 0;
  m_authorization = AUTH_NOT_GIVEN;
  DeleteEventLists();
  if (closeWindows) m_windows.CloseAllExceptKind(WK_REMOVING);
  ReplaceString(&m_occupiedReply, nullptr);
  ReplaceString(&m_dndReply, nullptr);
  ReplaceString(&m_awayReply, nullptr);
  ReplaceString(&m_naReply, nullptr);
  ClearPhoneLocations(&m_phoneLocations);
  // The display name may have pointed at one of the texts just freed.
  UpdateDisplayName();
}

void BCContact::ReadSettings(BCStream* stream, WORD version) {
  // Versions before 135 store no sounds, so old ones would otherwise survive the read. The other
  // fields missing from an older version keep their present values: version 131 supplies the first
  // ten integers only.
  m_sounds.DeleteItems();
  m_onlineAlert = stream->ReadInt();
  m_awayToUser = stream->ReadInt();
  m_autoAcceptChat = stream->ReadInt();
  m_autoAddUrl = stream->ReadInt();
  m_autoReceiveFile = stream->ReadInt();
  if (version >= 108) {
    m_accessFileServer = stream->ReadInt();
    m_contactListPopup = stream->ReadInt();
    m_acceptInAway = stream->ReadInt();
    m_acceptInDnd = stream->ReadInt();
  }
  if (version >= 131) m_acceptInOccupied = stream->ReadInt();
  if (version >= 135) {
    m_sounds.Serialize(stream, TAG_READ);
    m_idSoundFirst = stream->ReadInt();
    m_idSoundFirstForAlert = stream->ReadInt();
    m_oneSoundForAll = stream->ReadInt();
  }
  if (version >= 137) m_acceptInNa = stream->ReadInt();
}

// Writes every field without a version test, in the order ReadSettings expects. A new field needs
// its own version test there, or older records would be read out of step.
void BCContact::WriteSettings(BCStream* stream) {
  stream->WriteInt(m_onlineAlert);
  stream->WriteInt(m_awayToUser);
  stream->WriteInt(m_autoAcceptChat);
  stream->WriteInt(m_autoAddUrl);
  stream->WriteInt(m_autoReceiveFile);
  stream->WriteInt(m_accessFileServer);
  stream->WriteInt(m_contactListPopup);
  stream->WriteInt(m_acceptInAway);
  stream->WriteInt(m_acceptInDnd);
  stream->WriteInt(m_acceptInOccupied);
  m_sounds.Serialize(stream, TAG_WRIT);
  stream->WriteInt(m_idSoundFirst);
  stream->WriteInt(m_idSoundFirstForAlert);
  stream->WriteInt(m_oneSoundForAll);
  stream->WriteInt(m_acceptInNa);
}

void BCContact::Serialize(BCStream* stream, DWORD tag) {
  BCListItem::Serialize(stream, tag);
  if (tag == TAG_WRIT) {
    WriteSettings(stream);
    for (const char* text : {m_alias, m_nick, m_firstName, m_lastName, m_email})
      WriteRecordString(stream, text);
    stream->WriteInt(static_cast<int>(m_number));
    stream->WriteByte(m_authorization);
    stream->WriteByte(static_cast<BYTE>(m_timeZone));
    // A hidden address is stored as 0. The status flags themselves are not written, nor are the
    // real address and the port.
    stream->WriteInt((m_statusFlags & STATUS_IP_HIDDEN) ? 0 : static_cast<int>(m_ip));
    stream->WriteByte(m_gender);
    stream->WriteInt(m_country);
    stream->WriteInt(m_age);
    for (const char* text : {m_city, m_state, m_about, m_homepage, m_phone, m_notes})
      WriteRecordString(stream, text);
    stream->WriteInt(m_zip);
    m_phoneLocations.Serialize(stream, tag, g_BuildNumber);
    return;
  }
  m_tag = TAG_USER;
  WORD version = m_version;
  ReadSettings(stream, version);
  // The texts below replace those the display name may point at; until it
  // is derived again it points at nothing, also when the read fails.
  m_displayName = nullptr;
  for (char** slot : {&m_alias, &m_nick, &m_firstName, &m_lastName, &m_email})
    ReplaceString(slot, stream->ReadString(0));
  // The number's text is not stored but made again from the number.
  SetNumberFields(static_cast<DWORD>(stream->ReadInt()));
  m_authorization = stream->ReadByte();
  // Called only now because the alias, the names, the email and the number's text must all be in
  // place to choose from.
  UpdateDisplayName();
  m_timeZone = static_cast<signed char>(stream->ReadByte());
  m_ip = static_cast<DWORD>(stream->ReadInt());
  m_gender = stream->ReadByte();
  m_country = stream->ReadInt();
  m_age = stream->ReadInt();
  for (char** slot : {&m_city, &m_state, &m_about, &m_homepage, &m_phone})
    ReplaceString(slot, stream->ReadString(0));
  // The tests follow the order of the stream, not of the versions: a record of version 131 has
  // notes and phone locations but no zip, and m_zip then keeps its value.
  if (version >= 109) ReplaceString(&m_notes, stream->ReadString(0));
  if (version >= 133) m_zip = stream->ReadInt();
  if (version >= 130) m_phoneLocations.Serialize(stream, tag, version);
}
