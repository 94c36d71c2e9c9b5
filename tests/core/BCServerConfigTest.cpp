// Server configuration updates as the server sends them: two-part
// external-application definitions, random-group texts, server entries and
// redirects, and the announcements kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCServerConfig.h"
#include "core/LoginFixture.h"
#include "core/BCExternalApps.h"
#include "data/BCExternalApp.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "net/BCServerSession.h"

using coretest::AcceptBody;
using coretest::Body;
using coretest::LoginFixture;
using coretest::LoginWindows;

namespace {

// Each test starts with its owner logged in and on-line, so an answer passed in by the test body
// is handled as it would be in a running session.
class ServerConfigFixture : public LoginFixture {
 protected:
  void SetUp() override {
    LoginFixture::SetUp();
    m_owner = MakeLoginOwner(1001, "pw");
    GoOnline(g_MainWnd, 1, 0);
    Ready();
    ListenerUp();
    Accept();
    // A fatal assertion, since no expectation of the tests means anything without a connection.
    ASSERT_EQ(g_ConnectState, 1);
    // Drops what the login itself sent. Sent() and Commands() look at recorded commands, and the
    // tests compare whole lists such as {41, 42}, so a leftover from the login could spoil them.
    m_sink.commands.clear();
  }
  // Wraps the fields as the server does: a 16-bit kind, the 32-bit serial of the update, then what
  // the kind needs. The serial here is that of the update itself; a removal names its target in a
  // second number inside the fields.
  void Update(WORD kind, DWORD serial, const std::vector<BYTE>& fields) {
    Body b;
    b.Word(kind).Dword(serial);
    b.bytes.insert(b.bytes.end(), fields.begin(), fields.end());
    Answer(130, b.bytes, 0);
  }
  static std::vector<BYTE> Definition(DWORD kind, const std::string& name, const std::string& commandLine = "run",
                                      const std::string& path = "prog", const std::string& description = "desc") {
    // The order on the wire differs from the order of the parameters: name, kind, the fixed ".x",
    // path, description and last the command line. The description doubles as the server list and
    // parameters in a second part.
    return Body().Text(name).Dword(kind).Text(".x").Text(path).Text(description).Text(commandLine).bytes;
  }
  int Externals() const { return m_owner->m_externalApps.GetCount(); }
  // Takes the first four bytes of each recorded command as its serial, in the order sent. A
  // command too short for that gives 0 rather than a read past its end, so it still shows up in a
  // comparison.
  std::vector<DWORD> Sent(WORD command) {
    std::vector<DWORD> values;
    for (const auto& c : Commands(command)) values.push_back(c.data.size() >= 4 ? c.Dword(0) : 0);
    return values;
  }
  BCOwner* m_owner = nullptr;
};

// ---- two-part definitions ----------------------------------------------------------

struct DefinitionRow {
  // Becomes part of the test's name, for which googletest takes only letters, digits and
  // underscores, without duplicates in a table.
  const char* name;
  // A kind of 0 means that the part is not sent at all, which is how a row tests a lone second
  // part or a definition in one packet.
  DWORD firstKind, firstSerial, secondKind, secondSerial;
  int added;        // definitions more than before
  int version;      // "Externals Version" afterwards
  // Compared only in rows that add something; there "" stands for no server command line, whether
  // null or empty.
  const char* serverCommandLine;
  // The second part's description: its server list and parameters.
  const char* lists = nullptr;
};

// googletest finds this by the type of its argument, so it has to stay in the namespace of the row
// type. Without it a failure would show the row in a generic form instead of by name.
void PrintTo(const DefinitionRow& row, std::ostream* out) { *out << row.name; }

// The first parts are kinds 4, 6 and 8, completed by 5, 7 and 9. A pair counts only when the
// second serial is the first plus one: 41 and 42 add one definition and set the version to 42,
// while 41 and 43 leave it at 40. A pair with a broken list also leaves 40, but an unknown kind
// moves it on to 41.
const DefinitionRow kDefinitionRows[] = {
    {"Kinds4And5WithSerials41And42AddOne", 4, 41, 5, 42, 1, 42, "second-run"},
    {"Kinds4And5WithSerials41And43AddNothing", 4, 41, 5, 43, 0, 40, nullptr},
    {"Kinds6And7AddOne", 6, 41, 7, 42, 1, 42, ""},
    {"Kinds8And9WithAGapAddNothing", 8, 41, 9, 43, 0, 40, nullptr},
    {"Kinds6And7WithABrokenListAddNothing", 6, 41, 7, 42, 0, 40, nullptr, "2|one.example"},
    {"Kinds8And9WithTwoAddressesInOneAddNothing", 8, 41, 9, 42, 0, 40, nullptr, "1|a.example b.example|0"},
    {"Kinds4And5WithAServerThatIsNoAddressAddNothing", 4, 41, 5, 42, 0, 40, nullptr, "a.example|$(x)"},
    {"ASecondPartAloneAddsNothing", 0, 0, 5, 42, 0, 40, nullptr},
    {"AWholeDefinitionInOnePacket", 1, 41, 0, 0, 1, 41, ""},
    {"AnUnknownKindOnlyTakesItsSerial", 11, 41, 0, 0, 0, 41, nullptr},
};

class DefinitionTest : public ServerConfigFixture, public ::testing::WithParamInterface<DefinitionRow> {};

}  // namespace

