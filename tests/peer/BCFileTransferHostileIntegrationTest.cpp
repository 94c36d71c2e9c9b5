// The product's transfer sides against raw peers whose bytes are written
// from the protocol's tables: what a hostile peer sends is refused or
// dropped, nothing lands outside the receive folder, and both sides run on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TransferHarness.h"
#include "support/TempHome.h"

namespace transfertest {
namespace {

namespace fs = std::filesystem;
using peertest::Get32;
using peertest::RawSocket;

// Bounds the waits on a peer or a side, so that a missing answer ends in a failed check and not in
// a hang.
constexpr int kWait = 10000;

// The receive folder holds two links that lead out of it, one to a folder and one to a file. The
// file "secret" with its text "keep" shows whether anything was written through them.
class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(In());
    fs::create_directories(Outside());
    WriteFile(Outside() + "/secret", "keep");
    ASSERT_EQ(::symlink(Outside().c_str(), (In() + "/link").c_str()), 0);
    ASSERT_EQ(::symlink((Outside() + "/secret").c_str(), (In() + "/filelink").c_str()), 0);
  }
  std::string In() { return m_home.Path() + "/in"; }
  std::string Outside() { return m_home.Path() + "/outside"; }
  // Everything below the home but the receive folder's own contents.
  std::vector<std::string> OutsideEntries() {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(m_home.Path())) {
      std::string rel = e.path().lexically_relative(m_home.Path()).string();
      // The slash in "in/" matters: a sibling such as "inside" is still listed, while "in" and
      // what lies below it are left out.
      if (rel == "in" || rel.rfind("in/", 0) == 0) continue;
      out.push_back(rel);
    }
    // The order in which a directory is walked is unspecified, so the list is sorted before it is
    // compared.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> InEntries() {
    std::vector<std::string> out;
    // The iterator does not follow links to folders by default, so "link" is listed as one entry
    // and the files behind it do not appear.
    for (auto& e : fs::recursive_directory_iterator(In())) out.push_back(e.path().lexically_relative(In()).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Connects to the receiving side and sends INIT: the INIT reply's body.
  std::vector<uint8_t> Open(Side& r, RawSocket& s, int count, int total = 0) {
    // The folder is set before connecting, so it is in place when the first header arrives. An
    // empty result means that no INIT reply came.
    r.control.SetReceiveFolder(In().c_str());
    s = RawSocket::Connect(r.port);
    EXPECT_TRUE(s.SendFrame(Wire::Init(count, total).b));
    return s.ReadFrame(kWait);
  }
  // The file reply to a header: {offset, flag}; {-9, -9} when none came.
  static std::pair<int, int> Ask(RawSocket& s, const Wire& header) {
    EXPECT_TRUE(s.SendFrame(header.b));
    auto reply = s.ReadFrame(kWait);
    // A file reply has 13 bytes: the type 3, the offset at 1 and the flag at 5; the last four
    // bytes are not looked at. Flag 0 asks for the data from the offset on, flag 1 turns the entry
    // down. No test expects -9, so a missing reply shows as a mismatch.
    if (reply.size() != 13 || reply[0] != 3) return {-9, -9};
    return {static_cast<int>(Get32(reply, 1)), static_cast<int>(Get32(reply, 5))};
  }
  testsupport::TempHome m_home;
};

// One header to be turned down. Kind 0 is a file and 1 a folder. The name is a std::string because
// one row needs a NUL inside it.
struct Refused {
  const char* why;
  int kind;
  std::string name;
  std::string sub;
  int size;
};

TEST_F(Hostile, EntriesThatWouldLeaveTheReceiveFolderAreRefusedAndTheTransferRunsOn) {
  // The bad path is tried in the name and in the sub-folder, with both slash and backslash. The
  // length 3 keeps "a\0b" whole; without it the name would be a plain "a". The literal "a\x01" "b"
  // is split because \x01b would be read as one character. The row "filelink" has size 4, the same
  // as the file behind the link.
  const std::vector<Refused> rows = {
      {"dots", 0, "..", "", 1},
      {"up", 0, "../x", "", 1},
      {"inner up", 0, "a/../b", "", 1},
      {"inner up backslash", 0, "a\\..\\b", "", 1},
      {"slash in name", 0, "a/b", "", 1},
      {"absolute", 0, "/x", "", 1},
      {"absolute backslash", 0, "\\x", "", 1},
      {"drive", 0, "C:x", "", 1},
      {"empty", 0, "", "", 1},
      {"dot", 0, ".", "", 1},
      {"control", 0, std::string("a\x01" "b"), "", 1},
      {"nul inside", 0, std::string("a\0b", 3), "", 1},
      {"sub up", 0, "x", "../up", 1},
      {"sub absolute", 0, "x", "/abs", 1},
      {"sub absolute backslash", 0, "x", "\\abs", 1},
      {"sub deep up", 0, "x", "a\\..\\..\\b", 1},
      {"sub empty part", 0, "x", "a//b", 1},
      {"sub drive", 0, "x", "C:", 1},
      {"folder up", 1, "..", "", 0},
      {"folder sub up", 1, "x", "..", 0},
      {"link as sub-folder", 0, "x", "link", 1},
      {"link below", 0, "x", "link\\deeper", 1},
      {"link as name", 0, "filelink", "", 4},
      {"folder through link", 1, "made", "link", 0},
      {"negative size", 0, "neg", "", -1},
      {"kind 7", 7, "seven", "", 1},
  };
  for (const Refused& row : rows) {
    SCOPED_TRACE(row.why);
    Side r;
    RawSocket s;
    // INIT announces two entries, the bad one and "ok". The transfer finishes after the second,
    // which shows that a refused entry counts as done.
    ASSERT_FALSE(Open(r, s, 2).empty());
    EXPECT_EQ(Ask(s, Wire::Header(row.kind, row.name, row.sub, row.size)), std::make_pair(0, 1));
    // The transfer runs on: the next entry arrives.
    EXPECT_EQ(Ask(s, Wire::Header(0, "ok", "", 3)), std::make_pair(0, 0));
    ASSERT_TRUE(s.SendFrame(Wire::Data("abc").b));
    PumpUntil([&] { return r.recorder.Ended(); }, kWait);
    EXPECT_EQ(r.recorder.Count(XFER_EVT_FINISHED), 1);
    EXPECT_EQ(FileText(In() + "/ok"), "abc");
    // Removed so that the next row does not meet an existing file and ask about it. The listing
    // below then has to show the two links alone, without a leftover of the refused entry.
    fs::remove(In() + "/ok");
    EXPECT_EQ(OutsideEntries(), (std::vector<std::string>{"outside", "outside/secret"}));
    EXPECT_EQ(InEntries(), (std::vector<std::string>{"filelink", "link"}));
    // A write through a link could change this file without adding an entry, so the listings alone
    // would not reveal it.
    EXPECT_EQ(FileText(Outside() + "/secret"), "keep");
  }
}

// The frames are sent in one go without reading the replies, so the receiver may find a later one
// waiting while it works on an earlier one.
struct Broken {
  const char* why;
  std::vector<Wire> frames;  // after INIT of 1 entry and its reply
  int ends;                  // the status code R ends with
};

TEST_F(Hostile, DataThatBreaksTheExchangeEndsItWithAnError) {
  // Each row breaks one rule. 4000 bytes are within the announced 5000, so only the limit of 2048
  // for one packet can stop them. In the last row the count of 1 is used up by f4, so the transfer
  // finishes normally and g is not taken. The rows share one folder and use different names to
  // stay apart.
  const std::vector<Broken> rows = {
      {"data over 2048", {Wire::Header(0, "f1", "", 5000), Wire::Data(Pattern(4000))}, XFER_EVT_FAULT},
      {"more data than the size", {Wire::Header(0, "f2", "", 3), Wire::Data("abcdef")}, XFER_EVT_FAULT},
      {"header too short", {Wire().Byte(2).Byte(0).Text("f3")}, XFER_EVT_FAULT},
      {"name of 260", {Wire::Header(0, std::string(260, 'n'), "", 1)}, XFER_EVT_FAULT},
      {"more headers than the count", {Wire::Header(0, "f4", "", 1), Wire::Data("z"), Wire::Header(0, "g", "", 1)},
       XFER_EVT_FINISHED},
  };
  for (const Broken& row : rows) {
    SCOPED_TRACE(row.why);
    Side r;
    RawSocket s;
    ASSERT_FALSE(Open(r, s, 1).empty());
    for (const Wire& w : row.frames) ASSERT_TRUE(s.SendFrame(w.b));
    PumpUntil([&] { return r.recorder.Count(row.ends) > 0; }, kWait);
    EXPECT_EQ(OutsideEntries(), (std::vector<std::string>{"outside", "outside/secret"}));
  }
  // Three bytes were announced and six sent: the first three are kept and the rest raises the
  // fault.
  EXPECT_EQ(FileText(In() + "/f2"), "abc") << "cut at its size";
  EXPECT_EQ(FileText(In() + "/f4"), "z");
  EXPECT_EQ(FileText(In() + "/g"), "<missing>");
}

TEST_F(Hostile, ABadInitIsRefusedAndASecondIsIgnored) {
  struct Row {
    const char* why;
    Wire init;
    int ends;
  };
  // The first three must fail, be it for a count below zero, a nick that is too long or a body
  // that is too short. A count of 0 is valid and finishes at once, as there is nothing to wait
  // for.
  const std::vector<Row> rows = {
      {"negative count", Wire::Init(-1, 0), XFER_EVT_FAULT},
      {"nick of 512", Wire::Init(1, 0, 100, std::string(512, 'n')), XFER_EVT_FAULT},
      {"short", Wire().Byte(0).I32(0), XFER_EVT_FAULT},
      {"no entries", Wire::Init(0, 0), XFER_EVT_FINISHED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    Side r;
    // Open is not used here, because it waits for an INIT reply that a refused INIT need not
    // bring.
    r.control.SetReceiveFolder(In().c_str());
    RawSocket s = RawSocket::Connect(r.port);
    ASSERT_TRUE(s.SendFrame(row.init.b));
    PumpUntil([&] { return r.recorder.Count(row.ends) > 0; }, kWait);
  }
  Side r;
  RawSocket s;
  ASSERT_FALSE(Open(r, s, 1).empty());
  // If this count of 5 replaced the first, one file would not be enough to finish, and the wait
  // below would not see the end.
  ASSERT_TRUE(s.SendFrame(Wire::Init(5, 0).b));
  for (int speed : {-1, 101, 0x7FFFFFFF}) ASSERT_TRUE(s.SendFrame(Wire::Speed(speed).b));
  // None of these frames may bring an answer or end the transfer. Ask takes the next frame it
  // reads as the file reply, so a stray one would make its check fail.
  ASSERT_TRUE(s.SendFrame(Wire().Byte(7).I32(1).b));
  ASSERT_TRUE(s.SendFrame(Wire().Byte(200).b));
  ASSERT_TRUE(s.SendFrame(Wire::Data("early").b));
  EXPECT_EQ(Ask(s, Wire::Header(0, "f", "", 2)), std::make_pair(0, 0));
  ASSERT_TRUE(s.SendFrame(Wire::Data("ok").b));
  PumpUntil([&] { return r.recorder.Ended(); }, kWait);
  EXPECT_EQ(r.recorder.Count(XFER_EVT_FINISHED), 1);
  EXPECT_EQ(r.recorder.Count(XFER_EVT_FILE_COUNT), 1) << "the second INIT changed nothing";
  // Accepts a speed out of range that is dropped as well as one reported as 100, but no other
  // value.
  for (const Status& st : r.recorder.seen) {
    if (st.code == XFER_EVT_SPEED) {
      EXPECT_EQ(st.value, 100);
    }
  }
  EXPECT_EQ(FileText(In() + "/f"), "ok");
}

TEST_F(Hostile, APeerThatClosesAtAnyStepLeavesNoFileAndTheOldOneWhole) {
  WriteFile(In() + "/f", "old");
  // The peer closes after the INIT reply (0), after the header (1), after the file reply (2) or
  // after 4 of the 10 announced bytes (3). The existing file must keep its old text in all four
  // cases.
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    Side r;
    r.recorder.answer = [&](const Status& st) {
      // The file exists, so the receiver asks first. The answer carries the number from the
      // question to say which entry it is for.
      if (st.code == XFER_EVT_ASK_EXISTING) r.control.AnswerExistingFile(XFER_ANSWER_REPLACE, st.number, nullptr);
    };
    RawSocket s;
    ASSERT_FALSE(Open(r, s, 1).empty());
    if (step >= 1) {
      ASSERT_TRUE(s.SendFrame(Wire::Header(0, "f", "", 10).b));
    }
    if (step >= 2) {
      // The file reply can come only after the question has been answered, so the start is awaited
      // before the socket is read.
      PumpUntil([&] { return r.recorder.Count(XFER_EVT_RECEIVE_START) > 0; }, kWait);
      ASSERT_EQ(s.ReadFrame(kWait).size(), 13u);
    }
    if (step >= 3) {
      ASSERT_TRUE(s.SendFrame(Wire::Data("part").b));
    }
    s.Close();
    PumpUntil([&] { return r.recorder.Count(XFER_EVT_CLOSED) > 0; }, kWait);
    EXPECT_EQ(FileText(In() + "/f"), "old");
  }
}

// The product sends; the raw peer receives.
class HostileReceiver : public Hostile {
 protected:
  // Reads the hello and INIT, answers, and reads the first header.
  void Begin(Side& s, RawSocket& listener, RawSocket& peer, int port, int size) {
    // Serves as the common first half of the tests below. It returns void because the ASSERT
    // macros return from the function they stand in. On return the sender waits for the file
    // reply, which each test writes itself.
    WriteFile(m_home.Path() + "/send.bin", Pattern(static_cast<size_t>(size)));
    auto* list = new BCFileList;
    ASSERT_EQ(list->AddPath((m_home.Path() + "/send.bin").c_str()), 1);
    ASSERT_EQ(s.Send(list, port), 1);
    peer = listener.Accept(kWait);
    ASSERT_TRUE(peer.Valid());
    EXPECT_EQ(peer.ReadFrame(kWait).size(), 26u) << "hello";
    auto init = peer.ReadFrame(kWait);
    // The length is checked before the fields are read: the count is taken from bytes 5 to 8 and
    // the total size from bytes 9 to 12.
    ASSERT_GE(init.size(), 17u);
    EXPECT_EQ(init[0], 0);
    EXPECT_EQ(Get32(init, 5), 1u) << "one entry";
    EXPECT_EQ(Get32(init, 9), static_cast<uint32_t>(size));
    ASSERT_TRUE(peer.SendFrame(Wire::InitReply().b));
    auto header = peer.ReadFrame(kWait);
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header[0], 2);
  }
};

