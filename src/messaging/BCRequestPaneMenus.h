#pragma once
// What the three request panes share: their popup menus shown under a
// button (centred on it, above it when the menu would reach the bottom of
// the screen) with the button shown pressed meanwhile, and the decline
// menu's reasons.
#include <string>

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
