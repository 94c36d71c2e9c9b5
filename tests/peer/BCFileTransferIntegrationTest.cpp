// Two real transfer sides in one process over loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TransferHarness.h"
#include "peer/BCFileTransferConnection.h"
#include "support/TempHome.h"

namespace transfertest {
namespace {

namespace fs = std::filesystem;

// Paths given to the helpers are relative to a temporary home, so tests that use the same folder
// names do not meet.
class Transfers : public ::testing::Test {
 protected:
  std::string At(const std::string& rel) { return m_home.Path() + "/" + rel; }
  void Folder(const std::string& rel) { fs::create_directories(At(rel)); }
  // Every file below a folder, relative, with its bytes.
  static std::map<std::string, std::string> Tree(const std::string& root) {
    // The map orders by path, so two trees compare equal whatever order the walk took.
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root)) {
      std::string rel = fs::relative(e.path(), root).string();
      // Folders get a marker as their content, so an empty one counts in the comparison and cannot
      // be mistaken for an empty file.
      out[rel] = e.is_directory() ? "<folder>" : FileText(e.path().string());
    }
    return out;
  }
  BCFileList* ListOf(const std::vector<std::string>& paths) {
    // The caller gets a list it owns and hands on to Send. A path that cannot be added fails the
    // test by name, but the list is still returned.
    auto* list = new BCFileList;
    for (const std::string& p : paths) EXPECT_EQ(list->AddPath(At(p).c_str()), 1) << p;
    return list;
  }
  // Runs one transfer from S to R and answers R's questions with answer.
  void Run(Side& s, Side& r, BCFileList* list, const std::string& into) {
    Folder(into);
    // The folder is set before Send, because the receiver may get its first entry as soon as the
    // two are connected.
    r.control.SetReceiveFolder(At(into).c_str());
    ASSERT_EQ(s.Send(list, r.port), 1);
    // The sides end independently, so both are awaited. A question that no answer callback deals
    // with would keep this wait from ending normally.
    PumpUntil([&] { return s.recorder.Ended() && r.recorder.Ended(); });
  }
  testsupport::TempHome m_home;
};

TEST_F(Transfers, AFolderTreeArrivesWholeWithNothingLeftOver) {
  Folder("out/tree/empty");
  Folder("out/tree/deep/deeper");
  // The sizes lie around the packet size of 2048: none at all, exactly one packet, one packet and
  // a single byte, and 146 packets with 992 bytes left over.
  WriteFile(At("out/tree/zero"), "");
  WriteFile(At("out/tree/deep/exact"), Pattern(2048, 2));
  WriteFile(At("out/tree/deep/deeper/over"), Pattern(2049, 3));
  WriteFile(At("out/alone.bin"), Pattern(300000, 4));
  Side s(1001, "sender"), r(2002, "receiver");
  Run(s, r, ListOf({"out/tree", "out/alone.bin"}), "in");
  EXPECT_EQ(r.recorder.Count(XFER_EVT_FINISHED), 1);
  EXPECT_EQ(s.recorder.Count(XFER_EVT_FINISHED), 1);
  EXPECT_EQ(r.recorder.Last(XFER_EVT_FINISHED)->value, 4) << "completed files";
  EXPECT_EQ(s.recorder.Last(XFER_EVT_FINISHED)->value, 4);
  // The folders are tree, empty, deep and deeper. The folder "out" is not sent itself, only what
  // was listed from it.
  EXPECT_EQ(r.recorder.Last(XFER_EVT_FOLDER_COUNT)->value, 4);
  EXPECT_EQ(r.recorder.Last(XFER_EVT_NICK)->text, "sender");
  EXPECT_EQ(s.recorder.Last(XFER_EVT_NICK)->text, "receiver");
  // This counts over all files and comes to 304097; the file "zero" adds nothing.
  EXPECT_EQ(r.recorder.Last(XFER_EVT_BYTES_ALL)->value, 2048 + 2049 + 300000);
  EXPECT_EQ(r.recorder.Count(XFER_EVT_FILE_RECEIVED), 4);
  auto sent = Tree(At("out"));
  auto received = Tree(At("in"));
  // The comparison works both ways: a missing file fails it, and so does a temporary file left
  // behind.
  EXPECT_EQ(received, sent);
  for (auto& e : fs::recursive_directory_iterator(At("in"))) {
    if (e.is_directory()) continue;
    struct stat st;
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    // 0111 covers the execute bits of owner, group and others.
    EXPECT_EQ(st.st_mode & 0111, 0u) << e.path() << " is executable";
  }
  struct stat a, b;
  ::stat(At("out/alone.bin").c_str(), &a);
  ::stat(At("in/alone.bin").c_str(), &b);
  // Only whole seconds are compared; a finer part of the time may be lost on the way.
  EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec) << "the sender's last-write time is kept";
}

