#include "messaging/BCRequestPaneMenus.h"

#include "core/BCIncomingEvents.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "platform/afx/AfxMenu.h"
#include "platform/afx/AfxWnd.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/menu/WinMenus.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCTextDialog.h"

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

namespace {

constexpr int kAwayText = 0;

}  // namespace

BEGIN_MESSAGE_MAP(BCDecliningPane, BCRequestPane)
  ON_COMMAND_RANGE(kDeclineNoReason, kDeclineLater, OnDeclineCanned)
  ON_COMMAND(kDeclineAway, OnAwayReply)
  ON_COMMAND(kDeclineWithReason, OnDeclineWithReason)
END_MESSAGE_MAP()

void BCDecliningPane::OnDeclineCanned(UINT id) { Decline(CannedDeclineText(id).c_str(), PEER_STATUS_REFUSED); }

void BCDecliningPane::OnAwayReply() {
  const char* away = g_CurrentOwner ? g_CurrentOwner->m_replyInUse[kAwayText] : nullptr;
  Decline(away ? away : "", PEER_STATUS_AWAY);
}

void BCDecliningPane::OnDeclineWithReason() {
  BCTextDialog reason(m_context, kDeclineReasonLimit, IDS_DECLINE_REASON_CAPTION, IDS_DECLINE_REASON_LABEL, "", -1,
                      this);
  const INT_PTR answer = RunSubDialog(reason);
  if (PassCloseToWindow() || answer != IDOK) return;
  const std::string text = static_cast<const char*>(reason.m_text);
  if (!CheckFieldText(text.c_str(), "Reason", 0, 0, m_hWnd)) return;
  Decline(text.c_str(), PEER_STATUS_REFUSED);
}
