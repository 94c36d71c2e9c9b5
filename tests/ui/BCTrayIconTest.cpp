// The main window's tray icon against a watcher on a private session bus:
// the tip and picture follow the core's SetTrayIcon, activation brings the
// window forward, the menu click asks the window for its menu, and clicks
// while the window may not be shown are ignored.
#include <gtest/gtest.h>

#include "platform/menu/WinMenus.h"

#include <memory>
#include <string>

#include "core/BCController.h"
#include "core/BCOwners.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCOwner.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/WinMessages.h"
#include "platform/shell/ShellTray.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "support/ChildProcess.h"
#include "support/PrivateBus.h"
#include "support/RecordingWindow.h"
#include "support/TrayWatcher.h"
#include "ui/BCMainWnd.h"
#include "ui/BCTrayIcon.h"

namespace {

// One plain colour, 2 x 2, with a mask entry for each of the four pixels. The width of 2 is what
// the watcher is expected to report back.
HICON MakeIcon(std::uint32_t rgb) {
  auto icon = std::make_shared<platform::gdi::Icon>();
  icon->color.Resize(2, 2, rgb);
  icon->mask = {false, false, false, false};
  return platform::gdi::AddIcon(icon);
}

// Joins whole copies of the piece, so a two-byte letter is never split here. Zero times gives an
// empty string.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Icons set by a test go out over the private bus and are read back through the watcher. The
// watcher's clicks travel the other way and reach the main window as tray notices.
class TrayIconTest : public ::testing::Test {
 protected:
  // The order matters: the watcher needs the bus address, and an icon added before the platform
  // has seen the watcher would fail. The owner is set last, once the window exists.
  void SetUp() override {
    m_bus = std::make_unique<testsupport::PrivateBus>();
    ASSERT_FALSE(m_bus->Address().empty());
    m_watcher = std::make_unique<testsupport::TrayWatcher>(m_bus->Address());
    ASSERT_TRUE(m_watcher->Running());
    ASSERT_TRUE(testsupport::PumpUntil([] { return platform::TrayWatcherPresent(); }));
    ASSERT_TRUE(m_wnd.CreateMain());
    g_CurrentOwner = &m_owner;
  }
  // The window goes while the bus and watcher are still up, and the watcher goes before the bus it
  // is connected to. A test may have destroyed the window already, hence the check of its handle.
  void TearDown() override {
    g_CurrentOwner = nullptr;
    if (m_wnd.m_hWnd) m_wnd.DestroyWindow();
    testplatform::Pump();
    MSG msg;
    // Messages still queued are taken off and dropped without being dispatched, so none of them
    // reaches the next test.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    platform::ResetTray();
    m_watcher.reset();
    m_bus.reset();
  }
  // Registration arrives over the bus, so this pumps until the watcher lists something, then gives
  // the last item. If nothing comes, the expectation fails and the name is empty.
  std::string Item() {
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !m_watcher->Items().empty(); }));
    auto items = m_watcher->Items();
    return items.empty() ? std::string() : items.back();
  }

  std::unique_ptr<testsupport::PrivateBus> m_bus;
  std::unique_ptr<testsupport::TrayWatcher> m_watcher;
  BCOwner m_owner{5700};
  BCMainWnd m_wnd;
};

}  // namespace

TEST_F(TrayIconTest, ACyrillicTipReachesTheWatcherInWholeCharacters) {
  const std::string letter = "\xD0\x96";  // two bytes each
  // 35 letters make 70 bytes, more than a tip holds. A plain cut at 63 bytes would leave half a
  // letter at the end, which is not valid UTF-8.
  mainwnd::SetTrayIcon(MakeIcon(0x203040), 23, Repeat(letter, 35).c_str());
  ASSERT_EQ(platform::TrayIconCount(), 1);
  auto shown = m_watcher->FetchServing(Item());
  ASSERT_TRUE(shown.ok);
  EXPECT_EQ(shown.tip, Repeat(letter, 31)) << "62 bytes: the 32nd letter would end past 63";
  EXPECT_EQ(shown.width, 2);
  EXPECT_STREQ(m_wnd.GetTrayIcon()->GetTip(), Repeat(letter, 31).c_str());

  // The next picture changes the same icon; no picture removes it.
  mainwnd::SetTrayIcon(MakeIcon(0xFF0000), 24, "Away [5700]");
  // The change is announced by a signal, and waiting for it keeps the fetch below from reading the
  // old tip.
  EXPECT_TRUE(testsupport::PumpUntil([&] { return m_watcher->Signals("NewToolTip") == 1; }));
  EXPECT_EQ(m_watcher->FetchServing(Item()).tip, "Away [5700]");
  EXPECT_EQ(m_watcher->Items().size(), 1u);
  mainwnd::SetTrayIcon(nullptr, 0, nullptr);
  EXPECT_EQ(platform::TrayIconCount(), 0);
  EXPECT_EQ(m_wnd.GetTrayIcon()->GetIcon(), nullptr);
}

