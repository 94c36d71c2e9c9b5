// The real zel on an X server of the test's own (Xvfb, the SDL display),
// started as scripts/run starts it: its own ZEL_HOME, a seeded owner and the
// project's server. Al's main window shows and logs in with his contacts
// drawn under their group; Bea, a second zel, logs in and her row moves
// under Al's Online group; she quits and Al's list is drawn as before. Each
// step's screenshot is saved beside the test's output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/ZelProcess.h"
#include "platform/display/XServer.h"
#include "platform/display/XwdPng.h"
#include "support/DriverProcess.h"
#include "support/TempHome.h"

namespace {

using displaytest::Pixels;

// The main window's rows as drawn, in the window's own coordinates: the
// "All" list under the caption and the tab header, past its edge, the
// first seven rows.
constexpr RECT kRowsArea{10, 50, 150, 190};

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

bool Seed(const std::string& home, unsigned uin, int port, const std::vector<std::string>& contacts) {
  std::vector<std::string> args{std::to_string(uin), "--server", "127.0.0.1:" + std::to_string(port), "--online-tab"};
  for (const std::string& contact : contacts) {
    args.push_back("--contact");
    args.push_back(contact);
  }
  return apptest::Run(apptest::SeedOwnerPath(), args, home, "secret\n") == 0;
}

class ZelMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_x.Display().empty()) << "Xvfb did not start";
    ASSERT_FALSE(displaytest::Which("xdotool").empty());
    ASSERT_FALSE(displaytest::Which("xwd").empty());
    ASSERT_GT(m_server.Port(), 0);
    setenv("DISPLAY", m_x.Display().c_str(), 1);
    setenv("ZEL_DISPLAY", "sdl", 1);
    // What the desktop's libraries keep until the end is not the program's.
    setenv("LSAN_OPTIONS", "suppressions=" ZEL_DISPLAY_LSAN, 1);
    for (const testsupport::TempHome* home : {&m_homeAl, &m_homeBea}) chmod(home->Path().c_str(), 0700);
    ASSERT_TRUE(Seed(m_homeAl.Path(), 1001, m_server.Port(), {"1002:Bea", "1003:Cy", "1004:Dot"}));
    ASSERT_TRUE(Seed(m_homeBea.Path(), 1002, m_server.Port(), {"1001:Al"}));
  }

  void TearDown() override {
    for (apptest::Child* zel : {&m_al, &m_bea}) Stop(zel);
    if (HasFailure()) std::printf("Al said:\n%s\n", m_al.Stderr().c_str());
    unsetenv("ZEL_DISPLAY");
    unsetenv("LSAN_OPTIONS");
  }

  static void Stop(apptest::Child* zel) {
    if (zel->pid <= 0) return;
    kill(zel->pid, SIGTERM);
    EXPECT_EQ(zel->Wait(30), 0) << "zel ends on a signal as on a close";
  }

  // The X window captioned with the owner's number, once it is shown.
  std::string AwaitWindow(unsigned uin) {
    const std::string search = "xdotool search --onlyvisible --name '^" + std::to_string(uin) + "$' 2>/dev/null";
    for (int i = 0; i < 300; ++i) {
      std::string id = Shell(search);
      if (!id.empty()) return id.substr(0, id.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }

  static bool AwaitSaid(const apptest::Child& zel, const std::string& text) {
    for (int i = 0; i < 300; ++i) {
      if (zel.Stderr().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The window's pixels, saved as a PNG named after the step beside the
  // test's output.
  Pixels Shot(const std::string& window, const std::string& step) {
    Pixels pixels;
    const std::string xwd = m_homeAl.Path() + "/shot.xwd";
    EXPECT_EQ(std::system(("xwd -silent -id " + window + " > " + xwd).c_str()), 0);
    EXPECT_TRUE(displaytest::ReadXwd(xwd, &pixels));
    const std::string name = std::string("ZelMainWindow-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + step + ".png";
    displaytest::SavePng(pixels, name);
    return pixels;
  }

  static bool SameRows(const Pixels& a, const Pixels& b) {
    for (int y = kRowsArea.top; y < kRowsArea.bottom; ++y)
      for (int x = kRowsArea.left; x < kRowsArea.right; ++x)
        if (a.At(x, y) != b.At(x, y)) return false;
    return true;
  }

  // Distinct colours among the rows: more than the background when
  // something is drawn there.
  static int Colours(const Pixels& p) {
    std::vector<std::uint32_t> seen;
    for (int y = kRowsArea.top; y < kRowsArea.bottom; ++y)
      for (int x = kRowsArea.left; x < kRowsArea.right; ++x)
        if (std::find(seen.begin(), seen.end(), p.At(x, y)) == seen.end()) seen.push_back(p.At(x, y));
    return static_cast<int>(seen.size());
  }

  // Screenshots until the rows differ from before (another client's news
  // takes a round trip through the server); the last one.
  Pixels AwaitRowsChange(const std::string& window, const Pixels& before, const std::string& step) {
    Pixels now = Shot(window, step);
    for (int i = 0; i < 150 && SameRows(now, before); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      now = Shot(window, step);
    }
    return now;
  }

  displaytest::XServer m_x;
  testsupport::ServerProcess m_server;
  testsupport::TempHome m_homeAl, m_homeBea;
  apptest::Child m_al, m_bea;
};

TEST_F(ZelMainWindow, ShowsTheContactsByGroupAndFollowsTheOtherClient) {
  m_al = apptest::Start(apptest::ZelPath(), {}, m_homeAl.Path());
  const std::string al = AwaitWindow(1001);
  ASSERT_FALSE(al.empty()) << "Al's main window shows";
  ASSERT_TRUE(AwaitSaid(m_al, "zel: 1001 on-line")) << "Al logs in";
  // The rows settle once the server's answers are in.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const Pixels alone = Shot(al, "1-logged-in");
  EXPECT_GT(Colours(alone), 2) << "a separator and names are drawn";

  m_bea = apptest::Start(apptest::ZelPath(), {}, m_homeBea.Path());
  ASSERT_TRUE(AwaitSaid(m_bea, "zel: 1002 on-line")) << "Bea logs in";
  // Both windows start at the same place, on top: Bea's goes aside.
  const std::string bea = AwaitWindow(1002);
  ASSERT_FALSE(bea.empty());
  ASSERT_EQ(std::system(("xdotool windowmove " + bea + " 400 10").c_str()), 0);
  const Pixels withBea = AwaitRowsChange(al, alone, "2-bea-online");
  EXPECT_FALSE(SameRows(withBea, alone)) << "Bea's row moves under the Online group";

  Stop(&m_bea);
  const Pixels after = AwaitRowsChange(al, withBea, "3-bea-gone");
  EXPECT_TRUE(SameRows(after, alone)) << "Al's rows are drawn as before Bea came";
}

}  // namespace
