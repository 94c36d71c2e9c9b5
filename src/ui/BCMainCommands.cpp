#include "ui/BCMainCommands.h"

#include "core/BCEventQueues.h"
#include "core/BCLaunchers.h"
#include "core/BCLoginFlow.h"
#include "core/BCNotify.h"
#include "core/BCPresence.h"
#include "ui/BCMainWnd.h"
#include "ui/BCTrayIcon.h"

namespace {

// The tray icon's double click: the oldest waiting event, else on-line
// while off-line and shown, else the next contact with an unread event.
void OnTrayDoubleClick(BCMainWnd& wnd) {
  if (HasUnreadEvents() && OpenOldestEvent()) return;
  if (wnd.IsWindowVisible() && !IsOnlineOrConnecting()) {
    GoOnline(&wnd, 1, 0);
    return;
  }
  if (ShowNextUnreadContact()) wnd.BringToFront();
}

// A second start of the program handed over its "RUN".
void OnShowRunning(BCMainWnd& wnd) {
  ShowAlreadyRunningNote();
  wnd.ShowWindow(SW_SHOW);
}

}  // namespace

bool RunMainCommand(BCMainWnd& wnd, UINT command) {
  switch (command) {
    case kTrayDoubleClickCommand: OnTrayDoubleClick(wnd); return true;
    case kShowRunningCommand: OnShowRunning(wnd); return true;
    default: return false;
  }
}

bool RunParticipantCommand(BCMainRelayWnd&, UINT) { return false; }
