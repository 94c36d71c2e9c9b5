#include "core/seams/BCAccountSeam.h"

namespace {

BCAccountOps g_accountOps;

}  // namespace

BCAccountOps InstallAccountOps(const BCAccountOps& ops) { return ReplaceTable(&g_accountOps, ops); }
const BCAccountOps& AccountOps() { return g_accountOps; }
