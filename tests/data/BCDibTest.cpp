// Bitmaps of the resource module with their palettes, and image lists cut
// from them.
#include "data/BCDib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/afx/AfxThread.h"
#include "resources/ids.h"

namespace {

// An id for which the loaders are expected to find nothing; the rows using it check what comes
// back on failure.
constexpr UINT kMissing = 9999;

// One row serves both loader tests. In the row for the missing resource the size and colour are
// placeholders: the checks that would read them are skipped, while the palette count of 0 is still
// checked.
struct DibCase {
  const char* name;
  UINT id;
  bool found;
  int width, height;
  int paletteEntries;  // 0: no palette
  // A COLORREF holds red in its low byte, so the literal 0xFF00FF reads the same in either byte
  // order, while the RGB(...) rows would show red and blue being swapped.
  COLORREF corner;     // the top-left pixel as the bitmap shows it
};

const DibCase kDibCases[] = {
    {"4 bits: the shared icons", IDB_SHARED_ICONS, true, 1648, 16, 16, 0xFF00FF},
    {"4 bits: the menu strip", IDB_MENU_STRIP, true, 22, 167, 16, RGB(0, 30, 110)},
    {"8 bits: the about box's first picture", IDB_ABOUT_FIRST, true, 64, 56, 256, 0xFF00FF},
    {"8 bits: the about box's second picture", IDB_ABOUT_SECOND, true, 120, 40, 256, 0xFF00FF},
    {"8 bits: the tips' banner", IDB_TIPS_PICTURE, true, 200, 24, 256, RGB(200, 220, 255)},
    {"24 bits: the tip bulb", IDB_TIP, true, 32, 32, 0, 0xFFFFFF},
    {"a missing resource", kMissing, false, 0, 0, 0, 0},
};

// Googletest builds a new fixture for each test, so each gets its own memory DC and none inherits
// objects selected by another.
class DibLoaders : public ::testing::Test {
 protected:
  void SetUp() override { dc_ = CreateCompatibleDC(nullptr); }
  void TearDown() override { DeleteDC(dc_); }
  HDC dc_ = nullptr;
};

// Asking for 0 entries with no buffer makes GetPaletteEntries answer the size of the palette. A
// null handle counts as 0, which lets rows without a palette share the same comparison.
int EntryCount(HPALETTE palette) { return palette ? static_cast<int>(GetPaletteEntries(palette, 0, 0, nullptr)) : 0; }

TEST_F(DibLoaders, LoadDibWithPaletteGivesEachDepthItsPalette) {
  for (const DibCase& c : kDibCases) {
    SCOPED_TRACE(c.name);
    // The output starts as a bogus non-null handle, so the later null check passes only if the
    // loader itself clears it, both for 24 bits and for a missing resource.
    HPALETTE palette = reinterpret_cast<HPALETTE>(1);
    HBITMAP bitmap = LoadDibWithPalette(dc_, AfxGetInstanceHandle(), c.id, &palette);
    EXPECT_EQ(bitmap != nullptr, c.found);
    EXPECT_EQ(EntryCount(palette), c.paletteEntries);
    if (!c.paletteEntries) {
      EXPECT_EQ(palette, nullptr);
    }
    if (bitmap) {
      BITMAP bm{};
      GetObject(bitmap, sizeof bm, &bm);
      EXPECT_EQ(bm.bmWidth, c.width);
      EXPECT_EQ(bm.bmHeight, c.height);
      HDC dc = CreateCompatibleDC(nullptr);
      // The bitmap has to leave this DC before DeleteObject, because GDI does not delete a bitmap
      // that is still selected; hence the old one is put back first.
      HBITMAP old = SelectObject(dc, bitmap);
      EXPECT_EQ(GetPixel(dc, 0, 0), c.corner) << "the bits are read after the table's own entries";
      SelectObject(dc, old);
      DeleteDC(dc);
      DeleteObject(bitmap);
    }
    // The palette is an object apart from the bitmap and belongs to the caller, so it is deleted
    // separately.
    if (palette) DeleteObject(palette);
  }
}

TEST_F(DibLoaders, LoadImageListFromDibAnswersThePaletteAndMakesTheList) {
  for (const DibCase& c : kDibCases) {
    SCOPED_TRACE(c.name);
    CImageList list;
    HPALETTE palette = LoadImageListFromDib(dc_, &list, c.id, 0, 1, 1, 0xFF00FF);
    EXPECT_EQ(EntryCount(palette), c.paletteEntries);
    EXPECT_EQ(list.GetSafeHandle() != nullptr, c.found) << "no list on failure";
    if (c.found) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(list, &cx, &cy);
      EXPECT_EQ(cx, c.width) << "width 0 takes the bitmap's";
      EXPECT_EQ(cy, c.height);
      EXPECT_EQ(list.GetImageCount(), 1);
    }
    if (palette) DeleteObject(palette);
  }
}

TEST_F(DibLoaders, LoadImageListFromDibCutsPicturesOfTheGivenWidth) {
  CImageList list;
  // The strip is 1648 pixels wide, and 1648 / 16 gives exactly 103 pictures.
  HPALETTE palette = LoadImageListFromDib(dc_, &list, IDB_SHARED_ICONS, 16, 103, 1, 0xFF00FF);
  EXPECT_EQ(EntryCount(palette), 16);
  EXPECT_EQ(list.GetImageCount(), 103);
  DeleteObject(palette);
}

