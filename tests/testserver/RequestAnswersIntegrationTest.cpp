// The project's server answering a real client session's requests: one
// table of request, knob and reply, then what the replies carry.
#include <functional>
#include <set>

#include "ServerSessionTest.h"

namespace {

using servertest::Body;
using servertest::Bytes;
using servertest::Client;
using servertest::FirstDword;
using servertest::PayloadReader;
using servertest::PayloadWriter;
using servertest::Pump;
using servertest::ReceivedOf;
using servertest::ServerSessionTest;
using testserver::TestServer;

// Neither ASKER nor UNKNOWN is put in the directory by the fixture. ASKER gets there by logging
// in, with the password "secret"; UNKNOWN must never log in or the tests for missing users lose
// their meaning.
constexpr DWORD ASKER = 7401, KNOWN = 7402, UNKNOWN = 7499;

// Three users share the last name Berg, which the search tests rely on. KNOWN has the nickname Ann
// and the first name Anna, so a search can tell whether the two fields are kept apart.
class RequestTest : public ServerSessionTest {
 protected:
  void SetUp() override {
    // Comes first because the next statement already uses the server.
    ServerSessionTest::SetUp();
    server->WithState([](TestServer& s) {
      auto known = testserver::MakeUser(KNOWN, "pw", "Ann", "Anna", "Berg", "ann@example.org");
      known.details.city = "Oslo";
      known.details.country = 47;
      known.details.age = 30;
      known.details.zip = 150;
      s.Directory().Add(known);
      s.Directory().Add(testserver::MakeUser(7403, "pw", "Bo", "Bo", "Berg", "bo@example.org"));
      s.Directory().Add(testserver::MakeUser(7404, "pw", "Cy", "Cy", "Berg", "cy@example.org"));
    });
  }
};

// One row: a request, the commands the server is to refuse meanwhile, and the packet that must
// answer. The function returns the number the session gave the request.
struct RequestCase {
  const char* name;
  std::function<WORD(BCServerSession&)> send;
  std::set<WORD> refuse;
  WORD reply;
};

class RequestReplyTest : public RequestTest, public ::testing::WithParamInterface<RequestCase> {};

// The same steps serve each row: set the refusals, log in, send, and wait for the named reply. The
// answer must carry the number the session returned, for that is how a client matches a reply to
// its request.
TEST_P(RequestReplyTest, TheReplyCarriesTheRequestsNumber) {
  const RequestCase& k = GetParam();
  testserver::ServerReplies replies;
  replies.refuse = k.refuse;
  server->SetReplies(replies);
  Client& c = LoggedIn(ASKER);
  const WORD id = k.send(c.session);
  // A zero here would mean that there is no request number to compare with, so the test stops.
  ASSERT_NE(id, 0);
  ASSERT_TRUE(WaitFor(c, k.reply));
  EXPECT_EQ(c.Packets(k.reply)[0]->m_requestId, id);
}

// For the rows without a refusal; their reply follows from the directory and the request alone.
const std::set<WORD> kNone;

// The refused rows repeat a request with its own command number in the set: 1200 turns 200 into
// 210, 1290 turns 480 into 490, and 1300 turns 500 into 510. The removals need no knob. A wrong
// password gives 470, and so does another user's number even with his right password. The name
// search waits for 160, the packet after the results, and the partner request gets the error 30
// because nobody is in group 5.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestReplyTest,
    ::testing::Values(
        RequestCase{"SearchByUin", [](BCServerSession& s) { return s.SearchByUin(KNOWN); }, kNone, 140},
        RequestCase{"SearchByName", [](BCServerSession& s) { return s.SearchByName("", "Berg", "", ""); }, kNone, 160},
        RequestCase{"UserInfo", [](BCServerSession& s) { return s.RequestUserInfo(KNOWN); }, kNone, 280},
        RequestCase{"UserInfoUnknown", [](BCServerSession& s) { return s.RequestUserInfo(UNKNOWN); }, kNone, 300},
        RequestCase{"UserDetails", [](BCServerSession& s) { return s.RequestUserDetails(KNOWN); }, kNone, 290},
        RequestCase{"UserDetailsUnknown", [](BCServerSession& s) { return s.RequestUserDetails(UNKNOWN); }, kNone, 310},
        RequestCase{"Password", [](BCServerSession& s) { return s.SendNewPassword("new"); }, kNone, 320},
        RequestCase{"Details", [](BCServerSession& s) { return s.SendDetails("c", 1, "s", 2, 1, "p", "h", "a", 3); },
                    kNone, 200},
        RequestCase{"DetailsRefused",
                    [](BCServerSession& s) { return s.SendDetails("c", 1, "s", 2, 1, "p", "h", "a", 3); },
                    {1200},
                    210},
        RequestCase{"BasicInfo", [](BCServerSession& s) { return s.SendBasicInfo("n", "f", "l", "e"); }, kNone, 480},
        RequestCase{
            "BasicInfoRefused", [](BCServerSession& s) { return s.SendBasicInfo("n", "f", "l", "e"); }, {1290}, 490},
        RequestCase{"Security", [](BCServerSession& s) { return s.SendSecurityOptions(1, 0, 1); }, kNone, 500},
        RequestCase{"SecurityRefused", [](BCServerSession& s) { return s.SendSecurityOptions(1, 0, 1); }, {1300}, 510},
        RequestCase{"RemoveSelf", [](BCServerSession& s) { return s.SendRemoveUser(ASKER, "secret"); }, kNone, 460},
        RequestCase{"RemoveWrongPassword", [](BCServerSession& s) { return s.SendRemoveUser(ASKER, "nope"); }, kNone,
                    470},
        RequestCase{"RemoveSomeoneElse", [](BCServerSession& s) { return s.SendRemoveUser(KNOWN, "pw"); }, kNone, 470},
        RequestCase{"RandomPartnerNobody", [](BCServerSession& s) { return s.RequestRandomUser(5); }, kNone, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends three changes in a row and then looks at the user's record in the directory.
TEST_F(RequestTest, OwnInformationChangesTheDirectory) {
  Client& c = LoggedIn(ASKER);
  c.session.SendNewPassword("changed");
  c.session.SendBasicInfo("nick", "first", "last", "mail@x");
  c.session.SendSecurityOptions(1, 1, 0);
  // 500 answers the last of the three requests. The test counts on the server handling them in the
  // order sent, so by then the first two are done as well.
  ASSERT_TRUE(WaitFor(c, 500));
  auto user = server->User(ASKER);
  ASSERT_TRUE(user);
  EXPECT_EQ(user->password, "changed");
  EXPECT_EQ(user->nick, "nick");
  EXPECT_EQ(user->email, "mail@x");
  // The first byte 1: anyone may add him, as his basic information says it.
  EXPECT_EQ(user->authorization, testserver::AUTH_NOT_REQUIRED);
  EXPECT_EQ(user->webAware, 1);
}

// ASKER is in the directory because his log-in put him there, and the password must be the one he
// logged in with.
TEST_F(RequestTest, RemovingHimselfTakesTheUserOutOfTheDirectory) {
  Client& c = LoggedIn(ASKER);
  c.session.SendRemoveUser(ASKER, "secret");
  ASSERT_TRUE(WaitFor(c, 460));
  EXPECT_EQ(FirstDword(c.Packets(460)[0]), ASKER);
  EXPECT_FALSE(server->User(ASKER));
}

// Three searches show the three endings. Three users match Berg but the limit is 2, so two results
// come and the end says 1 for more. The search for Anna finds nobody and its end says 0. An
// unknown number gives no result either, just the end.
TEST_F(RequestTest, SearchResultsAreBasicInformationAndTheEndSaysWhetherMoreWere) {
  testserver::ServerReplies replies;
  replies.searchLimit = 2;
  server->SetReplies(replies);
  Client& c = LoggedIn(ASKER);
  c.session.SearchByName("", "Berg", "", "");  // three match
  ASSERT_TRUE(WaitFor(c, 160));
  c.session.SearchByName("", "", "Anna", "");  // as a nickname: none
  // The ends add up over the test, so each wait asks for one more than the last.
  ASSERT_TRUE(WaitFor(c, 160, 2));
  c.session.SearchByUin(UNKNOWN);
  ASSERT_TRUE(WaitFor(c, 160, 3));
  // Both results belong to the first search, and its end comes after them.
  EXPECT_EQ(ReceivedOf(c, {140, 160}), (std::vector<WORD>{140, 140, 160, 160, 160}));
  EXPECT_EQ(Body(c.Packets(160)[0]), PayloadWriter().Byte(1).Data());
  EXPECT_EQ(Body(c.Packets(160)[1]), PayloadWriter().Byte(0).Data());
  // The first result is the user added to the directory first, with the nickname before the first
  // and last name.
  EXPECT_EQ(Body(c.Packets(140)[0]),
            PayloadWriter().Dword(KNOWN).Text("Ann").Text("Anna").Text("Berg").Text("ann@example.org").Byte(1).Data());
}

// The fields the fixture did not set still take their place, as an empty text or a zero, so a
// client can read on by position.
TEST_F(RequestTest, UserDetailsCarryTheDirectorysFields) {
  Client& c = LoggedIn(ASKER);
  c.session.RequestUserDetails(KNOWN);
  ASSERT_TRUE(WaitFor(c, 290));
  EXPECT_EQ(Body(c.Packets(290)[0]), PayloadWriter()
                                         .Dword(KNOWN)
                                         .Text("Oslo")
                                         .Word(47)
                                         .Byte(0)
                                         .Text("")
                                         .Word(30)
                                         .Byte(0)
                                         .Text("")
                                         .Text("")
                                         .Text("")
                                         .Dword(150)
                                         .Data());
}

TEST_F(RequestTest, ARandomPartnerIsALoggedInMemberOfTheGroup) {
  // The number 7502 is not stored by the fixture and is adopted at the log-in.
  Client& member = LoggedIn(KNOWN + 100);
  member.session.SendRandomGroup(5);
  // The member must be in the group before anyone asks for a partner; otherwise the answer would
  // be the error for an empty group.
  ASSERT_TRUE(testserver::WaitUntil([&] { return server->CountOf(testserver::CLI_SET_RANDOM_GROUP) == 1; }));
  Client& c = LoggedIn(ASKER);
  // The asker joins the same group, so the check below also shows that he is not offered himself.
  c.session.SendRandomGroup(5);
  const WORD id = c.session.RequestRandomUser(5);
  ASSERT_TRUE(WaitFor(c, 590));
  EXPECT_EQ(c.Packets(590)[0]->m_requestId, id);
  EXPECT_EQ(FirstDword(c.Packets(590)[0]), KNOWN + 100);
}

// Neither request has a reply of its own, so the proof that they arrived is the session's event
// for an acknowledged command, matched by number: 1140 for the watch and 1260 for the probe.
TEST_F(RequestTest, RequestsWithoutAReplyAreAcknowledged) {
  Client& c = LoggedIn(ASKER);
  const WORD watch = c.session.WatchFutureUser("someone@example.org");
  const WORD probe = c.session.SendServerProbe();
  ASSERT_TRUE(Pump([&] { return c.Sent(SESSION_EVT_COMMAND_ACKED, 1260).size() == 1; }));
  // Gives an unwanted answer time to arrive before the last check finds none.
  ASSERT_TRUE(ServerBarrier(c));
  EXPECT_EQ(c.Sent(SESSION_EVT_COMMAND_ACKED, 1140)[0]->m_requestId, watch);
  EXPECT_EQ(c.Sent(SESSION_EVT_COMMAND_ACKED, 1260)[0]->m_requestId, probe);
  EXPECT_EQ(ReceivedOf(c, {30, 130, 450}), std::vector<WORD>{});
}

// A list's catch-up: the client asks with its serial until it has the newest.
struct CatchUpCase {
  const char* name;
  // Sends the list's own request with the serial the client claims to have.
  std::function<WORD(BCServerSession&, DWORD)> ask;
  WORD reply;
};

class CatchUpTest : public RequestTest, public ::testing::WithParamInterface<CatchUpCase> {};

// Each list gets two changes, and a removal counts as one: adding a server makes serial 1,
// removing it makes 2. The loop asks with 0 and receives 1, asks with 1 and receives 2, then asks
// with 2 and receives nothing, which ends it.
TEST_P(CatchUpTest, EachAskGetsTheNextChangeAboveItsSerial) {
  server->WithState([](TestServer& s) {
    auto& config = s.Config();
    config.AddServer("127.0.0.1", 4000);
    config.RemoveServer(1);
    config.AddExternal({1, "Talk", "tlk", "talk.exe", "d", "-t"});
    config.RemoveExternal(1);
    config.AddTip("one");
    config.AddTip("two");
    config.AddRandomGroup(12, "Friends");
    config.RemoveRandomGroup(12);
    config.AddAnnouncement({0, "first", "", "", std::nullopt});
    config.AddAnnouncement({0, "second", "site", "http://x", std::string("1999-01-02")});
  });
  Client& c = LoggedIn(ASKER);
  std::vector<DWORD> serials;
  for (DWORD serial = 0;;) {
    const std::size_t before = c.Packets(GetParam().reply).size();
    GetParam().ask(c.session, serial);
    // The last ask stays without an answer, so the barrier is used; waiting for a packet would run
    // into the time limit there.
    ASSERT_TRUE(ServerBarrier(c));
    if (c.Packets(GetParam().reply).size() == before) break;
    // One change per ask, even when two are missing.
    ASSERT_EQ(c.Packets(GetParam().reply).size(), before + 1);
    const Bytes body = Body(c.Packets(GetParam().reply).back());
    PayloadReader r(body);
    WORD kind = 0;
    // 130 is shared by several lists and starts with the kind; 450 carries announcements alone and
    // starts with the serial.
    if (GetParam().reply == 130) {
      ASSERT_TRUE(r.Word(kind));
    }
    // Writes into the loop's own variable, so the next ask uses the serial just received.
    ASSERT_TRUE(r.Dword(serial));
    serials.push_back(serial);
    // Stops the test if the server keeps answering, for instance with the same change again and
    // again.
    ASSERT_LT(serials.size(), 5u);
  }
  EXPECT_EQ(serials, (std::vector<DWORD>{1, 2}));
}

// The first four lists share the reply 130; the announcements have a command of their own.
INSTANTIATE_TEST_SUITE_P(
    Lists, CatchUpTest,
    ::testing::Values(
        CatchUpCase{"Servers", [](BCServerSession& s, DWORD v) { return s.SendServerListVersion(v); }, 130},
        CatchUpCase{"Externals", [](BCServerSession& s, DWORD v) { return s.SendExternalAppsVersion(v); }, 130},
        CatchUpCase{"Tips", [](BCServerSession& s, DWORD v) { return s.SendServerTextsVersion(v); }, 130},
        CatchUpCase{"Groups", [](BCServerSession& s, DWORD v) { return s.SendRandomGroupsVersion(100, v); }, 130},
        CatchUpCase{"Announcements", [](BCServerSession& s, DWORD v) { return s.SendAnnouncementSerial(v); }, 450}),
    [](const auto& info) { return std::string(info.param.name); });

// The pair makes the changes 1 and 2, fetched by asking with 0 and then with 1. In the body the
// name stands before the id, the other way round than in the record given above.
TEST_F(RequestTest, UpdatesAreKindSerialAndTheirFields) {
  server->WithState([](TestServer& s) {
    s.Config().AddExternalPair({4, "Board", "brd", "board.exe", "first", "-a"}, {5, "", "", "srv.exe", "list", "-b"});
  });
  Client& c = LoggedIn(ASKER);
  c.session.SendExternalAppsVersion(0);
  ASSERT_TRUE(WaitFor(c, 130));
  c.session.SendExternalAppsVersion(1);
  ASSERT_TRUE(WaitFor(c, 130, 2));
  EXPECT_EQ(Body(c.Packets(130)[0]), PayloadWriter()
                                         .Word(20)
                                         .Dword(1)
                                         .Text("Board")
                                         .Dword(4)
                                         .Text("brd")
                                         .Text("board.exe")
                                         .Text("first")
                                         .Text("-a")
                                         .Data());
  // The second half of the pair has no name, short name or other gaps filled in from the first:
  // its empty fields travel as empty texts.
  EXPECT_EQ(
      Body(c.Packets(130)[1]),
      PayloadWriter().Word(20).Dword(2).Text("").Dword(5).Text("").Text("srv.exe").Text("list").Text("-b").Data());
}

}  // namespace
