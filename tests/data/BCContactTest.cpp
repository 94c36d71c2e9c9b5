/*
 * Checks how a contact is written to and read from a stream, including records laid out as older
 * data versions stored them, and the rules its names, setters, status and copies follow.
 * UserRecord builds old records byte by byte and ReadUser feeds them to Serialize, while Fill and
 * ExpectSame set and compare the fields of a round trip. Reading has no field names to go by, so
 * the order and widths in UserRecord must match what Serialize expects for that version. Several
 * tests also pin down what the display name points at, since it may refer to the contact's own
 * texts.
 */
#include "data/BCContact.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "data/BCFileStream.h"
#include "data/BCMemoryStream.h"
#include "data/BCRecordStore.h"
#include "data/BCRegKey.h"
#include "platform/kernel/WinClock.h"
#include "RecordBytes.h"
#include "OwnerTestHome.h"

using recordtest::Bytes;

namespace {

// Separates the fields of a basic info text. The cast is needed because 0xFE does not fit a signed
// char.
constexpr char kSep = static_cast<char>(0xFE);

// A user record of the given data version, field by field as that version
// stored it.
Bytes UserRecord(int version, int listKind = 2) {
  Bytes b;
  // The version takes bytes 0 and 1 and the tag starts at byte 2, the position a later test
  // overwrites to damage the tag.
  b.U16(version).I32(0x55534552).I32(listKind);
  b.I32(1).I32(0).I32(1).I32(0).I32(1);  // alert, away to user, auto chat, auto URL, auto file
  if (version >= 108) b.I32(1).I32(1).I32(1).I32(1);
  // This is the setting read into m_acceptInOccupied: a record of version 130 lacks it, one of 132
  // has it.
  if (version >= 131) b.I32(1);
  if (version >= 135) {
    // The property list is a nested record with a version of its own, followed by its item count
    // and its items.
    b.U16(version).I32(1);                      // property list with one item
    b.U16(version).I32(2007).I32(1).Text("me.wav");
    b.I32(0).I32(1).I32(1);
  }
  if (version >= 137) b.I32(1);
  b.Text("Ali").Text("nick").Text("First").Text("Last").Text("a@b.c");
  // The time zone is a single signed byte: -2 is stored as 0xFE and must come back as -2, not as
  // 254.
  b.I32(123456).U8(1).U8(static_cast<std::uint8_t>(-2)).I32(0x0100007F).U8(2).I32(49).I32(33);
  b.Text("City").Text("State").Text("About").Text("http://h").Text("555");
  if (version >= 109) b.Text("Notes");
  if (version >= 133) b.I32(90210);
  if (version >= 130) {
    b.I32(77);
    // This field came later than the rest of the phone location block, so records from 130 to 135
    // go straight from the first number to the count of locations.
    if (version > 135) b.I32(5);
    b.I32(1).Text("Home").Text("02").Text("1234").Text("Israel").U8(1).U8(0).Text("9");
  }
  return b;
}

std::unique_ptr<BCContact> ReadUser(const Bytes& bytes) {
  // Comparing the final position with the record size catches a reader that skips a field or takes
  // one too many, even where the values read happen to look right. In a store, such a slip would
  // end the read at the wrong place.
  BCMemoryStream stream;
  bytes.Fill(stream);
  auto contact = std::make_unique<BCContact>();
  contact->Serialize(&stream, TAG_READ);
  EXPECT_EQ(stream.Tell(), static_cast<std::int32_t>(bytes.Size()));
  return contact;
}

// The texts all differ, so a reader that swaps two of them is caught by ExpectSame.
void Fill(BCContact& c) {
  c.SetNumber(987654);
  c.SetAlias("Alias");
  c.SetNick("Nick");
  c.SetFirstName("First");
  c.SetLastName("Last");
  c.SetEmail("n@example.org");
  c.SetCity("Haifa");
  c.SetState("North");
  c.SetAbout("About me");
  c.SetHomepage("http://example.org");
  c.SetPhone("12345");
  c.SetNotes("Some notes");
  c.m_zip = 31000;
  c.m_country = 972;
  c.m_age = 30;
  c.m_gender = 1;
  c.m_authorization = 0;
  c.m_ip = 0x0101A8C0;
  c.m_onlineAlert = 1;
  c.m_acceptInNa = 1;
  c.m_acceptInOccupied = 1;
  c.m_sounds.SetString(1, "msg.wav");
  c.m_sounds.SetInt(1, 1);
  c.m_oneSoundForAll = 1;
  c.m_phoneLocations.Add(new BCPhoneLocation("Office", "04", "8888", "Israel", "", "1", "011", 1, 0, "12"));
  c.m_phoneLocations.m_lastUpdate = 99;
}

void ExpectSame(const BCContact& a, const BCContact& b) {
  EXPECT_EQ(a.m_number, b.m_number);
  EXPECT_STREQ(a.m_numberText, b.m_numberText);
  // Going through member pointers compares eleven texts with one check. EXPECT_STREQ accepts null,
  // and two null texts count as equal.
  for (auto field : {&BCContact::m_alias, &BCContact::m_nick, &BCContact::m_firstName, &BCContact::m_lastName,
                     &BCContact::m_email, &BCContact::m_city, &BCContact::m_state, &BCContact::m_about,
                     &BCContact::m_homepage, &BCContact::m_phone, &BCContact::m_notes})
    EXPECT_STREQ(a.*field, b.*field);
  EXPECT_EQ(a.m_zip, b.m_zip);
  EXPECT_EQ(a.m_country, b.m_country);
  EXPECT_EQ(a.m_age, b.m_age);
  EXPECT_EQ(a.m_gender, b.m_gender);
  EXPECT_EQ(a.m_authorization, b.m_authorization);
  EXPECT_EQ(a.m_ip, b.m_ip);
  EXPECT_EQ(a.m_onlineAlert, b.m_onlineAlert);
  EXPECT_EQ(a.m_acceptInNa, b.m_acceptInNa);
  EXPECT_EQ(a.m_acceptInOccupied, b.m_acceptInOccupied);
  EXPECT_EQ(a.m_oneSoundForAll, b.m_oneSoundForAll);
  EXPECT_STREQ(a.m_sounds.GetString(1), b.m_sounds.GetString(1));
  EXPECT_EQ(a.m_sounds.GetInt(1), b.m_sounds.GetInt(1));
  // GetLocation(0) below needs at least one entry in both lists, so a mismatch has to stop the
  // comparison here. It ends this function, not the calling test.
  ASSERT_EQ(a.m_phoneLocations.GetCount(), b.m_phoneLocations.GetCount());
  EXPECT_STREQ(a.m_phoneLocations.GetLocation(0)->m_location, b.m_phoneLocations.GetLocation(0)->m_location);
  EXPECT_EQ(a.m_phoneLocations.m_lastUpdate, b.m_phoneLocations.m_lastUpdate);
  EXPECT_STREQ(a.GetDisplayName(), b.GetDisplayName());
}

TEST(ContactRecord, RoundTripsThroughMemoryStream) {
  BCContact original(KIND_LISTED_OFFLINE);
  Fill(original);
  BCMemoryStream stream;
  original.Serialize(&stream, TAG_WRIT);
  // Writing leaves the position at the end of the record, so it must go back to 0 before the read.
  stream.Seek(0);
  BCContact copy;
  copy.Serialize(&stream, TAG_READ);
  EXPECT_EQ(copy.GetListKind(), KIND_LISTED_OFFLINE);
  EXPECT_EQ(copy.m_tag, TAG_USER);
  ExpectSame(original, copy);
}

TEST(ContactRecord, RoundTripsThroughFileStream) {
  recordtest::OwnerTestHome home;
  std::string path = home.Path() + "/contact.bin";
  BCContact original(KIND_AWAITING_AUTH);
  Fill(original);
  {
    BCFileStream out;
    out.Open(path.c_str(), TAG_WRIT);
    original.Serialize(&out, TAG_WRIT);
    // Closed before the same path is opened for reading, so that the whole record is in the file
    // by then.
    out.Close();
  }
  BCFileStream in;
  in.Open(path.c_str(), TAG_READ);
  BCContact copy;
  copy.Serialize(&in, TAG_READ);
  EXPECT_EQ(copy.GetListKind(), KIND_AWAITING_AUTH);
  ExpectSame(original, copy);
}

TEST(ContactRecord, ListKindZeroIsStoredAsTwo) {
  BCContact online(KIND_LISTED_ONLINE, 5u);
  BCGroupItem group(-3, "Friends");
  group.m_group = 0;
  for (BCListItem* item : {static_cast<BCListItem*>(&online), static_cast<BCListItem*>(&group)}) {
    BCMemoryStream stream;
    item->Serialize(&stream, TAG_WRIT);
    stream.Seek(0);
    // Version and tag are read just to step over them; the third value is the list kind. The check
    // covers a contact and a group, as both store it in the same place.
    stream.ReadShort();
    stream.ReadInt();
    EXPECT_EQ(stream.ReadInt(), 2);
  }
}

TEST(ContactRecord, AddressThatIsNotPublicIsStoredAsZero) {
  BCContact c(KIND_LISTED_OFFLINE, 77u);
  c.m_ip = 0x04030201;
  // The flag decides what is written: m_ip still holds the address in memory, but the record gets
  // 0.
  c.m_statusFlags = STATUS_IP_HIDDEN;
  BCMemoryStream stream;
  c.Serialize(&stream, TAG_WRIT);
  stream.Seek(0);
  BCContact copy;
  copy.Serialize(&stream, TAG_READ);
  EXPECT_EQ(copy.m_ip, 0u);
}

// One row gives the values expected after reading a record of that version. A setting the version
// did not have yet is expected as 0, and a missing text as null.
struct VersionCase {
  int version;
  int newSettings;  // the four settings of 108
  int occupied;
  int soundItems;
  int acceptNa;
  bool notes;
  int zip;
  int locations;
};

class ContactVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ContactVersions, ReadsWhatTheVersionStored) {
  const VersionCase& v = GetParam();
  auto c = ReadUser(UserRecord(v.version));
  // The contact keeps the version found in the record, so this differs from row to row.
  EXPECT_EQ(c->m_version, v.version);
  EXPECT_EQ(c->m_accessFileServer, v.newSettings);
  EXPECT_EQ(c->m_acceptInDnd, v.newSettings);
  EXPECT_EQ(c->m_acceptInOccupied, v.occupied);
  EXPECT_EQ(c->m_sounds.GetCount(), v.soundItems);
  EXPECT_EQ(c->m_acceptInNa, v.acceptNa);
  if (v.notes)
    EXPECT_STREQ(c->m_notes, "Notes");
  else
    EXPECT_EQ(c->m_notes, nullptr);
  EXPECT_EQ(c->m_zip, v.zip);
  EXPECT_EQ(c->m_phoneLocations.GetCount(), v.locations);
  EXPECT_EQ(c->m_number, 123456u);
  EXPECT_STREQ(c->m_numberText, "123456");
  EXPECT_STREQ(c->GetDisplayName(), "Ali");
  EXPECT_EQ(c->m_timeZone, -2);
  EXPECT_STREQ(c->m_phone, "555");
}

