// The menu item records: the table made at start-up, the sizes the items
// measure, the side strip, headings, the default item and disabled items,
// all through menus tracked on the headless desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/BCSharedIcons.h"
#include "data/BCListOfData.h"
#include "messaging/At192.h"
#include "platform/afx/AfxThread.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/res/ResourceTables.h"
#include "platform/res/WinResources.h"
#include "ui/BCMenuItem.h"
#include "ui/MenuFixture.h"

namespace {

using menutest::MenuFixture;

// The table as the program's menus expect it, group by group: "icon",
// "icon+strip", "heading", "heading+strip", each row "id" or "id/image";
// "links" stands for the rows of the menu-data library.
const char* const kExpectedTable[] = {
    "icon 61388/21 61482/21 61549/10 61383/10 61387/17 61220/18 61221/19 61204/1 61205/3 61470/65 61473/66 "
    "61634/65 61641/66 61639/65 61642/66 61399/24 61664/91 61663/87 61436/59 61711/81 61357/3 61691/1 61692/1 "
    "61358/3 61816/94 61817/93 61300/49 61206/5 61207/6 61208/2 61209/8 61210/7 61211/4 61597/79 61643/84 "
    "61259/46 61212/10 61214/0 61298/2 61213/9 61216/50 61250/50 61215/20 61222/12",
    "icon+strip 61571/15 61572/74 61224/15 61342/15 61217/13 61251/22 61299/50 61218/14 61219/16",
    "icon 61773/13 61774/78 61812/100 61813/101 61775/96 61776/97 61777/79 61778/5 61782/89",
    "icon+strip 61232/44 61249/43 61223/17",
    "heading+strip 61568 61573 61586 61574",
    "icon 61402/2 61394/2 61225/18 61226/19 61227/2 61301/57 61238/73 61228/73 61229/73 61230/73 61541/73",
    "links",
    "heading 61545 61544 61395 61396 61341 61653",
    "icon 61828/78",
    "heading 61392",
    "icon 61393/3 61781/3 61780/3",
    "heading 61419 61805 61667 61420 61421 61427 61596",
    "icon 61598/78",
    "heading 61827",
    "icon 61424/24 61670/59 61671/91 61704/81 61426/61 61425/87 61423/25 61422/23",
    "heading 61745 61744 61792",
    "icon+strip 61725/94 61726/93",
    "icon 61749/78",
    "icon+strip 61756/95",
};

struct Expected {
  int id;
  bool icon;
  bool strip;
  int image;
  CImageList* images;
  std::string text;  // "(none)" for no text at all
};

// Keeps a null caption apart from an empty one, and avoids building a std::string from a null
// pointer, which is undefined.
std::string TextOf(const char* text) { return text ? text : "(none)"; }

// Reads each group word by word: the first word is the kind, each later one a cell. The order of
// groups and cells matters, because the test compares the result with the table row by row.
std::vector<Expected> ExpectedRows() {
  std::vector<Expected> rows;
  for (const char* group : kExpectedTable) {
    std::istringstream in(group);
    std::string kind;
    in >> kind;
    // The library's rows are not written out because their number, names and ids come from the
    // library itself: one heading, then one icon item for each link, with image i of the library's
    // own list.
    if (kind == "links") {
      rows.push_back({static_cast<int>(GetMenuSystemSeperator()), false, false, 0, nullptr,
                      BCMenuConectedToURL::GetSeperatorName()});
      for (int i = 0; i < BCMenuConectedToURL::GetNumberOfMenus(); ++i)
        rows.push_back({static_cast<int>(GetMenuSystemStart()) + i, true, false, i, GetiIconsImageList(),
                        BCMenuConectedToURL::GetMenuURLName(i)});
      continue;
    }
    const bool icon = kind.rfind("icon", 0) == 0;
    const bool strip = kind.find("+strip") != std::string::npos;
    std::string cell;
    while (in >> cell) {
      // atoi stops at the slash, so "61388/21" yields id 61388 here and image 21 from the text
      // after the slash. A cell without a slash, as in the heading groups, gets image 0.
      int id = std::atoi(cell.c_str());
      size_t slash = cell.find('/');
      int image = slash == std::string::npos ? 0 : std::atoi(cell.c_str() + slash + 1);
      // 61574 is the heading made without a caption, so its text is expected to be absent whatever
      // the string table holds for that id.
      std::string text = id == 61574 ? "(none)" : TextOf(platform::FindString(static_cast<UINT>(id)));
      rows.push_back({id, icon, strip, image, icon ? GetSharedImageList() : nullptr, text});
    }
  }
  return rows;
}

TEST_F(MenuFixture, TheTableHoldsEveryRecordInOrderWithItsImageCaptionAndStrip) {
  std::vector<Expected> rows = ExpectedRows();
  ASSERT_EQ(g_MenuItems.GetCount(), static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].id);
    auto* record = static_cast<BCMenuItem*>(g_MenuItems.GetAt(static_cast<int>(i)));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_commandId, rows[i].id);
    EXPECT_EQ(TextOf(record->m_text), rows[i].text);
    EXPECT_NE(rows[i].text, "") << "every caption is in the string table";
    // The record's real type tells icon items from headings: the cast gives null for a heading,
    // and the image fields are read only behind that check.
    auto* icon = dynamic_cast<BCIconMenuItem*>(record);
    ASSERT_EQ(icon != nullptr, rows[i].icon);
    if (icon) {
      EXPECT_EQ(icon->m_imageIndex, rows[i].image);
      EXPECT_EQ(icon->m_imageList, rows[i].images);
      EXPECT_NE(icon->m_imageList, nullptr);
    }
    EXPECT_EQ(record->m_bitmap, rows[i].strip ? &g_MenuSideBitmap : nullptr);
    if (rows[i].strip) {
      EXPECT_EQ(record->m_bitmapWidth, 22);
      EXPECT_EQ(record->m_bitmapHeight, 167);
      EXPECT_EQ(record->m_shownHeight, 114);
    }
    // As every row must be found as itself, this also fails if two rows share an id: the lookup
    // can return only one of them.
    EXPECT_EQ(FindMenuItem(rows[i].id), record) << "each id is found as its first record";
  }
  EXPECT_EQ(FindMenuItem(12345), nullptr);
  EXPECT_EQ(GetMenuItemWidth(12345), 0);
  EXPECT_EQ(GetMenuItemHeight(12345), 0);
}

