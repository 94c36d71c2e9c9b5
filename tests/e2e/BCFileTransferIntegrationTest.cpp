// Files between two whole clients: Al sends a folder tree to a receive
// window Bea opens; then Bea is killed in the middle of a large file,
// started again, and resumes it, so that the tree is whole in the end and
// the old bytes stay where they were.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "support/DriverProcess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DriverProcess;

// 209,715,200 bytes, enough that the receive is still running when the test kills Bea. The content
// is held whole in memory, once as sent and once as read back.
constexpr std::size_t kBig = 200u << 20;
// The buttons of the question (1558) and the summary (104).
constexpr int kResumeAll = 4;
constexpr int kOk = 1;

// Repeatable pseudo-random content: the same size and seed give the same bytes, so a piece lost,
// repeated or resumed at a wrong offset shows in a comparison. The unsigned product wraps, which
// the generator relies on.
std::string Bytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  unsigned x = seed;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    // Bits 16 to 23 are taken because the low bits of such a generator repeat quickly. With seed
    // 1, x becomes 1103527590 and the first byte is 0xC6.
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Keys are relative to the root, so trees in two different homes compare equal. Folders get a
// marker entry, so a missing empty folder counts as a difference too.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().lexically_relative(root).string()] =
        e.is_directory() ? "<folder>" : std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

class FileTransfer : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    SeedBoth(m_server.Port());
    StartBoth();
  }
  // Bea's receive window on the folder: its port.
  std::string Receive(DriverProcess& bea, const fs::path& into) {
    fs::create_directories(into);
    std::string ok = bea.Ask("receive " + into.string());
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string cannot do.
    EXPECT_EQ(ok.rfind("ok ", 0), 0u) << ok;
    return ok.size() > 3 ? ok.substr(3) : "0";
  }
  testsupport::ServerProcess m_server;
};

