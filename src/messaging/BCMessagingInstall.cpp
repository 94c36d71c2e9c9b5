#include "messaging/BCMessagingInstall.h"

#include "messaging/BCSendWindowsInstall.h"

void InstallMessagingWindows() {
  // The send windows: message, URL and contact list.
  InstallSendWindows();
}
