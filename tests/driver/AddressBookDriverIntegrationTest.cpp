// The address book's export file between two owners, each a client core as
// a process (zel-driver) with a home of his own: what one exports the other
// imports as address-book contacts, never the exporter himself, and his own
// lists and outbox stay as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/BCAddressBookExport.h"
#include "support/ChildProcess.h"
#include "support/DriverProcess.h"
#include "support/TempHome.h"
#include "testserver/TestServer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr unsigned kExporter = 1001, kImporter = 1002;
constexpr char kPassword[] = "Secret77";

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t Word(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

bool Contains(const Bytes& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// The files below a folder, by name.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

class AddressBookDriverTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.Start()); }

  void Seed(const testsupport::TempHome& home, unsigned uin, const std::vector<std::string>& contacts) {
    std::vector<std::string> args{testsupport::SeedOwnerProgram(), std::to_string(uin), "--server",
                                  "127.0.0.1:" + std::to_string(m_server.Port())};
    for (const std::string& contact : contacts) {
      args.push_back("--contact");
      args.push_back(contact);
    }
    testsupport::Child seed(args, home.Path());
    seed.Say(kPassword);
    ASSERT_EQ(seed.Wait(20000), 0);
  }
  static std::string Await(testsupport::Child& child, const std::string& prefix) {
    return child.LineStarting(prefix, 30000);
  }
  // The lines of a listing up to its "ok" answer.
  static std::vector<std::string> Listing(testsupport::Child& child, const std::string& question,
                                          const std::string& prefix) {
    child.Say(question);
    std::vector<std::string> lines;
    for (std::string line = child.Line(30000); !line.empty(); line = child.Line(30000)) {
      if (line.rfind("ok", 0) == 0) break;
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    // What the driver reported by itself before the question may repeat a line.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
  }
  // The answer to the last command: its "ok ..." or "error ..." line.
  static std::string Answer(testsupport::Child& child) {
    for (std::string line = child.Line(30000); !line.empty(); line = child.Line(30000))
      if (line.rfind("ok", 0) == 0 || line.rfind("error", 0) == 0) return line;
    return "";
  }
  static void Quit(testsupport::Child& child) {
    child.Say("quit");
    EXPECT_EQ(child.Wait(20000), 0);
  }
  // The exporter's client started, his book exported, and ended.
  void Export(const fs::path& file) {
    testsupport::Child a({testsupport::DriverProgram()}, m_homeA.Path());
    ASSERT_EQ(Await(a, "ready"), "ready " + std::to_string(kExporter));
    a.Say("export-book " + file.string());
    ASSERT_EQ(Answer(a), "ok");
    Quit(a);
  }

  testsupport::TempHome m_homeA, m_homeB;
  testsupport::TempHome m_files;
  testserver::TestServer m_server;
};

}  // namespace

