/*
 * Checks how an owner account is read, written and tied to its global stores. Handmade records of
 * chosen data versions go through Serialize, which shows what a stored field yields and what
 * stands in for one the version lacks. Other tests fill stores under a temporary home, then ask
 * the owner or free functions for counts, lookups and in-memory lists. Because the stores are
 * global, the fixture closes them after each test. The last test sends owner, event and group
 * records through a real file.
 */
#include "data/BCOwner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OwnerTestHome.h"
#include "RecordBytes.h"
#include "data/BCControllerState.h"
#include "data/BCConnectionSettings.h"
#include "data/BCEventRecord.h"
#include "data/BCFileList.h"
#include "data/BCFileStream.h"
#include "data/BCMemoryStream.h"
#include "data/BCOwnerStores.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"

using recordtest::Bytes;

namespace {

const char kDefaults[] = "Software\\Kestrovan\\ZEL\\DefaultPrefs";

// An owner record as data version `version` stored it.
Bytes OwnerRecord(int version, const char* nick = "owner", int authorization = 1) {
  // The order of these writes is the file format, since Serialize reads the fields by position.
  // Each condition names the first version that holds a field: a 126 record gets the blocks for
  // 108 and 109 but not those for 127 and later. A wrong bound shifts what follows and also upsets
  // the length check in Read.
  Bytes b;
  b.U16(version).I32(0x55534552).I32(KIND_OWNER);
  b.I32(0).I32(0).I32(0).I32(0).I32(0);
  if (version >= 108) b.I32(0).I32(0).I32(0).I32(0);
  if (version >= 131) b.I32(0);
  if (version >= 135) b.U16(version).I32(0).I32(1).I32(0).I32(0);
  if (version >= 137) b.I32(0);
  b.Text(nullptr).Text(nick).Text("First").Text("Last").Text("o@x.y");
  b.I32(4242).U8(authorization).U8(0).I32(0).U8(0).I32(0).I32(-1);
  b.Text(nullptr).Text(nullptr).Text(nullptr).Text(nullptr).Text(nullptr);
  if (version >= 109) b.Text(nullptr);
  if (version >= 133) b.I32(0);
  // The middle number exists only above version 135, so versions 130 to 135 carry two values here
  // and later ones three.
  if (version >= 130) {
    b.I32(0);
    if (version > 135) b.I32(0);
    b.I32(0);
  }
  // The 3 comes back as m_registrationState from a version 160 record, while the same bytes in a
  // version 126 record are expected to give 1.
  b.Text("pw").I32(1).I32(3);
  if (version >= 127) b.U8(0);
  // Version 131 lacks this byte and reads as m_addressPublic 1; version 137 has it and reads as 0.
  if (version >= 132) b.U8(0);
  // Read back as m_ownerUserType, so a version 160 record yields 2.
  if (version >= 138) b.I32(2);
  if (version >= 101) b.Text("su").Text("sp");
  if (version >= 107) b.Text("pu").Text("pp").Text("ps");
  if (version >= 110) b.U8(SECURITY_MEDIUM).I32(1).I32(0);
  if (version >= 126) b.I32(0).I32(0);
  if (version >= 139) b.I32(1);
  return b;
}

// Gives each test its own home and releases the process-wide state afterwards. TearDown runs
// before the members are destroyed, so the stores are closed while home_ still exists.
class Owner : public ::testing::Test {
 protected:
  void TearDown() override {
    for (BCRecordStore* s : {&g_MessageStore, &g_IgnoreStore, &g_InvisibleStore, &g_ReminderStore, &g_VisibleStore,
                             &g_SendLaterStore, &g_UnreadEventStore})
      s->Close();
    g_Reminders.DeleteAll<BCReminder>();
    // The list pointer can still be null in a test that touched no unread events.
    if (g_SavedUnreadEvents != nullptr) g_SavedUnreadEvents->DeleteAll<BCEventRecord>();
    // The ConnectionSettings test leaves these switches set, and they would change what a later
    // test sees.
    g_FirewallOn = g_SocksOn = g_FirewallRangeOn = g_FirewallTimeoutOn = 0;
  }

