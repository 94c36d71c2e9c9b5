// Every builder of the peer manager: the request it posts, and the event
// record that the receiving side loads from its data with the fields sent.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnections.h"
#include "data/BCExternalApp.h"
#include "platform/kernel/WinMessages.h"
#include "support/PrivateHome.h"

namespace {

// Runs the request builders of BCPeerConnections against a hidden window and checks what they
// post. Build calls one builder, pumps the message queue and returns the packet that CaptureProc
// put in the shared PostedRequests list. Load then puts a received peer header in front of the
// packet's data, reads it into the record class that RecordFor picks and keeps the number of
// unread bytes in m_leftOver, so a test notices both wrong fields and surplus data. A Posted
// reference lives only until the next Build, which clears the list.
constexpr DWORD kOwnerUin = 1111;
constexpr DWORD kPeerUin = 2222;

// One captured message: the code is its wParam, such as PEER_REQ_SEND, and the packet is owned
// here, so clearing the list frees it.
struct Posted {
  WPARAM code;
  std::unique_ptr<BCPacket> packet;
};

// The window procedure has no pointer to the fixture, so it shares the list with the tests through
// this static. The list outlives a single test, which is why SetUp and TearDown both empty it.
std::vector<Posted>& PostedRequests() {
  static std::vector<Posted> p;
  return p;
}

// The packet's ownership travels in the lParam: it is wrapped in a unique_ptr at once, and from
// then on the list frees it. Other messages, including those sent while the window is created,
// must go on to DefWindowProc.
LRESULT CALLBACK CaptureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PEER_REQUEST) return DefWindowProc(hwnd, message, wParam, lParam);
  PostedRequests().push_back({wParam, std::unique_ptr<BCPacket>(reinterpret_cast<BCPacket*>(lParam))});
  return 0;
}

// The data as the other side's connection hands it over: version 4, the
// command, sequence 0.
std::unique_ptr<BCPacket> AsReceived(const BCPacket& sent) {
  // The command goes in low byte first: 0x0102 would become 2, 1. These six bytes are the header
  // that ParsePeerHeader takes off again, and the data follows them.
  std::vector<BYTE> b = {4, 0, static_cast<BYTE>(sent.m_command), static_cast<BYTE>(sent.m_command >> 8), 0, 0};
  // A builder leaves the position behind the last byte it wrote, so Tell gives the length of the
  // data. Seeking in a sent packet before this call would cut the copy short.
  const BYTE* data = const_cast<BCPacket&>(sent).GetBuffer();
  b.insert(b.end(), data, data + const_cast<BCPacket&>(sent).Tell());
  auto r = std::make_unique<BCPacket>();
  r->ParsePeerHeader(b.data(), static_cast<int>(b.size()));
  // Position 0 is the first byte of the data, behind the header, so the record loads from there.
  r->Seek(0);
  return r;
}

// The record class the receiver loads a packet of this type into.
std::unique_ptr<BCEventRecord> RecordFor(int type) {
  // Types without a case, such as EVT_PHONE_REPLY, load as a plain message. The tests downcast the
  // result with static_cast, so the class chosen here must match the cast made there.
  switch (type) {
    case EVT_CHAT_REQUEST: return std::make_unique<BCChatRequestEvent>();
    case EVT_FILE_REQUEST: return std::make_unique<BCFileRequestEvent>();
    case EVT_EXTERNAL_REQUEST: return std::make_unique<BCExternalRequestEvent>();
    case EVT_PHONE_DETAILS_REQUEST: return std::make_unique<BCPhoneDetailsRequestEvent>();
    case EVT_INFO_REQUEST: return std::make_unique<BCInfoRequestEvent>();
    case EVT_PHONE_DETAILS_REPLY: return std::make_unique<BCPhoneDetailsReplyEvent>();
    default: return std::make_unique<BCMessageEvent>();
  }
}

