// The zel program as a process against the project's server: the log-in
// road, the end by a signal, what it leaves on disk, and a first start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ZelProcess.h"
#include "data/BCRecordStore.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"
#include "testserver/TestServer.h"

using apptest::Child;

namespace {

// Leaves out acknowledgements and keep-alives, whose number depends on timing, so that the rest
// can be compared with a fixed sequence.
std::vector<WORD> CommandWords(const testserver::TestServer& server) {
  std::vector<WORD> words;
  for (const auto& c : server.Commands())
    if (c.command.command != testserver::CLI_ACK && c.command.command != testserver::CLI_KEEPALIVE)
      words.push_back(c.command.command);
  return words;
}

// What follows the first occurrence of the word. When it is missing the result is empty, so a
// comparison with an expected sequence fails.
std::vector<WORD> After(const std::vector<WORD>& words, WORD first) {
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == first) return std::vector<WORD>(words.begin() + i + 1, words.end());
  return {};
}

// Gives each test a home and a running server of its own. The server is declared after the home
// and so is destroyed before it.
class ZelProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_port = std::to_string(m_server.Port());
  }
  // Creates the owner with two contacts, one with a nick and one without. The password goes in on
  // standard input; the log-in test later searches the program's output and files for this same
  // word.
  void Seed(DWORD uin) {
    std::string said;
    ASSERT_EQ(apptest::Run(apptest::SeedOwnerPath(),
                           {std::to_string(uin), "--server", "127.0.0.1:" + m_port, "--contact", "2001:Ann",
                            "--contact", "2002"},
                           m_home.Path(), "secret\n", &said),
              0)
        << said;
  }
  testsupport::TempHome m_home;
  testserver::TestServer m_server;
  std::string m_port;
};

}  // namespace

TEST_F(ZelProgramTest, LogsInSendsItsRequestsAndEndsOnSigterm) {
  Seed(4321);
  Child zel = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  // 1030 is the last command of the sequence expected below, so once it has arrived the earlier
  // ones can be checked too.
  ASSERT_TRUE(testserver::WaitUntil([&] { return m_server.CountOf(1030) > 0; }, std::chrono::seconds(60)))
      << zel.Stderr() << ::testing::PrintToString(CommandWords(m_server));
  ASSERT_TRUE(m_server.IsLoggedIn(4321));
  auto logins = m_server.CommandsOf(testserver::CLI_LOGIN);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].command.uin, 4321u);
  // The log-in carries the port the direct-connection listener opened.
  const auto& login = logins[0].command.data;
  ASSERT_GE(login.size(), 8u);
  // Four bytes, lowest first: 0x39 0x30 0 0 gives 12345. The top byte is widened to DWORD before
  // the shift, as a value of 0x80 or more would not fit a signed int.
  DWORD port = login[4] | (login[5] << 8) | (login[6] << 16) | (static_cast<DWORD>(login[7]) << 24);
  EXPECT_GT(port, 0u);
  EXPECT_LT(port, 65536u);
  std::vector<WORD> after = After(CommandWords(m_server), testserver::CLI_LOGIN);
  // The stored events first, then the contact list (empty security lists
  // are not sent).
  std::vector<WORD> expected = {1100, 1030};
  // Other requests may come in between and are ignored. 1700 and 1710 are kept although not
  // expected, so that sending either one fails the comparison.
  std::vector<WORD> seen;
  for (WORD w : after)
    if (w == 1100 || w == 1030 || w == 1700 || w == 1710) seen.push_back(w);
  EXPECT_EQ(seen, expected);
  auto list = m_server.CommandsOf(1030);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_GE(list[0].command.data.size(), 9u);
  EXPECT_EQ(list[0].command.data[0], 2) << "two contacts in the list";

  ASSERT_EQ(kill(zel.pid, SIGTERM), 0);
  EXPECT_EQ(zel.Wait(30), 0) << zel.Stderr();
  // The program's end and the server's record of the disconnect are separate events, so the record
  // is waited for even after the process is gone.
  ASSERT_TRUE(testserver::WaitUntil([&] { return !m_server.Disconnects().empty(); }));
  EXPECT_EQ(m_server.Disconnects()[0].reason, 5);
  std::string said = zel.Stderr();
  EXPECT_NE(said.find("status on-line"), std::string::npos) << said;
  EXPECT_EQ(said.find("secret"), std::string::npos) << "no password on standard error";

  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_home.Path())) {
    // lstat looks at a link itself instead of its target; a link is neither directory nor regular
    // file and passes unchecked.
    struct stat st {};
    ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
    if (S_ISDIR(st.st_mode)) {
      EXPECT_EQ(st.st_mode & 0777, 0700u) << entry.path();
    } else if (S_ISREG(st.st_mode)) {
      EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
    }
  }
  // The saved password is stored enciphered only.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_home.Path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find("secret"), std::string::npos) << entry.path();
  }
  // The recursive walk yields only what lies below the home, so the home's own mode needs a check
  // of its own.
  struct stat root {};
  ASSERT_EQ(stat(m_home.Path().c_str(), &root), 0);
  EXPECT_EQ(root.st_mode & 0777, 0700u);

  // The values read from here on were written by the child, not by this process.
  platform::ReopenRegistry();
  DWORD last = 0;
  EXPECT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\Owners", "", "LastOwner", &last));
  EXPECT_EQ(last, 4321u);
  // Only the presence of the value is checked, not what it holds.
  DWORD flags = 0;
  EXPECT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\Owners\\4321\\", "Prefs", "State Flags",
                             &flags));
  BYTE stats[512];
  // Goes in as the room in the buffer and comes back as the length stored.
  DWORD size = sizeof stats;
  EXPECT_TRUE(RegReadBinaryAt(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\Owners\\4321\\", "Prefs", "Stats", stats,
                              &size));
  EXPECT_EQ(size, 218u);

  // Every store of the owner loads every record.
  std::string db = m_home.Path() + "/data/Db";
  for (const char* suffix : {"", "msg", "ign", "inv", "vis", "slr", "snd", "his"}) {
    std::string base = db + "/4321" + suffix;
    // A store without an index file is skipped, not counted as a failure.
    if (!std::filesystem::exists(base + ".idx")) continue;
    BCRecordStore store;
    const std::string s = suffix;
    // Tells Open which stores are enciphered: "4321ign" is opened with 1, "4321his" with 0.
    const bool enciphered = s.empty() || s == "ign" || s == "inv" || s == "vis" || s == "slr";
    store.Open(base.c_str(), 4321, enciphered ? 1 : 0, 5);
    ASSERT_TRUE(store.LoadIndex()) << base;
    ASSERT_TRUE(store.BeginRead()) << base;
    // The walk ends at the sentinel or at null, whichever comes first; dead entries are passed
    // over without reading a record.
    for (BCIndexEntry* e = store.GetIndex().GetFirst(); e && e != store.GetIndex().GetSentinel(); e = e->GetNext()) {
      if (e->GetKey() == KEY_DEAD) continue;
      BCMemoryStream bytes;
      EXPECT_TRUE(store.ReadRecord(e, bytes)) << base << " key " << e->GetKey();
    }
    store.EndRead();
  }
  platform::ReopenRegistry();
}