TEST_P(DefinitionTest, Table) {
  const DefinitionRow& row = GetParam();
  // One below the first serial of the table, so that 41 is the next update due.
  m_owner->m_externalsVersion = 40;
  const int before = Externals();
  if (row.firstKind) Update(CONFIG_ADD_EXTERNAL, row.firstSerial, Definition(row.firstKind, "Game", "first-run"));
  // A first part is only held: the serial is remembered and confirmed, but the list has to wait
  // for the second part. Kinds 1 and 11 stand alone and skip this check.
  if (row.firstKind >= 4 && row.firstKind <= 8) {
    EXPECT_EQ(HeldExternalAppVersion(), static_cast<int>(row.firstSerial));
    EXPECT_EQ(Sent(1220), std::vector<DWORD>{row.firstSerial}) << "a first part is confirmed";
  }
  // Without lists of its own a row gets a valid description for its kind. Kind 5 has plain servers
  // between bars. The others put counts in front: one server, s.example, then one parameter, size,
  // whose values 10 and 20 follow their count of 2. The row with "2|one.example" breaks this by
  // announcing two servers and giving one.
  if (row.secondKind)
    Update(CONFIG_ADD_EXTERNAL, row.secondSerial,
           Definition(row.secondKind, "Game", "second-run", "server-path",
                      row.lists ? row.lists : (row.secondKind == 5 ? "a.example|b.example:4000" : "1|s.example|1|size|1|2|10|20")));
  EXPECT_EQ(Externals() - before, row.added);
  EXPECT_EQ(m_owner->m_externalsVersion, row.version);
  // With nothing held the version reads -1. That is also expected after a pair that failed, so a
  // bad second part does not leave its first part waiting for a later one.
  EXPECT_EQ(HeldExternalAppVersion(), row.firstKind >= 4 && row.firstKind <= 8 && !row.secondKind
                                          ? static_cast<int>(row.firstSerial)
                                          : -1)
      << "the held definition is cleared after its second part";
  if (row.added) {
    // A new definition is appended, so it is the last entry.
    BCExternalApp* app = m_owner->m_externalApps.GetApp(Externals() - 1);
    EXPECT_STREQ(app->m_name, "Game");
    // The client's command line comes from the first part even when a second part brings another;
    // that one can only become the server's command line, as it does for kind 5.
    EXPECT_STREQ(app->m_commandLine, "first-run");
    EXPECT_STREQ(app->m_serverCommandLine ? app->m_serverCommandLine : "", row.serverCommandLine);
    EXPECT_EQ(app->m_version, row.version);
    // The bars split the list, and a port stays within its entry as text.
    if (row.secondKind == 5) {
      EXPECT_EQ(app->m_servers, (std::vector<std::string>{"a.example", "b.example:4000"}));
    }
    if (row.secondKind == 7) {
      EXPECT_EQ(app->m_servers, std::vector<std::string>{"s.example"});
      ASSERT_EQ(app->m_params.size(), 1u);
      EXPECT_EQ(app->m_params[0].m_values, (std::vector<std::string>{"10", "20"}));
    }
    // The version must reach the registry together with the definition, or the next start would
    // begin from an older serial.
    DWORD saved = 0;
    EXPECT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Externals Version", &saved));
    EXPECT_EQ(static_cast<int>(saved), row.version);
  }
}

