// The messaging windows of two real zel programs on an X server of the
// test's own (Xvfb, the SDL display), each with its own ZEL_HOME, a seeded
// owner and the project's server. Al double-clicks Bea's row, types a UTF-8
// text in her message window and sends it with Ctrl+Enter; Bea's row of Al
// shows the message waiting; she double-clicks it and the incoming window
// opens with Al's nick, his number and the text. "More Recipients" shows
// the panel of recipients with their marks. A send to a client that died
// asks what to do; one to a peer who is away shows her away notice. A
// message window brought forward again shows what another covered. Each window's screenshot is
// saved beside the test's output. Everything is done with the pointer and
// keys, as a person would (xdotool), and read back from the X server.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/DesktopDriving.h"
#include "app/ZelProcess.h"
#include "platform/display/XClient.h"
#include "platform/display/XServer.h"
#include "platform/display/XwdPng.h"
#include "support/DriverProcess.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"
#include "support/TrayWatcher.h"

namespace {

using displaytest::Pixels;

// Places in the main window, in the window's own coordinates: the caption,
// and the "All" list's client area under the tab header, its separator rows
// 17 pixels high and its contact rows 20.
constexpr POINT kCaption{46, 10};
constexpr POINT kListOrigin{8, 42};
// The first contact under the "Online" heading, and its 16 x 16 picture.
constexpr POINT kFirstOnlineRow{kListOrigin.x + 60, kListOrigin.y + 17 + 10};
// The first contact under "Offline" when one is online (Al's Cy).
constexpr POINT kFirstOfflineRow{kListOrigin.x + 60, kListOrigin.y + 17 + 20 + 17 + 10};
constexpr RECT kFirstOnlinePicture{kListOrigin.x + 1, kListOrigin.y + 17 + 2, kListOrigin.x + 17,
                                   kListOrigin.y + 17 + 18};
// Bea alone in her list: "Online", Al, "ZEL Web Guide", then the mode
// button; her status button; and "Away" in the status menu of the advanced
// mode, from the menu's corner.
constexpr POINT kModeButton{kListOrigin.x + 75, kListOrigin.y + 17 + 20 + 20 + 10};
constexpr POINT kStatusButton{108, 426};
constexpr POINT kAwayInMenu{40, 83};
// The away message window's text and its OK; the away notice's text.
constexpr POINT kAwayText{200, 100};
constexpr POINT kAwayOk{254, 230};
constexpr POINT kNoticeText{200, 120};
constexpr POINT kMoreRecipients{266, 78};
// The message window's caption and its labels of the recipient above the
// text control.
constexpr RECT kSendHeader{0, 0, 360, 90};
// The window for several recipients: its panel's list, and the marks of
// the first contact under "Online" and of the first under "Offline".
constexpr RECT kRecipientPanel{372, 50, 558, 248};
constexpr RECT kFirstMark{374, 64, 387, 77};
constexpr RECT kSecondMark{374, 92, 387, 105};
// The incoming window's text control, in its own coordinates.
constexpr POINT kIncomingText{200, 180};

const std::string kText = "Grüße, Bea – ☺";

using apptest::DragFromTo;
using apptest::Pause;
using apptest::Plus;
using apptest::Position;
using apptest::Seed;
using apptest::Shell;
using apptest::AwaitNamed;
using apptest::Quoted;
using apptest::Xdo;

void MoveTo(POINT at) {
  Xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
  Pause(200);
}

void ClickAt(POINT at) { apptest::ClickAt(at.x, at.y); }

void DoubleClickAt(POINT at) {
  MoveTo(at);
  Xdo("click --repeat 2 --delay 80 1");
}

// The caption the X server holds for the window (its WM_NAME).
std::string NameOf(const std::string& window) {
  const std::string line = Shell("xprop -id " + window + " WM_NAME");
  const size_t open = line.find('"');
  if (open == std::string::npos) return "";
  return line.substr(open + 1, line.rfind('"') - open - 1);
}

// Whether some pixel of the rectangle differs from its top-left corner's
// colour: something is drawn there, not just the background.
bool NotBlank(const Pixels& p, const RECT& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (p.At(x, y) != p.At(r.left, r.top)) return true;
  return false;
}

constexpr std::uint32_t kBlack = 0x000000;

int Count(const Pixels& p, const RECT& r, std::uint32_t colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += p.At(x, y) == colour;
  return n;
}

bool SameInside(const Pixels& a, const Pixels& b, const RECT& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

class ZelMessagingWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_x.Display().empty()) << "Xvfb did not start";
    ASSERT_FALSE(m_bus.Address().empty()) << "no private bus";
    m_watcher = std::make_unique<testsupport::TrayWatcher>(m_bus.Address());
    for (const char* tool : {"xdotool", "xwd", "xprop", "xclip"}) ASSERT_FALSE(displaytest::Which(tool).empty()) << tool;
    ASSERT_GT(m_server.Port(), 0);
    apptest::UseDisplayEnvironment(m_x.Display(), m_bus.Address(), ZEL_DISPLAY_LSAN);
    for (const testsupport::TempHome* home : {&m_homeAl, &m_homeBea}) chmod(home->Path().c_str(), 0700);
    ASSERT_TRUE(Seed(m_homeAl.Path(), 1001, m_server.Port(), {"1002:Bea", "1003:Cy"}));
    ASSERT_TRUE(Seed(m_homeBea.Path(), 1002, m_server.Port(), {"1001:Al"}));
  }

  void TearDown() override {
    for (apptest::Child* zel : {&m_al, &m_bea}) apptest::StopZel(zel);
    if (HasFailure()) std::printf("Al said:\n%s\nBea said:\n%s\n", m_al.Stderr().c_str(), m_bea.Stderr().c_str());
    apptest::ClearDisplayEnvironment();
  }

  static bool AwaitSaid(const apptest::Child& zel, const std::string& text) {
    return testsupport::PumpUntil([&] { return zel.Stderr().find(text) != std::string::npos; }, 30000);
  }

  // The owner's zel started, his main window shown and logged in; its X id.
  std::string StartOwner(apptest::Child* zel, const testsupport::TempHome& home, unsigned uin) {
    *zel = apptest::Start(apptest::ZelPath(), {}, home.Path());
    const std::string window = AwaitNamed("^" + std::to_string(uin) + "$");
    EXPECT_FALSE(window.empty()) << uin << "'s main window shows";
    EXPECT_TRUE(AwaitSaid(*zel, "zel: " + std::to_string(uin) + " on-line")) << uin << " logs in";
    return window;
  }

  // Both logged in, each seeing the other online, Bea's window dragged
  // aside (both start at the same place).
  void StartBoth() {
    m_alWindow = StartOwner(&m_al, m_homeAl, 1001);
    ASSERT_FALSE(m_alWindow.empty());
    m_beaWindow = StartOwner(&m_bea, m_homeBea, 1002);
    ASSERT_FALSE(m_beaWindow.empty());
    const POINT at = Position(m_beaWindow);
    DragFromTo(Plus(at, kCaption), Plus(POINT{at.x - 1000, at.y}, kCaption));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Position(m_beaWindow).x == at.x - 1000; }))
        << "Bea's window follows her drag";
    // Each other's row under "Online" once the server has told both (Bea
    // far enough aside that the windows opening later do not overlap hers).
    Pause(1500);
  }

  // The window's pixels, saved as a PNG named after the step beside the
  // test's output.
  Pixels Shot(const std::string& window, const std::string& step) {
    return apptest::Shot(window, m_homeAl.Path(), "ZelMessagingWindows", step);
  }

  // A screenshot of the whole window that is not blank.
  void ExpectDrawn(const std::string& window, const std::string& step) {
    const Pixels p = Shot(window, step);
    ASSERT_GT(p.width, 0) << step;
    EXPECT_TRUE(NotBlank(p, RECT{0, 0, p.width, p.height})) << step << " is drawn";
  }

  // Screenshots until the rectangle differs from before; the last one.
  Pixels AwaitChangeInside(const std::string& window, const Pixels& before, const RECT& r, const std::string& step) {
    Pixels now = Shot(window, step);
    for (int i = 0; i < 150 && SameInside(now, before, r); ++i) {
      Pause(100);
      now = Shot(window, step);
    }
    return now;
  }

  // What the focused text control holds, as the desktop's clipboard gets it
  // on a select-all and copy.
  static std::string CopiedText() {
    Shell("printf '' | xclip -selection clipboard >/dev/null 2>&1");
    Xdo("key ctrl+a");
    Pause(200);
    Xdo("key ctrl+c");
    std::string text;
    testsupport::PumpUntil([&] { return !(text = Shell("xclip -o -selection clipboard 2>/dev/null")).empty(); }, 5000);
    return text;
  }

  // Bea switches to advanced mode (her list's mode button; the choice's
  // focus starts on the advanced mode), picks Away from her status button's
  // menu, passes the note about away messages and sets her own.
  void BeaGoesAway(const std::string& text) {
    const POINT at = Position(m_beaWindow);
    ClickAt(Plus(at, kModeButton));
    ASSERT_FALSE(AwaitNamed("^Simple or Advanced Mode$").empty());
    Xdo("key Return");
    ClickAt(Plus(at, kStatusButton));
    std::string menu;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !(menu = apptest::NewWindowOf(m_beaWindow)).empty(); }))
        << "the status menu opens";
    ClickAt(Plus(Position(menu), kAwayInMenu));
    const std::string note = AwaitNamed("^Away$");
    ASSERT_FALSE(note.empty()) << "the note about away messages";
    MoveTo(Plus(Position(note), POINT{200, 60}));
    Xdo("key Return");
    const std::string away = AwaitNamed("^Away Message$");
    ASSERT_FALSE(away.empty()) << "the away message window";
    ClickAt(Plus(Position(away), kAwayText));
    Xdo("key ctrl+a");
    Xdo("type --delay 60 " + Quoted(text));
    ClickAt(Plus(Position(away), kAwayOk));
    ASSERT_TRUE(AwaitSaid(m_bea, "zel: status away"));
    // Al's row of her shows it once the server has passed it on.
    Pause(1500);
  }

  // Al opens Bea's message window from her row; its X id.
  std::string AlOpensBeasMessageWindow() {
    DoubleClickAt(Plus(Position(m_alWindow), kFirstOnlineRow));
    const std::string window = AwaitNamed("^Send Online Message");
    EXPECT_FALSE(window.empty()) << "Bea's message window opens";
    return window;
  }

  displaytest::XServer m_x;
  testsupport::PrivateBus m_bus;
  std::unique_ptr<testsupport::TrayWatcher> m_watcher;
  testsupport::ServerProcess m_server;
  testsupport::TempHome m_homeAl, m_homeBea;
  apptest::Child m_al, m_bea;
  std::string m_alWindow, m_beaWindow;
};

