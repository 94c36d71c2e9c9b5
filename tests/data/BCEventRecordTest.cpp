/*
 * Checks that event records are filled correctly from network packets, survive a trip through a
 * memory stream and take their right place in an ordered list. The input is written by hand as
 * Bytes, which then go into a BCPacket for LoadFromPacket or into a BCMemoryStream for Serialize.
 * Both calls are made on the record itself, so a derived kind reads the common part first and its
 * own tail after it. Several tests compare the final read position with the number of bytes
 * supplied, which catches a field skipped or read too many. The last test joins parsing a raw
 * datagram, loading the event and describing it.
 */
#include "data/BCEventRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordBytes.h"
#include "data/BCExternalApp.h"
#include "data/BCFileList.h"
#include "data/BCMemoryStream.h"
#include "data/BCPacket.h"
#include "data/BCUtil.h"

using recordtest::Bytes;

namespace {

// The common head of every event packet: sender, kind word, text.
Bytes Head(DWORD number, int kindWord, const char* text) {
  Bytes b;
  b.I32(number).U16(kindWord).Text(text);
  return b;
}

// The peer part that every request event reads after the head.
Bytes RequestFields(int flags) {
  Bytes b;
  // Of these fields the tests look at 5555, which returns as m_senderPort, at 4, which returns as
  // m_senderConnection, and at the closing flags. The order and widths must match what the request
  // events read, or the tail that follows is misread.
  b.I32(0x0100007F).I32(0x0200007F).I32(5555).U8(4).I32(flags);
  return b;
}

// The payload is written without the header a datagram would have, so command and version are set
// directly. Version matters because a record may read a shorter or longer tail depending on it.
// Tell() later counts from the first byte of this payload.
std::unique_ptr<BCPacket> Packet(const Bytes& bytes, WORD command = 2010, WORD version = 5) {
  auto packet = std::make_unique<BCPacket>(command, 0);
  packet->m_version = version;
  packet->WriteBytes(bytes.m_bytes.data(), static_cast<int>(bytes.Size()));
  return packet;
}

TEST(EventPacket, ServerEventTakesItsFieldsAndHighFlag) {
  // The kind word carries two things: 0x8001 splits into kind 1, the message, and the top bit
  // 0x8000, which is kept in m_highFlag.
  auto packet = Packet(Head(1234, 0x8001, "hello"), 260);
  // This payload has no date of its own, so the event has to take the time from the packet.
  packet->m_sendTime.m_seconds = 777;
  BCEventRecord e;
  e.LoadFromPacket(packet.get(), 0);
  EXPECT_EQ(e.m_number, 1234u);
  EXPECT_EQ(e.m_kind, EVT_MESSAGE);
  EXPECT_EQ(e.m_highFlag, 0x8000);
  EXPECT_STREQ(e.m_text, "hello");
  // A server event has no answer yet, hence -1, and its flags are not read from the payload but
  // mark where it came from.
  EXPECT_EQ(e.m_result, -1);
  EXPECT_EQ(e.m_flags, EVF_FROM_SERVER);
  EXPECT_EQ(e.m_time.m_seconds, 777);
  EXPECT_EQ(e.m_direction, EVENT_DIR_RECEIVED);
  BCEventRecord sent;
  auto again = Packet(Head(1, 1, "x"), 260);
  // The second argument sets the direction: 0 gives received, 1 gives sent.
  sent.LoadFromPacket(again.get(), 1);
  EXPECT_EQ(sent.m_direction, EVENT_DIR_SENT);
}

TEST(EventPacket, StoredEventTakesTheDateOfThePacket) {
  Bytes b;
  // In this command a date stands between the sender and the kind word: year as a word, then
  // month, day, hour and minute as bytes. Reading it as an ordinary event would take 1998 for the
  // kind.
  b.I32(99).U16(1998).U8(5).U8(4).U8(13).U8(30).U16(1).Text("stored");
  auto packet = Packet(b, STORED_EVENT_COMMAND);
  // A different send time is planted here, so the check below fails if the event takes this one
  // instead of the date in the payload.
  packet->m_sendTime.m_seconds = 5;
  BCEventRecord e;
  e.LoadFromPacket(packet.get(), 0);
  EXPECT_EQ(e.m_time.m_seconds, BCTime(1998, 5, 4, 13, 30, 0, -1).m_seconds);
  EXPECT_STREQ(e.m_text, "stored");
}

TEST(EventPacket, TextLongerThanTheLimitFailsTheRead) {
  // Text of 600 characters is over the limit, and the read is expected to throw rather than cut it
  // short.
  std::string text(600, 'x');
  auto packet = Packet(Head(1, 1, text.c_str()), 260);
  BCEventRecord e;
  EXPECT_THROW(e.LoadFromPacket(packet.get(), 0), ZCException);
}

TEST(EventPacket, TruncatedPeerPacketFailsTheRead) {
  // The bytes stop after the chat text, where the port, the second reply value and the request id
  // should follow. Running out of bytes must throw, not leave those fields at zero.
  Bytes b = Head(7, 2, "chat");
  b.Append(RequestFields(0)).Text("subject");
  auto packet = Packet(b);
  BCChatRequestEvent e;
  EXPECT_THROW(e.LoadFromPacket(packet.get(), 0), ZCException);
}

// One kind of request and the bytes peculiar to it. The test writes the common head and request
// fields itself, so a row describes just what comes after them.
struct PeerCase {
  const char* name;
  // Returns a new object that the test takes over in a unique_ptr.
  std::function<BCEventRecord*()> make;
  std::function<void(Bytes&)> tail;
  std::function<void(BCEventRecord&)> check;
  // Stands last with a default, so a row names a version only when it needs another one, as the
  // old external form does with 1.
  WORD version = 5;
};

class PeerEvents : public ::testing::TestWithParam<PeerCase> {};

TEST_P(PeerEvents, LoadThemselvesFromAPeerPacket) {
  const PeerCase& c = GetParam();
  Bytes b = Head(4321, 3, "the text");
  // The one flags word is expected in both m_result and m_flags, which is why the same number is
  // checked twice below.
  b.Append(RequestFields(0x00100010));
  c.tail(b);
  auto packet = Packet(b, 2010, c.version);
  std::unique_ptr<BCEventRecord> e(c.make());
  e->LoadFromPacket(packet.get(), 0);
  // Ending exactly at the last byte shows that the kind read its whole tail and nothing more. A
  // wrong width would otherwise go unnoticed when the checked fields come earlier.
  EXPECT_EQ(packet->Tell(), static_cast<std::int32_t>(b.Size())) << c.name;
  EXPECT_EQ(e->m_number, 4321u) << c.name;
  EXPECT_EQ(e->m_result, 0x00100010) << c.name;
  EXPECT_EQ(e->m_flags, 0x00100010u) << c.name;
  // The sender fields belong to the request class, so the base pointer is cast. The check is an
  // ASSERT because the next lines dereference the result.
  auto* request = dynamic_cast<BCRequestEvent*>(e.get());
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->m_senderPort, 5555) << c.name;
  EXPECT_EQ(request->m_senderConnection, 4) << c.name;
  c.check(*e);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PeerEvents,
    ::testing::Values(
        PeerCase{"request", [] { return new BCRequestEvent; }, [](Bytes&) {},
                 [](BCEventRecord& e) { EXPECT_EQ(e.m_requestId, 0); }},
        PeerCase{"message", [] { return new BCMessageEvent; }, [](Bytes& b) { b.I32(-7); },
                 [](BCEventRecord& e) { EXPECT_EQ(e.m_requestId, -7); }},
        PeerCase{"info", [] { return new BCInfoRequestEvent; }, [](Bytes& b) { b.I32(-8); },
                 [](BCEventRecord& e) { EXPECT_EQ(e.m_requestId, -8); }},
        PeerCase{"chat", [] { return new BCChatRequestEvent; },
                 [](Bytes& b) { b.Text("room").I32(6000).I32(2).I32(-9); },
                 [](BCEventRecord& e) {
                   // The tail runs chat text, port, second reply value, request id, and each has a
                   // distinct value so that two swapped fields would show.
                   auto& c = dynamic_cast<BCChatRequestEvent&>(e);
                   EXPECT_STREQ(c.m_chatText, "room");
                   EXPECT_EQ(c.m_port, 6000);
                   EXPECT_EQ(c.m_reply2, 2);
                   EXPECT_EQ(c.m_requestId, -9);
                 }},
        PeerCase{"file", [] { return new BCFileRequestEvent; },
                 [](Bytes& b) { b.I32(0).Text("a.txt").I32(1234).I32(3).I32(-10); },
                 [](BCEventRecord& e) {
                   auto& f = dynamic_cast<BCFileRequestEvent&>(e);
                   EXPECT_STREQ(f.m_fileNames, "a.txt");
                   EXPECT_EQ(f.m_totalSize, 1234);
                   EXPECT_EQ(f.m_reply2, 3);
                   EXPECT_EQ(f.m_requestId, -10);
                   // A packet brings the names and the total size but neither a folder nor a list
                   // of files, so both pointers must stay null.
                   EXPECT_EQ(f.m_saveFolder, nullptr);
                   EXPECT_EQ(f.m_fileList, nullptr);
                 }},
        PeerCase{"external, new form with arguments", [] { return new BCExternalRequestEvent; },
                 [](Bytes& b) {
                   // The first part is common to both forms: the kind, five texts, a number and
                   // the request id. Here 11 becomes m_packetValue.
                   b.I32(6).Text("cmd").Text("App").Text(".x").Text("c:\\a").Text("desc").I32(11).I32(-11);
                   // With version 5 the tail goes on with three more texts and the stored value 2.
                   // The argument count follows, here 1, and then a name, a value and a number for
                   // each argument.
                   b.Text("scmd").Text("spath").Text("params").I32(2);
                   b.I32(1).Text("name").Text("value").I32(1);
                 },
                 [](BCEventRecord& e) {
                   auto& x = dynamic_cast<BCExternalRequestEvent&>(e);
                   EXPECT_EQ(x.m_externalKind, 6);
                   EXPECT_STREQ(x.m_appName, "App");
                   EXPECT_STREQ(x.m_serverPath, "spath");
                   EXPECT_EQ(x.m_packetValue, 11);
                   EXPECT_EQ(x.m_storedValue, 2);
                   ASSERT_NE(x.m_args, nullptr);
                   EXPECT_STREQ(static_cast<BCExternalArg*>(x.m_args->GetAt(0))->m_value, "value");
                 }},
        PeerCase{"external, old form", [] { return new BCExternalRequestEvent; },
                 [](Bytes& b) { b.I32(2).Text("cmd").Text("App").Text("").Text("").Text("").I32(0).I32(-12); },
                 [](BCEventRecord& e) {
                   auto& x = dynamic_cast<BCExternalRequestEvent&>(e);
                   // A version 1 packet ends at the request id. The later texts and the arguments
                   // stay null, while m_storedValue is expected to be 1 although no such number
                   // was sent.
                   EXPECT_EQ(x.m_serverCommandLine, nullptr);
                   EXPECT_EQ(x.m_paramText, nullptr);
                   EXPECT_EQ(x.m_storedValue, 1);
                   EXPECT_EQ(x.m_args, nullptr);
                 },
                 1},
        PeerCase{"phone details request", [] { return new BCPhoneDetailsRequestEvent; },
                 [](Bytes& b) { b.I32(555).I32(-13); },
                 [](BCEventRecord& e) {
                   EXPECT_EQ(dynamic_cast<BCPhoneDetailsRequestEvent&>(e).m_updateStamp, 555);
                   EXPECT_EQ(e.m_requestId, -13);
                 }},
        PeerCase{"phone details reply", [] { return new BCPhoneDetailsReplyEvent; },
                 [](Bytes& b) {
                   // Unlike the other kinds, the reply has its request id first. Then come the
                   // number of locations, the fields of the one location, and the sender's stamp
                   // 42 after the whole list.
                   b.I32(-14).I32(1).Text("Home").Text("03").Text("777").Text("Israel").I32(1).Text("5").I32(42);
                 },
                 [](BCEventRecord& e) {
                   auto& r = dynamic_cast<BCPhoneDetailsReplyEvent&>(e);
                   ASSERT_EQ(r.m_locations.GetCount(), 1);
                   EXPECT_STREQ(r.m_locations.GetLocation(0)->m_number, "777");
                   EXPECT_EQ(r.m_locations.GetLocation(0)->m_isCurrent, 1);
                   EXPECT_EQ(r.m_noDetails, 0);
                   EXPECT_EQ(r.m_senderStamp, 42);
                 }},
        PeerCase{"phone details refused", [] { return new BCPhoneDetailsReplyEvent; },
                 [](Bytes& b) { b.I32(-15).I32(-2).I32(0); },
                 [](BCEventRecord& e) {
                   // The location count doubles as an answer code: -2 means refused and sets
                   // m_noDetails. The list must stay empty, so a negative count may not be used as
                   // a loop bound or a size.
                   auto& r = dynamic_cast<BCPhoneDetailsReplyEvent&>(e);
                   EXPECT_EQ(r.m_locations.GetCount(), 0);
                   EXPECT_EQ(r.m_noDetails, 1);
                 }},
        PeerCase{"phone details none", [] { return new BCPhoneDetailsReplyEvent; },
                 [](Bytes& b) { b.I32(-16).I32(-1).I32(0); },
                 [](BCEventRecord& e) {
                   // The code -1 also gives an empty list but leaves m_noDetails at 0, so callers
                   // can tell having no locations from refusing to show them.
                   auto& r = dynamic_cast<BCPhoneDetailsReplyEvent&>(e);
                   EXPECT_EQ(r.m_locations.GetCount(), 0);
                   EXPECT_EQ(r.m_noDetails, 0);
                 }}),
    [](const ::testing::TestParamInfo<PeerCase>& info) { return "Case" + std::to_string(info.index); });