TEST_F(FileTransfer, ATreeArrivesWholeAndAKilledReceiveResumes) {
  fs::path out = fs::path(m_homeAl.Path()) / "out";
  fs::path in = fs::path(m_homeBea.Path()) / "in";
  // An empty file, then sizes on and just past a 2048-byte boundary.
  Write(out / "tree/zero", "");
  Write(out / "tree/deep/exact", Bytes(2048, 1));
  Write(out / "tree/deep/over", Bytes(2049, 2));
  // No file lies below these folders, so they arrive only if folders are sent in their own right.
  fs::create_directories(out / "tree/empty/inner");
  std::string port = Receive(Client(kBea), in);
  // Both summaries get their answer before the transfer starts; the driver's "modal" lines awaited
  // below then tell that each one opened, and only after both are the trees compared.
  ASSERT_EQ(Client(kAl).Ask("modal 104 " + std::to_string(kOk)), "ok");
  ASSERT_EQ(Client(kBea).Ask("modal 104 " + std::to_string(kOk)), "ok");
  ASSERT_EQ(Client(kAl).Ask("send-to " + port + " " + (out / "tree").string()), "ok");
  ASSERT_FALSE(Client(kAl).Await("modal 104").empty());
  ASSERT_FALSE(Client(kBea).Await("modal 104").empty());
  EXPECT_EQ(Tree(in / "tree"), Tree(out / "tree"));

  // The big file, and Bea killed while it arrives.
  std::string big = Bytes(kBig, 3);
  Write(out / "big.bin", big);
  fs::path partial = in / ".big.bin.zelpart";
  port = Receive(Client(kBea), in);
  ASSERT_EQ(Client(kAl).Ask("send-to " + port + " " + (out / "big.bin").string()), "ok");
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The size is asked only once the file exists, since file_size throws on a missing one. Past
  // 26,214,400 bytes there is something worth resuming; the deadline keeps a stalled transfer from
  // hanging the test.
  while (!(fs::exists(partial) && fs::file_size(partial) > kBig / 8) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(partial));
  ASSERT_LT(fs::file_size(partial), kBig) << "the file came too fast to stop in the middle";
  ASSERT_EQ(Client(kAl).Ask("modal 0 " + std::to_string(kOk)), "ok");  // the notice of the close
  // SIGKILL cannot be caught, so Bea gets no chance to tidy up; the partial file is whatever had
  // been written by then.
  Client(kBea).Process().Signal(SIGKILL);
  Client(kBea).Process().Wait(10000);
  ASSERT_FALSE(Client(kAl).Await("modal 0").empty()) << "Al is told the other side closed";
  EXPECT_FALSE(fs::exists(in / "big.bin")) << "nothing half-made under the file's own name";

  // Bea again, answering the question with resume all.
  m_bea = std::make_unique<DriverProcess>(m_homeBea.Path());
  // The driver writes this line once its start-up has finished, and takes commands only from then
  // on.
  ASSERT_EQ(m_bea->Await("ready"), "ready 1002");
  std::uintmax_t kept = fs::file_size(partial);
  port = Receive(Client(kBea), in);
  ASSERT_EQ(Client(kBea).Ask("modal 1558 " + std::to_string(kResumeAll)), "ok");
  ASSERT_EQ(Client(kAl).Ask("modal 104 " + std::to_string(kOk)), "ok");
  ASSERT_EQ(Client(kBea).Ask("modal 104 " + std::to_string(kOk)), "ok");
  ASSERT_EQ(Client(kAl).Ask("send-to " + port + " " + (out / "big.bin").string()), "ok");
  // The question must really have appeared; otherwise a fresh transfer of the whole file could
  // pass as a resume.
  ASSERT_FALSE(Client(kBea).Await("modal 1558").empty());
  ASSERT_FALSE(Client(kBea).Await("modal 104", 120000).empty());
  ASSERT_FALSE(Client(kAl).Await("modal 104", 120000).empty());
  EXPECT_GT(kept, 0u);
  std::ifstream got(in / "big.bin", std::ios::binary);
  // Compared inside EXPECT_TRUE so that a failure does not print two strings of 200 MB.
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(got), {}) == big) << "the resumed file is whole";
  EXPECT_FALSE(fs::exists(partial));
}

TEST_F(FileTransfer, ARequestTakenByItselfLandsInTheSendersFolder) {
  fs::path out = fs::path(m_homeAl.Path()) / "out";
  fs::path in = fs::path(m_homeBea.Path()) / "in";
  Write(out / "tree/a.txt", Bytes(5000, 4));
  Write(out / "tree/sub/b.bin", Bytes(70000, 5));
  fs::create_directories(in);
  // Consent is given beforehand, so no receive window is opened and Al addresses Bea by number,
  // not by port.
  ASSERT_EQ(Client(kBea).Ask("accept-files " + in.string() + " per-sender"), "ok");
  ASSERT_EQ(Client(kAl).Ask("modal 104 " + std::to_string(kOk)), "ok");
  ASSERT_EQ(Client(kBea).Ask("modal 104 " + std::to_string(kOk)), "ok");
  std::string ok = Client(kAl).Ask("send-files 1002 " + (out / "tree").string());
  ASSERT_EQ(ok.rfind("ok ", 0), 0u) << ok;
  EXPECT_EQ(Client(kAl).Await("file-reply"), "file-reply 1002 0");
  ASSERT_FALSE(Client(kAl).Await("modal 104").empty());
  ASSERT_FALSE(Client(kBea).Await("modal 104").empty());
  std::vector<fs::path> senders;
  for (auto& e : fs::directory_iterator(in)) senders.push_back(e.path());
  // The folder's name is left open; the count must be fatal because the next line indexes the
  // first entry.
  ASSERT_EQ(senders.size(), 1u) << "one folder for the one sender";
  EXPECT_EQ(Tree(senders[0] / "tree"), Tree(out / "tree"));
}

}  // namespace
