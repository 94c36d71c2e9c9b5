// Two whole clients (zel-driver processes) and the project's server: the
// rows of Al's main window as they are drawn, read from its lists, while
// Bea logs in, picks Away from her own status button's menu and quits; and
// the main window's state (the selected tab, hidden or shown) kept across a
// restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/DriverProcess.h"
#include "support/TempHome.h"

namespace {

using testsupport::DriverProcess;
using testsupport::LinesStarting;

constexpr int kMainTemplate = 111;
constexpr int kModeChoiceTemplate = 1644;
constexpr int kAdvancedModeButton = 1000;
constexpr int kTabs = 107;
constexpr int kStatusButton = 109;
constexpr int kAllList = 12345;
constexpr int kOnlineList = 12346;
constexpr int kAwayCommand = 61424;
constexpr int kHideCommand = 61431;
constexpr unsigned kAwayFlag = 0x01;
// A point of the tab header inside each tab (All, Online), in the tab
// container's client coordinates.
constexpr int kTabX[] = {20, 70};
constexpr int kTabY = 9;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Seeds the owner with the contacts given as NUMBER:NICK, his main window
// showing the "Online" tab beside "All".
int SeedOwner(const std::string& home, unsigned uin, int port, const std::vector<std::string>& contacts) {
  std::vector<std::string> args{testsupport::SeedOwnerProgram(), std::to_string(uin), "--server",
                                "127.0.0.1:" + std::to_string(port), "--online-tab"};
  for (const std::string& contact : contacts) {
    args.push_back("--contact");
    args.push_back(contact);
  }
  testsupport::Child seed(args, home);
  seed.Say("secret");
  return seed.Wait(30000);
}

// The main window's line of the windows listing ("" when it has none).
std::string MainWindowLine(DriverProcess& client) {
  std::vector<std::string> lines;
  client.Ask("windows?", &lines);
  for (const std::string& line : LinesStarting(lines, "window "))
    if (Words(line).size() > 2 && Words(line)[2] == std::to_string(kMainTemplate)) return line;
  return "";
}

// The handle of the client's main window ("" when it has none).
std::string MainWindow(DriverProcess& client) {
  std::vector<std::string> w = Words(MainWindowLine(client));
  return w.size() > 1 ? w[1] : "";
}

std::string ListPath(const std::string& window) { return window + "/" + std::to_string(kTabs); }

// A contact list's rows as drawn: "KIND PICTURE OVERLAY FLAGS TEXT" each.
std::vector<std::string> Looks(DriverProcess& client, const std::string& window, int list) {
  std::vector<std::string> lines;
  EXPECT_EQ(client.Ask("rows? " + ListPath(window) + " " + std::to_string(list), &lines).rfind("ok", 0), 0u);
  std::vector<std::string> looks;
  for (const std::string& line : LinesStarting(lines, "look ")) {
    const size_t afterIndex = line.find(' ', 5);
    looks.push_back(line.substr(afterIndex + 1));
  }
  return looks;
}

// Clicks the centre of the row that shows text.
void ClickRow(DriverProcess& client, const std::string& window, int list, const std::string& text) {
  std::vector<std::string> lines;
  const std::string path = ListPath(window) + " " + std::to_string(list);
  ASSERT_EQ(client.Ask("rows? " + path, &lines).rfind("ok", 0), 0u);
  std::vector<std::string> rows = LinesStarting(lines, "row "), looks = LinesStarting(lines, "look ");
  ASSERT_EQ(rows.size(), looks.size());
  for (size_t i = 0; i < looks.size(); ++i) {
    if (looks[i].substr(looks[i].size() - text.size()) != text) continue;
    std::vector<std::string> r = Words(rows[i]);  // row INDEX DATA LEFT TOP RIGHT BOTTOM
    const int x = (std::stoi(r[3]) + std::stoi(r[5])) / 2, y = (std::stoi(r[4]) + std::stoi(r[6])) / 2;
    ASSERT_EQ(client.Ask("click " + path + " left " + std::to_string(x) + " " + std::to_string(y)), "ok");
    return;
  }
  FAIL() << "no row " << text;
}

// The listed contact's flags once a line shows him on-line with the flag
// set (a status line may come first without it).
bool AwaitStatusFlag(DriverProcess& client, unsigned uin, unsigned flag) {
  const std::string prefix = "contact " + std::to_string(uin) + " online ";
  for (std::string line; !(line = client.Await(prefix)).empty();)
    if (std::strtoul(line.c_str() + prefix.size(), nullptr, 16) & flag) return true;
  return false;
}

// Rows as drawn: no event read yet (picture 33), the status overlay (51
// away, -1 none), the name's look, the name.
const std::vector<std::string> kBeaOffline = {
    "separator -1 -1 - Offline", "contact 33 -1 - Bea", "contact 33 -1 - Cy", "contact 33 -1 - Dot",
    "button -1 -1 - ZEL Web Guide", "button -1 -1 - To Advanced Mode",
};
const std::vector<std::string> kBeaOnline = {
    "separator -1 -1 - Online", "contact 33 -1 - Bea", "separator -1 -1 - Offline", "contact 33 -1 - Cy",
    "contact 33 -1 - Dot", "button -1 -1 - ZEL Web Guide", "button -1 -1 - To Advanced Mode",
};
const std::vector<std::string> kBeaAway = {
    "separator -1 -1 - Online", "contact 33 51 - Bea", "separator -1 -1 - Offline", "contact 33 -1 - Cy",
    "contact 33 -1 - Dot", "button -1 -1 - ZEL Web Guide", "button -1 -1 - To Advanced Mode",
};

class MainWindowRows : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_GT(m_server.Port(), 0) << "the server did not start";
    ASSERT_EQ(SeedOwner(m_homeAl.Path(), kAl, m_server.Port(), {"1002:Bea", "1003:Cy", "1004:Dot"}), 0);
    ASSERT_EQ(SeedOwner(m_homeBea.Path(), kBea, m_server.Port(), {"1001:Al"}), 0);
    ASSERT_NO_FATAL_FAILURE(StartAl());
  }

  void StartAl() {
    m_al = std::make_unique<DriverProcess>(m_homeAl.Path());
    ASSERT_EQ(m_al->Await("ready"), "ready 1001");
    ASSERT_FALSE(m_al->Await("state online").empty());
    for (const char* uin : {"1002", "1003", "1004"}) ASSERT_FALSE(m_al->Await(std::string("contact ") + uin + " offline").empty());
    m_window = MainWindow(*m_al);
    ASSERT_FALSE(m_window.empty()) << "Al has a main window";
  }

  void BeaLogsIn() {
    m_bea = std::make_unique<DriverProcess>(m_homeBea.Path());
    ASSERT_EQ(m_bea->Await("ready"), "ready 1002");
    ASSERT_FALSE(m_bea->Await("contact 1001 online").empty());
    ASSERT_FALSE(m_al->Await("contact 1002 online").empty());
  }

  // Bea switches to advanced mode (the All list's mode button, then the
  // choice's advanced button) and picks Away from her status button's menu.
  void BeaGoesAway() {
    const std::string bea = MainWindow(*m_bea);
    ASSERT_FALSE(bea.empty());
    ASSERT_NO_FATAL_FAILURE(ClickRow(*m_bea, bea, kAllList, "To Advanced Mode"));
    std::string choice;
    std::vector<std::string> lines;
    m_bea->Ask("windows?", &lines);
    for (const std::string& line : LinesStarting(lines, "window "))
      if (Words(line)[2] == std::to_string(kModeChoiceTemplate)) choice = Words(line)[1];
    ASSERT_FALSE(choice.empty()) << "the mode choice opened";
    ASSERT_EQ(m_bea->Ask("click " + choice + " " + std::to_string(kAdvancedModeButton)), "ok");
    EXPECT_EQ(Looks(*m_bea, bea, kAllList).back(), "button -1 -1 - To Simple Mode") << "Bea is in advanced mode";
    ASSERT_EQ(m_bea->Ask("menu " + std::to_string(kAwayCommand)), "ok");
    ASSERT_EQ(m_bea->Ask("click " + bea + " " + std::to_string(kStatusButton)), "ok");
    ASSERT_TRUE(AwaitStatusFlag(*m_al, kBea, kAwayFlag)) << "Al sees Bea away";
  }

  void BeaQuits() {
    ASSERT_EQ(m_bea->Quit(), 0);
    ASSERT_FALSE(m_al->Await("contact 1002 offline").empty());
  }

  // Only the selected tab's list is enabled (and shown while the window
  // is): control ID CLASS VISIBLE ENABLED ...
  void ExpectTab(int tab, bool hidden) {
    std::vector<std::string> lines;
    ASSERT_EQ(m_al->Ask("controls? " + ListPath(m_window), &lines), "ok 2");
    for (const std::string& line : LinesStarting(lines, "control ")) {
      std::vector<std::string> c = Words(line);
      const bool selected = c[1] == std::to_string(kAllList + tab);
      EXPECT_EQ(c[4], selected ? "1" : "0") << line;
      EXPECT_EQ(c[3], selected && !hidden ? "1" : "0") << line;
    }
  }

  testsupport::ServerProcess m_server;
  std::string m_window;
};