// The rows sit around the versions where UserRecord adds fields. For example, 134 is the last one
// without the property list and expects 0 sound items, while 136 expects 1; zip turns from 0 to
// 90210 between 132 and 133.
INSTANTIATE_TEST_SUITE_P(OlderData, ContactVersions,
                         ::testing::Values(VersionCase{107, 0, 0, 0, 0, false, 0, 0},
                                           VersionCase{108, 1, 0, 0, 0, false, 0, 0},
                                           VersionCase{109, 1, 0, 0, 0, true, 0, 0},
                                           VersionCase{130, 1, 0, 0, 0, true, 0, 1},
                                           VersionCase{132, 1, 1, 0, 0, true, 0, 1},
                                           VersionCase{133, 1, 1, 0, 0, true, 90210, 1},
                                           VersionCase{134, 1, 1, 0, 0, true, 90210, 1},
                                           VersionCase{136, 1, 1, 1, 0, true, 90210, 1},
                                           VersionCase{137, 1, 1, 1, 1, true, 90210, 1},
                                           VersionCase{160, 1, 1, 1, 1, true, 90210, 1}));

TEST(ContactRecord, ReadForcesTheUserTagAndRemakesTheNumberText) {
  Bytes b = UserRecord(160);
  // Damages the first byte of the tag. The read goes on to the end of the record regardless and
  // puts TAG_USER in place of what it found.
  b.m_bytes[2] = 'X';  // a damaged tag
  auto c = ReadUser(b);
  EXPECT_EQ(c->m_tag, TAG_USER);
}

