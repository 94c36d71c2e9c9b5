#include "core/BCCoreSeams.h"

#include "core/BCLoginFlow.h"
#include "data/BCSeams.h"

void InstallCoreSeams() {
  BCCoreOps ops;
  ops.IsConnected = [] { return SessionIsConnected(); };
  InstallCoreOps(ops);
}
