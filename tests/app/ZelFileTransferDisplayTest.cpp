// A file transfer into the real zel on an X server of the test's own
// (Xvfb, the SDL display): Bea takes file requests by herself into a
// folder per sender that holds the start of the file already; Al (a zel-driver)
// asks her to take it. Her progress window, the question about the file
// that exists (answered Resume with its key) and the summary are
// photographed beside the test's output, at the display's 96 dpi.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/DesktopDriving.h"
#include "app/ZelProcess.h"
#include "platform/display/XServer.h"
#include "platform/display/XwdPng.h"
#include "support/DriverProcess.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"
#include "support/TrayWatcher.h"

namespace {

namespace fs = std::filesystem;
using apptest::AwaitNamed;
using apptest::Xdo;

std::string Bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ZelFileTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_x.Display().empty()) << "Xvfb did not start";
    ASSERT_FALSE(m_bus.Address().empty()) << "no private bus";
    for (const char* tool : {"xdotool", "xwd"}) ASSERT_FALSE(displaytest::Which(tool).empty()) << tool;
    ASSERT_GT(m_server.Port(), 0);
    chmod(m_homeBea.Path().c_str(), 0700);
    m_in = fs::path(m_homeBea.Path()) / "in";
    fs::create_directories(m_in);
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homeAl.Path(), 1001, m_server.Port(), {1002}), 0);
    ASSERT_EQ(apptest::Run(apptest::SeedOwnerPath(),
                           {"1002", "--server", "127.0.0.1:" + std::to_string(m_server.Port()), "--contact", "1001:Al",
                            "--receive-into", m_in.string()},
                           m_homeBea.Path(), "secret\n"),
              0);
    // Al is a headless driver; only Bea's zel goes to the X server.
    m_al = std::make_unique<testsupport::DriverProcess>(m_homeAl.Path());
    ASSERT_EQ(m_al->Await("ready"), "ready 1001");
    m_watcher = std::make_unique<testsupport::TrayWatcher>(m_bus.Address());
    apptest::UseDisplayEnvironment(m_x.Display(), m_bus.Address(), ZEL_DISPLAY_LSAN);
    m_bea = apptest::Start(apptest::ZelPath(), {}, m_homeBea.Path());
    ASSERT_FALSE(AwaitNamed("^1002$").empty()) << "Bea's main window shows";
    ASSERT_FALSE(m_al->Await("contact 1002 online").empty());
  }
  void TearDown() override {
    apptest::StopZel(&m_bea);
    if (HasFailure()) {
      std::printf("Bea said:\n%s\nAl said:\n%s\n", m_bea.Stderr().c_str(), m_al ? m_al->Transcript().c_str() : "");
    }
    if (m_al) {
      EXPECT_EQ(m_al->Quit(), 0);
    }
    apptest::ClearDisplayEnvironment();
  }
  displaytest::Pixels Shot(const std::string& window, const std::string& step) {
    return apptest::Shot(window, m_homeBea.Path(), "ZelFileTransfer", step);
  }

  displaytest::XServer m_x;
  testsupport::PrivateBus m_bus;
  std::unique_ptr<testsupport::TrayWatcher> m_watcher;
  testsupport::ServerProcess m_server;
  testsupport::TempHome m_homeAl, m_homeBea;
  std::unique_ptr<testsupport::DriverProcess> m_al;
  apptest::Child m_bea;
  fs::path m_in;
};

TEST_F(ZelFileTransfer, AResumedFileShowsItsProgressQuestionAndSummary) {
  const std::string whole = Bytes(400000);
  fs::path out = fs::path(m_homeAl.Path()) / "report.pdf";
  std::ofstream(out, std::ios::binary) << whole;
  // Bea keeps what each sender sends in a folder of his (her "Save User File").
  const fs::path mine = m_in / "Al" / "report.pdf";
  fs::create_directories(mine.parent_path());
  std::ofstream(mine, std::ios::binary) << whole.substr(0, 150000);
  ASSERT_EQ(m_al->Ask("modal 104 1"), "ok");
  std::string ok = m_al->Ask("send-files 1002 " + out.string());
  ASSERT_EQ(ok.rfind("ok ", 0), 0u) << ok;
  EXPECT_EQ(m_al->Await("file-reply"), "file-reply 1002 0");

  const std::string question = AwaitNamed("^File Exists$");
  ASSERT_FALSE(question.empty()) << "Bea is asked about the file she has";
  const std::string progress = AwaitNamed("^(ZEL - Receiving files from|Establishing)");
  ASSERT_FALSE(progress.empty());
  Xdo("windowmove " + question + " 560 420");
  apptest::Pause(700);
  displaytest::Pixels p = Shot(progress, "1-progress");
  EXPECT_GT(p.width, 0);
  Shot(question, "2-question");
  Xdo("key alt+u");  // Resume

  const std::string summary = AwaitNamed("^File Transfer$");
  ASSERT_FALSE(summary.empty()) << "the summary shows";
  apptest::Pause(500);
  Shot(summary, "3-summary");
  Xdo("key Return");
  ASSERT_FALSE(m_al->Await("modal 104").empty());
  EXPECT_TRUE(testsupport::PumpUntil([&] { return FileText(mine) == whole; }, 30000))
      << "the file is whole after the resume";
}

}  // namespace
