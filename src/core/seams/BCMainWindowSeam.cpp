#include "core/seams/BCMainWindowSeam.h"

namespace {

BCMainWindowOps g_mainWindowOps;

}  // namespace

BCMainWindowOps InstallMainWindowOps(const BCMainWindowOps& ops) { return ReplaceTable(&g_mainWindowOps, ops); }
const BCMainWindowOps& MainWindowOps() { return g_mainWindowOps; }
