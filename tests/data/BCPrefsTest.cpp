/*
 * Checks the preferences record BCPrefs: its constructed defaults, reading and writing through the
 * registry, its part of the owner record, and its setters. The reader takes the owner's Prefs key
 * first and for many values falls back to the shared DefaultPrefs key, so tests store values there
 * before calling ReadPrefs. Part of the preferences lives in program-wide g_ variables, which the
 * first living record sets up, so the order in which records are built and globals are set
 * matters. Two tables of cases run the reader's fall-backs and clamps.
 */
#include "data/BCPrefs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "data/BCMemoryStream.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "data/BCSeams.h"
#include "OwnerTestHome.h"
#include "support/ScopedOps.h"

namespace {

const char kDefaults[] = "Software\\Kestrovan\\ZEL\\DefaultPrefs";

// The Own helpers write to the current owner's Prefs key, the Def helpers to the key the reader
// falls back to. The same name can be stored in both to see which one wins.
void OwnDword(const char* name, DWORD v) { RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", name, v); }
void OwnBool(const char* name, int v) { RegWriteBoolAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", name, v); }
void OwnText(const char* name, const char* v) { RegWriteStringAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", name, v); }
void DefDword(const char* name, DWORD v) { RegWriteDwordAt(HKEY_CURRENT_USER, kDefaults, "", name, v); }
void DefBool(const char* name, int v) { RegWriteBoolAt(HKEY_CURRENT_USER, kDefaults, "", name, v); }
void DefText(const char* name, const char* v) { RegWriteStringAt(HKEY_CURRENT_USER, kDefaults, "", name, v); }

// Program-wide values return to their start between tests.
void ResetGlobals() {
  g_FirewallOn = 0;
  // Differs from the 0 that constructing a BCPrefs gives, so the constructor test can tell that
  // the value was set.
  g_UseGivenIP = 1;
  g_SocksOn = 0;
  g_SocksPort = 1080;
  g_SocksVersion = 4;
  g_SocksAuthentication = 0;
  g_FirewallTimeout = 120;
  g_ConnectionType = CONNECTION_DYNAMIC;
  g_OldSockets = 0;
}

class Prefs : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobals(); }
  void TearDown() override { ResetGlobals(); }
  recordtest::OwnerTestHome home_;
};

TEST_F(Prefs, ConstructedRecordHoldsItsDefaults) {
  BCPrefs p;
  EXPECT_EQ(p.m_naDelay, 20);
  EXPECT_EQ(p.m_moveToAway, 1);
  EXPECT_EQ(p.m_awayDelay, 10);
  EXPECT_EQ(p.GetListColor(0), 0xff0000u);
  EXPECT_EQ(p.GetListColor(10), 0x008000u);
  EXPECT_STREQ(p.m_defaultFileDir, "c:");
  EXPECT_STREQ(p.m_replyInUse[0], "User is currently away\r\nYou can leave him/her a message");
  EXPECT_STREQ(p.m_savedReply[3], "User is currently in DND mode");
  EXPECT_STREQ(p.m_presetCaptions[1][5], "N/A");
  EXPECT_STREQ(p.m_presetMessages[2][0], "User is currently Occupied");
  // The first index is the status, the second the slot. In the slots checked here, slot 0 holds
  // the plain text, slots 1 and 2 append their number, and slots 3 and 7 of row 0 hold the away
  // and chat texts.
  EXPECT_STREQ(p.m_presetMessages[0][1], "User is currently away1");
  EXPECT_STREQ(p.m_presetMessages[4][2], "User is currently Chat2");
  EXPECT_STREQ(p.m_presetMessages[0][3], "User is currently away");
  EXPECT_STREQ(p.m_presetMessages[0][7], "User is currently chat");
  EXPECT_STREQ(p.m_chatRoomName, "My Chat Session");
  EXPECT_EQ(p.m_allOptions, 14);
  EXPECT_EQ(p.m_securityLevel, SECURITY_LOW);
  EXPECT_EQ(p.m_statusClass, 4);
  EXPECT_NE(p.m_popServer, nullptr);
  EXPECT_EQ(p.m_phoneToneTime, 50);
  for (int w : p.m_warnings) EXPECT_EQ(w, 1);
  EXPECT_EQ(g_UseGivenIP, 0);
  EXPECT_STREQ(g_SocksServer, "Enter your socks server");
}

// The constructor leaves the option at 1, so a record put back with SetDefaults differs from a new
// one in this field.
TEST_F(Prefs, ReturnToDefaultsAloneLeavesMoveToAwayOff) {
  BCPrefs p;
  p.SetDefaults();
  EXPECT_EQ(p.m_moveToAway, 0);
}

TEST_F(Prefs, EmptyRegistryKeepsTheConstructedValues) {
  // Serves for comparison and also as the first living record: without it, building p would set
  // the shared values up again and the 1234 would be lost.
  BCPrefs constructed;
  g_SocksPort = 1234;
  DefDword("SocksPort", 1081);
  BCPrefs p;
  p.ReadPrefs();
  EXPECT_EQ(g_SocksPort, 1234);  // no fall-back without a Prefs key
  EXPECT_EQ(p.m_naDelay, constructed.m_naDelay);
  EXPECT_STREQ(p.m_savedReply[0], constructed.m_savedReply[0]);
  EXPECT_EQ(p.m_warnings[WARN_LAUNCH], 1);
  EXPECT_EQ(p.m_servers.GetCount(), 1);  // the default server
  EXPECT_EQ(p.m_allowSecureClientsOnly, 0);
  EXPECT_EQ(p.m_phoneToneTime, 50);
}

TEST_F(Prefs, WrittenAndReadBackTheyAreEqual) {
  BCPrefs p;
  p.SetListColor(0, 0x123456);
  p.SetListColor(10, 0x654321);
  p.SetAwayMessage("gone fishing");
  p.SetAwayPreset("preset text", 3);
  p.SetOutPresetText("caption", 7);
  p.m_presetNumber[2] = 4;
  // The closing backslash is dropped on the way: the folder comes back without it.
  p.SetDefaultFileDir("d:\\incoming\\");
  p.m_autoHideTime = 45;
  p.m_sortLists = 0;
  p.m_historyLastFirst = 0;
  // The reader ignores a stored mailer path while the default mailer is on, so this must be 0 for
  // the path to come back.
  p.m_defaultMailer = 0;
  p.SetMailProgramPath("mailer.exe");
  p.SetMailCommandLine("-to %e");
  p.m_giveStats = 0;
  p.m_userType = 9;
  p.m_phoneToneTime = 70;
  p.SetDtmfPauseChar('p');
  p.SetLongDistancePrefix("1");
  p.SetChatRoomName("Room");
  p.m_autoJoinChatRoom = 0;
  p.m_allowSecureClientsOnly = 1;
  g_FirewallOn = 1;
  g_SocksPort = 1090;
  g_SocksVersion = 5;
  g_ConnectionType = CONNECTION_PERMANENT;
  p.WritePrefs();

  // Without this the globals would still hold what the test set, and the checks on them would pass
  // with nothing read.
  ResetGlobals();
  BCPrefs q;
  q.ReadPrefs();
  EXPECT_EQ(q.GetListColor(0), 0x123456u);
  EXPECT_EQ(q.GetListColor(10), 0x654321u);
  EXPECT_STREQ(q.m_savedReply[0], "gone fishing");
  EXPECT_STREQ(q.m_replyInUse[0], "gone fishing");
  EXPECT_STREQ(q.m_presetMessages[0][3], "preset text");
  EXPECT_STREQ(q.m_presetCaptions[1][7], "caption");
  EXPECT_EQ(q.m_presetNumber[2], 4);
  EXPECT_STREQ(q.m_defaultFileDir, "d:\\incoming");
  EXPECT_EQ(q.m_autoHideTime, 45);
  EXPECT_EQ(q.m_sortLists, 0);
  EXPECT_EQ(q.m_historyLastFirst, 0);
  EXPECT_STREQ(q.m_mailProgramPath, "mailer.exe");
  EXPECT_STREQ(q.m_mailCommandLine, "-to %e");
  EXPECT_STREQ(q.m_mailSeparator, ";");
  EXPECT_EQ(q.m_giveStats, 0);
  EXPECT_EQ(q.m_userType, 9);
  EXPECT_EQ(q.m_phoneToneTime, 70);
  EXPECT_STREQ(q.m_phonePauseChar, "p");
  EXPECT_STREQ(q.m_longDistancePrefix, "1");
  EXPECT_STREQ(q.m_localDialPrefix, " ");
  EXPECT_STREQ(q.m_chatRoomName, "Room");
  EXPECT_EQ(q.m_autoJoinChatRoom, 0);
  EXPECT_EQ(q.m_allowSecureClientsOnly, 1);
  EXPECT_EQ(g_AllowSecureClientsOnly, 1);
  EXPECT_EQ(g_FirewallOn, 1);
  EXPECT_EQ(g_SocksPort, 1090);
  EXPECT_EQ(g_SocksVersion, 5);
  EXPECT_EQ(g_ConnectionType, CONNECTION_PERMANENT);
}

// Each fall-back and clamp of the reader: what is stored, what comes out.
struct ReadCase {
  const char* name;
  // store runs before the record is built, check after ReadPrefs. Where the value is a global,
  // check leaves the record unused.
  std::function<void()> store;
  std::function<void(BCPrefs&)> check;
};

class PrefsReading : public Prefs, public ::testing::WithParamInterface<ReadCase> {};

// Without a Prefs key for the owner the reader would not look in DefaultPrefs at all, so one
// unrelated value is stored before the case's own.
TEST_P(PrefsReading, FallsBackAndClamps) {
  const ReadCase& c = GetParam();
  OwnDword("Auto Hide Time", 30);  // the owner has a Prefs key
  c.store();
  BCPrefs p;
  p.ReadPrefs();
  c.check(p);
}

// Some results worked out: a time-out of 10 is raised to 30; OCC 2 and Where 3 give 2 + 12 = 14;
// 0x105 keeps only 0x05; a pause text of two characters gives way to a comma. The connection text
// is compared with its case, so "dynamic" does not match "Dynamic" and gives the permanent type.
// Tests are named by index, because GoogleTest allows no spaces in names; a case put in the middle
// renumbers the later ones.
INSTANTIATE_TEST_SUITE_P(
    Values, PrefsReading,
    ::testing::Values(
        ReadCase{"socks port from defaults", [] { DefDword("SocksPort", 1081); },
                 [](BCPrefs&) { EXPECT_EQ(g_SocksPort, 1081); }},
        ReadCase{"own value wins", [] { DefDword("SocksPort", 1081); OwnDword("SocksPort", 1082); },
                 [](BCPrefs&) { EXPECT_EQ(g_SocksPort, 1082); }},
        ReadCase{"connection type lower case", [] { OwnText("Connection Type", "dynamic"); },
                 [](BCPrefs&) { EXPECT_EQ(g_ConnectionType, CONNECTION_PERMANENT); }},
        ReadCase{"connection type from defaults", [] { DefText("Connection Type", "Dynamic"); g_ConnectionType = 9; },
                 [](BCPrefs&) { EXPECT_EQ(g_ConnectionType, CONNECTION_DYNAMIC); }},
        ReadCase{"firewall time-out raised", [] { OwnDword("FirewallTimeout", 10); },
                 [](BCPrefs&) { EXPECT_EQ(g_FirewallTimeout, 30); }},
        ReadCase{"pause character too long", [] { OwnText("PhonePauseChar", "ab"); },
                 [](BCPrefs& p) { EXPECT_STREQ(p.m_phonePauseChar, ","); }},
        ReadCase{"dial times missing", [] {},
                 [](BCPrefs& p) {
                   EXPECT_EQ(p.m_phoneToneTime, 50);
                   EXPECT_EQ(p.m_phonePauseTime, 500);
                   EXPECT_EQ(p.m_phoneBreakTime, 40);
                 }},
        ReadCase{"externals version negative", [] { OwnDword("Externals Version", static_cast<DWORD>(-5)); },
                 [](BCPrefs& p) { EXPECT_EQ(p.m_externalsVersion, 0); }},
        ReadCase{"server messages with gaps", [] {
                   // The count promises three messages but only Message0 has a key. The list is
                   // still filled to the count, and a missing text leaves m_message null, so code
                   // that walks the list has to expect null.
                   OwnDword("Server Msg Count", 3);
                   RegWriteStringAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs\\MOTD\\Message0", "Message", "hello");
                 },
                 [](BCPrefs& p) {
                   ASSERT_EQ(p.m_serverMessages.GetCount(), 3);
                   EXPECT_STREQ(static_cast<BCPredefinedMessage*>(p.m_serverMessages.GetAt(0))->m_message, "hello");
                   EXPECT_EQ(static_cast<BCPredefinedMessage*>(p.m_serverMessages.GetAt(1))->m_message, nullptr);
                 }},
        ReadCase{"server message count above the list's limit", [] { OwnDword("Server Msg Count", 5000000); },
                 [](BCPrefs& p) { EXPECT_EQ(p.m_serverMessages.GetCount(), MAX_SERVER_MESSAGES); }},
        ReadCase{"mailer values ignored with the default mailer", [] { OwnBool("Default Mailer", 1); OwnText("Mailer Path", "x.exe"); },
                 [](BCPrefs& p) { EXPECT_EQ(p.m_mailProgramPath, nullptr); }},
        ReadCase{"user type from OCC and Where", [] { DefDword("OCC", 2); DefDword("Where", 3); },
                 [](BCPrefs& p) { EXPECT_EQ(p.m_userType, 2 | (3 << 2)); }},
        ReadCase{"boolean that is not Yes or No", [] { OwnText("Sort Lists", "yes"); },
                 [](BCPrefs& p) { EXPECT_EQ(p.m_sortLists, 1); }},
        ReadCase{"socks and proxy prompts", [] {},
                 [](BCPrefs&) {
                   EXPECT_STREQ(g_SocksServer, "Enter your socks server");
                   EXPECT_STREQ(g_ProxySocks4Host, "Enter your proxy server");
                 }},
        ReadCase{"novice and menu click from defaults", [] { DefBool("Novice", 0); DefBool("Menu Left Click", 0); },
                 [](BCPrefs& p) {
                   EXPECT_EQ(p.m_novice, 0);
                   EXPECT_EQ(p.m_menuLeftClick, 0);
                 }},
        ReadCase{"socks version keeps the low byte", [] { OwnDword("SocksVersion", 0x105); },
                 [](BCPrefs&) { EXPECT_EQ(g_SocksVersion, 5); }},
        ReadCase{"accept urgent copied into the value in use", [] { OwnBool("Accept Urgent In Busy", 0); },
                 [](BCPrefs& p) { EXPECT_EQ(p.m_acceptUrgentInBusyInUse, 0); }},
        ReadCase{"launch warning from the agent key", [] {
                   // This warning is kept under a key of its own, outside the owner's Prefs, and
                   // still ends up in m_warnings.
                   RegWriteBoolAt(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\Agent", "", "Launch Warning", 0);
                 },
                 [](BCPrefs& p) { EXPECT_EQ(p.m_warnings[WARN_LAUNCH], 0); }},
        ReadCase{"SMTP address from defaults", [] { DefText("SMTP Address", "smtp.example.org"); },
                 [](BCPrefs& p) { EXPECT_STREQ(p.m_smtpAddress, "smtp.example.org"); }}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return "Case" + std::to_string(info.index); });

// Each of the two proxy texts falls back to its prompt on its own: an owner
// who stored only a SOCKS server does not keep another owner's proxy host.
TEST_F(Prefs, ProxyHostMissingBecomesItsPromptWhenTheSocksServerIsStored) {
  BCPrefs earlier;  // keeps the shared values from being set up afresh
  SetProxyHost("proxy.of.another.owner");
  OwnText("SocksServer", "socks.example.org");
  BCPrefs p;
  p.ReadPrefs();
  EXPECT_STREQ(g_SocksServer, "socks.example.org");
  EXPECT_STREQ(g_ProxySocks4Host, "Enter your proxy server");
}

// p never calls ReadPrefs, so it has no address to write. WritePrefs then has to skip the value;
// storing an empty text would lose the old address.
TEST_F(Prefs, WritingWithoutSmtpAddressLeavesTheStoredOne) {
  OwnText("SMTP Address", "old.example.org");
  BCPrefs p;
  p.WritePrefs();
  char buffer[64];
  // buffer is not initialised, so the comparison below may run only if the read succeeded.
  ASSERT_TRUE(RegReadStringAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "SMTP Address", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "old.example.org");
}

// The record is written once at the current build and read back as if it were older. Version 109
// still gives the low level, 110 the stored one. Refusal of multiple recipients is taken at 126
// but not at 110, refusal of e-mail notices at 139 but not at 126. A field whose gate is not
// reached stays at its default.
TEST_F(Prefs, OwnerRecordPartFollowsItsVersionGates) {
  BCPrefs p;
  SetSocksUser("user");
  SetSocksPassword("secret");
  p.SetPopUser("pop");
  p.m_securityLevel = SECURITY_HIGH;
  p.m_acceptOnlyFromList = 1;
  p.m_refuseMultiRecipient = 1;
  p.m_refuseEmailNotices = 1;
  BCMemoryStream stream;
  p.Serialize(&stream, TAG_WRIT, g_BuildNumber);
  struct Case { int version; BYTE level; int multi; int email; };
  for (Case c : {Case{100, SECURITY_LOW, 0, 0}, Case{109, SECURITY_LOW, 0, 0}, Case{110, SECURITY_HIGH, 0, 0},
                 Case{126, SECURITY_HIGH, 1, 0}, Case{139, SECURITY_HIGH, 1, 1}}) {
    // Each read moves the position, so every case goes back to the start.
    stream.Seek(0);
    BCPrefs q;
    q.Serialize(&stream, TAG_READ, static_cast<WORD>(c.version));
    EXPECT_EQ(q.m_securityLevel, c.level) << c.version;
    EXPECT_EQ(q.m_refuseMultiRecipient, c.multi) << c.version;
    EXPECT_EQ(q.m_refuseEmailNotices, c.email) << c.version;
  }
  EXPECT_STREQ(g_SocksPassword, "secret");
}

TEST_F(Prefs, SettersAndSavers) {
  BCPrefs p;
  p.SetDefaultFileDir("");
  EXPECT_STREQ(p.m_defaultFileDir, "");
  // Both parts share one number: the first fills the low two bits, the second starts at bit 2. So
  // 3 and 5 give 3 + 20 = 23, and changing the first to 1 keeps the 20 and gives 21.
  p.SetUserTypeOcc(3);
  p.SetUserTypeWhere(5);
  EXPECT_EQ(p.m_userType, 3 | (5 << 2));
  p.SetUserTypeOcc(1);
  EXPECT_EQ(p.m_userType, 1 | (5 << 2));
  p.m_useContactListColor = 1;
  // List 9 is the one whose colour GetContactListColor returns while m_useContactListColor is on.
  p.SetListColor(9, 0x111111);
  EXPECT_EQ(p.GetContactListColor(), 0x111111u);
  // Static, so the lambdas can reach them without a capture. They are set to 0 by hand because a
  // static keeps its value when the test is repeated in one run.
  static int ddeNotices, messageNotices;
  ddeNotices = messageNotices = 0;
  BCIntegrationOps fake;
  fake.ZELDDENotify_OnlinePlacement_Change = [] { ++ddeNotices; };
  fake.MsgAPINotify_OnlinePlacement_Change = [] { ++messageNotices; };
  {
    ScopedOps<BCIntegrationOps, InstallIntegrationOps> installed(fake);
    p.SetShowOnlineList(1);
    // Repeats the value already set, so it must send no further notice.
    p.SetShowOnlineList(1);
  }
  EXPECT_EQ(ddeNotices, 1);
  EXPECT_EQ(messageNotices, 1);
  p.SaveFtWarning(0);
  p.SaveSendLaterWarning(1, 0);
  // Starts at the opposite of the stored 0, so a read that left it alone would fail the check.
  int flag = 1;
  EXPECT_TRUE(RegReadBoolAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "FT Warning", &flag));
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(RegReadBoolAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Send Later Warning On", &flag));
  // Not every entry follows: the reminder and launch warnings stay at 1.
  p.SetAllWarnings(0);
  EXPECT_EQ(p.m_warnings[WARN_BOOKMARK], 0);
  EXPECT_EQ(p.m_warnings[WARN_ADD_TO_REMINDER], 1);
  EXPECT_EQ(p.m_warnings[WARN_LAUNCH], 1);
}

// Bits 0 and 1 are masked out of the comparison. The rest is 0x08 + 0x10 + (3 << 5) = 0x78; with
// statistics off both 0x10 and the user type are left out and 0x08 remains.
TEST_F(Prefs, LoginInfoWord) {
  BCPrefs p;
  p.m_userType = 3;
  g_ConnectionType = CONNECTION_DYNAMIC;
  EXPECT_EQ(p.GetLoginInfoWord() & ~0x3, 0x08 | 0x10 | (3 << 5));
  p.m_giveStats = 0;
  EXPECT_EQ(p.GetLoginInfoWord() & ~0x3, 0x08);
}

// An argument of 0 gives the global as it stands, 1 reads the registry. The fresh value is only
// returned: g_OldSockets stays 0.
TEST_F(Prefs, OldSocketsCanBeReadAfresh) {
  g_OldSockets = 0;
  OwnBool("Old Sockets", 1);
  EXPECT_EQ(GetOldSockets(0), 0);
  EXPECT_EQ(GetOldSockets(1), 1);
  EXPECT_EQ(g_OldSockets, 0);
}

}  // namespace

namespace {

// Every value that falls back to DefaultPrefs: stored only there, it is read.
struct FallbackCase {
  // Used as the name of the registry value, not only as a label. Flag and Number cases use value,
  // Text cases use text; read turns the result into a string, so one comparison serves all three
  // kinds.
  const char* name;
  enum { Flag, Number, Text } kind;
  DWORD value;
  const char* text;
  std::function<std::string(BCPrefs&)> read;
};

std::string N(long v) { return std::to_string(v); }

class PrefsFallbacks : public Prefs, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(PrefsFallbacks, ReadFromDefaultPrefsWhenTheOwnerHasNone) {
  const FallbackCase& c = GetParam();
  OwnDword("Auto Hide Time", 30);
  switch (c.kind) {
    case FallbackCase::Flag: DefBool(c.name, static_cast<int>(c.value)); break;
    case FallbackCase::Number: DefDword(c.name, c.value); break;
    case FallbackCase::Text: DefText(c.name, c.text); break;
  }
  BCPrefs p;
  p.ReadPrefs();
  std::string expected = c.kind == FallbackCase::Text ? std::string(c.text) : N(static_cast<long>(c.value));
  EXPECT_EQ(c.read(p), expected) << c.name;
}

// A std::string cannot be built from a null pointer, so a missing text becomes empty and fails the
// comparison instead of crashing.
std::string Str(const char* s) { return s == nullptr ? "" : s; }

// A stored value proves something only if it differs from what is there before: g_UseGivenIP is 0
// after construction and ResetGlobals sets the SOCKS version to 4, so 1 and 5 are stored. The
// time-out of 90 lies above the 30 to which smaller values are raised. New cases need the same
// care.
INSTANTIATE_TEST_SUITE_P(
    Pairs, PrefsFallbacks,
    ::testing::Values(
        FallbackCase{"Firewall", FallbackCase::Flag, 1, nullptr, [](BCPrefs&) { return N(g_FirewallOn); }},
        FallbackCase{"UseGivenIP", FallbackCase::Flag, 1, nullptr, [](BCPrefs&) { return N(g_UseGivenIP); }},
        FallbackCase{"Socks", FallbackCase::Flag, 1, nullptr, [](BCPrefs&) { return N(g_SocksOn); }},
        FallbackCase{"Old Sockets", FallbackCase::Flag, 1, nullptr, [](BCPrefs&) { return N(g_OldSockets); }},
        FallbackCase{"UseFirewallTimeout", FallbackCase::Flag, 1, nullptr, [](BCPrefs&) { return N(g_FirewallTimeoutOn); }},
        FallbackCase{"UseFirewallRangePorts", FallbackCase::Flag, 1, nullptr, [](BCPrefs&) { return N(g_FirewallRangeOn); }},
        FallbackCase{"UseProxySocks4", FallbackCase::Flag, 1, nullptr, [](BCPrefs&) { return N(g_ProxySocks4On); }},
        FallbackCase{"GiveStats", FallbackCase::Flag, 0, nullptr, [](BCPrefs& p) { return N(p.m_giveStats); }},
        FallbackCase{"SocksVersion", FallbackCase::Number, 5, nullptr, [](BCPrefs&) { return N(g_SocksVersion); }},
        FallbackCase{"SocksAuthentication", FallbackCase::Number, 1, nullptr, [](BCPrefs&) { return N(g_SocksAuthentication); }},
        FallbackCase{"FirewallTimeout", FallbackCase::Number, 90, nullptr, [](BCPrefs&) { return N(g_FirewallTimeout); }},
        FallbackCase{"FirewallFromPort", FallbackCase::Number, 3000, nullptr, [](BCPrefs&) { return N(g_FirewallFromPort); }},
        FallbackCase{"FirewallToPort", FallbackCase::Number, 3100, nullptr, [](BCPrefs&) { return N(g_FirewallToPort); }},
        FallbackCase{"ProxySocks4Port", FallbackCase::Number, 1085, nullptr, [](BCPrefs&) { return N(g_ProxySocks4Port); }},
        FallbackCase{"SocksServer", FallbackCase::Text, 0, "socks.example.org", [](BCPrefs&) { return Str(g_SocksServer); }},
        FallbackCase{"ProxySocks4Host", FallbackCase::Text, 0, "proxy.example.org", [](BCPrefs&) { return Str(g_ProxySocks4Host); }}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
