// What the session thread makes of odd datagrams from the server's address:
// each bad one is dropped, and the session carries on.
#include "SessionHarness.h"

namespace {

using sessiontest::Client;
using sessiontest::EventText;
using sessiontest::Pump;
using sessiontest::SessionTest;
using testserver::Bytes;
using testserver::CraftedDatagram;
using testserver::PayloadWriter;

// The data of command 270 in the order EventText reads it back: the sender, then type 1, then the
// text.
Bytes UserEvent(DWORD from, const std::string& text) { return PayloadWriter().Dword(from).Word(1).Text(text).Data(); }

// A whole server datagram with a command and sequence number of its own, so that a container can
// hold several of them. It carries 7301, the number of the one client that SetUp logs in.
Bytes Piece(WORD command, WORD sequence, const Bytes& data) {
  return testserver::BuildServerDatagram({0, command, sequence, 0, 7301}, data, 0, 0);
}

// Byte 0 is the number of pieces; each piece follows as a Word with its length and then its bytes.
// The overrun test relies on this layout: it falsifies the count in body[0] and the first length
// from longer[1] on.
Bytes Container(const std::vector<Bytes>& pieces) {
  PayloadWriter w;
  w.Byte(static_cast<BYTE>(pieces.size()));
  for (const Bytes& p : pieces) w.Word(static_cast<WORD>(p.size())).Raw(p);
  return w.Data();
}

class SessionInputTest : public SessionTest {
 protected:
  // The order matters: the base class loads the socket library, the server must run before the
  // client can connect, and the sequence number is asked for after the log-in, so that it is the
  // one the client expects next.
  void SetUp() override {
    SessionTest::SetUp();
    StartServer({45, 5, 10, 5});
    c = &LoggedIn(7301);
    next = server->NextSequence(7301);
  }

  // A user event that is let through last, to show the session still works.
  void ExpectOnlyTheGoodEventAfter(const std::function<void()>& sendBad) {
    // The bad datagrams go out first, so the arrival of the good event shows that the session
    // still reads after them. A bad one that got through would make the count 2 or put its own
    // text at index 0.
    sendBad();
    server->SendTo(7301, 270, UserEvent(42, "still here"));
    ASSERT_TRUE(Pump([&] { return !c->Packets(270).empty(); }));
    // Without this round trip a second event still on its way to the window would be missed by the
    // count below.
    ASSERT_TRUE(c->Barrier());
    ASSERT_EQ(c->Packets(270).size(), 1u);
    EXPECT_EQ(EventText(c->Packets(270)[0]), "still here");
    EXPECT_EQ(c->Count(SESSION_EVT_CONNECTION_LOST), 0);
    EXPECT_EQ(c->Count(SESSION_EVT_MAX_SERIAL), 0);
  }

