/*
 * Keeps the one table of directory makers; DirectoryOps() refers to it live, so a later
 * installation shows through.
 */
#include "core/seams/BCDirectorySeam.h"

#include <utility>

namespace {

BCDirectoryOps g_directoryOps;

}  // namespace

BCDirectoryOps InstallDirectoryOps(const BCDirectoryOps& ops) { return std::exchange(g_directoryOps, ops); }
const BCDirectoryOps& DirectoryOps() { return g_directoryOps; }