TEST_F(Transfers, AnExistingFileIsResumedReplacedOrSkippedAsAnswered) {
  struct Row {
    const char* name;
    int answer;
    std::string before;
    std::string after;
    bool partial;  // the old bytes lie in the receive's temporary file
  };
  std::string whole = Pattern(10000, 9);
  // The resume rows start from true prefixes of the file, 3000 and 7000 bytes long, so the joined
  // result must equal the whole. In replace and skip the old text is unrelated, and any mixture of
  // the two would show.
  std::vector<Row> rows = {
      {"resume", XFER_ANSWER_RESUME, whole.substr(0, 3000), whole, false},
      {"resume-partial", XFER_ANSWER_RESUME, whole.substr(0, 7000), whole, true},
      {"replace", XFER_ANSWER_REPLACE, "old", whole, false},
      {"skip", XFER_ANSWER_SKIP, "old", "old", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string out = std::string("out-") + row.name, in = std::string("in-") + row.name;
    Folder(out);
    Folder(in);
    WriteFile(At(out + "/f.bin"), whole);
    // The partial row puts its bytes under the temporary name and leaves f.bin itself absent. The
    // receiver must find them there and ask just as it does for a finished file.
    WriteFile(At(in + "/" + (row.partial ? BCFileTransferConnection::PartialName("f.bin") : "f.bin")), row.before);
    Side s, r;
    int asked = 0;
    r.recorder.answer = [&](const Status& st) {
      if (st.code != XFER_EVT_ASK_EXISTING) return;
      ++asked;
      EXPECT_EQ(st.size, 10000);
      EXPECT_NE(st.text.find("f.bin"), std::string::npos);
      r.control.AnswerExistingFile(row.answer, st.number, nullptr);
    };
    Run(s, r, ListOf({out + "/f.bin"}), in);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(FileText(At(in + "/f.bin")), row.after);
    EXPECT_FALSE(fs::exists(At(in + "/" + BCFileTransferConnection::PartialName("f.bin"))));
    if (row.answer == XFER_ANSWER_RESUME) {
      // The count includes the bytes that were already there, so it ends at the full size and not
      // at the 7000 or 3000 newly received.
      EXPECT_EQ(r.recorder.Last(XFER_EVT_BYTES_FILE)->value, 10000);
    }
  }
}

TEST_F(Transfers, StopWhileDataFlowsEndsBothSidesAndKeepsTheOldFile) {
  Folder("out");
  Folder("in");
  // 4 << 20 is 4 MiB, enough for the transfer to be still running when it is stopped.
  WriteFile(At("out/big.bin"), Pattern(4 << 20, 5));
  WriteFile(At("in/big.bin"), "old bytes");
  Side r;
  r.control.SetReceiveFolder(At("in").c_str());
  auto s = std::make_unique<Side>();
  r.recorder.answer = [&](const Status& st) {
    if (st.code != XFER_EVT_ASK_EXISTING) return;
    // The sender's own speed holds once the file is asked for (a speed set
    // before it connects is lost): slow enough to stop in the middle.
    s->control.SetSpeed(50);
    r.control.AnswerExistingFile(XFER_ANSWER_REPLACE, st.number, nullptr);
  };
  ASSERT_EQ(s->Send(ListOf({"out/big.bin"}), r.port), 1);
  // The stop comes only after the receiver has reported bytes, so it hits a transfer in progress
  // and not the opening exchange.
  PumpUntil([&] { return r.recorder.Count(XFER_EVT_BYTES_FILE) > 0; });
  s->control.Stop();
  PumpUntil([&] { return r.recorder.Count(XFER_EVT_CLOSED) > 0; });
  // The user had agreed to replace the file, and yet the old text remains: the new bytes do not
  // touch it before the transfer of the file is complete.
  EXPECT_EQ(FileText(At("in/big.bin")), "old bytes");
  s.reset();
}

}  // namespace
}  // namespace transfertest

