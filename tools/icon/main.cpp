// zel-icon-png ICO SIZE PNG: writes the program's icon as a SIZE x SIZE PNG
// with transparency, for the desktop's icon theme. The picture is the icon
// image nearest SIZE, scaled by the nearest pixel; its mask gives the alpha.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "zel-icon-png: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: zel-icon-png ICO SIZE PNG");
  const int size = std::atoi(argv[2]);
  if (size < 16 || size > 512) return Fail("a size from 16 to 512");
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  HICON icon = platform::CreateIconFromIco(bytes.data(), bytes.size(), size, size);
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info) || !info.hbmColor || !info.hbmMask)
    return Fail(std::string(argv[1]) + ": no icon");
  BITMAP shape{};
  GetObject(info.hbmColor, sizeof shape, &shape);
  if (shape.bmWidth <= 0 || shape.bmHeight <= 0) return Fail("an empty icon");
  HDC color = CreateCompatibleDC(nullptr);
  HDC mask = CreateCompatibleDC(nullptr);
  SelectObject(color, info.hbmColor);
  SelectObject(mask, info.hbmMask);
  std::vector<png_byte> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int sx = x * shape.bmWidth / size, sy = y * shape.bmHeight / size;
      const COLORREF c = GetPixel(color, sx, sy);
      png_byte* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = GetRValue(c);
      p[1] = GetGValue(c);
      p[2] = GetBValue(c);
      p[3] = (GetPixel(mask, sx, sy) & 0xFFFFFF) != 0 ? 0 : 255;  // a set mask bit lets the screen through
    }
  }
  DeleteDC(color);
  DeleteDC(mask);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, argv[3], 0, rgba.data(), 0, nullptr))
    return Fail(argv[3] + std::string(": ") + image.message);
  return 0;
}