TEST_F(ZelProgramTest, FirstStartOnAnEmptyHomeOpensTheRegistration) {
  std::string said;
  // Zero needs both halves: the wizard opened, else the code is -3, and the program then ended by
  // itself on SIGTERM, else it is 143.
  EXPECT_EQ(apptest::RunToRegistration(apptest::ZelPath(), {}, m_home.Path(), &said), 0) << said;
  EXPECT_NE(said.find(apptest::kRegistrationOpened), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::is_directory(m_home.Path() + "/data/Db"));
  platform::ReopenRegistry();
  HKEY key = nullptr;
  // Opening the key must fail: a registration that was opened but never finished leaves no owner
  // behind.
  EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\Owners", 0, KEY_READ, &key), ERROR_SUCCESS);
  platform::ReopenRegistry();
}

// Each run has a single reason to be refused: 4400 is already there, 4401 is new but gets an empty
// input, and "abc" comes with a password but is no number.
TEST_F(ZelProgramTest, SeedOwnerRefusesAnExistingOwnerAndMissingPassword) {
  Seed(4400);
  std::string said;
  EXPECT_NE(apptest::Run(apptest::SeedOwnerPath(), {"4400"}, m_home.Path(), "x\n", &said), 0);
  EXPECT_NE(apptest::Run(apptest::SeedOwnerPath(), {"4401"}, m_home.Path(), "", &said), 0);
  EXPECT_NE(apptest::Run(apptest::SeedOwnerPath(), {"abc"}, m_home.Path(), "x\n", &said), 0);
}

// Inherits the home, the server and Seed, and adds the signal as the parameter.
class ZelSignalTest : public ZelProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(ZelSignalTest, EndsTheProgramAsItsCloseDoes) {
  Seed(4500);
  Child zel = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  // Waits until the contact list has been sent, so that the signal meets a program that is logged
  // in and has a session to end.
  ASSERT_TRUE(testserver::WaitUntil([&] { return m_server.CountOf(1030) > 0; }, std::chrono::seconds(60)))
      << zel.Stderr();
  ASSERT_EQ(kill(zel.pid, GetParam()), 0);
  // Zero shows that the program handled the signal itself; the default action would give 130 for
  // SIGINT, 143 for SIGTERM and 129 for SIGHUP.
  EXPECT_EQ(zel.Wait(30), 0) << zel.Stderr();
  EXPECT_TRUE(testserver::WaitUntil([&] { return !m_server.Disconnects().empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Signals, ZelSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                           // Names the cases by signal instead of by index; GoogleTest accepts
                           // only letters, digits and underscores here, and each name must be
                           // unique.
                           return std::string(info.param == SIGINT ? "Interrupt" : info.param == SIGTERM ? "Terminate" : "HangUp");
                         });
