// Incoming user events and requests as decision tables: who sent it, the
// owner's status and options, the road it came by -> queued or not, urgent,
// the answer its sender got, the sound played, the record made for him.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCIncomingEvents.h"
#include "core/BCIncomingRequests.h"
#include "core/BCPeerSide.h"
#include "core/CoreFixture.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCExternalApp.h"
#include "data/BCExternalLaunch.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnections.h"
#include "platform/afx/AfxWnd.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinSound.h"
#include "support/ScopedOps.h"

namespace {

using coretest::CoreFixture;

constexpr DWORD kOwner = 5000;
constexpr DWORD kFriend = 6001;
constexpr DWORD kStranger = 6002;
constexpr DWORD kIgnored = 6003;

// SetUp gives each of these a sound file named after it, so the recorder can turn a played file
// back into the name the tables expect.
const char* const kSoundNames[] = {"ZELMessage", "ZELURL",   "ZELChat",   "ZELFile",   "ZELExternal",
                                   "ZELContact", "ZELPhone", "ZELPIN",    "ZELNotify", "ZELSystem",
                                   "ZELBroadcast", "ZELEMail"};

// An answer the sockets side was handed: to whom, the packet command, the
// event type, text and status of the common part.
struct Reply {
  DWORD to;
  WORD command;
  int type;
  std::string text;
  DWORD status;
};

// A real window that stands in for the sockets side. It has to exist before SetUp, which gives its
// handle to g_PeerConnections, and it takes over every packet sent to it.
class ReplySink : public CWnd {
 public:
  ReplySink() { CreateEx(0, nullptr, "Sockets", 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~ReplySink() override { DestroyWindow(); }
  std::vector<Reply> replies;

 protected:
  LRESULT WindowProc(UINT message, WPARAM code, LPARAM lParam) override {
    if (message != WM_PEER_REQUEST) return CWnd::WindowProc(message, code, lParam);
    // A cancel, or a request without a packet, is swallowed without being recorded. There is
    // nothing to free in that case.
    if (code == PEER_REQ_CANCEL || !lParam) return 0;
    auto* packet = reinterpret_cast<BCPeerPacket*>(lParam);
    // The packet was just written, so its position is at the end. Going back to the start lets the
    // fields be read in the order they were put in.
    packet->Seek(0);
    Reply reply{packet->m_peerUin, packet->m_command, 0, {}, 0};
    packet->ReadInt();
    // The cast through WORD keeps a type with its top bit set positive, where a plain short would
    // turn it negative.
    reply.type = static_cast<WORD>(packet->ReadShort());
    char* text = packet->ReadString(0);
    reply.text = text ? text : "";
    // The string read from the packet is a heap copy, so it is freed here once it is held in the
    // reply.
    free(text);
    // Skips the three numbers and the byte that stand between the text and the status. The layout
    // is the one Event writes for a direct packet, with the status in the place of the flags.
    packet->ReadInt(), packet->ReadInt(), packet->ReadInt(), packet->ReadByte();
    reply.status = static_cast<DWORD>(packet->ReadInt());
    replies.push_back(reply);
    // The message carries ownership of the packet, so this is where each answer is freed. The
    // sender must not touch it after handing it over.
    delete packet;
    return 0;
  }
};

// What a test can set about the sender, the owner and the event.
struct Sender {
  // An unknown sender has no record at all, and an ignored one only an ignore copy. MakeSender
  // returns a contact for the listed kind alone.
  enum Who { kListed, kUnknown, kIgnoredUser } who = kListed;
  int acceptInAway = 0, acceptInNa = 0, acceptInOccupied = 0, acceptInDnd = 0, awayToUser = 0;
  int listKind = KIND_LISTED_ONLINE;
};

// How an event travels: through the server by default, or directly from the peer. Version, flags
// and the claimed number are what the tables vary to get different answers.
struct Road {
  int direct = 0;
  WORD version = 2;
  DWORD flags = EVF_NORMAL;
  int multi = 0;
  DWORD claimedNumber = 0;  // a direct packet's event number, when not its connection's
};

// Drives OnIncomingEvent with packets built by hand and collects the three visible results: the
// event on a queue, the answers in m_sockets and the sounds in s_sounds. All three keep growing,
// so tests with several cases clear the lists they compare.
class IncomingFixture : public CoreFixture {
 public:
  void SetUp() override {
    CoreFixture::SetUp();
    MakeOwner(kOwner);
    SetConnected(true);
    g_PeerConnections = new BCPeerConnections;
    // Sends every answer to the sink's window, which is how the tests get to read it.
    g_PeerConnections->SetWindow(m_sockets.m_hWnd);
    BCOwner* owner = g_CurrentOwner;
    // The order matters, since the slot picks the text: 0 away, 1 not available, 2 occupied, 3 do
    // not disturb and 4 free for chat. The expected answers in the tables depend on it.
    const char* replies[] = {"away text", "na text", "occupied text", "dnd text", "chat text"};
    for (int i = 0; i < 5; ++i) ReplaceString(&owner->m_replyInUse[i], StrDupOrNull(replies[i]));
    // Every event sound has a file, so that silence means muted.
    for (const char* name : kSoundNames) {
      BCRegKey key;
      std::string path = std::string("AppEvents\\Schemes\\Apps\\ZEL\\") + name + "\\.current";
      ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, path.c_str()));
      // A null name writes the default value of the key, which is where the sound scheme keeps the
      // file of an event.
      key.WriteString(nullptr, (std::string(name) + ".wav").c_str());
    }
    s_sounds.clear();
    platform::SetSoundRecorder([](const char* sound, DWORD, const void*, std::size_t) {
      // Drops the last four characters, so "ZELURL.wav" is recorded as "ZELURL". A null sound is
      // skipped rather than recorded.
      if (sound) s_sounds.push_back(std::string(sound).substr(0, std::strlen(sound) - 4));
    });
    g_ScreenSaver = 0;
  }
  void TearDown() override {
    platform::SetSoundRecorder(nullptr);
    // Answers still in the message queue hold packets that the sink frees, so they are delivered
    // before the connections object goes.
    Pump();
    delete g_PeerConnections;
    g_PeerConnections = nullptr;
    CoreFixture::TearDown();
  }

  BCContact* MakeSender(DWORD uin, const Sender& s) {
    if (s.who == Sender::kUnknown) return nullptr;
    if (s.who == Sender::kIgnoredUser) {
      // Saves only an ignore copy and gives back null, so an ignored user is not in the contact
      // list and FindContact does not find him.
      BCContact copy(KIND_IGNORE_COPY, uin);
      SaveContact(&copy, 1);
      return nullptr;
    }
    BCContact* c = AddListed(uin, s.listKind, "Friend");
    c->m_acceptInAway = s.acceptInAway, c->m_acceptInNa = s.acceptInNa;
    c->m_acceptInOccupied = s.acceptInOccupied, c->m_acceptInDnd = s.acceptInDnd;
    c->m_awayToUser = s.awayToUser;
    return c;
  }

  // The common part of an event: through the server the number, type word
  // and text; directly also the sender's address, flags and request id.
  static std::unique_ptr<BCPacket> Event(DWORD from, int type, const char* text, const Road& road) {
    // Direct events arrive under packet command 2030, those through the server under 260. The
    // caller keeps the packet, since OnIncomingEvent is only lent a pointer.
    auto packet = std::make_unique<BCPacket>(road.direct ? 2030 : 260, 0);
    packet->m_uin = from;
    packet->m_version = road.version;
    // The packet's m_uin says which connection it came over, and this field says whom the event
    // claims to be from. They differ only when a test sets claimedNumber.
    packet->WriteInt(static_cast<std::int32_t>(road.claimedNumber ? road.claimedNumber : from));
    // The top bit of the type word marks an event sent to several people at once, so the type
    // itself has to fit in the lower 15 bits.
    packet->WriteShort(static_cast<std::int16_t>(type | (road.multi ? 0x8000 : 0)));
    packet->WriteString(text);
    if (road.direct) {
      // The fields only a direct event has. Both addresses are the loopback address with its first
      // byte lowest, followed by a port, a byte and the flags.
      packet->WriteInt(0x0100007F), packet->WriteInt(0x0100007F), packet->WriteInt(4100);
      packet->WriteByte(4);
      packet->WriteInt(static_cast<std::int32_t>(road.flags));
    }
    return packet;
  }
  static std::unique_ptr<BCPacket> EventFor(DWORD from, int type, const char* text, const Road& road) {
    return Event(from, type, text, road);
  }
  static std::unique_ptr<BCPacket> Message(DWORD from, int type, const char* text, const Road& road) {
    auto packet = Event(from, type, text, road);
    // A direct message ends with its request id. Without it the event does not read, which is the
    // case of the row direct-without-request-id.
    if (road.direct) packet->WriteInt(-7);
    return packet;
  }

  int Deliver(BCPacket* packet, int direct) {
    // The return value says little about the event's fate: refused and dropped events also give 1
    // in the tables. The pump lets the answers reach the sink before the test looks.
    int kept = OnIncomingEvent(packet, direct);
    Pump();
    return kept;
  }