TEST(ContactRecord, TooLongTextIsCutSoThatTheRecordStillReads) {
  recordtest::OwnerTestHome home;
  std::string base = std::string(g_DatabaseFolder) + "/contacts";
  BCRecordStore store;
  store.Open(base.c_str(), 4242, 1, 5);
  store.LoadIndex();
  BCContact longOne(KIND_LISTED_OFFLINE, 10u);
  std::string notes(700, 'n');
  // The character takes bytes 510 and 511. Keeping 511 bytes would leave its first half alone at
  // the end, so the cut has to fall before it, which gives the length of 510 checked below.
  notes.replace(510, 2, "\xC3\xA9");  // a two-byte character across the cut
  longOne.SetNotes(notes.c_str());
  // Saved right after the long record, to show that the record behind a shortened one can still be
  // found and read.
  BCContact after(KIND_LISTED_OFFLINE, 11u);
  ASSERT_NE(store.Save(1, 10, &longOne), nullptr);
  ASSERT_NE(store.Save(1, 11, &after), nullptr);
  store.Close();

  BCRecordStore reopened;
  reopened.Open(base.c_str(), 4242, 1, 5);
  ASSERT_EQ(reopened.LoadIndex(), 1);
  // Loading objects takes place between BeginRead and EndRead.
  ASSERT_EQ(reopened.BeginRead(), 1);
  BCContact first, second;
  EXPECT_EQ(reopened.LoadObject(reopened.FirstOfKey(10), &first), 1);
  EXPECT_EQ(reopened.LoadObject(reopened.FirstOfKey(11), &second), 1);
  reopened.EndRead();
  EXPECT_EQ(std::strlen(first.m_notes), 510u);
  EXPECT_EQ(second.m_number, 11u);
}

