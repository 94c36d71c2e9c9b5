/*
 * Checks the preferences that decide which server is tried next, the definitions a server can
 * update, and the reconnect timing. Server, group and program changes each carry a serial number
 * and take effect only when it is above the last one accepted. Results are checked in memory and,
 * where they must outlast the process, in the registry or the tips file. The reconnect tests work
 * on global counters, so the order of their calls matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "OwnerTestHome.h"

namespace {

const char kDefaults[] = "Software\\Kestrovan\\ZEL\\DefaultPrefs";

// Each test starts with servers A, B and C at indexes 0 to 2. Hosts joins the names, so one string
// comparison checks both order and count.
class Servers : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* host : {"A", "B", "C"}) prefs_.m_servers.Add(new BCServerEntry(host, 4000));
  }
  std::string Hosts() {
    std::string hosts;
    for (int i = 0; i < prefs_.m_servers.GetCount(); ++i) hosts += prefs_.m_servers.GetEntry(i)->m_host;
    return hosts;
  }
  recordtest::OwnerTestHome home_;
  BCPrefs prefs_;
};

TEST_F(Servers, NextServerWrapsAndAnswersTheWrap) {
  prefs_.m_serverIndex = 1;
  // The return value reports a wrap, not success: 1 to 2 returns 0, and 2 back to 0 returns 1.
  // With UseFirstServer set, the index stays at 0 and each step counts as a wrap.
  EXPECT_EQ(prefs_.NextServer(), 0);
  EXPECT_EQ(prefs_.m_serverIndex, 2);
  EXPECT_EQ(prefs_.NextServer(), 1);
  EXPECT_EQ(prefs_.m_serverIndex, 0);
  RegWriteStringAt(HKEY_CURRENT_USER, kDefaults, "", "UseFirstServer", "Yes");
  EXPECT_EQ(prefs_.NextServer(), 1);
  EXPECT_EQ(prefs_.m_serverIndex, 0);
}

TEST_F(Servers, AllServersTriedWhenTheNextIsTheStart) {
  // The round is over when the next index equals the starting one. From 0 the next is 1, the
  // start, so all were tried; from 1 the next is 2, so one is left.
  prefs_.m_attemptStartIndex = 1;
  prefs_.m_serverIndex = 0;
  EXPECT_TRUE(prefs_.AllServersTried());
  prefs_.m_serverIndex = 1;
  EXPECT_FALSE(prefs_.AllServersTried());
  BCPrefs empty;
  // An empty list must end the search at once: all servers count as tried, a step reports a wrap,
  // and there is no current server.
  DeleteTextEntries(&empty.m_servers);
  EXPECT_TRUE(empty.AllServersTried());
  EXPECT_EQ(empty.NextServer(), 1);
  EXPECT_EQ(empty.GetCurrentServer(), nullptr);
}

TEST_F(Servers, MovingTheCurrentServerTop) {
  prefs_.m_serverIndex = 2;
  // With m_moveServerTop off this does nothing. With it on, C moves to the front, the others keep
  // their order, and the index follows C to 0. The new order must also reach the registry, which
  // the second list reads back.
  prefs_.MoveCurrentServerTop();
  EXPECT_EQ(Hosts(), "ABC");
  prefs_.m_moveServerTop = 1;
  prefs_.MoveCurrentServerTop();
  EXPECT_EQ(Hosts(), "CAB");
  EXPECT_EQ(prefs_.m_serverIndex, 0);
  BCServerList stored;
  stored.ReadRegistry(g_OwnerKeyPath, "Prefs\\Servers");
  ASSERT_EQ(stored.GetCount(), 3);
  EXPECT_STREQ(stored.GetEntry(0)->m_host, "C");
  DeleteTextEntries(&stored);
}

TEST_F(Servers, ServerChangesNeedAHigherSerial) {
  prefs_.m_serversVersion = 5;
  // Gives B the serial by which the lookups below are to find it.
  prefs_.m_servers.GetEntry(1)->m_version = 8;
  EXPECT_EQ(prefs_.FindServerIfNewer(5, 8), nullptr);
  // The serial 6 is accepted even though no server matches 99, so the stored version rises and a
  // repeat of 6 would be refused.
  EXPECT_EQ(prefs_.FindServerIfNewer(6, 99), nullptr);
  EXPECT_EQ(prefs_.m_serversVersion, 6);
  EXPECT_EQ(prefs_.FindServerIfNewer(7, 8), prefs_.m_servers.GetEntry(1));
  // The version is 7 by now. D carries 7 and is refused as not higher, while E carries 9 and is
  // accepted; a gap in the serials does no harm. The list gets its own copy of E, since the
  // original is a local variable.
  BCServerEntry old("D", 1, 7), fresh("E", 2, 9);
  EXPECT_EQ(prefs_.AddServerIfNewer(&old), nullptr);
  BCServerEntry* added = prefs_.AddServerIfNewer(&fresh);
  ASSERT_NE(added, nullptr);
  EXPECT_NE(added, &fresh);
  EXPECT_EQ(prefs_.m_serversVersion, 9);
  EXPECT_EQ(Hosts(), "ABCE");
}

TEST_F(Servers, RandomGroupsAndExternalsFollowTheirSerials) {
  prefs_.m_randomGroups.Add(new BCRandomGroup(1, "Games", 3));
  // Group 1 is already present with serial 3, so serial 4 renames it in place and adds no second
  // entry. Sending the same update again is refused.
  BCRandomGroup renamed(1, "Gaming", 4);
  BCRandomGroup* updated = prefs_.UpdateRandomGroupIfNewer(&renamed);
  ASSERT_NE(updated, nullptr);
  ASSERT_EQ(prefs_.m_randomGroups.GetCount(), 1);
  EXPECT_STREQ(prefs_.m_randomGroups.GetGroup(0)->m_name, "Gaming");
  EXPECT_EQ(prefs_.UpdateRandomGroupIfNewer(&renamed), nullptr);
  EXPECT_EQ(prefs_.FindRandomGroupIfNewer(5, 4), updated);

  BCExternalApp app(2, "Game", "g.exe", nullptr, nullptr, "c:\\g.exe", nullptr, nullptr, 3);
  BCExternalApp* added = prefs_.AddServerExternal(&app);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(prefs_.m_externalsVersion, 3);
  EXPECT_EQ(prefs_.AddServerExternal(&app), nullptr);
  // The first argument is the new serial and the second the serial of the entry wanted. The lookup
  // raises the version to 4, so the same call fails the second time.
  EXPECT_EQ(prefs_.FindExternalIfNewer(4, 3), added);
  EXPECT_EQ(prefs_.FindExternalIfNewer(4, 3), nullptr);
}

TEST_F(Servers, EleventhServerMessagePushesOutTheOldest) {
  // The list holds ten messages. Adding "10" as the eleventh drops "0", which leaves "1" in front.
  for (int i = 0; i < 11; ++i) prefs_.AddServerMessage(std::to_string(i).c_str(), nullptr, nullptr, nullptr);
  ASSERT_EQ(prefs_.m_serverMessages.GetCount(), 10);
  EXPECT_STREQ(static_cast<BCPredefinedMessage*>(prefs_.m_serverMessages.GetAt(0))->m_message, "1");
}

TEST_F(Servers, TipsAreAppendedInOrderAboveTheLastVersion) {
  std::string file = home_.Path() + "/tips.txt";
  RegWriteStringAt(HKEY_CURRENT_USER, kDefaults, "", "NetTips", file.c_str());
  // Tip 3 is not above version 4 and is dropped. Tip 7 is accepted and written together with the
  // waiting tip 5, hence the result 2 and the empty list afterwards. The highest version is also
  // stored in the registry, so old tips stay refused after a restart.
  g_TipVersion = 4;
  EXPECT_EQ(AddNetTip(3, "old"), 0);
  g_NetTips.Add(new BCCodeName(5, "five"));
  EXPECT_EQ(AddNetTip(7, "seven"), 2);
  EXPECT_EQ(g_TipVersion, 7);
  EXPECT_EQ(g_NetTips.GetCount(), 0);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "five\nseven\n");
  DWORD stored = 0;
  EXPECT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, kDefaults, "", "Tip Version", &stored));
  EXPECT_EQ(stored, 7u);
}

TEST_F(Servers, TipsWaitWithoutATipsFile) {
  g_TipVersion = 0;
  // With no NetTips path the tip is kept in the list and 0 is returned. The list is global, so the
  // test empties it itself.
  EXPECT_EQ(AddNetTip(1, "waits"), 0);
  EXPECT_EQ(g_NetTips.GetCount(), 1);
  DeleteTextEntries(&g_NetTips);
}

TEST(Reconnect, PermanentConnectionRunsFiftyAttempts) {
  int saved = g_ConnectionType;
  g_ConnectionType = CONNECTION_PERMANENT;
  ResetReconnectCounter(1);
  // Attempts 1 to 49 are allowed and the fiftieth call refuses and resets the counter. The wait is
  // 10000 for attempts 1 to 9 and 120000 from the tenth on.
  for (int i = 1; i <= 49; ++i) {
    EXPECT_TRUE(NextReconnectAttempt()) << i;
    SetReconnectDelay();
    EXPECT_EQ(g_ReconnectCountdown, i < 10 ? 10000 : 120000) << i;
  }
  EXPECT_FALSE(NextReconnectAttempt());
  EXPECT_EQ(g_ReconnectAttempt, 0);
  g_ConnectionType = CONNECTION_DYNAMIC;
  // A dynamic connection gets 29 attempts, and the thirtieth call refuses.
  for (int i = 1; i < 30; ++i) EXPECT_TRUE(NextReconnectAttempt());
  EXPECT_FALSE(NextReconnectAttempt());
  // Resetting with 0 turns reconnecting off: no attempt is granted and the countdown stands at -1.
  ResetReconnectCounter(0);
  EXPECT_FALSE(NextReconnectAttempt());
  EXPECT_EQ(g_ReconnectCountdown, -1);
  // The connection type is global and must be put back. The checks above use EXPECT, so a failure
  // does not skip this line.
  g_ConnectionType = saved;
}

TEST(Reconnect, CountDown) {
  // Attempt 0 gives the short wait of 10000. Taking off 9500 leaves 500, the next 500 ends the
  // wait, and a further call must not report the end again.
  g_ReconnectAttempt = 0;
  SetReconnectDelay();
  EXPECT_FALSE(CountDownReconnectDelay(9500));
  EXPECT_TRUE(CountDownReconnectDelay(500));
  EXPECT_FALSE(CountDownReconnectDelay(500));
}

}  // namespace

namespace {

TEST_F(Servers, ExternalApplicationsAreSavedAndLoadedUnderTheirKeys) {
  prefs_.m_externalApps.Add(new BCExternalApp(2, "Game", "game.exe %i", nullptr, nullptr, "c:\\game.exe", nullptr, nullptr, 6));
  prefs_.m_externalApps.Add(new BCExternalApp(4, "Phone", "p.exe", "ps.exe", nullptr, "c:\\p.exe", "c:\\ps.exe", nullptr, 9));
  prefs_.m_externalsVersion = 9;
  EXPECT_EQ(prefs_.SaveExternals(), 0);
  BCPrefs again;
  std::string key = std::string(g_OwnerKeyPath) + "Prefs\\Externals\\";
  LoadExternalApps(&again.m_externalApps, key.c_str());
  ASSERT_EQ(again.m_externalApps.GetCount(), 2);
  // The lookup uses "phone" for an entry saved as "Phone", so names match regardless of case.
  BCExternalApp* phone = again.m_externalApps.FindByKindName(4, "phone");
  ASSERT_NE(phone, nullptr);
  EXPECT_STREQ(phone->m_serverPath, "c:\\ps.exe");
  EXPECT_EQ(again.m_externalApps.HighestNumber(), 9);

  std::string global = "Software\\Kestrovan\\ZEL\\DefaultPrefs\\GlobalExt\\";
  // The single program saved under the global key has serial 12, and that is the value
  // LoadDefaultExternals must return.
  BCExternalApp(2, "Tool", "t.exe", nullptr, nullptr, "c:\\t.exe", nullptr, nullptr, 12)
      .Save(global.c_str());
  BCPrefs fresh;
  EXPECT_EQ(fresh.LoadDefaultExternals(), 12);
}

}  // namespace

namespace {

// The owner's definitions and those the server supplied keep apart, the
// same name in both included, and a confirmation stays with exactly what it
// confirmed. A definition written before confirmations existed (no value)
// loads unconfirmed.
TEST_F(Servers, ServerSuppliedDefinitionsAndConfirmationsSurviveASaveApart) {
  // Both definitions share kind, name and path and differ in command line and origin. The supplied
  // one is added first, so finding the owner's one first after loading cannot come from the order
  // of adding.
  auto* mine = new BCExternalApp(2, "Game", "game --mine", nullptr, nullptr, "c:\\game.exe", nullptr, nullptr, -1);
  mine->Confirm();
  auto* supplied = new BCExternalApp(2, "Game", "game --theirs", nullptr, nullptr, "c:\\game.exe", nullptr, nullptr, 7);
  supplied->m_fromServer = 1;
  prefs_.m_externalApps.Add(supplied);
  prefs_.m_externalApps.Add(mine);
  prefs_.m_externalApps.Add(new BCExternalApp(2, "Old", "old.exe", nullptr, nullptr, "c:\\old.exe", nullptr, nullptr, 3));
  EXPECT_EQ(prefs_.SaveExternals(), 0);
  BCExternalAppList again;
  std::string key = std::string(g_OwnerKeyPath) + "Prefs\\Externals\\";
  LoadExternalApps(&again, key.c_str());
  ASSERT_EQ(again.GetCount(), 3);
  BCExternalApp* found = again.FindMatch(2, "C:\\GAME.EXE", nullptr, nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->m_commandLine, "game --mine") << "the owner's own first";
  EXPECT_EQ(found->m_fromServer, 0);
  EXPECT_TRUE(found->IsConfirmed());
  BCExternalApp* theirs = again.FindByNumber(7);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(theirs->m_fromServer, 1);
  EXPECT_FALSE(theirs->IsConfirmed());
  EXPECT_FALSE(again.FindByKindName(2, "Old")->IsConfirmed());
  // A changed command line is no longer what was confirmed.
  ReplaceString(&found->m_commandLine, StrDupOrNull("game --other"));
  // A confirmation is tied to the contents and is not a plain flag, so changing the command line
  // is enough to lose it.
  EXPECT_FALSE(found->IsConfirmed());
  again.DeleteAll<BCExternalApp>();
}

}  // namespace