TEST_F(TrayIconTest, ActivationBringsTheHiddenWindowForward) {
  mainwnd::SetTrayIcon(MakeIcon(0x00FF00), 23, "ZEL Online [5700]");
  // The window was created but not shown, so being visible later can only come from the click.
  ASSERT_FALSE(m_wnd.IsWindowVisible());
  m_watcher->Click(Item(), "Activate", 40, 30);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return m_wnd.IsWindowVisible() != FALSE; }));
  EXPECT_EQ(GetForegroundWindow(), m_wnd.m_hWnd);
  EXPECT_EQ(m_wnd.m_trayMenuRequests, 0);
}

TEST_F(TrayIconTest, TheMenuClickAsksForTheWindowMenuAtThePointer) {
  // The menu that opens is answered with nothing chosen, as a person
  // pressing Esc would, and kept to be read.
  static platform::MenuSnapshot shown;
  // The hook captures nothing, so the snapshot is a static. It is cleared here because a static
  // would keep its contents if the test ran again in the same process.
  shown = platform::MenuSnapshot{};
  platform::SetMenuTrackHook(
      [](const platform::MenuSnapshot& menu, UINT* command, void*) {
        shown = menu;
        *command = 0;
        return true;
      },
      nullptr);
  mainwnd::SetTrayIcon(MakeIcon(0x00FF00), 23, "ZEL Online [5700]");
  m_watcher->Click(Item(), "ContextMenu", 5, 6);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return m_wnd.m_trayMenuRequests == 1; }));
  // Taken out as soon as the menu has been answered, so that no later menu in this process is
  // answered by it.
  platform::SetMenuTrackHook(nullptr, nullptr);
  // The click's 5 and 6 must arrive unchanged as the place for the menu.
  EXPECT_EQ(m_wnd.m_trayMenuAt.x, 5);
  EXPECT_EQ(m_wnd.m_trayMenuAt.y, 6);
  EXPECT_EQ(GetForegroundWindow(), m_wnd.m_hWnd);
  EXPECT_FALSE(m_wnd.IsWindowVisible()) << "the menu opens without showing the window";
  if (g_CurrentOwner) {
    EXPECT_EQ(shown.owner, m_wnd.m_hWnd) << "the window menu, owned by the main window";
    EXPECT_EQ(shown.at.x, 5);
  }
}

TEST_F(TrayIconTest, ClicksAreIgnoredWhileTheWindowMayNotBeShown) {
  struct Row {
    const char* name;
    bool owner;
    int modal;
    bool wizard;
  };
  // Each row breaks one condition and leaves the other two in order, so each is shown to be enough
  // to stop a click.
  const Row rows[] = {
      {"no owner", false, 0, false},
      {"a modal box over the window", true, 1, false},
      {"the registration wizard open", true, 0, true},
  };
  CWnd wizard;  // only its kind counts
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_CurrentOwner = row.owner ? &m_owner : nullptr;
    m_wnd.m_modalCounter = row.modal;
    if (row.wizard) m_owner.m_windows.Add(&wizard, WK_REGISTRATION, 0, 1);
    // The shell's notices, as the platform posts them.
    for (LPARAM mouse : {WM_LBUTTONDBLCLK, WM_RBUTTONUP})
      EXPECT_EQ(m_wnd.SendMessage(WM_TRAY_NOTIFY, kTrayIconId, mouse), 1);
    // Pumped before the checks, so that anything the notices had posted would have taken effect by
    // then.
    testplatform::Pump();
    EXPECT_FALSE(m_wnd.IsWindowVisible());
    EXPECT_EQ(m_wnd.m_trayMenuRequests, 0);
    // The wizard is a local object while the owner belongs to the fixture, so its entry must leave
    // the registry before the test ends.
    if (row.wizard) m_owner.m_windows.DropKind(WK_REGISTRATION);
  }
  // Clicks would be served again from here, so the two zeros below are due to the icon id and the
  // mouse message alone. A click that was ignored in the loop still returned 1.
  m_wnd.m_modalCounter = 0;
  g_CurrentOwner = &m_owner;
  EXPECT_EQ(m_wnd.SendMessage(WM_TRAY_NOTIFY, kTrayIconId + 1, WM_RBUTTONUP), 0) << "another icon's notice";
  EXPECT_EQ(m_wnd.SendMessage(WM_TRAY_NOTIFY, kTrayIconId, WM_MOUSEMOVE), 0);
  testplatform::Pump();
  EXPECT_EQ(m_wnd.m_trayMenuRequests, 0);
}

