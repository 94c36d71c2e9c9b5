// User events through the project's server with real client sessions:
// relayed at once in the form the knob chooses, or stored and handed out as
// dated events until the user confirms them; the client-window relays.
#include <ctime>

#include "ServerSessionTest.h"

namespace {

using servertest::Body;
using servertest::Bytes;
using servertest::Client;
using servertest::FirstDword;
using servertest::PayloadReader;
using servertest::PayloadWriter;
using servertest::ReceivedOf;
using servertest::ServerSessionTest;
using testserver::TestServer;

class RelayTest : public ServerSessionTest {};

// An event as the receiver reads it, from any of the forms the server uses. The date is meaningful
// when dated is set; otherwise it stays zero.
struct Relayed {
  DWORD from = 0;
  WORD type = 0;
  std::string text;
  bool dated = false;
  std::tm date{};
};

// The caller must say whether this form has a date, for the packet does not tell: the date's six
// bytes lie between the sender and the type. A wrong choice shifts what follows, and the checks at
// the end then report bytes missing or left over.
Relayed ReadEvent(const BCPacket* p, bool dated) {
  const Bytes body = Body(p);
  PayloadReader r(body);
  Relayed e;
  e.dated = dated;
  WORD year = 0;
  BYTE month = 0, day = 0, hour = 0, minute = 0;
  r.Dword(e.from);
  if (dated && r.Word(year) && r.Byte(month) && r.Byte(day) && r.Byte(hour) && r.Byte(minute)) {
    // Converted to what std::tm counts, years from 1900 and months from 0: March 2024 becomes 124
    // and 2.
    e.date.tm_year = year - 1900;
    e.date.tm_mon = month - 1;
    e.date.tm_mday = day;
    e.date.tm_hour = hour;
    e.date.tm_min = minute;
  }
  r.Word(e.type);
  r.Text(e.text);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Remaining(), 0u);
  return e;
}

// The parameter is the command number under which the server is told to relay.
class RelayCommandTest : public RelayTest, public ::testing::WithParamInterface<WORD> {};

// The sender uses both ways to send, and the receiver must get both events under the command the
// knob names, with type and text unchanged.
TEST_P(RelayCommandTest, AnEventToAUserWhoIsThereIsRelayedAtOnce) {
  testserver::ServerReplies replies;
  replies.relayCommand = GetParam();
  server->SetReplies(replies);
  Client& a = LoggedIn(7301);
  Client& b = LoggedIn(7302);
  a.session.SendUserEvent(7302, 1, "through 1110");
  a.session.SendThroughServer(7302, 0x8004, "through 270");
  ASSERT_TRUE(WaitFor(b, GetParam(), 2));
  // Of the forms in the table just one carries a date, so the reader has to be told.
  const bool dated = GetParam() == testserver::SRV_STORED_EVENT_NOW;
  const Relayed first = ReadEvent(b.Packets(GetParam())[0], dated);
  const Relayed second = ReadEvent(b.Packets(GetParam())[1], dated);
  EXPECT_EQ(first.from, 7301u);
  EXPECT_EQ(first.type, 1);
  EXPECT_EQ(first.text, "through 1110");
  EXPECT_EQ(second.type, 0x8004);
  EXPECT_EQ(second.text, "through 270");
  if (dated) {
    // 100 stands for the year 2000, so a date left at zero or badly read would fail.
    EXPECT_GE(first.date.tm_year, 100);
  }
  // Relayed at once means not stored as well, or he would get the events a second time on asking.
  EXPECT_EQ(server->StoredEvents(7302), 0u);
}

INSTANTIATE_TEST_SUITE_P(Commands, RelayCommandTest, ::testing::Values(260, 270, 930, 520));

TEST_F(RelayTest, EventsToAUserWhoIsAwayAreStoredAndHandedOutDatedInTheirOrder) {
  Client& a = LoggedIn(7311);
  a.session.SendUserEvent(7312, 1, "first");
  a.session.SendThroughServer(7312, 4, "second");
  // Both must be in the store before 7312 logs in; an event handled after that would be relayed at
  // once instead.
  ASSERT_TRUE(testserver::WaitUntil([&] { return server->StoredEvents(7312) == 2; }));
  const std::time_t now = std::time(nullptr);
  Client& b = LoggedIn(7312);
  b.session.RequestStoredMessages();
  ASSERT_TRUE(WaitFor(b, 230));
  // Two events and then the end, with no 980 while the knob is off.
  EXPECT_EQ(ReceivedOf(b, {220, 230, 980}), (std::vector<WORD>{220, 220, 230}));
  const Relayed first = ReadEvent(b.Packets(220)[0], true);
  EXPECT_EQ(first.from, 7311u);
  EXPECT_EQ(first.text, "first");
  EXPECT_EQ(ReadEvent(b.Packets(220)[1], true).text, "second");
  std::tm local{};
  localtime_r(&now, &local);
  // The server's date is compared in local time, and by year and day alone, since the minutes may
  // have moved on.
  EXPECT_EQ(first.date.tm_year, local.tm_year);
  EXPECT_EQ(first.date.tm_mday, local.tm_mday);
  // Not confirmed: they are handed out again; confirmed: forgotten.
  b.session.RequestStoredMessages();
  ASSERT_TRUE(WaitFor(b, 230, 2));
  // Two from the first request and the same two again, because nothing was confirmed in between.
  EXPECT_EQ(b.Packets(220).size(), 4u);
  b.session.AckStoredMessages();
  ASSERT_TRUE(testserver::WaitUntil([&] { return server->StoredEvents(7312) == 0; }));
}

