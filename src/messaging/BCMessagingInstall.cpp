#include "messaging/BCMessagingInstall.h"

#include "messaging/BCIncomingInstall.h"

void InstallMessagingWindows() {
  // The incoming-event window, its panes, the notices and status texts.
  InstallIncomingWindows();
}
