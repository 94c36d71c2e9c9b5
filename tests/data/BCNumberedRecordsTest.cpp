/*
 * Checks the records kept in numbered registry keys (servers, random groups, phone locations,
 * server messages) and the stream form of phone locations, reminders and property lists. Most
 * tests write a list, read it into a second one and compare, while others plant registry values or
 * cut and alter stream bytes to show what a reader does with gaps and damage. Lists hold plain
 * pointers, so a test that fills a list with new records also deletes them. The fixture supplies a
 * temporary home for each test.
 */
#include "data/BCNumberedRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "data/BCMemoryStream.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/kernel/WinClock.h"
#include "support/TempHome.h"

namespace {

constexpr const char* kBase = "Software\\Kestrovan\\ZEL\\Owners\\5\\";
constexpr const char* kPrefs = "Prefs\\Servers";

class NumberedRecordsTest : public ::testing::Test {
 protected:
  // Opening doesn't create the key, so this can also show that a key is gone.
  bool KeyExists(const std::string& path) {
    BCRegKey key;
    return key.Open(HKEY_CURRENT_USER, path.c_str());
  }
  std::string ListKey(const char* sub) { return std::string(kBase) + sub; }
  testsupport::TempHome m_home;
};

TEST_F(NumberedRecordsTest, ServerListRoundTrip) {
  BCServerList list;
  list.Add(new BCServerEntry("a.example", 4000, 3));
  // Without a third argument the version is -1, which stands for "none".
  list.Add(new BCServerEntry("b.example", 4001));
  list.WriteRegistry(kBase, kPrefs);
  DWORD version = 0;
  // Numbering starts at 1, so the entry at index 0 is stored under Server1.
  EXPECT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, kBase, "Prefs\\Servers\\Server1", "Version", &version));
  EXPECT_EQ(version, 3u);
  // A version of -1 is left out of the registry, and a missing value reads back as -1.
  EXPECT_FALSE(RegReadDwordAt(HKEY_CURRENT_USER, kBase, "Prefs\\Servers\\Server2", "Version", &version));
  BCServerList back;
  back.ReadRegistry(kBase, kPrefs);
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_STREQ(back.GetEntry(0)->m_host, "a.example");
  EXPECT_EQ(back.GetEntry(0)->m_port, 4000);
  EXPECT_EQ(back.GetEntry(0)->m_version, 3);
  EXPECT_EQ(back.GetEntry(1)->m_version, -1);
  EXPECT_EQ(back.FindHostPort("b.example", 4001), back.GetEntry(1));
  // Host and port must both match.
  EXPECT_EQ(back.FindHostPort("b.example", 4000), nullptr);
  EXPECT_EQ(back.FindByVersion(3), back.GetEntry(0));
  BCServerEntry probe("a.example", 4000);
  // The probe has no version, yet it finds the entry with version 3: entries are equal by host and
  // port.
  EXPECT_EQ(back.Find(probe), back.GetEntry(0));
  // The list doesn't delete its records by itself. The type is named here so that the matching
  // destructor runs.
  list.DeleteAll<BCServerEntry>();
  back.DeleteAll<BCServerEntry>();
}

TEST_F(NumberedRecordsTest, AGapEndsTheListAndAnEmptyListGetsTheDefault) {
  RegWriteStringAt(HKEY_CURRENT_USER, kBase, "Prefs\\Servers\\Server1", "Host", "one");
  RegWriteDwordAt(HKEY_CURRENT_USER, kBase, "Prefs\\Servers\\Server1", "Port", 1);
  // Server2 is missing, so reading stops there and never reaches this record.
  RegWriteStringAt(HKEY_CURRENT_USER, kBase, "Prefs\\Servers\\Server3", "Host", "three");
  RegWriteDwordAt(HKEY_CURRENT_USER, kBase, "Prefs\\Servers\\Server3", "Port", 3);
  BCServerList list;
  list.ReadRegistry(kBase, kPrefs);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_STREQ(list.GetEntry(0)->m_host, "one");
  list.DeleteAll<BCServerEntry>();

  // The global takes over the duplicated text. It is set back to null at the end of the test so
  // that later tests don't see this default.
  ReplaceString(&g_DefaultServerHost, StrDupOrNull("login.example"));
  g_DefaultServerPort = 4000;
  BCServerList empty;
  empty.ReadRegistry(kBase, "Prefs\\Nothing");
  ASSERT_EQ(empty.GetCount(), 1);
  EXPECT_STREQ(empty.GetEntry(0)->m_host, "login.example");
  EXPECT_EQ(empty.GetEntry(0)->m_port, 4000);
  EXPECT_EQ(empty.GetEntry(0)->m_version, -1);
  empty.DeleteAll<BCServerEntry>();
  ReplaceString(&g_DefaultServerHost, nullptr);
}

