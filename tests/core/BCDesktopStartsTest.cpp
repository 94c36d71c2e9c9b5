// What the core hands to the desktop: a help topic through the browser or,
// without one or without the topic's address, the bundled help page given
// to the desktop's opener (a recording stand-in for xdg-open first on
// PATH); the sleep mode's "Agent" program spawned as it is named, never
// through a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/BCDesktopStarts.h"
#include "core/seams/BCDesktopSeam.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/shell/ShellHelp.h"
#include "platform/shell/ShellOpen.h"
#include "support/PrivateHome.h"
#include "support/RecordingOpener.h"
#include "support/ScopedOps.h"

namespace {

// The browser operations read these at the time of the call, so a table row changes the browser's
// behaviour by assignment, without installing the operations again.
int g_browser = 0;
int g_browserAnswer = 1;
std::vector<std::string> g_urls;

BCDesktopOps Browser() {
  BCDesktopOps ops;
  ops.HasBrowser = [] { return g_browser; };
  ops.OpenUrl = [](const char* url) {
    g_urls.emplace_back(url);
    return g_browserAnswer;
  };
  return ops;
}

class DesktopStartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_browser = 0;
    g_browserAnswer = 1;
    g_urls.clear();
  }
  void TearDown() override {
    // The registry outlasts the fixture, so an address kept by one test would otherwise be found
    // by the next.
    RegDeleteKeyTree(HKEY_CURRENT_USER, (std::string(kProductKey) + "Bookmarks").c_str());
  }

  // A failed ASSERT in here leaves only this helper, and the calling test runs on.
  static void KeepAddress(const char* topic, const char* address) {
    ASSERT_TRUE(RegWriteStringAt(HKEY_CURRENT_USER, kProductKey, "Bookmarks", topic, address));
  }
  std::vector<std::string> Recorded() const { return m_opener.Recorded(); }

  // Declared ahead of the folder and record paths, which are initialised from it; members are
  // built in the order of declaration.
  testsupport::RecordingOpener m_opener{testsupport::PrivateHomePath() + "/desktop starts"};
  const std::string m_folder = m_opener.Folder();
  const std::string m_record = m_opener.Record();
  ScopedOps<BCDesktopOps, InstallDesktopOps> m_services{Browser()};
};

}  // namespace

TEST_F(DesktopStartsTest, AHelpTopicOpensItsAddressInTheBrowserElseTheBundledPage) {
  struct Row {
    const char* name;
    int browser;
    int browserAnswer;
    const char* address;  // kept for the topic (null: none)
    int answer;
    std::vector<std::string> urls;
    bool bundledPage;
  };
  const Row rows[] = {
      {"browser and address", 1, 1, "http://help.example/status", 1, {"http://help.example/status"}, false},
      {"the browser fails", 1, 0, "http://help.example/status", 0, {"http://help.example/status"}, false},
      {"browser, no address", 1, 1, nullptr, 1, {}, true},
      {"browser, an empty address", 1, 1, "", 1, {}, true},
      {"no browser", 0, 1, "http://help.example/status", 1, {}, true},
  };
  const std::string page = platform::WriteHelpPage();
  ASSERT_FALSE(page.empty());
  for (const Row& row : rows) {
    // SetUp does not run between rows, so the record, the kept address and the URL list are reset
    // by hand.
    std::filesystem::remove(m_record);
    RegDeleteKeyTree(HKEY_CURRENT_USER, (std::string(kProductKey) + "Bookmarks").c_str());
    // A null address writes no value at all, while an empty one writes an empty value; both must
    // lead to the bundled page.
    if (row.address) KeepAddress("Network Status", row.address);
    g_browser = row.browser;
    g_browserAnswer = row.browserAnswer;
    g_urls.clear();
    // When the browser fails, its 0 is the answer and the bundled page is not tried in its place.
    EXPECT_EQ(OpenHelpTopic("Network Status"), row.answer) << row.name;
    EXPECT_EQ(g_urls, row.urls) << row.name;
    // The recorder writes one line for each argument and then "--" for the start, so a page
    // followed by "--" means one start with one argument.
    const std::vector<std::string> opened = row.bundledPage ? std::vector<std::string>{page, "--"} : std::vector<std::string>();
    EXPECT_EQ(Recorded(), opened) << row.name;
  }
}

TEST_F(DesktopStartsTest, WithoutAnOpenerTheBundledHelpIsNotOpened) {
  // The folder does not exist, so no opener can be found on this PATH.
  setenv("PATH", (m_folder + "/nothing here").c_str(), 1);
  EXPECT_EQ(OpenHelpTopic("Network Status"), 0);
}

TEST_F(DesktopStartsTest, TheAgentProgramStartsAsItIsNamedWithoutAShell) {
  // A name a shell would split and run twice over.
  const std::string agent = m_folder + "/the agent; touch pwned $(touch pwned2)";
  testsupport::WriteRecorder(agent, m_record);
  const int answer = StartAgentProgram(agent.c_str());
  // By the Windows convention for starting programs, values above 32 mean success and those up to
  // 32 an error.
  EXPECT_GT(answer, 32);
  EXPECT_EQ(Recorded(), std::vector<std::string>{"--"}) << "started once, with no arguments";
  // A shell would have run the touch commands in its working directory, so both the agent's folder
  // and the test's own directory are checked.
  EXPECT_FALSE(std::filesystem::exists(m_folder + "/pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

TEST_F(DesktopStartsTest, AMissingAgentProgramIsNotStarted) {
  EXPECT_LE(StartAgentProgram((m_folder + "/no agent").c_str()), 32);
  EXPECT_EQ(StartAgentProgram(""), 0);
  EXPECT_EQ(StartAgentProgram(nullptr), 0);
  EXPECT_TRUE(Recorded().empty());
}
