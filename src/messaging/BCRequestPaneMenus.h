#pragma once
// What the three request panes share: their popup menus shown under a
// button (centred on it, above it when the menu would reach the bottom of
// the screen) with the button shown pressed meanwhile, and the decline
// menu's reasons.
#include <string>

#include "messaging/BCIncomingPane.h"
#include "platform/kernel/WinTypes.h"

class CWnd;

constexpr UINT kDeclineNoReason = 32875;
constexpr UINT kDeclineBusyNow = 32876;
constexpr UINT kDeclineLater = 32877;
constexpr UINT kDeclineAway = 32878;
constexpr UINT kDeclineWithReason = 32879;
// The typed reason's longest text.
constexpr int kDeclineReasonLimit = 500;

// Tracks the menu under the pane's button; the chosen command reaches the
// pane as WM_COMMAND.
void TrackMenuUnderButton(CWnd* pane, int buttonId, HMENU menu);
// The decline menu (resource 237's first popup) under the button.
void ShowDeclineMenu(CWnd* pane, int buttonId);
// The text a canned decline sends: none, or the busy texts.
std::string CannedDeclineText(UINT command);

// A request pane with the decline menu's answers: each sends its refusal
// through Decline (the reason typed into a sub-dialog checked as a field).
class BCDecliningPane : public BCRequestPane {
 public:
  using BCRequestPane::BCRequestPane;

 protected:
  virtual void Decline(const char* text, DWORD status) = 0;

  afx_msg void OnDeclineCanned(UINT id);
  afx_msg void OnAwayReply();
  afx_msg void OnDeclineWithReason();

  DECLARE_MESSAGE_MAP()
};