TEST_F(AddressBookDriverTest, ExportThenImportBetweenTwoOwners) {
  Seed(m_homeA, kExporter, {"2001:Ann", "2002:Bob", "2003:Cy"});
  Seed(m_homeB, kImporter, {"2002:Bob"});
  const fs::path exported = fs::path(m_files.Path()) / "book.export";

  ASSERT_NO_FATAL_FAILURE(Export(exported));

  // The file as a reader of its layout sees it: the version, the owner,
  // the index and the data file with their lengths, and nothing after.
  Bytes bytes = ReadAll(exported);
  ASSERT_GE(bytes.size(), 14u);
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 160);
  EXPECT_EQ(Word(bytes, 2), kExporter);
  const std::uint32_t indexLength = Word(bytes, 6);
  ASSERT_GT(indexLength, 0u);
  ASSERT_LE(10u + indexLength + 4u, bytes.size());
  const std::uint32_t dataLength = Word(bytes, 10 + indexLength);
  EXPECT_GT(dataLength, 0u);
  EXPECT_EQ(bytes.size(), 14u + indexLength + dataLength);
  BCAddressBookExport file;
  EXPECT_TRUE(ReadAddressBookExport(bytes.data(), bytes.size(), &file));
  EXPECT_FALSE(Contains(bytes, kPassword));
  struct stat st{};
  ASSERT_EQ(stat(exported.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  testsupport::Child b({testsupport::DriverProgram()}, m_homeB.Path());
  ASSERT_EQ(Await(b, "ready"), "ready " + std::to_string(kImporter));
  ASSERT_EQ(Await(b, "state online"), "state online");
  const std::vector<std::string> contactsBefore = Listing(b, "contacts?", "contact ");
  const std::vector<std::string> outboxBefore = Listing(b, "outbox?", "later");
  const std::vector<std::string> filesBefore = FilesBelow(m_homeB.Path());
  b.Say("import-book " + exported.string());
  ASSERT_EQ(Answer(b), "ok");
  // Ann and Cy are new here; Bob is listed already; the exporter never comes.
  EXPECT_EQ(Listing(b, "book?", "book "), (std::vector<std::string>{"book 2001 Ann", "book 2003 Cy"}));
  EXPECT_EQ(Listing(b, "contacts?", "contact "), contactsBefore);
  EXPECT_EQ(Listing(b, "outbox?", "later"), outboxBefore);
  // A second import adds nobody.
  b.Say("import-book " + exported.string());
  ASSERT_EQ(Answer(b), "ok");
  EXPECT_EQ(Listing(b, "book?", "book ").size(), 2u);
  Quit(b);
  // No temporary file stayed in his home.
  std::vector<std::string> added;
  const std::vector<std::string> filesAfter = FilesBelow(m_homeB.Path());
  std::set_difference(filesAfter.begin(), filesAfter.end(), filesBefore.begin(), filesBefore.end(),
                      std::back_inserter(added));
  EXPECT_TRUE(added.empty()) << testing::PrintToString(added);

  // The address-book contacts were stored: they are there at the next start.
  testsupport::Child again({testsupport::DriverProgram()}, m_homeB.Path());
  ASSERT_EQ(Await(again, "ready"), "ready " + std::to_string(kImporter));
  EXPECT_EQ(Listing(again, "book?", "book "), (std::vector<std::string>{"book 2001 Ann", "book 2003 Cy"}));
  Quit(again);
}

// An export whose data file was missing holds a data length of 0 and
// nothing after it: the database it holds does not open, so the import
// fails, brings nobody and changes nothing.
TEST_F(AddressBookDriverTest, AnExportWithoutItsDataFile) {
  Seed(m_homeA, kExporter, {"2001:Ann"});
  Seed(m_homeB, kImporter, {"2002:Bob"});
  const fs::path exported = fs::path(m_files.Path()) / "book.export";
  ASSERT_NO_FATAL_FAILURE(Export(exported));
  Bytes bytes = ReadAll(exported);
  const std::uint32_t indexLength = Word(bytes, 6);
  bytes.resize(10 + indexLength);
  bytes.insert(bytes.end(), {0, 0, 0, 0});
  const fs::path cut = fs::path(m_files.Path()) / "cut.export";
  WriteAll(cut, bytes);

  testsupport::Child b({testsupport::DriverProgram()}, m_homeB.Path());
  ASSERT_EQ(Await(b, "ready"), "ready " + std::to_string(kImporter));
  ASSERT_EQ(Await(b, "state online"), "state online");
  const std::vector<std::string> contactsBefore = Listing(b, "contacts?", "contact ");
  // The store says once that the database has no data file; OK.
  b.Say("modal 0 1");
  ASSERT_EQ(Answer(b), "ok");
  b.Say("import-book " + cut.string());
  EXPECT_EQ(Answer(b), "error the address book was not imported");
  EXPECT_TRUE(Listing(b, "book?", "book ").empty());
  EXPECT_EQ(Listing(b, "contacts?", "contact "), contactsBefore);
  Quit(b);
}