  // Returns a copy of everything received since the list was last cleared, so a later clear does
  // not change what a test already holds.
  std::vector<Reply> Replies() {
    Pump();
    return m_sockets.replies;
  }

  static BCEventRecord* FirstUnread(DWORD uin) {
    // The owner is taken from g_CurrentOwner instead of being looked up as a contact. A user
    // without a record gives null, the same as one with nothing unread.
    BCContact* c = uin == kOwner ? g_CurrentOwner : FindContact(uin);
    return c ? c->GetFirstUnreadEvent() : nullptr;
  }

  // As a member it is made before SetUp and destroyed after TearDown, so its window is there for
  // every pump in between.
  ReplySink m_sockets;

 public:
  // Static because the sound recorder is a lambda without captures. SetUp empties it for each
  // test.
  static std::vector<std::string> s_sounds;
};

std::vector<std::string> IncomingFixture::s_sounds;

// ---- messages, URLs and contact lists -------------------------------------------

struct MessageRow {
  // More than a label: the test body searches it for "only-listed", "multi", "scope1" and
  // "sounds-off" and sets the owner's options accordingly. Renaming a row can therefore change
  // what it tests.
  const char* name;
  Sender sender;
  DWORD ownerStatus;
  Road road;
  int type;
  bool queued;
  bool urgent;
  // An empty string is not the same as null here: it expects one answer that carries no text,
  // which is how a plain acknowledgement looks.
  const char* answer;  // null: no answer
  DWORD status;
  const char* sound;   // null: silent
  int recordKind;      // the sender's list kind afterwards, -1 none
};

Sender Listed() { return {}; }
Sender Unknown() { Sender s; s.who = Sender::kUnknown; return s; }
Sender Ignored() { Sender s; s.who = Sender::kIgnoredUser; return s; }
// Takes a pointer to one of the sender's int fields and sets it to 1, so With(&Sender::acceptInNa)
// is a listed friend whose messages are taken while the owner is not available.
Sender With(int Sender::*field) { Sender s; s.*field = 1; return s; }
Road Server() { return {}; }
// The defaults give a version 2 peer with a normal event. Rows name a version or flags only where
// the answer depends on them.
Road Direct(WORD version = 2, DWORD flags = EVF_NORMAL) { Road r; r.direct = 1, r.version = version, r.flags = flags; return r; }
Road Multi(int direct) { Road r = direct ? Direct() : Server(); r.multi = 1; return r; }

class MessageTable : public IncomingFixture, public ::testing::WithParamInterface<MessageRow> {};

TEST_P(MessageTable, QueuesAnswersAndSounds) {
  const MessageRow& row = GetParam();
  BCOwner* owner = g_CurrentOwner;
  owner->m_statusFlags = row.ownerStatus;
  if (std::strstr(row.name, "only-listed")) owner->m_acceptOnlyFromList = 1;
  // Refusal of messages to several people has two scopes. With 0 even a listed friend is refused;
  // with 1 he gets through and only unknown senders are refused.
  if (std::strstr(row.name, "multi")) owner->m_refuseMultiRecipient = 1, owner->m_refusalScope = std::strstr(row.name, "scope1") ? 1 : 0;
  if (std::strstr(row.name, "sounds-off")) owner->m_allOptions &= ~4;
  MakeSender(kFriend, row.sender);
  auto packet = Message(kFriend, row.type, "hello", row.road);
  // Every row expects 1, queued or refused, so the checks that follow are what tells the outcomes
  // apart.
  EXPECT_EQ(Deliver(packet.get(), row.road.direct), 1);
  BCEventRecord* queued = FirstUnread(kFriend);
  EXPECT_EQ(queued != nullptr, row.queued);
  if (queued) {
    EXPECT_EQ(queued->m_kind, row.type);
    // Of all the rows, only the one where the friend may reach an occupied owner expects an urgent
    // event.
    EXPECT_EQ(queued->IsUrgent(), row.urgent);
  }
  auto replies = Replies();
  if (row.answer) {
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].to, kFriend);
    EXPECT_EQ(replies[0].type, row.type);
    EXPECT_EQ(replies[0].text, row.answer);
    EXPECT_EQ(replies[0].status, row.status);
  } else {
    EXPECT_TRUE(replies.empty());
  }
  // Comparing with a list of at most one name catches a sound played twice as well as a wrong or
  // missing one.
  std::vector<std::string> expected;
  if (row.sound) expected.push_back(row.sound);
  EXPECT_EQ(s_sounds, expected);
  // A refused stranger must leave no record behind, which shows here as -1. A stranger who was let
  // in has got one, of kind 1 or, for a random partner, 7.
  BCContact* record = FindContact(kFriend);
  EXPECT_EQ(record ? record->GetListKind() : -1, row.recordKind);
}

// The kind a listed sender starts with, so a row ending in it expects his record to be left as it
// was.
constexpr int L = KIND_LISTED_ONLINE;

// Rows differ from a neighbour in as little as possible. While the owner is occupied, a version 2
// friend is refused with status 9, a version 1 friend is queued with status 4, and one with the
// queue-only flag is queued silently with status 0. While he is not available, version 3 is told
// 14 and version 2 is told 4.
const MessageRow kMessageRows[] = {
    {"listed-server", Listed(), 0, Server(), EVT_MESSAGE, true, false, nullptr, 0, "ZELMessage", L},
    {"unknown-server-gets-kind-1", Unknown(), 0, Server(), EVT_MESSAGE, true, false, nullptr, 0, "ZELMessage", 1},
    {"unknown-random-partner-gets-kind-7", Unknown(), 0, Direct(2, EVF_NORMAL | 0x04000000), EVT_MESSAGE, true, false,
     "", 0, "ZELMessage", 7},
    {"unknown-only-listed-direct", Unknown(), 0, Direct(), EVT_MESSAGE, false, false, "", 0, nullptr, -1},
    {"ignored-server", Ignored(), 0, Server(), EVT_MESSAGE, false, false, nullptr, 0, nullptr, -1},
    {"ignored-direct-plain-ack", Ignored(), 0, Direct(), EVT_MESSAGE, false, false, "", 0, nullptr, -1},
    {"listed-direct-online", Listed(), 0, Direct(), EVT_MESSAGE, true, false, "", 0, "ZELMessage", L},
    {"owner-away", Listed(), STATUS_AWAY, Direct(), EVT_MESSAGE, true, false, "away text", 4, nullptr, L},
    {"owner-away-accept-in-away", With(&Sender::acceptInAway), STATUS_AWAY, Direct(), EVT_MESSAGE, true, false, "", 0,
     "ZELMessage", L},
    {"away-to-user", With(&Sender::awayToUser), 0, Direct(), EVT_MESSAGE, true, false, "away text", 4, "ZELMessage", L},
    {"owner-occupied-v2-refused", Listed(), STATUS_OCCUPIED, Direct(), EVT_MESSAGE, false, false, "occupied text", 9,
     nullptr, L},
    {"owner-occupied-accept-in-occupied", With(&Sender::acceptInOccupied), STATUS_OCCUPIED, Direct(), EVT_MESSAGE, true,
     true, "", 0, "ZELMessage", L},
    {"owner-occupied-v1-queued", Listed(), STATUS_OCCUPIED, Direct(1, 0), EVT_MESSAGE, true, false, "occupied text", 4,
     nullptr, L},
    {"owner-occupied-queue-only", Listed(), STATUS_OCCUPIED, Direct(2, EVF_QUEUE_ONLY), EVT_MESSAGE, true, false, "",
     0, nullptr, L},
    {"owner-dnd-v2-refused", Listed(), STATUS_DND, Direct(), EVT_MESSAGE, false, false, "dnd text", 10, nullptr, L},
    {"owner-na-v3", Listed(), STATUS_NA, Direct(3), EVT_MESSAGE, true, false, "na text", 14, nullptr, L},
    {"owner-na-v2", Listed(), STATUS_NA, Direct(2), EVT_MESSAGE, true, false, "na text", 4, nullptr, L},
    {"owner-na-accept-in-na-sounds-off", With(&Sender::acceptInNa), STATUS_NA, Server(), EVT_MESSAGE, true, false,
     nullptr, 0, "ZELMessage", L},
    {"multi-scope0-refused", Listed(), 0, Multi(0), EVT_MESSAGE, false, false, nullptr, 0, nullptr, L},
    {"multi-scope1-listed-taken", Listed(), 0, Multi(0), EVT_MESSAGE, true, false, nullptr, 0, "ZELMessage", L},
    {"multi-scope1-unknown-refused", Unknown(), 0, Multi(1), EVT_MESSAGE, false, false, "", 0, nullptr, -1},
    {"url-listed-server", Listed(), 0, Server(), EVT_URL, true, false, nullptr, 0, "ZELURL", L},
    {"contacts-direct", Listed(), 0, Direct(), EVT_CONTACTS, true, false, "", 0, "ZELContact", L},
    {"broadcast-from-listed", Listed(), 0, Server(), EVT_BROADCAST, true, false, nullptr, 0, "ZELBroadcast", L},
};

