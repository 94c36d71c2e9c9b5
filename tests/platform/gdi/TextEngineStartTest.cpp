// The text engine started ahead of the first text: what the first window
// draws then opens no face file and renders no glyph of its own. Counted,
// in a process of its own (this program), where nothing drew before.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/FontFaces.h"
#include "platform/gdi/TextEngineStart.h"
#include "platform/gdi/WinText.h"

namespace {

struct FontCase {
  LONG height;
  const char* face;
  LONG weight;
};

// The dialogs' and the contact list's fonts, as they make them.
const FontCase kFirstFonts[] = {
    {-11, "MS Shell Dlg", FW_NORMAL},
    {-11, "MS Shell Dlg", FW_BOLD},
    {8, "MS Sans Serif", FW_NORMAL},
};

void DrawRow(HDC dc, const FontCase& font, const std::string& text) {
  HFONT made = CreateFont(font.height, 0, 0, 0, font.weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, font.face);
  HFONT old = SelectObject(dc, made);
  TextOut(dc, 2, 2, text.data(), static_cast<int>(text.size()));
  SIZE size{};
  GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteObject(made);
}

TEST(TextEngineStart, FirstTextOpensNoFaceFileAndRendersNoGlyphOfItsOwn) {
  ASSERT_EQ(platform::gdi::FaceFilesOpened(), 0) << "nothing may draw before this test in its process";
  // Text drawn from other threads while the engine starts waits for it.
  std::vector<std::thread> early;
  platform::StartTextEngine();
  for (int i = 0; i < 2; ++i)
    early.emplace_back([] {
      Canvas c(200, 20);
      DrawRow(c.dc(), kFirstFonts[0], "Early ~ text");
    });
  platform::StartTextEngine();  // once a process
  for (std::thread& t : early) t.join();
  platform::JoinTextEngineStart();
  const int opened = platform::gdi::FaceFilesOpened(), rendered = platform::gdi::GlyphsRendered();
  EXPECT_GT(opened, 0);
  EXPECT_GT(rendered, 0);

  // Printable ASCII (ligatures, such as an "ffl", are glyphs of their own).
  Canvas c(300, 20);
  for (const FontCase& font : kFirstFonts) DrawRow(c.dc(), font, "Contact 123456 {Away} [42] - On-line: Zed_Q?");
  EXPECT_EQ(platform::gdi::FaceFilesOpened(), opened);
  EXPECT_EQ(platform::gdi::GlyphsRendered(), rendered);
}

TEST(TextEngineStart, JoiningTwiceOrWithoutAThreadReturns) {
  platform::JoinTextEngineStart();
  platform::JoinTextEngineStart();
}

}  // namespace
