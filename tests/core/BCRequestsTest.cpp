// The request wrappers and the answers to them: what each sends, how its
// answer (a reply, an acknowledgement, a failure) reaches the waiting window,
// the route of a user event, and the failing of requests nobody will answer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOutbox.h"
#include "core/BCPeerSide.h"
#include "core/BCRequestFailures.h"
#include "core/BCRequestReplies.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/CoreFixture.h"
#include "core/RequestFixture.h"
#include "core/seams/BCPeerSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnections.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "platform/kernel/WinClock.h"
#include "support/ScopedOps.h"

namespace coretest {
namespace {

// Checks the request functions without a network. The fixture records what they send, server
// commands in m_sink and peer requests in m_peers, and the tests take the part of the session
// thread by passing packets they build to OnServerEvent, or to RouteEventReply for a direct send.
// The number a request function returns ties the steps together: it is put into the made-up
// answer, and the waiting window is found by it in g_PendingRequests. Tests that leave a request
// pending unregister their local waiter. The last tests follow the same results into the outbox.
constexpr DWORD kOwner = 5100;
constexpr DWORD kFriend = 5200;

using Body = void (*)(BCPacket*);

class RequestsTest : public RequestFixture {
 protected:
  void SetUp() override {
    RequestFixture::SetUp();
    StartOwner(kOwner);
  }