TEST(ContactRecord, SpecialListKindsAreNotInListRandomAndWebMessage) {
  // Walks the whole range of kinds and asks both overloads, the one taking a kind and the one
  // taking a record, so that they cannot drift apart. The kind is printed on failure.
  for (int kind = KIND_LISTED_ONLINE; kind <= KIND_VISIBLE_COPY; ++kind) {
    bool special = kind == KIND_NOT_IN_LIST || kind == KIND_RANDOM || kind == KIND_WEB_MESSAGE;
    BCContact record(kind);
    EXPECT_EQ(IsSpecialListKind(kind), special) << kind;
    EXPECT_EQ(IsSpecialListKind(&record), special) << kind;
  }
}

TEST(ContactRecord, GroupNameTooLongIsCutSoThatTheGroupStillReads) {
  std::string name(600, 'g');
  BCGroupItem group(-7, name.c_str());
  BCMemoryStream stream;
  group.Serialize(&stream, TAG_WRIT);
  stream.Seek(0);
  BCGroupItem copy;
  ASSERT_NO_THROW(copy.Serialize(&stream, TAG_READ));
  EXPECT_EQ(copy.GetNumber(), -7);
  // Of the 600 letters, the first 511 are kept. They are single-byte characters, so no earlier cut
  // is needed as in the notes test.
  EXPECT_EQ(std::string(copy.GetName()), name.substr(0, 511));
}

