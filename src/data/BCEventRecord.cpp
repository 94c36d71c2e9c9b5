/*
 * Builds events from two sources: packets, through LoadFromPacket, and stored records, through
 * MakeStoredEvent and then Serialize. A derived class lets its base take the shared fields first
 * and then goes on with its own, so the order of the reads is the format itself and cannot be
 * changed on one side alone. Version tests let older records and packets load without the fields
 * they lack. CompareEvents and EventPosition decide where an event goes in the unread queue. The
 * records own their texts and lists and free them in their destructors.
 */
#include "data/BCEventRecord.h"

#include <cstdlib>
#include <cstring>

#include "data/BCArrayDeleters.h"
#include "data/BCContact.h"
#include "data/BCExternalApp.h"
#include "data/BCFileList.h"
#include "data/BCPacket.h"
#include "data/BCUtil.h"

namespace {

// Indexed by kind, so a name has to stay at its kind's place. GetEventKindName answers null both
// for the gaps here and for a kind out of range.
const char* const kKindNames[EVT_KIND_COUNT] = {
    "",
    "Message",
    "Chat Request",
    "File Request",
    "URL Message",
    "\"Future User Has Registered\" Message",
    "Request For Authorization",
    "\"Authorization\" Request Denied",
    "\"Authorization\" Request Accepted",
    "System Request",
    "Phone/Video/Data Request",
    "Autoadd Request",
    "\"You Were Added\"",
    "Farlink Message",
    "Postrune Message",
    "Email Message",
    nullptr,
    nullptr,
    nullptr,
    "Contacts List",
    "Phone Call Request",
    "Phone",
    "Phone Info",
    "Broadcast",
    "Reminder Event",
};

char* ReadText(BCStream* stream) { return stream->ReadString(0); }

}  // namespace

const char* GetEventKindName(int kind) {
  if (kind < 0 || kind >= EVT_KIND_COUNT) return nullptr;
  return kKindNames[kind];
}

BCEventRecord::BCEventRecord() = default;

BCEventRecord::BCEventRecord(int kind, DWORD number, const char* text)
    : m_kind(static_cast<short>(kind)), m_number(number), m_text(StrDupOrNull(text)) {}

BCEventRecord::~BCEventRecord() { free(m_text); }

const char* BCEventRecord::GetKindName() const { return GetEventKindName(m_kind); }

void BCEventRecord::SetText(const char* text) { ReplaceString(&m_text, StrDupOrNull(text)); }

// The event's text is parsed as basic info, the fields separated by 0xFE, into a temporary contact
// that then picks the name to display. That name may point into the contact, so it is copied out
// before the contact is destroyed.
char* BCEventRecord::GetSenderName(char* buffer, int size) const {
  BCContact sender(KIND_NOT_IN_LIST, m_number);
  sender.ParseBasicInfo(m_text);
  const char* name = sender.GetDisplayName();
  return CopyTextCut(buffer, size > 0 ? static_cast<std::size_t>(size) : 0, name);
}

void BCEventRecord::Serialize(BCStream* stream, DWORD tag) {
  BCSerializable::Serialize(stream, tag);
  if (tag == TAG_WRIT) {
    // The reads below follow this same order, and PeekStoredEventKind counts on the kind being the
    // second short of the record.
    stream->WriteShort(m_kind);
    stream->WriteInt(static_cast<int>(m_number));
    WriteRecordString(stream, m_text);
    stream->WriteInt(m_result);
    stream->WriteInt(m_direction);
    m_time.Serialize(stream, tag);
    stream->WriteByte(m_reminderFlag);
    stream->WriteInt(m_reminderAction);
    return;
  }
  // The version decides which fields the record holds: one of version 103 has a direction but no
  // reminder fields, which are then set to 0, and one of version 102 lacks all three.
  WORD version = m_version;
  m_kind = stream->ReadShort();
  m_number = static_cast<DWORD>(stream->ReadInt());
  ReplaceString(&m_text, ReadText(stream));
  m_result = stream->ReadInt();
  m_direction = version >= 103 ? stream->ReadInt() : 0;
  m_time.Serialize(stream, tag);
  if (version >= 134) {
    m_reminderFlag = stream->ReadByte();
    m_reminderAction = stream->ReadInt();
  } else {
    m_reminderFlag = 0;
    m_reminderAction = 0;
  }
}

