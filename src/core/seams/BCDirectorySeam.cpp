#include "core/seams/BCDirectorySeam.h"

namespace {

BCDirectoryOps g_directoryOps;

}  // namespace

BCDirectoryOps InstallDirectoryOps(const BCDirectoryOps& ops) { return ReplaceTable(&g_directoryOps, ops); }
const BCDirectoryOps& DirectoryOps() { return g_directoryOps; }