  // A server packet as the session thread hands it over.
  static BCPacket* Received(WORD command, WORD requestId, Body body) {
    // The packet is made on the heap and handed over with the event; the tests do not delete it
    // afterwards. Without a body it carries a command and a request number but no data.
    auto* packet = new BCPacket(command, 0);
    packet->m_requestId = requestId;
    if (body) body(packet);
    return packet;
  }
  // The last command the session got, as the packet it would hand back.
  BCPacket* SentAgain(WORD command, WORD requestId) {
    // Takes the newest command of this kind, so a test that sends several gets the last one back.
    // If there is none, the failure is recorded and an empty packet is still returned, since a
    // function with a result cannot use ASSERT.
    std::vector<CommandSeen> sent = Commands(command);
    EXPECT_FALSE(sent.empty()) << command;
    auto* packet = new BCPacket(command, 0);
    packet->m_requestId = requestId;
    if (!sent.empty()) packet->WriteBytes(sent.back().data.data(), static_cast<int>(sent.back().data.size()));
    return packet;
  }
};

// ---- one table of requests ------------------------------------------------------------

enum class How { Reply, Ack, Failed, NotSent };

// A row names the request, the command it must put on the wire, the way it ends, and the one
// message its window must get. reply and body matter for How::Reply alone; the other ways hand
// back the command that was sent.
struct RequestCase {
  const char* name;
  WORD (*send)(CWnd* window);
  WORD command;
  How how;
  WORD reply;  // the server's reply command for How::Reply
  Body body;
  UINT message;
  WPARAM wParam;
  bool lParamIsId;  // else lParam is `value`
  LPARAM value;
};

// The complete record of a found user: number, four strings and a final byte. The search test
// below also cuts it short at each length.
void UserRecord(BCPacket* p) {
  p->WriteInt(7001);
  p->WriteString("nick");
  p->WriteString("first");
  p->WriteString("last");
  p->WriteString("mail@example.org");
  p->WriteByte(1);
}
// The number comes back as lParam in the rows that do not expect the request number there.
void OneDword(BCPacket* p) { p->WriteInt(7001); }
// The byte ends up in lParam of WM_REQUEST_DONE: 1 when there are more results than were sent, 0
// when there are not.
void MoreFlag(BCPacket* p) { p->WriteByte(1); }
void NoMore(BCPacket* p) { p->WriteByte(0); }

// Each of these fixes the arguments of one request, so that the table can call them all through
// the same pointer type.
WORD AskInfo(CWnd* w) { return RequestUserInfo(7001, w); }
WORD AskDetails(CWnd* w) { return RequestUserDetails(7001, w); }
WORD AskPassword(CWnd* w) { return RequestChangePassword("new", w); }
WORD AskBasic(CWnd* w) { return RequestUpdateBasicInfo("n", "f", "l", "e", w); }
WORD AskSecurity(CWnd* w) { return RequestUpdateSecurity(1, 0, 1, w); }
WORD AskRemove(CWnd* w) { return RequestRemoveUser(kOwner, "pw", w); }
WORD AskRandom(CWnd* w) { return RequestRandomUser(3, w); }
WORD AskSearchName(CWnd* w) { return RequestSearchByName("f", "l", "n", "e", w); }
WORD AskSearchUin(CWnd* w) { return RequestSearchByUin("7001", w); }
WORD AskProbe(CWnd* w) { return SendServerProbe(w); }
WORD AskPager(CWnd* w) { return RequestSendPagerAddress("a@b.c", "text", w); }
WORD AskInvite(CWnd* w) {
  // The invitation answers the number of requests sent; its own is the next.
  WORD id = g_Session->GetRequestCounter();
  // Three flags choose what is sent; with one set, the count must be 1. Any other count gives 0,
  // which the test refuses as a request number.
  return InviteByEmail("a@b.c", 1, 0, 0, "come", w, nullptr) == 1 ? id : 0;
}
WORD AskExisting(CWnd* w) { return RequestExistingUser(7001, "pw", w); }
WORD AskNew(CWnd* w) { return RequestNewUser(3, w); }
WORD AskLogin(CWnd* w) { return RequestLogin(w); }
WORD AskEvent(CWnd* w) {
  // The test lists this contact before it runs the table; the event rows depend on it.
  BCContact* to = FindListedContact(kFriend);
  return SendUserEvent(to, EVT_MESSAGE, "hello", 1, EVF_NORMAL, w);
}
WORD AskRelayed(CWnd* w) {
  BCContact* to = FindListedContact(kFriend);
  // Route 2 sends the event as command 270, where route 1 in the function above uses 1110.
  return SendUserEvent(to, EVT_MESSAGE, "hello", 2, EVF_NORMAL, w);
}

// The code for a lost command depends on the request: 110 in most rows, but 102 for the probe. A
// command that was never sent because there is no connection gives 126, and the server's reply 30
// gives 125.
const RequestCase kRequests[] = {
    {"user info", AskInfo, 1120, How::Reply, 280, OneDword, WM_USER_INFO_REPLY, 114, false, 7001},
    {"no such user", AskInfo, 1120, How::Reply, 300, nullptr, WM_USER_INFO_REPLY, 132, true, 0},
    {"user details", AskDetails, 1130, How::Reply, 290, OneDword, WM_USER_EXT_INFO_REPLY, 114, false, 7001},
    {"no details", AskDetails, 1130, How::Reply, 310, nullptr, WM_USER_EXT_INFO_REPLY, 132, true, 0},
    {"password saved", AskPassword, 1180, How::Reply, 320, nullptr, WM_PASSWORD_SAVED, 114, true, 0},
    {"basic info saved", AskBasic, 1290, How::Reply, 480, nullptr, WM_BASIC_INFO_SAVED, 114, true, 0},
    {"basic info refused", AskBasic, 1290, How::Reply, 490, nullptr, WM_BASIC_INFO_SAVED, 112, true, 0},
    {"security saved", AskSecurity, 1300, How::Reply, 500, nullptr, WM_SECURITY_SAVED, 114, true, 0},
    {"security refused", AskSecurity, 1300, How::Reply, 510, nullptr, WM_SECURITY_SAVED, 112, true, 0},
    {"removed", AskRemove, 1280, How::Reply, 460, OneDword, WM_UNREGISTER_REPLY, 114, true, 0},
    {"not removed", AskRemove, 1280, How::Reply, 470, OneDword, WM_UNREGISTER_REPLY, 112, true, 0},
    {"random partner", AskRandom, 1390, How::Reply, 590, OneDword, WM_RANDOM_PARTNER_REPLY, 114, false, 7001},
    {"random partner lost", AskRandom, 1390, How::Failed, 0, nullptr, WM_RANDOM_PARTNER_REPLY, 110, true, 0},
    {"search ends, more", AskSearchName, 1060, How::Reply, 160, MoreFlag, WM_REQUEST_DONE, 114, false, 1},
    {"search ends", AskSearchUin, 1050, How::Reply, 160, NoMore, WM_REQUEST_DONE, 114, false, 0},
    {"search found", AskSearchUin, 1050, How::Reply, 140, UserRecord, WM_SEARCH_RESULT, 0, false, 7001},
    {"database error", AskInfo, 1120, How::Reply, 30, nullptr, WM_USER_INFO_REPLY, 125, true, 0},
    {"probe acknowledged", AskProbe, 1260, How::Ack, 0, nullptr, WM_REQUEST_DONE, 114, true, 0},
    {"probe lost", AskProbe, 1260, How::Failed, 0, nullptr, WM_REQUEST_DONE, 102, true, 0},
    {"pager address sent", AskPager, 1250, How::Ack, 0, nullptr, WM_SEND_RESULT, 114, true, 0},
    {"invitation sent", AskInvite, 1170, How::Ack, 0, nullptr, WM_SEND_RESULT, 114, true, 0},
    {"existing user, silent server", AskExisting, 1010, How::Failed, 0, nullptr, WM_VERIFY_UIN_REPLY, 110, true, 0},
    {"new user, not connected", AskNew, 1020, How::NotSent, 0, nullptr, WM_NEW_UIN_REPLY, 126, true, 0},
    {"log-in, silent server", AskLogin, 1000, How::Failed, 0, nullptr, WM_LOGIN_REPLY, 110, true, 0},
    {"user info, silent server", AskInfo, 1120, How::Failed, 0, nullptr, WM_USER_INFO_REPLY, 110, true, 0},
    {"event through the server", AskEvent, 1110, How::Ack, 0, nullptr, WM_SEND_RESULT, 114, true, 0},
    {"event, silent server", AskEvent, 1110, How::Failed, 0, nullptr, WM_SEND_RESULT, 110, true, 0},
    {"relayed event", AskRelayed, 270, How::Ack, 0, nullptr, WM_SEND_RESULT, 114, true, 0},
};

TEST_F(RequestsTest, EachRequestsAnswerReachesItsWindowOnceAndALateReplyReachesNoOne) {
  AddListed(kFriend, KIND_LISTED_OFFLINE);
  for (const RequestCase& row : kRequests) {
    SCOPED_TRACE(row.name);
    RequestWaiter waiter;
    SetConnected(true);  // a log-in row leaves the session logging in
    // Forgets the previous row's commands, so the count of one below belongs to this row.
    m_sink.commands.clear();
    WORD id = row.send(&waiter);
    ASSERT_NE(id, 0);
    ASSERT_EQ(Commands(row.command).size(), 1u);
    // Builds a new packet on each call, because the one before was given away. That lets the same
    // answer be delivered twice.
    auto answer = [&] {
      switch (row.how) {
        case How::Reply: OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(Received(row.reply, id, row.body))); break;
        case How::Ack: OnServerEvent(SESSION_EVT_COMMAND_ACKED, reinterpret_cast<LPARAM>(SentAgain(row.command, id))); break;
        case How::Failed: OnServerEvent(SESSION_EVT_COMMAND_FAILED, reinterpret_cast<LPARAM>(SentAgain(row.command, id))); break;
        case How::NotSent: OnServerEvent(SESSION_EVT_NOT_CONNECTED, reinterpret_cast<LPARAM>(SentAgain(row.command, id))); break;
      }
      Pump();
    };
    answer();
    WPARAM wParam = row.message == WM_SEARCH_RESULT ? id : row.wParam;
    LPARAM lParam = row.lParamIsId ? static_cast<LPARAM>(id) : row.value;
    // The whole list is compared, so a second message or a wrong one fails the row as well as a
    // missing one.
    ASSERT_EQ(waiter.answers, (std::vector<Answer>{{row.message, wParam, lParam}}));
    // A found user keeps the search waiting for more; every other answer
    // ends the request, so the same answer again reaches no one.
    bool stillWaiting = row.message == WM_SEARCH_RESULT;
    EXPECT_EQ(g_PendingRequests.Contains(0, static_cast<short>(id)), stillWaiting);
    // Ends the search by hand; otherwise the repeated result would rightly reach the window again.
    if (stillWaiting) g_PendingRequests.Unregister(&waiter);
    answer();
    EXPECT_EQ(waiter.answers.size(), 1u);
  }
}

TEST_F(RequestsTest, TheLogInsFailureMovesToTheNextServerAndDropsTheRedirect) {
  // Two known servers replace whatever the fixture set up, so a step from index 0 must land on a
  // different index.
  g_CurrentOwner->m_servers.DeleteAll<BCServerEntry>();
  g_CurrentOwner->m_servers.Add(new BCServerEntry("127.0.0.1", 4000));
  g_CurrentOwner->m_servers.Add(new BCServerEntry("127.0.0.2", 4001));
  g_CurrentOwner->m_serverIndex = 0;
  int before = g_CurrentOwner->m_serverIndex;
  // Set beforehand, so the 0 found after the failure shows that the failure cleared it.
  g_Redirected = 1;
  RequestWaiter waiter;
  WORD id = RequestLogin(&waiter);
  OnServerEvent(SESSION_EVT_COMMAND_FAILED, reinterpret_cast<LPARAM>(SentAgain(1000, id)));
  Pump();
  EXPECT_EQ(g_Redirected, 0);
  EXPECT_NE(g_CurrentOwner->m_serverIndex, before);
}

TEST_F(RequestsTest, ASearchResultOfAReservedNumberOrCutShortIsDropped) {
  RequestWaiter waiter;
  // The text is read up to the first character that is no digit: "1001 and more" is sent as the
  // number 1001.
  WORD id = RequestSearchByUin("1001 and more", &waiter);
  ASSERT_EQ(Commands(1050).size(), 1u);
  EXPECT_EQ(Commands(1050)[0].Dword(0), 1001u);
  OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(Received(140, id, [](BCPacket* p) {
                  // This record is complete, so its number is the reason it is dropped; the table
                  // delivers a record of the same shape for 7001.
                  p->WriteInt(1001);
                  for (int i = 0; i < 4; ++i) p->WriteString("x");
                  p->WriteByte(0);
                })));
  // The record cut after each of its fields.
  BCPacket whole(140, 0);
  UserRecord(&whole);
  // Runs from no bytes at all to one byte short of the complete record, so no packet here can be
  // read to its end.
  for (int cut = 0; cut < whole.Tell(); ++cut) {
    BCPacket* part = Received(140, id, nullptr);
    part->WriteBytes(whole.GetBuffer(), cut);
    OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(part));
  }
  // A search end without its flag byte and a removal reply without its number are dropped too, and
  // the request stays pending.
  OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(Received(160, id, nullptr)));
  OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(Received(460, id, nullptr)));
  Pump();
  EXPECT_TRUE(waiter.answers.empty());
  EXPECT_TRUE(g_PendingRequests.Contains(0, static_cast<short>(id)));
  g_PendingRequests.Unregister(&waiter);
}