// The library's commands and heading are used by no other item of the
// table, of the numbered ranges or of the menu resources.
TEST_F(MenuFixture, TheWebLinkIdsCollideWithNoOtherItem) {
  const UINT first = GetMenuSystemStart(), last = GetMenuSystemEnd(), heading = GetMenuSystemSeperator();
  ASSERT_LE(first + static_cast<UINT>(BCMenuConectedToURL::GetNumberOfMenus()) - 1, last);
  auto library = [&](UINT id) { return id == heading || (id >= first && id <= last); };
  // Numbered ranges: external applications, local owners, unregistering,
  // phone locations (each at most 110 wide).
  for (UINT base : {33138u, 33348u, 33458u, 33568u}) {
    // Checking the ends of a range is not enough, as the library's ids could lie wholly inside it,
    // so the next check asks that the two ranges lie apart. For 33138 the range runs to 33247.
    EXPECT_FALSE(library(base) || library(base + 109)) << base;
    EXPECT_TRUE(last < base || first > base + 109) << base;
  }
  int links = 0;
  for (int i = 0; i < g_MenuItems.GetCount(); ++i) {
    UINT id = static_cast<UINT>(static_cast<BCMenuItem*>(g_MenuItems.GetAt(i))->m_commandId);
    links += library(id);
  }
  EXPECT_EQ(links, BCMenuConectedToURL::GetNumberOfMenus() + 1);
  for (size_t m = 0; m < platform::res::kMenuCount; ++m)
    for (unsigned i = 0; i < platform::res::kMenus[m].itemCount; ++i)
      EXPECT_FALSE(library(platform::res::kMenus[m].items[i].id)) << platform::res::kMenus[m].id;
  EXPECT_LT(last, 0xE000u) << "below the class library's commands";
}

// Making the table again shows that InitMenuItems leaves the resource handle as it found it. The
// picture list must exist again too, with one image for each link, because link row i uses image
// i.
TEST_F(MenuFixture, TheProgramsResourceHandleComesBackAfterTheLinkRows) {
  HINSTANCE before = AfxGetResourceHandle();
  FreeMenuItems();
  InitMenuItems();
  EXPECT_EQ(AfxGetResourceHandle(), before);
  EXPECT_NE(GetiIconsImageList(), nullptr);
  EXPECT_EQ(GetiIconsImageList()->GetImageCount(), BCMenuConectedToURL::GetNumberOfMenus());
}

