// The tray icon against a watcher of our own on a private session bus: it
// registers, changes its picture and tip, clicks come back as the callback
// message, and without a watcher (or a bus) the program carries on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/WinMessages.h"
#include "platform/shell/ShellBus.h"
#include "platform/shell/ShellTray.h"
#include "platform/shell/WinShell.h"
#include "platform/wm/WinWindowManager.h"
#include "support/ChildProcess.h"
#include "support/PrivateBus.h"
#include "support/TrayWatcher.h"

namespace {

constexpr UINT kTrayNotify = WM_USER + 31;
constexpr UINT kIconId = 12345;

struct Notice {
  WPARAM id;
  LPARAM mouse;
  bool operator==(const Notice&) const = default;
};
std::vector<Notice> g_notices;

LRESULT CALLBACK NoticeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayNotify) {
    g_notices.push_back(Notice{wParam, lParam});
    return 1;
  }
  if (message == WM_USER) return 77;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeWindow() {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = NoticeProc;
    wc.lpszClassName = "ZelTrayTestWindow";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowEx(0, "ZelTrayTestWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// A 2 x 2 icon of one colour whose top-left pixel is transparent.
HICON MakeIcon(std::uint32_t rgb) {
  auto icon = std::make_shared<platform::gdi::Icon>();
  icon->color.Resize(2, 2, rgb);
  icon->mask = {true, false, false, false};
  return platform::gdi::AddIcon(icon);
}

NOTIFYICONDATA Data(HWND hwnd, UINT flags, HICON icon, const std::string& tip) {
  NOTIFYICONDATA d{};
  d.cbSize = 88;
  d.hWnd = hwnd;
  d.uID = kIconId;
  d.uFlags = flags;
  d.uCallbackMessage = kTrayNotify;
  d.hIcon = icon;
  std::snprintf(d.szTip, sizeof d.szTip, "%s", tip.c_str());
  return d;
}

class Tray : public ::testing::Test {
 protected:
  void SetUp() override {
    g_notices.clear();
    m_bus = std::make_unique<testsupport::PrivateBus>();
    ASSERT_FALSE(m_bus->Address().empty());
    m_window = MakeWindow();
  }
  void TearDown() override {
    platform::ResetTray();
    DestroyWindow(m_window);
    m_watcher.reset();
    m_bus.reset();
  }

  std::unique_ptr<testsupport::PrivateBus> m_bus;
  std::unique_ptr<testsupport::TrayWatcher> m_watcher;
  HWND m_window = nullptr;
};

TEST_F(Tray, TheIconRegistersChangesAndReportsClicks) {
  m_watcher = std::make_unique<testsupport::TrayWatcher>(m_bus->Address());
  ASSERT_TRUE(m_watcher->Running());
  NOTIFYICONDATA d = Data(m_window, NIF_ICON | NIF_TIP | NIF_MESSAGE, MakeIcon(0x102030), "ZEL 1001");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &d));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &d));  // already there
  EXPECT_EQ(platform::TrayIconCount(), 1);
  auto items = m_watcher->Items();
  ASSERT_EQ(items.size(), 1u);

  auto first = m_watcher->FetchServing(items[0]);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.title, "ZEL 1001");
  EXPECT_EQ(first.tip, "ZEL 1001");
  EXPECT_EQ(first.width, 2);
  EXPECT_EQ(first.height, 2);
  EXPECT_EQ(first.argb, (std::vector<std::uint8_t>{0, 0, 0, 0, 0xFF, 0x10, 0x20, 0x30, 0xFF, 0x10, 0x20, 0x30,
                                                   0xFF, 0x10, 0x20, 0x30}));

  // A tip longer than 63 bytes is cut before the character that does not
  // fit: 62 letters and a two-byte character.
  std::string longTip = std::string(62, 'a') + "\xC3\xA9" + "tail";
  NOTIFYICONDATA change = Data(m_window, NIF_ICON | NIF_TIP, MakeIcon(0xFF0000), longTip);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &change));
  EXPECT_TRUE(testsupport::PumpUntil(
      [&] { return m_watcher->Signals("NewIcon") == 1 && m_watcher->Signals("NewToolTip") == 1; }));
  auto second = m_watcher->FetchServing(items[0]);
  EXPECT_EQ(second.tip, std::string(62, 'a'));
  ASSERT_EQ(second.argb.size(), 16u);
  EXPECT_EQ(std::vector<std::uint8_t>(second.argb.begin() + 4, second.argb.begin() + 8),
            (std::vector<std::uint8_t>{0xFF, 0xFF, 0, 0}));

  m_watcher->Click(items[0], "Activate", 40, 30);
  EXPECT_TRUE(testsupport::PumpUntil([] { return g_notices.size() == 4; }));
  EXPECT_EQ(g_notices, (std::vector<Notice>{{kIconId, WM_LBUTTONDOWN},
                                            {kIconId, WM_LBUTTONUP},
                                            {kIconId, WM_LBUTTONDBLCLK},
                                            {kIconId, WM_LBUTTONUP}}));
  POINT at{};
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 40);
  EXPECT_EQ(at.y, 30);
  g_notices.clear();
  m_watcher->Click(items[0], "ContextMenu", 5, 6);
  EXPECT_TRUE(testsupport::PumpUntil([] { return g_notices.size() == 2; }));
  EXPECT_EQ(g_notices, (std::vector<Notice>{{kIconId, WM_RBUTTONDOWN}, {kIconId, WM_RBUTTONUP}}));

  ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &d));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &change));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &d));
  EXPECT_EQ(platform::TrayIconCount(), 0);
}

TEST_F(Tray, WithoutAWatcherTheProgramRunsOnAndAddsLater) {
  NOTIFYICONDATA d = Data(m_window, NIF_ICON | NIF_TIP | NIF_MESSAGE, MakeIcon(0x00FF00), "ZEL");
  EXPECT_FALSE(platform::TrayWatcherPresent());
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &d));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &d));
  EXPECT_EQ(platform::TrayIconCount(), 0);
  EXPECT_EQ(SendMessage(m_window, WM_USER, 0, 0), 77);  // the window still answers

  m_watcher = std::make_unique<testsupport::TrayWatcher>(m_bus->Address());
  ASSERT_TRUE(testsupport::PumpUntil([] { return platform::TrayWatcherPresent(); }));
  EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &d));
  EXPECT_EQ(m_watcher->Items().size(), 1u);

  // A watcher that starts again learns the icon that is kept.
  m_watcher.reset();
  EXPECT_TRUE(testsupport::PumpUntil([] { return !platform::TrayWatcherPresent(); }));
  EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &d));
  m_watcher = std::make_unique<testsupport::TrayWatcher>(m_bus->Address());
  EXPECT_TRUE(testsupport::PumpUntil([&] { return m_watcher->Items().size() == 1; }));
}

TEST(TrayWithoutBus, AddFailsAndNothingIsKept) {
  platform::SetSessionBusAddress("unix:path=/nonexistent/zel-no-bus");
  HWND window = MakeWindow();
  NOTIFYICONDATA d = Data(window, NIF_ICON | NIF_MESSAGE, MakeIcon(0x0000FF), "");
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &d));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &d));
  EXPECT_EQ(platform::TrayIconCount(), 0);
  EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 77);
  DestroyWindow(window);
  platform::SetSessionBusAddress("");
}

}  // namespace