// ---- the route of a user event -----------------------------------------------------------

struct RouteCase {
  // The fields from route to temporary are the input of the choice; those from command on are what
  // must come of it.
  const char* name;
  int route;
  int listKind;
  BYTE connection;
  WORD version;
  // 1 for a record outside the contact list. The test makes such a record itself and has to delete
  // it.
  int temporary;
  WORD command;  // 1110, 270, or PEER_REQUEST for a direct send
  bool highBit;
  int entryKind;  // -1: the contact's number
};

// Neighbouring rows differ in few inputs. A contact on-line with route 0, connection byte 4 and
// version 6 gets a direct send of type 0x8001; with connection byte 6 and version 2 the event goes
// as 1110 with type 0x0001. The high bit is expected for version 6 or route 2. The pending entry
// is filed under 1 for a temporary record, under the contact's number for other direct sends, and
// under 0 otherwise.
const RouteCase kRoutes[] = {
    {"direct to an old peer keeps the type", 0, KIND_LISTED_OFFLINE, 4, 2, 0, PEER_REQUEST, false, -1},
    {"direct to a new peer marks the type", 0, KIND_LISTED_ONLINE, 4, 6, 0, PEER_REQUEST, true, -1},
    {"route 2 marks the type and is relayed", 2, KIND_LISTED_OFFLINE, 4, 2, 0, 270, true, 0},
    {"another route is relayed", 3, KIND_LISTED_ONLINE, 4, 6, 0, 270, true, 0},
    {"route 1 goes through the server", 1, KIND_LISTED_ONLINE, 4, 6, 0, 1110, true, 0},
    {"route 7 goes through the server", 7, KIND_LISTED_ONLINE, 4, 2, 0, 1110, false, 0},
    {"waiting for authorization", 0, KIND_AWAITING_AUTH, 4, 2, 0, 1110, false, 0},
    {"not on the list", 0, KIND_NOT_IN_LIST, 4, 2, 0, 1110, false, 0},
    {"random user", 0, KIND_RANDOM, 4, 2, 0, 1110, false, 0},
    {"pseudo-contact", 2, KIND_WEB_MESSAGE, 4, 2, 0, 1110, true, 0},
    {"found record", 0, KIND_FOUND, 4, 2, 1, 1110, false, 1},
    {"connection byte 6", 0, KIND_LISTED_ONLINE, 6, 2, 0, 1110, false, 0},
    {"temporary record directly", 0, KIND_LISTED_OFFLINE, 4, 2, 1, PEER_REQUEST, false, 1},
    {"temporary record relayed", 2, KIND_LISTED_OFFLINE, 4, 2, 1, 270, true, 1},
};

