// The phone request panes and reply windows of the real zel on an X server
// of the test's own (Xvfb, the SDL display), at 96 and at 192 dpi: Al (a
// zel-driver) asks Bea for a call and for her phone details; Bea's zel shows
// each in its pane when she activates her tray, and her answers, given with
// the panes' keys, reach Al. Each window's picture is saved beside the
// test's output for people to look at.
#include <gtest/gtest.h>

#include <sys/stat.h>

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

using apptest::AwaitNamed;
using apptest::Pause;

std::string Geometry(int dpi) { return dpi > 96 ? "2560x1600x24" : "1280x800x24"; }

template <int Dpi>
class PhoneRequestsOnScreen : public ::testing::Test {
 protected:
  PhoneRequestsOnScreen() : m_x(Geometry(Dpi), {"-dpi", std::to_string(Dpi)}) {}

  void SetUp() override {
    ASSERT_FALSE(m_x.Display().empty()) << "Xvfb did not start";
    ASSERT_FALSE(m_bus.Address().empty()) << "no private bus";
    for (const char* tool : {"xdotool", "xwd"}) ASSERT_FALSE(displaytest::Which(tool).empty()) << tool;
    ASSERT_GT(m_server.Port(), 0);
    chmod(m_homeBea.Path().c_str(), 0700);
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homeAl.Path(), 1001, m_server.Port(), {1002}), 0);
    ASSERT_EQ(testsupport::SeedDriverOwner(m_homeBea.Path(), 1002, m_server.Port(), {1001}), 0);
    // Bea's locations, kept by her client when it ends.
    {
      testsupport::DriverProcess bea(m_homeBea.Path());
      ASSERT_EQ(bea.Await("ready"), "ready 1002");
      ASSERT_EQ(bea.Ask("phone-location Office|040|5678|Israel|"), "ok");
      ASSERT_EQ(bea.Ask("phone-approval 1"), "ok");
      ASSERT_EQ(bea.Quit(), 0);
    }
    m_al = std::make_unique<testsupport::DriverProcess>(m_homeAl.Path());
    ASSERT_EQ(m_al->Await("ready"), "ready 1001");
    ASSERT_EQ(m_al->Ask("phone-location Home|030|1234|Germany|7"), "ok");
    m_watcher = std::make_unique<testsupport::TrayWatcher>(m_bus.Address());
    apptest::UseDisplayEnvironment(m_x.Display(), m_bus.Address(), ZEL_DISPLAY_LSAN);
    m_bea = apptest::Start(apptest::ZelPath(), {}, m_homeBea.Path());
    ASSERT_FALSE(AwaitNamed("^1002$").empty()) << "Bea's main window shows";
    ASSERT_FALSE(m_al->Await("contact 1002 online").empty());
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_watcher->Items().size() == 1; })) << "Bea's tray registers";
  }
  void TearDown() override {
    apptest::StopZel(&m_bea);
    if (HasFailure())
      std::printf("Bea said:\n%s\nAl said:\n%s\n", m_bea.Stderr().c_str(), m_al ? m_al->Transcript().c_str() : "");
    if (m_al) {
      EXPECT_EQ(m_al->Quit(), 0);
    }
    apptest::ClearDisplayEnvironment();
  }
  void AskAndAnswer();
  displaytest::Pixels Shot(const std::string& window, const std::string& step) {
    return apptest::Shot(window, m_homeBea.Path(), "PhoneRequests" + std::to_string(Dpi), step);
  }
  // Bea activates her tray: the waiting event's window.
  std::string OpenWaiting(const std::string& caption) {
    Pause(1000);
    m_watcher->Click(m_watcher->Items()[0], "Activate", 40, 30);
    return AwaitNamed(caption);
  }

  displaytest::XServer m_x;
  testsupport::PrivateBus m_bus;
  std::unique_ptr<testsupport::TrayWatcher> m_watcher;
  testsupport::ServerProcess m_server;
  testsupport::TempHome m_homeAl, m_homeBea;
  std::unique_ptr<testsupport::DriverProcess> m_al;
  apptest::Child m_bea;
};

// Al asks for a call and for the details; Bea answers each from its pane's
// keys.
template <int Dpi>
void PhoneRequestsOnScreen<Dpi>::AskAndAnswer() {
  ASSERT_EQ(m_al->Ask("phone-request 1002 0 lunch at noon?").rfind("ok ", 0), 0u);
  const std::string request = OpenWaiting("^Incoming Phone Call Request");
  ASSERT_FALSE(request.empty()) << "Bea's phone request pane shows";
  Pause(700);
  EXPECT_GT(Shot(request, "1-request-pane").width, 0);
  apptest::Xdo("key alt+s");  // Send
  const std::string reply = m_al->Await("phone-reply ");
  EXPECT_NE(reply.find("Now\\xfe1\\xfeOffice\\xfe040\\xfeIsrael\\xfe5678\\xfe"), std::string::npos) << reply;

  ASSERT_EQ(m_al->Ask("phone-details 1002").rfind("ok ", 0), 0u);
  const std::string details = OpenWaiting("^Incoming Phone Info");
  ASSERT_FALSE(details.empty()) << "Bea's phone details pane shows";
  Pause(700);
  EXPECT_GT(Shot(details, "2-details-pane").width, 0);
  apptest::Xdo("key alt+s");  // Send Phone Details
  EXPECT_FALSE(m_al->Await("phone-details 1002 ").empty());
}

class PhoneRequestsAt96 : public PhoneRequestsOnScreen<96> {};
class PhoneRequestsAt192 : public PhoneRequestsOnScreen<192> {};

TEST_F(PhoneRequestsAt96, ThePanesAreDrawnAndAnswerFromTheKeyboard) { AskAndAnswer(); }
TEST_F(PhoneRequestsAt192, ThePanesAreDrawnAndAnswerFromTheKeyboard) { AskAndAnswer(); }

}  // namespace
