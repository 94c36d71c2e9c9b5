// The tray icon against a watcher of our own on a private session bus: it
// registers, changes its picture and tip, clicks come back as the callback
// message, and without a watcher (or a bus) the program carries on; a
// watcher that starts after the program gets the icon at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/WinImages.h"
#include "platform/kernel/WinMessages.h"
#include "platform/shell/ShellBus.h"
#include "platform/shell/ShellTray.h"
#include "platform/shell/WinShell.h"
#include "platform/wm/WinWindowManager.h"
#include "support/ChildProcess.h"
#include "support/PrivateBus.h"
#include "support/TempHome.h"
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

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

// A 16 x 16 icon, red on the left half and blue on the right, whose
// top-left pixel is transparent.
HICON MakeHalvesIcon() {
  auto icon = std::make_shared<platform::gdi::Icon>();
  icon->color.Resize(16, 16, kRed);
  for (int y = 0; y < 16; ++y)
    for (int x = 8; x < 16; ++x) icon->color.Row(y)[x] = kBlue;
  icon->mask.assign(16 * 16, false);
  icon->mask[0] = true;
  return platform::gdi::AddIcon(icon);
}

// The pixel at (x, y) of a picture of the given width, as A, R, G, B.
std::vector<std::uint8_t> PixelAt(const std::vector<std::uint8_t>& argb, int width, int x, int y) {
  std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  if (at + 4 > argb.size()) return {};
  return std::vector<std::uint8_t>(argb.begin() + static_cast<long>(at), argb.begin() + static_cast<long>(at) + 4);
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

// The tray's theme folder goes under a runtime folder of the test's own.
class RuntimeDir {
 public:
  RuntimeDir() {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    m_had = old != nullptr;
    if (old) m_old = old;
    setenv("XDG_RUNTIME_DIR", m_home.Path().c_str(), 1);
  }
  ~RuntimeDir() {
    if (m_had)
      setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }
  const std::string& Path() const { return m_home.Path(); }

 private:
  testsupport::TempHome m_home;
  bool m_had = false;
  std::string m_old;
};

TEST_F(Tray, AWatcherThatStartsAfterTheProgramGetsTheIconWithoutAChange) {
  RuntimeDir runtime;
  NOTIFYICONDATA d = Data(m_window, NIF_ICON | NIF_TIP | NIF_MESSAGE, MakeHalvesIcon(), "ZEL 1001");
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &d));
  EXPECT_EQ(platform::TrayIconCount(), 0);

  m_watcher = std::make_unique<testsupport::TrayWatcher>(m_bus->Address());
  ASSERT_TRUE(testsupport::PumpUntil([&] { return m_watcher->Items().size() == 1; }));
  EXPECT_EQ(platform::TrayIconCount(), 1);
  std::string item = m_watcher->Items()[0];
  auto shown = m_watcher->FetchServing(item);
  ASSERT_TRUE(shown.ok);
  EXPECT_EQ(shown.title, "ZEL 1001");

  // The picture at 16, 22, 32 and 48 pixels, averaged down and repeated up.
  EXPECT_EQ(shown.widths, (std::vector<int>{16, 22, 32, 48}));
  EXPECT_EQ(shown.heights, (std::vector<int>{16, 22, 32, 48}));
  ASSERT_EQ(shown.pictures.size(), 4u);
  const std::vector<std::uint8_t> clear{0, 0, 0, 0}, red{0xFF, 0xFF, 0, 0}, blue{0xFF, 0, 0, 0xFF};
  EXPECT_EQ(PixelAt(shown.pictures[0], 16, 0, 0), clear);
  EXPECT_EQ(PixelAt(shown.pictures[3], 48, 0, 0), clear);
  EXPECT_EQ(PixelAt(shown.pictures[3], 48, 3, 0), red);
  EXPECT_EQ(PixelAt(shown.pictures[3], 48, 47, 47), blue);
  EXPECT_EQ(PixelAt(shown.pictures[1], 22, 21, 21), blue);
  EXPECT_EQ(PixelAt(shown.pictures[1], 22, 0, 21), red);

  // And by name, in a theme folder under the runtime folder.
  ASSERT_FALSE(shown.iconName.empty());
  EXPECT_EQ(shown.iconThemePath.rfind(runtime.Path() + "/", 0), 0u) << shown.iconThemePath;
  for (int size : {16, 22, 32, 48}) {
    std::string n = std::to_string(size);
    std::string file = shown.iconThemePath + "/hicolor/" + n + "x" + n + "/apps/" + shown.iconName + ".png";
    platform::DibImage image;
    ASSERT_TRUE(platform::ReadPng(file.c_str(), &image)) << file;
    EXPECT_EQ(image.width, size);
    EXPECT_EQ(image.height, size);
  }

  // Its clicks come back, and its owner's next add finds it there.
  m_watcher->Click(item, "ContextMenu", 5, 6);
  EXPECT_TRUE(testsupport::PumpUntil([] { return g_notices.size() == 2; }));
  // (That add, a picture given, tells the watcher as a modify does.)
  EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &d));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &d));
  EXPECT_EQ(m_watcher->Items().size(), 1u);
  EXPECT_TRUE(testsupport::PumpUntil([&] { return m_watcher->Signals("NewIcon") == 1; }));

  // A new picture has a new name; the icon's end takes the folder away.
  NOTIFYICONDATA change = Data(m_window, NIF_ICON, MakeIcon(0x00FF00), "");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &change));
  EXPECT_TRUE(testsupport::PumpUntil([&] { return m_watcher->Signals("NewIcon") == 2; }));
  auto changed = m_watcher->FetchServing(item);
  EXPECT_FALSE(changed.iconName.empty());
  EXPECT_NE(changed.iconName, shown.iconName);
  EXPECT_EQ(changed.widths, (std::vector<int>{2, 16, 22, 32, 48}));
  ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &d));
  EXPECT_FALSE(std::filesystem::exists(shown.iconThemePath));
}

TEST_F(Tray, AnAddWhoseWindowIsGoneOrWhoseIconIsDeletedDoesNotRegisterLater) {
  HWND gone = MakeWindow();
  NOTIFYICONDATA ofGone = Data(gone, NIF_ICON | NIF_MESSAGE, MakeIcon(0x102030), "");
  NOTIFYICONDATA deleted = Data(m_window, NIF_ICON | NIF_MESSAGE, MakeIcon(0x102030), "");
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &ofGone));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &deleted));
  DestroyWindow(gone);
  Shell_NotifyIcon(NIM_DELETE, &deleted);

  m_watcher = std::make_unique<testsupport::TrayWatcher>(m_bus->Address());
  // The waiting adds go out in the same turn that sees the watcher appear.
  ASSERT_TRUE(testsupport::PumpUntil([] { return platform::TrayWatcherPresent(); }));
  EXPECT_TRUE(m_watcher->Items().empty());
  EXPECT_EQ(platform::TrayIconCount(), 0);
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