TEST_F(RequestsTest, AUserEventTakesItsRouteByRouteListKindConnectionAndVersion) {
  DWORD uin = 6000;
  for (const RouteCase& row : kRoutes) {
    SCOPED_TRACE(row.name);
    // Each row gets its own number, because contacts listed by earlier rows remain in the list.
    ++uin;
    BCContact* contact = row.temporary ? new BCContact(row.listKind, uin) : AddListed(uin, row.listKind);
    contact->m_temporary = row.temporary;
    contact->m_connection = row.connection;
    contact->m_protocolVersion = row.version;
    m_sink.commands.clear();
    m_peers.seen.clear();
    RequestWaiter waiter;
    WORD id = SendTextEvent(contact, EVT_MESSAGE, "hi", row.route, EVF_NORMAL, &waiter);
    Pump();
    WORD type = 0;
    if (row.command == PEER_REQUEST) {
      // A direct send must show up at the peer side and leave the server's side empty; the other
      // branch checks the reverse.
      ASSERT_EQ(m_peers.seen.size(), 1u);
      EXPECT_EQ(m_peers.seen[0].code, PEER_REQ_SEND);
      EXPECT_EQ(m_peers.seen[0].id, static_cast<short>(id));
      EXPECT_TRUE(m_sink.commands.empty());
      type = m_peers.seen[0].type;
    } else {
      ASSERT_EQ(m_sink.commands.size(), 1u);
      EXPECT_EQ(m_sink.commands[0].command, row.command);
      EXPECT_EQ(m_sink.commands[0].Dword(0), uin);
      EXPECT_TRUE(m_peers.seen.empty());
      // The command's data begins with the receiver's four-byte number, so the type word stands at
      // offset 4.
      type = m_sink.commands[0].Word(4);
    }
    // The low bits keep the event type, 0x0001 for a message; 0x8000 is the added mark.
    EXPECT_EQ(type, row.highBit ? 0x8001 : 0x0001);
    int kind = row.entryKind == -1 ? static_cast<int>(uin) : row.entryKind;
    EXPECT_TRUE(g_PendingRequests.Contains(kind, static_cast<short>(id)));
    // The entry points at this row's waiter, which goes out of scope at the end of the row.
    g_PendingRequests.Unregister(&waiter);
    if (row.temporary) delete contact;
  }
}

TEST_F(RequestsTest, AuthorizationRequestCarriesTheOwnersInfoAndTheReason) {
  BCContact* contact = AddListed(kFriend, KIND_AWAITING_AUTH);
  SendAuthorizationRequest(contact, EVT_AUTH_REQUEST, "please", 1, nullptr);
  std::vector<CommandSeen> sent = Commands(1110);
  ASSERT_EQ(sent.size(), 1u);
  // The text starts at offset 8: four bytes of number, two of type and two more come before it.
  // Reading it as a C string ends it at its zero byte.
  std::string text(reinterpret_cast<const char*>(&sent[0].data[8]));
  // The owner's basic information comes first, then the byte 0xFE as separator, then the reason.
  std::string expected = g_CurrentOwner->FormatBasicInfo() + "\xFE" + "please";
  EXPECT_EQ(text, expected);
  // No window was given, so there is nobody to answer and no entry is made.
  EXPECT_TRUE(g_PendingRequests.GetCount() == 0);
}

TEST_F(RequestsTest, ADirectEventsResultReachesItsWindowAndStaysPendingForThePeersReply) {
  BCContact* contact = AddListed(kFriend, KIND_LISTED_ONLINE);
  contact->m_protocolVersion = 6;
  RequestWaiter waiter;
  WORD id = SendUserEvent(contact, EVT_MESSAGE, "direct", 0, EVF_NORMAL, &waiter);
  // Rebuilds the sent packet field by field, since a direct send leaves no command in m_sink to
  // copy. The request number is given twice, in m_requestId and as the last field.
  auto* sent = new BCPeerPacket(kFriend, PEER_REQUEST);
  sent->m_requestId = id;
  sent->WriteInt(kOwner);
  // 0x0001 with the mark is 0x8001, which is above the range of a positive short, hence the cast.
  sent->WriteShort(static_cast<short>(EVT_MESSAGE | 0x8000));
  sent->WriteString("direct");
  for (int i = 0; i < 3; ++i) sent->WriteInt(0);
  sent->WriteByte(4);
  sent->WriteInt(0);
  sent->WriteInt(static_cast<short>(id));
  RouteEventReply(sent, RESULT_DONE, ROUTE_MARK_DIRECT);
  Pump();
  EXPECT_EQ(waiter.answers, (std::vector<Answer>{{WM_SEND_RESULT, 114, static_cast<LPARAM>(id)}}));
  // Delivery is reported to the window but does not end the request; the entry must remain for the
  // reply to find.
  EXPECT_TRUE(g_PendingRequests.Contains(static_cast<int>(kFriend), static_cast<short>(id)));
  // The sent message waits for the peer's reply.
  ASSERT_EQ(g_PendingPeerRequests.GetCount(), 1);
  auto* record = static_cast<BCEventRecord*>(g_PendingPeerRequests.GetAt(0));
  // The type was sent as 0x8001, and the record holds the plain EVT_MESSAGE: the mark has been
  // taken off.
  EXPECT_EQ(record->m_kind, EVT_MESSAGE);
  EXPECT_EQ(record->m_number, kFriend);
  EXPECT_STREQ(record->m_text, "direct");
  g_PendingPeerRequests.DeleteAll<BCEventRecord>();
  g_PendingRequests.Unregister(&waiter);
  // RouteEventReply leaves the packet with its caller, unlike the packets given to OnServerEvent.
  delete sent;
}