  // Builds an owner from raw bytes through the same Serialize call that reads a stored record. The
  // position check catches a reader that stops early or runs on, even when the fields a test looks
  // at happen to be right.
  std::unique_ptr<BCOwner> Read(const Bytes& bytes) {
    BCMemoryStream stream;
    bytes.Fill(stream);
    auto owner = std::make_unique<BCOwner>();
    owner->Serialize(&stream, TAG_READ);
    EXPECT_EQ(stream.Tell(), static_cast<std::int32_t>(bytes.Size()));
    return owner;
  }

  static std::string Base(const char* suffix) { return std::string(g_DatabaseFolder) + "/4242" + suffix; }

  // The store objects are global, so one is closed before it is pointed at this owner's files. The
  // index is loaded at once, before the test saves or counts. The enciphered flag belongs to the
  // store: the callers here pass 1 for "vis" and "slr" and 0 for "snd", "his" and "msg".
  static void OpenStore(BCRecordStore& store, const char* suffix, int enciphered) {
    store.Close();
    store.Open(Base(suffix).c_str(), 4242, enciphered, 5);
    store.LoadIndex();
  }

  recordtest::OwnerTestHome home_;
};

TEST_F(Owner, ServerStatusWord) {
  // The expected words show the parts being combined. A private address adds 0x20000 and web
  // awareness adds 0x10000, even with no status flag set. DND alone gives 0x13, but together with
  // invisible it gives 0x102, so the 0x10 and 0x01 bits drop out and 0x100 comes in.
  struct Case { DWORD flags; BYTE addressPublic; BYTE webAware; DWORD word; };
  const Case cases[] = {{STATUS_DND, 1, 0, 0x13},
                        {STATUS_INVISIBLE | STATUS_DND, 1, 0, 0x102},
                        {STATUS_NA, 0, 0, 0x20000 | 0x04 | 0x01},
                        {STATUS_OCCUPIED, 1, 1, 0x10000 | 0x10 | 0x01},
                        {0, 1, 1, 0x10000}};
  for (const Case& c : cases) {
    BCOwner owner(4242);
    // The qualified call runs the base class version even if BCOwner has one of its own, so the
    // test sets the flags and nothing more.
    owner.BCContact::SetStatusFlags(c.flags);
    owner.m_addressPublic = c.addressPublic;
    owner.m_webAware = c.webAware;
    EXPECT_EQ(owner.GetServerStatus(), c.word) << std::hex << c.flags;
  }
}

TEST_F(Owner, RoundTripKeepsThePasswordOnlyWhenAskedTo) {
  for (int save : {1, 0}) {
    BCOwner owner(4242);
    owner.SetNick("me");
    owner.SetPassword("secret");
    owner.m_savePassword = save;
    owner.m_registrationState = 3;
    owner.m_webAware = 0;
    owner.m_ownerUserType = 2;
    owner.m_securityLevel = SECURITY_HIGH;
    BCMemoryStream stream;
    owner.Serialize(&stream, TAG_WRIT);
    std::vector<std::uint8_t> bytes = recordtest::Written(stream);
    std::string all(bytes.begin(), bytes.end());
    // The raw bytes are searched because a null password in the copy would not show whether the
    // text had been written anyway. With saving on, the password is expected to appear as plain
    // text.
    EXPECT_EQ(all.find("secret") != std::string::npos, save == 1);
    stream.Seek(0);
    BCOwner copy;
    copy.Serialize(&stream, TAG_READ);
    if (save)
      EXPECT_STREQ(copy.m_storedPassword, "secret");
    else
      EXPECT_EQ(copy.m_storedPassword, nullptr);
    EXPECT_EQ(copy.m_savePassword, save);
    // The test does not set this field on the source; reading is expected to give it the same
    // value as m_savePassword.
    EXPECT_EQ(copy.m_savePasswordAsEntered, save);
    EXPECT_EQ(copy.m_registrationState, 3);
    EXPECT_EQ(copy.m_webAware, 0);
    EXPECT_EQ(copy.m_ownerUserType, 2);
    EXPECT_EQ(copy.m_securityLevel, SECURITY_HIGH);
    EXPECT_EQ(copy.GetListKind(), KIND_OWNER);
    EXPECT_STREQ(copy.GetDisplayName(), "me");
  }
}

TEST_F(Owner, OlderVersionsFillWhatTheyDidNotStore) {
  // This read must come before the registry write below. With no WebAwareFlg value the record's
  // own byte decides and gives 1; once the value is 0, the same bytes give 0.
  auto v126 = Read(OwnerRecord(126));
  EXPECT_EQ(v126->m_webAware, 1);  // from the authorization byte
  EXPECT_EQ(v126->m_registrationState, 1);
  EXPECT_EQ(v126->m_addressPublic, 1);
  RegWriteBoolAt(HKEY_CURRENT_USER, kDefaults, "", "WebAwareFlg", 0);
  auto v126b = Read(OwnerRecord(126));
  EXPECT_EQ(v126b->m_webAware, 0);

  auto v131 = Read(OwnerRecord(131));
  EXPECT_EQ(v131->m_addressPublic, 1);
  EXPECT_EQ(v131->m_webAware, 0);
  // Version 137 ends before the user type was stored, so the value must come from elsewhere: with
  // the nick "&room" the expected type is 1. Version 160 stores the type and gives 2.
  auto v137 = Read(OwnerRecord(137, "&room"));
  EXPECT_EQ(v137->m_ownerUserType, 1);
  EXPECT_EQ(v137->m_addressPublic, 0);
  auto v160 = Read(OwnerRecord(160));
  EXPECT_EQ(v160->m_ownerUserType, 2);
  EXPECT_EQ(v160->m_registrationState, 3);
  EXPECT_STREQ(v160->m_storedPassword, "pw");
  EXPECT_STREQ(v160->m_loginPassword, "pw");
  EXPECT_STREQ(v160->m_popServer, "ps");
  EXPECT_EQ(v160->m_securityLevel, SECURITY_MEDIUM);
  EXPECT_EQ(v160->m_refuseEmailNotices, 1);
  // Version 100 is below every version bound in OwnerRecord, so this is the shortest record it can
  // build, and the password must still be found.
  auto v100 = Read(OwnerRecord(100));
  EXPECT_STREQ(v100->m_storedPassword, "pw");
}

TEST_F(Owner, OldRecordsTakeTheDefaultSounds) {
  // The value stays in the registry for both reads. Version 138 picks up "m.wav" from it, while
  // version 160 keeps a null sound, so the default must not override newer records.
  RegWriteStringAt(HKEY_CURRENT_USER, kDefaults, "\\UserName", "UserMsg", "m.wav");
  auto v138 = Read(OwnerRecord(138));
  EXPECT_STREQ(v138->m_sounds.GetString(SOUND_MESSAGE), "m.wav");
  auto v160 = Read(OwnerRecord(160));
  EXPECT_EQ(v160->m_sounds.GetString(SOUND_MESSAGE), nullptr);
}

TEST_F(Owner, OpeningTheStoresLoadsOutboxUnreadEventsAndReminders) {
  // The stores are filled first, and OpenStores then has to turn their records into the global
  // lists. Two of the three outbox records reach the list, because kind 30 is left out of it.
  OpenStore(g_SendLaterStore, "snd", 0);
  BCEventRecord a(EVT_MESSAGE, 5, "first"), future(30, 5, "future"), b(EVT_CHAT_REQUEST, 6, "second");
  BCChatRequestEvent chat(6, "chat");
  g_SendLaterStore.Save(1, 5, &a);
  g_SendLaterStore.Save(1, 5, &future);
  g_SendLaterStore.Save(1, 6, &chat);
  OpenStore(g_UnreadEventStore, "his", 0);
  // Saved out of time order on purpose. Each text repeats its time, so the joined string "100 200
  // 300 " proves that loading sorts by m_seconds.
  for (int t : {300, 100, 200}) {
    BCEventRecord e(EVT_MESSAGE, 7, std::to_string(t).c_str());
    e.m_time.m_seconds = t;
    g_UnreadEventStore.Save(1, 7, &e);
  }
  OpenStore(g_ReminderStore, "slr", 1);
  BCReminder reminder;
  reminder.m_contact = 9;
  reminder.SetText(StrDupOrNull("call"));
  g_ReminderStore.Save(1, 9, &reminder);

  BCOwner owner(4242);
  owner.OpenStores();
  ASSERT_NE(g_SendLaterEvents, nullptr);
  ASSERT_EQ(g_SendLaterEvents->GetCount(), 2);
  EXPECT_STREQ(static_cast<BCEventRecord*>(g_SendLaterEvents->GetAt(0))->m_text, "first");
  // The dynamic_cast succeeds only if loading created the derived class for this record and not a
  // plain BCEventRecord.
  EXPECT_NE(dynamic_cast<BCChatRequestEvent*>(static_cast<BCEventRecord*>(g_SendLaterEvents->GetAt(1))), nullptr);
  EXPECT_EQ(CountSendLaterRecords(0), 3);  // the kind-30 record stays in the store
  ASSERT_NE(g_SavedUnreadEvents, nullptr);
  std::string order;
  for (int i = 0; i < g_SavedUnreadEvents->GetCount(); ++i)
    order += static_cast<BCEventRecord*>(g_SavedUnreadEvents->GetAt(i))->m_text + std::string(" ");
  EXPECT_EQ(order, "100 200 300 ");
  ASSERT_EQ(g_Reminders.GetCount(), 1);
  EXPECT_STREQ(g_Reminders.GetReminder(0)->m_text, "call");
  // RemoveUnreadEventAt hands the event to the caller, which has to delete it. Two events remain
  // in the list.
  BCEventRecord* unread = RemoveUnreadEventAt(0);
  EXPECT_STREQ(unread->m_text, "100");
  delete unread;
  // The contacts own delivered unread events; here nobody took them.
  g_SavedUnreadEvents->DeleteAll<BCEventRecord>();
}

TEST_F(Owner, OutboxWithOnlyDeadRecordsIsEmpty) {
  OpenStore(g_SendLaterStore, "snd", 0);
  // The count goes from 0 to 1 and back to 0 as the record is saved and removed, so a removed
  // record must not count as waiting mail.
  EXPECT_EQ(CountSendLaterRecords(1), 0);
  BCEventRecord e(EVT_MESSAGE, 5, "x");
  g_SendLaterStore.Save(1, 5, &e);
  EXPECT_EQ(CountSendLaterRecords(1), 1);
  g_SendLaterStore.Remove(&e, 5, 1);
  EXPECT_EQ(CountSendLaterRecords(0), 0);
  BCOwner owner(4242);
  EXPECT_FALSE(owner.HasStoredEvents());
}

TEST_F(Owner, SecurityListsCountLiveNumberedEntries) {
  OpenStore(g_VisibleStore, "vis", 1);
  // Of three saved entries one counts: 11 is live, 12 is removed below, and the last has the
  // number 0. Lookups follow the same rule for 12. The final two checks show that being in the
  // visible list does not put 11 in another list.
  BCContact a(KIND_VISIBLE_COPY, 11u), b(KIND_VISIBLE_COPY, 12u), futureUser(KIND_VISIBLE_COPY, 0u);
  g_VisibleStore.Save(1, 11, &a);
  g_VisibleStore.Save(1, 12, &b);
  g_VisibleStore.Save(1, 0, &futureUser);
  g_VisibleStore.Remove(&b, 12, 1);
  BCOwner owner(4242);
  EXPECT_EQ(owner.CountVisibleList(0), 1);
  EXPECT_EQ(owner.CountVisibleList(1), 1);
  EXPECT_TRUE(owner.IsInVisibleList(11));
  EXPECT_FALSE(owner.IsInVisibleList(12));
  EXPECT_FALSE(owner.IsInInvisibleList(11));
  EXPECT_FALSE(IsIgnored(11));
}

TEST_F(Owner, OutboxOperations) {
  OpenStore(g_SendLaterStore, "snd", 0);
  BCOwner owner(4242);
  for (int i = 0; i < 3; ++i) owner.QueueSendLater(new BCEventRecord(EVT_MESSAGE, 5, std::to_string(i).c_str()));
  // Three queued events become two, and removing the whole list then returns null and leaves no
  // records in the store. Queueing must work again after that, which the "again" event checks
  // before ClearSendLaterEvents resets the pointer.
  RemoveSendLaterEventAt(0);
  EXPECT_EQ(g_SendLaterEvents->GetCount(), 2);
  EXPECT_EQ(RemoveSendLaterEvents(g_SendLaterEvents), nullptr);
  EXPECT_EQ(CountSendLaterRecords(0), 0);
  owner.QueueSendLater(new BCEventRecord(EVT_MESSAGE, 5, "again"));
  ClearSendLaterEvents();
  EXPECT_EQ(g_SendLaterEvents, nullptr);
}

TEST_F(Owner, RemoveStoredEventsByType) {
  OpenStore(g_MessageStore, "msg", 0);
  BCOwner owner(4242);
  for (int kind : {EVT_PAGER_MESSAGE, EVT_POSTRUNE_MESSAGE, EVT_MESSAGE, EVT_URL})
    owner.AddStoredEvent(new BCEventRecord(kind, 4242, "x"));
  // Zero removes the ordinary message and the URL but spares both pager kinds, so four events
  // become two. Naming a kind removes just that kind and leaves the other pager event.
  owner.RemoveStoredEvents(0);
  ASSERT_EQ(owner.m_storedEvents->GetCount(), 2);
  owner.RemoveStoredEvents(EVT_PAGER_MESSAGE);
  ASSERT_EQ(owner.m_storedEvents->GetCount(), 1);
  EXPECT_EQ(static_cast<BCEventRecord*>(owner.m_storedEvents->GetAt(0))->m_kind, EVT_POSTRUNE_MESSAGE);
}

TEST_F(Owner, ConnectionSettings) {
  // A value of -1 means the setting does not apply. Firewall with SOCKS gives the timeout 120 but
  // ignores the port range; firewall without SOCKS gives ports 2000 to 4000. With the firewall
  // off, the range and timeout switches have no effect.
  struct Case { int firewall, socks, range, timeoutOn; int timeout, first, last; };
  const Case cases[] = {{1, 1, 1, 1, 120, -1, -1}, {1, 0, 1, 0, -1, 2000, 4000}, {0, 0, 1, 1, -1, -1, -1}};
  for (const Case& c : cases) {
    g_FirewallOn = c.firewall;
    g_SocksOn = c.socks;
    g_FirewallRangeOn = c.range;
    g_FirewallTimeoutOn = c.timeoutOn;
    g_FirewallTimeout = 120;
    BCOwner owner(4242);
    owner.m_port = 5000;
    BCConnectionSettings settings;
    owner.FillConnectionSettings(&settings);
    EXPECT_EQ(settings.m_firewallTimeout, c.timeout);
    EXPECT_EQ(settings.m_firstFirewallPort, c.first);
    EXPECT_EQ(settings.m_lastFirewallPort, c.last);
    EXPECT_EQ(settings.m_address.m_number, 4242u);
    EXPECT_EQ(settings.m_address.m_protocolVersion, 4);
  }
}

TEST_F(Owner, StateFlagsAndDisplayNames) {
  BCOwner owner(4242);
  owner.BCContact::SetStatusFlags(STATUS_AWAY);
  owner.SaveStateFlags();
  // A second object with the same number must get the flags back, so they have to travel through
  // storage and not through the first object.
  BCOwner other(4242);
  other.LoadStateFlags();
  EXPECT_EQ(other.m_statusFlags, STATUS_AWAY);
  EXPECT_STREQ(other.GetDisplayName(), "4242");
  // The alias does not replace the number as display name. An owner without a number has "System"
  // in m_displayName, yet GetDisplayName returns null; EXPECT_STREQ treats two null pointers as
  // equal.
  other.SetAlias("alias");
  EXPECT_STREQ(other.GetDisplayName(), "4242");
  BCOwner nobody;
  nobody.UpdateDisplayName();
  EXPECT_STREQ(nobody.GetDisplayName(), nullptr);
  EXPECT_STREQ(nobody.m_displayName, "System");
}

TEST_F(Owner, ClearEmptiesTheAccount) {
  BCOwner owner(4242);
  owner.SetPassword("pw");
  owner.m_registrationState = 3;
  owner.SetNick("n");
  owner.Clear(1);
  EXPECT_EQ(owner.m_storedPassword, nullptr);
  // Clearing the password does not turn saving off: the flag is expected to be 1. The number
  // survives too, but GetDisplayName no longer falls back to it.
  EXPECT_EQ(owner.m_savePassword, 1);
  EXPECT_EQ(owner.m_registrationState, 0);
  EXPECT_EQ(owner.m_nick, nullptr);
  EXPECT_EQ(owner.m_number, 4242u);
  EXPECT_STREQ(owner.GetDisplayName(), nullptr);
}

}  // namespace

