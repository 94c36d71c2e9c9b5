// The server's directory and configuration on their own: serial rules, the
// catch-up order, searches and the files the binary reads.
#include <gtest/gtest.h>

#include <fstream>

#include "support/TempHome.h"
#include "testserver/EventStore.h"
#include "testserver/ServerConfig.h"
#include "testserver/UserDirectory.h"

namespace {

using testserver::ConfigList;
using testserver::ServerConfig;
using testserver::UserDirectory;
using testserver::UserRecord;

// Each list counts its own changes. A change without a given serial takes the newest plus one, and
// a removal counts as a change too, so Servers goes 1, 5, 6 here while Tips stays at 0.
TEST(ServerConfigTest, SerialsRiseAndAGivenOneMustBeNewer) {
  ServerConfig c;
  EXPECT_EQ(c.AddServer("a", 1), 1u);
  EXPECT_EQ(c.AddServer("b", 2, 5), 5u);
  // A refused change answers 0 and leaves the counter alone, which is why the removal below gets
  // 6.
  EXPECT_EQ(c.AddServer("c", 3, 5), 0u);  // not above the newest
  EXPECT_EQ(c.RemoveServer(1), 6u);
  EXPECT_EQ(c.Serial(ConfigList::Servers), 6u);
  EXPECT_EQ(c.Serial(ConfigList::Tips), 0u);
  // A pair uses up two serials and answers the first: 1 comes back and the list then stands at 2.
  EXPECT_EQ(c.AddExternalPair({4, "n", "e", "p", "d", "c"}, {5, "", "", "", "d2", "c2"}), 1u);
  EXPECT_EQ(c.Serial(ConfigList::Externals), 2u);
}

TEST(ServerConfigTest, ACatchUpGetsTheNextChangeAboveTheSerial) {
  ServerConfig c;
  c.AddTip("one");
  c.AddTip("two", 4);
  c.AddTip("three");
  ASSERT_TRUE(c.NextAbove(ConfigList::Tips, 0));
  EXPECT_EQ(c.NextAbove(ConfigList::Tips, 0)->serial, 1u);
  // Serials may have gaps, so the lookup takes the lowest one above the given serial instead of
  // adding one: after 1 comes 4.
  EXPECT_EQ(c.NextAbove(ConfigList::Tips, 1)->serial, 4u);
  EXPECT_EQ(c.NextAbove(ConfigList::Tips, 4)->serial, 5u);
  // A null answer means there is nothing newer, as for a list that never changed.
  EXPECT_EQ(c.NextAbove(ConfigList::Tips, 5), nullptr);
  EXPECT_EQ(c.NextAbove(ConfigList::Servers, 0), nullptr);
}

TEST(ServerConfigTest, UpdateBodiesAreKindSerialAndFields) {
  ServerConfig c;
  c.AddRandomGroup(12, "Friends");
  EXPECT_EQ(testserver::ConfigUpdateBody(c.Changes()[0]),
            testserver::PayloadWriter().Word(100).Dword(1).Text("a 12 [Friends]").Data());
  testserver::Announcement a{3, "m", "n", "l", std::nullopt};
  EXPECT_EQ(testserver::AnnouncementBody(a), testserver::PayloadWriter().Dword(3).Text("m").Text("n").Text("l").Data());
}

TEST(ServerConfigTest, ReadsItsFileAndNamesTheBadLine) {
  testsupport::TempHome home;
  const std::string path = home.Path() + "/config";
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // LoadFile reads it. Fields are separated by tabs and may be empty, as in the second external
  // line.
  std::ofstream(path) << "# servers\nserver\t127.0.0.1\t4000\ntip\thello\ngroup\t3\tChat\n"
                         "external\t6\tGame\tgam\tgame.exe\tfirst\t-x\nexternal\t7\t\t\t\tsecond\t\n"
                         "announce\tnews\tsite\thttp://x\t1999-01-02\n";
  ServerConfig c;
  std::string error;
  ASSERT_TRUE(c.LoadFile(path, &error)) << error;
  EXPECT_EQ(c.Serial(ConfigList::Servers), 1u);
  EXPECT_EQ(c.Serial(ConfigList::Externals), 2u);
  EXPECT_EQ(c.AnnouncementSerial(), 1u);
  // 70000 does not fit a 16-bit port. The two external lines have as many fields as the accepted
  // ones, but each stands without its partner: 6 and 7 must come as a pair.
  const char* bad[] = {"server\thost\t70000\n", "external\t7\ta\tb\tc\td\te\n", "external\t6\ta\tb\tc\td\te\n",
                       "nonsense\n"};
  for (const char* text : bad) {
    std::ofstream(path) << "tip\tfine\n" << text;
    ServerConfig again;
    EXPECT_FALSE(again.LoadFile(path, &error)) << text;
  }
  EXPECT_NE(error.find(path), std::string::npos);
}

TEST(UserDirectoryTest, AdoptsUnknownNumbersOnlyWhenAllowed) {
  UserDirectory d;
  EXPECT_EQ(d.CheckLogin(5, "first"), testserver::LoginCheck::Accepted);
  // The first log-in of an unknown number fixed its password, so number 5 now needs "first".
  EXPECT_EQ(d.CheckLogin(5, "second"), testserver::LoginCheck::WrongPassword);
  d.adoptUnknown = false;
  EXPECT_EQ(d.CheckLogin(6, "x"), testserver::LoginCheck::Unknown);
  EXPECT_EQ(d.CheckLogin(0, "x"), testserver::LoginCheck::Unknown);
}

TEST(UserDirectoryTest, SearchMatchesEveryGivenFieldIgnoringCase) {
  UserDirectory d;
  d.Add(testserver::MakeUser(1, "p", "Ann", "Anna", "Berg", "ann@x"));
  d.Add(testserver::MakeUser(2, "p", "bob", "Bob", "Berg", "bob@x"));
  EXPECT_EQ(d.Search("", "", "berg", "").size(), 2u);
  ASSERT_EQ(d.Search("ANN", "", "Berg", "").size(), 1u);
  EXPECT_EQ(d.Search("ANN", "", "Berg", "")[0]->uin, 1u);
  // An empty field does not narrow a search, yet a search with no field given finds nobody instead
  // of everybody.
  EXPECT_TRUE(d.Search("", "", "", "").empty());
}

TEST(UserDirectoryTest, ReadsItsFile) {
  testsupport::TempHome home;
  const std::string path = home.Path() + "/users";
  // The second line ends after the password: the remaining fields may be left out.
  std::ofstream(path) << "user\t1001\tdemo\tDemo\tD\tE\td@e\t0\nuser\t1002\tpw\n";
  UserDirectory d;
  std::string error;
  ASSERT_TRUE(d.LoadFile(path, &error)) << error;
  ASSERT_TRUE(d.Find(1001));
  EXPECT_EQ(d.Find(1001)->authorization, testserver::AUTH_REQUIRED);
  EXPECT_EQ(d.Find(1002)->password, "pw");
  // In turn: a number that is not numeric, a missing password, and an authorization value out of
  // range.
  for (const char* text : {"user\tabc\tpw\n", "user\t7\n", "user\t7\tpw\tn\tf\tl\te\t9\n"}) {
    std::ofstream(path) << text;
    EXPECT_FALSE(UserDirectory().LoadFile(path, &error)) << text;
  }
}

TEST(EventStoreTest, KeepsArrivalOrderAndForgetsOnlyWhatWasHandedOut) {
  testserver::EventStore store;
  // The type doubles as the arrival number, so the checks can tell which events are left.
  for (WORD i = 1; i <= 3; ++i) store.Put(9, {1, i, "t", 0});
  store.Forget(9, 2);
  ASSERT_EQ(store.Count(9), 1u);
  EXPECT_EQ(store.For(9)[0].type, 3);
  for (std::size_t i = 0; i < testserver::EventStore::kPerUser + 5; ++i) store.Put(8, {1, 1, "t", 0});
  EXPECT_EQ(store.Count(8), testserver::EventStore::kPerUser);
}

TEST(EventStoreTest, ThePutLimitIsASettingAndKeptEventsAreNeverGivenUp) {
  testserver::EventStore store(3);
  for (WORD i = 1; i <= 5; ++i) store.Put(9, {1, i, "t", 0});
  ASSERT_EQ(store.Count(9), 3u);
  EXPECT_EQ(store.For(9)[0].type, 3);  // the oldest gave way
  // Keep ignores the limit that Put obeys: 3, 4 and 5 stay and 6, 7 and 8 join them, six in all.
  for (WORD i = 6; i <= 8; ++i) store.Keep(9, {1, i, "t", 0});
  ASSERT_EQ(store.Count(9), 6u);
  EXPECT_EQ(store.For(9)[5].type, 8);
  // The new limit applies to later puts, so 900 events fit where 3 was the most before.
  store.SetLimit(1000);
  for (int i = 0; i < 900; ++i) store.Put(7, {1, 1, "t", 0});
  EXPECT_EQ(store.Count(7), 900u);
}

}  // namespace