TEST(CreateImageListFromBitmap, CutsTheBitmapIntoEqualPictures) {
  // In the rows that succeed, images times pictureWidth gives back the whole bitmap: 103 * 16 =
  // 1648 and 3 * 74 = 222. A count of 7 leaves 3 pixels over (7 * 235 = 1645), so the bitmap stays
  // in one piece.
  struct Case {
    const char* name;
    UINT id;
    int count;
    BOOL made;
    int images;
    int pictureWidth;
  };
  const Case cases[] = {
      {"103 pictures of 16", IDB_SHARED_ICONS, 103, TRUE, 103, 16},
      {"a count of 0 is one picture", IDB_SHARED_ICONS, 0, TRUE, 1, 1648},
      {"a count that does not divide the width is one picture", IDB_SHARED_ICONS, 7, TRUE, 1, 1648},
      {"the menu button's three pictures", IDB_MENU_BUTTON, 3, TRUE, 3, 74},
      {"a missing resource", kMissing, 3, FALSE, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImageList list;
    int width = -1, height = -1;
    EXPECT_EQ(CreateImageListFromBitmap(&list, c.id, c.count, &width, &height), c.made);
    EXPECT_EQ(list.GetSafeHandle() != nullptr, c.made != FALSE);
    // Without a list there are no pictures to measure, and the two size outputs are left unchecked
    // on failure.
    if (!c.made) continue;
    EXPECT_EQ(list.GetImageCount(), c.images);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, c.pictureWidth);
    // The width output is that of the whole bitmap, not of one picture: 1648 for the first row,
    // where each picture is 16 wide.
    EXPECT_EQ(width, c.pictureWidth * c.images);
    EXPECT_EQ(height, cy);
  }
  CImageList list;
  EXPECT_TRUE(CreateImageListFromBitmap(&list, IDB_SHARED_ICONS, 103)) << "the size outputs are optional";
}

TEST(CreateImageListFromBitmap, MagentaIsTransparent) {
  CImageList list;
  ASSERT_TRUE(CreateImageListFromBitmap(&list, IDB_SHARED_ICONS, 103));
  HDC dc = CreateCompatibleDC(nullptr);
  // A new memory DC holds a 1 by 1 monochrome bitmap, so a 32-bit target is needed for colours to
  // survive the drawing.
  HBITMAP target = CreateBitmap(16, 16, 1, 32, nullptr);
  HBITMAP old = SelectObject(dc, target);
  RECT all{0, 0, 16, 16};
  HBRUSH green = CreateSolidBrush(0x00FF00);
  FillRect(dc, &all, green);
  // The overlays cover only a corner: the rest of the picture shows through.
  ImageList_Draw(list, 70, dc, 0, 0, ILD_TRANSPARENT);
  // The background still shows at (2, 2), where the picture is magenta, and is covered at (12,
  // 12), where it has something drawn.
  EXPECT_EQ(GetPixel(dc, 2, 2), 0x00FF00u);
  EXPECT_NE(GetPixel(dc, 12, 12), 0x00FF00u);
  SelectObject(dc, old);
  DeleteObject(green);
  DeleteObject(target);
  DeleteDC(dc);
}

// A packed DIB of 8 bits whose table holds `held` entries, followed by bits
// of 0xAB, in a block of exactly that size.
std::vector<BYTE> EightBitDib(DWORD held) {
  constexpr int kWidth = 4, kHeight = 2;
  // At 8 bits a row of 4 pixels is already a multiple of 4 bytes, so no padding is needed. With
  // two entries the block is 40 + 2 * 4 + 8 = 56 bytes.
  std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + held * sizeof(RGBQUAD) + kWidth * kHeight, 0xAB);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = kWidth;
  h.biHeight = kHeight;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biClrUsed = held;
  std::memcpy(block.data(), &h, sizeof h);
  auto* table = reinterpret_cast<RGBQUAD*>(block.data() + sizeof h);
  // RGBQUAD stores blue, green, red in that order, so blue starts at 10 and red at 30. The casts
  // wrap in a full table: entry 250 has red 280 - 256 = 24, and the test repeats the same cast.
  for (DWORD i = 0; i < held; ++i) table[i] = RGBQUAD{BYTE(10 + i), BYTE(20 + i), BYTE(30 + i), 0};
  return block;
}

TEST(CreateDibPalette, ReadsOnlyTheEntriesTheTableHolds) {
  struct Case {
    const char* name;
    DWORD held;
  };
  const Case cases[] = {{"two entries", 2}, {"one entry", 1}, {"a full table", 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> dib = EightBitDib(c.held);
    int count = -1;
    HPALETTE palette = CreateDibPalette(reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), &count);
    ASSERT_NE(palette, nullptr);
    // The count follows the depth of 8 bits, not the number of entries the table holds.
    EXPECT_EQ(count, 256);
    PALETTEENTRY entries[256];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
    for (DWORD i = 0; i < c.held; ++i) {
      EXPECT_EQ(entries[i].peRed, BYTE(30 + i));
      EXPECT_EQ(entries[i].peGreen, BYTE(20 + i));
      EXPECT_EQ(entries[i].peBlue, BYTE(10 + i));
    }
    // With two entries held, the 8 bytes of bits would pass for entries 2 and 3 with colour
    // 0xABABAB, and entry 4 would lie outside the block. Black shows that neither was read.
    for (DWORD i = c.held; i < 256; ++i)
      EXPECT_TRUE(entries[i].peRed == 0 && entries[i].peGreen == 0 && entries[i].peBlue == 0)
          << "entry " << i << " lies past the table and stays black";
    DeleteObject(palette);
  }
}

TEST(CreateDibPalette, DeeperPicturesHaveNone) {
  for (WORD bits : {16, 24, 32}) {
    // The header stands alone with no table behind it, so these depths must be turned down before
    // any entry is read.
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biBitCount = bits;
    int count = -1;
    EXPECT_EQ(CreateDibPalette(&h, &count), nullptr) << bits;
    EXPECT_EQ(count, 0);
  }
}

}  // namespace
