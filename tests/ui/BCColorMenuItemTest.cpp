// Colour entries of a popup menu: their size, their swatch from the
// default system palette and their caption, drawn in a tracked menu.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gdi/WinSysColors.h"
#include "ui/BCColorMenuItem.h"
#include "ui/MenuFixture.h"

namespace {

using menutest::MenuFixture;

// The same rows drive both tests below: the lookup compares the colour directly, the menu test
// looks for it on the screen inside the drawn swatch.
struct PaletteCase {
  int index;
  COLORREF colour;
};

// Entries of the default palette, and indices it does not hold.
const PaletteCase kPalette[] = {
    {0, RGB(0, 0, 0)},         {1, RGB(128, 0, 0)},   {9, RGB(166, 202, 240)},
    {12, RGB(128, 128, 128)},  {19, RGB(255, 255, 255)},
};

TEST(ColorMenuItem, PaletteColoursComeFromTheDefaultPaletteOrTheWindowTextColour) {
  for (const PaletteCase& c : kPalette) EXPECT_EQ(GetPaletteColor(c.index), c.colour) << c.index;
  // The palette's last entry is 19, so 20 is the first index past its end and -1 the first before
  // its start.
  EXPECT_EQ(GetPaletteColor(20), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(GetPaletteColor(-1), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(MenuFixture, ColourEntriesMeasureAndDrawTheirSwatchAndCaption) {
  // The menu is handed bare pointers to these records. Declared before the menu, they are
  // destroyed after it.
  std::vector<std::unique_ptr<BCColorMenuItem>> records;
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  // Runs parallel to kPalette: names[i] is the caption of kPalette[i], so a palette row added
  // there needs a name here.
  const char* names[] = {"Black", "Maroon", "Sky", "Grey", "White"};
  for (size_t i = 0; i < std::size(kPalette); ++i) {
    records.push_back(std::make_unique<BCColorMenuItem>(33138 + static_cast<int>(i), names[i], kPalette[i].index));
    AppendOwnerDrawItem(&menu, 33138 + static_cast<UINT>(i), records.back().get());
  }
  Measure(&menu);
  const platform::MenuSnapshot& measured = desktop_->LastMenu();
  ASSERT_EQ(measured.items.size(), std::size(kPalette));
  for (size_t i = 0; i < std::size(kPalette); ++i) {
    // The 50 pixels beside the text are the room left of the caption, which the paint check below
    // finds starting at x = 50.
    EXPECT_EQ(static_cast<int>(measured.items[i].width),
              MenuTextExtent(GetStockObject(DEFAULT_GUI_FONT), names[i]).cx + 50);
    EXPECT_EQ(static_cast<int>(measured.items[i].height), GetSystemMetrics(SM_CYMENUSIZE));
  }
  const int h = GetSystemMetrics(SM_CYMENUSIZE);
  Show(&menu, [&](HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    std::vector<platform::gdi::PaintEntry> paint = desktop_->LastPaint(window);
    for (size_t i = 0; i < std::size(kPalette); ++i) {
      SCOPED_TRACE(names[i]);
      const int top = static_cast<int>(i) * h;
      // Pixel takes screen coordinates, hence the window's corner is added; x = 25 is midway
      // between the swatch's edges at 5 and 45.
      EXPECT_EQ(desktop_->Pixel(r.left + 25, r.top + top + h / 2), kPalette[i].colour) << "inside the swatch";
      int swatches = 0, captions = 0;
      for (const platform::gdi::PaintEntry& e : paint) {
        // Each match adds 1, so the sums tell a missing swatch or caption (0) from one drawn twice
        // (2). These rectangles are relative to the menu window: entry 2 starts at top = 2 * h.
        swatches += e.primitive == "Rectangle" && e.rect.left == 5 && e.rect.top == top + 2 && e.rect.right == 45 &&
                    e.rect.bottom == top + h - 2;
        captions += e.primitive == "TextOut" && e.text == names[i] && e.rect.left == 50 && e.rect.top == top &&
                    e.color == GetSysColor(COLOR_MENUTEXT);
      }
      EXPECT_EQ(swatches, 1);
      EXPECT_EQ(captions, 1);
    }
  });
}

}  // namespace