TEST_F(RequestsTest, AnEventSentThroughTheServerIsFiledInTheHistoryMarkedAsSent) {
  BCContact* contact = AddListed(kFriend, KIND_LISTED_OFFLINE);
  RequestWaiter waiter;
  WORD id = SendUserEvent(contact, EVT_URL, "http://x", 1, EVF_NORMAL, &waiter);
  // The acknowledgement hands back the sent command, and the history entry is checked after it.
  OnServerEvent(SESSION_EVT_COMMAND_ACKED, reinterpret_cast<LPARAM>(SentAgain(1110, id)));
  Pump();
  ASSERT_EQ(contact->CountStoredEvents(), 1);
  // The owner's own event does not mark unseen history.
  EXPECT_EQ(contact->m_storedEventMark, 0);
}

// An authorization answer that the server could not take goes back into the
// outbox when no window waits for it.
TEST_F(RequestsTest, AFailedAuthorizationAnswerWithoutAWindowIsQueuedForLater) {
  BCContact* contact = AddListed(kFriend, KIND_LISTED_OFFLINE);
  // A null window is what this case turns on: with a waiter, the failure would have someone to go
  // to.
  WORD id = SendUserEvent(contact, EVT_AUTH_GRANTED, "", 1, EVF_NORMAL, nullptr);
  OnServerEvent(SESSION_EVT_COMMAND_FAILED, reinterpret_cast<LPARAM>(SentAgain(1110, id)));
  ASSERT_NE(g_SendLaterEvents, nullptr);
  ASSERT_EQ(g_SendLaterEvents->GetCount(), 1);
  auto* queued = static_cast<BCEventRecord*>(g_SendLaterEvents->GetAt(0));
  EXPECT_EQ(queued->m_kind, EVT_AUTH_GRANTED);
  // The direction says that the event waits to go through the server, the way it was first sent.
  EXPECT_EQ(queued->m_direction, EVENT_DIR_SEND_LATER_SERVER);
  EXPECT_EQ(queued->m_number, kFriend);
  // The number of the failed send is gone; 0 means that the event is not in flight.
  EXPECT_EQ(queued->m_requestId, 0);
  // A message is not queued again.
  id = SendUserEvent(contact, EVT_MESSAGE, "lost", 1, EVF_NORMAL, nullptr);
  OnServerEvent(SESSION_EVT_COMMAND_FAILED, reinterpret_cast<LPARAM>(SentAgain(1110, id)));
  EXPECT_EQ(g_SendLaterEvents->GetCount(), 1);
}

// ---- the other wrappers ---------------------------------------------------------------------

TEST_F(RequestsTest, AResendGoesOnlyWhileItsRequestIsPending) {
  RequestWaiter waiter;
  WORD id = RequestNewUser(4, &waiter);
  // A resend keeps the number it is given, so the window registered for the first attempt also
  // gets the answer to the second.
  EXPECT_EQ(ResendNewUser(4, id), id);
  EXPECT_EQ(Commands(1020).size(), 2u);
  WORD existing = RequestExistingUser(7001, "pw", &waiter);
  EXPECT_EQ(ResendExistingUser(7001, "pw", existing), existing);
  // Removes both requests at once, since they are registered for the same window.
  g_PendingRequests.Unregister(&waiter);
  EXPECT_EQ(ResendNewUser(4, id), 0);
  EXPECT_EQ(ResendExistingUser(7001, "pw", existing), 0);
  // Still two commands each, the first sends and the resends: the refused calls sent nothing.
  EXPECT_EQ(Commands(1020).size(), 2u);
  EXPECT_EQ(Commands(1010).size(), 2u);
}

TEST_F(RequestsTest, PeerRequestsRegisterOnlyWithAWindowUnderThePeersNumber) {
  BCContact* contact = AddListed(kFriend, KIND_LISTED_ONLINE);
  // Without a window the request goes out all the same; just the entry in g_PendingRequests is
  // left out.
  WORD alone = SendPhoneRequest(contact, "call me", 0, nullptr);
  Pump();
  EXPECT_EQ(m_peers.seen.size(), 1u);
  EXPECT_EQ(g_PendingRequests.GetCount(), 0);
  RequestWaiter waiter;
  WORD phone = SendPhoneRequest(contact, "call me", 0, &waiter);
  WORD chat = SendChatRequest(contact, "talk", 0x3412, "room", 0, &waiter);
  WORD file = SendFileRequest(contact, "files", "a.txt", 10, 0, &waiter);
  WORD details = RequestPhoneDetails(contact, 0, &waiter);
  WORD direct = SendDirectEvent(contact, EVT_MESSAGE, "x", 0, &waiter);
  Pump();
  EXPECT_NE(alone, phone);
  for (WORD id : {phone, chat, file, details})
    EXPECT_TRUE(g_PendingRequests.Contains(static_cast<int>(kFriend), static_cast<short>(id)));
  // A direct event sent this way is filed under 1, unlike the four requests above, which are filed
  // under the peer's number.
  EXPECT_TRUE(g_PendingRequests.Contains(1, static_cast<short>(direct)));
  // The number of the phone details request is also kept in a global of its own.
  EXPECT_EQ(g_PhoneDetailsRequestId, static_cast<short>(details));
  // One request without a window and five with one make six.
  EXPECT_EQ(m_peers.seen.size(), 6u);
  g_PendingRequests.Unregister(&waiter);
}

