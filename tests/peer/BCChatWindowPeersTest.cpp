// The chat window against raw peers on loopback whose bytes come from the
// protocol's tables: a joiner of the host, the host and a member of a
// joiner, old peers, and what a hostile peer is refused.
#include <gtest/gtest.h>

#include <cstring>

#include "ChatWindowFixture.h"
#include "data/BCRegKey.h"
#include "peer/BCChatConnection.h"
#include "resources/ids.h"

using namespace chattest;
using peertest::Get32;
using peertest::RawSocket;

namespace {

// Also serves as the host's number in the tests where the client is the one that joins.
constexpr uint32_t kJoiner = 6000;
constexpr uint32_t kMember = 7000;
// A full member-list entry, and where its IP is in it.
constexpr size_t kEntrySize = 29;
// Entries end the reply, so with one entry its IP starts at size - 29 + 12.
constexpr size_t kEntryIp = 12;

// Reads a little-endian word: bytes 4, 0 give 4. Both bytes must exist, so check the size first.
uint16_t Word(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

class ChatWindowPeers : public ChatWindowFixture {
 protected:
  // A version 4 joiner that says hello to the host on port.
  PeerEnd Join(int port, uint32_t uin = kJoiner, const char* name = "Joe", int ownPort = 4321) {
    // Sends both hellos without waiting. The caller still has to take the host's reply with
    // AwaitFrame and send Details before a version 4 joiner is counted as a member.
    PeerEnd end(RawSocket::Connect(port));
    end.Socket().SendFrame(peertest::HelloFrame(uin, 4, ownPort));
    end.Socket().SendFrame(Hello(uin, name, ownPort));
    return end;
  }
};

TEST_F(ChatWindowPeers, TheHostAnswersAJoinerAndTheLinkCarriesTheStreamBothWays) {
  int port = Host();
  PeerEnd joiner = Join(port);
  Bytes reply = AwaitFrame(joiner);
  ASSERT_GE(reply.size(), 20u);
  EXPECT_EQ(Get32(reply, 0), 100u);
  EXPECT_EQ(Get32(reply, 4), kOwnUin);
  // The length word counts the terminating NUL, so "Own" is 4 and its text starts at offset 10.
  EXPECT_EQ(Word(reply, 8), 4);  // "Own" and its NUL
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&reply[10])), "Own");
  // Ten bytes up to the name, 4 of name and 8 for two colours put the details at 22. The session
  // port is read 4 bytes further, at 26.
  size_t details = 10 + 4 + 8;
  EXPECT_EQ(Get32(reply, details + 4), static_cast<uint32_t>(port)) << "the session port";
  // The list comes last, so without entries its count is the final byte of the frame.
  EXPECT_EQ(reply.back(), 0) << "an empty member list";
  joiner.Socket().SendFrame(Details(4321));
  Await([&] { return Session() && Session()->Members().size() == 1; }, "the joiner's entry");
  BCChatParticipant* joe = Session()->Members().front();
  EXPECT_STREQ(joe->GetName(), "Joe");
  EXPECT_EQ(joe->GetUin(), kJoiner);

  joiner.Socket().SendBytes({'h', 'i', 13, 'n', 'e'});
  // Byte 13 completes "hi" as a transcript line, while "ne" stays as the unfinished one. Both are
  // awaited, since the bytes may arrive in pieces.
  Await([&] { return Session()->Transcript().Count() == 1 && joe->CurrentText() == "ne"; }, "the joiner's line");
  EXPECT_EQ(Session()->Transcript().At(0).text, "hi");

  Session()->TypeText("x\xC3\xA9");
  Session()->TypeKey(13, 1);
  Session()->SetFontHeight(14, 1);
  Bytes out = AwaitBytes(joiner, 9);
  // Nine bytes: 'x', the two UTF-8 bytes of the accented letter, the carriage return, then code 18
  // with 14 as a 32-bit little-endian number.
  EXPECT_EQ(out, (Bytes{'x', 0xC3, 0xA9, 13, 18, 14, 0, 0, 0}));
  EXPECT_EQ(Session()->Transcript().At(1).text, "x\xC3\xA9");
}

