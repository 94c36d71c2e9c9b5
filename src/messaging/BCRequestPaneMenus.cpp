#include "messaging/BCRequestPaneMenus.h"

#include "platform/afx/AfxMenu.h"
#include "platform/afx/AfxWnd.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/menu/WinMenus.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

void TrackMenuUnderButton(CWnd* pane, int buttonId, HMENU menu) {
  if (!pane || !menu) return;
  HWND button = ::GetDlgItem(pane->m_hWnd, buttonId);
  RECT r{};
  ::GetWindowRect(button, &r);
  const int height = GetMenuItemCount(menu) * GetSystemMetrics(SM_CYMENU) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  const bool above = r.bottom + height > GetSystemMetrics(SM_CYSCREEN);
  ::SendMessage(button, BM_SETSTATE, TRUE, 0);
  ::TrackPopupMenu(menu, TPM_CENTERALIGN | (above ? TPM_BOTTOMALIGN : TPM_TOPALIGN) | TPM_LEFTBUTTON,
                   (r.left + r.right) / 2, above ? r.top : r.bottom, 0, pane->m_hWnd, nullptr);
  if (::IsWindow(button)) ::SendMessage(button, BM_SETSTATE, FALSE, 0);
}

void ShowDeclineMenu(CWnd* pane, int buttonId) {
  CMenu menu;
  if (!menu.LoadMenu(IDR_DECLINE_MENU)) return;
  TrackMenuUnderButton(pane, buttonId, menu.GetSubMenuHandle(0));
}

std::string CannedDeclineText(UINT command) {
  switch (command) {
    case kDeclineBusyNow: return static_cast<const char*>(ResourceText(IDS_DECLINE_BUSY_NOW));
    case kDeclineLater: return static_cast<const char*>(ResourceText(IDS_DECLINE_LATER));
    default: return {};
  }
}