namespace {

// Writes one record to a file and reads it into another object. The caller compares fields; the
// final check makes sure the reader used up the whole file. The writing stream is closed first, so
// the reader sees complete contents.
template <class Record>
void WriteThenRead(const std::string& path, Record& out, Record& in) {
  {
    BCFileStream file;
    file.Open(path.c_str(), TAG_WRIT);
    out.Serialize(&file, TAG_WRIT);
    file.Close();
  }
  BCFileStream file;
  file.Open(path.c_str(), TAG_READ);
  in.Serialize(&file, TAG_READ);
  EXPECT_EQ(file.Tell(), file.GetSize());
}

TEST_F(Owner, RecordsRoundTripThroughTheFileStream) {
  BCOwner owner(4242);
  owner.SetEmail("me@x.y");
  owner.SetPassword("pw");
  owner.m_savePassword = 1;
  owner.m_refusePager = 1;
  BCOwner ownerCopy;
  WriteThenRead(home_.Path() + "/owner.bin", owner, ownerCopy);
  EXPECT_STREQ(ownerCopy.m_email, "me@x.y");
  EXPECT_STREQ(ownerCopy.m_storedPassword, "pw");
  EXPECT_EQ(ownerCopy.m_refusePager, 1);

  BCFileRequestEvent request(5, "files", "a.txt", nullptr);
  request.m_direction = EVENT_DIR_SEND_LATER_DIRECT;
  BCFileRequestEvent requestCopy;
  WriteThenRead(home_.Path() + "/event.bin", request, requestCopy);
  EXPECT_STREQ(requestCopy.m_fileNames, "a.txt");
  // The copy must hold an empty list, not a null pointer.
  ASSERT_NE(requestCopy.m_fileList, nullptr);
  EXPECT_EQ(requestCopy.m_fileList->GetCount(), 0);

  // A negative number shows that the sign survives the trip.
  BCGroupItem group(-4, "Work");
  BCGroupItem groupCopy;
  WriteThenRead(home_.Path() + "/group.bin", group, groupCopy);
  EXPECT_EQ(groupCopy.GetNumber(), -4);
  EXPECT_STREQ(groupCopy.GetName(), "Work");
}

}  // namespace