  // Owned by the clients of the base class, which TearDown clears, so the pointer holds for the
  // whole test body.
  Client* c = nullptr;
  WORD next = 0;
};

TEST_F(SessionInputTest, DatagramTooShortForItsHeader) {
  ExpectOnlyTheGoodEventAfter([&] {
    // With parentheses this is one byte of value 5, not the two bytes 1 and 5. The next line lists
    // 15 bytes.
    server->SendRawTo(7301, Bytes(1, 5));
    server->SendRawTo(7301, Bytes{5, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    server->SendRawTo(7301, Bytes{3, 0, 14, 1, 0, 0});  // version 3 wants 16 bytes
  });
}

TEST_F(SessionInputTest, WrongVersion) {
  ExpectOnlyTheGoodEventAfter([&] {
    // The sequence number is the expected one, so the datagram cannot be dropped as an old number.
    // Only after building is byte 0, the version, overwritten.
    Bytes d = testserver::BuildServerDatagram({0, 270, next, 0, 7301}, UserEvent(1, "v4"), 0, 0);
    d[0] = 4;
    server->SendRawTo(7301, d);
  });
}

TEST_F(SessionInputTest, WrongSessionId) {
  ExpectOnlyTheGoodEventAfter([&] {
    // The first flag asks for a foreign session id, the second, set in BadCheckCode, for a wrong
    // check code. Both are false where the datagram itself should pass.
    CraftedDatagram d{270, next, UserEvent(1, "foreign"), true, false};
    server->SendCrafted(7301, d);
  });
}

TEST_F(SessionInputTest, BadCheckCode) {
  ExpectOnlyTheGoodEventAfter([&] {
    CraftedDatagram d{270, next, UserEvent(1, "forged"), false, true};
    server->SendCrafted(7301, d);
  });
}

TEST_F(SessionInputTest, ContainerWhosePiecesOverrunIt) {
  ExpectOnlyTheGoodEventAfter([&] {
    // The one piece inside is sound, yet its event must not be delivered either: the helper
    // accepts a single event of command 270, so a container with a wrong count is refused as a
    // whole.
    Bytes body = Container({Piece(270, next, UserEvent(1, "inside"))});
    body[0] = 2;  // claims a second piece that is not there
    server->SendCrafted(7301, {530, next, body, false, false});
    Bytes longer = Container({Piece(270, next, UserEvent(1, "inside"))});
    longer[1] = 0xFF;  // a first length past the end
    server->SendCrafted(7301, {530, next, longer, false, false});
  });
}

TEST_F(SessionInputTest, ContainerIsSplitInOrderAndOnlyOnce) {
  // The container goes out under the same number as its first piece, which must not make that
  // piece count as a duplicate. The second piece takes the number after it.
  const Bytes body = Container({Piece(270, next, UserEvent(1, "first")), Piece(270, next + 1, UserEvent(1, "second"))});
  server->SendCrafted(7301, {530, next, body, false, false});
  ASSERT_TRUE(Pump([&] { return c->Packets(270).size() == 2; }));
  server->SendCrafted(7301, {530, next, body, false, false});
  // The second copy is acknowledged again: the server must not go on
  // resending a container whose first acknowledgement it never got.
  ASSERT_TRUE(testserver::WaitUntil([&] {
    // Counted afresh at each poll; the comparison adds 1 for each acknowledgement of this number,
    // so 2 means one for each copy sent.
    size_t acks = 0;
    for (const auto& r : server->CommandsOf(10, true)) acks += r.command.sequence == next;
    return acks == 2;
  }));
  ASSERT_TRUE(c->Barrier());
  ASSERT_EQ(c->Packets(270).size(), 2u);
  EXPECT_EQ(EventText(c->Packets(270)[0]), "first");
  EXPECT_EQ(EventText(c->Packets(270)[1]), "second");
}

TEST_F(SessionInputTest, DuplicateIsAcknowledgedAgainButDeliveredOnce) {
  const Bytes event = UserEvent(1, "once");
  server->SendCrafted(7301, {270, next, event, false, false});
  server->SendCrafted(7301, {270, next, event, false, false});
  ASSERT_TRUE(testserver::WaitUntil([&] {
    size_t acks = 0;
    for (const auto& r : server->CommandsOf(10, true)) acks += r.command.sequence == next;
    return acks == 2;
  }));
  // The server has seen both acknowledgements, but that says nothing about events still queued for
  // the window; the barrier brings those in before the count.
  ASSERT_TRUE(c->Barrier());
  EXPECT_EQ(c->Packets(270).size(), 1u);
}

TEST_F(SessionInputTest, MaximumSequenceNumberEndsTheConnection) {
  // The number is far ahead of the expected one and still takes effect at once instead of waiting
  // for the gap to fill. Its event "last" is not delivered, as the empty list further down shows.
  server->SendCrafted(7301, {270, 0xFFFF, UserEvent(1, "last"), false, false});
  ASSERT_TRUE(Pump([&] { return c->Count(SESSION_EVT_MAX_SERIAL) == 1; }));
  ASSERT_TRUE(testserver::WaitUntil([&] { return !server->Disconnects().empty(); }));
  EXPECT_EQ(server->Disconnects()[0].text, "B_MAX_SERIAL");
  // Datagrams read before the end but handled after it are left alone.
  for (WORD sequence : {next, static_cast<WORD>(next + 1)}) {
    // Handled later on the session thread, so the packet has to be on the heap and is not deleted
    // here. Its numbers, next and next + 1, are the ones a live session would deliver.
    auto* late = new BCPacket(270, sequence);
    late->WriteInt(1);
    PostMessage(c->session.GetSessionWindow(), WM_SESSION_REQUEST, SESSION_REQ_RECEIVED_ACKED,
                reinterpret_cast<LPARAM>(late));
  }
  // So are the socket's reports of that path.
  for (WPARAM report : {SESSION_REQ_SOCKS_CLOSED, SESSION_REQ_PROXY_FAILED, SESSION_REQ_PROXY_REFUSED,
                        SESSION_REQ_SOCKS_AUTH_FAILED})
    PostMessage(c->session.GetSessionWindow(), WM_SESSION_REQUEST, report, 0);
  // The marker is posted behind the two packets and four reports, so its return shows that all six
  // messages have been served.
  ASSERT_TRUE(c->Barrier());
  EXPECT_EQ(c->Count(SESSION_EVT_CONNECTION_LOST), 0);  // one end, reported once
  EXPECT_TRUE(c->Packets(270).empty());
  for (WPARAM event : {SESSION_EVT_SOCKS5_FAILED, SESSION_EVT_CONNECT_FAILED, SESSION_EVT_SOCKS_AUTH_FAILED})
    EXPECT_EQ(c->Count(event), 0) << event;
}

}  // namespace