TEST(EventKinds, NamesFollowTheTable) {
  struct { int kind; const char* name; } names[] = {
      {0, ""}, {1, "Message"}, {4, "URL Message"}, {5, "\"Future User Has Registered\" Message"},
      {12, "\"You Were Added\""}, {21, "Phone"}, {24, "Reminder Event"}};
  for (auto& n : names) EXPECT_STREQ(GetEventKindName(n.kind), n.name) << n.kind;
  // Kinds without a name give a null pointer, inside the table's range as well as outside it. Kind
  // 0 differs: it has an empty name, so a caller must test for null and not just for empty text.
  for (int kind : {16, 17, 18, 25, -1}) EXPECT_EQ(GetEventKindName(kind), nullptr) << kind;
  BCEventRecord e(EVT_CONTACTS, 1, nullptr);
  EXPECT_STREQ(e.GetKindName(), "Contacts List");
}

// A stored event record as data version `version` wrote it.
Bytes StoredEvent(int version, int kind) {
  Bytes b;
  // The version is written twice, here before the kind and again before the time. Both copies must
  // agree with the fields that are present.
  b.U16(version).U16(kind).I32(31).Text("body").I32(4);
  // The direction exists from version 103 on; an older record goes straight to the time and is
  // read as direction 0.
  if (version >= 103) b.I32(1);
  b.U16(version).I32(5000);
  // From version 134 on a reminder flag of one byte and an action number close the common part.
  if (version >= 134) b.U8(1).I32(20);
  return b;
}