TEST_F(ChatWindowPeers, TheLastMemberLeavingClosesTheWindowAfterDialog134) {
  int port = Host();
  PeerEnd joiner = Join(port);
  AwaitFrame(joiner);
  joiner.Socket().SendFrame(Details(4321));
  Await([&] { return Session() && Session()->Members().size() == 1; });
  int shown = 0;
  // The handler must be in place before the leave byte is sent. It posts the cancel instead of
  // sending it, so the dialog's own message loop picks it up and the modal call can return.
  m_desktop.OnModal(IDD_CHAT_LAST_USER, [&](HWND dialog) {
    ++shown;
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  joiner.Socket().SendBytes({11});
  Await([] { return ChatSessions().empty(); }, "the window closing");
  EXPECT_EQ(shown, 1);
}

// The test plays both the host and the listed member, each with its own listener, and follows the
// client from its first hello to a key that reaches both.
TEST_F(ChatWindowPeers, AJoinerConnectsToTheHostAndThenToEveryListedMember) {
  int hostPort = 0, memberPort = 0;
  RawSocket hostListener = RawSocket::Listen(&hostPort);
  RawSocket memberListener = RawSocket::Listen(&memberPort);
  BCPeerAddress host;
  host.m_number = kJoiner;
  host.m_ip = host.m_realIp = kLoopback;
  host.m_port = host.m_connectPort = hostPort;
  host.m_protocolVersion = 4;
  int own = chat::JoinChatSession(nullptr, OwnSettings(), &host, hostPort, "");
  ASSERT_GT(own, 0);
  QuietFocus();
  // JoinChatSession returns the client's listening port in network byte order, and a value above
  // zero means that it listens.
  int ownPort = g_SocketApi.ntohs(static_cast<USHORT>(own));
  PeerEnd toHost(AwaitAccept(hostListener));
  Bytes helloFrame = AwaitFrame(toHost);
  EXPECT_EQ(helloFrame.size(), 26u);
  Bytes hello = AwaitFrame(toHost);
  ASSERT_GE(hello.size(), 12u);
  EXPECT_EQ(Get32(hello, 0), 100u);
  EXPECT_EQ(Get32(hello, 4), 0xFFFFFFFCu);
  EXPECT_EQ(Get32(hello, 8), kOwnUin);
  // Three 32-bit fields, the name's length word and the 4 bytes of "Own" with its NUL put the port
  // at 18.
  size_t portAt = 12 + 2 + 4;
  EXPECT_EQ((hello[portAt] << 8) | hello[portAt + 1], ownPort) << "the listening port, big-endian";
  // The entry in this reply is what makes the client open the second connection, to memberPort.
  // The UIN must be the one the client asked for.
  toHost.Socket().SendFrame(Reply(kJoiner, "Hank", hostPort, {{kMember, memberPort}}));
  Bytes details = AwaitFrame(toHost);
  EXPECT_EQ(Get32(details, 4), static_cast<uint32_t>(ownPort));

  PeerEnd toMember(AwaitAccept(memberListener));
  AwaitFrame(toMember);  // its hello frame
  Bytes second = AwaitFrame(toMember);
  EXPECT_EQ(Get32(second, 8), kOwnUin);
  // A listed member answers just as the host did, with a reply of its own. Its list is empty, so
  // the client connects no further.
  toMember.Socket().SendFrame(Reply(kMember, "Mia", memberPort, {}));
  AwaitFrame(toMember);
  Await([&] { return Session()->Members().size() == 2; }, "both members");
  // The listed member has moved from the waiting list to the members, so nothing is left pending.
  EXPECT_TRUE(Session()->Pending().empty());
  // The owner's name first, then the members in the order they entered.
  EXPECT_EQ(Session()->GetTitle(), "Own, Hank, Mia");
  // The second argument is a repeat count: each peer receives the byte twice.
  Session()->TypeKey('a', 2);
  EXPECT_EQ(AwaitBytes(toHost, 2), (Bytes{'a', 'a'}));
  EXPECT_EQ(AwaitBytes(toMember, 2), (Bytes{'a', 'a'}));
}

TEST_F(ChatWindowPeers, APortAbove32767ComesBackWhole) {
  int hostPort = 0;
  RawSocket hostListener = RawSocket::Listen(&hostPort);
  BCPeerAddress host;
  host.m_number = kJoiner;
  host.m_ip = host.m_realIp = kLoopback;
  host.m_port = host.m_connectPort = hostPort;
  host.m_protocolVersion = 4;
  ASSERT_GT(chat::JoinChatSession(nullptr, OwnSettings(), &host, hostPort, ""), 0);
  PeerEnd toHost(AwaitAccept(hostListener));
  AwaitFrame(toHost);
  AwaitFrame(toHost);
  Bytes reply = Reply(kJoiner, "Hank", hostPort, {});
  // The second port of the details: 40000, above what a signed word holds.
  size_t secondPortAt = 4 + 4 + 2 + 5 + 4 + 4 + 2 + 2 + 4 + 4 + 4 + 1;
  // The offset adds up to 40, counting 5 bytes for "Hank" and its NUL. 40000 is 0x9C40, sent as 40
  // 9C; read as a signed word it would be -25536.
  reply[secondPortAt] = 40000 & 0xFF;
  reply[secondPortAt + 1] = 40000 >> 8;
  toHost.Socket().SendFrame(reply);
  AwaitFrame(toHost);
  Await([&] { return Session()->Members().size() == 1; });
  EXPECT_EQ(Session()->Members().front()->GetAddress()->m_managerPort, 40000);
}

// A hello that is short, over its limits or contradicts itself ends that
// link; the room goes on.
TEST_F(ChatWindowPeers, AHostileJoinerIsRefusedAndTheRoomGoesOn) {
  struct Row {
    const char* name;
    std::function<void(PeerEnd&)> send;
  };
  // 100 letters and the NUL make the 101 bytes. The row's lambda holds this string by reference,
  // so it must be declared before the rows and outlive them.
  std::string longName(100, 'n');
  std::vector<Row> rows{
      {"a short hello", [](PeerEnd& e) { e.Socket().SendFrame({100, 0, 0}); }},
      {"a name of 101 bytes", [&](PeerEnd& e) { e.Socket().SendFrame(Hello(kJoiner, longName, 1)); }},
      {"the owner's own UIN", [](PeerEnd& e) { e.Socket().SendFrame(Hello(kOwnUin, "Me", 1)); }},
      {"a UIN other than the hello frame's",
       [](PeerEnd& e) {
         // The two messages are well formed on their own; it is the difference between their UINs,
         // 6000 and 6001, that ends the link.
         e.Socket().SendFrame(peertest::HelloFrame(kJoiner, 4, 1));
         e.Socket().SendFrame(Hello(kJoiner + 1, "Two", 1));
       }},
      {"details with a port beyond 65535",
       [](PeerEnd& e) {
         e.Socket().SendFrame(Hello(kJoiner, "Joe", 1));
         // The hello is acceptable here, so the refusal comes one step later, when the details
         // arrive.
         Bytes d = Details(70000);
         e.Socket().SendFrame(d);
       }},
      {"random bytes as a frame", [](PeerEnd& e) { e.Socket().SendFrame({9, 200, 13, 0, 255, 255, 1}); }},
  };
  int port = Host();
  // Mia joins first and stays throughout, so the size of 1 after each row means that she is still
  // in the room and the refused peer never entered.
  PeerEnd member = Join(port, kMember, "Mia");
  AwaitFrame(member);
  member.Socket().SendFrame(Details(4321));
  Await([&] { return Session()->Members().size() == 1; });
  for (const Row& row : rows) {
    PeerEnd hostile(RawSocket::Connect(port));
    row.send(hostile);
    Await([&] { return hostile.Socket().SeesClose(0); }, row.name);
    m_desktop.Pump();
    EXPECT_EQ(Session()->Members().size(), 1u) << row.name;
  }
  // A second hello from a member's UIN is refused too.
  PeerEnd again = Join(port, kMember, "Mia");
  Await([&] { return again.Socket().SeesClose(0); }, "a second hello");
  // The key is the next byte Mia receives, so her link still works and none of the refusals sent
  // her anything.
  Session()->TypeKey('z', 1);
  EXPECT_EQ(AwaitBytes(member, 1), (Bytes{'z'}));
}

TEST_F(ChatWindowPeers, AnOldJoinerGetsNoDetailsAndOldEntries) {
  int port = Host();
  PeerEnd first = Join(port, kMember, "Mia", 4444);
  AwaitFrame(first);
  first.Socket().SendFrame(Details(4444));
  Await([&] { return Session()->Members().size() == 1; });
  PeerEnd old(RawSocket::Connect(port));
  // The old peer sends no hello frame before this and no details afterwards, and still becomes a
  // member.
  old.Socket().SendFrame(Hello(kJoiner, "Old", 5555, 99, 1));
  Bytes reply = AwaitFrame(old);
  // 100, UIN, "Own", two colours, then one old entry: IP and big-endian port.
  ASSERT_EQ(reply.size(), 4u + 4 + 6 + 8 + 1 + 6);
  // The count follows the UINs, name and colours, at 4 + 4 + 6 + 8 = 22. The entry takes the next
  // six bytes, IP at 23 and port at 27; 4444 is 0x115C, so 11 comes before 5C.
  EXPECT_EQ(reply[22], 1);
  EXPECT_EQ(Get32(reply, 23), kLoopback);
  EXPECT_EQ((reply[27] << 8) | reply[28], 4444);
  Await([&] { return Session()->Members().size() == 2; }, "the old joiner's entry");
  // The font change goes out first on purpose: if it were sent to this peer, its code would arrive
  // ahead of the 'k'.
  Session()->SetFontHeight(20, 1);
  Session()->TypeKey('k', 1);
  EXPECT_EQ(AwaitBytes(old, 1), (Bytes{'k'})) << "no font codes to an old peer";
}

TEST_F(ChatWindowPeers, TwoRoomsAtOnceListenOnPortsOfTheirOwnOneAbove32767) {
  BCConnectionSettings* high = OwnSettings();
  // Confines the second room to ports 40000 to 40100, which puts it above 32767, while the first
  // room keeps the ordinary settings.
  high->m_firstFirewallPort = 40000;
  high->m_lastFirewallPort = 40100;
  int first = Host();
  int second = Host(high);
  EXPECT_NE(first, second);
  EXPECT_GE(second, 40000);
  EXPECT_LE(second, 40100);
  for (int port : {first, second}) {
    PeerEnd joiner = Join(port);
    AwaitFrame(joiner);
    joiner.Socket().SendFrame(Details(4321));
    // The session is found by its port, which ChatSessionPort gives in network order, hence the
    // htons. The same UIN may join both rooms, since each session keeps its own members.
    Await([&] {
      for (BCChatSession* s : ChatSessions())
        if (ChatSessionPort(s) == g_SocketApi.htons(static_cast<USHORT>(port)) && s->Members().size() == 1) return true;
      return false;
    }, "the joiner in each room");
    EXPECT_TRUE(FindChatNameByPort(g_SocketApi.htons(static_cast<USHORT>(port))));
  }
}

// A host's reply that is short, promises more entries than it holds, lists
// too many, or lists what nobody may connect to: the link ends or the entry
// is dropped; the window stays.
TEST_F(ChatWindowPeers, AHostileHostsListIsRefused) {
  struct Row {
    const char* name;
    // A function and not ready bytes, because both ports are known only after the listener is open
    // and the join has begun.
    std::function<Bytes(int hostPort, int ownPort)> reply;
    bool ends;
    size_t pending;  // what waits to be connected after it
  };
  std::vector<Row> rows{
      {"a count promising more entries than sent",
       [](int hp, int) {
         Bytes r = Reply(kJoiner, "Hank", hp, {{kMember, 5000}});
         // The count sits just before the single 29-byte entry, at size - 30. Claiming three
         // entries makes the list run past the end of the frame.
         r[r.size() - kEntrySize - 1] = 3;  // the count byte: three, with one entry
         return r;
       },
       true, 0},
      {"255 entries", [](int hp, int) { return Reply(kJoiner, "Hank", hp, std::vector<Entry>(255, Entry{kMember, 5000})); },
       true, 0},
      {"an entry at 0.0.0.0",
       [](int hp, int) {
         Bytes r = Reply(kJoiner, "Hank", hp, {{kMember, 5000}});
         std::memset(&r[r.size() - kEntrySize + kEntryIp], 0, 4);
         return r;
       },
       false, 0},
      {"an entry at this client's own port", [](int hp, int own) { return Reply(kJoiner, "Hank", hp, {{kMember, own}}); },
       false, 0},
      {"an entry with this owner's UIN", [](int hp, int) { return Reply(kJoiner, "Hank", hp, {{kOwnUin, 5000}}); }, false,
       0},
      {"a reply from another user than the one asked", [](int hp, int) { return Reply(kJoiner + 1, "Who", hp, {}); },
       true, 0},
  };
  for (const Row& row : rows) {
    // Each row has a listener and a session of its own, and the window is closed at the end, so no
    // row inherits members or pending entries.
    int hostPort = 0;
    RawSocket listener = RawSocket::Listen(&hostPort);
    BCPeerAddress host;
    host.m_number = kJoiner;
    host.m_ip = host.m_realIp = kLoopback;
    host.m_port = host.m_connectPort = hostPort;
    host.m_protocolVersion = 4;
    int own = chat::JoinChatSession(nullptr, OwnSettings(), &host, hostPort, "");
    ASSERT_GT(own, 0) << row.name;
    BCChatSession* session = Session();
    PeerEnd toHost(AwaitAccept(listener));
    AwaitFrame(toHost);
    AwaitFrame(toHost);
    toHost.Socket().SendFrame(row.reply(hostPort, g_SocketApi.ntohs(static_cast<USHORT>(own))));
    if (row.ends) {
      Await([&] { return toHost.Socket().SeesClose(0); }, row.name);
    } else {
      // Where just the entry is bad, the host itself still becomes a member; the link stays and
      // the entry is dropped.
      Await([&] { return session->Members().size() == 1; }, row.name);
    }
    m_desktop.Pump();
    // Pending is empty in each row: a refused entry is not queued, and an ended link leaves
    // nothing waiting.
    EXPECT_EQ(session->Pending().size(), row.pending) << row.name;
    ASSERT_TRUE(ChatWindowOf(session)) << row.name << ": the window stays";
    ::SendMessage(session->GetWindow(), WM_CLOSE, 0, 0);
    m_desktop.Pump();
  }
}

// "Place" is taken only when it fits the screen; else the window stays
// at 10, 10.
TEST_F(ChatWindowPeers, APlaceBeyondTheScreenIsIgnored) {
  struct Row {
    RECT place;
    POINT expected;
  };
  int width = GetSystemMetrics(SM_CXSCREEN);
  // The first rectangle fits. The second runs 400 pixels past the right edge and the third is 10
  // wider than the screen. Both are built from the measured width, so they miss on a screen of any
  // size.
  for (Row r : {Row{{100, 120, 600, 520}, {100, 120}}, Row{{width - 100, 10, width + 400, 410}, {10, 10}},
                Row{{0, 0, width + 10, 300}, {10, 10}}}) {
    // Written before Host, because the saved place is applied when the window is created.
    RegWriteRectAt(HKEY_CURRENT_USER, "", "ZEL Chat", "Place", r.place.left, r.place.top, r.place.right,
                   r.place.bottom);
    Host();
    RECT at{};
    ::GetWindowRect(Session()->GetWindow(), &at);
    // The refused rows start at left values other than 10, so a window at 10 cannot have taken its
    // place from them.
    EXPECT_EQ(at.left, r.expected.x) << r.place.left;
    EXPECT_EQ(at.top, r.expected.y) << r.place.left;
    ::SendMessage(Session()->GetWindow(), WM_CLOSE, 0, 0);
    // Lets the close finish, so that Session() in the next round is the new room.
    m_desktop.Pump();
  }
}

}  // namespace