// Holds one owner, one contact and the peer manager under test, all set up anew for each test, so
// the request ids start over each time.
class PeerBuilders : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = CaptureProc;
    wc.lpszClassName = "PeerBuilderCapture";
    // Runs for each test with the same class name. The result is not looked at, because the window
    // below needs only the name to be known.
    RegisterClass(&wc);
    m_hwnd = CreateWindowEx(0, "PeerBuilderCapture", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    PostedRequests().clear();
    // The owner's addresses, ports and stamps differ from the contact's, so a builder that takes a
    // field from the wrong side is caught: 777 is the owner's phone stamp, 555 the contact's.
    m_owner.m_ip = 0x0100007F;
    m_owner.m_realIp = 0x0200000A;
    m_owner.m_port = 4321;
    m_owner.m_connection = 4;
    m_owner.m_phoneLocationList.m_lastUpdate = 777;
    m_contact.m_ip = 0x0300007F;
    m_contact.m_realIp = 0x0400000A;
    m_contact.m_port = 6543;
    m_contact.m_connection = 4;
    m_contact.m_protocolVersion = 6;
    m_contact.m_phoneLocations.m_lastUpdate = 555;
    m_peers.SetWindow(m_hwnd);
    m_peers.SetOwner(&m_owner);
  }
  void TearDown() override {
    // The manager lets go of the window before it is destroyed, so that nothing more is posted to
    // it.
    m_peers.SetWindow(nullptr);
    PostedRequests().clear();
    DestroyWindow(m_hwnd);
  }

  // Builds one packet: the single request posted.
  Posted& Build(const std::function<short()>& builder, short* id) {
    // Emptied first, so that the request found afterwards can only come from this builder.
    PostedRequests().clear();
    *id = builder();
    // The builder only posts. The packet reaches CaptureProc, and so the list, when the queue is
    // pumped here.
    platform::PumpMessages();
    // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and this function
    // must return one.
    EXPECT_EQ(PostedRequests().size(), 1u);
    return PostedRequests().back();
  }

  // The record loaded from the packet; the whole data read.
  std::unique_ptr<BCEventRecord> Load(const BCPacket& sent, int type) {
    // The received packet ends with this function while the record is returned, so the bytes left
    // over have to be counted here.
    auto received = AsReceived(sent);
    auto record = RecordFor(type);
    record->LoadFromPacket(received.get(), 0);
    // Zero means the record read the data to its last byte. The value belongs to the latest Load
    // only.
    m_leftOver = received->GetSize() - received->Tell();
    return record;
  }

  // Checks the fields shared by the request records. The sender's addresses, port and connection
  // kind must be the owner's, not the contact's. The cast to BCRequestEvent is unchecked, so pass
  // only records of classes derived from it.
  void ExpectCommon(const BCEventRecord& e, int kind, const char* text, DWORD flags) {
    EXPECT_EQ(e.m_number, kOwnerUin);
    EXPECT_EQ(e.m_kind, kind);
    EXPECT_STREQ(e.m_text, text);
    EXPECT_EQ(e.m_flags, flags);
    const auto& r = static_cast<const BCRequestEvent&>(e);
    EXPECT_EQ(r.m_senderIp, m_owner.m_ip);
    EXPECT_EQ(r.m_senderRealIp, m_owner.m_realIp);
    EXPECT_EQ(r.m_senderPort, m_owner.m_port);
    EXPECT_EQ(r.m_senderConnection, m_owner.m_connection);
  }

  HWND m_hwnd = nullptr;
  BCOwner m_owner{kOwnerUin};
  BCContact m_contact{2, kPeerUin, "Peer"};
  // Declared after the owner it points to, so it is destroyed before him.
  BCPeerConnections m_peers;
  int m_leftOver = 0;
};

