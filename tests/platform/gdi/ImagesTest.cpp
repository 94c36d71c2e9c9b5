/*
 * Checks the decoding of bitmaps and icons and the PNG round trip, on pictures built in memory.
 * MakeBmp writes a well-formed BMP; the refusal tests overwrite one of its fields or cut off its
 * end, and MakeIco wraps one into an icon. ExpectedColor repeats MakeBmp's pixel formula for the
 * comparison, so the two must change together. Decoded pixels are 0xRRGGBB, while a COLORREF has
 * red in its low byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/WinImages.h"

namespace {

// Stores the low 16 bits low byte first, whatever the host's order: 0x1234 becomes 0x34, 0x12. The
// vector must already reach past at + 1, as nothing here grows it.
void Put16(std::vector<BYTE>& v, size_t at, unsigned x) {
  v[at] = x & 0xFF;
  v[at + 1] = (x >> 8) & 0xFF;
}
void Put32(std::vector<BYTE>& v, size_t at, unsigned long x) {
  for (int i = 0; i < 4; ++i) v[at + i] = (x >> (8 * i)) & 0xFF;
}

// A BMP file of w x h at the given depth whose pixel (x, y) is index or
// colour f(x, y); palettes hold grey ramps.
std::vector<BYTE> MakeBmp(int w, int h, int bits, bool fileHeader = true) {
  int colors = bits <= 8 ? 1 << bits : 0;
  // Rows are padded to a multiple of four bytes: 7 pixels take 4 bytes at 4 bits, 8 at 8 bits and
  // 24 at 24 bits.
  size_t stride = static_cast<size_t>((w * bits + 31) / 32 * 4);
  size_t head = fileHeader ? 14 : 0;
  // The pixels follow the headers and the colour table: at 8 bits with a file header that is 14 +
  // 40 + 1024 = 1078.
  size_t offset = head + 40 + static_cast<size_t>(colors) * 4;
  std::vector<BYTE> v(offset + stride * h, 0);
  if (fileHeader) {
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 2, v.size());
    Put32(v, 10, offset);
  }
  // The fields not written below stay zero, which means no compression and, for the colours used,
  // a full table of 2^bits entries.
  Put32(v, head, 40);
  Put32(v, head + 4, w);
  Put32(v, head + 8, h);
  Put16(v, head + 12, 1);
  Put16(v, head + 14, bits);
  for (int i = 0; i < colors; ++i) {
    BYTE g = static_cast<BYTE>(i * 255 / (colors - 1));
    // An entry is stored as blue, green, red and a spare byte. Green runs against the other two,
    // so that mixing it up with one of them shows: entry 1 of 16 has g = 17 and green 238.
    v[head + 40 + 4 * i] = g;
    v[head + 41 + 4 * i] = static_cast<BYTE>(255 - g);
    v[head + 42 + 4 * i] = g;
  }
  for (int y = 0; y < h; ++y) {
    BYTE* row = v.data() + offset + stride * (h - 1 - y);  // bottom-up
    for (int x = 0; x < w; ++x) {
      int index = (x + y) % (colors ? colors : 256);
      switch (bits) {
        // The left pixel of a pair is in the high half of the byte. The |= needs the row to start
        // as zeros, which the vector's construction gives.
        case 4: row[x / 2] |= static_cast<BYTE>(index << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<BYTE>(index); break;
        case 24:
          row[3 * x] = static_cast<BYTE>(x * 10);
          row[3 * x + 1] = static_cast<BYTE>(y * 10);
          row[3 * x + 2] = 7;
          break;
      }
    }
  }
  return v;
}

// At 24 bits the file holds x * 10 as blue, so (3, 2) is RGB(7, 20, 30). At 8 bits the same pixel
// has index 5 and is RGB(5, 250, 5).
COLORREF ExpectedColor(int bits, int x, int y) {
  if (bits == 24) return RGB(7, y * 10, x * 10);
  int colors = 1 << bits;
  int index = (x + y) % colors;
  BYTE g = static_cast<BYTE>(index * 255 / (colors - 1));
  return RGB(g, 255 - g, g);
}

class BmpDepth : public ::testing::TestWithParam<int> {};

TEST_P(BmpDepth, DecodesPixelsAndKeepsThePalette) {
  int bits = GetParam();
  std::vector<BYTE> file = MakeBmp(7, 5, bits);
  HBITMAP b = platform::CreateBitmapFromDib(file.data(), file.size(), true);
  ASSERT_NE(b, nullptr);
  BITMAP bm;
  GetObject(b, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 7);
  EXPECT_EQ(bm.bmHeight, 5);
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(mem, b);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(GetPixel(mem, x, y), ExpectedColor(bits, x, y)) << x << "," << y;
  // The bitmap must leave the DC before DeleteObject below can delete it.
  SelectObject(mem, old);
  DeleteDC(mem);
  HPALETTE palette = platform::CreateBitmapPalette(b);
  if (bits <= 8) {
    ASSERT_NE(palette, nullptr);
    // Asked for no entries, the call returns the palette's size: 16 or 256 here.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 1u << bits);
    DeleteObject(palette);
  } else {
    EXPECT_EQ(palette, nullptr);
  }
  DeleteObject(b);
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpDepth, ::testing::Values(4, 8, 24));

// One header field and the false value put into it. Offsets count the 14-byte file header, so 22
// is the height, at byte 8 of the information header, and 46 the number of colours used, at byte
// 32.
struct Lie {
  const char* name;
  size_t at;        // offset into the file
  unsigned long value;
  int width;        // of the field: 2 or 4
};

class LyingBmp : public ::testing::TestWithParam<Lie> {};

TEST_P(LyingBmp, IsRefusedWithoutReadingPastTheBytes) {
  // The true file has 64 bytes of pixels; a height of 5000 would need 40000.
  std::vector<BYTE> file = MakeBmp(8, 8, 8);
  const Lie& lie = GetParam();
  if (lie.width == 2) Put16(file, lie.at, lie.value);
  else Put32(file, lie.at, lie.value);
  // An exact-size copy on the heap, so that a read past the end shows.
  std::vector<BYTE> exact(file);
  platform::DibImage image;
  std::string error;
  EXPECT_FALSE(platform::DecodeDib(exact.data(), exact.size(), true, &image, &error));
  EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Headers, LyingBmp,
    ::testing::Values(Lie{"HeightTooLarge", 22, 5000, 4}, Lie{"WidthTooLarge", 18, 100000, 4},
                      Lie{"PixelOffsetPastEnd", 10, 0x7FFFFFFF, 4}, Lie{"HeaderSizeHuge", 14, 0x10000, 4},
                      Lie{"ColoursUsedTooMany", 46, 300, 4}, Lie{"BitsPerPixelOdd", 28, 7, 2},
                      Lie{"Compressed", 30, BI_RLE8, 4}, Lie{"ZeroWidth", 18, 0, 4},
                      Lie{"NegativeWidth", 18, 0xFFFFFFF0ul, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// A packed 1 x 1, 16-bit DIB with bit fields and a header of headerSize
// bytes; masks (5-6-5) follow the 40 bytes of a 40-byte header and sit in
// bytes 40-51 of a larger one; nothing else follows when withPixel is false.
std::vector<BYTE> BitFieldsDib(size_t headerSize, bool withPixel) {
  // With a 40-byte header the masks add 12 bytes after it. With 41 to 51 the header ends in the
  // middle of them, and from 52 on it holds them whole.
  size_t masksAt = 40, masksEnd = headerSize == 40 ? 52 : headerSize;
  std::vector<BYTE> v(std::max<size_t>(headerSize, masksEnd), 0);
  Put32(v, 0, headerSize);
  Put32(v, 4, 1);
  Put32(v, 8, 1);
  Put16(v, 12, 1);
  Put16(v, 14, 16);
  Put32(v, 16, BI_BITFIELDS);
  const unsigned long masks[3] = {0xF800, 0x07E0, 0x001F};
  // Writes just the masks that fit whole: in 45 bytes the first ends at 44 and is written, the
  // second would end at 48 and is not.
  for (size_t i = 0; i < 3 && masksAt + 4 * i + 4 <= v.size(); ++i) Put32(v, masksAt + 4 * i, masks[i]);
  if (withPixel) {
    // 0xF800 low byte first, then two bytes that pad the row to four.
    v.insert(v.end(), {0x00, 0xF8, 0, 0});  // pure red in 5-6-5
  }
  return v;
}

TEST(Bmp, BitFieldsAreTakenOnlyFromBytesTheHeaderHolds) {
  for (size_t size = 41; size < 52; ++size) {
    std::vector<BYTE> dib = BitFieldsDib(size, false);  // exactly the header, on the heap
    platform::DibImage image;
    std::string error;
    EXPECT_FALSE(platform::DecodeDib(dib.data(), dib.size(), false, &image, &error)) << size;
    EXPECT_FALSE(error.empty()) << size;
  }
  for (size_t size : {size_t{40}, size_t{52}, size_t{56}}) {
    std::vector<BYTE> dib = BitFieldsDib(size, true);
    platform::DibImage image;
    ASSERT_TRUE(platform::DecodeDib(dib.data(), dib.size(), false, &image, nullptr)) << size;
    // The five red bits, all set, widen to a full 0xFF and not to 0xF8.
    EXPECT_EQ(image.pixels.at(0), 0xFF0000u) << size;
  }
}

TEST(Bmp, TruncatedFilesAreRefusedAtEveryLength) {
  // The file has 54 bytes of headers and three rows of 16, the last byte of each being padding. So
  // even the longest cut, 101 of 102 bytes, lacks no pixel and must still be refused.
  std::vector<BYTE> file = MakeBmp(5, 3, 24);
  for (size_t n = 0; n < file.size(); ++n) {
    std::vector<BYTE> cut(file.begin(), file.begin() + static_cast<long>(n));
    platform::DibImage image;
    EXPECT_FALSE(platform::DecodeDib(cut.data(), cut.size(), true, &image, nullptr)) << n;
  }
}

TEST(Bmp, PackedResourceFormDecodesWithoutTheFileHeader) {
  std::vector<BYTE> packed = MakeBmp(3, 2, 8, false);
  platform::DibImage image;
  ASSERT_TRUE(platform::DecodeDib(packed.data(), packed.size(), false, &image, nullptr));
  // The header leaves the number of colours at zero, which stands for the full 256.
  EXPECT_EQ(image.colorTable.size(), 256u);
}

std::vector<BYTE> MakeIco() {
  // One 4x4 24-bit image, its left half transparent through the AND mask.
  std::vector<BYTE> dib = MakeBmp(4, 4, 24, false);
  Put32(dib, 8, 8);  // the height counts the mask
  std::vector<BYTE> mask(4 * 4, 0);
  // The mask has one bit per pixel in rows of four bytes; 0xC0 sets the bits of columns 0 and 1,
  // and a set bit is transparent.
  for (int row = 0; row < 4; ++row) mask[static_cast<size_t>(row) * 4] = 0xC0;
  dib.insert(dib.end(), mask.begin(), mask.end());
  std::vector<BYTE> ico(6 + 16, 0);
  // The directory header says type 1, an icon, and one image.
  Put16(ico, 2, 1);
  Put16(ico, 4, 1);
  ico[6] = 4;
  ico[7] = 4;
  Put32(ico, 6 + 8, dib.size());
  // The image's offset is the vector's size at this moment, 22, so this has to come before the
  // image is appended.
  Put32(ico, 6 + 12, ico.size());
  ico.insert(ico.end(), dib.begin(), dib.end());
  return ico;
}

TEST(Icons, DrawIconExKeepsTheMaskedPixelsBelow) {
  std::vector<BYTE> ico = MakeIco();
  HICON icon = platform::CreateIconFromIco(ico.data(), ico.size(), 0, 0);
  ASSERT_NE(icon, nullptr);
  Canvas c(8, 8, RGB(1, 2, 3));
  // The masked pixels have colour; the AND-XOR rule still shows them mixed,
  // so clear them in the picture first: that is how icons are made.
  DrawIconEx(c.dc(), 0, 0, icon, 8, 8, 0, nullptr, DI_MASK);
  // DI_MASK draws the AND mask alone, here stretched from 4 x 4 to 8 x 8. Column 0 has a set bit
  // and keeps the surface; x = 6 comes from column 3, whose clear bit turns it black.
  EXPECT_EQ(c.At(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(c.At(6, 0), RGB(0, 0, 0));
  DestroyIcon(icon);
  // A destroyed handle is refused, not destroyed again.
  EXPECT_FALSE(DestroyIcon(icon));
  // A truncated icon is refused.
  EXPECT_EQ(platform::CreateIconFromIco(ico.data(), ico.size() - 20, 0, 0), nullptr);
}

TEST(Png, SnapshotRoundTripsPixelExact) {
  Canvas c(9, 6);
  c.Noise();
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  std::string path = std::string(dir ? dir : ".") + "/gdi-roundtrip.png";
  std::string error;
  ASSERT_TRUE(platform::SaveBitmapPng(c.bitmap(), path.c_str(), &error)) << error;
  platform::DibImage read;
  ASSERT_TRUE(platform::ReadPng(path.c_str(), &read, &error)) << error;
  ASSERT_EQ(read.width, 9);
  ASSERT_EQ(read.height, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) {
      // Decoded rows run from the top without padding, so the index is y * 9 + x.
      std::uint32_t p = read.pixels[static_cast<size_t>(y) * 9 + x];
      EXPECT_EQ(RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF), c.At(x, y));
    }
  std::remove(path.c_str());
}

}  // namespace