INSTANTIATE_TEST_SUITE_P(Rows, MessageTable, ::testing::ValuesIn(kMessageRows),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // Test names may hold only letters, digits and underscores, so the
                           // dashes are replaced. Two rows must not end up with the same name.
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// ---- the owner's notices, sender checks and bad input -----------------------------------------

int CountUnread(const BCContact* c, int kind) {
  int n = 0;
  // A contact without a list counts as 0. Each comparison adds 1 or 0 to the total.
  for (int i = 0; c->m_unreadEvents && i < c->m_unreadEvents->GetCount(); ++i)
    n += static_cast<BCEventRecord*>(c->m_unreadEvents->GetAt(i))->m_kind == kind;
  return n;
}

// Gives null for a missing contact, a missing list and an empty one alike, so a test can use it to
// show that nothing was filed.
BCEventRecord* LastStored(BCContact* c) {
  if (!c || !c->m_storedEvents || !c->m_storedEvents->GetCount()) return nullptr;
  return static_cast<BCEventRecord*>(c->m_storedEvents->GetAt(c->m_storedEvents->GetCount() - 1));
}

TEST_F(IncomingFixture, ServerNoticesReachTheOwnerButNeverFromAPeer) {
  struct Case {
    int type;
    const char* sound;
  };
  // Each type is sent twice, first over a direct connection and then through the server. Since the
  // direct one must leave count and sounds untouched, the 1 found afterwards can come only from
  // the server's.
  for (Case c : {Case{EVT_AUTH_REQUEST, "ZELSystem"}, Case{EVT_SYSTEM_MESSAGE, "ZELSystem"},
                 Case{EVT_ASKED_TO_BE_ADDED, "ZELSystem"}, Case{EVT_ADDED_YOU, "ZELSystem"},
                 Case{EVT_BROADCAST, "ZELBroadcast"}}) {
    SCOPED_TRACE(c.type);
    s_sounds.clear();
    auto direct = Message(1, c.type, "notice", Direct());
    Deliver(direct.get(), 1);
    EXPECT_EQ(CountUnread(g_CurrentOwner, c.type), 0);
    EXPECT_TRUE(s_sounds.empty());
    auto server = Message(1, c.type, "notice", Server());
    Deliver(server.get(), 0);
    // Queued on the owner himself, so the owner's queue opens it.
    EXPECT_EQ(CountUnread(g_CurrentOwner, c.type), 1);
    EXPECT_EQ(s_sounds, std::vector<std::string>{c.sound});
    // Number 1 is the server's own, and a notice from it must not create a contact with that
    // number.
    EXPECT_EQ(FindContact(1), nullptr);
  }
  EXPECT_TRUE(Replies().empty());
}

TEST_F(IncomingFixture, ResendOwnerInfoOnlyThroughTheServer) {
  // Starts at 3 so that the change to 1 can be seen. The direct request must leave it at 3 and
  // send no command 1190.
  g_CurrentOwner->m_registrationState = 3;
  auto direct = Message(1, EVT_RESEND_OWNER_INFO, "", Direct());
  Deliver(direct.get(), 1);
  EXPECT_EQ(g_CurrentOwner->m_registrationState, 3);
  EXPECT_TRUE(Commands(1190).empty());
  auto server = Message(1, EVT_RESEND_OWNER_INFO, "", Server());
  Deliver(server.get(), 0);
  EXPECT_EQ(g_CurrentOwner->m_registrationState, 1);
  EXPECT_EQ(Commands(1190).size(), 1u);
}

TEST_F(IncomingFixture, APeerSpeaksOnlyForItsOwnConnection) {
  MakeSender(kFriend, Listed());
  // Both numbers are listed, so the message is not lost for want of a record. It is dropped
  // because connection and claimed number differ, and without any answer, unlike a message that is
  // refused.
  MakeSender(kStranger, Listed());
  Road road = Direct();
  road.claimedNumber = kStranger;
  auto packet = Message(kFriend, EVT_MESSAGE, "forged", road);
  Deliver(packet.get(), 1);
  EXPECT_EQ(FirstUnread(kFriend), nullptr);
  EXPECT_EQ(FirstUnread(kStranger), nullptr);
  EXPECT_TRUE(Replies().empty());
  EXPECT_TRUE(s_sounds.empty());
}

// An event that does not read, or of a type nobody handles, is dropped: no
// answer, no sound, no record for its sender, nothing queued or kept, from a
// stranger as from a listed friend, directly as through the server.
struct BadInputRow {
  const char* name;
  int direct;
  // Builds the packet anew for each sender, since the test sends every row twice. It is a plain
  // function pointer, so the lambdas in the table cannot capture anything.
  std::unique_ptr<BCPacket> (*make)(DWORD from);
};

// Makes a packet whose body is exactly these bytes, for events that the ordinary builders could
// not leave unfinished. With no bytes the body stays empty.
std::unique_ptr<BCPacket> Bytes(DWORD from, int direct, const std::vector<BYTE>& bytes) {
  auto packet = std::make_unique<BCPacket>(direct ? 2030 : 260, 0);
  packet->m_uin = from;
  if (!bytes.empty()) packet->WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
  return packet;
}
std::vector<BYTE> Head(DWORD from, int type) {
  std::vector<BYTE> b;
  // Writes the number with its lowest byte first, so 6002, or 0x1772, becomes 72 17 00 00. Two
  // bytes of type follow, which makes the head 6 bytes long.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(from >> (8 * i)));
  b.push_back(static_cast<BYTE>(type)), b.push_back(static_cast<BYTE>(type >> 8));
  return b;
}
std::vector<BYTE> WithText(std::vector<BYTE> b, WORD length, const char* bytes) {
  // The length is written as given and not compared with the bytes, so it can promise 50 where 3
  // follow. No closing zero is added either, which lets a text of the right length lack its end.
  b.push_back(static_cast<BYTE>(length)), b.push_back(static_cast<BYTE>(length >> 8));
  b.insert(b.end(), bytes, bytes + std::strlen(bytes));
  return b;
}

class BadInputTable : public IncomingFixture, public ::testing::WithParamInterface<BadInputRow> {
 public:
  // A complete event, used where the type or the text itself is what must be turned down.
  static std::unique_ptr<BCPacket> Msg(DWORD from, int type, const char* text, int direct) {
    return Message(from, type, text, direct ? Direct() : Server());
  }
  // Stops after the common part, so whatever a message or request should carry behind it is
  // missing.
  static std::unique_ptr<BCPacket> Evt(DWORD from, int type, const char* text, int direct) {
    return Event(from, type, text, direct ? Direct() : Server());
  }
};

// One character on either side of the limit: 511 still reads, as TheLongestTextStillReads shows,
// and 512 is dropped.
const std::string kLongest(511, 'x'), kOverLong(512, 'x');

// The first rows cut the event at each place it could end: before the number, after its 4 bytes,
// in the middle of the type and before the text. Later ones have a text that is too long, missing
// fields or a type nobody handles. The last adds the mark for several recipients, which must not
// hide the unknown type below it.
const BadInputRow kBadInputRows[] = {
    {"empty-direct", 1, [](DWORD f) { return Bytes(f, 1, {}); }},
    {"empty-server", 0, [](DWORD f) { return Bytes(f, 0, {}); }},
    {"number-only-direct", 1, [](DWORD f) { auto h = Head(f, 1); h.resize(4); return Bytes(f, 1, h); }},
    {"cut-in-the-type", 0, [](DWORD f) { auto h = Head(f, 1); h.resize(5); return Bytes(f, 0, h); }},
    {"no-text-server", 0, [](DWORD f) { return Bytes(f, 0, Head(f, EVT_MESSAGE)); }},
    {"text-longer-than-the-packet", 0, [](DWORD f) { return Bytes(f, 0, WithText(Head(f, 1), 50, "abc")); }},
    {"text-without-its-end", 1, [](DWORD f) { return Bytes(f, 1, WithText(Head(f, 1), 4, "abcd")); }},
    {"over-long-text-direct", 1, [](DWORD f) { return BadInputTable::Msg(f, EVT_MESSAGE, kOverLong.c_str(), 1); }},
    {"over-long-text-server", 0, [](DWORD f) { return BadInputTable::Msg(f, EVT_MESSAGE, kOverLong.c_str(), 0); }},
    {"over-long-url-server", 0, [](DWORD f) { return BadInputTable::Msg(f, EVT_URL, kOverLong.c_str(), 0); }},
    {"direct-without-request-id", 1, [](DWORD f) { return BadInputTable::Evt(f, EVT_MESSAGE, "hi", 1); }},
    {"chat-request-without-room-port-or-id", 1, [](DWORD f) { return BadInputTable::Evt(f, EVT_CHAT_REQUEST, "chat?", 1); }},
    {"file-request-without-its-fields", 0, [](DWORD f) { return BadInputTable::Evt(f, EVT_FILE_REQUEST, "file?", 0); }},
    {"unknown-16-direct", 1, [](DWORD f) { return BadInputTable::Msg(f, 16, "what", 1); }},
    {"unknown-17-server", 0, [](DWORD f) { return BadInputTable::Msg(f, 17, "what", 0); }},
    {"unknown-18-server", 0, [](DWORD f) { return BadInputTable::Msg(f, 18, "what", 0); }},
    {"reminder-type-direct", 1, [](DWORD f) { return BadInputTable::Msg(f, EVT_REMINDER, "what", 1); }},
    {"reminder-type-server", 0, [](DWORD f) { return BadInputTable::Msg(f, EVT_REMINDER, "what", 0); }},
    {"unknown-1005", 1, [](DWORD f) { return BadInputTable::Msg(f, 1005, "what", 1); }},
    {"unknown-1007", 0, [](DWORD f) { return BadInputTable::Msg(f, 1007, "what", 0); }},
    {"unknown-highest", 0, [](DWORD f) { return BadInputTable::Msg(f, 0x7FFF, "what", 0); }},
    {"unknown-with-the-multi-mark", 0, [](DWORD f) { return BadInputTable::Msg(f, 0x8000 | 16, "what", 0); }},
};

TEST_P(BadInputTable, IsDroppedUnanswered) {
  const BadInputRow& row = GetParam();
  // The stranger goes first, and the friend is listed only for his own round. The stranger must
  // still have no record after both rounds.
  for (DWORD from : {kStranger, kFriend}) {
    SCOPED_TRACE(from);
    if (from == kFriend) MakeSender(kFriend, Listed());
    auto packet = row.make(from);
    // A dropped event gives 1 like one that was taken, so the checks that follow are what shows
    // the drop.
    EXPECT_EQ(Deliver(packet.get(), row.direct), 1);
    EXPECT_EQ(FindContact(kStranger), nullptr);
    if (from == kFriend) {
      EXPECT_EQ(FirstUnread(kFriend), nullptr);
    }
    EXPECT_EQ(FirstUnread(kOwner), nullptr);
    EXPECT_EQ(g_PendingEvents.GetCount(), 0);
    // Null, not merely empty: the list is made when an event is first saved, so nothing was saved
    // even for a moment and left behind.
    EXPECT_EQ(g_SavedUnreadEvents, nullptr);
    EXPECT_TRUE(Replies().empty());
    EXPECT_TRUE(s_sounds.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInputTable, ::testing::ValuesIn(kBadInputRows), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
});

// The longest text an event may hold still reads: the row above it is the
// limit, not a shortcut.
TEST_F(IncomingFixture, TheLongestTextStillReads) {
  MakeSender(kFriend, Listed());
  auto server = Message(kFriend, EVT_MESSAGE, kLongest.c_str(), Server());
  Deliver(server.get(), 0);
  ASSERT_NE(FirstUnread(kFriend), nullptr);
  // The full length shows that the text was read whole and not cut to fit.
  EXPECT_EQ(std::strlen(FirstUnread(kFriend)->m_text), 511u);
}

TEST_F(IncomingFixture, StatusTextRequestsAreAnsweredAtOnceButNotToIgnoredUsers) {
  MakeSender(kFriend, Listed());
  // The answer for a free-for-chat owner names his room, so the room needs a name before the
  // requests are sent.
  ReplaceString(&g_CurrentOwner->m_chatRoomName, StrDupOrNull("Lounge"));
  struct Case {
    int type;
    std::string text;
    DWORD status;
  };
  // Each request is answered with its own text, whatever the owner's status is, which here is
  // never set. The last text is put together from the room name, the number of people in it and
  // the owner's chat text.
  const Case cases[] = {
      {EVT_AWAY_MESSAGE_REQUEST, "away text", 4},
      {EVT_OCCUPIED_MESSAGE_REQUEST, "occupied text", 11},
      {EVT_NA_MESSAGE_REQUEST, "na text", 14},
      {EVT_DND_MESSAGE_REQUEST, "dnd text", 15},
      {EVT_FFC_MESSAGE_REQUEST,
       "My Chat-Room name is: Lounge\r\nThere are 0 people chatting in it now.\r\nChat Room Message:\r\nchat text", 0},
  };
  for (const Case& c : cases) {
    auto packet = Message(kFriend, c.type, "", Direct());
    Deliver(packet.get(), 1);
  }
  // All five requests were sent before this, so the answers are matched by position and must come
  // in the order of the requests.
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(replies[i].type, cases[i].type);
    EXPECT_EQ(replies[i].text, cases[i].text);
    EXPECT_EQ(replies[i].status, cases[i].status);
  }
  MakeSender(kIgnored, Ignored());
  // Six more requests, and the total stays at 5. An ignored user gets no answer at all here, while
  // his direct message is still acknowledged with an empty text.
  for (int type : {1000, 1001, 1002, 1003, 1004, 1006}) {
    auto packet = Message(kIgnored, type, "", Direct());
    Deliver(packet.get(), 1);
  }
  EXPECT_EQ(Replies().size(), 5u);
}

TEST_F(IncomingFixture, IdentityRequestIsAnsweredOnlyDirectly) {
  ReplaceString(&g_CurrentOwner->m_randomName, StrDupOrNull("Wanderer"));
  ReplaceString(&g_CurrentOwner->m_randomComment, StrDupOrNull("likes tea"));
  // The sender is not listed in either case. Through the server he gets nothing, and directly he
  // gets the owner's random-chat name and comment with a 0xFE byte between them.
  auto server = Message(kStranger, EVT_INFO_REQUEST, "", Server());
  Deliver(server.get(), 0);
  EXPECT_TRUE(Replies().empty());
  auto direct = Message(kStranger, EVT_INFO_REQUEST, "", Direct());
  Deliver(direct.get(), 1);
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].type, EVT_INFO_REQUEST);
  EXPECT_EQ(replies[0].text, "Wanderer\xFElikes tea");
  EXPECT_EQ(replies[0].status, 0u);
}

