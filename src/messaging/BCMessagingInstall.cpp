#include "messaging/BCMessagingInstall.h"

#include "messaging/BCIncomingInstall.h"
#include "messaging/BCSendWindowsInstall.h"

void InstallMessagingWindows() {
  // The send windows: message, URL and contact list.
  InstallSendWindows();
  // The incoming-event window, its panes, the notices and status texts.
  InstallIncomingWindows();
}
