#include "integration/BCIntegrationInstall.h"

#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCIntegrationSeam.h"
#include "integration/BCBridgeEntries.h"

void InstallIntegration() {
  BCIntegrationSeamOps ops;
  FillBridgeEntries(ops);
  InstallIntegrationSeamOps(ops);

  BCDesktopOps desktop;
  FillBridgeDesktopEntries(desktop);
  InstallDesktopOps(desktop);
}