TEST(StoredEvents, OlderVersionsReadWithoutLaterFields) {
  struct Case { int version; int direction; int reminderFlag; int action; };
  // The versions sit around the two changes: 102 lacks both additions, 133 has the direction but
  // no reminder fields, 134 is the first with everything, and 160 shows that a later version reads
  // the same.
  for (Case c : {Case{102, 0, 0, 0}, Case{133, 1, 0, 0}, Case{134, 1, 1, 20}, Case{160, 1, 1, 20}}) {
    BCMemoryStream stream;
    Bytes b = StoredEvent(c.version, EVT_MESSAGE);
    b.Fill(stream);
    BCEventRecord e;
    e.Serialize(&stream, TAG_READ);
    // Asking an old record for a later field would run past its end or shift what follows; a
    // position equal to the size rules out both.
    EXPECT_EQ(stream.Tell(), static_cast<std::int32_t>(b.Size())) << c.version;
    EXPECT_EQ(e.m_direction, c.direction) << c.version;
    EXPECT_EQ(e.m_reminderFlag, c.reminderFlag) << c.version;
    EXPECT_EQ(e.m_reminderAction, c.action) << c.version;
    EXPECT_EQ(e.m_result, 4);
    EXPECT_EQ(e.m_time.m_seconds, 5000);
  }
}