TEST_F(IncomingFixture, PagerAndMailMessagesGoToTheirPseudoContacts) {
  auto pager = Message(1, EVT_PAGER_MESSAGE, "paged", Server());
  auto mail = Message(1, EVT_POSTRUNE_MESSAGE, "mailed", Server());
  Deliver(pager.get(), 0);
  Deliver(mail.get(), 0);
  // Both messages came from number 1 but are kept under fixed numbers: pager messages under 11 and
  // mail messages under 12. The contacts are made on arrival, as none existed before.
  for (DWORD uin : {11u, 12u}) {
    BCContact* pseudo = FindContact(uin);
    ASSERT_NE(pseudo, nullptr);
    EXPECT_EQ(pseudo->GetListKind(), KIND_WEB_MESSAGE);
    EXPECT_NE(pseudo->GetFirstUnreadEvent(), nullptr);
  }
  EXPECT_STREQ(FindContact(11)->GetDisplayName(), "Pager");
  EXPECT_EQ(s_sounds, (std::vector<std::string>{"ZELMessage", "ZELMessage"}));
  g_CurrentOwner->m_refusePager = 1;
  auto again = Message(1, EVT_PAGER_MESSAGE, "paged again", Server());
  Deliver(again.get(), 0);
  // Still only the first message: once pager messages are refused, the second leaves no event on
  // the existing contact.
  EXPECT_EQ(FindContact(11)->m_unreadEvents->GetCount(), 1);
}

TEST_F(IncomingFixture, MailNoticeIsQueuedOnTheOwner) {
  // Comes from number 1 like a pager message, but waits with the owner himself instead of under a
  // contact of its own.
  auto notice = Message(1, EVT_EMAIL_NOTICE, "2 new", Server());
  Deliver(notice.get(), 0);
  ASSERT_NE(FirstUnread(kOwner), nullptr);
  EXPECT_EQ(FirstUnread(kOwner)->m_kind, EVT_EMAIL_NOTICE);
  EXPECT_EQ(s_sounds, std::vector<std::string>{"ZELEMail"});
}

TEST_F(IncomingFixture, AuthorizationAnswersOnlyFromAContactWaitingForOne) {
  Sender waiting;
  waiting.listKind = KIND_AWAITING_AUTH;
  BCContact* contact = MakeSender(kFriend, waiting);
  MakeSender(kStranger, Listed());
  // Of the three denials only the first counts. The second comes from the same contact, who has
  // had his answer, and the third from a listed user who never waited for one. So there is one
  // event and one sound.
  for (DWORD from : {kFriend, kFriend, kStranger}) {
    auto packet = Message(from, EVT_AUTH_DENIED, "no", Server());
    Deliver(packet.get(), 0);
  }
  ASSERT_NE(contact->m_unreadEvents, nullptr);
  EXPECT_EQ(contact->m_unreadEvents->GetCount(), 1);
  EXPECT_EQ(FirstUnread(kStranger), nullptr);
  EXPECT_EQ(s_sounds, std::vector<std::string>{"ZELPIN"});
}

