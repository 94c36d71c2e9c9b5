// Stored records read back from a memory stream: contact, owner, every kind
// of stored event, property list, reminder, phone locations, group item and
// time. The first byte picks the record; the rest is the stream.
#include <cstdio>
#include <filesystem>

#include "FuzzSupport.h"
#include "data/BCControllerState.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPropertyList.h"
#include "data/BCReminder.h"
#include "data/BCTime.h"

using fuzzsupport::Bytes;

namespace {

// The order is part of the input format, because the first byte is taken modulo kRecordCount: with
// eight kinds, byte 10 gives 2, an event. A new kind or a changed order gives saved inputs another
// meaning.
enum Record { kContact, kOwner, kEvent, kProperties, kReminder, kPhoneLocations, kGroup, kTime, kRecordCount };

// Undoes what an owner leaves in the globals: the stores are closed and the records in the lists
// freed, while the lists themselves stay. The two lists held by pointer may not exist yet, hence
// the null tests.
void CloseOwnerStores() {
  for (BCRecordStore* s : {&g_MessageStore, &g_IgnoreStore, &g_InvisibleStore, &g_ReminderStore, &g_VisibleStore,
                           &g_SendLaterStore, &g_UnreadEventStore})
    s->Close();
  g_Reminders.DeleteAll<BCReminder>();
  if (g_SavedUnreadEvents != nullptr) g_SavedUnreadEvents->DeleteAll<BCEventRecord>();
  if (g_SendLaterEvents != nullptr) g_SendLaterEvents->DeleteAll<BCEventRecord>();
}

// Lets exceptions from a damaged stream through to the caller. Objects on the stack go by
// unwinding; what is on the heap has to be freed here before the exception is passed on.
void Read(int record, BCMemoryStream& stream) {
  switch (record) {
    case kContact: {
      BCContact contact;
      contact.Serialize(&stream, TAG_READ);
      break;
    }
    case kOwner: {
      BCOwner owner;
      owner.Serialize(&stream, TAG_READ);
      break;
    }
    case kEvent: {
      // The kind decides which class to make, so it is needed before the object exists. A kind
      // outside 0 to EVT_KIND_COUNT - 1 ends the read without making an event.
      const int kind = PeekStoredEventKind(stream);
      if (kind < 0 || kind >= EVT_KIND_COUNT) break;
      BCEventRecord* event = MakeStoredEvent(kind);
      try {
        event->Serialize(&stream, TAG_READ);
      } catch (...) {
        delete event;
        throw;
      }
      delete event;
      break;
    }
    case kProperties: {
      BCPropertyList list;
      list.Serialize(&stream, TAG_READ);
      break;
    }
    case kReminder: {
      BCReminder reminder;
      reminder.Serialize(&stream, TAG_READ);
      break;
    }
    case kPhoneLocations: {
      BCPhoneLocationList list;
      // The list does not find its version itself: it is a short in front of the list, as
      // WriteSeeds puts it there.
      const int version = stream.ReadShort();
      try {
        list.Serialize(&stream, TAG_READ, version);
      } catch (...) {
        // Frees the locations that were added before the read failed.
        list.DeleteLocations();
        throw;
      }
      list.DeleteLocations();
      break;
    }
    case kGroup: {
      BCGroupItem group;
      group.Serialize(&stream, TAG_READ);
      break;
    }
    // Only kTime gets here, since the caller keeps the number below kRecordCount.
    default: {
      BCTime time;
      time.Serialize(&stream, TAG_READ);
      break;
    }
  }
}

// Builds an input the way the target takes it apart: the record number, then the object's own
// bytes. The number is below kRecordCount, so the modulo gives it back unchanged.
Bytes Written(int record, BCSerializable& object) {
  BCMemoryStream stream;
  object.Serialize(&stream, TAG_WRIT);
  Bytes out = {static_cast<BYTE>(record)};
  Bytes body = fuzzsupport::StreamBytes(stream);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

void WriteSeeds(const std::string& folder) {
  using fuzzsupport::WriteSeed;
  BCContact contact(0, 777, "Ann", "Ann", "Lee", "ann@example.org", 1);
  WriteSeed(folder, "contact", Written(kContact, contact));
  {
    BCOwner owner(4242);
    WriteSeed(folder, "owner", Written(kOwner, owner));
  }
  // The event seeds all carry kEvent as their first byte; Read tells them apart by the kind stored
  // in the stream.
  BCEventRecord message(EVT_MESSAGE, 777, "hello");
  WriteSeed(folder, "event-message", Written(kEvent, message));
  BCChatRequestEvent chat(777, "chat?");
  WriteSeed(folder, "event-chat", Written(kEvent, chat));
  BCFileRequestEvent file;
  file.m_number = 777;
  WriteSeed(folder, "event-file", Written(kEvent, file));
  BCExternalRequestEvent external;
  external.m_number = 777;
  WriteSeed(folder, "event-external", Written(kEvent, external));
  BCPropertyList properties;
  properties.SetInt(1, 5);
  properties.SetString(2, "text");
  WriteSeed(folder, "properties", Written(kProperties, properties));
  BCReminder reminder;
  reminder.m_contact = 777;
  reminder.SetText(strdup("call back"));
  WriteSeed(folder, "reminder", Written(kReminder, reminder));
  BCPhoneLocationList locations;
  locations.Add(new BCPhoneLocation("Home", "1", "2", "3", nullptr, nullptr, nullptr, 1, 1, "x"));
  BCMemoryStream stream;
  // Written cannot be used here because this Serialize takes a version. The short in the stream
  // and the argument must be the same 160, or the list would be read back under another version
  // than it was written in.
  stream.WriteShort(160);
  locations.Serialize(&stream, TAG_WRIT, 160);
  locations.DeleteLocations();
  Bytes phones = {kPhoneLocations};
  Bytes body = fuzzsupport::StreamBytes(stream);
  phones.insert(phones.end(), body.begin(), body.end());
  WriteSeed(folder, "phone-locations", phones);
  BCGroupItem group(3, "Friends");
  WriteSeed(folder, "group", Written(kGroup, group));
  BCTime time(2026, 12, 19, 5, 30, 0, 0);
  WriteSeed(folder, "time", Written(kTime, time));
  // Done after the last seed, so that no owner store stays open when the seeds are finished.
  CloseOwnerStores();
}

std::string DatabaseFolder() { return fuzzsupport::PrivateHome() + "/db"; }

void UsePrivateFolder() {
  std::filesystem::create_directories(DatabaseFolder());
  std::snprintf(g_DatabaseFolder, sizeof g_DatabaseFolder, "%s", DatabaseFolder().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Comes before the seeds, because writing the owner seed already needs the database folder.
  UsePrivateFolder();
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no record to pick, and data[0] would lie outside the input.
  if (size == 0) return 0;
  BCMemoryStream stream;
  if (size > 1) stream.WriteBytes(data + 1, static_cast<int>(size - 1));
  // Back to the start, so that Read begins with the first byte after the record number. An input
  // of one byte gives an empty stream.
  stream.Seek(0);
  const int record = data[0] % kRecordCount;
  try {
    // ZCException is the expected answer to a damaged stream and ends the input quietly; an
    // exception of another type is not caught here.
    Read(record, stream);
  } catch (const ZCException&) {
  }
  if (record == kOwner) {
    // The stores are closed before their folder is removed, so that none is left open on deleted
    // files.
    CloseOwnerStores();
    // The owner's stores are made under its number: start each input afresh.
    std::error_code ignored;
    std::filesystem::remove_all(DatabaseFolder(), ignored);
    std::filesystem::create_directories(DatabaseFolder(), ignored);
  }
  return 0;
}