// The handler runs only after stack unwinding has destroyed the library object, so the last check
// sees what its destructor put back. The check inside the scope shows that the constructor made
// the library's module the current one.
TEST(LibraryResources, TheNotedHandleComesBackAlsoWhenTheScopeFails) {
  HINSTANCE before = AfxGetResourceHandle();
  try {
    BCLibraryResources library;
    EXPECT_EQ(AfxGetResourceHandle(), GetMenuDataModule());
    throw std::runtime_error("a row could not be made");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(AfxGetResourceHandle(), before);
}

int DefaultGuiExtent(const char* text) { return MenuTextExtent(GetStockObject(DEFAULT_GUI_FONT), text).cx; }

// Sizes as measured by a tracked menu: width and height of each item.
struct SizeCase {
  const char* name;
  int id;
  int (*width)(const BCMenuItem*);
  int (*height)();
};

int MenuRowHeight() { return std::max(16, GetSystemMetrics(SM_CYMENUSIZE)); }
// Every heading gets the same height, with or without a caption, because a fixed letter is
// measured and not the caption.
int HeadingHeight() { return MenuTextExtent(nullptr, "a").cy + 2; }

// An icon item is its caption plus 28 wide, and a strip adds 22 for the bitmap and 9 more: a
// caption of 60 gives 88 or 119. A heading is its caption plus 2 whether it has a strip or not,
// and without a caption only the 2 remain.
const SizeCase kSizes[] = {
    {"icon item", 61204, [](const BCMenuItem* r) { return DefaultGuiExtent(r->m_text) + 28; }, MenuRowHeight},
    {"icon item with strip", 61218, [](const BCMenuItem* r) { return DefaultGuiExtent(r->m_text) + 28 + 22 + 9; },
     MenuRowHeight},
    {"heading", 61341,
     [](const BCMenuItem* r) { return MenuTextExtent(GetHeaderFont()->GetSafeHandle(), r->m_text).cx + 2; },
     HeadingHeight},
    {"heading with strip", 61586,
     [](const BCMenuItem* r) { return MenuTextExtent(GetHeaderFont()->GetSafeHandle(), r->m_text).cx + 2; },
     HeadingHeight},
    {"heading without text", 61574, [](const BCMenuItem*) { return 2; }, HeadingHeight},
};

TEST_F(MenuFixture, EachKindOfItemMeasuresItsOwnSize) {
  ASSERT_NE(GetHeaderFont(), nullptr);
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  for (const SizeCase& c : kSizes) Append(&menu, c.id);
  Measure(&menu);
  const platform::MenuSnapshot& shown = desktop_->LastMenu();
  ASSERT_EQ(shown.items.size(), std::size(kSizes));
  int sum = 0;
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    SCOPED_TRACE(kSizes[i].name);
    const BCMenuItem* record = FindMenuItem(kSizes[i].id);
    EXPECT_TRUE(shown.items[i].measured);
    EXPECT_EQ(static_cast<int>(shown.items[i].width), kSizes[i].width(record));
    EXPECT_EQ(static_cast<int>(shown.items[i].height), kSizes[i].height());
    EXPECT_EQ(GetMenuItemWidth(kSizes[i].id), kSizes[i].width(record));
    EXPECT_EQ(GetMenuItemHeight(kSizes[i].id), kSizes[i].height());
    sum += kSizes[i].height();
  }
  // The strip tests take this sum as the menu's height, so an item left out or counted twice would
  // put the strip out of line with the bottom.
  EXPECT_EQ(menu.m_heightSum, sum);
}

// An owner-drawn popup item is measured with its submenu's handle: the
// request reaches the tracked menu that holds it.
TEST_F(MenuFixture, APopupItemIsMeasuredByTheMenuThatHoldsIt) {
  BCOwnerDrawMenu menu, inner, innermost;
  menu.CreatePopupMenu();
  inner.CreatePopupMenu();
  innermost.CreatePopupMenu();
  Append(&innermost, 61204);
  // The nesting is menu, inner, innermost, so the searches below must find a parent one level down
  // as well as at the top. A menu is not its own parent.
  AppendOwnerDrawPopup(&inner, FindMenuItem(61206), &innermost);
  Append(&menu, 61208);
  AppendOwnerDrawPopup(&menu, FindMenuItem(61211), &inner);
  EXPECT_EQ(FindMenuParent(&menu, inner), &menu);
  EXPECT_EQ(FindMenuParent(&menu, innermost), &inner);
  EXPECT_EQ(FindMenuParent(&menu, menu), nullptr);
  EXPECT_EQ(FindTrackedMenuParent(inner), nullptr) << "nothing is tracked";
  Measure(&menu);
  const platform::MenuSnapshot& shown = desktop_->LastMenu();
  ASSERT_EQ(shown.items.size(), 2u);
  EXPECT_EQ(static_cast<int>(shown.items[1].width), GetMenuItemWidth(61211));
  EXPECT_EQ(menu.m_heightSum, 2 * MenuRowHeight());
  // The pointer must be cleared when tracking ends, or later lookups would start from a menu
  // object that is destroyed with this test.
  EXPECT_EQ(g_TrackedMenu, nullptr);
}