void ReadPacketDate(BCPacket* packet) {
  // The cast keeps the year from turning negative when the high bit of the short is set.
  int year = static_cast<WORD>(packet->ReadShort());
  int month = packet->ReadByte();
  int day = packet->ReadByte();
  int hour = packet->ReadByte();
  int minute = packet->ReadByte();
  packet->m_sendTime = BCTime(year, month, day, hour, minute, 0, -1);
}

void BCEventRecord::LoadFromPacket(BCPacket* packet, int sent) {
  m_reminderFlag = 0;
  m_direction = sent ? EVENT_DIR_SENT : EVENT_DIR_RECEIVED;
  packet->Seek(0);
  m_number = static_cast<DWORD>(packet->ReadInt());
  // Only this command carries a date between the number and the kind. It has to be read here, or
  // each later read would be out of step; it replaces m_sendTime, so the next line serves both
  // cases.
  if (packet->m_command == STORED_EVENT_COMMAND) ReadPacketDate(packet);
  m_time = packet->m_sendTime;
  WORD word = static_cast<WORD>(packet->ReadShort());
  // The low 15 bits are the kind and the top bit is a flag: 0x8004 gives kind 4 with m_highFlag
  // set.
  m_kind = static_cast<short>(word & 0x7FFF);
  m_highFlag = word & 0x8000;
  ReplaceString(&m_text, packet->ReadString(0));
  // No result yet; TakeUnreadEvent may turn this into 1 when it stores the event.
  m_result = -1;
  m_flags = EVF_FROM_SERVER;
}

// A result above 0 puts the event behind the queued one. Urgent events come first, and among
// events of like urgency the older: against one queued at 10:00, an event of 10:05 gives 1 and one
// of 9:55 gives -1.
int CompareEvents(const BCEventRecord* queued, const BCEventRecord* event) {
  if (queued->IsUrgent() != event->IsUrgent()) return queued->IsUrgent() ? 1 : -1;
  return event->m_time.Compare(queued->m_time) > 0 ? 1 : (event->m_time.Compare(queued->m_time) < 0 ? -1 : 0);
}

