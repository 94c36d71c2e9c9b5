// A file offer between two whole clients, driven through their windows: Al
// opens the file request window with a file and a folder, describes them
// and presses Send; Bea's incoming window shows the offer and her Save
// takes it into her receive folder, and the files arrive byte for byte over
// the direct link the accepted offer opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "MessagingWindowsDriving.h"
#include "support/DriverProcess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DriverProcess;
using namespace msgdriving;

constexpr int kFileWindowTemplate = 151;
constexpr int kSendButton = 1102;
constexpr int kFilesText = 1160;
constexpr int kSizeText = 1161;
constexpr int kPaneDescription = 1026;
constexpr int kPaneNames = 1027;
constexpr int kPaneSize = 1028;
constexpr int kPaneSave = 1024;
constexpr int kTransferSummaryTemplate = 104;
constexpr int kFtWarningTemplate = 1562;

// Fills n bytes from a linear congruential generator, so the same n and seed give the same content
// on every run. The unsigned arithmetic wraps by definition. Each byte is bits 16 to 23 of the
// state, because the low bits of such a generator repeat after short periods. Seed 1 gives state
// 0x41C67EA6, so the first byte is 0xC6.
std::string Bytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>(seed >> 16);
  }
  return s;
}

// Binary mode keeps line-end and zero bytes as they are. A file that can't be opened reads as an
// empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where a file of that name arrived below the folder ("" when nowhere).
fs::path Arrived(const fs::path& root, const std::string& name) {
  std::error_code ec;
  // With the error code, a root that can't be opened gives an empty walk instead of an exception,
  // and so the empty path. The first match in directory order wins, so the names looked for must
  // be unique below the root.
  for (auto& e : fs::recursive_directory_iterator(root, ec))
    if (e.path().filename() == name) return e.path();
  return {};
}

class FileRequest : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    // The folder's path goes into Bea's settings below, so it is set and created before she is
    // seeded, and both owners are seeded before their clients start.
    m_receive = fs::path(m_homeBea.Path()) / "received";
    fs::create_directories(m_receive);
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homeAl.Path(), kAl, m_server.Port(), {kBea}), 0);
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homeBea.Path(), kBea, m_server.Port(), {kAl},
                                           {"--text", "Default File Dir=" + m_receive.string()}),
              0);
    StartBoth();
  }
  testsupport::ServerProcess m_server;
  fs::path m_receive;
};

TEST_F(FileRequest, AnOfferSentFromTheWindowIsSavedByThePeerByteForByte) {
  const fs::path out = fs::path(m_homeAl.Path()) / "out";
  fs::create_directories(out / "album");
  const std::string photo = Bytes(70000, 1), notes = Bytes(300, 2);
  // Each temporary stream closes at the end of its statement, so both files are complete on disk
  // before the offer is made.
  std::ofstream(out / "album" / "photo.jpg", std::ios::binary) << photo;
  std::ofstream(out / "notes.txt", std::ios::binary) << notes;

  ASSERT_EQ(m_al->Ask("open files 1002 " + (out / "notes.txt").string() + " " + (out / "album").string()), "ok");
  const std::string window = WindowOf(*m_al, kFileWindowTemplate);
  ASSERT_FALSE(window.empty()) << "the file request window opened";
  EXPECT_EQ(ControlText(*m_al, window, kFilesText), "1 Directories ,2 Files");
  // 70000 + 300 = 70300 bytes, and 70300 / 1024 is 68.65, shown without the fraction. The two
  // files counted are notes.txt and the photo inside the album folder.
  EXPECT_EQ(ControlText(*m_al, window, kSizeText), "68 Kb");
  // The click comes first because the type command names no control.
  ASSERT_EQ(m_al->Ask("click " + window + " " + std::to_string(kTextControl)), "ok");
  ASSERT_EQ(m_al->Ask("type the holiday"), "ok");
  // The answers to the summary dialogs are arranged on both sides before Send, ahead of the
  // transfer that brings them up.
  ASSERT_EQ(m_al->Ask("modal " + std::to_string(kTransferSummaryTemplate) + " " + std::to_string(kOk)), "ok");
  ASSERT_EQ(m_bea->Ask("modal " + std::to_string(kTransferSummaryTemplate) + " " + std::to_string(kOk)), "ok");
  ASSERT_EQ(m_al->Ask("click " + window + " " + std::to_string(kSendButton)), "ok");

  ASSERT_FALSE(m_bea->Await("event 1001 3 ").empty()) << "the offer reached Bea";
  ASSERT_EQ(m_bea->Ask("modal " + std::to_string(kFtWarningTemplate) + " " + std::to_string(kOk)), "ok");
  ASSERT_NO_FATAL_FAILURE(OpenRow(*m_bea, "friend1001"));
  const std::string incoming = WindowOf(*m_bea, kIncomingTemplate);
  ASSERT_FALSE(incoming.empty()) << "Bea's incoming window opened";
  // The offer's controls sit in a pane inside the incoming window, so they are addressed by window
  // and pane together.
  const std::string pane = incoming + "/" + kPane;
  EXPECT_EQ(ControlText(*m_bea, pane, kPaneDescription), "the holiday");
  EXPECT_EQ(ControlText(*m_bea, pane, kPaneNames), "1 Directories ,2 Files");
  EXPECT_EQ(ControlText(*m_bea, pane, kPaneSize), "68 Kb");
  ASSERT_EQ(m_bea->Ask("click " + pane + " " + std::to_string(kPaneSave)), "ok");

  // Both ends must report their summary dialog before the received files are looked up and
  // compared.
  ASSERT_FALSE(m_al->Await("modal " + std::to_string(kTransferSummaryTemplate), 60000).empty())
      << "Al's transfer ended";
  ASSERT_FALSE(m_bea->Await("modal " + std::to_string(kTransferSummaryTemplate), 60000).empty())
      << "Bea's transfer ended";
  EXPECT_TRUE(AwaitClosed(*m_al, kFileWindowTemplate)) << "the request window is done once the transfer has the files";
  const fs::path gotPhoto = Arrived(m_receive, "photo.jpg"), gotNotes = Arrived(m_receive, "notes.txt");
  ASSERT_FALSE(gotPhoto.empty());
  ASSERT_FALSE(gotNotes.empty());
  EXPECT_EQ(gotPhoto.parent_path().filename(), "album") << "the folder came with its file";
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print 70000 bytes of binary data.
  EXPECT_TRUE(Read(gotPhoto) == photo);
  EXPECT_TRUE(Read(gotNotes) == notes);
}

}  // namespace