struct Pixels {
  std::vector<COLORREF> rows;  // 22 per row
};

// The strip's bitmap, row by row.
Pixels BitmapRows() {
  Pixels p;
  HDC dc = CreateCompatibleDC(nullptr);
  // GDI lets a bitmap be selected into only one device context at a time, so it is read in full
  // here and deselected before the context is deleted, which leaves it free for use elsewhere.
  HGDIOBJ old = SelectObject(dc, g_MenuSideBitmap.GetSafeHandle());
  for (int y = 0; y < 167; ++y)
    for (int x = 0; x < 22; ++x) p.rows.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  return p;
}

struct StripCase {
  const char* name;
  // The counts 3, 7 and 12 fit their height ranges for rows of 17 to 23 pixels: seven rows make
  // 119 to 161, inside 114 to 167, while rows of 16 or 24 would fall outside. The test asserts the
  // range, so another row height cannot quietly turn one case into another.
  int items;  // icon items with strip, one row each
  int atLeast, below;  // the menu's height lies in [atLeast, below)
};

// Menu heights around the bitmap's 167 rows and its 114 shown ones.
const StripCase kStrips[] = {
    {"shorter than the shown rows", 3, 0, 114},
    {"between the shown rows and the bitmap", 7, 114, 168},
    {"taller than the bitmap", 12, 168, 1000},
};

TEST_F(MenuFixture, TheStripShowsTheBitmapAlignedToTheMenusBottomAndBlackAboveIt) {
  const Pixels bitmap = BitmapRows();
  const int B = 167, S = 114;
  for (const StripCase& c : kStrips) {
    SCOPED_TRACE(c.name);
    BCOwnerDrawMenu menu;
    menu.CreatePopupMenu();
    const int ids[] = {61218, 61219, 61217, 61251, 61299, 61572};
    for (int i = 0; i < c.items; ++i) Append(&menu, ids[i % 6]);
    int H = 0, matches = 0, shiftedMatches = 0, black = 0;
    Show(&menu, [&](HWND window) {
      RECT r;
      GetWindowRect(window, &r);
      H = menu.m_heightSum;
      EXPECT_EQ(r.bottom - r.top, H);
      // A menu taller than 167 shows the whole bitmap, any other at most its lowest 114 rows. With
      // seven rows of 19, H is 133 and the band starts at y 19, which maps to bitmap row 53; the
      // last y, 132, maps to row 166, the bitmap's last.
      const int band = H > B ? B : S;
      for (int y = 0; y < H; ++y) {
        bool rowMatches = true, rowShifted = true, rowBlack = true;
        for (int x = 0; x < 22; ++x) {
          COLORREF seen = desktop_->Pixel(r.left + x, r.top + y);
          const int row = y - H + B;
          if (y >= H - band) {
            rowMatches &= seen == bitmap.rows[static_cast<size_t>(row * 22 + x)];
            rowShifted &= row + 1 < B && seen == bitmap.rows[static_cast<size_t>((row + 1) * 22 + x)];
          } else {
            rowBlack &= seen == RGB(0, 0, 0);
          }
        }
        if (y >= H - band) {
          matches += rowMatches;
          shiftedMatches += rowShifted;
        } else {
          black += rowBlack;
        }
      }
    });
    ASSERT_GE(H, c.atLeast);
    ASSERT_LT(H, c.below);
    // A menu lower than the band shows only H of its rows, hence the minimum below: 57 for three
    // rows of 19. Twelve such rows make 228, which leaves 61 black rows above the 167 of the
    // bitmap.
    const int band = H > B ? B : S;
    EXPECT_EQ(matches, std::min(band, H)) << "every row of the band shows its bitmap row";
    EXPECT_LT(shiftedMatches, std::min(band, H)) << "a strip one row off would not match";
    EXPECT_EQ(black, std::max(0, H - band)) << "above the band the strip is black";
  }
}

// At twice the resolution the strip is twice as wide and tall: each bitmap
// pixel covers two by two pixels, still aligned to the menu's bottom.
TEST_F(MenuFixture, AtTwiceTheResolutionTheStripIsTheBitmapScaledTwice) {
  const Pixels bitmap = BitmapRows();
  // The scale is global to the display and is set back to 96 after Show. No ASSERT may stand in
  // between in the test body, because it would return early and leave 192 for later tests.
  platform::SetDisplayDpi(192);
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  const int ids[] = {61218, 61219, 61217, 61251, 61299, 61572};
  for (int i = 0; i < 14; ++i) Append(&menu, ids[i % 6]);
  int H = 0, mismatches = 0, compared = 0;
  Show(&menu, [&](HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    H = menu.m_heightSum;
    const int B = 2 * 167;
    for (int y = std::max(0, H - B); y < H; ++y)
      for (int x = 0; x < 44; ++x) {
        // Halving y and x maps each two by two block to one bitmap pixel. For the last menu row y
        // - H + B is 333, for the one above it 332, and both give bitmap row 166.
        const int row = (y - H + B) / 2;
        ++compared;
        mismatches += desktop_->Pixel(r.left + x, r.top + y) != bitmap.rows[static_cast<size_t>(row * 22 + x / 2)];
      }
  });
  platform::SetDisplayDpi(96);
  // Requires more than 100 full strip rows to have been compared; otherwise a menu that was never
  // shown would pass with no mismatches.
  EXPECT_GT(compared, 44 * 100);
  EXPECT_EQ(mismatches, 0);
}