TEST_F(ZelMessagingWindows, AMessageSentFromTheRowWaitsOnThePeersRowAndOpensThere) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  const Pixels beaBefore = Shot(m_beaWindow, "1-bea-before");

  const std::string send = AlOpensBeasMessageWindow();
  ASSERT_FALSE(send.empty());
  EXPECT_EQ(NameOf(send), "Send Online Message");
  // The window the double click opened has the keyboard, its text control
  // the focus, though the pointer stays over the main window's list.
  ASSERT_TRUE(displaytest::KeysForText(m_x.Display(), kText));
  Xdo("type --delay 60 " + Quoted(kText));
  Pause(300);
  ASSERT_NO_FATAL_FAILURE(ExpectDrawn(send, "2-send-window"));
  EXPECT_EQ(CopiedText(), kText) << "the text control holds what was typed";
  Xdo("key ctrl+Return");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return Xdo("search --onlyvisible --name '^Send Online Message'").empty(); },
                                     30000))
      << "the message window closes once Bea's client has it";

  const Pixels waiting = AwaitChangeInside(m_beaWindow, beaBefore, kFirstOnlinePicture, "3-bea-waiting");
  EXPECT_FALSE(SameInside(waiting, beaBefore, kFirstOnlinePicture)) << "Al's row on Bea's side shows the message";

  DoubleClickAt(Plus(Position(m_beaWindow), kFirstOnlineRow));
  const std::string incoming = AwaitNamed("^Incoming Message");
  ASSERT_FALSE(incoming.empty()) << "the incoming window opens";
  EXPECT_EQ(NameOf(incoming), "Incoming Message [No More Events]");
  ASSERT_NO_FATAL_FAILURE(ExpectDrawn(incoming, "4-incoming-window"));
  // (The nick and the number are plain labels, seen in the screenshot; the
  // text can be copied out.)
  ClickAt(Plus(Position(incoming), kIncomingText));
  EXPECT_EQ(CopiedText(), kText) << "the incoming window shows Al's text byte for byte";
}

