#include "messaging/BCMessagingInstall.h"

#include "messaging/BCHistoryInstall.h"
#include "messaging/BCIncomingInstall.h"
#include "messaging/BCRequestWindowsInstall.h"
#include "messaging/BCSendWindowsInstall.h"

BCMessagingOps InstallMessagingWindows() {
  BCMessagingOps ops;
  // The send windows: message, URL and contact list.
  FillSendWindows(&ops);
  // The incoming-event window, its panes, the notices and status texts.
  FillIncomingWindows(&ops);
  // The request windows and the owner's confirmation of a program.
  FillRequestWindows(&ops);
  // The history, its viewer and find dialog, the reminders, the announcements.
  FillHistoryWindows(&ops);
  return InstallMessagingOps(ops);
}