// Keeps the paint calls of one kind that lie within an item's rows, in the order they were made,
// so that tests can index them. Only top and bottom are compared, with one pixel allowed below. A
// call that reaches further out is dropped, not clipped.
std::vector<platform::gdi::PaintEntry> Entries(const std::vector<platform::gdi::PaintEntry>& all, const char* primitive, RECT within) {
  std::vector<platform::gdi::PaintEntry> out;
  for (const platform::gdi::PaintEntry& e : all)
    if (e.primitive == primitive && e.rect.top >= within.top && e.rect.bottom <= within.bottom + 1) out.push_back(e);
  return out;
}

struct HeadingCase {
  const char* name;
  int id;
  bool linesExpected;
  bool textAtStripEdge;
};

// In a menu of headings only, the one with the longest caption sets the
// width, and a heading with strip loses 22 pixels of it to the strip.
const HeadingCase kHeadings[] = {
    {"without text: one unbroken line", 61574, true, false},
    {"caption wider than the item beside the strip", 61586, false, true},
};

TEST_F(MenuFixture, HeadingsDrawTheirEtchedLinesAroundTheCaption) {
  for (const HeadingCase& c : kHeadings) {
    SCOPED_TRACE(c.name);
    BCOwnerDrawMenu menu;
    menu.CreatePopupMenu();
    Append(&menu, c.id);
    // A heading without text measures only 2 pixels, which leaves nothing beside a strip of 22.
    // The second heading widens the menu and leaves the first row, the one under test, as it is.
    if (c.id == 61574) Append(&menu, 61573);  // gives the line some width
    BCMenuItem* record = FindMenuItem(c.id);
    Show(&menu, [&](HWND window) {
      std::vector<platform::gdi::PaintEntry> paint = desktop_->LastPaint(window);
      RECT client;
      GetClientRect(window, &client);
      RECT item{0, 0, client.right, record->GetHeight()};
      std::vector<platform::gdi::PaintEntry> lines = Entries(paint, "LineTo", item);
      std::vector<platform::gdi::PaintEntry> texts = Entries(paint, "TextOut", item);
      const int x = 22, w = client.right - 22;
      if (c.linesExpected) {
        // The etched line is a shadow line at y and a highlight line one pixel below, each drawn
        // in two halves that leave a place for a caption. Without a caption the halves meet.
        ASSERT_EQ(lines.size(), 4u);
        const int y = item.top + item.bottom / 2;
        EXPECT_EQ(lines[0].rect.left, x + 1);
        EXPECT_EQ(lines[0].rect.right, lines[1].rect.left) << "no gap between the two halves";
        EXPECT_EQ(lines[1].rect.right, x + w - 1);
        EXPECT_EQ(lines[0].rect.top, y);
        EXPECT_EQ(lines[0].color, GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(lines[2].rect.top, y + 1);
        EXPECT_EQ(lines[2].color, GetSysColor(COLOR_BTNHIGHLIGHT));
        EXPECT_TRUE(texts.empty());
      } else {
        // As the widest item, a caption of 100 measures 102 and keeps only 80 beside the strip.
        // That leaves no room for lines, and the text starts at the strip's edge instead of being
        // centred.
        EXPECT_TRUE(lines.empty());
      }
      if (c.textAtStripEdge) {
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rect.left, x);
        EXPECT_EQ(texts[0].text, record->m_text);
        EXPECT_EQ(texts[0].color, GetSysColor(COLOR_BTNTEXT));
      }
    });
  }
}

