/*
 * Keeps the installed main-window table; installing another returns the one it replaces, ready for
 * restoring.
 */
#include "core/seams/BCMainWindowSeam.h"

#include <utility>

namespace {

BCMainWindowOps g_mainWindowOps;

}  // namespace

BCMainWindowOps InstallMainWindowOps(const BCMainWindowOps& ops) { return std::exchange(g_mainWindowOps, ops); }
const BCMainWindowOps& MainWindowOps() { return g_mainWindowOps; }