// Cy's message window opens over Bea's; Al's double click on her row
// brings hers forward again, and it shows its own pixels where his
// covered it (her nick and number, not his).
TEST_F(ZelMessagingWindows, AMessageWindowBroughtForwardAgainShowsWhatWasCovered) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  const std::string send = AlOpensBeasMessageWindow();
  ASSERT_FALSE(send.empty());
  Pause(500);
  const Pixels opened = Shot(send, "1-beas-window");
  DoubleClickAt(Plus(Position(m_alWindow), kFirstOfflineRow));
  const std::string cys = AwaitNamed("^Send Message");
  ASSERT_FALSE(cys.empty()) << "Cy's message window opens";
  ASSERT_EQ(Position(cys).x, Position(send).x) << "over Bea's";
  Pause(500);
  DoubleClickAt(Plus(Position(m_alWindow), kFirstOnlineRow));
  Pause(1000);
  const Pixels forward = Shot(send, "2-beas-window-forward");
  EXPECT_TRUE(SameInside(forward, opened, kSendHeader)) << "Bea's window shows its own header again";
}

// "More Recipients" turns the message window into the window for several
// recipients: a panel lists Al's contacts by group with a mark before each,
// Bea's set; a click on Cy's mark sets his too.
TEST_F(ZelMessagingWindows, MoreRecipientsShowsThePanelWithMarks) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  const std::string send = AlOpensBeasMessageWindow();
  ASSERT_FALSE(send.empty());
  ClickAt(Plus(Position(send), kMoreRecipients));
  const std::string several = AwaitNamed("^Send To All Recipients Message$");
  ASSERT_FALSE(several.empty()) << "the window for several recipients";
  Pause(500);
  const Pixels before = Shot(several, "1-recipient-panel");
  EXPECT_TRUE(NotBlank(before, kRecipientPanel)) << "the panel is drawn";
  EXPECT_TRUE(NotBlank(before, kSecondMark)) << "Cy's mark box is drawn";

  ClickAt(Plus(Position(several), POINT{(kSecondMark.left + kSecondMark.right) / 2,
                                        (kSecondMark.top + kSecondMark.bottom) / 2}));
  const Pixels marked = AwaitChangeInside(several, before, kSecondMark, "2-two-recipients");
  EXPECT_GT(Count(marked, kSecondMark, kBlack), Count(before, kSecondMark, kBlack)) << "Cy's box gets its tick";
  EXPECT_TRUE(SameInside(marked, before, kFirstMark)) << "Bea's stays set";
}