// Finds the first queued event that the new one does not go behind. An event of the same urgency
// and time compares as 0, so it goes in front of its equals. Pass ordered as false when the list
// may be out of order, since halving works only on a sorted one.
int EventPosition(const BCPtrVector& list, const BCEventRecord* event, bool ordered) {
  auto comesAfter = [&](int i) { return CompareEvents(static_cast<const BCEventRecord*>(list.GetAt(i)), event) > 0; };
  int count = list.GetCount();
  if (!ordered) {
    int i = 0;
    while (i < count && comesAfter(i)) ++i;
    return i;
  }
  // With queued times 1, 3, 5, 7 of like urgency and a new event at 4, the middle 2 (time 5) sets
  // high to 2, the middle 1 (time 3) sets low to 2, and 2 is the answer.
  int low = 0, high = count;
  while (low < high) {
    int middle = low + (high - low) / 2;
    if (comesAfter(middle))
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

int PeekStoredEventKind(BCMemoryStream& record) {
  record.Seek(0);
  record.ReadShort();
  int kind = record.ReadShort();
  record.Seek(0);
  return kind;
}

// Only these three kinds have stored fields of their own; the others share the plain record. The
// kind set by a constructor is overwritten when Serialize reads the record.
BCEventRecord* MakeStoredEvent(int kind) {
  switch (kind) {
    case EVT_CHAT_REQUEST:
      return new BCChatRequestEvent;
    case EVT_FILE_REQUEST:
      return new BCFileRequestEvent;
    case EVT_EXTERNAL_REQUEST:
      return new BCExternalRequestEvent;
    default:
      return new BCEventRecord;
  }
}

// Peer events.

void BCRequestEvent::LoadRequestFields(BCPacket* packet, int sent) {
  BCEventRecord::LoadFromPacket(packet, sent);
  m_senderIp = static_cast<DWORD>(packet->ReadInt());
  m_senderRealIp = static_cast<DWORD>(packet->ReadInt());
  m_senderPort = packet->ReadInt();
  m_senderConnection = packet->ReadByte();
  int flags = packet->ReadInt();
  // Replaces the -1 and EVF_FROM_SERVER that the base class has just set, so a peer event takes
  // both values from the packet.
  m_result = flags;
  m_flags = static_cast<DWORD>(flags);
}

void BCRequestEvent::LoadFromPacket(BCPacket* packet, int sent) { LoadRequestFields(packet, sent); }

void BCMessageEvent::LoadFromPacket(BCPacket* packet, int sent) {
  LoadRequestFields(packet, sent);
  m_requestId = packet->ReadInt();
}

void BCInfoRequestEvent::LoadFromPacket(BCPacket* packet, int sent) {
  LoadRequestFields(packet, sent);
  m_requestId = packet->ReadInt();
}

BCChatRequestEvent::BCChatRequestEvent() { m_kind = EVT_CHAT_REQUEST; }

BCChatRequestEvent::BCChatRequestEvent(DWORD number, const char* text)
    : BCRequestEvent(EVT_CHAT_REQUEST, number, text) {}

BCChatRequestEvent::~BCChatRequestEvent() { free(m_chatText); }

void BCChatRequestEvent::Serialize(BCStream* stream, DWORD tag) {
  BCEventRecord::Serialize(stream, tag);
  if (tag == TAG_WRIT)
    WriteRecordString(stream, m_chatText);
  else
    ReplaceString(&m_chatText, ReadText(stream));
}

void BCChatRequestEvent::LoadFromPacket(BCPacket* packet, int sent) {
  LoadRequestFields(packet, sent);
  ReplaceString(&m_chatText, packet->ReadString(0));
  m_port = packet->ReadInt();
  m_reply2 = packet->ReadInt();
  m_requestId = packet->ReadInt();
}

BCFileRequestEvent::BCFileRequestEvent() { m_kind = EVT_FILE_REQUEST; }

BCFileRequestEvent::BCFileRequestEvent(DWORD number, const char* description,
                                       const char* fileNames, const BCFileList* files)
    : BCRequestEvent(EVT_FILE_REQUEST, number, description), m_fileNames(StrDupOrNull(fileNames)) {
  if (files != nullptr) {
    // A copy, so that the event can delete its list without touching the caller's.
    m_fileList = files->Clone();
    m_totalSize = static_cast<int>(files->m_totalSize);
  }
}

BCFileRequestEvent::~BCFileRequestEvent() {
  free(m_fileNames);
  free(m_saveFolder);
  delete m_fileList;
}

void BCFileRequestEvent::SetSavePath(const char* folder) {
  ReplaceString(&m_saveFolder, StrDupOrNull(folder));
}

// The file list is stored only for these two directions; a file request with another direction
// keeps just the names, total size and folder.
static bool WaitsInOutbox(int direction) {
  return direction == EVENT_DIR_SEND_LATER_SERVER || direction == EVENT_DIR_SEND_LATER_DIRECT;
}

void BCFileRequestEvent::Serialize(BCStream* stream, DWORD tag) {
  BCEventRecord::Serialize(stream, tag);
  if (tag == TAG_WRIT) {
    WriteRecordString(stream, m_fileNames);
    stream->WriteInt(m_totalSize);
    WriteRecordString(stream, m_saveFolder);
    if (WaitsInOutbox(m_direction)) {
      // The reader expects a list whenever the direction says so, so an empty one is written when
      // the event has none.
      BCFileList empty;
      (m_fileList != nullptr ? m_fileList : &empty)->Serialize(stream, tag);
    }
    return;
  }
  ReplaceString(&m_fileNames, ReadText(stream));
  m_totalSize = stream->ReadInt();
  // Older records end after the total size.
  if (m_version < 106) return;
  ReplaceString(&m_saveFolder, ReadText(stream));
  if (!WaitsInOutbox(m_direction)) return;
  delete m_fileList;
  // Put in the field before it is read, so that the event's destructor frees it if the read
  // throws.
  m_fileList = new BCFileList;
  m_fileList->Serialize(stream, tag);
}

void BCFileRequestEvent::LoadFromPacket(BCPacket* packet, int sent) {
  LoadRequestFields(packet, sent);
  m_port = packet->ReadInt();
  ReplaceString(&m_fileNames, packet->ReadString(0));
  m_totalSize = packet->ReadInt();
  m_reply2 = packet->ReadInt();
  m_requestId = packet->ReadInt();
}

BCExternalRequestEvent::BCExternalRequestEvent() { m_kind = EVT_EXTERNAL_REQUEST; }

BCExternalRequestEvent::BCExternalRequestEvent(DWORD number, const char* text,
                                               const BCExternalApp* definition,
                                               const BCPtrVector* args, const char* paramText,
                                               int storedValue, int kind)
    : BCRequestEvent(EVT_EXTERNAL_REQUEST, number, text),
      m_externalKind(kind),
      m_paramText(StrDupOrNull(paramText)),
      m_storedValue(storedValue) {
  if (definition != nullptr) {
    m_commandLine = StrDupOrNull(definition->m_commandLine);
    m_serverCommandLine = StrDupOrNull(definition->m_serverCommandLine);
    m_appName = StrDupOrNull(definition->m_name);
    m_extension = StrDupOrNull(definition->m_extension);
    m_path = StrDupOrNull(definition->m_path);
    m_serverPath = StrDupOrNull(definition->m_serverPath);
    m_description = StrDupOrNull(definition->m_description);
  }
  // The arguments are copied one by one, so the caller keeps his own. No arguments leaves m_args
  // null, the same state that ReadArgs leaves for a count of 0.
  if (args != nullptr && args->GetCount() > 0) {
    m_args = new BCPtrVector;
    for (int i = 0; i < args->GetCount(); ++i)
      m_args->Add(new BCExternalArg(*static_cast<BCExternalArg*>(args->GetAt(i))));
  }
}

BCExternalRequestEvent::~BCExternalRequestEvent() {
  for (char* text : {m_commandLine, m_serverCommandLine, m_appName, m_extension, m_path,
                     m_serverPath, m_description, m_paramText})
    free(text);
  DeleteArgs();
}

void BCExternalRequestEvent::DeleteArgs() {
  if (m_args == nullptr) return;
  m_args->DeleteAll<BCExternalArg>();
  delete m_args;
  m_args = nullptr;
}

void BCExternalRequestEvent::ReadArgs(BCStream* stream) {
  DeleteArgs();
  int count = stream->ReadInt();
  if (count <= 0) return;
  m_args = new BCPtrVector;
  for (int i = 0; i < count; ++i) {
    BCExternalArg* arg = new BCExternalArg;
    try {
      arg->Serialize(stream, TAG_READ);
    } catch (const ZCException&) {
      // This argument is not in the list yet and would be lost; those added before belong to
      // m_args and go with the event.
      delete arg;
      throw;
    }
    m_args->Add(arg);
  }
}

void BCExternalRequestEvent::WriteArgs(BCStream* stream) const {
  int count = m_args == nullptr ? 0 : m_args->GetCount();
  stream->WriteInt(count);
  for (int i = 0; i < count; ++i)
    static_cast<BCExternalArg*>(m_args->GetAt(i))->Serialize(stream, TAG_WRIT);
}

// The command lines, paths, extension, description and m_externalKind are not stored, so an event
// read back has only its application name, parameter text, value and arguments besides the base
// fields.
void BCExternalRequestEvent::Serialize(BCStream* stream, DWORD tag) {
  BCEventRecord::Serialize(stream, tag);
  if (tag == TAG_WRIT) {
    WriteRecordString(stream, m_appName);
    WriteRecordString(stream, m_paramText);
    stream->WriteInt(m_storedValue);
    WriteArgs(stream);
    return;
  }
  ReplaceString(&m_appName, ReadText(stream));
  if (m_version < 111) return;
  ReplaceString(&m_paramText, ReadText(stream));
  m_storedValue = stream->ReadInt();
  ReadArgs(stream);
}

void BCExternalRequestEvent::LoadFromPacket(BCPacket* packet, int sent) {
  LoadRequestFields(packet, sent);
  m_externalKind = packet->ReadInt();
  // The slots are listed in the order of the texts in the packet.
  for (char** slot : {&m_commandLine, &m_appName, &m_extension, &m_path, &m_description})
    ReplaceString(slot, packet->ReadString(0));
  m_packetValue = packet->ReadInt();
  m_requestId = packet->ReadInt();
  DeleteArgs();
  // Packets below version 2 end here. The fields they lack are cleared, so that nothing from an
  // earlier load of this event is left in them.
  if (packet->m_version < 2) {
    ReplaceString(&m_serverCommandLine, nullptr);
    ReplaceString(&m_serverPath, nullptr);
    ReplaceString(&m_paramText, nullptr);
    m_storedValue = 1;
    return;
  }
  for (char** slot : {&m_serverCommandLine, &m_serverPath, &m_paramText})
    ReplaceString(slot, packet->ReadString(0));
  m_storedValue = packet->ReadInt();
  // Only these two kinds have arguments in the packet; for the others m_args stays null after the
  // DeleteArgs above.
  if (m_externalKind == 6 || m_externalKind == 8) ReadArgs(packet);
}

void BCPhoneDetailsRequestEvent::LoadFromPacket(BCPacket* packet, int sent) {
  LoadRequestFields(packet, sent);
  m_updateStamp = packet->ReadInt();
  m_requestId = packet->ReadInt();
}

BCPhoneDetailsReplyEvent::~BCPhoneDetailsReplyEvent() { ClearPhoneLocations(&m_locations); }

void BCPhoneDetailsReplyEvent::LoadFromPacket(BCPacket* packet, int sent) {
  LoadRequestFields(packet, sent);
  m_requestId = packet->ReadInt();
  int count = packet->ReadInt();
  ClearPhoneLocations(&m_locations);
  // A count of -2 stands for no details, which differs from an empty list with count 0. The loop
  // does not run for a negative count, but the stamp after it is still read.
  m_noDetails = count == -2 ? 1 : 0;
  for (int i = 0; i < count; ++i) {
    BCPhoneLocation* location = new BCPhoneLocation;
    try {
      ReplaceString(&location->m_location, packet->ReadString(0));
      ReplaceString(&location->m_areaCode, packet->ReadString(0));
      ReplaceString(&location->m_number, packet->ReadString(0));
      ReplaceString(&location->m_country, packet->ReadString(0));
      location->m_isCurrent = packet->ReadInt();
      ReplaceString(&location->m_extension, packet->ReadString(0));
    } catch (const ZCException&) {
      // The location joins m_locations only once it is read whole, so a failed read has to free it
      // here.
      delete location;
      throw;
    }
    m_locations.Add(location);
  }
  m_senderStamp = packet->ReadInt();
}