TEST(ContactRecord, TextOfMoreThan511CharactersFailsTheRead) {
  Bytes b;
  // Ten settings, then an empty property list and four more settings, bring the reader of version
  // 160 exactly to the alias. The record is built by hand because Serialize shortens such a text
  // when writing and could not produce it.
  b.U16(160).I32(0x55534552).I32(2).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(0);
  b.U16(160).I32(0).I32(0).I32(0).I32(0).I32(0);
  std::string alias(600, 'a');
  b.Text(alias.c_str());
  BCMemoryStream stream;
  b.Fill(stream);
  BCContact c;
  EXPECT_THROW(c.Serialize(&stream, TAG_READ), ZCException);
}

TEST(ContactRecord, ReadThatFailsLeavesNoDisplayNameIntoFreedText) {
  Bytes whole = UserRecord(160);
  // The length of 127 depends on the layout and the texts in UserRecord. A field added before the
  // number, or a longer name there, moves the cut and the constant must follow.
  Bytes cut;
  // Settings and the five names, then the record ends before the number.
  cut.m_bytes.assign(whole.m_bytes.begin(), whole.m_bytes.begin() + 127);
  BCMemoryStream stream;
  cut.Fill(stream);
  BCContact c(KIND_LISTED_OFFLINE, 5u);
  c.SetNick("earlier nick");
  // Makes sure the display name refers to the nick before the read replaces that text.
  ASSERT_STREQ(c.GetDisplayName(), "earlier nick");
  EXPECT_THROW(c.Serialize(&stream, TAG_READ), ZCException);
  // Compares addresses, not characters: if the name still pointed at the old nick, looking at its
  // text would touch freed memory. Null or one of the texts the contact holds now is acceptable.
  const char* name = c.GetDisplayName();
  EXPECT_TRUE(name == nullptr || name == c.m_alias || name == c.m_nick || name == c.m_numberText);
}

TEST(ContactRecord, DisplayNameIsTheFirstNonEmptyName) {
  struct Case {
    const char* alias;
    const char* nick;
    const char* first;
    const char* email;
    DWORD number;
    const char* shown;
  };
  // The order is alias, nick, first name, e-mail, number. An empty text is passed over just like
  // null, and number 0 counts as no name, so the last case gives null.
  const Case cases[] = {{"Al", "Ni", "Fi", "e@x", 5, "Al"},     {"", "Ni", "Fi", "e@x", 5, "Ni"},
                        {nullptr, "", "Fi", "e@x", 5, "Fi"},   {nullptr, nullptr, nullptr, "e@x", 5, "e@x"},
                        {nullptr, nullptr, nullptr, nullptr, 5, "5"},
                        {nullptr, nullptr, nullptr, nullptr, 0, nullptr}};
  for (const Case& k : cases) {
    BCContact c(KIND_LISTED_OFFLINE);
    c.SetNumber(k.number);
    c.SetNick(k.nick);
    c.SetFirstName(k.first);
    c.SetEmail(k.email);
    // The alias is set last, so a name chosen by an earlier setter has to give way to it.
    c.SetAlias(k.alias);
    if (k.shown == nullptr)
      EXPECT_EQ(c.GetDisplayName(), nullptr);
    else
      EXPECT_STREQ(c.GetDisplayName(), k.shown);
  }
}

