/*
 * Keeps the floating window table and forwards to it; the previous table comes back from an
 * installation and can be put back later.
 */
#include "core/seams/BCFloatingSeam.h"

#include <utility>

namespace {

BCFloatingOps g_floatingOps;

}  // namespace

BCFloatingOps InstallFloatingOps(const BCFloatingOps& ops) { return std::exchange(g_floatingOps, ops); }
const BCFloatingOps& FloatingOps() { return g_floatingOps; }

CWnd* OpenFloatingWindow(BCContact* user, int icon, int x, int y, CWnd* parent) {
  return g_floatingOps.OpenFloatingWindow(user, icon, x, y, parent);
}
