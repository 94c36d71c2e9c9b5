#pragma once
// The desktop's seam: the user's web browser. Installed whole by the
// browser bridge, InstallIntegration (integration/BCIntegrationInstall.h).
#include "core/seams/BCSeamTable.h"

struct BCDesktopOps {
  // Whether a web browser is registered (the web buttons are enabled only
  // then; the help topics open in it). Least form: no browser.
  int (*HasBrowser)() = [] { return 0; };
  // Opens the address in the user's browser: above 0 when it did. Least
  // form: no browser, not opened (a line on standard error), 0, so the
  // window that asked says the browser could not be started.
  int (*OpenUrl)(const char* url) = [](const char* url) {
    return least::Say(0, "%s not opened: no browser", least::Text(url));
  };
};

BCDesktopOps InstallDesktopOps(const BCDesktopOps& ops);
const BCDesktopOps& DesktopOps();

int HasBrowser();
int OpenUrl(const char* url);