// One event is put in the store before the hand-out and one between the hand-out and the
// confirmation. The confirmation must drop the first and leave the second, which the user has not
// seen yet.
TEST_F(RelayTest, AConfirmationForgetsOnlyTheEventsHandedOut) {
  server->WithState([](TestServer& s) { s.Store().Put(7322, {7321, 1, "early", std::time(nullptr)}); });
  Client& b = LoggedIn(7322);
  b.session.RequestStoredMessages();
  ASSERT_TRUE(WaitFor(b, 230));
  server->WithState([](TestServer& s) { s.Store().Put(7322, {7321, 1, "late", std::time(nullptr)}); });
  b.session.AckStoredMessages();
  // Waits for the confirmation to arrive, not for the store to shrink, so that the count is
  // checked after the server has had its say.
  ASSERT_TRUE(testserver::WaitUntil([&] { return server->CountOf(testserver::CLI_STORED_EVENTS_ACK) == 1; }));
  EXPECT_EQ(server->StoredEvents(7322), 1u);
}

// How many events wait, how the knob stands, and the full run of packets that must come.
struct StoredEndCase {
  int events;
  bool as980;
  std::vector<WORD> expected;
};

class StoredEndTest : public RelayTest, public ::testing::WithParamInterface<StoredEndCase> {};

TEST_P(StoredEndTest, TheStoredEventsEndAsTheKnobSays) {
  testserver::ServerReplies replies;
  replies.storedEndAs980 = GetParam().as980;
  server->SetReplies(replies);
  server->WithState([](TestServer& s) {
    // GetParam is static, so the lambda can call it without a capture.
    for (int i = 0; i < GetParam().events; ++i) s.Store().Put(7332, {7331, 1, "e", std::time(nullptr)});
  });
  Client& b = LoggedIn(7332);
  b.session.RequestStoredMessages();
  // The closing packet differs from row to row, so the test waits for the barrier instead of a
  // certain command.
  ASSERT_TRUE(ServerBarrier(b));
  EXPECT_EQ(ReceivedOf(b, {220, 230, 980}), GetParam().expected);
}

// With the knob on, the last event itself goes out as 980 and no 230 follows: two events give 220,
// 980. With no events there is no last one to mark, so the end is 230 either way.
INSTANTIATE_TEST_SUITE_P(Ends, StoredEndTest,
                         ::testing::Values(StoredEndCase{0, false, {230}}, StoredEndCase{2, false, {220, 220, 230}},
                                           StoredEndCase{0, true, {230}}, StoredEndCase{2, true, {220, 980}}));

// The server does not pass the request on unchanged. The peer's number gives way to the sender's,
// the address to the one the server sees, and the port 5000 to the sender's manager port 6002,
// which therefore appears twice in the body. The refusal then travels back with the refuser's
// number in front.
TEST_F(RelayTest, AClientRelayRequestReachesTheNamedUserAsFromTheSender) {
  Client& a = LoggedIn(7341);
  Client& b = LoggedIn(7342);
  BCPacket request;
  request.WriteInt(7342);        // the peer
  request.WriteInt(0x0A0B0C0D);  // his address as the sender knows it
  request.WriteInt(5000);        // his port
  request.WriteByte(4);
  request.WriteInt(6001);  // the target client id
  request.WriteInt(6002);  // the sender's manager port
  request.WriteShort(4);
  ASSERT_NE(a.session.SendClientRelayRequest(&request), 0);
  ASSERT_TRUE(WaitFor(b, 350));
  const Bytes body = Body(b.Packets(350)[0]);
  EXPECT_EQ(body,
            PayloadWriter().Dword(7341).Dword(0x0100007F).Dword(6002).Byte(4).Dword(6001).Dword(6002).Word(4).Data());
  b.session.SendClientRelayRefusal(7341, 6002, 6001);
  ASSERT_TRUE(WaitFor(a, 360));
  EXPECT_EQ(Body(a.Packets(360)[0]), PayloadWriter().Dword(7342).Dword(6002).Dword(6001).Data());
}

}  // namespace
