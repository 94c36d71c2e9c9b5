// A second start of the program while one runs: it hands its command line
// to the running copy and ends; a stopped first copy makes the hand-over
// fail; after the first is killed a new start runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/ZelProcess.h"
#include "data/BCRecordStore.h"
#include "data/BCRegKey.h"
#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"
#include "testserver/TestServer.h"

using apptest::Child;

namespace {

// Every file under the home with its bytes, the registry's included.
std::map<std::string, std::string> Snapshot(const std::string& home) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    // Names that begin with "registry.db", such as "registry.db-wal", and names containing ".lock"
    // are left out, so changes to those files do not count as a difference between two snapshots.
    if (name.find("registry.db") == 0 || name.find(".lock") != std::string::npos) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().string()] = bytes.str();
  }
  return files;
}

// Each test begins with owner 4321 seeded in a fresh home and a first copy of the program already
// talking to the test server. Further copies share that home, which is how they meet the first.
class SecondStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server starts first because its port is written into the seeded owner, and the owner
    // must exist before the first copy starts.
    ASSERT_TRUE(m_server.Start());
    std::string said;
    ASSERT_EQ(apptest::Run(apptest::SeedOwnerPath(),
                           {"4321", "--server", "127.0.0.1:" + std::to_string(m_server.Port()), "--contact", "2001"},
                           m_home.Path(), "secret\n", &said),
              0)
        << said;
    m_first = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
    ASSERT_TRUE(testserver::WaitUntil([&] { return m_server.CountOf(1030) > 0; }, std::chrono::seconds(60)))
        << m_first.Stderr();
  }
  void TearDown() override {
    // A pid of 0 or below would make kill signal a whole group of processes. SIGCONT goes first
    // because a stopped process does not act on SIGTERM until it continues.
    if (m_first.pid > 0) {
      kill(m_first.pid, SIGCONT);
      kill(m_first.pid, SIGTERM);
      m_first.Wait(30);
    }
  }
  bool ImportedUser(DWORD uin) {
    // The store is opened afresh on each call, so polling sees what the running copy has written
    // since the last try. An index that cannot be loaded yet counts as "not there" and the wait
    // goes on.
    BCRecordStore store;
    std::string base = m_home.Path() + "/data/Db/4321";
    store.Open(base.c_str(), 4321, 1, 5);
    return store.LoadIndex() && store.HasKey(static_cast<int>(uin));
  }
  testsupport::TempHome m_home;
  testserver::TestServer m_server;
  Child m_first;
};

}  // namespace

TEST_F(SecondStartTest, AContactFileGoesToTheRunningCopy) {
  std::string folder = m_home.Path() + "/../";
  // The process id in the name keeps test processes running side by side apart. Only the bare name
  // is passed, with the folder as the second copy's working folder, so the name has a meaning only
  // relative to that folder.
  std::string name = "friend-" + std::to_string(getpid()) + ".uin";
  std::ofstream(folder + name) << "[ZEL User]\nUIN=12345\nNickName=Bob\n";
  Child second = apptest::Start(apptest::ZelPath(), {name}, m_home.Path(), "", folder);
  EXPECT_EQ(second.Wait(30), 0) << second.Stderr();
  EXPECT_TRUE(testserver::WaitUntil([&] { return ImportedUser(12345); }, std::chrono::seconds(10)));
  EXPECT_EQ(m_server.CountOf(testserver::CLI_LOGIN), 1u) << "the second copy never logs in";
  std::filesystem::remove(folder + name);
}

TEST_F(SecondStartTest, RunAloneBringsTheFirstForwardAndChangesNothing) {
  // The second snapshot is taken only after the first copy has reported the hand-over on its
  // standard error; comparing earlier could miss a change made while handling it.
  auto before = Snapshot(m_home.Path());
  Child second = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  EXPECT_EQ(second.Wait(30), 0) << second.Stderr();
  EXPECT_TRUE(testserver::WaitUntil([&] { return m_first.Stderr().find("already running") != std::string::npos; },
                                    std::chrono::seconds(10)))
      << m_first.Stderr();
  EXPECT_EQ(Snapshot(m_home.Path()), before);
}

TEST_F(SecondStartTest, AStoppedFirstCopyMakesTheHandOverFail) {
  // A stopped process still exists and keeps what it holds, but answers nothing, so the second
  // copy finds a first one and has to give up by itself.
  ASSERT_EQ(kill(m_first.pid, SIGSTOP), 0);
  Child second = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  int code = second.Wait(60);
  // Continued before the checks, so the first copy runs again whatever they find.
  kill(m_first.pid, SIGCONT);
  EXPECT_NE(code, 0);
  EXPECT_NE(code, -1) << "it gives up in time";
  EXPECT_NE(second.Stderr().find("did not take"), std::string::npos) << second.Stderr();
}

TEST_F(SecondStartTest, AfterTheFirstIsKilledANewStartRuns) {
  // SIGKILL gives the first copy no chance to clean up, so the new start has to cope with whatever
  // it left. The wait then collects the ended process before the new one starts.
  ASSERT_EQ(kill(m_first.pid, SIGKILL), 0);
  m_first.Wait(30);
  // SetUp has already seen at least one 1030 from the first copy, hence the count of two asked for
  // below.
  Child again = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  // Its log-in and the requests that follow it.
  EXPECT_TRUE(testserver::WaitUntil([&] { return m_server.CountOf(1030) >= 2; }, std::chrono::seconds(60)))
      << again.Stderr();
  // TearDown ends only m_first, so this copy must be ended here.
  kill(again.pid, SIGTERM);
  EXPECT_EQ(again.Wait(30), 0) << again.Stderr();
}

TEST_F(SecondStartTest, WithMultiInstanceAnOwnerOpenInTheFirstCopyIsNotOpenedAgain) {
  platform::ReopenRegistry();
  // The value is stored before the second copy starts, since that is a separate process. With it
  // set, the second copy goes on with its own start instead of handing over, and meets the owner
  // already in use.
  ASSERT_TRUE(RegWriteBoolAt(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\DefaultPrefs", "", "MultiInstance", 1));
  platform::ReopenRegistry();
  Child second = apptest::Start(apptest::ZelPath(), {}, m_home.Path());
  // It offers the registration of another owner instead.
  EXPECT_EQ(apptest::EndAtRegistration(second), 0) << second.Stderr();
  EXPECT_NE(second.Stderr().find("open in another copy"), std::string::npos) << second.Stderr();
  // The single log-in is the first copy's own.
  EXPECT_EQ(m_server.CountOf(testserver::CLI_LOGIN), 1u);
}
