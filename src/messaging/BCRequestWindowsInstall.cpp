#include "messaging/BCRequestWindowsInstall.h"

#include "core/seams/BCMessagingSeam.h"
#include "messaging/BCExternalConfirm.h"

void FillRequestWindows(BCMessagingOps* ops) { ops->ConfirmExternalApp = &ConfirmExternalAppWindow; }
