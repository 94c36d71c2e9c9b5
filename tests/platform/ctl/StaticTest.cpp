/*
 * Creates static controls in a recording parent window and checks them from the outside: by the
 * drawing calls logged for their last paint, by pixels on the test desktop and by the messages the
 * parent hears. Make builds the control, the desktop delivers input and paints, and Has or a loop
 * over the paint log looks for the expected call. The parent can also answer back, through a hook
 * that supplies colours. Hooks and the display resolution outlast the statement that sets them, so
 * the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ctl/WinControls.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/res/WinResourceLoad.h"
#include "RecordingParent.h"

namespace {

class Statics : public RecordingFixture {
 protected:
  // The control is 100 wide and 30 high, with id 9. Coordinates in the tests below are relative to
  // its corner unless Screen converts them.
  HWND Make(DWORD style, const char* text = "Label") { return Child("Static", text, style, RECT{10, 10, 110, 40}, 9); }
  static std::vector<std::string> Primitives(const std::vector<platform::gdi::PaintEntry>& log) {
    std::vector<std::string> names;
    for (const auto& e : log) names.push_back(e.primitive);
    return names;
  }
  static bool Has(const std::vector<platform::gdi::PaintEntry>& log, const std::string& primitive) {
    for (const auto& e : log)
      if (e.primitive == primitive) return true;
    return false;
  }
};

// What each style paints: the text kinds write their text, the others draw
// their shape and no text.
TEST_F(Statics, EachStylePaintsItsShapeOrItsText) {
  // One row per style. The sunken row expects both an edge and the text, so the two checks are
  // independent of each other.
  struct Case {
    const char* what;
    DWORD style;
    const char* primitive;  // a call the paint must make
    bool text;
  } cases[] = {
      {"left text", SS_LEFT, "DrawText", true},
      {"centred text", SS_CENTER, "DrawText", true},
      {"simple text", SS_SIMPLE, "DrawText", true},
      {"etched frame", SS_ETCHEDFRAME, "DrawEdge", false},
      {"etched line", SS_ETCHEDHORZ, "DrawEdge", false},
      {"etched upright line", SS_ETCHEDVERT, "DrawEdge", false},
      {"black frame", SS_BLACKFRAME, "FrameRect", false},
      {"grey rectangle", SS_GRAYRECT, "FillRect", false},
      {"sunken text", SS_LEFT | SS_SUNKEN, "DrawEdge", true},
  };
  for (const Case& c : cases) {
    HWND s = Make(c.style);
    auto log = desktop_->LastPaint(s);
    EXPECT_TRUE(Has(log, c.primitive)) << c.what;
    // The text must match as well as the call, so a DrawText of some other string does not count.
    bool wrote = false;
    for (const auto& e : log)
      if (e.primitive == "DrawText" && e.text == "Label") wrote = true;
    EXPECT_EQ(wrote, c.text) << c.what;
    DestroyWindow(s);
  }
  // A centred text lies in the middle of its control.
  HWND centred = Make(SS_CENTER);
  for (const auto& e : desktop_->LastPaint(centred)) {
    if (e.primitive == "DrawText") {
      // The control is 100 wide, so its middle is 50 in its own coordinates; 2 pixels either way
      // leave room for rounding.
      EXPECT_NEAR((e.rect.left + e.rect.right) / 2, 50, 2);
    }
  }
}

TEST_F(Statics, AnEtchedLineIsTheShadowOverTheHighlight) {
  HWND line = Make(SS_ETCHEDHORZ);
  // The line is two pixels high: row 0 has the shadow colour and row 1 the highlight.
  POINT top = Screen(line, 20, 0), below = Screen(line, 20, 1);
  EXPECT_EQ(desktop_->Pixel(top.x, top.y), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(desktop_->Pixel(below.x, below.y), GetSysColor(COLOR_3DHILIGHT));
  POINT under = Screen(line, 20, 10);  // nothing else is drawn
  EXPECT_EQ(desktop_->Pixel(under.x, under.y), GetSysColor(COLOR_3DFACE));
}

TEST_F(Statics, TheParentsColourRequestSetsTextAndBackground) {
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  // The hook stands in for a parent that handles the colour request: it sets the colours on the
  // control's DC and returns the background brush. It holds yellow by reference, so it must be
  // cleared before this test returns.
  recorder_.colour = [&](UINT message, HDC dc) -> HBRUSH {
    if (message != WM_CTLCOLORSTATIC) return nullptr;
    SetTextColor(dc, RGB(200, 0, 0));
    SetBkColor(dc, RGB(255, 255, 0));
    return yellow;
  };
  HWND s = Make(SS_LEFT, "Warm");
  EXPECT_EQ(recorder_.colourRequests.back(), static_cast<UINT>(WM_CTLCOLORSTATIC));
  auto log = desktop_->LastPaint(s);
  bool filled = false, red = false;
  // The fill proves that the returned brush was used, the text colour that the DC settings
  // survived until the text was drawn.
  for (const auto& e : log) {
    if (e.primitive == "FillRect" && e.color == RGB(255, 255, 0)) filled = true;
    if (e.primitive == "DrawText" && e.text == "Warm" && e.color == RGB(200, 0, 0)) red = true;
  }
  EXPECT_TRUE(filled);
  EXPECT_TRUE(red);
  // Two pixels inside the bottom right corner of the 100 x 30 control, away from the left-aligned
  // text, so the pixel shows background and not a letter.
  POINT corner = Screen(s, 98, 28);
  EXPECT_EQ(desktop_->Pixel(corner.x, corner.y), RGB(255, 255, 0));
  // The order matters: with the hook gone and the window destroyed, no paint can ask for the brush
  // when it is deleted.
  recorder_.colour = nullptr;
  DestroyWindow(s);
  DeleteObject(yellow);
}

TEST_F(Statics, AnIconStaticKeepsAndDrawsItsIcon) {
  HWND s = Make(SS_ICON, "");
  HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
  ASSERT_NE(icon, nullptr);
  // STM_SETICON answers the icon it replaces; the control was made without one, so that is 0.
  EXPECT_EQ(SendMessage(s, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
  EXPECT_EQ(SendMessage(s, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
  desktop_->Pump();
  EXPECT_TRUE(Has(desktop_->LastPaint(s), "DrawIconEx"));
  EXPECT_FALSE(Has(desktop_->LastPaint(s), "DrawText"));
}

// An icon takes the screen's icon size, which grows with its resolution.
TEST_F(Statics, AnIconGrowsWithTheScreensResolution) {
  HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
  ASSERT_NE(icon, nullptr);
  for (int dpi : {96, 192}) {
    // Set before the control is created, so the control lives its whole life at this resolution.
    platform::SetDisplayDpi(dpi);
    // 100 x 100 instead of Make's 100 x 30, to hold the larger icon of 64 pixels.
    HWND s = Child("Static", "", SS_ICON, RECT{10, 10, 110, 110}, 9);
    SendMessage(s, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    desktop_->Pump();
    // Stays 0 when no icon is drawn, which fails the comparison below.
    int drawn = 0;
    for (const auto& e : desktop_->LastPaint(s))
      if (e.primitive == "DrawIconEx") drawn = e.rect.right - e.rect.left;
    // 32 pixels at 96 dpi and 32 * 192 / 96 = 64 at 192 dpi.
    EXPECT_EQ(drawn, 32 * dpi / 96) << dpi;
    DestroyWindow(s);
  }
  // The resolution belongs to the platform and not to the fixture, so it is put back for the tests
  // that follow.
  platform::SetDisplayDpi(96);
}

TEST_F(Statics, ClicksReachTheParentOnlyWithNotify) {
  HWND quiet = Make(SS_LEFT);
  // Take empties the record, so that only what the click causes is looked at.
  recorder_.Take();
  desktop_->Click(Centre(quiet));
  EXPECT_TRUE(recorder_.Codes(WM_COMMAND).empty());  // the click passes through to the parent
  DestroyWindow(quiet);
  HWND notifying = Make(SS_LEFT | SS_NOTIFY);
  recorder_.Take();
  desktop_->Click(Centre(notifying));
  desktop_->Advance(1000);  // past the double-click time
  desktop_->DoubleClick(Centre(notifying));
  // Only the first and the last code are fixed; what the double click sends in between is left
  // open.
  std::vector<UINT> codes = recorder_.Codes(WM_COMMAND);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), static_cast<UINT>(STN_CLICKED));
  EXPECT_EQ(codes.back(), static_cast<UINT>(STN_DBLCLK));
}

TEST_F(Statics, SettingTheTextRepaintsItAndReadsBackBounded) {
  HWND s = Make(SS_LEFT, "Before");
  SetWindowText(s, "After \xE2\x82\xAC");  // ends with the euro sign
  desktop_->Pump();
  bool after = false;
  for (const auto& e : desktop_->LastPaint(s))
    if (e.primitive == "DrawText" && e.text == "After \xE2\x82\xAC") after = true;
  EXPECT_TRUE(after);
  // Room for 8 bytes and the terminator. "After " takes 6 of them, which leaves 2 for a euro sign
  // of 3 bytes, so the copy stops at 6.
  char buffer[9];
  EXPECT_EQ(GetWindowText(s, buffer, sizeof buffer), 6);  // the euro sign does not fit whole
  EXPECT_STREQ(buffer, "After ");
  // The length is counted in bytes and not in characters: 6 + 3 = 9.
  EXPECT_EQ(GetWindowTextLength(s), 9);
}

}  // namespace
