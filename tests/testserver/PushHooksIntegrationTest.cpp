// What the project's server sends by itself, through the test hooks, to a
// real client session: the error for a chosen request, the unsequenced 40
// and 240, the update offer, the redirect, and published updates.
#include "ServerSessionTest.h"

namespace {

using servertest::Body;
using servertest::Client;
using servertest::PayloadWriter;
using servertest::ServerSessionTest;
using testserver::TestServer;

class PushTest : public ServerSessionTest {};

// Two requests of the same command are sent, and the error must carry the number of the second.
// Users 1 and 2 are not in the directory, hence the two 300s.
TEST_F(PushTest, TheErrorNamesTheLastRequestOfTheChosenCommand) {
  testserver::ServerReplies replies;
  server->SetReplies(replies);
  Client& c = LoggedIn(7501);
  c.session.RequestUserInfo(1);
  const WORD second = c.session.RequestUserInfo(2);
  // Both answers are awaited so that the server has surely seen the second request before it is
  // told to pick the last one.
  ASSERT_TRUE(WaitFor(c, 300, 2));
  ASSERT_TRUE(server->PushError(7501, testserver::CLI_USER_INFO_REQUEST));
  ASSERT_TRUE(WaitFor(c, 30));
  EXPECT_EQ(c.Packets(30)[0]->m_requestId, second);
  // The body is a single word, the number of the command the error is about.
  EXPECT_EQ(Body(c.Packets(30)[0]), PayloadWriter().Word(1120).Data());
  EXPECT_FALSE(server->PushError(7501, testserver::CLI_USER_DETAILS_REQUEST));  // none sent
  EXPECT_FALSE(server->PushError(7599, testserver::CLI_USER_INFO_REQUEST));     // nobody there
}

// Both notices go out without a place in the server's sequence, which the 0 in the sequence field
// shows, so they must not add to what the server waits to have acknowledged.
TEST_F(PushTest, UnsequencedNoticesArriveAtOnce) {
  Client& c = LoggedIn(7502);
  ASSERT_TRUE(server->PushGoAway(7502));
  ASSERT_TRUE(server->PushConnectionError(7502));
  ASSERT_TRUE(WaitFor(c, 40));
  ASSERT_TRUE(WaitFor(c, 240));
  EXPECT_EQ(c.Packets(40)[0]->m_uin, 7502u);
  EXPECT_EQ(c.Packets(40)[0]->m_sequence, 0);
  // Nothing of the server's waits for the client's acknowledgement once the
  // log-in's own packets are acknowledged (which a loaded machine delays).
  EXPECT_TRUE(testserver::WaitUntil([&] { return server->Unacknowledged(7502) == 0; }));
}

// Both bodies are compared whole, so a field out of place, missing or added at the end fails. The
// offer's fields travel in the order in which they are given here.
TEST_F(PushTest, TheUpdateOfferAndTheRedirectCarryTheirFields) {
  Client& c = LoggedIn(7503);
  ASSERT_TRUE(server->PushUpdateOffer(7503, {"/zel/new.exe", "127.0.0.1", 1234, 1, "2.0", "better", "http://site"}));
  ASSERT_TRUE(server->PushRedirect(7503, "127.0.0.2", 4001, 10));
  ASSERT_TRUE(WaitFor(c, 330));
  ASSERT_TRUE(WaitFor(c, 370));
  EXPECT_EQ(Body(c.Packets(330)[0]), PayloadWriter()
                                         .Text("/zel/new.exe")
                                         .Text("127.0.0.1")
                                         .Dword(1234)
                                         .Byte(1)
                                         .Text("2.0")
                                         .Text("better")
                                         .Text("http://site")
                                         .Data());
  EXPECT_EQ(Body(c.Packets(370)[0]), PayloadWriter().Text("127.0.0.2").Dword(4001).Byte(10).Data());
}

// Two users are there when the changes are published and a third logs in afterwards: the first two
// must receive the packets, the third must find the raised serials in his 90.
TEST_F(PushTest, APublishedChangeReachesEveryoneAndRaisesTheSerials) {
  Client& a = LoggedIn(7504);
  Client& b = LoggedIn(7505);
  // A configuration apart from the server's, used to make a change record: AddTip writes it, and
  // Changes()[0] is then handed to the server.
  testserver::ServerConfig scratch;
  scratch.AddTip("fresh");
  // Publish returns the serial the change got, here the first of the tips. The announcement below
  // is given with 0 and gets 1 as well, since the two lists count separately.
  EXPECT_EQ(server->Publish(scratch.Changes()[0]), 1u);
  EXPECT_EQ(server->Publish(testserver::Announcement{0, "hello", "", "", std::nullopt}), 1u);
  for (Client* c : {&a, &b}) {
    ASSERT_TRUE(WaitFor(*c, 130));
    ASSERT_TRUE(WaitFor(*c, 450));
    // The kind of the update, 25 for a tip, then its serial and its text.
    EXPECT_EQ(Body(c->Packets(130)[0]), PayloadWriter().Word(25).Dword(1).Text("fresh").Data());
  }
  // The announcements already stand at 1, so another with serial 1 is turned down and 0 is
  // returned.
  EXPECT_EQ(server->Publish(testserver::Announcement{1, "old", "", "", std::nullopt}), 0u);  // not newer
  // Logs in after the refused announcement, so the 1 read from his reply also shows that it did
  // not raise the serial.
  Client& late = LoggedIn(7506);
  const testserver::Bytes body = Body(late.Packets(90)[0]);
  testserver::PayloadReader r(body);
  DWORD ip = 0;
  WORD servers = 0, announcements = 0, externals = 0, tips = 0;
  ASSERT_TRUE(r.Dword(ip) && r.Word(servers) && r.Word(announcements) && r.Word(externals) && r.Word(tips));
  EXPECT_EQ(announcements, 1);
  EXPECT_EQ(tips, 1);
  // A change pushed to one user only is not kept.
  ASSERT_TRUE(server->PushConfigUpdate(
      7506, {testserver::ConfigList::Servers, 10, 9, PayloadWriter().Text("h").Dword(1).Data()}));
  ASSERT_TRUE(WaitFor(late, 130));
  ASSERT_TRUE(server->PushAnnouncement(7506, {7, "only you", "", "", std::nullopt}));
  ASSERT_TRUE(WaitFor(late, 450));
  // The serial 7 goes out as it was given; it is not renumbered to follow the 1 published before.
  EXPECT_EQ(Body(late.Packets(450)[0]), PayloadWriter().Dword(7).Text("only you").Text("").Text("").Data());
  // The pushed update spoke of serial 10, yet the server's own list of servers has not moved from
  // 0.
  server->WithState([](TestServer& s) { EXPECT_EQ(s.Config().Serial(testserver::ConfigList::Servers), 0u); });
}

}  // namespace
