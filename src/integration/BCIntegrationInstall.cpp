#include "integration/BCIntegrationInstall.h"

#include "core/seams/BCIntegrationSeam.h"
#include "integration/BCMailEntries.h"
#include "integration/BCPop3Socket.h"

void InstallIntegration() {
  BCIntegrationSeamOps ops;
  FillMailEntries(ops);
  InstallIntegrationSeamOps(ops);
  InstallMailChecker();
}
