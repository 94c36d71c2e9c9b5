#include "core/BCCoreStandIns.h"

#include <atomic>

#include "data/BCSeams.h"

namespace {
std::atomic<int> g_sessionConnected{0};
}

void SetSessionConnected(int connected) { g_sessionConnected = connected; }

void InstallCoreSeams() {
  BCCoreOps ops;
  ops.IsConnected = [] { return g_sessionConnected.load(); };
  InstallCoreOps(ops);
}
