/*
 * Sets up and restores the process-wide state that dialog tests share: PATH, the database folder,
 * the help request log and the deletion and page logs. SetUp makes the desktop that Show and
 * HelpForMenuItem drive, so it has to run before them.
 */
#include "ui/DialogFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "data/BCControllerState.h"
#include "data/BCUtil.h"
#include "platform/menu/WinMenus.h"
#include "platform/shell/ShellHelp.h"
#include "platform/shell/WinShell.h"
#include "platform/wm/WinWindowManager.h"
#include "support/PrivateHome.h"

namespace uitest {

int g_deleted = 0;
std::vector<std::string> g_pageLog;
int g_pagesDeleted = 0;

void DialogFixture::SetUp() {
  const char* path = std::getenv("PATH");
  m_oldPath = path ? path : "";
  // WinHelp records each request, and finds no opener to start.
  setenv("PATH", (testsupport::PrivateHomePath() + "/no-programs").c_str(), 1);
  m_desktop = std::make_unique<platform::HeadlessDesktop>();
  SetOwnerKeyPath(1001);
  // An owner's databases in this process's own home, unless the test chose
  // a folder: an empty folder would put them at the file system's root,
  // where the suites running beside this one meet them.
  if (!g_DatabaseFolder[0]) {
    const std::string folder = testsupport::PrivateHomePath() + "/db";
    std::filesystem::create_directories(folder);
    std::snprintf(g_DatabaseFolder, sizeof g_DatabaseFolder, "%s", folder.c_str());
    m_madeDatabaseFolder = true;
  }
  platform::ClearHelpRequests();
  // These globals outlive a fixture, so counts left by one test would otherwise show up in the
  // next.
  g_deleted = 0;
  g_pageLog.clear();
  g_pagesDeleted = 0;
}

void DialogFixture::TearDown() {
  m_desktop->Pump();
  EXPECT_EQ(m_desktop->UnexpectedModals(), 0);
  m_desktop.reset();
  // Only a folder that SetUp filled in is cleared; one chosen by the test stays.
  if (std::exchange(m_madeDatabaseFolder, false)) g_DatabaseFolder[0] = '\0';
  setenv("PATH", m_oldPath.c_str(), 1);
}

// A window at (20,20)-(320,220) gives (310,32). The hit test fails the test if that point misses
// the box, but the point is still returned.
POINT DialogFixture::CloseBox(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT at{r.right - 10, r.top + 12};
  EXPECT_EQ(SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), HTCLOSE);
  return at;
}

HWND DialogFixture::Show(BCDialog* dialog, UINT templateId) {
  if (!dialog->CreateModeless(templateId)) return nullptr;
  HWND w = dialog->m_hWnd;
  ShowWindow(w, SW_SHOW);
  SetActiveWindow(w);
  m_desktop->Pump();
  return w;
}

std::vector<ULONG_PTR> DialogFixture::HelpForMenuItem(HWND owner, UINT command) {
  platform::ClearHelpRequests();
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, command, "Item");
  // TrackPopupMenu returns only once the menu closes, so the keys are queued first: Down selects
  // the item, F1 asks for its help, and Esc ends the tracking.
  m_desktop->Script([this] { m_desktop->Key(VK_DOWN); });
  m_desktop->Script([this] { m_desktop->Key(VK_F1); });
  m_desktop->Script([this] { m_desktop->Key(VK_ESCAPE); });
  TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, 50, 50, 0, owner, nullptr);
  DestroyMenu(menu);
  std::vector<ULONG_PTR> topics;
  for (const platform::HelpRequest& r : platform::HelpRequests()) {
    EXPECT_EQ(r.command, HELP_CONTEXT);
    topics.push_back(r.data);
  }
  return topics;
}

std::string DialogFixture::SnapshotPath(const char* name) {
  // Without the variable the path falls in the current directory.
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

// The centre in screen coordinates; edges 100 and 175 give 137, the half dropped.
POINT DialogFixture::Inside(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace uitest
