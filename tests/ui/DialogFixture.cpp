#include "ui/DialogFixture.h"

#include <cstdlib>

#include "data/BCUtil.h"
#include "platform/shell/ShellHelp.h"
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
  platform::ClearHelpRequests();
  g_deleted = 0;
  g_pageLog.clear();
  g_pagesDeleted = 0;
}

void DialogFixture::TearDown() {
  m_desktop->Pump();
  EXPECT_EQ(m_desktop->UnexpectedModals(), 0);
  m_desktop.reset();
  setenv("PATH", m_oldPath.c_str(), 1);
}

POINT DialogFixture::CloseBox(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT at{r.right - 10, r.top + 12};
  EXPECT_EQ(SendMessage(window, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), HTCLOSE);
  return at;
}

std::string DialogFixture::SnapshotPath(const char* name) {
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

POINT DialogFixture::Inside(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace uitest