TEST_F(MainWindowRows, AlsListsFollowBeaInOrderWithHerOverlay) {
  struct Stage {
    const char* what;
    std::function<void()> step;
    const std::vector<std::string>* all;
    std::vector<std::string> online;
  };
  const Stage stages[] = {
      {"Bea off-line", nullptr, &kBeaOffline, {}},
      {"Bea logs in", [this] { BeaLogsIn(); }, &kBeaOnline, {"separator -1 -1 - Online", "contact 33 -1 - Bea"}},
      {"Bea away", [this] { BeaGoesAway(); }, &kBeaAway, {"separator -1 -1 - Online", "contact 33 51 - Bea"}},
      {"Bea quits", [this] { BeaQuits(); }, &kBeaOffline, {}},
  };
  for (const Stage& stage : stages) {
    SCOPED_TRACE(stage.what);
    if (stage.step) {
      ASSERT_NO_FATAL_FAILURE(stage.step());
    }
    EXPECT_EQ(Looks(*m_al, m_window, kAllList), *stage.all);
    EXPECT_EQ(Looks(*m_al, m_window, kOnlineList), stage.online);
  }
}

// The tab chosen and whether the window was hidden come back at the next
// start: each state from the one before it.
TEST_F(MainWindowRows, TheSelectedTabAndHiddenWindowAreKeptAcrossARestart) {
  struct Kept {
    int tab;
    bool hidden;
  };
  for (const Kept kept : {Kept{1, false}, Kept{0, true}}) {
    SCOPED_TRACE("tab " + std::to_string(kept.tab) + (kept.hidden ? " hidden" : " shown"));
    ASSERT_EQ(m_al->Ask("click " + m_window + " " + std::to_string(kTabs) + " left " + std::to_string(kTabX[kept.tab]) + " " + std::to_string(kTabY)),
              "ok");
    if (kept.hidden) {
      ASSERT_EQ(m_al->Ask("menu " + std::to_string(kHideCommand)), "ok");
      ASSERT_EQ(m_al->Ask("click " + m_window + " " + std::to_string(kStatusButton)), "ok");
    }
    ASSERT_EQ(Words(MainWindowLine(*m_al))[3], kept.hidden ? "0" : "1");
    ExpectTab(kept.tab, kept.hidden);
    ASSERT_EQ(m_al->Quit(), 0);
    ASSERT_NO_FATAL_FAILURE(StartAl());
    EXPECT_EQ(Words(MainWindowLine(*m_al))[3], kept.hidden ? "0" : "1") << "shown as it was";
    ExpectTab(kept.tab, kept.hidden);
  }
}

