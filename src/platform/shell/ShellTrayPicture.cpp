/*
 * Turns an icon handle into pictures for the bus and into PNG files in an icon theme folder. The
 * picture is copied once and scaled from that copy to each size. The file name comes from the
 * pixels, so a picture that returns, as in flashing, is found in the set of written names and not
 * written again. The folder belongs to one process and thread and lasts until Clear or the
 * destructor.
 */
#include "platform/shell/ShellTrayPicture.h"

#include <png.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/gdi/GdiObjects.h"

namespace platform::tray {
namespace {

// More pictures than a status and its flashing need; beyond it, the names
// no icon shows are removed.
constexpr std::size_t kKeptNames = 32;

struct Source {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // host order, straight alpha
};

Source SourceOf(const gdi::Icon& picture) {
  const gdi::Surface& color = picture.color;
  Source s;
  s.width = color.width;
  s.height = color.height;
  for (int y = 0; y < color.height; ++y)
    for (int x = 0; x < color.width; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(color.width) + static_cast<std::size_t>(x);
      // A pixel is either fully clear or fully opaque; one beyond the end of the mask counts as
      // opaque.
      bool clear = i < picture.mask.size() && picture.mask[i];
      s.argb.push_back(clear ? 0u : 0xFF000000u | (color.At(x, y) & 0xFFFFFFu));
    }
  return s;
}

// The average of the source pixels under each pixel of the new size (at
// least one), weighted by their opacity.
Pixmap Scaled(const Source& s, int width, int height) {
  Pixmap out;
  out.width = width;
  out.height = height;
  out.argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int ty = 0; ty < height; ++ty) {
    // From 32 rows to 22, target row 2 covers source rows 2 and 3 (64/22 = 2, 96/22 = 4). From 16
    // to 48, row 0 would cover none, so the end is raised to give it one; this also keeps n above
    // zero below.
    int y0 = ty * s.height / height, y1 = std::max(y0 + 1, (ty + 1) * s.height / height);
    for (int tx = 0; tx < width; ++tx) {
      int x0 = tx * s.width / width, x1 = std::max(x0 + 1, (tx + 1) * s.width / width);
      std::uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          std::uint32_t p = s.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)];
          std::uint32_t alpha = p >> 24;
          a += alpha;
          r += alpha * ((p >> 16) & 0xFF);
          g += alpha * ((p >> 8) & 0xFF);
          b += alpha * (p & 0xFF);
          ++n;
        }
      // Bytes go out as A, R, G, B whatever the host order. An opaque red pixel averaged with a
      // clear one gives alpha 127 and red still 255, so edges do not darken.
      out.argb.push_back(static_cast<std::uint8_t>(a / n));
      out.argb.push_back(static_cast<std::uint8_t>(a ? r / a : 0));
      out.argb.push_back(static_cast<std::uint8_t>(a ? g / a : 0));
      out.argb.push_back(static_cast<std::uint8_t>(a ? b / a : 0));
    }
  }
  return out;
}

bool IsPanelSize(const Pixmap& p) {
  return p.width == p.height && std::find(std::begin(kPanelSizes), std::end(kPanelSizes), p.width) != std::end(kPanelSizes);
}

std::string SizeFolder(int size) { return std::to_string(size) + "x" + std::to_string(size); }

std::string NameOf(const std::vector<Pixmap>& pixmaps) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  auto mix = [&hash](std::uint8_t byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (const Pixmap& p : pixmaps) {
    // The dimensions are hashed too, so equal bytes in another shape get another name.
    for (int v : {p.width, p.height})
      for (int shift = 0; shift < 32; shift += 8) mix(static_cast<std::uint8_t>(v >> shift));
    for (std::uint8_t byte : p.argb) mix(byte);
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return "zel-tray-" + std::to_string(getpid()) + "-" + hex;
}

bool WritePng(const Pixmap& p, const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.width);
  image.height = static_cast<png_uint_32>(p.height);
  image.format = PNG_FORMAT_ARGB;
  // Written under another name and then renamed, so that a desktop reading the folder does not
  // meet a half-written picture.
  std::string partial = path + ".part";
  bool ok = png_image_write_to_file(&image, partial.c_str(), 0, p.argb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  std::error_code error;
  if (ok) std::filesystem::rename(partial, path, error);
  if (!ok || error) std::filesystem::remove(partial, error);
  return ok && !error;
}

}  // namespace

std::vector<Pixmap> PixmapsOf(HICON handle) {
  std::shared_ptr<gdi::Icon> picture = gdi::FindIcon(handle);
  if (!picture || picture->color.width <= 0 || picture->color.height <= 0) return {};
  Source source = SourceOf(*picture);
  std::vector<Pixmap> out{Scaled(source, source.width, source.height)};
  for (int size : kPanelSizes)
    if (size != source.width || size != source.height) out.push_back(Scaled(source, size, size));
  return out;
}

IconFiles::~IconFiles() { Clear(); }

std::string IconFiles::Name(const std::vector<Pixmap>& pixmaps, const std::set<std::string>& keep) {
  // An empty name means there is no file to show; the icon then offers only its pixmaps.
  if (pixmaps.empty()) return "";
  if (m_folder.empty()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return "";
    m_folder = std::string(runtime) + "/zel-tray-" + std::to_string(getpid()) + "-" +
               std::to_string(static_cast<long>(syscall(SYS_gettid)));
  }
  std::string name = NameOf(pixmaps);
  if (m_written.count(name)) return name;
  std::error_code error;
  for (const Pixmap& p : pixmaps) {
    // The picture's own size has no theme folder unless it is also a panel size.
    if (!IsPanelSize(p)) continue;
    std::string folder = m_folder + "/hicolor/" + SizeFolder(p.width) + "/apps";
    std::filesystem::create_directories(folder, error);
    if (error || !WritePng(p, folder + "/" + name + ".png")) {
      // Takes away the sizes already written, so that no name is left with only some of them.
      Remove(name);
      return "";
    }
  }
  m_written.insert(name);
  // The new name and those in keep stay even above the limit.
  if (m_written.size() > kKeptNames) {
    // A copy is walked because Remove erases from the set itself.
    std::set<std::string> old = m_written;
    for (const std::string& n : old)
      if (n != name && !keep.count(n)) Remove(n);
  }
  return name;
}

void IconFiles::Remove(const std::string& name) {
  std::error_code error;
  for (int size : kPanelSizes)
    std::filesystem::remove(m_folder + "/hicolor/" + SizeFolder(size) + "/apps/" + name + ".png", error);
  m_written.erase(name);
}

void IconFiles::Clear() {
  if (m_folder.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(m_folder, error);
  m_written.clear();
  // The next Name call chooses the folder afresh.
  m_folder.clear();
}

}  // namespace platform::tray
