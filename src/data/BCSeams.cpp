/*
 * Holds the two installed operation tables and forwards each call through its entry. Installing
 * swaps a whole table and hands back the old one, so a caller can put it back later.
 */
#include "data/BCSeams.h"

#include <utility>

namespace {
BCCoreOps g_coreOps;
BCIntegrationOps g_integrationOps;

template <class Ops>
Ops Replace(Ops& installed, const Ops& ops) {
  return std::exchange(installed, ops);
}
}  // namespace

BCCoreOps InstallCoreOps(const BCCoreOps& ops) { return Replace(g_coreOps, ops); }
BCIntegrationOps InstallIntegrationOps(const BCIntegrationOps& ops) { return Replace(g_integrationOps, ops); }

int IsConnected() { return g_coreOps.IsConnected(); }
void ZELDDENotify_OnlinePlacement_Change() { g_integrationOps.ZELDDENotify_OnlinePlacement_Change(); }
void MsgAPINotify_OnlinePlacement_Change() { g_integrationOps.MsgAPINotify_OnlinePlacement_Change(); }
