/*
 * Works out where the status button's popup goes and opens it. The owner's mode is read once per
 * click and picks both the estimated menu height and the menu shown, so the two agree. Without a
 * current owner the full window menu opens.
 */
#include "ui/BCMenuButton.h"

#include <algorithm>

#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCMenuItems.h"
#include "ui/BCPopupMenus.h"

namespace {

// The status button's mode of the popup menus.
constexpr int kStatusButtonMode = -1;

bool Novice() { return g_CurrentOwner && g_CurrentOwner->m_novice; }

}  // namespace

POINT BCMenuButton::MenuPoint(const RECT& button, int novice) {
  const int h = std::max(16, GetSystemMetrics(SM_CYMENUSIZE));
  // Estimates the height as one row for a novice, else eight rows and a heading. With top 700,
  // frame 3 and menu size 19, a novice gets 700 + 6 - 6 - 19 - 19 = 662; top 30 gives -8, so the
  // menu opens below.
  int y = button.top + 6 - 2 * GetSystemMetrics(SM_CYDLGFRAME) - (novice ? 1 : 8) * h -
          (novice ? 0 : GetMenuItemHeight(ID_EXIT_HEADING)) - GetSystemMetrics(SM_CYMENUSIZE);
  if (y < 0) y = button.bottom + 1;
  int x = button.left;
  // A menu that would reach the screen's right side starts at the button's right edge instead.
  if (button.left + 2 * GetSystemMetrics(SM_CXEDGE) + 13 +
          GetMenuItemWidth(novice ? ID_STATUS_OFFLINE : ID_RANDOM_CHAT_PREFS) >=
      GetSystemMetrics(SM_CXSCREEN))
    x = button.right;
  return POINT{x, y};
}

void BCMenuButton::OpenMenu() {
  RECT r{};
  GetWindowRect(&r);
  const int novice = Novice() ? 1 : 0;
  const POINT at = MenuPoint(r, novice);
  CWnd* owner = GetParent();
  if (novice)
    ShowStatusMenu(owner, at.x, at.y, kStatusButtonMode);
  else
    ShowWindowMenu(owner, at.x, at.y, kStatusButtonMode);
}