namespace transfertest {
namespace {

TEST_F(Transfers, ASkipFromEitherSideMovesBothOnAlsoOnTheLastEntry) {
  struct Row {
    const char* why;
    bool receiverSkips;
  };
  for (const Row& row : {Row{"receiver", true}, Row{"sender", false}}) {
    SCOPED_TRACE(row.why);
    std::string out = std::string("out-") + row.why, in = std::string("in-") + row.why;
    Folder(out);
    WriteFile(At(out + "/a"), Pattern(100000, 1));
    WriteFile(At(out + "/b"), Pattern(100000, 2));
    Side s, r;
    r.control.SetSpeed(90);  // the sender takes it: a packet each 200 ms, time to skip
    int skipped = 0;
    // The same test body serves both directions; only the side that skips changes.
    Side& skipper = row.receiverSkips ? r : s;
    skipper.recorder.answer = [&](const Status& st) {
      // A count strictly between 0 and the size means that the file is under way. The limit of two
      // matches the two files, and the second skip falls on the last entry, after which both sides
      // must still finish.
      if (st.code == XFER_EVT_BYTES_FILE && st.value > 0 && st.value < 100000 && skipped < 2) {
        ++skipped;
        skipper.control.SkipCurrentFile();
      }
    };
    Run(s, r, ListOf({out + "/a", out + "/b"}), in);
    EXPECT_EQ(s.recorder.Count(XFER_EVT_FINISHED), 1);
    EXPECT_EQ(r.recorder.Count(XFER_EVT_FINISHED), 1);
    // The value is the number of completed files, and a skipped one does not count.
    EXPECT_EQ(r.recorder.Last(XFER_EVT_FINISHED)->value, 0) << "both files skipped";
    Side& other = row.receiverSkips ? s : r;
    EXPECT_GE(other.recorder.Count(XFER_EVT_FILE_SKIPPED), 1);
    EXPECT_FALSE(fs::exists(At(in + "/a")));
    EXPECT_FALSE(fs::exists(At(in + "/" + BCFileTransferConnection::PartialName("a"))));
  }
}

TEST_F(Transfers, FourTransfersAtOnceDoNotMix) {
  constexpr int kPairs = 4;
  // Holding each Side through a pointer keeps it at one address while the vectors grow.
  std::vector<std::unique_ptr<Side>> senders, receivers;
  for (int i = 0; i < kPairs; ++i) {
    std::string out = "out" + std::to_string(i), in = "in" + std::to_string(i);
    Folder(out);
    Folder(in);
    // The name is the same in all pairs, but the size (150000 to 153000) and the pattern differ,
    // so bytes that reached the wrong transfer would show in the comparison.
    WriteFile(At(out + "/same-name.bin"), Pattern(150000 + 1000 * static_cast<size_t>(i), 20 + static_cast<unsigned>(i)));
    senders.push_back(std::make_unique<Side>(static_cast<DWORD>(1001 + i)));
    receivers.push_back(std::make_unique<Side>(static_cast<DWORD>(2001 + i)));
    receivers.back()->control.SetReceiveFolder(At(in).c_str());
  }
  // Sending starts in a second loop, when all receivers have their folders, so that the four
  // transfers overlap.
  for (int i = 0; i < kPairs; ++i)
    ASSERT_EQ(senders[i]->Send(ListOf({"out" + std::to_string(i) + "/same-name.bin"}), receivers[i]->port), 1);
  // Waits until all eight sides have ended; one that is still running keeps it going.
  PumpUntil([&] {
    for (int i = 0; i < kPairs; ++i)
      if (!senders[i]->recorder.Ended() || !receivers[i]->recorder.Ended()) return false;
    return true;
  });
  for (int i = 0; i < kPairs; ++i) {
    std::string n = std::to_string(i);
    EXPECT_EQ(FileText(At("in" + n + "/same-name.bin")), FileText(At("out" + n + "/same-name.bin"))) << n;
    EXPECT_EQ(receivers[i]->recorder.Count(XFER_EVT_FINISHED), 1);
  }
}

TEST_F(Transfers, TheReceiversSpeedReachesTheSender) {
  Folder("out");
  WriteFile(At("out/f"), Pattern(20000, 3));
  Side s, r;
  r.control.SetSpeed(90);  // a packet each 200 ms, slow enough to pause in the middle
  bool paused = false;
  r.recorder.answer = [&](const Status& st) {
    // The flag makes the pause happen once. The transfer is then at a standstill until the other
    // callback starts it again.
    if (st.code == XFER_EVT_RECEIVE_START && !paused) {
      paused = true;
      r.control.SetSpeed(0);
    }
  };
  // The sender's report of speed 0 proves that the pause arrived, and only then is the speed
  // raised again. Without this step the file would not be completed and Run would wait in vain.
  s.recorder.answer = [&](const Status& st) {
    if (st.code == XFER_EVT_SPEED && st.value == 0) r.control.SetSpeed(90);
  };
  Run(s, r, ListOf({"out/f"}), "in");
  std::vector<LPARAM> speeds;
  for (const Status& st : s.recorder.seen)
    if (st.code == XFER_EVT_SPEED) speeds.push_back(st.value);
  // The 0 must be among the reported speeds and 90 must be the last one, so both changes reached
  // the sender, and in that order.
  EXPECT_NE(std::find(speeds.begin(), speeds.end(), 0), speeds.end());
  EXPECT_EQ(speeds.back(), 90);
  EXPECT_EQ(FileText(At("in/f")), FileText(At("out/f")));
}

}  // namespace
}  // namespace transfertest
