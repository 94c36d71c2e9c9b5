/*
 * Keeps the browser table and forwards to it without a null check, so an installed table must fill
 * both functions.
 */
#include "core/seams/BCDesktopSeam.h"

#include <utility>

namespace {

BCDesktopOps g_desktopOps;

}  // namespace

BCDesktopOps InstallDesktopOps(const BCDesktopOps& ops) { return std::exchange(g_desktopOps, ops); }
const BCDesktopOps& DesktopOps() { return g_desktopOps; }

int HasBrowser() { return g_desktopOps.HasBrowser(); }
int OpenUrl(const char* url) { return g_desktopOps.OpenUrl(url); }
