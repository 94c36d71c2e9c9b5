#include "app/BCClientTables.h"

#include "app/BCDesktopBrowser.h"

#include "core/BCCoreSeams.h"
#include "messaging/BCMessagingInstall.h"
#include "ui/BCAppDialogsInstall.h"
#include "ui/BCFloatingWnd.h"
#include "ui/BCPopupMenus.h"
#include "ui/BCSmallDialogs.h"
#include "ui/BCUiMakers.h"

void InstallClientTables() {
  InstallCoreSeams();
  InstallUiMakers();
  InstallSmallDialogOps();
  InstallAppDialogs();
  InstallFloatingWindows();
  InstallPopupMenus();
  InstallMessagingWindows();
  InstallDesktopBrowser();
}