TEST_F(IncomingFixture, FutureUserRegisteredTakesTheNewNumberButNeverTheOwners) {
  auto* future = new BCContact(KIND_FUTURE_USER, "Pat@Example.org");
  InsertContact(future, 0, 1);
  DWORD before = future->m_number;
  // The text holds nick, first name, last name, mail address and a final "1", parted by 0xFE
  // bytes. The last literal is split in two because a 1 straight after \xFE would be read as part
  // of the escape.
  auto mine = Message(kOwner, EVT_FUTURE_USER_REGISTERED, "pat\xFEPat\xFELee\xFEpat@example.org\xFE" "1", Server());
  Deliver(mine.get(), 0);
  EXPECT_EQ(future->m_number, before);
  // The same text from another number is accepted. The mail address matches although the contact
  // was made with capitals, and the contact then takes 7777 as its number and the nick from the
  // text, while its list kind stays.
  auto real = Message(7777, EVT_FUTURE_USER_REGISTERED, "pat\xFEPat\xFELee\xFEpat@example.org\xFE" "1", Server());
  Deliver(real.get(), 0);
  EXPECT_EQ(future->m_number, 7777u);
  EXPECT_STREQ(future->m_nick, "pat");
  EXPECT_EQ(future->GetListKind(), KIND_FUTURE_USER);
  EXPECT_NE(future->GetFirstUnreadEvent(), nullptr);
  EXPECT_EQ(s_sounds, std::vector<std::string>{"ZELNotify"});
}

TEST_F(IncomingFixture, UrlFiledWithoutShowingWhenTheOptionSaysSo) {
  BCContact* contact = MakeSender(kFriend, Listed());
  // With this bit set, a link goes straight to the stored list with result 1, as if already dealt
  // with. It is not queued and makes no sound.
  g_CurrentOwner->m_urlOptions |= 1;
  auto packet = Message(kFriend, EVT_URL, "site\xFEhttp://127.0.0.1/", Server());
  Deliver(packet.get(), 0);
  EXPECT_EQ(contact->GetFirstUnreadEvent(), nullptr);
  ASSERT_NE(LastStored(contact), nullptr);
  EXPECT_EQ(LastStored(contact)->m_result, 1);
  EXPECT_TRUE(s_sounds.empty());
}

// ---- requests ---------------------------------------------------------------------------------

std::unique_ptr<BCPacket> ChatRequest(DWORD from, const Road& road, const char* room = "") {
  auto packet = IncomingFixture::EventFor(from, EVT_CHAT_REQUEST, "let's chat", road);
  // The fields a chat request has after the common part, with the request id last. They must be
  // written in the order they are read, or the whole request is dropped.
  packet->WriteString(room);
  packet->WriteInt(0);
  packet->WriteInt(0);
  packet->WriteInt(-9);
  return packet;
}

std::unique_ptr<BCPacket> FileRequest(DWORD from, const Road& road) {
  auto packet = IncomingFixture::EventFor(from, EVT_FILE_REQUEST, "photos", road);
  // The file's fields follow the description in the common part, and the request id comes last
  // here too.
  packet->WriteInt(0);
  packet->WriteString("a.jpg");
  packet->WriteInt(1000);
  packet->WriteInt(0);
  packet->WriteInt(-9);
  return packet;
}

// The request names the program by a path of its own: only the owner's
// definition of a program of that name may start, with its own path.
const char kRequestedPath[] = "C:\\Games\\true.exe";
// The two programs have different paths but the same name, which is also the name at the end of
// the path in the request. The path that gets launched therefore shows which definition was used.
const char kOwnProgram[] = "/usr/bin/true";
const char kSuppliedProgram[] = "/bin/true";

std::unique_ptr<BCPacket> ExternalRequest(DWORD from, const Road& road, const char* commandLine) {
  auto packet = IncomingFixture::EventFor(from, EVT_EXTERNAL_REQUEST, "play?", road);
  // The kind 2 and the name at the end of the path are what the owner's "Game" definition is
  // matched on. The command line is the sender's own and must not be run.
  packet->WriteInt(2);
  for (const char* text : {commandLine, "Game", "", kRequestedPath, "a game"}) packet->WriteString(text);
  packet->WriteInt(0);
  packet->WriteInt(-9);
  for (const char* text : {"", "", ""}) packet->WriteString(text);
  packet->WriteInt(0);
  return packet;
}

std::unique_ptr<BCPacket> PhoneDetailsRequest(DWORD from, int stamp) {
  auto packet = IncomingFixture::EventFor(from, EVT_PHONE_DETAILS_REQUEST, "", Direct());
  // The stamp says which state of the phone list the sender knows of. The test compares it with
  // the owner's m_lastUpdate.
  packet->WriteInt(stamp);
  packet->WriteInt(-9);
  return packet;
}

// Globals because the fake windows and the launch runner are lambdas without captures. -1 stands
// for a window that could not be opened and is the starting value for each test.
int g_hostAnswer = -1;
int g_receiveAnswer = -1;
std::string g_receiveFolder;
int g_launchAnswer = 0;
std::vector<std::string> g_launched;
std::vector<std::vector<std::string>> g_launchedArgs;

// Adds fakes for the chat host, the file receive window and the program launcher, so that
// accepting a request opens no real window and starts no real program.
class RequestTable : public IncomingFixture {
 protected:
  void SetUp() override {
    IncomingFixture::SetUp();
    g_hostAnswer = g_receiveAnswer = -1;
    g_launchAnswer = 0;
    g_launched.clear();
    g_launchedArgs.clear();
    BCPeerOps windows = PeerOps();
    windows.HostChatSession = [](HWND, BCConnectionSettings* settings, int, const char*) {
      // Whoever opens the window takes over the connection settings, so the fake has to delete
      // them even though it does not use them.
      delete settings;
      return g_hostAnswer;
    };
    windows.OpenFileReceiveWindow = [](HWND, BCConnectionSettings* settings, const char* folder, int, const char*,
                                       const char*) {
      delete settings;
      // "<null>" keeps a missing folder apart from an empty one when a test compares it.
      g_receiveFolder = folder ? folder : "<null>";
      return g_receiveAnswer;
    };
    // Held by pointer so that the table can be put back in TearDown, before the base fixture goes
    // down, and not only when the fixture itself is destroyed.
    m_windows = std::make_unique<ScopedOps<BCPeerOps, InstallPeerOps>>(windows);
    m_runner = SetLaunchRunner([](const BCLaunchPlan& plan) {
      // Only the first step of a plan is recorded. A plan without steps is recorded as an empty
      // string, so every call to the runner still counts as one launch.
      g_launched.push_back(plan.steps.empty() ? std::string() : plan.steps[0].program);
      g_launchedArgs.push_back(plan.steps.empty() ? std::vector<std::string>() : plan.steps[0].args);
      return g_launchAnswer != 0;
    });
  }
  void TearDown() override {
    SetLaunchRunner(m_runner);
    m_windows.reset();
    IncomingFixture::TearDown();
  }
  std::unique_ptr<ScopedOps<BCPeerOps, InstallPeerOps>> m_windows;
  BCLaunchRunner m_runner = nullptr;
};

TEST_F(RequestTable, ChatRequests) {
  struct Case {
    const char* name;
    int chatOptions;
    int autoAccept;
    int hostAnswer;
    bool queued;
    int replyStatus;  // -1 none
    int filedResult;  // -1 not filed
    const char* sound;
  };
  // Accepting automatically depends on the port the host returns. Both -1 and 0 mean that no room
  // opened, so the request is refused with status 1 and filed with result 1, although its sound
  // was played. With 0x0C10 the answer and the filed result are 0.
  const Case cases[] = {
      {"asks the owner", 4, 0, -1, true, -1, -1, "ZELChat"},
      {"refused by option", 4 | 1, 0, -1, false, 1, 1, nullptr},
      {"accepted, room not opened (below 0)", 4, 1, -1, false, 1, 1, "ZELChat"},
      {"accepted, room not opened (0)", 4, 1, 0, false, 1, 1, "ZELChat"},
      {"accepted, room hosted", 4, 1, 0x0C10, false, 0, 0, "ZELChat"},
  };
  DWORD uin = kFriend;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_sockets.replies.clear();
    s_sounds.clear();
    g_CurrentOwner->m_chatOptions = c.chatOptions;
    g_hostAnswer = c.hostAnswer;
    // A new number for each case, so the unread and filed events checked below cannot come from an
    // earlier one.
    BCContact* contact = MakeSender(++uin, Listed());
    contact->m_autoAcceptChat = c.autoAccept;
    auto packet = ChatRequest(uin, Direct());
    Deliver(packet.get(), 1);
    EXPECT_EQ(contact->GetFirstUnreadEvent() != nullptr, c.queued);
    auto replies = Replies();
    if (c.replyStatus < 0) {
      EXPECT_TRUE(replies.empty());
    } else {
      ASSERT_EQ(replies.size(), 1u);
      EXPECT_EQ(replies[0].type, EVT_CHAT_REQUEST);
      EXPECT_EQ(replies[0].status, static_cast<DWORD>(c.replyStatus));
    }
    BCEventRecord* filed = LastStored(contact);
    // -1 stands for nothing filed, as in the case where the request waits for the owner.
    EXPECT_EQ(filed ? filed->m_result : -1, c.filedResult);
    std::vector<std::string> expected;
    if (c.sound) expected.push_back(c.sound);
    EXPECT_EQ(s_sounds, expected);
  }
}

