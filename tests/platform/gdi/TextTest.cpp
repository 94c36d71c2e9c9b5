/*
 * Checks text from the choice of a font file through measuring to the glyphs drawn. A test selects
 * a Font into a small Canvas and compares widths and metrics, or looks at the layout that
 * LaidOutGlyphs returns and at the entries that a DC's log receives while it paints. The display
 * resolution is process-wide, so tests that change it set it back to 96. The expected files are
 * the DejaVu faces and, for Chinese, another installed face.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/WinText.h"

namespace {

// Owns a font handle for the length of a scope. As in CreateFont, a positive height asks for a
// cell of that height and a negative one for an em of that size.
class Font {
 public:
  explicit Font(LONG height, const char* face = "MS Sans Serif", LONG weight = FW_NORMAL, BYTE italic = 0) {
    handle_ = CreateFont(height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
  }
  ~Font() { DeleteObject(handle_); }
  HFONT get() const { return handle_; }

 private:
  HFONT handle_;
};

// The width of the text in the DC's current font. The length is passed along, so an empty string
// measures 0 and no terminator is looked for.
int Extent(HDC dc, const std::string& text) {
  SIZE size{};
  GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

TEST(Text, ExtentIsTheSumOfTheCharacterAdvances) {
  Canvas c(10, 10);
  Font font(-13);
  SelectObject(c.dc(), font.get());
  INT widths[3];
  // The range includes both ends, so 'a' to 'c' fills three widths.
  ASSERT_TRUE(GetCharWidth32(c.dc(), 'a', 'c', widths));
  EXPECT_GT(widths[0], 0);
  // The sum holds for letters that are not kerned; "AV" in PairsAreKerned comes out narrower than
  // its parts.
  EXPECT_EQ(Extent(c.dc(), "abc"), widths[0] + widths[1] + widths[2]);
  EXPECT_EQ(Extent(c.dc(), ""), 0);
}

TEST(Text, FacesMapToDejaVuByNameWeightAndItalic) {
  struct Case {
    const char* face;
    LONG weight;
    BYTE italic;
    // A part of the path to look for. Without an ending, "DejaVuSerif" and "DejaVuSans" leave the
    // file's style suffix open.
    const char* file;
  } cases[] = {
      {"MS Sans Serif", FW_NORMAL, 0, "DejaVuSans.ttf"},
      {"Tahoma", FW_BOLD, 0, "DejaVuSans-Bold.ttf"},
      {"Courier New", FW_NORMAL, 0, "DejaVuSansMono.ttf"},
      {"Times New Roman", FW_NORMAL, 0, "DejaVuSerif"},
      {"Arial", FW_NORMAL, 1, "DejaVuSans"},
  };
  for (const Case& k : cases) {
    Font f(-12, k.face, k.weight, k.italic);
    std::string file = platform::FontFileOf(f.get());
    EXPECT_NE(file.find(k.file), std::string::npos) << k.face << " -> " << file;
  }
  Canvas c(10, 10);
  Font mono(-12, "Courier New");
  SelectObject(c.dc(), mono.get());
  // The narrowest and the widest letters measure the same in a face of fixed pitch.
  EXPECT_EQ(Extent(c.dc(), "iiii"), Extent(c.dc(), "WWWW"));
  Font regular(-12), bold(-12, "MS Sans Serif", FW_BOLD);
  SelectObject(c.dc(), regular.get());
  int plain = Extent(c.dc(), "Hello world");
  SelectObject(c.dc(), bold.get());
  EXPECT_GT(Extent(c.dc(), "Hello world"), plain);
}

TEST(Text, HeightsMapAsEmSizeOrCellHeight) {
  Canvas c(10, 10);
  for (LONG h : {11, 13, 16, 24}) {
    Font cell(h, "DejaVu Sans"), em(-h, "DejaVu Sans");
    TEXTMETRIC tc, te;
    SelectObject(c.dc(), cell.get());
    GetTextMetrics(c.dc(), &tc);
    SelectObject(c.dc(), em.get());
    GetTextMetrics(c.dc(), &te);
    // Scaling a face to a cell height rounds to whole pixels, hence the tolerance of one.
    EXPECT_NEAR(tc.tmHeight, h, 1) << h;
    EXPECT_GT(te.tmHeight, h) << h;  // the cell is taller than the em
    EXPECT_EQ(te.tmAscent + te.tmDescent, te.tmHeight);
    // The internal leading is the cell height less the em, so tmHeight - tmInternalLeading gives
    // the em size; the tests below use it that way.
    EXPECT_EQ(te.tmInternalLeading, te.tmHeight - h);
  }
}

// A face of fixed sizes (the system's dialog face) comes no smaller than
// its smallest size, 8 points: asked for less, its text is as tall as the
// 13-pixel cell of a scalable face at 96 dpi, and twice that at 192.
TEST(Text, AFaceOfFixedSizesComesNoSmallerThanItsSmallestSize) {
  Canvas c(10, 10);
  for (int dpi : {96, 192}) {
    // The resolution comes before the fonts, since the smallest size in pixels depends on it. The
    // reference is 13 pixels high at 96 dpi and 26 at 192.
    platform::SetDisplayDpi(dpi);
    Font arial(13 * dpi / 96, "Arial");
    TEXTMETRIC reference;
    SelectObject(c.dc(), arial.get());
    GetTextMetrics(c.dc(), &reference);
    // Cell heights and em sizes alike, none above 8 points at either resolution; -11 is just that
    // size at 96 dpi.
    for (LONG h : {8, 5, -6, -11}) {
      Font small(h);
      TEXTMETRIC tm;
      SelectObject(c.dc(), small.get());
      GetTextMetrics(c.dc(), &tm);
      EXPECT_NEAR(tm.tmHeight, reference.tmHeight, dpi / 96 + 1) << h << " at " << dpi;
      // 8 points in pixels, where adding 36 before dividing by 72 rounds to the nearest: 804 / 72
      // gives 11 at 96 dpi and 1572 / 72 gives 21 at 192.
      EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, (8 * dpi + 36) / 72, 1) << h << " at " << dpi;
    }
    Font large(-40);
    TEXTMETRIC tm;
    SelectObject(c.dc(), large.get());
    GetTextMetrics(c.dc(), &tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 40) << "a larger size is kept, at " << dpi;
    // Takes the large font out of the DC before its scope ends and deletes it.
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
  }
  platform::SetDisplayDpi(96);
}

// The menus' stock font is the system's dialog face at 8 points: it grows
// with the display's resolution as the dialogs do.
TEST(Text, TheStockGuiFontGrowsWithTheResolution) {
  Canvas c(10, 10);
  for (int dpi : {96, 100, 192}) {
    platform::SetDisplayDpi(dpi);
    TEXTMETRIC tm;
    SelectObject(c.dc(), GetStockObject(DEFAULT_GUI_FONT));
    GetTextMetrics(c.dc(), &tm);
    // 8 points come to 11 pixels at both 96 and 100 dpi, and to 21 at 192.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, std::max(11, (8 * dpi + 36) / 72)) << dpi;
    SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
  }
  platform::SetDisplayDpi(96);
}

TEST(Text, BytesThatAreNotUtf8DrawAsReplacementCharacters) {
  Canvas c(10, 10);
  Font font(-12);
  SelectObject(c.dc(), font.get());
  // The three bytes on the right are U+FFFD, the replacement character, in UTF-8. 0xFF cannot
  // occur in UTF-8 and is replaced by one of them.
  EXPECT_EQ(Extent(c.dc(), "\xff"), Extent(c.dc(), "\xEF\xBF\xBD"));
  EXPECT_EQ(Extent(c.dc(), "a\xC3"), Extent(c.dc(), "a\xEF\xBF\xBD"));  // cut sequence
  // These two bytes would spell "/" in a longer form than needed, which UTF-8 forbids; each byte
  // gets a replacement of its own.
  EXPECT_EQ(Extent(c.dc(), "\xC0\xAF"), 2 * Extent(c.dc(), "\xEF\xBF\xBD"));  // overlong
  // A three-byte sequence with its last byte missing; the length of 2 has to stop the decoder
  // there.
  EXPECT_TRUE(TextOut(c.dc(), 0, 0, "\xE2\x82", 2));
}

TEST(Text, ClippedOpaqueTextStaysInsideItsRectangle) {
  Canvas c(120, 40, RGB(255, 255, 255));
  Font font(-14);
  SelectObject(c.dc(), font.get());
  SetBkColor(c.dc(), RGB(0, 0, 255));
  SetTextColor(c.dc(), RGB(255, 255, 0));
  // The rectangle leaves 38 pixels to the right of the text's start, far fewer than the line
  // needs, so the clip has something to cut.
  RECT r{10, 10, 50, 30};
  const char* text = "A long line that does not fit";
  ExtTextOut(c.dc(), 12, 12, ETO_OPAQUE | ETO_CLIPPED, &r, text, static_cast<UINT>(std::strlen(text)), nullptr);
  EXPECT_EQ(c.CountOutside(r, RGB(255, 255, 255)), 0);
  EXPECT_EQ(c.At(10, 10), RGB(0, 0, 255));
  // The last pixel inside. Both corners are blue, so the background fills the rectangle and not
  // just the area behind the text.
  EXPECT_EQ(c.At(49, 29), RGB(0, 0, 255));
  // Some glyph pixels were drawn in the text colour inside.
  EXPECT_GT(c.CountInside(r, RGB(0, 0, 255)), 10);
}

struct EllipsisCase {
  const char* name;
  const char* text;
};

class Ellipsis : public ::testing::TestWithParam<EllipsisCase> {};

TEST_P(Ellipsis, EndsInsideTheWidthAtAWholeCharacter) {
  Canvas c(200, 30, RGB(255, 255, 255));
  Font font(-12);
  SelectObject(c.dc(), font.get());
  std::vector<platform::gdi::PaintEntry> log;
  // The DC hands each paint entry to this function, which shows the string really drawn after
  // shortening. It refers to the local vector, so it is taken off again before the test ends.
  platform::gdi::FindDC(c.dc())->log = [&log](platform::gdi::PaintEntry&& e) { log.push_back(std::move(e)); };
  std::string text = GetParam().text;
  int full = Extent(c.dc(), text);
  // Half of the full width, so the text has to be shortened.
  RECT r{5, 5, 5 + full / 2, 25};
  DrawText(c.dc(), text.c_str(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_VCENTER);
  platform::gdi::FindDC(c.dc())->log = nullptr;
  ASSERT_EQ(log.size(), 1u);
  const std::string& shown = log[0].text;
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  std::string kept = shown.substr(0, shown.size() - 3);
  // What stands before the dots must be the start of the text, byte for byte. The check after it
  // looks at the first byte left out: 10xxxxxx marks the inside of a UTF-8 character, so a cut
  // between the 0xC3 and 0xA9 of an accented letter would fail.
  EXPECT_EQ(text.compare(0, kept.size(), kept), 0);
  // The kept part ends at a character boundary.
  EXPECT_TRUE(kept.size() == text.size() || (static_cast<unsigned char>(text[kept.size()]) & 0xC0) != 0x80);
  EXPECT_LE(Extent(c.dc(), shown), r.right - r.left);
  EXPECT_EQ(c.CountOutside(r, RGB(255, 255, 255)), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, Ellipsis,
                         ::testing::Values(EllipsisCase{"Ascii", "The quick brown fox jumps over the lazy dog"},
                                           EllipsisCase{"Accents", "\xC3\xA9t\xC3\xA9 \xC3\xA0 la plage, d\xC3\xA9j\xC3\xA0 vu"},
                                           EllipsisCase{"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80 \xD0\xB8 \xD0\xB2\xD1\x81\xD0\xB5\xD0\xBC"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Text, DrawTextMeasuresAlignsAndWraps) {
  Canvas c(300, 100, RGB(255, 255, 255));
  Font font(-12);
  SelectObject(c.dc(), font.get());
  TEXTMETRIC tm;
  GetTextMetrics(c.dc(), &tm);
  RECT calc{0, 0, 0, 0};
  // DT_CALCRECT draws nothing; it sets the rectangle to the text's size, and the return value is
  // the height.
  int h = DrawText(c.dc(), "&File", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(h, tm.tmHeight);
  EXPECT_EQ(calc.right, Extent(c.dc(), "File"));  // the prefix is not drawn

  // Exactly as wide as two words, so four words need two lines.
  RECT wrap{0, 0, Extent(c.dc(), "word word"), 0};
  DrawText(c.dc(), "word word word word", -1, &wrap, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(wrap.bottom, 2 * tm.tmHeight);

  std::vector<platform::gdi::PaintEntry> log;
  platform::gdi::FindDC(c.dc())->log = [&log](platform::gdi::PaintEntry&& e) { log.push_back(std::move(e)); };
  RECT r{0, 0, 300, 40};
  // The log holds the two texts in the order drawn: entry 0 is centred both ways, entry 1 is
  // against the right and bottom edges.
  DrawText(c.dc(), "Hi", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  DrawText(c.dc(), "Hi", -1, &r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  platform::gdi::FindDC(c.dc())->log = nullptr;
  ASSERT_EQ(log.size(), 2u);
  int w = Extent(c.dc(), "Hi");
  EXPECT_EQ(log[0].rect.left, (300 - w) / 2);
  EXPECT_EQ(log[0].rect.top, (40 - tm.tmHeight) / 2);
  EXPECT_EQ(log[1].rect.left, 300 - w);
  EXPECT_EQ(log[1].rect.bottom, 40);
}

// Text in other scripts, as other people send it. The strings are the
// UTF-8 of: Hebrew "shalom", Arabic "salam", Chinese "hanzi".
const char kHebrew[] = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
// Four letters of two bytes each, as in the Hebrew word; the Chinese characters take three bytes
// each.
const char kArabic[] = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
const char kChinese[] = "\xE6\xBC\xA2\xE5\xAD\x97";

// For each glyph from left to right, the offset in the text of the character it came from; this
// makes the visual order comparable as plain numbers.
std::vector<unsigned> DisplayBytes(HDC dc, const std::string& text) {
  std::vector<unsigned> out;
  for (const platform::LaidOutGlyph& g : platform::LaidOutGlyphs(dc, text.data(), static_cast<int>(text.size())))
    out.push_back(g.byte);
  return out;
}

TEST(Text, RightToLeftRunsAreShownInDisplayOrder) {
  Canvas c(10, 10);
  Font font(-13);
  SelectObject(c.dc(), font.get());
  // In the second case "ab " takes bytes 0 to 2, the Hebrew letters start at 3, 5, 7 and 9, and "
  // cd" begins at 11. The Hebrew run alone is reversed, so the order is 0, 1, 2, then 9, 7, 5, 3,
  // then 11 to 13.
  struct Case {
    std::string text;
    std::vector<unsigned> order;  // byte offsets of the characters, left to right
  } cases[] = {
      {kHebrew, {6, 4, 2, 0}},
      {std::string("ab ") + kHebrew + " cd", {0, 1, 2, 9, 7, 5, 3, 11, 12, 13}},
      // A paragraph that starts right to left keeps its Latin run in reading order, on the left.
      {std::string(kHebrew) + " ab", {9, 10, 8, 6, 4, 2, 0}},
  };
  for (const Case& k : cases) EXPECT_EQ(DisplayBytes(c.dc(), k.text), k.order) << k.text;
}

TEST(Text, BracketsAreMirroredInRightToLeftText) {
  Canvas c(10, 10);
  Font font(-13);
  SelectObject(c.dc(), font.get());
  auto glyphs = [&](const std::string& t) { return platform::LaidOutGlyphs(c.dc(), t.data(), static_cast<int>(t.size())); };
  // The glyphs of the brackets in plain left-to-right text, to compare the mirrored ones with.
  unsigned open = glyphs("(")[0].index, close = glyphs(")")[0].index;
  auto rtl = glyphs(std::string("(") + kHebrew + ")");
  // Two brackets and four letters, one glyph each.
  ASSERT_EQ(rtl.size(), 6u);
  // Read right to left, the opening bracket (byte 0) stands on the right and opens to the left: ")" drawn.
  EXPECT_EQ(rtl.back().byte, 0u);
  EXPECT_EQ(rtl.back().index, close);
  // The closing bracket ends the text, so it stands leftmost and is drawn as "(".
  EXPECT_EQ(rtl.front().index, open);
}

TEST(Text, ArabicLettersJoin) {
  Canvas c(10, 10);
  Font font(-16);
  SelectObject(c.dc(), font.get());
  std::string word = kArabic;
  auto joined = platform::LaidOutGlyphs(c.dc(), word.data(), static_cast<int>(word.size()));
  ASSERT_EQ(joined.size(), 3u);  // lam and alef make one ligature
  int changed = 0;
  for (const platform::LaidOutGlyph& g : joined) {
    // Each letter is two bytes, so this cuts out the one that the glyph starts from and lays it
    // out without neighbours.
    std::string letter = word.substr(g.byte, 2);
    auto alone = platform::LaidOutGlyphs(c.dc(), letter.data(), 2);
    ASSERT_EQ(alone.size(), 1u);
    // The ligature differs from its single letter as well, so it counts as one change beside the
    // first letter's.
    if (alone[0].index != g.index) ++changed;  // a joining form, not the letter standing alone
  }
  EXPECT_EQ(changed, 2);  // seen takes its initial form; meem after alef stands alone
}

TEST(Text, CharactersTheFaceLacksComeFromAFaceThatHasThem) {
  Canvas c(80, 30, RGB(255, 255, 255));
  Font font(-16);
  SelectObject(c.dc(), font.get());
  auto glyphs = platform::LaidOutGlyphs(c.dc(), kChinese, -1);
  ASSERT_EQ(glyphs.size(), 2u);
  for (const platform::LaidOutGlyph& g : glyphs) {
    // Glyph 0 of a TrueType face is its sign for a missing character.
    EXPECT_NE(g.index, 0u) << "a missing-character box";
    EXPECT_EQ(g.file.find("DejaVu"), std::string::npos) << g.file;
  }
  // Latin beside it stays with the font's own face.
  auto latin = platform::LaidOutGlyphs(c.dc(), "a", 1);
  EXPECT_NE(latin[0].file.find("DejaVuSans"), std::string::npos);
  // And it is drawn: pixels in the text colour.
  SetTextColor(c.dc(), RGB(0, 0, 0));
  // sizeof counts the terminating zero, which must not be drawn; that leaves 6 bytes.
  TextOut(c.dc(), 2, 2, kChinese, -1 + static_cast<int>(sizeof kChinese));
  EXPECT_GT(c.CountInside(RECT{0, 0, 80, 30}, RGB(255, 255, 255)), 20);
}

TEST(Text, AnInstalledFamilyIsDrawnWithItsOwnFace) {
  auto families = platform::FontFamilies();
  ASSERT_TRUE(std::is_sorted(families.begin(), families.end()));
  auto chinese = std::find(families.begin(), families.end(), "WenQuanYi Micro Hei");
  // Stops here when the family is not installed, since the font made next would then come from
  // some other face.
  ASSERT_NE(chinese, families.end()) << "the set-up installs it";
  Font named(-14, "WenQuanYi Micro Hei");
  EXPECT_NE(std::string(platform::FontFileOf(named.get())).find("wqy"), std::string::npos);
  // Names the program's templates use keep the DejaVu faces, installed or not.
  Font dialog(-14, "MS Shell Dlg");
  EXPECT_NE(std::string(platform::FontFileOf(dialog.get())).find("DejaVuSans"), std::string::npos);
  auto styles = platform::FontStyles("DejaVu Sans");
  EXPECT_NE(std::find(styles.begin(), styles.end(), "Bold"), styles.end());
}

TEST(Text, PairsAreKerned) {
  Canvas c(10, 10);
  Font font(-24);
  SelectObject(c.dc(), font.get());
  // Kerning moves the V under the arm of the A, so the pair is narrower than the two letters
  // measured apart.
  EXPECT_LT(Extent(c.dc(), "AV"), Extent(c.dc(), "A") + Extent(c.dc(), "V"));
  // Measuring by prefixes agrees with the whole line.
  INT dx[2];
  int fit = 0;
  SIZE size{};
  // dx[i] is the width up to and including character i, so the last entry is the whole line. The
  // limit of 1000 is wide enough for both letters.
  GetTextExtentExPoint(c.dc(), "AV", 2, 1000, &fit, dx, &size);
  EXPECT_EQ(dx[1], Extent(c.dc(), "AV"));
  EXPECT_EQ(size.cx, dx[1]);
}

}  // namespace
