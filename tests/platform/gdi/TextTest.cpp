#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/WinText.h"

namespace {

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
  ASSERT_TRUE(GetCharWidth32(c.dc(), 'a', 'c', widths));
  EXPECT_GT(widths[0], 0);
  EXPECT_EQ(Extent(c.dc(), "abc"), widths[0] + widths[1] + widths[2]);
  EXPECT_EQ(Extent(c.dc(), ""), 0);
}

TEST(Text, FacesMapToDejaVuByNameWeightAndItalic) {
  struct Case {
    const char* face;
    LONG weight;
    BYTE italic;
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
    Font cell(h), em(-h);
    TEXTMETRIC tc, te;
    SelectObject(c.dc(), cell.get());
    GetTextMetrics(c.dc(), &tc);
    SelectObject(c.dc(), em.get());
    GetTextMetrics(c.dc(), &te);
    EXPECT_NEAR(tc.tmHeight, h, 1) << h;
    EXPECT_GT(te.tmHeight, h) << h;  // the cell is taller than the em
    EXPECT_EQ(te.tmAscent + te.tmDescent, te.tmHeight);
    EXPECT_EQ(te.tmInternalLeading, te.tmHeight - h);
  }
}

TEST(Text, BytesThatAreNotUtf8DrawAsReplacementCharacters) {
  Canvas c(10, 10);
  Font font(-12);
  SelectObject(c.dc(), font.get());
  EXPECT_EQ(Extent(c.dc(), "\xff"), Extent(c.dc(), "\xEF\xBF\xBD"));
  EXPECT_EQ(Extent(c.dc(), "a\xC3"), Extent(c.dc(), "a\xEF\xBF\xBD"));  // cut sequence
  EXPECT_EQ(Extent(c.dc(), "\xC0\xAF"), 2 * Extent(c.dc(), "\xEF\xBF\xBD"));  // overlong
  EXPECT_TRUE(TextOut(c.dc(), 0, 0, "\xE2\x82", 2));
}

TEST(Text, ClippedOpaqueTextStaysInsideItsRectangle) {
  Canvas c(120, 40, RGB(255, 255, 255));
  Font font(-14);
  SelectObject(c.dc(), font.get());
  SetBkColor(c.dc(), RGB(0, 0, 255));
  SetTextColor(c.dc(), RGB(255, 255, 0));
  RECT r{10, 10, 50, 30};
  const char* text = "A long line that does not fit";
  ExtTextOut(c.dc(), 12, 12, ETO_OPAQUE | ETO_CLIPPED, &r, text, static_cast<UINT>(std::strlen(text)), nullptr);
  EXPECT_EQ(c.CountOutside(r, RGB(255, 255, 255)), 0);
  EXPECT_EQ(c.At(10, 10), RGB(0, 0, 255));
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
  platform::gdi::FindDC(c.dc())->log = [&log](platform::gdi::PaintEntry&& e) { log.push_back(std::move(e)); };
  std::string text = GetParam().text;
  int full = Extent(c.dc(), text);
  RECT r{5, 5, 5 + full / 2, 25};
  DrawText(c.dc(), text.c_str(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_VCENTER);
  platform::gdi::FindDC(c.dc())->log = nullptr;
  ASSERT_EQ(log.size(), 1u);
  const std::string& shown = log[0].text;
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  std::string kept = shown.substr(0, shown.size() - 3);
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
  int h = DrawText(c.dc(), "&File", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(h, tm.tmHeight);
  EXPECT_EQ(calc.right, Extent(c.dc(), "File"));  // the prefix is not drawn

  RECT wrap{0, 0, Extent(c.dc(), "word word"), 0};
  DrawText(c.dc(), "word word word word", -1, &wrap, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(wrap.bottom, 2 * tm.tmHeight);

  std::vector<platform::gdi::PaintEntry> log;
  platform::gdi::FindDC(c.dc())->log = [&log](platform::gdi::PaintEntry&& e) { log.push_back(std::move(e)); };
  RECT r{0, 0, 300, 40};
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

}  // namespace