TEST_F(MenuFixture, AHeadingWithRoomCentresItsCaptionBetweenTwoLinesEachSide) {
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  Append(&menu, 61341);
  Append(&menu, 61221);  // a wider icon item
  BCMenuItem* heading = FindMenuItem(61341);
  Show(&menu, [&](HWND window) {
    RECT client;
    GetClientRect(window, &client);
    RECT item{0, 0, client.right, heading->GetHeight()};
    std::vector<platform::gdi::PaintEntry> paint = desktop_->LastPaint(window);
    std::vector<platform::gdi::PaintEntry> lines = Entries(paint, "LineTo", item);
    std::vector<platform::gdi::PaintEntry> texts = Entries(paint, "TextOut", item);
    ASSERT_EQ(texts.size(), 1u);
    const int tw = texts[0].rect.right - texts[0].rect.left;
    // This heading has no strip, so its caption is centred over the whole width. With a client
    // width of 200 and a caption of 60 it starts at 70, and the line runs from 1 to 68 and from
    // 132 to 199, 2 pixels clear of the text on each side.
    const int textX = (client.right - tw) / 2;
    EXPECT_EQ(texts[0].rect.left, textX);
    EXPECT_EQ(texts[0].font, "Arial") << "the header font";
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rect.left, 1);
    EXPECT_EQ(lines[0].rect.right, textX - 2);
    EXPECT_EQ(lines[1].rect.left, textX + tw + 2);
    EXPECT_EQ(lines[1].rect.right, client.right - 1);
  });
}

// At twice the resolution the header font outgrows the default font that
// measures a heading: the row still holds its caption.
using MenuAt192Fixture = At192<MenuFixture>;

TEST_F(MenuAt192Fixture, AHeadingsRowHoldsItsWholeCaption) {
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  Append(&menu, 61341);
  Append(&menu, 61221);
  BCMenuItem* heading = FindMenuItem(61341);
  Show(&menu, [&](HWND window) {
    std::vector<platform::gdi::PaintEntry> paint = desktop_->LastPaint(window);
    // Searches the whole paint log and not the result of Entries, which would leave out a caption
    // reaching well past its row, the very case to be measured here.
    auto caption = std::find_if(paint.begin(), paint.end(), [&](const platform::gdi::PaintEntry& e) {
      return e.primitive == std::string("TextOut") && e.text == heading->m_text;
    });
    ASSERT_NE(caption, paint.end());
    EXPECT_GE(caption->rect.top, 0);
    EXPECT_LE(caption->rect.bottom, heading->GetHeight());
  });
}

// Two items with the same image: a plain one above, and below it one in
// the row's state (the mouse over it for the selected states).
struct StateCase {
  const char* name;
  bool isDefault;
  bool disabled;
  bool selected;
  int fill;            // system colour of the item's background
  COLORREF textColour;
  int captions;        // TextOut calls of the caption
  bool imageAsPlain;   // the image's pixels equal the plain item's
};

// The image is compared as a whole square, background included, so it is expected to differ where
// the fill changes to the highlight. A disabled item keeps its grey caption even when selected.
const StateCase kStates[] = {
    {"plain", false, false, false, COLOR_MENU, GetSysColor(COLOR_MENUTEXT), 1, true},
    {"default: drawn twice", true, false, false, COLOR_MENU, GetSysColor(COLOR_MENUTEXT), 2, true},
    {"disabled: image in colour, caption grey", false, true, false, COLOR_MENU, GetSysColor(COLOR_GRAYTEXT), 1, true},
    {"selected", false, false, true, COLOR_HIGHLIGHT, RGB(255, 255, 255), 1, false},
    {"selected while disabled", false, true, true, COLOR_HIGHLIGHT, GetSysColor(COLOR_GRAYTEXT), 1, false},
};

