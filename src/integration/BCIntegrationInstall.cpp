/*
 * Fills the tables of entries for the integration seam, the placement notifications and the
 * desktop, handing each over once it is filled, then installs the mail checker. Three fillers
 * share the seam's table, each adding its part.
 */
#include "integration/BCIntegrationInstall.h"

#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCIntegrationSeam.h"
#include "data/BCSeams.h"
#include "integration/BCBridgeEntries.h"
#include "integration/BCMailEntries.h"
#include "integration/BCNotifyEntries.h"
#include "integration/BCPop3Socket.h"

void InstallIntegration() {
  BCIntegrationSeamOps ops;
  FillBridgeEntries(ops);
  FillNotifyEntries(ops);
  FillMailEntries(ops);
  InstallIntegrationSeamOps(ops);

  BCIntegrationOps placement;
  FillPlacementEntries(placement);
  InstallIntegrationOps(placement);

  BCDesktopOps desktop;
  FillBridgeDesktopEntries(desktop);
  InstallDesktopOps(desktop);

  InstallMailChecker();
}