TEST_F(HostileReceiver, AResumeOffsetOutsideTheFileSkipsItAndABadFlagEndsTheTransfer) {
  struct Row {
    const char* why;
    Wire reply;
    int ends;
    bool skipPacket;
  };
  // The file has 4000 bytes, so 5000 and -1 lie just outside what can be resumed. Such an offset
  // costs only this file and the transfer still finishes, while an unknown flag or a short reply
  // ends it with a fault.
  const std::vector<Row> rows = {
      {"offset above the size", Wire::Reply(5000, 0), XFER_EVT_FINISHED, true},
      {"offset below 0", Wire::Reply(-1, 0), XFER_EVT_FINISHED, true},
      {"flag 2", Wire::Reply(0, 2), XFER_EVT_FAULT, false},
      {"short reply", Wire().Byte(3).I32(0), XFER_EVT_FAULT, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    int port = 0;
    RawSocket listener = RawSocket::Listen(&port);
    Side s;
    RawSocket peer;
    Begin(s, listener, peer, port, 4000);
    ASSERT_TRUE(peer.SendFrame(row.reply.b));
    PumpUntil([&] { return s.recorder.Count(row.ends) > 0; }, kWait);
    // A skipped file is announced to the receiver with a frame of type 4 and a 32-bit value, here
    // 1. After a fault the connection is closed instead.
    if (row.skipPacket) {
      auto skip = peer.ReadFrame(kWait);
      ASSERT_EQ(skip.size(), 5u);
      EXPECT_EQ(skip[0], 4);
      EXPECT_EQ(Get32(skip, 1), 1u);
    } else {
      EXPECT_TRUE(peer.SeesClose(kWait));
    }
  }
}

TEST_F(HostileReceiver, AResumeSendsOnlyTheRestAndTheLastChunkIsExact) {
  int port = 0;
  RawSocket listener = RawSocket::Listen(&port);
  Side s;
  RawSocket peer;
  // 3048 bytes less the offset of 1000 leave exactly 2048, which is one full packet. With the type
  // byte the frame has 2049 bytes, and no empty packet is needed after it.
  Begin(s, listener, peer, port, 2048 + 1000);
  ASSERT_TRUE(peer.SendFrame(Wire::Reply(1000, 0).b));
  auto data = peer.ReadFrame(kWait);
  ASSERT_EQ(data.size(), 2049u);
  EXPECT_EQ(std::string(data.begin() + 1, data.end()), Pattern(3048).substr(1000));
  PumpUntil([&] { return s.recorder.Count(XFER_EVT_FINISHED) > 0; }, kWait);
  EXPECT_EQ(s.recorder.Last(XFER_EVT_FINISHED)->value, 1);
  // Nothing is expected to happen here, so the wait is short: a passing run has to sit through it
  // in full.
  EXPECT_FALSE(peer.SeesClose(300)) << "the connection stays open after the end";
}

}  // namespace
}  // namespace transfertest