TEST_F(MenuFixture, IconItemsDrawTheirStateDefaultTwiceAndDisabledWithTheirImage) {
  const int h = MenuRowHeight();
  for (const StateCase& c : kStates) {
    SCOPED_TRACE(c.name);
    BCOwnerDrawMenu menu;
    menu.CreatePopupMenu();
    // Both ids use image 1 of the shared list, so pixel differences between the two rows come from
    // the state and not from the picture.
    Append(&menu, 61204);
    Append(&menu, 61691);
    if (c.disabled) menu.EnableMenuItem(61691, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    if (c.isDefault) menu.m_defaultItem = 61691;
    // The mouse move is scripted before Show, which tracks the menu. The point is the middle of
    // the second row when the menu's top is at 100: for rows of 19, 100 + 19 + 9 = 128.
    if (c.selected) desktop_->Script([this, h] { desktop_->Move(POINT{130, 100 + h + h / 2}); });
    Show(&menu, [&](HWND window) {
      RECT r;
      GetWindowRect(window, &r);
      int differ = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          differ += desktop_->Pixel(r.left + 5 + x, r.top + (h - 16) / 2 + y) !=
                    desktop_->Pixel(r.left + 5 + x, r.top + h + (h - 16) / 2 + y);
      EXPECT_EQ(differ == 0, c.imageAsPlain);
      const RECT subject{0, h, r.right - r.left, 2 * h};
      std::vector<platform::gdi::PaintEntry> paint = desktop_->LastPaint(window);
      std::vector<platform::gdi::PaintEntry> texts = Entries(paint, "TextOut", subject);
      std::vector<platform::gdi::PaintEntry> fills = Entries(paint, "FillSolidRect", subject);
      std::vector<platform::gdi::PaintEntry> images = Entries(paint, "ImageList_Draw", subject);
      ASSERT_EQ(static_cast<int>(texts.size()), c.captions);
      EXPECT_EQ(texts[0].rect.left, 26);
      EXPECT_EQ(texts[0].color, c.textColour);
      EXPECT_EQ(texts[0].text, FindMenuItem(61691)->m_text);
      // The default item's caption is drawn again one pixel to the right, which thickens its
      // strokes. The width checked after Show must not grow by that pixel.
      if (c.captions == 2) {
        EXPECT_EQ(texts[1].rect.left, 27);
        EXPECT_EQ(texts[1].rect.top, texts[0].rect.top);
        EXPECT_EQ(texts[1].text, texts[0].text);
      }
      ASSERT_FALSE(fills.empty());
      EXPECT_EQ(fills.back().color, GetSysColor(c.fill));
      ASSERT_EQ(images.size(), 1u);
      EXPECT_EQ(images[0].text, "1");
      EXPECT_EQ(images[0].rect.left, 5);
    });
    EXPECT_EQ(static_cast<int>(desktop_->LastMenu().items[1].width), DefaultGuiExtent(FindMenuItem(61691)->m_text) + 28)
        << "the width stays the same";
  }
}

TEST_F(MenuFixture, AWebLinkItemShowsTheLibrarysPicture) {
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  AppendMenuHeading(&menu, GetMenuSystemSeperator(), FindMenuItem(static_cast<int>(GetMenuSystemSeperator())));
  Append(&menu, static_cast<int>(GetMenuSystemStart()));
  BCMenuItem* heading = FindMenuItem(static_cast<int>(GetMenuSystemSeperator()));
  // The middle of the first link's picture, as the library's list holds it.
  HDC screen = GetDC(nullptr);
  HDC probe = CreateCompatibleDC(screen);
  HBITMAP pixels = CreateCompatibleBitmap(screen, 16, 16);
  ReleaseDC(nullptr, screen);
  // The old bitmap is selected again before this one is deleted, because GDI does not delete a
  // bitmap that is still selected into a device context.
  HBITMAP oldPixels = SelectObject(probe, pixels);
  ImageList_Draw(GetiIconsImageList()->GetSafeHandle(), 0, probe, 0, 0, ILD_NORMAL);
  const COLORREF middle = GetPixel(probe, 8, 8);
  SelectObject(probe, oldPixels);
  DeleteObject(pixels);
  DeleteDC(probe);
  // If the picture's middle had the menu's own colour, the pixel check below would also pass with
  // no picture drawn.
  ASSERT_NE(middle, GetSysColor(COLOR_MENU));
  Show(&menu, [&](HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    const int top = heading->GetHeight();
    // The image's top is (row - 16) / 2 and its middle 8 below that, which equals row / 2 in whole
    // numbers: 1 + 8 = 9 for a row of 19.
    EXPECT_EQ(desktop_->Pixel(r.left + 5 + 8, r.top + top + MenuRowHeight() / 2), middle)
        << "the first link's picture";
    EXPECT_EQ(desktop_->Pixel(r.left + 5, r.top + top + (MenuRowHeight() - 16) / 2), GetSysColor(COLOR_MENU))
        << "its corner is transparent";
  });
}

// The operations that put records into menus, with the flags each gives.
TEST_F(MenuFixture, RecordsGoIntoMenusWithTheirFlags) {
  BCOwnerDrawMenu menu, sub;
  menu.CreatePopupMenu();
  sub.CreatePopupMenu();
  BCMenuItem* record = FindMenuItem(61204);
  AppendOwnerDrawItem(&menu, 61204, record);
  AppendMenuHeading(&menu, 61341, FindMenuItem(61341));
  AppendOwnerDrawPopup(&menu, FindMenuItem(61211), &sub);
  AppendSeparator(&menu);
  // The inserts act on the list as it stands. 61545 goes to the front, the separator to position 1
  // behind it, and 61544 before the item with id 61204, which gives the order listed in want.
  InsertOwnerDrawItem(&menu, 0, MF_BYPOSITION, 61545, FindMenuItem(61545));
  InsertSeparator(&menu, 1, MF_BYPOSITION);
  InsertOwnerDrawItem(&menu, 61204, MF_BYCOMMAND, 61544, FindMenuItem(61544));
  Measure(&menu);
  const platform::MenuSnapshot& shown = desktop_->LastMenu();
  struct Want {
    UINT id;
    UINT flags;
    BCMenuItem* record;
  };
  // Headings get MF_DISABLED though the calls pass no such flag, and MF_GRAYED is in the mask
  // below so that a greyed heading would fail. The popup's id is its submenu's handle.
  const Want want[] = {
      {61545, MF_OWNERDRAW | MF_DISABLED, FindMenuItem(61545)},
      {0, MF_SEPARATOR, nullptr},
      {61544, MF_OWNERDRAW | MF_DISABLED, FindMenuItem(61544)},
      {61204, MF_OWNERDRAW, record},
      {61341, MF_OWNERDRAW | MF_DISABLED, FindMenuItem(61341)},
      {static_cast<UINT>(reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu())), MF_OWNERDRAW | MF_POPUP, FindMenuItem(61211)},
      {0, MF_SEPARATOR, nullptr},
  };
  ASSERT_EQ(shown.items.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    const UINT mask = MF_OWNERDRAW | MF_DISABLED | MF_POPUP | MF_SEPARATOR | MF_GRAYED;
    EXPECT_EQ(shown.items[i].flags & mask, want[i].flags);
    if (want[i].record) {
      EXPECT_EQ(shown.items[i].itemData, reinterpret_cast<ULONG_PTR>(want[i].record));
    }
    if (!(want[i].flags & MF_SEPARATOR)) {
      EXPECT_EQ(shown.items[i].id, want[i].id);
    }
  }
}