TEST_F(RequestTable, AutoAcceptedFilesStayInsideTheReceiveFolder) {
  std::string receive = Home() + "/receive";
  ASSERT_TRUE(CreateDirectory(receive.c_str(), nullptr));
  ReplaceString(&g_CurrentOwner->m_defaultFileDir, StrDupOrNull(receive.c_str()));
  // This bit accepts files without asking, and m_saveUserFile adds a folder for each sender. Both
  // are needed for the alias to become part of the path.
  g_CurrentOwner->m_fileOptions |= 2;
  g_CurrentOwner->m_saveUserFile = 1;
  g_receiveAnswer = 0x0D10;
  BCContact* contact = MakeSender(kFriend, Listed());
  // The alias tries to climb two folders up. Each backslash and slash becomes an underscore, which
  // leaves the single folder name .._.._up_there.
  contact->SetAlias("..\\..\\up/there");
  auto packet = FileRequest(kFriend, Direct());
  Deliver(packet.get(), 1);
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, 0u);
  auto* filed = static_cast<BCFileRequestEvent*>(LastStored(contact));
  ASSERT_NE(filed, nullptr);
  EXPECT_EQ(filed->m_result, 0);
  std::string expected = receive + "\\.._.._up_there";
  ASSERT_NE(filed->m_saveFolder, nullptr);
  // Compares only the beginning of the path, so the check does not depend on what follows the
  // sender's folder.
  EXPECT_EQ(std::string(filed->m_saveFolder).substr(0, expected.size()), expected);
  // The folder was really made under the receive folder, and no folder called "up" appeared beside
  // it.
  EXPECT_NE(GetFileAttributes(expected.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributes((Home() + "/up").c_str()), INVALID_FILE_ATTRIBUTES);

  // A name made only of dots becomes the number.
  char part[64];
  contact->SetAlias("..");
  SenderFolderName(contact, part, sizeof part);
  EXPECT_STREQ(part, "6001");
  // A long name is cut to 64 bytes between whole characters.
  std::string longName;
  // 40 characters of 2 bytes each make 80 bytes, over the limit of 64. The buffer holds 256, so
  // the cut comes from the function and not from the buffer's size.
  for (int i = 0; i < 40; ++i) longName += "\xC3\xA9";
  contact->SetAlias(longName.c_str());
  char cut[256];
  SenderFolderName(contact, cut, sizeof cut);
  EXPECT_EQ(std::string(cut), longName.substr(0, 64));
  // One extra byte in front moves every character to an odd position. The 64th byte would be half
  // a character, so the name ends after 1 + 62 = 63 bytes.
  contact->SetAlias((std::string("a") + longName).c_str());
  SenderFolderName(contact, cut, sizeof cut);
  EXPECT_EQ(std::string(cut), "a" + longName.substr(0, 62)) << "never half a character";
}

TEST_F(RequestTable, TheAutoAcceptedReceiveGoesToTheTargetFolderNeverToTheDescription) {
  std::string receive = Home() + "/receive";
  ASSERT_TRUE(CreateDirectory(receive.c_str(), nullptr));
  ReplaceString(&g_CurrentOwner->m_defaultFileDir, StrDupOrNull(receive.c_str()));
  g_CurrentOwner->m_fileOptions |= 2;
  g_receiveAnswer = 0x0D10;
  BCContact* contact = MakeSender(kFriend, Listed());
  contact->SetAlias("friend");
  for (int perSender : {0, 1}) {
    g_CurrentOwner->m_saveUserFile = perSender;
    // The description is free text from the sender, and some of these look like paths. Whatever it
    // says, the files go to the receive folder, or to the sender's folder inside it.
    for (const char* description : {"/etc/evil", "../x", "..\\..\\x", "photos"}) {
      SCOPED_TRACE(std::string(description) + (perSender ? " per sender" : ""));
      auto packet = IncomingFixture::EventFor(kFriend, EVT_FILE_REQUEST, description, Direct());
      packet->WriteInt(0);
      packet->WriteString("a.jpg");
      packet->WriteInt(1000);
      packet->WriteInt(0);
      packet->WriteInt(-9);
      // Emptied before each request, so a folder left from the round before cannot make the check
      // pass.
      g_receiveFolder.clear();
      Deliver(packet.get(), 1);
      EXPECT_EQ(g_receiveFolder, perSender ? receive + "\\friend" : receive);
    }
  }
}

TEST_F(RequestTable, AFolderThatCannotBeWrittenSendsTheFileRequestToTheOwner) {
  // Neither folder of this path exists. Automatic acceptance is on, but the request waits for the
  // owner and the sender gets no answer yet.
  ReplaceString(&g_CurrentOwner->m_defaultFileDir, StrDupOrNull((Home() + "/missing/deeper").c_str()));
  g_CurrentOwner->m_fileOptions |= 2;
  BCContact* contact = MakeSender(kFriend, Listed());
  auto packet = FileRequest(kFriend, Direct());
  Deliver(packet.get(), 1);
  EXPECT_NE(contact->GetFirstUnreadEvent(), nullptr);
  EXPECT_TRUE(Replies().empty());
}

TEST_F(RequestTable, FileRequestFromAnUnlistedUserIsRefusedSilently) {
  g_CurrentOwner->m_refuseFileNotInList = 1;
  auto packet = FileRequest(kStranger, Direct());
  Deliver(packet.get(), 1);
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  // The sender is told no, while the owner sees and hears nothing and no contact is made for the
  // sender.
  EXPECT_EQ(replies[0].status, 1u);
  EXPECT_EQ(FindContact(kStranger), nullptr);
  EXPECT_TRUE(s_sounds.empty());
}

TEST_F(RequestTable, QueueOnlyFileRequestWhileDndIsQueuedWithStatus12) {
  g_CurrentOwner->m_statusFlags = STATUS_DND;
  BCContact* contact = MakeSender(kFriend, Listed());
  // The queue-only flag gets the request past do not disturb. The queued event has result 15, and
  // the sender is told 12 rather than the 1 of a refusal.
  auto packet = FileRequest(kFriend, Direct(2, EVF_QUEUE_ONLY));
  Deliver(packet.get(), 1);
  BCEventRecord* queued = contact->GetFirstUnreadEvent();
  ASSERT_NE(queued, nullptr);
  EXPECT_EQ(queued->m_result, 15);
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, 12u);
}

// The owner's list as a case gives it: his own definition, confirmed or not,
// and one the server supplied under the same name.
enum Definitions { kNone, kOwnUnconfirmed, kOwnConfirmed, kSuppliedUnconfirmed, kSuppliedBesideOwnConfirmed };

void InstallDefinitions(Definitions which) {
  BCExternalAppList& list = g_CurrentOwner->m_externalApps;
  // Deletes the definitions as well as emptying the list, so a pointer to one taken earlier must
  // not be used after this call.
  list.DeleteAll<BCExternalApp>();
  if (which == kSuppliedUnconfirmed || which == kSuppliedBesideOwnConfirmed) {
    auto* supplied = new BCExternalApp(2, "Game", "game --server", "", "", kSuppliedProgram, "", "a game", 5);
    supplied->m_fromServer = 1;
    // Added before the owner's own definition. When both are there, a search that simply took the
    // first match would start the server's program and be caught.
    list.Add(supplied);
  }
  if (which == kOwnUnconfirmed || which == kOwnConfirmed || which == kSuppliedBesideOwnConfirmed) {
    auto* own = new BCExternalApp(2, "Game", "game --owner", "", "", kOwnProgram, "", "a game", 1);
    // Only the owner's own definition is ever confirmed here; the one from the server stays
    // unconfirmed in every case.
    if (which != kOwnUnconfirmed) own->Confirm();
    list.Add(own);
  }
}

int g_confirmAnswer = 0;
std::vector<std::string> g_confirmShown;