TEST_F(NumberedRecordsTest, WritingReplacesTheWholeList) {
  BCRandomGroupList groups;
  // Groups 1 to 3 are named g1 to g3, and only group 2 has a version, 7.
  for (int i = 1; i <= 3; ++i) groups.Add(new BCRandomGroup(i, std::string("g").append(std::to_string(i)).c_str(), i == 2 ? 7 : -1));
  groups.WriteRegistry(kBase, "Prefs\\RandomGroups");
  EXPECT_TRUE(KeyExists(ListKey("Prefs\\RandomGroups\\RandomGroup3")));
  // RemoveAt hands the record back to the caller, who then has to delete it.
  delete static_cast<BCRandomGroup*>(groups.RemoveAt(2));
  groups.WriteRegistry(kBase, "Prefs\\RandomGroups");
  // Writing two records over three must remove the third key, or the next read would bring the
  // deleted group back.
  EXPECT_FALSE(KeyExists(ListKey("Prefs\\RandomGroups\\RandomGroup3")));
  DWORD v;
  EXPECT_FALSE(RegReadDwordAt(HKEY_CURRENT_USER, kBase, "Prefs\\RandomGroups\\RandomGroup1", "Version", &v));
  BCRandomGroupList back;
  // One record is already held, so reading begins at RandomGroup2: group 1 is skipped and the list
  // ends up with 99 and 2.
  back.Add(new BCRandomGroup(99, "kept"));
  back.ReadRegistry(kBase, "Prefs\\RandomGroups");
  // Reading starts at the number after the records already held.
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetGroup(1)->m_number, 2);
  EXPECT_EQ(back.GetGroup(1)->m_version, 7);
  EXPECT_EQ(back.MaxVersion(), 7);
  // The name differs from the stored "g2", so the match is made by number alone.
  BCRandomGroup probe(2, "x");
  EXPECT_EQ(back.Find(probe), back.GetGroup(1));
  BCRandomGroupList none;
  // An empty list answers 0, not the -1 that a group without a version has.
  EXPECT_EQ(none.MaxVersion(), 0);
  groups.DeleteAll<BCRandomGroup>();
  back.DeleteAll<BCRandomGroup>();
}

TEST_F(NumberedRecordsTest, PhoneLocationsInTheRegistry) {
  BCPhoneLocationList list;
  list.m_lastUpdate = 4242;
  list.Add(new BCPhoneLocation("Home", "", "5551234", "USA", "", "1", "011", 1, 0, nullptr));
  list.Add(new BCPhoneLocation("Office", "212", "5550000", nullptr, "", "1", "011", 0, 1, "12"));
  list.WriteRegistry(kBase, "Prefs\\PhoneLocations");
  char text[16];
  EXPECT_TRUE(RegReadStringAt(HKEY_CURRENT_USER, kBase, "Prefs\\PhoneLocations\\PhoneLocations1", "AreaCode", text,
                              sizeof text));
  // Empty and null texts are stored as a single space, and they come back as that space, not as
  // empty or null.
  EXPECT_STREQ(text, " ");
  BCPhoneLocationList back;
  back.ReadRegistry(kBase, "Prefs\\PhoneLocations");
  EXPECT_EQ(back.m_lastUpdate, 4242);
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_STREQ(back.GetLocation(0)->m_areaCode, " ");
  EXPECT_STREQ(back.GetLocation(0)->m_extension, " ");
  EXPECT_STREQ(back.GetLocation(1)->m_extension, "12");
  EXPECT_EQ(back.FindCurrent(), back.GetLocation(0));
  EXPECT_EQ(back.CurrentIndex(), 0);
  EXPECT_EQ(back.IndexOfName("Office"), 1);
  // Names are compared with regard to case.
  EXPECT_EQ(back.IndexOfName("office"), -1);
  // The location belongs to another list, so it is found by its contents and not by its address.
  EXPECT_EQ(back.IndexOf(*list.GetLocation(1)), 1);
  list.DeleteLocations();
  back.DeleteLocations();
}