INSTANTIATE_TEST_SUITE_P(Definitions, DefinitionTest, ::testing::ValuesIn(kDefinitionRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerConfigFixture, RemovalTakesTheDefinitionOutAndCatchesUp) {
  m_owner->m_externalsVersion = 40;
  // Puts the owner well behind the server, so that each of the two updates is followed by a
  // request for more.
  g_ServerExternalsVersion = 50;
  Update(CONFIG_ADD_EXTERNAL, 41, Definition(1, "Game"));
  const int count = Externals();
  // 42 is the serial of the removal and 41 that of the update which added the definition, by which
  // it is found.
  Update(CONFIG_REMOVE_EXTERNAL, 42, Body().Dword(41).bytes);
  EXPECT_EQ(Externals(), count - 1);
  EXPECT_EQ(m_owner->m_externalsVersion, 42);
  // Each update asked for the next while behind the server.
  EXPECT_EQ(Sent(1220), (std::vector<DWORD>{41, 42}));
}

// What the server pushes is kept apart from the owner's own list entries: it
// is marked as the server's, starts unconfirmed, and a removal never takes
// one of the owner's own.
TEST_F(ServerConfigFixture, PushedDefinitionsAreTheServersAndUnconfirmed) {
  m_owner->m_externalsVersion = 40;
  // The owner's own entry gets number 44, which the removal below names on purpose.
  auto* own = new BCExternalApp(1, "Mine", "mine --run", nullptr, ".x", "prog", nullptr, nullptr, 44);
  own->Confirm();
  m_owner->m_externalApps.Add(own);
  Update(CONFIG_ADD_EXTERNAL, 41, Definition(1, "Game", "server-run"));
  Update(CONFIG_ADD_EXTERNAL, 42, Definition(4, "Pair", "client-run"));
  // A pair is listed under the serial of its second part, hence the search for 43 and not 42.
  Update(CONFIG_ADD_EXTERNAL, 43, Definition(5, "Pair", "server-side", "server-path"));
  BCExternalApp* game = m_owner->m_externalApps.FindByNumber(41);
  BCExternalApp* pair = m_owner->m_externalApps.FindByNumber(43);
  ASSERT_NE(game, nullptr);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(game->m_fromServer, 1);
  EXPECT_EQ(pair->m_fromServer, 1);
  EXPECT_FALSE(game->IsConfirmed());
  EXPECT_FALSE(pair->IsConfirmed());
  const int count = Externals();
  // The number matches the owner's entry, so only the mark for the server's entries can keep it
  // from being removed.
  Update(CONFIG_REMOVE_EXTERNAL, 45, Body().Dword(44).bytes);
  EXPECT_EQ(Externals(), count) << "the owner's own definition stays";
  EXPECT_EQ(m_owner->m_externalApps.FindByNumber(44), own);
  // The owner's and the server's are saved apart.
  BCExternalAppList saved;
  // Reads the registry back into a second list with objects of its own, which shows what was
  // really written and not just what is in memory.
  LoadExternalApps(&saved, (std::string(g_OwnerKeyPath) + "Prefs\\Externals\\").c_str());
  ASSERT_NE(saved.FindByNumber(41), nullptr);
  EXPECT_EQ(saved.FindByNumber(41)->m_fromServer, 1);
  ASSERT_NE(saved.FindByNumber(44), nullptr);
  EXPECT_EQ(saved.FindByNumber(44)->m_fromServer, 0);
  saved.DeleteAll<BCExternalApp>();
}

// ---- random-chat groups -------------------------------------------------------------------

namespace {

struct GroupRow {
  const char* name;
  const char* text;
  // In rows without it the owner is set to group 7, which none of the texts touch.
  bool available;  // the owner is available in group 12
  // Expected.
  int added;        // 1: group 12 is listed with the name below, 0: unchanged, -1: removed
  const char* groupName;
  bool prefsOpened;
};

void PrintTo(const GroupRow& row, std::ostream* out) { *out << row.name; }

// Blanks and tabs both separate the words, and either bracket may be missing. Without brackets the
// name may hold blanks and runs up to a tab, so "Chess Club\tmore" gives "Chess Club". An add
// needs a name that is not empty, while a removal needs just the number.
const GroupRow kGroupRows[] = {
    {"AddWithoutTheBrackets", "a 12 [Chess]", false, 1, "Chess", false},
    {"CapitalAAndTabs", "A\t12\t[Chess]", false, 1, "Chess", false},
    {"OnlyAnOpeningBracket", "a 12 [Chess", false, 1, "Chess", false},
    {"OnlyAClosingBracket", "a 12 Chess]", false, 1, "Chess", false},
    {"TheNameEndsAtATab", "a 12 Chess Club\tmore", false, 1, "Chess Club", false},
    {"AnyOtherWordRemoves", "x 12 [Chess]", false, -1, nullptr, false},
    {"RemoveByNumber", "r 12", false, -1, nullptr, false},
    {"AddInTheOwnersGroupOpensThePreferences", "a 12 [Chess]", true, 1, "Chess", true},
    {"RemoveTheOwnersGroupOpensThePreferences", "r 12", true, -1, nullptr, true},
    {"EmptyTextIsSkipped", "", false, 0, nullptr, false},
    {"NoNumberIsSkipped", "a", false, 0, nullptr, false},
    {"ANumberThatIsNotOneIsSkipped", "a 1x2 [Chess]", false, 0, nullptr, false},
    {"AnAddWithoutANameIsSkipped", "a 12", false, 0, nullptr, false},
    {"AnAddWithAnEmptyNameIsSkipped", "a 12 []", false, 0, nullptr, false},
};

class GroupTextTest : public ServerConfigFixture, public ::testing::WithParamInterface<GroupRow> {
 protected:
  // Searches by group number because a replaced group need not keep its place in the list.
  BCRandomGroup* Group(int number) {
    for (int i = 0; i < m_owner->m_randomGroups.GetCount(); ++i)
      if (m_owner->m_randomGroups.GetGroup(i)->m_number == number) return m_owner->m_randomGroups.GetGroup(i);
    return nullptr;
  }
};

}  // namespace

TEST_P(GroupTextTest, Table) {
  const GroupRow& row = GetParam();
  // Starts from two known groups, so that a count of 2 after an add proves that the old 12 went
  // away, and group 7 shows that others are left alone.
  m_owner->m_randomGroups.DeleteAll<BCRandomGroup>();
  m_owner->m_randomGroups.Add(new BCRandomGroup(12, "Old", 5));
  m_owner->m_randomGroups.Add(new BCRandomGroup(7, "Other", 6));
  m_owner->m_randomGroupsVersion = 10;
  m_owner->m_randomAvailable = row.available ? 1 : 0;
  m_owner->m_randomGroupNumber = row.available ? 12 : 7;
  // Leaves the owner behind after serial 11, which is why exactly one request is expected even for
  // a text that is skipped.
  g_ServerRandomGroupsVersion = 20;
  Update(CONFIG_RANDOM_GROUP, 11, Body().Text(row.text).bytes);

  BCRandomGroup* group = Group(12);
  if (row.added == 1) {
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->m_name, row.groupName);
    EXPECT_EQ(group->m_version, 11);
    EXPECT_EQ(m_owner->m_randomGroups.GetCount(), 2) << "the old group 12 is replaced";
  } else if (row.added == -1) {
    EXPECT_EQ(group, nullptr);
  } else {
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->m_name, "Old");
  }
  EXPECT_NE(Group(7), nullptr);
  // Every text moves the serial on, so that the catch-up goes past it.
  EXPECT_EQ(m_owner->m_randomGroupsVersion, 11);
  // Sent() does not fit here: this command starts with a 16-bit word, so the serial lies at offset
  // 2.
  auto asked = Commands(1600);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Word(0), 100);
  EXPECT_EQ(asked[0].Dword(2), 11u);
  // The page and the message appear only if the group that changed is the one the owner was
  // available in.
  EXPECT_EQ(LoginWindows::preferencePages, row.prefsOpened ? std::vector<int>{9} : std::vector<int>{});
  EXPECT_EQ(LoginWindows::messageBoxes, row.prefsOpened ? std::vector<int>{61633} : std::vector<int>{});
  // In the rows with the owner available this falls from 1 to 0, for a renamed group as well as a
  // removed one. In the others it was 0 from the start.
  EXPECT_EQ(m_owner->m_randomAvailable, 0);
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupTextTest, ::testing::ValuesIn(kGroupRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GroupTextParse, WordsNumberAndName) {
  BCGroupText parsed;
  // Leading blanks and mixed separators are passed over, and what follows the closing bracket is
  // dropped.
  ASSERT_TRUE(ParseGroupText("  a\t \t42  [Go players]\tx", &parsed));
  EXPECT_EQ(parsed.add, 1);
  EXPECT_EQ(parsed.number, 42);
  EXPECT_STREQ(parsed.name, "Go players");
  // Parsing succeeds, yet the whole word has to be one letter: "add" counts as any other word and
  // so means removal.
  ASSERT_TRUE(ParseGroupText("add 42 [x]", &parsed));
  EXPECT_EQ(parsed.add, 0) << "only a or A adds";
  // The number does not fit in 32 bits and must be refused, not cut down to some other group's
  // number.
  EXPECT_FALSE(ParseGroupText("a 99999999999 [x]", &parsed));
}