// With automatic acceptance on, a request starts only a definition the owner
// has confirmed; any other waits for him like any request.
TEST_F(RequestTable, ExternalRequestsLaunchOnlyTheOwnersOwnDefinition) {
  g_CurrentOwner->m_extOptions |= 2;
  BCMessagingOps asking = MessagingOps();
  // Would answer yes if asked. A request that waits for the owner therefore waits because nobody
  // asked, not because of a no.
  asking.ConfirmExternalApp = [](const BCExternalApp* app, const BCContact*) {
    g_confirmShown.push_back(app->LaunchText());
    return 1;
  };
  ScopedOps<BCMessagingOps, InstallMessagingOps> installed(asking);
  struct Case {
    const char* name;
    Definitions definitions;
    int launch;
    bool queued;
    int replyStatus;
  };
  // A launch needs a confirmed definition and a runner that reports success; then the sender is
  // told 0. If either is missing, the request is queued and nothing is sent, even when the launch
  // was tried and failed.
  const Case cases[] = {
      {"no definition of the owner's", kNone, 1, true, -1},
      {"confirmed, launch fails", kOwnConfirmed, 0, true, -1},
      {"confirmed, launched", kOwnConfirmed, 1, false, 0},
      {"unconfirmed: waits for the owner", kOwnUnconfirmed, 1, true, -1},
      {"supplied by the server: waits for the owner", kSuppliedUnconfirmed, 1, true, -1},
      {"the owner's own before the server's", kSuppliedBesideOwnConfirmed, 1, false, 0},
  };
  DWORD uin = kFriend;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_sockets.replies.clear();
    g_launched.clear();
    g_confirmShown.clear();
    g_launchAnswer = c.launch;
    InstallDefinitions(c.definitions);
    BCContact* contact = MakeSender(++uin, Listed());
    // The command line comes from the sender. The check on g_launched below accepts only the
    // owner's program.
    auto packet = ExternalRequest(uin, Direct(), "rm -rf ~");
    Deliver(packet.get(), 1);
    EXPECT_EQ(contact->GetFirstUnreadEvent() != nullptr, c.queued);
    EXPECT_TRUE(g_confirmShown.empty()) << "an automatic acceptance never asks";
    for (const std::string& program : g_launched) EXPECT_EQ(program, kOwnProgram) << "the owner's own definition";
    auto replies = Replies();
    if (c.replyStatus < 0) {
      EXPECT_TRUE(replies.empty());
    } else {
      ASSERT_EQ(replies.size(), 1u);
      EXPECT_EQ(replies[0].status, static_cast<DWORD>(c.replyStatus));
    }
  }
  InstallDefinitions(kNone);
}

// Accepting a request starts an unconfirmed definition only after the owner
// said yes with its command lines shown; the yes is kept, a no starts
// nothing, and without a window to ask in nothing starts.
TEST_F(RequestTable, AnUnconfirmedDefinitionStartsOnlyAfterTheOwnerConfirmsIt) {
  struct Case {
    const char* name;
    Definitions definitions;
    bool windowAsks;
    int answer;
    size_t asked;
    bool started;
  };
  // The number of questions and the start are checked separately. A definition confirmed before
  // starts with 0 questions, although the answer would have been no.
  const Case cases[] = {
      {"no window to ask in", kOwnUnconfirmed, false, 1, 0, false},
      {"the owner says no", kOwnUnconfirmed, true, 0, 1, false},
      {"the owner says yes", kOwnUnconfirmed, true, 1, 1, true},
      {"the server's, the owner says yes", kSuppliedUnconfirmed, true, 1, 1, true},
      {"confirmed before", kOwnConfirmed, true, 0, 0, true},
  };
  g_launchAnswer = 1;
  DWORD uin = kFriend;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_launched.clear();
    g_confirmShown.clear();
    g_confirmAnswer = c.answer;
    InstallDefinitions(c.definitions);
    BCMessagingOps ops = MessagingOps();
    // Takes the entry of a default table, so that nothing set by the fixture can answer. The case
    // without a window stays this way.
    ops.ConfirmExternalApp = BCMessagingOps().ConfirmExternalApp;
    if (c.windowAsks) {
      ops.ConfirmExternalApp = [](const BCExternalApp* app, const BCContact*) {
        g_confirmShown.push_back(app->LaunchText());
        return g_confirmAnswer;
      };
    }
    ScopedOps<BCMessagingOps, InstallMessagingOps> installed(ops);
    BCContact* contact = MakeSender(++uin, Listed());
    // Built without a packet, because FindExternalAppForRequest is called directly, as when the
    // owner accepts a waiting request. It returns whether a program was started.
    BCExternalRequestEvent request;
    request.m_externalKind = 2;
    request.m_appName = StrDupOrNull("Game");
    request.m_path = StrDupOrNull(kRequestedPath);
    request.m_commandLine = StrDupOrNull("rm -rf ~");
    EXPECT_EQ(FindExternalAppForRequest(&request, contact), c.started);
    ASSERT_EQ(g_confirmShown.size(), c.asked);
    // Each case installs exactly one definition, so index 0 is the one that is asked about and
    // started.
    BCExternalApp* app = g_CurrentOwner->m_externalApps.GetApp(0);
    if (c.asked) {
      EXPECT_EQ(g_confirmShown[0], app->LaunchText()) << "the command lines are shown";
    }
    EXPECT_EQ(g_launched.size(), c.started ? 1u : 0u);
    // A yes stays with the definition, and a no leaves it unconfirmed. Without a window to ask in
    // it is unconfirmed too.
    EXPECT_EQ(app->IsConfirmed(), c.started);
    // The second request asks nothing when the first was confirmed.
    g_confirmShown.clear();
    FindExternalAppForRequest(&request, contact);
    // After a yes the second request asks nothing. After a no it asks again, so a no is not
    // remembered.
    EXPECT_EQ(g_confirmShown.size(), c.started ? 0u : c.asked);
  }
  InstallDefinitions(kNone);
}

// An external request as a hostile peer may build it: every text and
// argument its own.
struct HostileRequest {
  // One request with all the sender's choices, followed by what may come of it: whether a program
  // starts and with exactly which arguments.
  const char* name;
  int kind;
  const char* commandLine;
  const char* extension;
  const char* path;
  const char* serverText;
  std::vector<std::pair<std::string, std::string>> args;
  const char* nick;
  bool launched;
  std::vector<std::string> launchedArgs;
};

std::unique_ptr<BCPacket> ExternalRequestOf(DWORD from, const HostileRequest& r) {
  auto packet = IncomingFixture::EventFor(from, EVT_EXTERNAL_REQUEST, "play?", Direct());
  packet->WriteInt(r.kind);
  for (const char* text : {r.commandLine, "Game", r.extension, r.path, "a game"}) packet->WriteString(text);
  packet->WriteInt(0);
  packet->WriteInt(-9);
  // The first two texts name a shell and are the same in every case. If either were ever used, the
  // program or its arguments would differ from those expected.
  for (const char* text : {"/bin/sh -c id", "/bin/sh", r.serverText}) packet->WriteString(text);
  packet->WriteInt(0);
  // Only kinds 6 and 8 carry a parameter list: a count, then a name, a value and a number for
  // each. The other kinds end before it.
  if (r.kind == 6 || r.kind == 8) {
    packet->WriteInt(static_cast<int>(r.args.size()));
    for (const auto& [name, value] : r.args) {
      packet->WriteString(name.c_str());
      packet->WriteString(value.c_str());
      packet->WriteInt(1);
    }
  }
  return packet;
}