TEST(StoredEvents, NewEventIsWrittenReceivedWithNoResult) {
  BCEventRecord e(EVT_URL, 77, "desc\xFEhttp://x");
  BCMemoryStream stream;
  e.Serialize(&stream, TAG_WRIT);
  stream.Seek(0);
  // The record is stamped with the running build number, cut to 16 bits, and this word decides
  // which fields a later read expects. The short cast matches the signed value that ReadShort
  // gives.
  EXPECT_EQ(stream.ReadShort(), static_cast<short>(g_BuildNumber));
  EXPECT_EQ(stream.ReadShort(), EVT_URL);
  EXPECT_EQ(stream.ReadInt(), 77);
  // ReadString hands over an allocated copy. The text is of no interest here, but it must be read
  // to reach the next field, and freed.
  free(stream.ReadString(0));
  EXPECT_EQ(stream.ReadInt(), -1);
  EXPECT_EQ(stream.ReadInt(), EVENT_DIR_RECEIVED);
}

TEST(StoredEvents, FileRequestKeepsItsListOnlyInTheOutbox) {
  // One list on the stack serves both passes of the loop, so a request must leave it intact when
  // it goes away. Its sizes 10 and 20 make the total of 30.
  BCFileList files;
  files.AddFile("a.txt", 10);
  files.AddFile("b.txt", 20);
  for (int direction : {EVENT_DIR_SEND_LATER_SERVER, EVENT_DIR_SENT}) {
    BCFileRequestEvent request(5, "two files", "a.txt, b.txt", &files);
    EXPECT_EQ(request.m_totalSize, 30);
    request.m_direction = direction;
    request.SetSavePath("c:\\in");
    BCMemoryStream stream;
    request.Serialize(&stream, TAG_WRIT);
    // Writing leaves the position at the end, so the stream is wound back before the copy reads
    // from it.
    stream.Seek(0);
    BCFileRequestEvent copy;
    copy.Serialize(&stream, TAG_READ);
    EXPECT_STREQ(copy.m_saveFolder, "c:\\in");
    EXPECT_STREQ(copy.m_fileNames, "a.txt, b.txt");
    // Folder and names return in both directions, but the list of files is stored only while the
    // request still waits to go out. Once it is sent the pointer reads back as null, so code that
    // uses the list must check it.
    if (direction == EVENT_DIR_SENT) {
      EXPECT_EQ(copy.m_fileList, nullptr);
    } else {
      ASSERT_NE(copy.m_fileList, nullptr);
      EXPECT_EQ(copy.m_fileList->GetCount(), 2);
      EXPECT_EQ(copy.m_fileList->m_totalSize, 30);
    }
  }
}