TEST_F(PeerBuilders, RequestIdsRunDownAndWrapToMinusOne) {
  // The two calls below give -1 and -2, the loop gives -3 to -32766, then comes -32767, and the
  // next one starts again at -1. Zero and -32768 are thus not given out.
  m_peers.SetWindow(nullptr);  // nothing to post to: each packet is freed
  EXPECT_EQ(m_peers.PostRequest(new BCPacket, PEER_REQ_SEND, 0), -1);
  EXPECT_EQ(m_peers.PostRequest(new BCPacket, PEER_REQ_SEND, 0), -2);
  for (int i = 3; i < 32767; ++i) m_peers.PostRequest(new BCPacket, PEER_REQ_SEND, 0);
  EXPECT_EQ(m_peers.PostRequest(new BCPacket, PEER_REQ_SEND, 0), -32767);
  EXPECT_EQ(m_peers.PostRequest(new BCPacket, PEER_REQ_SEND, 0), -1);
  // A reply keeps the id it is handed. The last new id was -1, so PeekRequestId, which shows the
  // next one without using it up, still says -2.
  EXPECT_EQ(m_peers.PostReply(new BCPacket, -5), -5);
  EXPECT_EQ(m_peers.PeekRequestId(), -2) << "a reply leaves the counter alone";
}

// Each case but the first and last sets two owner bits and expects the one that wins: 0x100 beats
// 0x01, 0x10 beats 0x01, 0x01 beats 0x04 and 0x04 beats 0x02.
TEST_F(PeerBuilders, StatusBitsTakeTheFirstThatApplies) {
  struct Case {
    DWORD owner;
    DWORD bit;
  } cases[] = {{0, 0},
               {0x100 | 0x01, PEER_FLAG_INVISIBLE},
               {0x10 | 0x01, PEER_FLAG_OCCUPIED},
               {0x01 | 0x04, PEER_FLAG_AWAY},
               {0x04 | 0x02, PEER_FLAG_NA},
               {0x02, PEER_FLAG_DND}};
  for (const Case& c : cases) {
    m_owner.m_statusFlags = c.owner;
    // The 0x20 handed in must survive; the status bit is added to it.
    EXPECT_EQ(m_peers.StatusToEventFlags(0x20), 0x20u | c.bit) << std::hex << c.owner;
  }
  m_owner.m_statusFlags = 0;
  m_contact.m_statusFlags = PEER_FLAG_CONTACT_SPECIAL;
  // With the owner's status at 0, whatever AddStatusFlags adds can come only from the contact.
  EXPECT_EQ(m_peers.AddStatusFlags(&m_contact, 0), PEER_FLAG_CONTACT_SPECIAL);
  m_contact.m_statusFlags = PEER_FLAG_CONTACT_SPECIAL | 1;
  EXPECT_EQ(m_peers.AddStatusFlags(&m_contact, 0), 0u) << "only that exact value";
}