TEST_F(NumberedRecordsTest, PhoneLocationStreamForm) {
  BCPhoneLocationList list;
  list.m_lastUpdate = 9;
  list.m_second = 8;
  list.Add(new BCPhoneLocation("A", "1", "2", "3", nullptr, nullptr, nullptr, 1, 1, "x"));
  list.Add(new BCPhoneLocation("B", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr));
  BCMemoryStream s;
  // The stream starts with two ints, m_lastUpdate and m_second, followed by the locations.
  list.Serialize(&s, TAG_WRIT, 160);
  for (int version : {160, 135}) {
    s.Seek(0);
    if (version == 135) {
      // An older stream has no second int.
      BCMemoryStream old;
      old.WriteInt(9);
      // Skips both leading ints, 8 bytes, since the first was written again above. The rest is the
      // same in both forms.
      old.WriteBytes(s.GetBuffer() + 8, s.GetSize() - 8);
      old.Seek(0);
      BCPhoneLocationList back;
      back.Add(new BCPhoneLocation());
      back.Serialize(&old, TAG_READ, version);
      // Two locations from the stream join the one already held. Read locations go in front of it.
      ASSERT_EQ(back.GetCount(), 3);
      // With version 135 the reader must not expect the second int. Otherwise it would take the
      // first bytes of the locations for it.
      EXPECT_EQ(back.m_second, 0);
      EXPECT_STREQ(back.GetLocation(0)->m_location, "A");
      EXPECT_EQ(back.GetLocation(2)->m_location, nullptr);  // the one held before comes last
      back.DeleteLocations();
    } else {
      BCPhoneLocationList back;
      back.Serialize(&s, TAG_READ, version);
      ASSERT_EQ(back.GetCount(), 2);
      EXPECT_EQ(back.m_second, 8);
      EXPECT_STREQ(back.GetLocation(0)->m_extension, "x");
      EXPECT_EQ(back.GetLocation(0)->m_isManual, 1);
      EXPECT_STREQ(back.GetLocation(1)->m_location, "B");
      back.DeleteLocations();
    }
  }
  list.DeleteLocations();
}

TEST_F(NumberedRecordsTest, ServerMessagesWriteOnlyTheirTexts) {
  BCPredefinedMessage m("Hello", nullptr, "http://x", "today");
  m.WriteRegistry(kBase, "Prefs\\MOTD", 0);
  char text[16];
  // A null text writes no value at all, unlike the space used for phone locations, and so reads
  // back as null.
  EXPECT_FALSE(RegReadStringAt(HKEY_CURRENT_USER, kBase, "Prefs\\MOTD\\Message0", "URLName", text, sizeof text));
  BCPredefinedMessage back;
  EXPECT_TRUE(back.ReadRegistry(kBase, "Prefs\\MOTD", 0));
  EXPECT_STREQ(back.m_message, "Hello");
  EXPECT_EQ(back.m_urlName, nullptr);
  EXPECT_STREQ(back.m_date, "today");
  BCPredefinedMessage copy(back);
  EXPECT_STREQ(copy.m_url, "http://x");
  BCPredefinedMessage missing;
  // The number is used as given, so 0 means Message0. Message1 was never written, and a missing
  // key makes the read return false.
  EXPECT_FALSE(missing.ReadRegistry(kBase, "Prefs\\MOTD", 1));
}

TEST_F(NumberedRecordsTest, ReminderStreamFormAndLookups) {
  // With a fixed clock, "now" is the same when the due time is set and when it is compared below.
  platform::UseVirtualClock(2000000000);
  BCReminder r;
  r.m_subjectType = 20;
  r.m_contact = 555;
  // The reminder takes over the duplicated text, so the test doesn't free it.
  r.SetText(StrDupOrNull("call back"));
  r.SetDueIn(600);
  BCMemoryStream s;
  r.Serialize(&s, TAG_WRIT);
  s.Seek(0);
  // The fields are read one at a time to pin their order: version, subject type, contact, text,
  // then the due time as a nested record with its own version.
  EXPECT_EQ(s.ReadShort(), 160);
  EXPECT_EQ(s.ReadInt(), 20);
  EXPECT_EQ(s.ReadInt(), 555);
  char* text = s.ReadString();
  EXPECT_STREQ(text, "call back");
  std::free(text);
  EXPECT_EQ(s.ReadShort(), 160);  // the due time's own version
  std::int32_t due = s.ReadInt();
  EXPECT_EQ(due, BCTime().m_seconds + 600);
  s.Seek(0);
  BCReminder back;
  back.Serialize(&s, TAG_READ);
  EXPECT_EQ(back.GetTime().m_seconds, due);
  BCReminder copy(back);
  EXPECT_STREQ(copy.m_text, "call back");
  BCReminderList list;
  // The list holds the address of a reminder on the stack, so only the list's own storage may be
  // freed at the end, not its records.
  list.Add(&back);
  EXPECT_EQ(list.FindByTime(due), &back);
  // The time must match to the second.
  EXPECT_EQ(list.FindByTime(due + 1), nullptr);
  list.FreeStorage();
  platform::UseRealClock();
}