TEST(StoredEvents, OldFileAndExternalRequestsEndEarly) {
  Bytes file = StoredEvent(105, EVT_FILE_REQUEST);
  // In version 105 a file request ends after the names and the size. The folder is not looked for
  // and stays null.
  file.Text("a.txt").I32(99);
  BCMemoryStream s1;
  file.Fill(s1);
  BCFileRequestEvent f;
  f.Serialize(&s1, TAG_READ);
  EXPECT_EQ(s1.Tell(), static_cast<std::int32_t>(file.Size()));
  EXPECT_EQ(f.m_saveFolder, nullptr);

  Bytes ext = StoredEvent(110, EVT_EXTERNAL_REQUEST);
  // In version 110 the application name is the last field; parameters and arguments are not there
  // to be read.
  ext.Text("App");
  BCMemoryStream s2;
  ext.Fill(s2);
  BCExternalRequestEvent x;
  x.Serialize(&s2, TAG_READ);
  EXPECT_EQ(s2.Tell(), static_cast<std::int32_t>(ext.Size()));
  EXPECT_STREQ(x.m_appName, "App");
}

TEST(StoredEvents, ChatAndExternalRequestsRoundTrip) {
  BCChatRequestEvent chat(8, "let's talk");
  // The chat text is given as a heap copy, like the other texts a record holds, and not as a
  // pointer to the literal.
  chat.m_chatText = StrDupOrNull("room");
  BCMemoryStream s1;
  chat.Serialize(&s1, TAG_WRIT);
  s1.Seek(0);
  BCChatRequestEvent chatCopy;
  chatCopy.Serialize(&s1, TAG_READ);
  EXPECT_STREQ(chatCopy.m_chatText, "room");
  EXPECT_STREQ(chatCopy.m_text, "let's talk");

  BCExternalApp app(2, "Game", "game.exe %i", nullptr, nullptr, "c:\\game.exe", nullptr, "a game", 3);
  // The vector holds the address of an argument on the stack, so arg has to outlive both the
  // vector's use and the writing below. The copy that is read back gets arguments of its own.
  BCPtrVector args;
  BCExternalArg arg("level", "5", 1);
  args.Add(&arg);
  BCExternalRequestEvent ext(9, "play?", &app, &args, "params", 7, 2);
  BCMemoryStream s2;
  ext.Serialize(&s2, TAG_WRIT);
  s2.Seek(0);
  BCExternalRequestEvent extCopy;
  extCopy.Serialize(&s2, TAG_READ);
  EXPECT_STREQ(extCopy.m_appName, "Game");
  EXPECT_STREQ(extCopy.m_paramText, "params");
  // The 7 passed to the constructor comes back as the stored value, so it is written to the stream
  // as well.
  EXPECT_EQ(extCopy.m_storedValue, 7);
  ASSERT_NE(extCopy.m_args, nullptr);
  EXPECT_STREQ(static_cast<BCExternalArg*>(extCopy.m_args->GetAt(0))->m_name, "level");
}

