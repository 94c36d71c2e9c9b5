/*
 * ReadXwd checks the dump's header against the file size, then uses the colour masks in it to
 * bring pixels to one layout, 0x00RRGGBB, held in Pixels. SavePng takes that same layout, wraps it
 * in a bitmap header and leaves the PNG encoding to the platform's painter.
 */
#pragma once
// Screen captures for the display tests: an X window dump (xwd, ZPixmap,
// 24 or 32 bits per pixel) read into pixels, and pixels saved as PNG.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/WinImages.h"

namespace displaytest {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, top row first
  std::uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

inline std::uint32_t Big32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Counts the zero bits below a mask: 0x00FF0000 gives 16. A mask of 0 gives 0 instead of looping
// for ever.
inline int Shift(std::uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

inline bool ReadXwd(const std::string& path, Pixels* out) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 100) return false;
  auto field = [&](int i) { return Big32(b.data() + 4 * i); };
  std::uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5), byteOrder = field(7),
                bpp = field(11), bytesPerLine = field(12), red = field(14), green = field(15), blue = field(16),
                ncolors = field(19);
  // Nothing is written to out until the checks pass. The limit on the sides also bounds the memory
  // taken for the pixels.
  if (field(1) != 7 || format != 2 || (bpp != 32 && bpp != 24) || width > 8192 || height > 8192) return false;
  // The pixels come after the header and a colour table of 12 bytes an entry.
  size_t start = headerSize + static_cast<size_t>(ncolors) * 12;
  if (start + static_cast<size_t>(bytesPerLine) * height > b.size()) return false;
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->rgb.assign(static_cast<size_t>(width) * height, 0);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = b.data() + start + static_cast<size_t>(y) * bytesPerLine + x * (bpp / 8);
      std::uint32_t v = 0;
      // Bytes 11 22 33 44 become 0x44332211 when byteOrder is 0, and 0x11223344 otherwise.
      for (std::uint32_t i = 0; i < bpp / 8; ++i)
        v |= std::uint32_t{p[i]} << (byteOrder == 0 ? 8 * i : 8 * (bpp / 8 - 1 - i));
      std::uint32_t r = (v & red) >> Shift(red), g = (v & green) >> Shift(green), bl = (v & blue) >> Shift(blue);
      out->rgb[static_cast<size_t>(y) * width + x] = (r << 16) | (g << 8) | bl;
    }
  return true;
}

// Through a 32-bit BMP in memory, which the painter reads.
inline bool SavePng(const Pixels& p, const std::string& path) {
  // 54 bytes are the 14 of the file header and the 40 of the info header; the pixels start right
  // behind them.
  std::vector<unsigned char> bmp(54 + p.rgb.size() * 4, 0);
  auto put = [&](size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, static_cast<std::uint32_t>(bmp.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(p.width), 4);
  // A negative height marks the rows as running downwards: 800 is stored as 0xFFFFFCE0.
  put(22, static_cast<std::uint32_t>(-p.height), 4);  // top row first
  put(26, 1, 2);
  put(28, 32, 2);
  // One copy is enough, because rows of four-byte pixels need no padding.
  std::memcpy(bmp.data() + 54, p.rgb.data(), p.rgb.size() * 4);
  HBITMAP bitmap = platform::CreateBitmapFromDib(bmp.data(), bmp.size(), true);
  if (!bitmap) return false;
  bool ok = platform::SaveBitmapPng(bitmap, path.c_str());
  DeleteObject(bitmap);
  return ok;
}

}  // namespace displaytest
