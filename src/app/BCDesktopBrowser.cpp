/*
 * Fills the core's desktop operations with two functions built on xdg-open, one telling whether it
 * is on the path and one opening an address.
 */
#include "app/BCDesktopBrowser.h"

#include <string>

#include "core/seams/BCDesktopSeam.h"
#include "platform/shell/ShellOpen.h"

namespace {

int HasDesktopOpener() { return platform::FindOnPath("xdg-open").empty() ? 0 : 1; }

int OpenWithDesktopOpener(const char* url) {
  if (!url) return 0;
  // A refused address comes back empty and yields 0 without starting the opener.
  const std::string checked = platform::CheckedAddress(url, platform::AddressSource::Network);
  return !checked.empty() && platform::OpenWithDesktop(checked) ? 1 : 0;
}

}  // namespace

void InstallDesktopBrowser() {
  BCDesktopOps ops;
  ops.HasBrowser = HasDesktopOpener;
  ops.OpenUrl = OpenWithDesktopOpener;
  InstallDesktopOps(ops);
}