TEST_F(TrayIconTest, AFailedAddKeepsNoIconAndTheNextPictureAddsAgain) {
  m_watcher.reset();
  // The loss of the watcher is noticed only while pumping, and the add below must be tried after
  // that.
  ASSERT_TRUE(testsupport::PumpUntil([] { return !platform::TrayWatcherPresent(); }));
  BCTrayIcon tray(kTrayIconId);
  tray.Bind(m_wnd.m_hWnd, WM_TRAY_NOTIFY);
  // A failed add drops the picture but keeps the tip. That is why the later call with a null tip
  // still shows "ZEL".
  EXPECT_FALSE(tray.SetIcon(MakeIcon(0x0000FF), "ZEL"));
  EXPECT_EQ(tray.GetIcon(), nullptr);
  EXPECT_TRUE(tray.SetIcon(nullptr, nullptr)) << "nothing to remove";
  // The bus itself stayed up, so a new watcher can join at the same address.
  m_watcher = std::make_unique<testsupport::TrayWatcher>(m_bus->Address());
  ASSERT_TRUE(testsupport::PumpUntil([] { return platform::TrayWatcherPresent(); }));
  EXPECT_TRUE(tray.SetIcon(MakeIcon(0x0000FF), nullptr));
  EXPECT_EQ(m_watcher->FetchServing(Item()).tip, "ZEL") << "the tip was kept";
}

TEST_F(TrayIconTest, TheIconGoesWithTheWindow) {
  mainwnd::SetTrayIcon(MakeIcon(0x00FF00), 23, "ZEL");
  ASSERT_EQ(platform::TrayIconCount(), 1);
  {
    // Its own id keeps it apart from the window's icon. Leaving the block destroys it, which takes
    // its icon away, so the count goes from 2 back to 1.
    BCTrayIcon other(kTrayIconId + 1);
    other.Bind(m_wnd.m_hWnd, WM_TRAY_NOTIFY);
    EXPECT_TRUE(other.SetIcon(MakeIcon(0x00FF00), "other"));
    EXPECT_EQ(platform::TrayIconCount(), 2);
  }
  EXPECT_EQ(platform::TrayIconCount(), 1);
  m_wnd.DestroyWindow();
  EXPECT_EQ(platform::TrayIconCount(), 0);
  // Destroying the window also drops the tray object itself, so GetTrayIcon may give null and must
  // be checked after that.
  EXPECT_EQ(m_wnd.GetTrayIcon(), nullptr);
}

TEST_F(TrayIconTest, ThePictureAndTipComeFromTheResources) {
  BCTrayIcon tray(kTrayIconId + 2);
  tray.Bind(m_wnd.m_hWnd, WM_TRAY_NOTIFY);
  // The second argument is a string id, whose text becomes the tip checked below.
  ASSERT_TRUE(tray.SetIconFromResource(IDI_MAIN, 61482));
  auto shown = m_watcher->FetchServing(Item());
  ASSERT_TRUE(shown.ok);
  EXPECT_EQ(shown.tip, "Float My Status");
  EXPECT_GT(shown.width, 0);
  EXPECT_TRUE(tray.SetIconFromResource(0, 0));
  EXPECT_EQ(platform::TrayIconCount(), 0) << "no picture removes the icon";
}