TEST_F(RequestsTest, InvitingByMailRegistersEachRequestOrWithASlotListsTheFutureUser) {
  RequestWaiter waiter;
  // Each of the three flags sends a command of its own. The result is the number of commands, not
  // a request number.
  EXPECT_EQ(InviteByEmail("a@b.c", 1, 1, 1, "join", &waiter, nullptr), 3);
  EXPECT_EQ(g_PendingRequests.GetCount(), 3);
  EXPECT_EQ(Commands(1170).size() + Commands(1150).size() + Commands(1140).size(), 3u);
  g_PendingRequests.Unregister(&waiter);
  CWnd* slot = &waiter;
  // With a slot, the window is not registered for the answer. Instead the slot is set to null, a
  // notice is shown and the address is listed as a contact.
  EXPECT_EQ(InviteByEmail("new@b.c", 0, 1, 0, nullptr, &waiter, &slot), 1);
  EXPECT_EQ(g_PendingRequests.GetCount(), 0);
  EXPECT_EQ(slot, nullptr);
  ASSERT_EQ(s_notices.size(), 1u);
  EXPECT_EQ(s_notices[0].code, 18);
  EXPECT_EQ(s_notices[0].modal, 1);
  EXPECT_TRUE(ContactNameExists("new@b.c"));
  // A second watch of the same address lists nobody new.
  slot = &waiter;
  InviteByEmail("new@b.c", 0, 1, 0, nullptr, &waiter, &slot);
  // The count stays at one: the address is already listed, so there is no second notice.
  EXPECT_EQ(s_notices.size(), 1u);
}

TEST_F(RequestsTest, CancellingAPeerRequestDropsItsQueuedRecordAndSendsTheCancelOfItsType) {
  BCContact* contact = AddListed(kFriend, KIND_LISTED_ONLINE);
  // state is written to the queued record's m_result, and dropped tells whether the record must
  // leave the queue. A command of 0 stands for a plain PEER_REQ_CANCEL in place of a PEER_CANCEL
  // packet.
  struct Case {
    int type;
    int state;
    WORD command;
    bool dropped;
  } cases[] = {
      {EVT_CHAT_REQUEST, 1, PEER_CANCEL, true},
      {EVT_FILE_REQUEST, 4, PEER_CANCEL, true},
      {EVT_EXTERNAL_REQUEST, 2, PEER_CANCEL, false},
      {EVT_PHONE_REQUEST, 1, PEER_CANCEL, true},
      {EVT_MESSAGE, 1, 0, true},
  };
  // Each row takes the next lower number, -10, -11 and so on, so no row can match the record of
  // another.
  short id = -10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    m_peers.seen.clear();
    auto* queued = new BCEventRecord(c.type, kFriend, "");
    queued->m_requestId = id;
    queued->m_result = c.state;
    g_PendingPeerRequests.Add(queued);
    CancelPeerRequest(contact, id, c.type);
    Pump();
    EXPECT_EQ(g_PendingPeerRequests.GetCount(), c.dropped ? 0 : 1);
    // The external request in state 2 is kept by the cancel; without this it would be counted in
    // the next row.
    g_PendingPeerRequests.DeleteAll<BCEventRecord>();
    ASSERT_EQ(m_peers.seen.size(), 1u);
    if (c.command == 0) {
      // A message is cancelled by its request number, the request types by a packet that is sent
      // to the peer.
      EXPECT_EQ(m_peers.seen[0].code, PEER_REQ_CANCEL);
      EXPECT_EQ(m_peers.seen[0].id, id);
    } else {
      EXPECT_EQ(m_peers.seen[0].command, c.command);
    }
    --id;
  }
}

// ---- the chat and file windows ----------------------------------------------------------------

struct LaunchSeen {
  HWND relay;
  int port;
  // For a hosted chat this is the owner's number from the settings, for a joined one the number in
  // the peer's address.
  DWORD peer;
  int number;
};
std::vector<LaunchSeen> g_launches;