TEST(ContactRecord, ConstructorsChooseTheirDisplayName) {
  BCContact named(KIND_LISTED_OFFLINE, 42u, "Pager");
  EXPECT_STREQ(named.GetDisplayName(), "Pager");
  // An empty name falls back on the list kind: a random contact gets a fixed word, while the one
  // below shows its number.
  BCContact random(KIND_RANDOM, 42u, "");
  EXPECT_STREQ(random.GetDisplayName(), "Random");
  BCContact plain(KIND_NOT_IN_LIST, 42u, "");
  EXPECT_STREQ(plain.GetDisplayName(), "42");
  BCContact mail(KIND_FUTURE_USER, "who@example.org");
  EXPECT_STREQ(mail.GetDisplayName(), "who@example.org");
  BCContact found(KIND_FOUND, 9u, "nick", nullptr, "Last", nullptr, 1);
  EXPECT_STREQ(found.GetDisplayName(), "nick");
  EXPECT_EQ(found.m_authorization, 1);
  // Without arguments the contact is a found one whose authorization is not given.
  BCContact empty;
  EXPECT_EQ(empty.GetListKind(), KIND_FOUND);
  EXPECT_EQ(empty.m_authorization, AUTH_NOT_GIVEN);
}

TEST(ContactRecord, CopyDuplicatesTextsAndStartsWithoutEventsOrWindows) {
  BCContact original(KIND_LISTED_ONLINE);
  Fill(original);
  original.m_statusFlags = STATUS_AWAY;
  original.SetChatReply("busy text");
  original.m_refreshMark = 1;
  original.m_temporary = 1;
  // A window entry on the original, so that the empty list in the copy proves something. It holds
  // no real window and is cleared again before the original is destroyed.
  original.m_windows.Add(nullptr, 2000, KEY_NONE, 0);
  auto copy = std::make_unique<BCContact>(original);
  // Different addresses with equal text: the copy has its own nick, and freeing one leaves the
  // other intact.
  EXPECT_NE(copy->m_nick, original.m_nick);
  EXPECT_STREQ(copy->m_nick, original.m_nick);
  EXPECT_STREQ(copy->m_occupiedReply, "busy text");
  EXPECT_EQ(copy->m_statusFlags, STATUS_AWAY);
  EXPECT_EQ(copy->m_refreshMark, 0);
  EXPECT_EQ(copy->m_temporary, 0);
  EXPECT_EQ(copy->m_windows.GetCount(), 0);
  // Fill set this to 1, so the copy starts with the alert off instead of taking it over, unlike
  // the status flags and the reply above.
  EXPECT_EQ(copy->m_onlineAlert, 0);
  EXPECT_EQ(copy->m_phoneLocations.GetCount(), 1);
  // Destroying the copy first shows that the phone locations are not shared, since the original
  // must still be able to read its own.
  copy.reset();
  EXPECT_STREQ(original.m_phoneLocations.GetLocation(0)->m_location, "Office");
  original.m_windows.Clear();
}

TEST(ContactRecord, DestroyingFreesOnlyWhatTheRecordOwns) {
  // The display name points at a literal, at the record's own texts, or at
  // nothing; none of them may be freed through it.
  static const char kName[] = "Constant";
  auto a = std::make_unique<BCContact>(KIND_LISTED_OFFLINE, 1u, kName);
  auto b = std::make_unique<BCContact>(KIND_LISTED_OFFLINE, 2u);
  b->SetNick("nick");
  auto c = std::make_unique<BCContact>(KIND_LISTED_OFFLINE);
  // Clear frees the texts the name pointed into, so the name must become null with them.
  // Destroying the contact afterwards must not free them again.
  b->Clear(1);
  EXPECT_EQ(b->GetDisplayName(), nullptr);
  a.reset();
  b.reset();
  c.reset();
  EXPECT_STREQ(kName, "Constant");
}