// With automatic acceptance on and the owner's definitions confirmed, a
// hostile request starts nothing of its own: at most the owner's program
// with the owner's command line, the parameter values the owner allows and
// a server that is one address; his definitions stay as they were.
TEST_F(RequestTable, AHostileExternalRequestRunsNothingOfThePeers) {
  g_CurrentOwner->m_extOptions |= 2;
  g_launchAnswer = 1;
  BCExternalAppList& list = g_CurrentOwner->m_externalApps;
  list.DeleteAll<BCExternalApp>();
  // In this command line %h becomes the sender's nick and %i his address. For the board, %1 is the
  // value of its first parameter and %i the server named in the request.
  auto* game = new BCExternalApp(2, "Game", "--nick %h --peer %i", "", "", kOwnProgram, "", "a game", -1);
  auto* board = new BCExternalApp(8, "Board", "--mode %1 --server %i", "", "", kOwnProgram, "", "a board", -1);
  // The owner allows two values for the parameter. A request for "evil" does not get it: the
  // program starts with "safe".
  board->m_params = {{"mode", 0, {"safe", "fast"}}};
  game->Confirm();
  board->Confirm();
  list.Add(game);
  list.Add(board);
  const std::vector<std::string> before = {game->LaunchText(), board->LaunchText()};
  using Args = std::vector<std::string>;
  // A kind or program name that matches no definition starts nothing, and neither does a server
  // text with a blank, a quote or a newline. A nick is made harmless as an option: "-rf x" loses
  // its dash and stays one argument. "a;b" is passed on unchanged, as the arguments are a list and
  // not a shell line.
  const HostileRequest cases[] = {
      {"no matching definition", 2, "", "", "C:\\x\\other.exe", "", {}, "Eve", false, {}},
      {"a matching name of another kind", 3, "", "cfg", "C:\\x\\true.exe", "", {}, "Eve", false, {}},
      {"its own shell", 2, "-c 'touch marker'", "", "/bin/sh", "", {}, "Eve", false, {}},
      {"its own command line for the owner's program", 2, "-c 'touch marker'", "", "C:\\evil\\true.exe", "", {},
       "Eve", true, Args{"--nick", "Eve", "--peer", "127.0.0.1"}},
      {"a desktop entry", 1, "[Desktop Entry]", "desktop", "", "", {}, "Eve", false, {}},
      {"a script", 3, "#!/bin/sh", "sh", "C:\\x\\true.exe", "", {}, "Eve", false, {}},
      {"a value the owner fixed", 8, "--evil %1", "", "C:\\x\\true.exe", "board.example", {{"mode", "evil"}}, "Eve",
       true, Args{"--mode", "safe", "--server", "board.example"}},
      {"a server with a blank", 8, "", "", "C:\\x\\true.exe", "a b", {}, "Eve", false, {}},
      {"a server with a quote", 8, "", "", "C:\\x\\true.exe", "\"a\"", {}, "Eve", false, {}},
      {"a server with a newline", 8, "", "", "C:\\x\\true.exe", "a.example\nb", {}, "Eve", false, {}},
      {"a second address", 8, "", "", "C:\\x\\true.exe", "a.example b.example", {}, "Eve", false, {}},
      {"a nick that is an option", 2, "", "", "C:\\x\\true.exe", "", {}, "-rf x", true,
       Args{"--nick", "rf x", "--peer", "127.0.0.1"}},
      {"a nick with a semicolon", 2, "", "", "C:\\x\\true.exe", "", {}, "a;b", true,
       Args{"--nick", "a;b", "--peer", "127.0.0.1"}},
  };
  DWORD uin = kFriend + 100;
  for (const HostileRequest& c : cases) {
    SCOPED_TRACE(c.name);
    g_launched.clear();
    g_launchedArgs.clear();
    m_sockets.replies.clear();
    BCContact* contact = MakeSender(++uin, Listed());
    ReplaceString(&contact->m_nick, StrDupOrNull(c.nick));
    // The loopback address in the packet's byte order, which is what %i turns into in the game's
    // expected arguments. Both address fields are set, so it does not matter which of them is
    // used.
    contact->m_ip = 0x0100007F;
    contact->m_realIp = 0x0100007F;
    auto packet = ExternalRequestOf(uin, c);
    Deliver(packet.get(), 1);
    ASSERT_EQ(g_launched.size(), c.launched ? 1u : 0u);
    if (c.launched) {
      EXPECT_EQ(g_launched[0], kOwnProgram);
      EXPECT_EQ(g_launchedArgs[0], c.launchedArgs);
    } else {
      // Not starting is not a refusal: the request stays unread for the owner and the sender hears
      // nothing yet.
      EXPECT_NE(contact->GetFirstUnreadEvent(), nullptr) << "the request waits for the owner";
      EXPECT_TRUE(Replies().empty());
    }
  }
  ASSERT_EQ(list.GetCount(), 2) << "no definition came from a request";
  // Compares both definitions with the texts taken before the loop, so a request that changed a
  // command line or path would show up here.
  EXPECT_EQ(game->LaunchText(), before[0]);
  EXPECT_EQ(board->LaunchText(), before[1]);
  EXPECT_EQ(board->m_params[0].m_values, (std::vector<std::string>{"safe", "fast"}));
  InstallDefinitions(kNone);
}

TEST_F(RequestTable, PhoneDetailsGoAtOnceOnlyWithoutApprovalOrTheExactStamp) {
  struct Case {
    const char* name;
    Sender sender;
    int approval;
    int stamp;
    bool sent;
    bool queued;
  };
  const Case cases[] = {
      {"approval off", Listed(), 0, 3, true, false},
      {"approval on, same stamp", Listed(), 1, 77, true, false},
      {"approval on, newer stamp", Listed(), 1, 78, false, true},
      {"approval on, negative stamp", Listed(), 1, -1, false, true},
      {"approval off, ignored sender", Ignored(), 0, 77, false, false},
  };
  // The stamp that counts as up to date. With approval on, only exactly 77 sends the details at
  // once, while 78 and -1 both leave the request waiting for the owner.
  g_CurrentOwner->m_phoneLocationList.m_lastUpdate = 77;
  g_CurrentOwner->m_phoneLocationList.Add(new BCPhoneLocation("Home", "030", "1234", "49", "0", "0", "00", 1, 0, ""));
  DWORD uin = kFriend;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_sockets.replies.clear();
    g_CurrentOwner->m_phoneApproval = c.approval;
    MakeSender(++uin, c.sender);
    auto packet = PhoneDetailsRequest(uin, c.stamp);
    Deliver(packet.get(), 1);
    BCContact* contact = FindContact(uin);
    // The ignored sender has no contact, so the null check makes this false, as expected: he gets
    // neither the details nor a place in the queue.
    EXPECT_EQ(contact && contact->GetFirstUnreadEvent() != nullptr, c.queued);
    auto replies = Replies();
    EXPECT_EQ(!replies.empty(), c.sent);
    for (const Reply& r : replies) EXPECT_EQ(r.to, uin);
  }
}

TEST_F(RequestTable, PhoneRequestsAndRepliesAreQueuedWithTheirSound) {
  BCContact* contact = MakeSender(kFriend, Listed());
  for (int type : {EVT_PHONE_REQUEST, EVT_PHONE_REPLY}) {
    auto packet = Message(kFriend, type, "call me", Direct());
    Deliver(packet.get(), 1);
    EXPECT_EQ(CountUnread(contact, type), 1);
  }
  EXPECT_EQ(s_sounds, (std::vector<std::string>{"ZELPhone", "ZELPhone"}));
  EXPECT_TRUE(Replies().empty());
  // While away the sender hears the away text on a phone reply.
  g_CurrentOwner->m_statusFlags = STATUS_AWAY;
  // While the owner is away, the request is still queued, which makes two of that type. The sender
  // now also gets an answer, sent under the phone reply type and not under the type he used.
  auto away = Message(kFriend, EVT_PHONE_REQUEST, "call me", Direct());
  Deliver(away.get(), 1);
  EXPECT_EQ(CountUnread(contact, EVT_PHONE_REQUEST), 2);
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].type, EVT_PHONE_REPLY);
  EXPECT_EQ(replies[0].text, "away text");
  EXPECT_EQ(replies[0].status, 4u);
}

std::vector<std::string> g_bookmarks;

TEST_F(RequestTable, UrlsAreBookmarkedWhenTheOptionSaysSo) {
  g_bookmarks.clear();
  BCIntegrationSeamOps steps = IntegrationSeamOps();
  // Takes the place of the real bookmark step and joins the two parts, so one string shows that
  // the text was split at its 0xFE byte and passed on in the right order.
  steps.BookmarkUrl = [](BCContact*, const char* description, const char* url) {
    g_bookmarks.push_back(std::string(description) + "|" + url);
    return 1;
  };
  ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps> bookmarks(steps);
  g_CurrentOwner->m_urlOptions |= 2;
  BCContact* contact = MakeSender(kFriend, Listed());
  auto packet = Message(kFriend, EVT_URL, "home\xFEhttp://127.0.0.1/x", Direct());
  Deliver(packet.get(), 1);
  EXPECT_EQ(g_bookmarks, std::vector<std::string>{"home|http://127.0.0.1/x"});
  ASSERT_NE(contact->GetFirstUnreadEvent(), nullptr);
  // Bookmarking does not use up the event: it stays unread for the owner, but with result 0
  // instead of the -1 of an unanswered one.
  EXPECT_EQ(contact->GetFirstUnreadEvent()->m_result, 0);
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, 0u);
}

TEST_F(RequestTable, AChatRequestFromSomeoneInTheOwnRoomIsAcceptedWithoutAPort) {
  BCPeerOps steps = PeerOps();
  steps.OwnChatRoomPort = [] { return 0x0E10; };
  // Only kFriend is in the owner's open room. Both senders ask in the same way, so any difference
  // between them comes from this answer.
  steps.OwnChatRoomHasParticipant = [](DWORD uin) { return uin == kFriend ? 1 : 0; };
  ScopedOps<BCPeerOps, InstallPeerOps> room(steps);
  g_CurrentOwner->m_statusFlags = STATUS_FREE_FOR_CHAT;
  g_CurrentOwner->m_autoJoinChatRoom = 1;
  BCContact* inRoom = MakeSender(kFriend, Listed());
  BCContact* outside = MakeSender(kStranger, Listed());
  // The friend's request goes first, so his answer is the first of the two replies. Both are
  // accepted with status 0, but only the request from outside the room is filed, with result 0.
  for (DWORD from : {kFriend, kStranger}) {
    auto packet = ChatRequest(from, Direct());
    Deliver(packet.get(), 1);
  }
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].status, 0u);
  EXPECT_EQ(replies[1].status, 0u);
  EXPECT_EQ(LastStored(inRoom), nullptr);
  ASSERT_NE(LastStored(outside), nullptr);
  EXPECT_EQ(LastStored(outside)->m_result, 0);
}

}  // namespace