// The builders differ in what they add to the caller's flags. With the owner away and the contact
// special, SendEventPacket keeps 0x40 as it is, SendEvent adds both bits, and the contacts and
// phone builders add only the owner's.
TEST_F(PeerBuilders, EventsCarryTheirStatusBitsAndTheIdAtTheEnd) {
  m_owner.m_statusFlags = 0x01;  // away
  m_contact.m_statusFlags = PEER_FLAG_CONTACT_SPECIAL;
  struct Case {
    const char* name;
    std::function<short()> build;
    int type;
    DWORD flags;
  } cases[] = {
      {"packet", [&] { return m_peers.SendEventPacket(&m_contact, 1, "plain", 0x40); }, 1, 0x40},
      {"event", [&] { return m_peers.SendEvent(&m_contact, 4, "url", 0x40); }, 4,
       0x40 | PEER_FLAG_AWAY | PEER_FLAG_CONTACT_SPECIAL},
      {"contacts", [&] { return m_peers.SendContactsEvent(&m_contact, 19, "list", 0); }, 19, PEER_FLAG_AWAY},
      {"phone", [&] { return m_peers.SendPhoneRequest(&m_contact, "call me", 0); }, 20, PEER_FLAG_AWAY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    short id;
    Posted& p = Build(c.build, &id);
    EXPECT_EQ(p.code, PEER_REQ_SEND);
    EXPECT_EQ(p.packet->m_command, PEER_REQUEST);
    // Compared as a short, the type the builder returns, because the ids are negative.
    EXPECT_EQ(static_cast<short>(p.packet->m_requestId), id);
    auto* peer = static_cast<BCPeerPacket*>(p.packet.get());
    // The receiver's UIN, address, port and version travel beside the data in the BCPeerPacket,
    // for the connection to be made with. The record loaded below does not show them.
    EXPECT_EQ(peer->m_peerUin, kPeerUin);
    EXPECT_EQ(peer->m_peerIp, m_contact.m_ip);
    EXPECT_EQ(peer->m_peerPort, static_cast<DWORD>(m_contact.m_port));
    EXPECT_EQ(peer->m_peerVersion, 6);
    auto e = Load(*p.packet, c.type);
    ExpectCommon(*e, c.type, const_cast<char*>(e->m_text), c.flags);
    EXPECT_EQ(e->m_requestId, id);
    // With the id read and nothing left, the id was the last field of the data.
    EXPECT_EQ(m_leftOver, 0);
  }
}

TEST_F(PeerBuilders, PhoneDetailsRequestCarriesTheStamp) {
  short id;
  Posted& p = Build([&] { return m_peers.RequestPhoneDetails(&m_contact, 0); }, &id);
  auto e = Load(*p.packet, EVT_PHONE_DETAILS_REQUEST);
  ExpectCommon(*e, EVT_PHONE_DETAILS_REQUEST, "", 0);
  // The contact's stamp, 555, is sent: it says how recent the copy held of his locations is. The
  // owner's 777 would be wrong here.
  EXPECT_EQ(static_cast<BCPhoneDetailsRequestEvent&>(*e).m_updateStamp, 555);
  EXPECT_EQ(e->m_requestId, id);
  EXPECT_EQ(m_leftOver, 0);
}

TEST_F(PeerBuilders, FileAndChatRequests) {
  short id;
  // The names are joined by the byte 0xFE. The literal is split behind it because b is a hex digit
  // too, and \xFEb would be read as one escape.
  Posted& f = Build([&] { return m_peers.SendFileRequest(&m_contact, "take these", "a.txt\xFE" "b.txt", 1234, 0); },
                    &id);
  auto fe = Load(*f.packet, EVT_FILE_REQUEST);
  ExpectCommon(*fe, EVT_FILE_REQUEST, "take these", 0);
  auto& file = static_cast<BCFileRequestEvent&>(*fe);
  // A request names no port; the answer brings it, as ReplyFileRequest does with 6000 further
  // down.
  EXPECT_EQ(file.m_port, 0);
  EXPECT_STREQ(file.m_fileNames, "a.txt\xFE" "b.txt");
  EXPECT_EQ(file.m_totalSize, 1234);
  EXPECT_EQ(file.m_requestId, id);

  // This Build frees the file packet, so f must not be used from here on. 0x3930 is 12345 (0x3039)
  // with its two bytes swapped, so the two number fields hold the same value in both byte orders
  // and a mix-up between them shows.
  Posted& c = Build([&] { return m_peers.SendChatRequest(&m_contact, "talk?", 0x3930, "Room", 12345, 0); }, &id);
  auto ce = Load(*c.packet, EVT_CHAT_REQUEST);
  ExpectCommon(*ce, EVT_CHAT_REQUEST, "talk?", 0);
  auto& chat = static_cast<BCChatRequestEvent&>(*ce);
  EXPECT_STREQ(chat.m_chatText, "Room");
  EXPECT_EQ(chat.m_port, 0x3930);
  EXPECT_EQ(chat.m_reply2, 12345);
  EXPECT_EQ(chat.m_requestId, id);
  EXPECT_EQ(m_leftOver, 0);
}

TEST_F(PeerBuilders, ExternalRequestCarriesItsOwnIdInsideAndNoneAtTheEnd) {
  // The kind is 6, one of the two for which the record reads the arguments at the end of the data.
  BCExternalApp app(6, "Board", "board.exe %s", "boardsrv.exe", ".brd", "C:\\board", "C:\\srv", "A board", 1);
  BCPtrVector args;
  // Both arguments live on the stack and the vector only points to them, so nothing may delete its
  // elements.
  BCExternalArg a1("size", "10", 1), a2("mode", "fast", 0);
  args.Add(&a1);
  args.Add(&a2);
  // Taken before the build, since the builder writes the id into the middle of the data and uses
  // it up.
  short expected = m_peers.PeekRequestId();
  short id;
  Posted& p = Build(
      [&] { return m_peers.SendExternalAppRequest(&m_contact, "play", &app, &args, 77, 0, "param", 5, 10); }, &id);
  EXPECT_EQ(id, expected);
  EXPECT_EQ(p.code, PEER_REQ_SEND);
  auto e = Load(*p.packet, EVT_EXTERNAL_REQUEST);
  EXPECT_EQ(m_leftOver, 0) << "nothing appended after the arguments";
  auto& x = static_cast<BCExternalRequestEvent&>(*e);
  ExpectCommon(x, 10, "play", 0);
  EXPECT_EQ(x.m_externalKind, 6);
  EXPECT_STREQ(x.m_commandLine, "board.exe %s");
  EXPECT_STREQ(x.m_appName, "Board");
  EXPECT_STREQ(x.m_extension, ".brd");
  EXPECT_STREQ(x.m_path, "C:\\board");
  EXPECT_STREQ(x.m_description, "A board");
  EXPECT_EQ(x.m_packetValue, 77);
  EXPECT_EQ(x.m_requestId, id);
  EXPECT_STREQ(x.m_serverCommandLine, "boardsrv.exe");
  EXPECT_STREQ(x.m_serverPath, "C:\\srv");
  EXPECT_STREQ(x.m_paramText, "param");
  EXPECT_EQ(x.m_storedValue, 5);
  // ASSERT, because the lines below follow the pointer.
  ASSERT_NE(x.m_args, nullptr);
  ASSERT_EQ(x.m_args->GetCount(), 2);
  // Checking the second argument shows that the first was read with its right length.
  EXPECT_STREQ(static_cast<BCExternalArg*>(x.m_args->GetAt(1))->m_value, "fast");
  args.FreeStorage();
}

// An answer names its receiver by UIN alone and repeats the id of the request, here -42, by which
// the other side matches the two.
TEST_F(PeerBuilders, AnswersGoOnTheExistingConnectionUnderTheRequestsId) {
  struct Case {
    const char* name;
    std::function<short()> build;
    int type;
    WORD command;
  } cases[] = {
      {"reply", [&] { return m_peers.SendEventReply(kPeerUin, 1, "ok", 3, -42); }, 1, PEER_ACK},
      {"info", [&] { return m_peers.SendPeerInfoReply(kPeerUin, "info", 3, -42); }, 1006, PEER_ACK},
      // An interim answer is read as a plain message, whatever its type.
      {"hold", [&] { return m_peers.SendHoldReply(kPeerUin, 2, "wait", 3, -42); }, 2, PEER_REPLY_RECORD},
      {"chat", [&] { return m_peers.ReplyChatRequest(kPeerUin, "yes", "Room", 3, -42, 5000, 34835); }, 2, PEER_ACK},
      {"file", [&] { return m_peers.ReplyFileRequest(kPeerUin, "yes", 3, -42, 6000, 99); }, 3, PEER_ACK},
      {"external", [&] { return m_peers.ReplyExternalAppRequest(kPeerUin, "yes", "Board", 3, -42, "p", 8, 10); }, 10,
       PEER_ACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    short id;
    Posted& p = Build(c.build, &id);
    EXPECT_EQ(p.code, PEER_REQ_SEND_EXISTING);
    EXPECT_EQ(p.packet->m_command, c.command);
    EXPECT_EQ(static_cast<BCPeerPacket*>(p.packet.get())->m_peerUin, kPeerUin);
    EXPECT_EQ(static_cast<BCPeerPacket*>(p.packet.get())->m_peerIp, 0u) << "answers carry no address";
    // The hold answer has type 2 but must be loaded as a message; as a chat request it would be
    // read for fields that were not sent.
    auto e = Load(*p.packet, c.command == PEER_REPLY_RECORD ? EVT_MESSAGE : c.type);
    EXPECT_EQ(e->m_kind, c.type);
    EXPECT_EQ(e->m_number, kOwnerUin);
    EXPECT_EQ(e->m_flags, 3u) << "the status, without status bits";
    EXPECT_EQ(e->m_requestId, -42);
    // An external answer's argument count (0) is read only for kinds 6 and 8.
    EXPECT_EQ(m_leftOver, c.type == EVT_EXTERNAL_REQUEST ? 4 : 0);
    // The hold answer shares type 2 with the chat answer but was loaded as a BCMessageEvent, so
    // the command is tested before the downcast.
    if (c.type == EVT_CHAT_REQUEST && c.command == PEER_ACK) {
      auto& chat = static_cast<BCChatRequestEvent&>(*e);
      EXPECT_STREQ(chat.m_chatText, "Room");
      EXPECT_EQ(chat.m_port, 5000);
      // 34835 is 5000 with its bytes swapped (0x1388 and 0x8813). It is above 32767, so it would
      // come out negative if it were kept in a signed short.
      EXPECT_EQ(chat.m_reply2, 34835);
    }
    if (c.type == EVT_FILE_REQUEST) {
      auto& file = static_cast<BCFileRequestEvent&>(*e);
      EXPECT_EQ(file.m_port, 6000);
      EXPECT_EQ(file.m_reply2, 99);
    }
    if (c.type == EVT_EXTERNAL_REQUEST) {
      auto& x = static_cast<BCExternalRequestEvent&>(*e);
      // An answer carries kind 0, which is why its argument count stays unread above.
      EXPECT_EQ(x.m_externalKind, 0);
      EXPECT_STREQ(x.m_appName, "Board");
      EXPECT_STREQ(x.m_paramText, "p");
      EXPECT_EQ(x.m_packetValue, 8);
      EXPECT_EQ(x.m_serverPath, nullptr);
    }
  }
}

// The reply goes out as PEER_REQ_SEND, which gives it an id of its own, yet its command is
// PEER_ACK and its data names the request it answers, -7.
TEST_F(PeerBuilders, PhoneReplyIsAnAnswerSentAsARequestWithTwoIds) {
  m_owner.m_statusFlags = 0x02;
  short id;
  Posted& p = Build([&] { return m_peers.ReplyPhoneRequest(kPeerUin, -7, "busy", 0); }, &id);
  EXPECT_EQ(p.code, PEER_REQ_SEND);
  EXPECT_EQ(p.packet->m_command, PEER_ACK);
  auto e = Load(*p.packet, EVT_PHONE_REPLY);
  ExpectCommon(*e, EVT_PHONE_REPLY, "busy", PEER_FLAG_DND);
  EXPECT_EQ(e->m_requestId, -7);
  auto received = AsReceived(*p.packet);
  // The record stops after the first id, so the second is read straight from the last four bytes
  // of a fresh copy.
  received->Seek(received->GetSize() - 4);
  EXPECT_EQ(received->ReadInt(), id) << "its own new id at the end";
}

TEST_F(PeerBuilders, PhoneDetailsWithAndWithoutLocations) {
  BCPhoneLocationList list;
  list.Add(new BCPhoneLocation("Home", "020", "5551234", nullptr, nullptr, nullptr, nullptr, 1, 0, "12"));
  list.Add(new BCPhoneLocation("Work", nullptr, "5559876", "44", nullptr, nullptr, nullptr, 0, 0, nullptr));
  short id;
  Posted& p = Build([&] { return m_peers.SendPhoneDetails(&m_contact, &list, 0, -9, "mine", 0); }, &id);
  // The builder empties the caller's list, so a list that is still needed must be copied before
  // the call.
  EXPECT_EQ(list.GetCount(), 0) << "the list is cleared";
  EXPECT_EQ(p.packet->m_command, PEER_ACK);
  auto e = Load(*p.packet, EVT_PHONE_DETAILS_REPLY);
  auto& r = static_cast<BCPhoneDetailsReplyEvent&>(*e);
  EXPECT_EQ(r.m_requestId, -9);
  ASSERT_EQ(r.m_locations.GetCount(), 2);
  EXPECT_STREQ(r.m_locations.GetLocation(0)->m_location, "Home");
  EXPECT_STREQ(r.m_locations.GetLocation(0)->m_extension, "12");
  EXPECT_EQ(r.m_locations.GetLocation(0)->m_isCurrent, 1);
  EXPECT_STREQ(r.m_locations.GetLocation(1)->m_areaCode, "") << "a missing text goes as an empty one";
  EXPECT_STREQ(r.m_locations.GetLocation(1)->m_country, "44");
  // The owner's stamp this time, since these are his own locations.
  EXPECT_EQ(r.m_senderStamp, 777);
  EXPECT_EQ(r.m_noDetails, 0);

  // Without a list the count itself carries the answer: -1 for flag 0 and -2 for flag 1. The
  // record must take neither as a number of locations to read.
  for (int flag : {0, 1}) {
    Posted& q = Build([&] { return m_peers.SendPhoneDetails(&m_contact, nullptr, 0, -9, "none", flag); }, &id);
    auto n = Load(*q.packet, EVT_PHONE_DETAILS_REPLY);
    auto& none = static_cast<BCPhoneDetailsReplyEvent&>(*n);
    EXPECT_EQ(none.m_locations.GetCount(), 0);
    EXPECT_EQ(none.m_noDetails, flag) << "count " << (flag ? -2 : -1);
    EXPECT_EQ(none.m_senderStamp, 777);
  }
}

TEST_F(PeerBuilders, CancelsAreRepliesUnderTheRequestsId) {
  struct Case {
    const char* name;
    std::function<short()> build;
    int type;
  } cases[] = {
      {"chat", [&] { return m_peers.CancelChatRequest(kPeerUin, -11); }, EVT_CHAT_REQUEST},
      {"file", [&] { return m_peers.CancelFileRequest(kPeerUin, -11); }, EVT_FILE_REQUEST},
      {"phone", [&] { return m_peers.CancelPhoneRequest(kPeerUin, -11); }, EVT_PHONE_REPLY},
      {"external", [&] { return m_peers.CancelExternalAppRequest(kPeerUin, -11, 10); }, EVT_EXTERNAL_REQUEST},
  };
  // Read before the loop to show at the end that four cancels used up no new id.
  short before = m_peers.PeekRequestId();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    short id;
    Posted& p = Build(c.build, &id);
    EXPECT_EQ(id, -11);
    EXPECT_EQ(p.code, PEER_REQ_REPLY);
    EXPECT_EQ(static_cast<short>(p.packet->m_requestId), -11);
    EXPECT_EQ(p.packet->m_command, PEER_CANCEL);
    auto e = Load(*p.packet, c.type);
    EXPECT_EQ(e->m_kind, c.type);
    EXPECT_STREQ(e->m_text, "");
    EXPECT_EQ(e->m_flags, 0u);
    EXPECT_EQ(e->m_requestId, -11);
    // As with the answers, the external form ends in a four-byte argument count that its record
    // leaves unread.
    EXPECT_EQ(m_leftOver, c.type == EVT_EXTERNAL_REQUEST ? 4 : 0);
  }
  EXPECT_EQ(m_peers.PeekRequestId(), before);
}

}  // namespace