TEST_F(NumberedRecordsTest, PropertyList) {
  BCPropertyList p;
  EXPECT_EQ(p.GetInt(1), 0);
  EXPECT_EQ(p.GetString(1), nullptr);
  p.SetInt(1, 1);
  p.SetString(1, "msg.wav");
  p.SetString(2007, "me.wav");
  // The number and the text set for id 1 share one item, so three calls leave two items.
  EXPECT_EQ(p.GetCount(), 2);
  EXPECT_EQ(p.GetInt(1), 1);
  EXPECT_STREQ(p.GetString(1), "msg.wav");
  EXPECT_EQ(p.GetInt(2007), 0);
  BCMemoryStream s;
  p.Serialize(&s, TAG_WRIT);
  s.Seek(0);
  BCPropertyList back;
  back.SetInt(5, 5);
  back.Serialize(&s, TAG_READ);
  ASSERT_EQ(back.GetCount(), 3);  // reading appends
  EXPECT_STREQ(back.GetString(2007), "me.wav");
  // A list cut short keeps the items it could read.
  BCMemoryStream cut;
  // Reading back left s at its end, so Tell is the full length. Dropping three bytes damages the
  // second item, and the first must survive without an exception reaching the caller.
  cut.WriteBytes(s.GetBuffer(), s.Tell() - 3);
  cut.Seek(0);
  BCPropertyList partial;
  partial.Serialize(&cut, TAG_READ);
  EXPECT_EQ(partial.GetCount(), 1);
}

}  // namespace

// A text longer than a reader takes is stored cut at a character boundary,
// so that the record still reads back.
TEST_F(NumberedRecordsTest, LongTextsAreCutSoThatTheRecordReadsBack) {
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "\xC3\xA9";  // 600 bytes; byte 511 continues a character
  // A stored length of 512 leaves 511 bytes for text beside the terminator. Each character here
  // takes two bytes, so byte 510 would be half a character, and the cut moves back to 510 bytes,
  // or 255 whole characters.
  const std::string expected = accents.substr(0, 510);
  struct Case {
    const char* what;
    // Writes a record holding the long text, reads it back from the same stream and returns the
    // text that arrived.
    std::function<std::string(BCMemoryStream&)> roundTrip;
  };
  const Case cases[] = {
      {"reminder",
       [&](BCMemoryStream& s) {
         BCReminder r;
         r.SetText(StrDupOrNull(accents.c_str()));
         r.Serialize(&s, TAG_WRIT);
         s.Seek(0);
         BCReminder back;
         back.Serialize(&s, TAG_READ);
         return std::string(back.m_text ? back.m_text : "");
       }},
      {"sound table",
       [&](BCMemoryStream& s) {
         BCPropertyList p;
         p.SetString(1, accents.c_str());
         // A second item behind the long one shows that the stored length matches the bytes
         // written. If they differed, this item would be read from the wrong place.
         p.SetString(2, "next.wav");
         p.Serialize(&s, TAG_WRIT);
         s.Seek(0);
         BCPropertyList back;
         back.Serialize(&s, TAG_READ);
         EXPECT_STREQ(back.GetString(2), "next.wav");
         return std::string(back.GetString(1) ? back.GetString(1) : "");
       }},
      {"phone location",
       [&](BCMemoryStream& s) {
         // The long text is used for both the location name and the extension, so each has to be
         // cut on its own.
         BCPhoneLocation l(accents.c_str(), "1", "2", "3", nullptr, nullptr, nullptr, 1, 0, accents.c_str());
         l.Serialize(&s, TAG_WRIT);
         s.Seek(0);
         BCPhoneLocation back;
         back.Serialize(&s, TAG_READ);
         EXPECT_STREQ(back.m_extension, expected.c_str());
         return std::string(back.m_location ? back.m_location : "");
       }},
  };
  for (const Case& c : cases) {
    BCMemoryStream s;
    EXPECT_EQ(c.roundTrip(s), expected) << c.what;
  }
}

TEST_F(NumberedRecordsTest, PropertyListWithADamagedCountReadsWhatIsThere) {
  BCPropertyList one;
  one.SetString(3, "a.wav");
  BCMemoryStream s;
  one.Serialize(&s, TAG_WRIT);
  s.WriteByte(0);  // one byte left over: no item can be read from it
  BCMemoryStream damaged;
  damaged.WriteBytes(s.GetBuffer(), s.Tell());
  // The count follows the two-byte version, so it starts at offset 2.
  damaged.Seek(2);
  // The largest positive count, while the data holds a single item. The reader must end where the
  // data ends, and not reserve space or loop according to the count.
  damaged.WriteInt(0x7FFFFFFF);
  damaged.Seek(0);
  BCPropertyList back;
  back.Serialize(&damaged, TAG_READ);
  // The complete item is kept, and the leftover byte ends the reading without adding an item.
  ASSERT_EQ(back.GetCount(), 1);
  EXPECT_STREQ(back.GetString(3), "a.wav");
}
