#pragma once
// The tray icon's picture as the desktop's watcher takes it: pixels at the
// icon's own size and at the sizes panels draw, and the same pictures as an
// icon theme of the thread's own, so that a panel that looks icons up by
// name shows the current picture too.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/WinTypes.h"

namespace platform::tray {

// The sizes offered beside the icon's own.
inline constexpr int kPanelSizes[] = {16, 22, 32, 48};

struct Pixmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> argb;  // network byte order, as the watcher takes it
};

// The icon at its own size first, then at each panel size it does not have
// (averaged down, repeated up); nothing for an unknown handle.
std::vector<Pixmap> PixmapsOf(HICON handle);

// PNG files of the pictures in <folder>/hicolor/<n>x<n>/apps/<name>.png, in
// a folder of the calling thread's under $XDG_RUNTIME_DIR (no names without
// it). A picture's name follows its pixels, so that a changed picture has a
// new name and a panel's cache never shows an old one.
class IconFiles {
 public:
  ~IconFiles();
  // The name for the pictures (written when new), or "" when they cannot be
  // written. Names not in keep are removed once there are many.
  std::string Name(const std::vector<Pixmap>& pixmaps, const std::set<std::string>& keep);
  // The folder to look the names up in ("" before the first name).
  const std::string& ThemePath() const { return m_folder; }
  // Removes every file and the folder.
  void Clear();

 private:
  void Remove(const std::string& name);

  std::string m_folder;
  std::set<std::string> m_written;
};

}  // namespace platform::tray