// ---- servers and redirects ---------------------------------------------------------------------

namespace {

struct ServerRow {
  const char* name;
  std::string host;
  DWORD port;
  bool taken;
};

void PrintTo(const ServerRow& row, std::ostream* out) { *out << row.name; }

// The limits are tested from both sides for the port, 65535 and 65536, and just above the limit
// for the host, with 256 characters.
const ServerRow kServerRows[] = {
    {"AUsableEntry", "127.0.0.2", 4001, true},
    {"TheHighestPort", "127.0.0.2", 65535, true},
    {"AnEmptyHost", "", 4001, false},
    {"AHostOfMoreThan255Characters", std::string(256, 'h'), 4001, false},
    {"PortZero", "127.0.0.2", 0, false},
    {"APortAbove65535", "127.0.0.2", 65536, false},
};

class ServerEntryTest : public ServerConfigFixture, public ::testing::WithParamInterface<ServerRow> {};

}  // namespace

TEST_P(ServerEntryTest, AddedOnlyWhenUsable) {
  const ServerRow& row = GetParam();
  // Serial 5 is the next one due and the server is at 9, so there is more to catch up on after
  // this entry.
  m_owner->m_serversVersion = 4;
  g_ServerListVersion = 9;
  const int before = m_owner->m_servers.GetCount();
  Update(CONFIG_ADD_SERVER, 5, Body().Text(row.host).Dword(row.port).bytes);
  EXPECT_EQ(m_owner->m_servers.GetCount(), before + (row.taken ? 1 : 0));
  // A refused entry must still use up its serial; otherwise the catch-up could not get past it to
  // the entries up to 9.
  EXPECT_EQ(m_owner->m_serversVersion, 5) << "the serial is taken either way";
  EXPECT_EQ(Sent(1210), std::vector<DWORD>{5}) << "and the catch-up moves on";
  DWORD saved = 0;
  EXPECT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Servers Version", &saved));
  EXPECT_EQ(saved, 5u);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerEntryTest, ::testing::ValuesIn(kServerRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerConfigFixture, RemovalByTheSerialThatAddedIt) {
  m_owner->m_serversVersion = 4;
  Update(CONFIG_ADD_SERVER, 5, Body().Text("127.0.0.2").Dword(4001).bytes);
  const int count = m_owner->m_servers.GetCount();
  // The first 5 is the update's serial and the second the entry to remove. The owner is already at
  // 5, so the update counts as old although its target exists; the same removal with serial 6 is
  // carried out.
  Update(CONFIG_REMOVE_SERVER, 5, Body().Dword(5).bytes);
  EXPECT_EQ(m_owner->m_servers.GetCount(), count) << "a serial not above the owner's is ignored";
  Update(CONFIG_REMOVE_SERVER, 6, Body().Dword(5).bytes);
  EXPECT_EQ(m_owner->m_servers.GetCount(), count - 1);
  EXPECT_EQ(m_owner->m_serversVersion, 6);
}

namespace {

struct RedirectRow {
  const char* name;
  std::string host;
  DWORD port;
  // 10 makes the redirect permanent, and the temporary rows use 0.
  BYTE permanence;
  // Expected.
  bool followed;
  int servers;  // entries afterwards (the owner has 127.0.0.1:4000 and :4001)
  bool redirected;
};

void PrintTo(const RedirectRow& row, std::ostream* out) { *out << row.name; }

// A permanent redirect to a known server moves its entry, so the count stays 2; a new server is
// put in front and makes it 3. A temporary one leaves the list as it is and sets the redirected
// flag instead.
const RedirectRow kRedirectRows[] = {
    {"PermanentToAKnownServerMovesItToTheFront", "127.0.0.1", 4001, 10, true, 2, false},
    {"PermanentToANewServerPutsItFirst", "127.0.0.3", 4002, 10, true, 3, false},
    {"TemporaryKeepsTheList", "127.0.0.3", 4002, 0, true, 2, true},
    {"AnEmptyHostIsIgnored", "", 4002, 10, false, 2, false},
    {"AnOverLongHostIsIgnored", std::string(300, 'h'), 4002, 10, false, 2, false},
    {"PortZeroIsIgnored", "127.0.0.3", 0, 10, false, 2, false},
    {"APortAbove65535IsIgnored", "127.0.0.3", 70000, 0, false, 2, false},
};

// Built on the login fixture directly, because the owner needs two servers in his list before he
// goes on-line.
class RedirectTest : public LoginFixture, public ::testing::WithParamInterface<RedirectRow> {};

}  // namespace

TEST_P(RedirectTest, Table) {
  const RedirectRow& row = GetParam();
  BCOwner* owner = MakeLoginOwner(1001, "pw", {4000, 4001});
  GoOnline(g_MainWnd, 1, 0);
  Ready();
  ListenerUp();
  Accept();
  ASSERT_EQ(g_ConnectState, 1);
  // A copy of the text, as the global may point elsewhere after the redirect. Null is read as
  // empty so that both comparisons work without a host.
  const std::string before = g_DefaultServerHost ? g_DefaultServerHost : "";
  Answer(370, Body().Text(row.host).Dword(row.port).Byte(row.permanence).bytes, 0);
  EXPECT_EQ(owner->m_servers.GetCount(), row.servers);
  EXPECT_EQ(g_Redirected, row.redirected ? 1 : 0);
  if (!row.followed) {
    EXPECT_EQ(g_ConnectState, 1) << "still on-line";
    EXPECT_EQ(std::string(g_DefaultServerHost ? g_DefaultServerHost : ""), before);
    return;
  }
  EXPECT_STREQ(g_DefaultServerHost, row.host.c_str());
  EXPECT_EQ(g_DefaultServerPort, static_cast<int>(row.port));
  EXPECT_TRUE(IsOnlineOrConnecting()) << "connects again";
  // The state goes from 1 to 2: the session with the old server is over and the connection to the
  // new one is under way.
  EXPECT_EQ(g_ConnectState, 2);
  // Only a permanent redirect has to outlast the session, so the list order, the index and the
  // stored default host are checked for it alone.
  if (row.permanence == 10) {
    BCServerEntry* first = owner->m_servers.GetEntry(0);
    EXPECT_STREQ(first->m_host, row.host.c_str());
    EXPECT_EQ(first->m_port, static_cast<int>(row.port));
    EXPECT_EQ(owner->m_serverIndex, 0);
    char host[300] = "";
    EXPECT_TRUE(RegReadStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Default Server Host", host, sizeof host));
    EXPECT_STREQ(host, row.host.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Redirects, RedirectTest, ::testing::ValuesIn(kRedirectRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- announcements ---------------------------------------------------------------------------------

TEST_F(ServerConfigFixture, TheLastTenAnnouncementsAreKept) {
  m_owner->m_serverMsgVersion = 0;
  // The server's newest serial. The owner is behind it for serials 1 to 11 and level at 12, which
  // gives the eleven confirmations expected below.
  g_AnnouncementSerial = 12;
  for (DWORD serial = 1; serial <= 12; ++serial) {
    Body b;
    b.Dword(serial).Text("news " + std::to_string(serial)).Text("more").Text("http://127.0.0.1/");
    // The date is an optional last field; odd serials carry it and even ones end after the link.
    if (serial % 2) b.Text("2026-12-19");
    Answer(450, b.bytes, 0);
  }
  ASSERT_EQ(m_owner->m_serverMessages.GetCount(), 10);
  auto* oldest = static_cast<BCPredefinedMessage*>(m_owner->m_serverMessages.GetAt(0));
  auto* newest = static_cast<BCPredefinedMessage*>(m_owner->m_serverMessages.GetAt(9));
  // Twelve came and ten are kept, so 1 and 2 were dropped from the front.
  EXPECT_STREQ(oldest->m_message, "news 3");
  EXPECT_STREQ(newest->m_message, "news 12");
  EXPECT_EQ(newest->m_date, nullptr) << "an even one came without a date";
  EXPECT_STREQ(oldest->m_date, "2026-12-19");
  EXPECT_EQ(m_owner->m_serverMsgVersion, 12);
  // Confirmed while behind, not once caught up.
  EXPECT_EQ(Sent(1270).size(), 11u);
  // A serial not above the owner's changes nothing.
  Answer(450, Body().Dword(12).Text("again").Text("").Text("").bytes, 0);
  EXPECT_EQ(m_owner->m_serverMessages.GetCount(), 10);
  newest = static_cast<BCPredefinedMessage*>(m_owner->m_serverMessages.GetAt(9));
  EXPECT_STREQ(newest->m_message, "news 12");
  DWORD saved = 0;
  EXPECT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Server Msg Version", &saved));
  EXPECT_EQ(saved, 12u);
}

TEST_F(ServerConfigFixture, ATipIsConfirmedWithItsSerial) {
  Update(CONFIG_TIP, 33, Body().Text("Press F1").bytes);
  EXPECT_EQ(Sent(1230), std::vector<DWORD>{33});
}

TEST_F(ServerConfigFixture, CutUpdatesChangeNothing) {
  // A complete, usable entry, so that nothing but the missing bytes can be the reason for refusing
  // it.
  const std::vector<BYTE> whole = Body().Word(CONFIG_ADD_SERVER).Dword(5).Text("127.0.0.2").Dword(4001).bytes;
  const int before = m_owner->m_servers.GetCount();
  const int version = m_owner->m_serversVersion;
  // Cuts at every length from nothing to one byte short. From 6 bytes on the kind and serial are
  // readable, but the version must still stay: unlike a whole entry with a bad host or port, a cut
  // one does not use up its serial.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    Answer(130, std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<long>(cut)), 0);
    EXPECT_EQ(m_owner->m_servers.GetCount(), before) << cut;
    EXPECT_EQ(m_owner->m_serversVersion, version) << cut;
  }
}

// The owner's own addition joins his list and is saved with it.
TEST_F(ServerConfigFixture, AnOwnersAdditionIsKeptAndSaved) {
  const int before = Externals();
  // The number is -1, as no server update stands behind this entry, so it is looked up by kind and
  // name below.
  auto* mine = new BCExternalApp(2, "Board", "--peer %i", nullptr, nullptr, "/opt/board", nullptr, nullptr, -1);
  AddExternalApp(mine);
  ASSERT_EQ(Externals(), before + 1);
  // The list holds the very object passed in, not a copy, so the test must not delete it.
  EXPECT_EQ(m_owner->m_externalApps.GetApp(before), mine);
  BCExternalAppList saved;
  LoadExternalApps(&saved, (std::string(g_OwnerKeyPath) + "Prefs\\Externals\\").c_str());
  const BCExternalApp* board = saved.FindByKindName(2, "Board");
  ASSERT_NE(board, nullptr);
  // The placeholder is stored as written and not filled in on saving.
  EXPECT_STREQ(board->m_commandLine, "--peer %i");
  EXPECT_EQ(board->m_fromServer, 0);
  saved.DeleteAll<BCExternalApp>();
}