TEST(StoredEvents, ArgumentThatDoesNotReadFailsTheRecord) {
  Bytes ext = StoredEvent(160, EVT_EXTERNAL_REQUEST);
  // The count promises two arguments. The first is complete, but the second breaks off after its
  // name, and the whole record must then fail instead of keeping a list of one.
  ext.Text("App").Text("p").I32(0).I32(2).Text("only").Text("one").I32(0).Text("cut");
  BCMemoryStream s;
  ext.Fill(s);
  BCExternalRequestEvent x;
  EXPECT_THROW(x.Serialize(&s, TAG_READ), ZCException);
}

TEST(EventOrder, UrgentFirstThenByTime) {
  BCEventRecord early(1, 1, nullptr), late(1, 1, nullptr), urgent(1, 1, nullptr);
  early.m_time.m_seconds = 10;
  late.m_time.m_seconds = 20;
  urgent.m_time.m_seconds = 30;
  urgent.m_flags = EVF_URGENT;
  // A result of 1 means that the first event goes ahead of the second, and -1 that it goes behind.
  EXPECT_EQ(CompareEvents(&early, &late), 1);
  EXPECT_EQ(CompareEvents(&late, &early), -1);
  // The urgent event wins although its time, 30, is the latest of the three; time decides between
  // events of equal urgency.
  EXPECT_EQ(CompareEvents(&late, &urgent), -1);
  EXPECT_EQ(CompareEvents(&urgent, &early), 1);
}

