// The drawing objects every window shares: the image list and its icons,
// the list brush, the fonts and the row heights.
#include "ui/BCSharedGdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/BCContact.h"
#include "data/BCListItem.h"
#include "platform/gdi/WinSysColors.h"

namespace {

// Each test gets newly made shared objects and releases them at its end, so no pointer from a
// getter may be kept from one test to the next. A failed ASSERT in SetUp skips the test body, but
// TearDown still runs.
class SharedGdiTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CreateSharedGdi()); }
  void TearDown() override { DeleteSharedGdi(); }
};

// Reads the colour back from the GDI object itself. The brush must not be null.
COLORREF BrushColor(CBrush* brush) {
  LOGBRUSH lb{};
  brush->GetObject(sizeof lb, &lb);
  return lb.lbColor;
}

TEST_F(SharedGdiTest, TheImageListHoldsThe103PicturesOfBitmap159) {
  CImageList* list = GetSharedImageList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetImageCount(), kSharedIconCount);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(*list, &cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  EXPECT_TRUE(CreateSharedGdi()) << "a second call keeps what the first made";
  EXPECT_EQ(GetSharedImageList(), list);
}

TEST_F(SharedGdiTest, AnIconIsExtractedOnceAndKept) {
  struct Case {
    int index;
    bool found;
  };
  // With 103 pictures the last index is 102, so 103 and -1 are the nearest indexes outside the
  // range and must give null.
  const Case cases[] = {{0, true}, {26, true}, {70, true}, {102, true}, {103, false}, {-1, false}};
  for (const Case& c : cases) {
    HICON first = GetSharedIcon(c.index);
    EXPECT_EQ(first != nullptr, c.found) << c.index;
    // A second extraction would make another icon with its own handle, so equal handles show that
    // the first was kept. For the two bad indexes both calls give null.
    EXPECT_EQ(GetSharedIcon(c.index), first) << c.index;
  }
  EXPECT_NE(GetSharedIcon(1), GetSharedIcon(2));
}

TEST_F(SharedGdiTest, FontsAndBrushAreMadeAsGiven) {
  struct Case {
    const char* name;
    CFont* font;
    const char* face;
    LONG height;
    BYTE italic;
  };
  // GetLogFont gives back the values the font was requested with, not the face the system chose
  // for it.
  const Case cases[] = {{"normal", GetNormalFont(), "MS Sans Serif", 8, 0},
                        {"italic", GetItalicFont(), "MS Sans Serif", 8, 1},
                        {"header", GetHeaderFont(), "Arial", 13, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.font, nullptr);
    LOGFONT lf{};
    c.font->GetLogFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, c.face);
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(lf.lfWeight, 0);
  }
  ASSERT_NE(GetSharedBrush(), nullptr);
  EXPECT_EQ(BrushColor(GetSharedBrush()), GetSysColor(COLOR_BTNFACE));
}

TEST_F(SharedGdiTest, TheBrushTakesANewColour) {
  HGDIOBJ old = GetSharedBrush()->GetSafeHandle();
  // A COLORREF is laid out as 0x00BBGGRR, so this is red 0x56, green 0x34 and blue 0x12.
  SetSharedBrushColor(0x123456);
  EXPECT_EQ(BrushColor(GetSharedBrush()), 0x123456u);
  EXPECT_NE(GetSharedBrush()->GetSafeHandle(), old);
  // GetObjectType returns 0 for a handle that no longer names an object.
  EXPECT_EQ(GetObjectType(old), 0u) << "the old brush is deleted";
}

TEST_F(SharedGdiTest, RowHeights) {
  BCContact contact(KIND_LISTED_ONLINE, 7001, "Ann");
  BCButtonItem button(100, "Add Users", "Add", nullptr);
  BCGroupItem group(3, "Friends");
  BCSeparatorItem separator(KIND_LISTED_ONLINE);
  struct Case {
    const char* name;
    const BCListItem* item;
    int height;
  };
  // The separator is built with the same kind as the contact yet is 17 high, not 20, so that
  // argument alone cannot decide the height.
  const Case cases[] = {{"a contact", &contact, 20},
                        {"a button", &button, 20},
                        {"a group", &group, 20},
                        {"a separator", &separator, 17},
                        {"no item", nullptr, 20}};
  for (const Case& c : cases) EXPECT_EQ(GetRowHeight(c.item), c.height) << c.name;
}

// Works without the fixture because it makes and deletes the objects itself, twice.
TEST(SharedGdiLife, DeletingReleasesEverything) {
  ASSERT_TRUE(CreateSharedGdi());
  HICON icon = GetSharedIcon(5);
  ASSERT_NE(icon, nullptr);
  DeleteSharedGdi();
  EXPECT_EQ(GetSharedImageList(), nullptr);
  // Icon 5 was fetched before the release, so a handle left in the cache would show up here.
  EXPECT_EQ(GetSharedIcon(5), nullptr);
  EXPECT_EQ(GetSharedBrush(), nullptr);
  EXPECT_EQ(GetNormalFont(), nullptr);
  ASSERT_TRUE(CreateSharedGdi()) << "made again after a release";
  EXPECT_NE(GetSharedIcon(5), nullptr);
  DeleteSharedGdi();
}

}  // namespace
