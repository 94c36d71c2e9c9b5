// Reading BMP, ICO and CUR pictures with every size checked.
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/WinImages.h"

namespace platform {
namespace {

// Turns packed DIB bytes, taken from memory, a BMP file or an icon directory, into 32-bit pixels
// and wraps them as GDI objects. The public functions locate the info header and hand it to
// DecodeAt, which checks ranges with Reader::Has before reading them and fills a DibImage;
// BitmapOf or CreateIconFromIco then copies that image into a registered object. CreateDIBitmap
// first joins the caller's separate header and bits into one block that the same decoder accepts.
// Failure comes back as false or a null handle, with a reason only where the caller passed an
// error string.
constexpr long long kMaxPixels = 1LL << 24;  // 4096 x 4096

// A view of bytes it does not own. The U16, U32 and I32 readers do no checking, so a caller must
// have asked Has for the range first.
struct Reader {
  const std::uint8_t* data;
  size_t size;
  // Subtracting instead of adding keeps a huge offset or count from wrapping round. With size 10,
  // offset 8 and n 4 the test is 4 <= 2, so it fails.
  bool Has(size_t offset, size_t n) const { return offset <= size && n <= size - offset; }
  std::uint16_t U16(size_t o) const { return static_cast<std::uint16_t>(data[o] | (data[o + 1] << 8)); }
  // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
  // shift into the sign bit of an int.
  std::uint32_t U32(size_t o) const {
    return static_cast<std::uint32_t>(data[o]) | (static_cast<std::uint32_t>(data[o + 1]) << 8) |
           (static_cast<std::uint32_t>(data[o + 2]) << 16) | (static_cast<std::uint32_t>(data[o + 3]) << 24);
  }
  std::int32_t I32(size_t o) const { return static_cast<std::int32_t>(U32(o)); }
};

// Returns false so that a check can report and leave in one statement; a null error just drops the
// reason.
bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// Counts the zero bits below the mask's lowest set bit: 0xF800 gives 11. An empty mask gives 0
// instead of looping for ever.
int MaskShift(std::uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Scales a masked channel to 8 bits.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
  // An absent channel reads as 0; going on would divide by a maximum of zero.
  if (!mask) return 0;
  int shift = MaskShift(mask);
  std::uint32_t max = mask >> shift;
  // With mask 0x7C00 the shift is 10 and max is 31, so a stored 31 becomes 255 and a stored 16
  // becomes 16 * 255 / 31 = 131.
  return ((value & mask) >> shift) * 255 / max;
}

// Decodes the DIB whose info header starts at offset `info`; bitsOffset is
// where the pixels start (0: right after the colour table). heightDivisor
// is 2 for icons, whose height counts the mask too.
bool DecodeAt(const Reader& r, size_t info, size_t bitsOffset, int heightDivisor, DibImage* out,
              size_t* endOfBits, std::string* error) {
  if (!r.Has(info, 4)) return Fail(error, "truncated header");
  std::uint32_t headerSize = r.U32(info);
  long long width, height;
  int bitCount;
  std::uint32_t compression = BI_RGB, colorsUsed = 0;
  size_t entrySize = 4;
  // The 12-byte header has 16-bit dimensions and three-byte colour table entries, and no
  // compression or colour count, so those keep their defaults.
  if (headerSize == 12) {
    if (!r.Has(info, 12)) return Fail(error, "truncated header");
    width = r.U16(info + 4);
    height = static_cast<std::int16_t>(r.U16(info + 6));
    bitCount = r.U16(info + 10);
    entrySize = 3;
  } else if (headerSize >= 40 && headerSize <= 124) {
    // The whole header is checked at once. It is at least 40 bytes here, which covers the fields
    // read up to offset 36.
    if (!r.Has(info, headerSize)) return Fail(error, "truncated header");
    width = r.I32(info + 4);
    height = r.I32(info + 8);
    bitCount = r.U16(info + 14);
    compression = r.U32(info + 16);
    colorsUsed = r.U32(info + 32);
  } else {
    return Fail(error, "unknown header size");
  }
  // The sign of the height gives the row order, so it has to be read before the height is made
  // positive.
  bool bottomUp = height > 0;
  if (height < 0) height = -height;
  // An icon's 64 stands for 32 picture rows plus 32 mask rows. The size check comes after the
  // division, so a height that drops to 0 is refused.
  height /= heightDivisor;
  // Both factors come from at most 32 bits, so the 64-bit product cannot overflow. The limit also
  // bounds the later sizes: 2^24 pixels of four bytes are 64 MiB.
  if (width <= 0 || height <= 0 || width * height > kMaxPixels) return Fail(error, "bad picture size");
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return Fail(error, "unsupported bits per pixel");
  if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32)))
    return Fail(error, "unsupported compression");

  // Layouts used when the header brings no masks: 5-5-5 for 16 bits, 8-8-8 for 32 bits with the
  // top byte ignored.
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bitCount == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0x00FF00;
    masks[2] = 0x0000FF;
  }
  size_t tableOffset = info + headerSize;
  if (compression == BI_BITFIELDS) {
    // A 40-byte header is followed by its three masks; a larger one holds
    // them in its bytes 40-51, so it must have those bytes.
    size_t masksAt = info + 40;
    // Here the masks lie between header and colour table, so the table starts 12 bytes later. In a
    // larger header they are inside and nothing moves.
    if (headerSize == 40) tableOffset += 12;
    else if (headerSize < 52) return Fail(error, "header too short for its bit fields");
    if (!r.Has(masksAt, 12)) return Fail(error, "truncated bit fields");
    for (int i = 0; i < 3; ++i) masks[i] = r.U32(masksAt + 4 * i);
  }
  size_t tableCount = 0;
  if (bitCount <= 8) {
    size_t max = size_t{1} << bitCount;
    // A count of 0 means a full table, so 4 bits give 16 entries. A smaller count is accepted, and
    // pixels may then index past the table.
    tableCount = colorsUsed ? colorsUsed : max;
    if (tableCount > max) return Fail(error, "colour table larger than the bits allow");
  } else if (colorsUsed > 256) {
    return Fail(error, "colour table too large");
  } else {
    tableCount = colorsUsed;  // an optional table, skipped
  }
  if (!r.Has(tableOffset, tableCount * entrySize)) return Fail(error, "truncated colour table");
  // Emptied first so that a reused DibImage does not keep old entries. The pixel check is still to
  // come, so a failed decode can leave this table changed.
  out->colorTable.clear();
  if (bitCount <= 8)
    for (size_t i = 0; i < tableCount; ++i) {
      const std::uint8_t* e = r.data + tableOffset + i * entrySize;
      // Entries are stored blue, green, red. The fourth byte of a four-byte entry is dropped,
      // which lets both entry sizes share this line.
      out->colorTable.push_back(RGBQUAD{e[0], e[1], e[2], 0});
    }
  if (bitsOffset == 0) bitsOffset = tableOffset + tableCount * entrySize;
  // Rows are padded to whole 32-bit units. Five pixels of 24 bits are 120 bits, and (120 + 31) /
  // 32 * 4 gives 16 bytes, one of them padding.
  size_t stride = static_cast<size_t>((width * bitCount + 31) / 32 * 4);
  if (!r.Has(bitsOffset, stride * static_cast<size_t>(height))) return Fail(error, "pixel data shorter than the header claims");

  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->bitCount = bitCount;
  out->pixels.assign(static_cast<size_t>(width * height), 0);
  auto color = [&](size_t index) -> std::uint32_t {
    if (index >= out->colorTable.size()) return 0;  // an index past the table is black
    const RGBQUAD& q = out->colorTable[index];
    return (static_cast<std::uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
  };
  for (long long y = 0; y < height; ++y) {
    // Output rows run from the top. In a bottom-up picture of height 3, row 0 is therefore read
    // from stored row 2.
    const std::uint8_t* row = r.data + bitsOffset + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
    std::uint32_t* dst = out->pixels.data() + y * width;
    for (long long x = 0; x < width; ++x) {
      switch (bitCount) {
        // The leftmost pixel is the highest bit: x = 9 reads byte 1 shifted right by 6.
        case 1: dst[x] = color((row[x / 8] >> (7 - x % 8)) & 1); break;
        // An even x takes the high half of the byte, an odd x the low half.
        case 4: dst[x] = color((row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F); break;
        case 8: dst[x] = color(row[x]); break;
        case 16: {
          std::uint32_t v = static_cast<std::uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
          dst[x] = (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) | Channel(v, masks[2]);
          break;
        }
        case 24: dst[x] = (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x]; break;
        case 32: {
          std::uint32_t v = static_cast<std::uint32_t>(row[4 * x]) | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16) |
                            (static_cast<std::uint32_t>(row[4 * x + 3]) << 24);
          dst[x] = (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) | Channel(v, masks[2]);
          break;
        }
      }
    }
  }
  // For an icon this is where the AND mask begins, directly after the colour rows.
  if (endOfBits) *endOfBits = bitsOffset + stride * static_cast<size_t>(height);
  return true;
}