TEST_F(RequestsTest, LaunchersHandTheOwnersSettingsAndThePortsInHostOrder) {
  // The two output pointers are missing here, and the call answers -1; the later call with both of
  // them succeeds.
  EXPECT_EQ(OpenHostChatWindow(nullptr, nullptr, nullptr, 1), -1);
  BCPeerOps ops = PeerOps();
  ops.HostChatSession = [](HWND relay, BCConnectionSettings* settings, int, const char*) {
    g_launches.push_back({relay, 0, settings->m_address.m_number, 0});
    delete settings;
    return 0x3412;
  };
  ops.JoinChatSession = [](HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                           const char*) {
    g_launches.push_back({relay, address->m_port, address->m_number, number});
    delete settings;
    return 1;
  };
  // Puts the previous peer ops back when the test ends, also when an ASSERT leaves it early.
  ScopedOps<BCPeerOps, InstallPeerOps> scoped(ops);
  g_launches.clear();
  int result = 0, port = 0;
  EXPECT_EQ(OpenHostChatWindow(nullptr, &result, &port, 1), 0x3412);
  EXPECT_EQ(result, 0x3412);
  // The bytes are swapped for the port, 0x3412 to 0x1234, while result keeps the value as the op
  // returned it.
  EXPECT_EQ(port, 0x1234);
  BCContact* contact = AddListed(kFriend, KIND_LISTED_ONLINE);
  EXPECT_EQ(OpenJoinChatWindow(contact, 0x5000, 7), 1);
  ASSERT_EQ(g_launches.size(), 2u);
  EXPECT_EQ(g_launches[0].peer, kOwner);
  // 0x5000 was given and 0x0050 reaches the op, so joining swaps the bytes as well.
  EXPECT_EQ(g_launches[1].port, 0x0050);
  EXPECT_EQ(g_launches[1].peer, kFriend);
  EXPECT_EQ(g_launches[1].number, 7);
}

// ---- result-code boxes -------------------------------------------------------------------------

struct BoxSeen {
  // text and caption are string resource numbers, not the strings themselves.
  int text;
  int caption;
  UINT type;
};
std::vector<BoxSeen> g_boxes;

TEST_F(RequestsTest, EachResultCodeShowsItsBoxAndOthersShowNone) {
  BCUiDialogOps ops = UiDialogOps();
  // Records the call and answers as if OK had been pressed, so no real box holds up the test.
  ops.MessageBoxById = [](int text, int caption, UINT type) {
    g_boxes.push_back({text, caption, type});
    return static_cast<int>(IDOK);
  };
  ScopedOps<BCUiDialogOps, InstallUiDialogOps> scoped(ops);
  // The code is followed by the text and the caption. 104 and 126 share one box; the other rows
  // have their own.
  const struct {
    int code;
    int text;
    int caption;
  } boxes[] = {{0, 61381, 61382},   {102, 61297, 61296}, {104, 61243, 61244}, {126, 61243, 61244},
               {106, 61465, 61464}, {110, 61239, 61240}, {112, 61245, 61246}, {125, 61241, 61242},
               {130, 61247, 61248}, {132, 61275, 61274}, {138, 61314, 61313}, {139, 61374, 61373},
               {140, 61330, 61331}, {143, 61417, 61416}, {148, 61583, 61584}};
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.code);
    g_boxes.clear();
    // The box's own result is passed back, which tells this case from the 0 returned when no box
    // is shown.
    EXPECT_EQ(ShowErrorBox(box.code), IDOK);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, box.text);
    EXPECT_EQ(g_boxes[0].caption, box.caption);
    EXPECT_EQ(g_boxes[0].type, static_cast<UINT>(MB_ICONSTOP));
  }
  g_boxes.clear();
  // Success, 114, is among the codes without a box, and so is 105, a peer who went away.
  for (int code : {114, 105, 1, -1, 141}) EXPECT_EQ(ShowErrorBox(code), 0);
  EXPECT_TRUE(g_boxes.empty());
}

}  // namespace
}  // namespace coretest