TEST(ContactRecord, BasicInfoFormatsAndParses) {
  BCContact c(KIND_LISTED_OFFLINE);
  c.SetNick("nick");
  c.SetLastName("Last");
  c.SetEmail("e@x.y");
  char buffer[256];
  c.FormatBasicInfo(buffer, sizeof buffer);
  // The empty first name still takes its place, which leaves two separators in a row. The length
  // is 18: 4 + 4 + 5 for the texts, 4 separators and 1 digit, without the closing zero.
  std::string expected = std::string("nick") + kSep + kSep + "Last" + kSep + "e@x.y" + kSep + "2";
  EXPECT_EQ(std::string(buffer), expected);
  EXPECT_EQ(BasicInfoLength(buffer), static_cast<int>(expected.size()));

  // The nick is cut to 19 characters, but parsing goes on after its separator, so the remaining 11
  // do not spill into the first name. The extra field at the end does not disturb the five before
  // it.
  std::string longNick(30, 'k');
  std::string text = longNick + kSep + "F" + kSep + "L" + kSep + "mail@x" + kSep + "1" + kSep + "message";
  BCContact parsed(KIND_NOT_IN_LIST, 3u);
  parsed.ParseBasicInfo(text.c_str());
  EXPECT_EQ(std::string(parsed.m_nick), std::string(19, 'k'));
  EXPECT_STREQ(parsed.m_firstName, "F");
  EXPECT_STREQ(parsed.m_lastName, "L");
  EXPECT_STREQ(parsed.m_email, "mail@x");
  EXPECT_EQ(parsed.m_authorization, 1);
  EXPECT_STREQ(parsed.GetDisplayName(), parsed.m_nick);
}

TEST(ContactRecord, ParseBasicInfoStopsAtTheEndOfAShortText) {
  BCContact c(KIND_NOT_IN_LIST, 3u);
  // Without a separator the whole text is the nick, and the authorization keeps the value from
  // construction.
  c.ParseBasicInfo("only");
  EXPECT_STREQ(c.m_nick, "only");
  EXPECT_EQ(c.m_authorization, AUTH_NOT_GIVEN);
}

TEST(ContactRecord, SettersKeepTheirRules) {
  BCContact c(KIND_LISTED_OFFLINE);
  // Once this value is set, SetAuthorization leaves it alone.
  c.m_authorization = AUTH_ALWAYS_KEPT;
  c.SetAuthorization(0);
  EXPECT_EQ(c.m_authorization, AUTH_ALWAYS_KEPT);
  // The member function also repairs the field: a value out of range is set to 0 as it is named.
  // The free function below can merely answer for it.
  c.m_gender = 7;
  EXPECT_STREQ(c.GetGenderName(), "Not Specified");
  EXPECT_EQ(c.m_gender, 0);
  EXPECT_STREQ(GetGenderName(2), "Male");
  EXPECT_STREQ(GetGenderName(5), "Not Specified");
  c.SetNick("nick");
  // The text N\A stands for no value, so it clears the nick that was there.
  c.SetNick("N\\A");
  EXPECT_EQ(c.m_nick, nullptr);
  // An empty text means the age is not known, kept as -1 and thus distinct from 0.
  c.SetAgeText("");
  EXPECT_EQ(c.m_age, -1);
  c.SetAgeText("41");
  EXPECT_EQ(c.m_age, 41);
  c.SetNumberText("314");
  EXPECT_EQ(c.m_number, 314u);
  // The nick was cleared above, so the new number is what remains to show.
  EXPECT_STREQ(c.GetDisplayName(), "314");
  c.m_authorization = 9;
  EXPECT_STREQ(c.GetAuthorizationName(), "Authorize");
  // The first character of the nick decides: & gives 1, - gives 2, anything else or no nick gives
  // 0.
  struct { const char* nick; int type; } types[] = {{"&room", 1}, {"-desk", 2}, {"plain", 0}, {nullptr, 0}};
  for (auto& t : types) {
    c.SetNick(t.nick);
    EXPECT_EQ(c.GetUserTypeFromNick(), t.type);
  }
}