// Bea's client dies after Al has opened her message window: the direct
// send cannot reach her and Al is asked what to do; Escape cancels.
TEST_F(ZelMessagingWindows, ASendThatCannotReachThePeerAsksWhatToDo) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  const std::string send = AlOpensBeasMessageWindow();
  ASSERT_FALSE(send.empty());
  kill(m_bea.pid, SIGKILL);
  m_bea.Wait(30);
  m_bea.pid = -1;
  Xdo("type --delay 60 Hello");
  Xdo("key ctrl+Return");
  const std::string choice = AwaitNamed("^Can't Send Online Message$");
  ASSERT_FALSE(choice.empty()) << "the failure choice opens";
  Pause(500);
  ASSERT_NO_FATAL_FAILURE(ExpectDrawn(choice, "1-failure-choice"));
  // Escape answers Cancel: the choice closes, the message window stays.
  MoveTo(Plus(Position(choice), POINT{20, 40}));
  Xdo("key Escape");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return Xdo("search --onlyvisible --name \"^Can't Send\"").empty(); }))
      << "the choice closes";
  EXPECT_EQ(NameOf(send), "Send Online Message") << "Al's message window stays open";
}

// Bea goes away with a text of her own; Al's message reaches her and he is
// shown her away notice with that text.
TEST_F(ZelMessagingWindows, AMessageToAnAwayPeerShowsHerAwayNotice) {
  ASSERT_NO_FATAL_FAILURE(StartBoth());
  ASSERT_NO_FATAL_FAILURE(BeaGoesAway("Back at noon"));
  const std::string send = AlOpensBeasMessageWindow();
  ASSERT_FALSE(send.empty());
  EXPECT_EQ(NameOf(send), "Send Online Message (User is Away)");
  Xdo("type --delay 60 Hello");
  Xdo("key ctrl+Return");
  const std::string notice = AwaitNamed("^User Bea is Away$");
  ASSERT_FALSE(notice.empty()) << "Bea's away notice opens";
  Pause(500);
  ASSERT_NO_FATAL_FAILURE(ExpectDrawn(notice, "1-away-notice"));
  ClickAt(Plus(Position(notice), kNoticeText));
  EXPECT_EQ(CopiedText(), "Back at noon") << "her own text";
  // Return in the read-only text presses OK, the first button being of no
  // use for a message.
  Xdo("key Return");
  EXPECT_TRUE(testsupport::PumpUntil([&] { return Xdo("search --onlyvisible --name '^User Bea is Away$'").empty(); }))
      << "Return closes the notice";
}

}  // namespace