namespace coretest {
namespace {

// ---- sent-event results and the outbox ---------------------------------------------------------

// The results of sent events reach the outbox: what it did with them shows
// in its events and in what went out after.
class OutboxTest : public RequestsTest {
 protected:
  // Held events are released once the base fixture has set up, and again in TearDown before it is
  // taken down, so none carry over into another test.
  void SetUp() override {
    RequestsTest::SetUp();
    ReleaseHeldLaterEvents(0);
  }
  void TearDown() override {
    ReleaseHeldLaterEvents(0);
    RequestsTest::TearDown();
  }
};

TEST_F(OutboxTest, AServerResultForTheOutboxsOwnEventSettlesItAndItsNextGoes) {
  BCContact* contact = AddListed(kFriend, KIND_LISTED_OFFLINE);
  // Through the server: the outbox is asked, and when the event was its own
  // the next one goes.
  Queue(contact, EVT_MESSAGE, "later", EVENT_DIR_SEND_LATER_SERVER);
  Queue(contact, EVT_MESSAGE, "after", EVENT_DIR_SEND_LATER_SERVER);
  // Sends one event; the second has to wait until the result of the first is in.
  SendNextLaterEvent();
  ASSERT_EQ(ThroughServer(), std::vector<std::string>{"later"});
  // Sending wrote a request number into the queued event. The acknowledgement needs that number
  // for the outbox to know it as its own.
  WORD id = static_cast<WORD>(Find("later")->m_requestId);
  OnServerEvent(SESSION_EVT_COMMAND_ACKED, reinterpret_cast<LPARAM>(SentAgain(270, id)));
  EXPECT_EQ(Outbox(), std::vector<std::string>{"after"}) << "the outbox took the result as its own";
  // ThroughServer lists what has gone out since the start, so "later" is still there and "after"
  // has joined it.
  EXPECT_EQ(ThroughServer(), (std::vector<std::string>{"later", "after"}));
}

TEST_F(OutboxTest, AServerResultTheOutboxDoesNotKnowSendsNothingMore) {
  BCContact* contact = AddListed(kFriend, KIND_LISTED_OFFLINE);
  // An outbox event waits and nothing of the outbox is in flight: a call
  // for its next would send it.
  Queue(contact, EVT_MESSAGE, "waiting", EVENT_DIR_SEND_LATER_SERVER);
  // Sent past the outbox with route 2, so its acknowledgement is a 270 like that of an outbox
  // event but has a number the outbox does not hold.
  WORD id = SendUserEvent(contact, EVT_MESSAGE, "now", 2, EVF_NORMAL, nullptr);
  OnServerEvent(SESSION_EVT_COMMAND_ACKED, reinterpret_cast<LPARAM>(SentAgain(270, id)));
  EXPECT_EQ(ThroughServer(), std::vector<std::string>{"now"});
  EXPECT_EQ(Outbox(), std::vector<std::string>{"waiting"});
}

TEST_F(OutboxTest, ADirectResultIsTheOutboxsOnlyWhenTheSendFailed) {
  BCContact* contact = Online(kFriend);
  Queue(contact, EVT_MESSAGE, "direct", EVENT_DIR_SEND_LATER_SERVER);
  Queue(contact, EVT_MESSAGE, "next", EVENT_DIR_SEND_LATER_DIRECT);
  SendLaterEventsToContact(contact);
  // Two events wait for this contact, but just one is sent to him at first.
  ASSERT_EQ(DirectSends(), 1u);
  short id = static_cast<short>(Find("direct")->m_requestId);
  ASSERT_NE(id, 0);
  // A direct send that was delivered waits for the peer's answer and is not
  // the outbox's; one that failed is, and the contact is offered the next.
  auto* sent = new BCPeerPacket(kFriend, PEER_REQUEST);
  sent->m_requestId = static_cast<WORD>(id);
  sent->WriteInt(kOwner);
  sent->WriteShort(EVT_MESSAGE);
  sent->WriteString("direct");
  // The packet is used for two results in turn, first delivered and then failed, which works
  // because it stays with the test.
  RouteEventReply(sent, RESULT_DONE, ROUTE_MARK_DIRECT);
  EXPECT_EQ(Outbox(), (std::vector<std::string>{"direct", "next"}));
  EXPECT_EQ(static_cast<short>(Find("direct")->m_requestId), id) << "still waiting for the peer's answer";
  // A result other than RESULT_DONE takes the failing way. Three things follow: the event moves
  // behind the next one, is sent again through the server, and the next goes out directly.
  RouteEventReply(sent, 144, ROUTE_MARK_DIRECT);
  EXPECT_EQ(Outbox(), (std::vector<std::string>{"next", "direct"})) << "the failed one goes behind";
  EXPECT_EQ(ThroughServer(), std::vector<std::string>{"direct"}) << "and takes the server's way";
  EXPECT_EQ(DirectSends(), 2u) << "his next event goes to him";
  EXPECT_NE(Find("next")->m_requestId, 0);
  delete sent;
  // The delivered result left a record waiting for the peer's answer.
  g_PendingPeerRequests.DeleteAll<BCEventRecord>();
}

TEST_F(OutboxTest, ASentEventCutShortOrAnErrorForNoKnownRequestChangesNothing) {
  RequestWaiter waiter;
  BCContact* contact = AddListed(kFriend, KIND_LISTED_OFFLINE);
  WORD id = SendUserEvent(contact, EVT_MESSAGE, "hello", 1, EVF_NORMAL, &waiter);
  std::vector<CommandSeen> sent = Commands(1110);
  ASSERT_EQ(sent.size(), 1u);
  // An outbox event in flight through the server, which the same input
  // under its number must not settle either.
  Queue(contact, EVT_MESSAGE, "queued", EVENT_DIR_SEND_LATER_SERVER);
  // Now two sends are open, one with a window and one of the outbox, and each is given damaged
  // acknowledgements below.
  SendNextLaterEvent();
  WORD queued = static_cast<WORD>(Find("queued")->m_requestId);
  ASSERT_NE(queued, 0);
  std::vector<CommandSeen> later = Commands(270);
  ASSERT_EQ(later.size(), 1u);
  // The sent packets cut before their type word ends.
  for (int cut = 0; cut < 6; ++cut) {
    // The number takes bytes 0 to 3 and the type word bytes 4 and 5, so six bytes are needed; the
    // cuts stop at five.
    auto* part = new BCPacket(1110, 0);
    part->m_requestId = id;
    part->WriteBytes(sent[0].data.data(), cut);
    OnServerEvent(SESSION_EVT_COMMAND_ACKED, reinterpret_cast<LPARAM>(part));
    part = new BCPacket(270, 0);
    part->m_requestId = queued;
    part->WriteBytes(later[0].data.data(), cut);
    OnServerEvent(SESSION_EVT_COMMAND_ACKED, reinterpret_cast<LPARAM>(part));
  }
  // 30 for a number nobody asked under, empty or naming a command.
  OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(Received(30, 999, nullptr)));
  OnServerEvent(SESSION_EVT_PACKET,
                reinterpret_cast<LPARAM>(Received(30, 999, [](BCPacket* p) { p->WriteShort(1120); })));
  // An empty reply 30 under a known number answers a user information request with 125 in the
  // table above; an event send that is pending is not touched by it.
  OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(Received(30, id, nullptr)));
  Pump();
  EXPECT_TRUE(waiter.answers.empty());
  EXPECT_EQ(Outbox(), std::vector<std::string>{"queued"}) << "the outbox was not asked";
  // The number is unchanged, so the event still counts as in flight and a proper result can settle
  // it later.
  EXPECT_EQ(Find("queued")->m_requestId, static_cast<short>(queued));
  // The message was not filed either, since no acknowledgement could be read to its type.
  EXPECT_EQ(contact->CountStoredEvents(), 0);
  EXPECT_TRUE(g_PendingRequests.Contains(0, static_cast<short>(id)));
  g_PendingRequests.Unregister(&waiter);
}

}  // namespace
}  // namespace coretest
