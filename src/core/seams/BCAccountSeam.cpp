/*
 * Keeps the one table of account makers; installing swaps it whole and returns the previous one.
 */
#include "core/seams/BCAccountSeam.h"

#include <utility>

namespace {

BCAccountOps g_accountOps;

}  // namespace

BCAccountOps InstallAccountOps(const BCAccountOps& ops) { return std::exchange(g_accountOps, ops); }
const BCAccountOps& AccountOps() { return g_accountOps; }
