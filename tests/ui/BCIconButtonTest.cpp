// The flat icon button: hover frame and its end on the main window's tick,
// presses and the click action, the animated icon, and the caption that
// fits.
#include <cstring>
#include <string>
#include <vector>

#include "OwnerDrawnHost.h"
#include "core/BCNotify.h"
#include "platform/gdi/WinSysColors.h"
#include "ui/BCIconButton.h"
#include "ui/BCSharedGdi.h"

namespace {

constexpr UINT kButtonId = 2501;
constexpr UINT kLongCaption = 61646;   // "May I call you?"
constexpr UINT kShortCaption = 61829;  // "160"

class CountingButton : public BCIconButton {
 public:
  explicit CountingButton(CImageList* images) : BCIconButton(images) {}
  int clicks = 0;
  int runningSeen = 0;
  void OnClick() override {
    ++clicks;
    runningSeen = IsRunning();
  }
};

class IconButtons : public SharedGdiHost {
 protected:
  void Make(CountingButton& button, int width = 120, int height = 24) {
    ASSERT_TRUE(button.Create(At(10, 150, width, height), &host_, kButtonId));
    button.SetContent(ICON_ONLINE, kLongCaption, 1, kShortCaption);
    desktop_->Pump();
  }
  // The main window's tick, every 500 ms of the virtual clock.
  void Ticks(CountingButton& button, UINT_PTR id) { ::SetTimer(button.m_hWnd, id, 500, nullptr); }
  int NormalTextWidth(const char* text) {
    HDC dc = GetDC(nullptr);
    CDC* cdc = CDC::FromHandle(dc);
    CFont* old = GetNormalFont() ? cdc->SelectObject(GetNormalFont()) : nullptr;
    int width = cdc->GetTextExtent(text, static_cast<int>(std::strlen(text))).cx;
    if (old) cdc->SelectObject(old);
    ReleaseDC(nullptr, dc);
    return width;
  }
  POINT Outside() { return Screen(host_.m_hWnd, 600, 400); }
};

}  // namespace

// The raised frame shows while the pointer is over the button and is gone
// within one tick after it left, on either kind of tick.
TEST_F(IconButtons, HoverFrameGoesWithinATick) {
  for (UINT_PTR tick : {kPlainTick, kTrayChangedTick}) {
    SCOPED_TRACE(tick);
    CountingButton button(GetSharedImageList());
    Make(button);
    Ticks(button, tick);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    auto corner = [&] { return PixelOf(button.m_hWnd, 119, 23); };  // the raised frame's shadow
    EXPECT_EQ(corner(), face);
    desktop_->Move(Screen(button.m_hWnd, 60, 12));
    EXPECT_TRUE(button.IsDrawnHovered());
    EXPECT_NE(corner(), face);
    desktop_->Advance(500);
    EXPECT_TRUE(button.IsDrawnHovered()) << "still over it";
    EXPECT_NE(corner(), face);
    desktop_->Move(Outside());
    EXPECT_TRUE(button.IsDrawnHovered()) << "a window that the pointer left hears nothing";
    desktop_->Advance(500);
    EXPECT_FALSE(button.IsDrawnHovered());
    EXPECT_EQ(corner(), face);
    button.DestroyWindow();
  }
}

// A press runs the click action once, with the running flag set while it
// runs; the button is pressed while held and released by the release, or,
// when that happens elsewhere, by the next plain tick; a press while it is
// still pressed runs nothing.
TEST_F(IconButtons, PressesRunTheClickOnce) {
  enum Then { kNothing, kTick, kPressAgain };
  struct Case {
    const char* name;
    bool releaseOutside;
    int pressedAfterRelease;
    Then then;
  } cases[] = {
      {"released on the button", false, 0, kNothing},
      {"released elsewhere, then a tick", true, 1, kTick},
      {"released elsewhere, then pressed again", true, 1, kPressAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingButton button(GetSharedImageList());
    Make(button);
    Ticks(button, kPlainTick);
    POINT on = Screen(button.m_hWnd, 60, 12);
    desktop_->Press(on);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(button.runningSeen, 1);
    EXPECT_FALSE(button.IsRunning());
    EXPECT_TRUE(button.IsPressed()) << "held down over the button";
    if (c.releaseOutside) {
      desktop_->Move(Outside());
      desktop_->Release(Outside());
    } else {
      desktop_->Release(on);
    }
    EXPECT_EQ(button.IsPressed(), c.pressedAfterRelease);
    if (c.then == kTick) desktop_->Advance(500);
    if (c.then == kPressAgain) {
      desktop_->Advance(100);  // before the tick
      desktop_->Click(on);
    }
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(button.clicks, 1);
    button.DestroyWindow();
    desktop_->Advance(1000);
  }
}

// An animated button takes the current "connecting" frame on each tick that
// changed the tray; a still one keeps its icon; plain ticks move nothing.
TEST_F(IconButtons, AnimatedIconFollowsTheConnectingFrames) {
  struct Case {
    int frames;
    UINT_PTR tick;
    bool follows;
  } cases[] = {{8, kTrayChangedTick, true}, {1, kTrayChangedTick, false}, {8, kPlainTick, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    CountingButton button(GetSharedImageList());
    Make(button);
    button.SetContent(ICON_OFFLINE, kLongCaption, c.frames, 0);
    Ticks(button, c.tick);
    for (int step = 0; step < 3; ++step) {
      AdvanceConnectingIcon();
      desktop_->Advance(500);
      EXPECT_EQ(button.GetCurrentIcon(), c.follows ? GetReadEventIcon(25) : ICON_OFFLINE);
    }
    button.DestroyWindow();
  }
}

// The caption is written when it fits, else the short caption when that
// fits, else nothing; the tooltip gives the caption when it does not fit.
TEST_F(IconButtons, TheCaptionThatFitsIsWrittenAndTheRestIsTheTooltip) {
  const int caption = NormalTextWidth("May I call you?");
  const int shortCaption = NormalTextWidth("160");
  struct Case {
    int width;
    const char* shown;
    int tip;
  } cases[] = {
      {18 + caption + 1, "May I call you?", 0},
      {18 + caption, "160", 0},  // the tooltip's test leaves one pixel less for the icon
      {17 + caption, "160", 1},
      {18 + shortCaption + 1, "160", 1},
      {18 + shortCaption, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    CountingButton button(GetSharedImageList());
    Make(button, c.width);
    EXPECT_STREQ(button.GetShownText(), c.shown);
    char tip[80] = "untouched";
    EXPECT_EQ(button.GetToolTipText(tip, sizeof(tip)), c.tip);
    EXPECT_STREQ(tip, c.tip ? "May I call you?" : "untouched");
    button.DestroyWindow();
  }
  CountingButton button(GetSharedImageList());
  Make(button, 20);
  char small[5];
  EXPECT_EQ(button.GetToolTipText(small, sizeof(small)), 1);
  EXPECT_STREQ(small, "May ");
  button.SetContent(ICON_ONLINE, kLongCaption, 1, 0);
  EXPECT_STREQ(button.GetShownText(), "") << "no short caption to fall back on";
  button.DestroyWindow();
}