// Lists filled by the walk, with few times (so many equal ones) and some
// urgent events: halving finds, for every new event, the walk's place.
TEST(EventOrder, HalvingAnOrderedListFindsThePlaceTheWalkFinds) {
  // Owns the events, while each list holds bare pointers. When this vector grows it moves the
  // unique_ptrs and not the events, so the pointers in the list stay valid.
  std::vector<std::unique_ptr<BCEventRecord>> events;
  auto make = [&](int seconds, bool urgent) {
    events.push_back(std::make_unique<BCEventRecord>(1, 1, nullptr));
    events.back()->m_time.m_seconds = seconds;
    if (urgent) events.back()->m_flags = EVF_URGENT;
    return events.back().get();
  };
  unsigned seed = 12345;
  auto next = [&seed](unsigned range) {
    // A fixed seed makes each run use the same lists, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, and the result is taken from the upper bits because the low
    // bits of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  for (int size = 0; size <= 40; ++size) {
    BCPtrVector list;
    for (int i = 0; i < size; ++i) {
      // Times run from 0 to 5 and about one event in four is urgent, so longer lists are bound to
      // hold many ties, where the two searches could most easily disagree.
      BCEventRecord* e = make(static_cast<int>(next(6)), next(4) == 0);
      // The walk builds the list, which keeps it ordered, and halving depends on that order.
      list.InsertAt(EventPosition(list, e, false), e);
    }
    // The probes go one step past each end of the times 0 to 5, covering a place before all equals
    // and one after them. They are not inserted, so all 16 probes meet the same list.
    for (int seconds = -1; seconds <= 6; ++seconds)
      for (bool urgent : {false, true}) {
        BCEventRecord* e = make(seconds, urgent);
        ASSERT_EQ(EventPosition(list, e, true), EventPosition(list, e, false))
            << "size " << size << ", time " << seconds << (urgent ? ", urgent" : "");
      }
  }
}

}  // namespace

namespace {

TEST(EventPacket, ReceivedDatagramBytesBecomeAnEvent) {
  Bytes datagram;
  // The header takes 2 + 1 + 4 + 2 + 2 + 2 + 4 + 4 = 21 bytes, and the command inside it makes the
  // payload that follows a stored event with its own date.
  datagram.U16(5).U8(0).I32(0x01020304).U16(STORED_EVENT_COMMAND).U16(9).U16(3).I32(4242).I32(0);
  datagram.I32(555).U16(2001).U8(12).U8(24).U8(23).U8(59).U16(EVT_URL).Text("desc\xFEhttp://x");
  BCPacket packet;
  // The header must be parsed first, since it supplies the command and leaves the packet at the
  // payload. If it fails, loading the event would mean nothing, hence the ASSERT.
  ASSERT_EQ(packet.ParseServerHeader(datagram.m_bytes.data(), static_cast<int>(datagram.Size())), 1);
  BCEventRecord e;
  e.LoadFromPacket(&packet, 0);
  EXPECT_EQ(e.m_number, 555u);
  EXPECT_EQ(e.m_kind, EVT_URL);
  EXPECT_EQ(e.m_time.m_seconds, BCTime(2001, 12, 24, 23, 59, 0, -1).m_seconds);
  char summary[1024] = "";
  e.GetSummary(summary, sizeof summary);
  // The summary drops the description before the separator and shows the address alone.
  EXPECT_STREQ(summary, "URL:http://x");
}

}  // namespace