// The pixels are already resolved to colours. Source depth and table are kept beside them so that
// CreateBitmapPalette and BitmapSourceBits can answer later.
HBITMAP BitmapOf(const DibImage& image) {
  auto b = std::make_shared<gdi::Bitmap>();
  b->surface->width = image.width;
  b->surface->height = image.height;
  b->surface->pixels = image.pixels;
  b->sourceBits = image.bitCount;
  b->colorTable = image.colorTable;
  return reinterpret_cast<HBITMAP>(gdi::AddObject(b));
}

// A file that cannot be opened and an empty one both give an empty vector, which LoadBmpFile turns
// into a null handle.
std::vector<std::uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool DecodeDib(const void* data, size_t size, bool fileHeader, DibImage* out, std::string* error) {
  if (!data || !out) return Fail(error, "no data");
  Reader r{static_cast<const std::uint8_t*>(data), size};
  size_t info = 0, bits = 0;
  if (fileHeader) {
    if (!r.Has(0, 14) || r.data[0] != 'B' || r.data[1] != 'M') return Fail(error, "not a BMP file");
    bits = r.U32(10);
    info = 14;
    // An offset of 0 is refused here, so the 0 that DecodeAt takes as "after the table" comes only
    // from callers without a file header.
    if (bits < 14 || bits >= size) return Fail(error, "pixel offset outside the file");
  }
  return DecodeAt(r, info, bits, 1, out, nullptr, error);
}

