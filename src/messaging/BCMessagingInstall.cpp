#include "messaging/BCMessagingInstall.h"

void InstallMessagingWindows() {}