// Al, who lists nobody, is handed a contact file naming Bea, who is
// logged in, as a second start hands it to the running copy.
class ContactFileRows : public testsupport::TwoDriverTest {
 protected:
  void SetUp() override {
    ASSERT_GT(m_server.Port(), 0) << "the server did not start";
    ASSERT_EQ(SeedOwner(m_homeAl.Path(), kAl, m_server.Port(), {}), 0);
    ASSERT_EQ(SeedOwner(m_homeBea.Path(), kBea, m_server.Port(), {"1001:Al"}), 0);
    m_bea = std::make_unique<DriverProcess>(m_homeBea.Path());
    ASSERT_EQ(m_bea->Await("ready"), "ready 1002");
    ASSERT_FALSE(m_bea->Await("state online").empty());
    m_al = std::make_unique<DriverProcess>(m_homeAl.Path());
    ASSERT_EQ(m_al->Await("ready"), "ready 1001");
    ASSERT_FALSE(m_al->Await("state online").empty());
  }

  void HandOver(const std::string& text) {
    const std::string path = m_homeAl.Path() + "/friend.uin";
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
    testsupport::Child zelctl({testsupport::Zelctl(), "execute", "ZEL", "ZEL_ADDUSER", path}, m_homeAl.Path());
    ASSERT_EQ(zelctl.Wait(20000), 0) << "the running client took it";
  }

  testsupport::ServerProcess m_server;
};

TEST_F(ContactFileRows, AUserTheServerKnowsShowsOnceAndOnLineAtOnce) {
  ASSERT_NO_FATAL_FAILURE(HandOver("[ZEL User]\nUIN=1002\nNickName=Bea\n"));
  ASSERT_FALSE(m_al->Await("contact 1002 online").empty()) << "the server told of her status at once";
  const std::string window = MainWindow(*m_al);
  ASSERT_FALSE(window.empty());
  // Her row, under the name the server gave her details with.
  const std::vector<std::string> all = Looks(*m_al, window, kAllList);
  const auto contactRow = [](const std::string& look) { return look.rfind("contact ", 0) == 0; };
  EXPECT_EQ(std::count_if(all.begin(), all.end(), contactRow), 1) << "one row";
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0], "separator -1 -1 - Online");
  EXPECT_TRUE(contactRow(all[1])) << all[1];
}

TEST_F(ContactFileRows, ANumberTheServerDoesNotKnowLeavesNoRow) {
  const std::string window = MainWindow(*m_al);
  ASSERT_FALSE(window.empty());
  const std::vector<std::string> before = Looks(*m_al, window, kAllList);
  ASSERT_NO_FATAL_FAILURE(HandOver("[ZEL User]\nUIN=77777\nNickName=Nobody\n"));
  EXPECT_EQ(Looks(*m_al, window, kAllList), before);
}

}  // namespace