HBITMAP CreateBitmapFromDib(const void* data, size_t size, bool fileHeader) {
  DibImage image;
  if (!DecodeDib(data, size, fileHeader, &image, nullptr)) return nullptr;
  return BitmapOf(image);
}

HBITMAP LoadBmpFile(const char* path) {
  if (!path) return nullptr;
  std::vector<std::uint8_t> bytes = ReadFile(path);
  return bytes.empty() ? nullptr : CreateBitmapFromDib(bytes.data(), bytes.size(), true);
}

HPALETTE CreateBitmapPalette(HBITMAP bitmap) {
  auto b = gdi::FindBitmap(bitmap);
  // Only sources of up to 8 bits with a table have a palette to give; an unknown handle also
  // yields null.
  if (!b || b->sourceBits > 8 || b->colorTable.empty()) return nullptr;
  auto p = std::make_shared<gdi::Palette>();
  for (const RGBQUAD& q : b->colorTable) p->entries.push_back(PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
  return reinterpret_cast<HPALETTE>(gdi::AddObject(p));
}

int BitmapSourceBits(HBITMAP bitmap) {
  auto b = gdi::FindBitmap(bitmap);
  return b ? b->sourceBits : 0;
}

HICON CreateIconFromIco(const void* data, size_t size, int cx, int cy) {
  Reader r{static_cast<const std::uint8_t*>(data), size};
  // Building the Reader does not touch the data, so testing for null afterwards is early enough.
  // Type 1 is an icon, type 2 a cursor.
  if (!data || !r.Has(0, 6) || r.U16(0) != 0 || (r.U16(2) != 1 && r.U16(2) != 2)) return nullptr;
  bool cursor = r.U16(2) == 2;
  int count = r.U16(4);
  if (count == 0 || !r.Has(6, static_cast<size_t>(count) * 16)) return nullptr;
  int best = 0;
  long bestDistance = -1;
  // When both wanted sizes are 0 the loop does not run and the first entry is taken.
  for (int i = 0; i < count && (cx || cy); ++i) {
    // The directory stores each side in one byte, where 0 means 256.
    int w = r.data[6 + 16 * i] ? r.data[6 + 16 * i] : 256, h = r.data[7 + 16 * i] ? r.data[7 + 16 * i] : 256;
    long d = std::labs(w - cx) + std::labs(h - cy);
    // The strict comparison keeps the earlier entry on a tie: for a wanted 32 x 32, entries of 16
    // and 48 are both at distance 32, and the first listed wins.
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  size_t entry = 6 + 16 * static_cast<size_t>(best);
  std::uint32_t length = r.U32(entry + 8), offset = r.U32(entry + 12);
  if (!r.Has(offset, length)) return nullptr;
  // The nested Reader ends with this entry's bytes, so offsets count from the image's own header
  // and a wrong size cannot run into the next image.
  Reader image{r.data + offset, length};
  DibImage color;
  size_t end = 0;
  if (!DecodeAt(image, 0, 0, 2, &color, &end, nullptr)) return nullptr;
  auto icon = std::make_shared<gdi::Icon>();
  icon->isIcon = !cursor;
  if (cursor) {
    icon->hotX = r.U16(entry + 4);
    icon->hotY = r.U16(entry + 6);
  }
  icon->color.width = color.width;
  icon->color.height = color.height;
  icon->color.pixels = color.pixels;
  // False means opaque, so a picture whose mask is absent or cut short stays fully opaque here.
  icon->mask.assign(color.pixels.size(), false);
  // The AND mask: 1 bit per pixel, bottom row first. A 32-bit image may
  // come without one and use its alpha; then opaque is what is not black.
  size_t stride = static_cast<size_t>((color.width + 31) / 32 * 4);
  if (image.Has(end, stride * static_cast<size_t>(color.height))) {
    for (int y = 0; y < color.height; ++y) {
      const std::uint8_t* row = image.data + end + stride * static_cast<size_t>(color.height - 1 - y);
      for (int x = 0; x < color.width; ++x)
        icon->mask[static_cast<size_t>(y) * color.width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
  }
  return gdi::AddIcon(icon);
}

}  // namespace platform

using namespace platform;

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT) {
  if (!header) return nullptr;
  // Without initial bits only a blank bitmap of the header's size is made, under the same pixel
  // limit as the decoder's.
  if (!(init & CBM_INIT) || !bits || !info) {
    long long w = header->biWidth, h = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
    if (w <= 0 || h <= 0 || w * h > kMaxPixels) return nullptr;
    return gdi::CreateBitmapObject(static_cast<int>(w), static_cast<int>(h), false);
  }
  // The caller's own header, table and bits: put them together and decode.
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < 40 || h.biSize > 124 || h.biWidth <= 0 || h.biHeight == 0) return nullptr;
  long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  // Checked before any size is computed, because the stride and buffer sizes below rely on these
  // bounds.
  if (h.biWidth * height > kMaxPixels || h.biBitCount == 0 || h.biBitCount > 32) return nullptr;
  size_t table = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0;
  if (table > 256) return nullptr;
  // The three masks take 3 * 4 = 12 bytes right behind a 40-byte header, where DecodeAt looks for
  // them.
  if (h.biCompression == BI_BITFIELDS && h.biSize == 40) table = 3;
  size_t headerBytes = h.biSize + table * 4;
  size_t stride = static_cast<size_t>((h.biWidth * h.biBitCount + 31) / 32 * 4);
  // Header, table and rows lie back to back, matching the decoder's default pixel position. No
  // lengths are passed in, so the caller must supply as many bytes as its header implies.
  std::vector<std::uint8_t> packed(headerBytes + stride * static_cast<size_t>(height));
  std::memcpy(packed.data(), info, headerBytes);
  std::memcpy(packed.data() + headerBytes, bits, packed.size() - headerBytes);
  return CreateBitmapFromDib(packed.data(), packed.size(), false);
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT, UINT scanLines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  HBITMAP b = CreateDIBitmap(dc, info ? &info->bmiHeader : nullptr, CBM_INIT, bits, info, usage);
  if (!b) return 0;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP old = SelectObject(mem, b);
  BitBlt(dc, x, y, static_cast<int>(width), static_cast<int>(height), mem, srcX, srcY, SRCCOPY);
  // The old bitmap goes back first, so the temporary one is no longer selected when it is deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(b);
  return static_cast<int>(scanLines);
}
