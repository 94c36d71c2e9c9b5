// PNG snapshots through libpng.
#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/WinImages.h"

namespace platform {
namespace {

// Always returns false, so a caller can store the reason and leave in one return statement; error
// may be null.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Closes the file on every way out of WriteRgb, including the return after a libpng error.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

bool WriteRgb(const gdi::Surface& s, const RECT& rect, const char* path, std::string* error) {
  // Rows are read straight from surface memory below, so the rectangle has to lie inside the
  // surface. On a 40 by 30 surface, {-10, 0, 50, 20} becomes a 40 by 20 picture. The empty case
  // returns before fopen, which would truncate an existing file.
  RECT r = gdi::Intersect(rect, RECT{0, 0, s.width, s.height});
  if (gdi::Empty(r)) return Fail(error, "nothing to write");
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wb"));
  if (!file) return Fail(error, std::string("cannot write ") + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null info stands for either allocation failing, so one branch cleans up both cases.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return Fail(error, "out of memory");
  }
  int width = r.right - r.left, height = r.bottom - r.top;
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  // libpng reports errors by jumping back here. The row buffer is built before this point so that
  // the jump skips no destructor and the return below frees it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Fail(error, "PNG encoding failed");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = r.top; y < r.bottom; ++y) {
    const std::uint32_t* src = s.Row(y) + r.left;
    for (int x = 0; x < width; ++x) {
      // Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x123456 is written
      // as 0x12, 0x34, 0x56. The top byte is dropped.
      row[3 * x] = static_cast<png_byte>(src[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool SaveBitmapPng(HBITMAP bitmap, const char* path, std::string* error) {
  auto b = gdi::FindBitmap(bitmap);
  if (!b || !path) return Fail(error, "no bitmap");
  return WriteRgb(*b->surface, RECT{0, 0, b->surface->width, b->surface->height}, path, error);
}

// The rectangle is in logical coordinates; Device moves it to the surface by the DC's origins. The
// DC's clip is not applied, only the surface bounds.
bool SaveDCPng(HDC dc, const RECT& rect, const char* path, std::string* error) {
  auto d = gdi::FindDC(dc);
  if (!d || !d->Target() || !path) return Fail(error, "no surface");
  return WriteRgb(*d->Target(), d->Device(rect), path, error);
}

bool ReadPng(const char* path, DibImage* out, std::string* error) {
  if (!path || !out) return Fail(error, "no file");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return Fail(error, image.message);
  image.format = PNG_FORMAT_RGB;
  // Checked before the pixel buffer is allocated, in 64 bits so the product cannot overflow. 4096
  // by 4096 just passes. Leaving here skips png_image_finish_read, so the read state must be freed
  // by hand.
  if (static_cast<long long>(image.width) * image.height > (1LL << 24)) {
    png_image_free(&image);
    return Fail(error, "picture too large");
  }
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return Fail(error, image.message);
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->bitCount = 24;
  out->colorTable.clear();
  out->pixels.resize(static_cast<size_t>(out->width) * out->height);
  // Packs in the order WriteRgb unpacks, leaving the top byte zero.
  for (size_t i = 0; i < out->pixels.size(); ++i)
    out->pixels[i] = (static_cast<std::uint32_t>(rgb[3 * i]) << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
  return true;
}

}  // namespace platform
