/*
 * Keeps the installed confirmation callback and forwards questions to it.
 */
#include "core/BCExternalLaunch.h"

namespace {
BCExternalLaunchOps g_launchOps;
}  // namespace

BCExternalLaunchOps InstallExternalLaunchOps(const BCExternalLaunchOps& ops) {
  BCExternalLaunchOps previous = g_launchOps;
  g_launchOps = ops;
  // A null callback is replaced by the default that answers 0, so ConfirmExternalApp can call it
  // unchecked.
  if (!g_launchOps.ConfirmExternalApp) g_launchOps.ConfirmExternalApp = BCExternalLaunchOps().ConfirmExternalApp;
  return previous;
}

int ConfirmExternalApp(const BCExternalApp* app, const BCContact* contact) {
  return g_launchOps.ConfirmExternalApp(app, contact);
}