// Every record is freed through its own destructor: the tables may hold
// records of derived kinds.
int g_probesDestroyed = 0;
// The count rises only if a delete through the base type reaches this destructor, which needs the
// base destructor to be virtual.
struct ProbeItem : BCIconMenuItem {
  ProbeItem() : BCIconMenuItem(1, "probe", nullptr, 0) {}
  ~ProbeItem() { ++g_probesDestroyed; }
};

TEST_F(MenuFixture, FreeingTheTablesRunsEachRecordsOwnDestructor) {
  g_MenuItems.Add(new ProbeItem);
  g_ExternalAppMenuItems.Add(new ProbeItem);
  // A null entry must be passed over: it adds nothing to the count of two, and the table must
  // still end up empty.
  g_MenuItems.Add(nullptr);
  FreeMenuItems();
  EXPECT_EQ(g_probesDestroyed, 2);
  EXPECT_EQ(g_MenuItems.GetCount(), 0);
  EXPECT_EQ(g_ExternalAppMenuItems.GetCount(), 0);
  // The table was emptied above, so it is built again to leave the shared state filled for
  // whatever runs next.
  InitMenuItems();
}

TEST_F(MenuFixture, ASnapshotShowsTheStripHeadingsDefaultAndDisabledItems) {
  // The main menu's items, all beside the strip.
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  for (int id : {61217, 61251, 61299}) Append(&menu, id);
  AppendMenuHeading(&menu, 61586, FindMenuItem(61586));
  for (int id : {61725, 61219, 61572, 61218, 61756}) Append(&menu, id);
  AppendMenuHeading(&menu, 61573, FindMenuItem(61573));
  for (int id : {61232, 61249}) Append(&menu, id);
  AppendMenuHeading(&menu, 61574, FindMenuItem(61574));
  Append(&menu, 61223);
  // One item is greyed and another made the default, so the picture shows both states beside plain
  // items and three headings, of which 61574 has no caption.
  menu.EnableMenuItem(61249, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  menu.m_defaultItem = 61218;
  SnapshotWholeMenu(&menu, "menu-items.png");
}

// The pictures of the items that are not the main menu's: the web links of
// the menu-data library and a contact's and the directories' commands.
TEST_F(MenuFixture, ASnapshotShowsTheWebLinksAndTheOtherMenusPictures) {
  BCOwnerDrawMenu menu;
  menu.CreatePopupMenu();
  AppendMenuHeading(&menu, GetMenuSystemSeperator(), FindMenuItem(static_cast<int>(GetMenuSystemSeperator())));
  // The links are added by the library's own count and not from a fixed list, so the picture grows
  // with the library.
  for (int i = 0; i < BCMenuConectedToURL::GetNumberOfMenus(); ++i)
    Append(&menu, static_cast<int>(GetMenuSystemStart()) + i);
  for (int id : {61204, 61214, 61208, 61205, 61206, 61207, 61210, 61209, 61213, 61212, 61470, 61473, 61238, 61775,
                 61776, 61812, 61813, 61643, 61782, 61597, 61300})
    Append(&menu, id);
  SnapshotWholeMenu(&menu, "menu-pictures.png");
}

}  // namespace