TEST(ContactRecord, ListKindChangeClearsStatusAndReplies) {
  BCContact c(KIND_LISTED_ONLINE, 8u);
  c.SetStatusFlags(STATUS_OCCUPIED);
  // Despite their names, SetChatReply fills the occupied reply and SetChatMessage the
  // do-not-disturb reply. Both belong to the old status and must go when the list kind changes.
  c.SetChatReply("occupied");
  c.SetChatMessage("dnd");
  c.m_refreshMark = 1;
  c.SetListKind(KIND_LISTED_OFFLINE);
  EXPECT_EQ(c.m_statusFlags, 0u);
  EXPECT_EQ(c.m_occupiedReply, nullptr);
  EXPECT_EQ(c.m_dndReply, nullptr);
  EXPECT_EQ(c.m_refreshMark, 0);
}

TEST(ContactRecord, ClearStatusBitsKeepsTheReplyOfAModeStillSet) {
  BCContact c(KIND_LISTED_ONLINE, 8u);
  // Two modes at once, so that clearing one shows its own reply going while the other stays.
  c.SetStatusFlags(STATUS_OCCUPIED | STATUS_DND);
  c.SetChatReply("occupied");
  c.SetChatMessage("dnd");
  c.ClearStatusBits(STATUS_DND);
  EXPECT_STREQ(c.m_occupiedReply, "occupied");
  EXPECT_EQ(c.m_dndReply, nullptr);
}

TEST(ContactRecord, OnlineAlertIsRaisedAgainOnlyAfterFortySeconds) {
  // The virtual clock makes the waiting time exact and instant. It is a global setting, so the
  // real clock is restored at the end.
  platform::UseVirtualClock(1000000000);
  BCContact c(KIND_LISTED_ONLINE, 8u);
  EXPECT_EQ(c.ShouldAlertOnline(0), 0);
  c.m_onlineAlert = 1;
  // A call with 1 does not start the waiting time, as the call with 0 at the same moment is still
  // granted. That second call does start it, so 30 seconds later the answer is 0.
  EXPECT_EQ(c.ShouldAlertOnline(1), 1);
  EXPECT_EQ(c.ShouldAlertOnline(0), 1);
  platform::AdvanceClock(30000);
  EXPECT_EQ(c.ShouldAlertOnline(0), 0);
  platform::AdvanceClock(41000);
  EXPECT_EQ(c.ShouldAlertOnline(0), 1);
  platform::UseRealClock();
}

TEST(ContactRecord, PeerAddressTakesTheContactsAddress) {
  BCContact c(KIND_LISTED_ONLINE, 55u);
  c.SetNick("peer");
  c.m_ip = 1;
  c.m_realIp = 2;
  // The single port of the contact fills both m_port and m_connectPort of the address.
  c.m_port = 4000;
  c.m_connection = 4;
  c.m_protocolVersion = 6;
  BCPeerAddress address;
  c.FillPeerAddress(&address);
  EXPECT_EQ(address.m_number, 55u);
  EXPECT_EQ(address.m_port, 4000);
  EXPECT_EQ(address.m_connectPort, 4000);
  EXPECT_EQ(address.m_protocolVersion, 6);
  EXPECT_STREQ(address.m_displayName, "peer");
}

TEST(ContactRecord, DefaultSoundsComeFromTheRegistry) {
  recordtest::OwnerTestHome home;
  RegWriteStringAt(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\DefaultPrefs\\", "UserName", "UserMsg", "msg.wav");
  RegWriteStringAt(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\DefaultPrefs\\", "UserName", "UserOnline", "on.wav");
  BCContact c(KIND_OWNER);
  c.LoadDefaultSounds();
  EXPECT_STREQ(c.m_sounds.GetString(SOUND_MESSAGE), "msg.wav");
  EXPECT_STREQ(c.m_sounds.GetString(SOUND_ONLINE_ALERT), "on.wav");
  // Two sounds were written to the registry. One without a value stays null and gets no made-up
  // default.
  EXPECT_EQ(c.m_sounds.GetString(SOUND_CHAT), nullptr);
}

}  // namespace
