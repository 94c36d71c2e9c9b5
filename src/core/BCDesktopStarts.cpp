#include "core/BCDesktopStarts.h"

#include <cstdint>

#include "core/seams/BCDesktopSeam.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/shell/ShellHelp.h"
#include "platform/shell/WinShell.h"

namespace {

// A kept address is at most a path's length.
constexpr int kAddressSize = 260;

}  // namespace

int ReadBookmarkValue(char* buffer, int size, const char* name) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!name) return 0;
  return RegReadStringAt(HKEY_CURRENT_USER, kProductKey, "Bookmarks", name, buffer, size);
}

int OpenHelpTopic(const char* topic) {
  char address[kAddressSize];
  if (HasBrowser() && ReadBookmarkValue(address, sizeof address, topic) && address[0])
    return OpenUrl(address) > 0 ? 1 : 0;
  return platform::OpenHelpPage() ? 1 : 0;
}

int StartAgentProgram(const char* path) {
  if (!path || !*path) return 0;
  HINSTANCE answer = ShellExecute(nullptr, nullptr, path, "", "", SW_SHOWNORMAL);
  return static_cast<int>(reinterpret_cast<std::intptr_t>(answer));
}
