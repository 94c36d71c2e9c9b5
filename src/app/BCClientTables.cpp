/*
 * Runs a fixed list of install functions, one per subsystem, that fill the tables the core calls
 * through. InstallClientTables goes through the same array that ClientTableInstalls exposes, so a
 * new entry reaches both.
 */
#include "app/BCClientTables.h"

#include "app/BCDesktopBrowser.h"
#include "core/BCCoreSeams.h"
#include "integration/BCIntegrationInstall.h"
#include "messaging/BCMessagingInstall.h"
#include "ui/BCFloatingWnd.h"
#include "ui/BCPopupMenus.h"
#include "ui/BCUiMakers.h"

namespace {

// The main window installs its own table when it is made.
constexpr BCClientInstall kInstalls[] = {
    InstallCoreSeams,
    [] { InstallUiDialogs(); },
    InstallFloatingWindows,
    InstallPopupMenus,
    [] { InstallMessagingWindows(); },
    InstallDesktopBrowser,
    InstallIntegration,
};

}  // namespace

// The span views a static constant array, so it stays valid for the whole run.
std::span<const BCClientInstall> ClientTableInstalls() { return kInstalls; }

void InstallClientTables() {
  for (BCClientInstall install : kInstalls) install();
}
