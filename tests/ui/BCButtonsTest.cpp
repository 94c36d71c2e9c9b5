// The picture button, the colour swatch and the picture static, pressed and
// read back from the screen.
#include <string>
#include <vector>

#include "OwnerDrawnHost.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinSysColors.h"
#include "ui/BCButtons.h"

namespace {

constexpr UINT kButtonId = 2301;
constexpr COLORREF kUp = RGB(200, 0, 0);
constexpr COLORREF kDown = RGB(0, 0, 200);

class Buttons : public OwnerDrawnHost {
 protected:
  void SetUp() override {
    OwnerDrawnHost::SetUp();
    MakeSolidImages(images_, {kUp, kDown});
  }
  template <class Button>
  void Make(Button& button, int width = 40, int height = 30) {
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, At(10, 150, width, height), &host_, kButtonId));
    desktop_->Pump();
  }
  COLORREF Centre(HWND hwnd) {
    RECT r{};
    ::GetClientRect(hwnd, &r);
    return PixelOf(hwnd, r.right / 2, r.bottom / 2);
  }
  CImageList images_;
};

}  // namespace

// A toggle-mode button flips once per press however long it is held (and
// however often it is drawn meanwhile), and shows its down picture until
// the next press; a plain one is down only while held.
TEST_F(Buttons, ToggleFlipsOncePerPress) {
  struct Step {
    enum { kPress, kHoldAndRedraw, kRelease } what;
    int pressed;
    COLORREF shown;
  };
  struct Case {
    const char* name;
    int toggleMode;
    std::vector<Step> steps;
  } cases[] = {
      {"toggle",
       1,
       {{Step::kPress, 1, kUp},  // the picture chosen before the flip
        {Step::kHoldAndRedraw, 1, kDown},
        {Step::kHoldAndRedraw, 1, kDown},
        {Step::kRelease, 1, kDown},
        {Step::kHoldAndRedraw, 1, kDown},
        {Step::kPress, 0, kDown},
        {Step::kHoldAndRedraw, 0, kUp},
        {Step::kRelease, 0, kUp}}},
      {"plain", 0, {{Step::kPress, 0, kUp}, {Step::kHoldAndRedraw, 0, kUp}, {Step::kRelease, 0, kUp}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCToggleButton button;
    button.UseImageList(c.toggleMode, &images_, kToggleSharedUpDown);
    button.SetUpDownImages(0, 1);
    Make(button);
    POINT at = Screen(button.m_hWnd, 20, 15);
    for (const Step& step : c.steps) {
      switch (step.what) {
        case Step::kPress: desktop_->Press(at); break;
        case Step::kHoldAndRedraw:
          desktop_->Advance(700);
          Repaint(button.m_hWnd);
          break;
        case Step::kRelease: desktop_->Release(at); break;
      }
      EXPECT_EQ(button.IsPressed(), step.pressed) << step.what;
      EXPECT_EQ(Centre(button.m_hWnd), step.shown) << step.what;
    }
    button.DestroyWindow();
    desktop_->Advance(1000);
  }
}

// A stretched picture fills the face 3 pixels smaller than the button, from
// 1 pixel in (up) or 2 (down); an unstretched one is centred across, 1 or 2
// pixels from the top.
TEST_F(Buttons, StretchedAndCentredPictures) {
  const int w = 40, h = 30;
  struct Case {
    const char* name;
    int stretch;
    int pressed;
    RECT picture;  // where the picture's colour is, inclusive-exclusive
  } cases[] = {
      {"stretched, up", 1, 0, RECT{1, 1, 1 + w - 3, 1 + h - 3}},
      {"stretched, down", 1, 1, RECT{2, 2, 2 + w - 3, 2 + h - 3}},
      {"centred, up", 0, 0, RECT{(w - 2 - 16) / 2, 1, (w - 2 - 16) / 2 + 16, 17}},
      {"centred, down", 0, 1, RECT{(w - 4 - 16) / 2, 2, (w - 4 - 16) / 2 + 16, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCToggleButton button;
    button.UseImageList(0, &images_, 0);
    button.SetStretch(c.stretch);
    button.SetPressed(c.pressed);
    Make(button, w, h);
    HWND b = button.m_hWnd;
    const RECT& p = c.picture;
    EXPECT_EQ(PixelOf(b, p.left, p.top), kUp);
    EXPECT_EQ(PixelOf(b, p.right - 1, p.bottom - 1), kUp);
    EXPECT_NE(PixelOf(b, p.left - 1, p.top), kUp);
    EXPECT_NE(PixelOf(b, p.right, p.bottom - 1), kUp);
    EXPECT_NE(PixelOf(b, p.right - 1, p.bottom), kUp);
    button.DestroyWindow();
  }
}

// An own list is cut from the bitmap; the button sizes itself to the
// picture + 3 without moving.
TEST_F(Buttons, OwnPicturesFromABitmapAndSizeToImage) {
  BCToggleButton button;
  Make(button);
  ASSERT_TRUE(button.LoadImages(1, IDB_MENU_BUTTON, 74, 0));
  RECT before{};
  button.GetWindowRect(&before);
  button.SizeToImage();
  RECT after{};
  button.GetWindowRect(&after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right - after.left, 77);
  EXPECT_EQ(after.bottom - after.top, 23);
  EXPECT_FALSE(button.LoadImages(1, 65000, 74, 0)) << "a missing bitmap loads nothing";
  button.DestroyWindow();
}

// A subclass may colour the picture's background by the pressed state.
TEST_F(Buttons, TheBackgroundColourIsTheSubclasssChoice) {
  struct Shaded : BCToggleButton {
    std::vector<BOOL> asked;
    COLORREF GetBackgroundColor(BOOL pressed) override {
      asked.push_back(pressed);
      return pressed ? RGB(0, 255, 0) : RGB(255, 255, 0);
    }
  } button;
  CImageList transparent;
  MakeSolidImages(transparent, {RGB(255, 0, 255)});  // all mask: only the background shows
  button.UseImageList(0, &transparent, 0);
  button.SetPressed(1);
  Make(button);
  ASSERT_FALSE(button.asked.empty());
  EXPECT_TRUE(button.asked.back());
  EXPECT_EQ(Centre(button.m_hWnd), RGB(0, 255, 0));
  button.SetPressed(0);
  Repaint(button.m_hWnd);
  EXPECT_FALSE(button.asked.back());
  EXPECT_EQ(Centre(button.m_hWnd), RGB(255, 255, 0));
  button.DestroyWindow();
}

TEST_F(Buttons, ColourSwatchIsWhiteUntilSet) {
  BCColorButton button;
  Make(button);
  EXPECT_EQ(button.GetColor(), RGB(255, 255, 255));
  EXPECT_EQ(Centre(button.m_hWnd), RGB(255, 255, 255));
  button.SetColor(RGB(10, 120, 30));
  desktop_->Pump();
  EXPECT_EQ(Centre(button.m_hWnd), RGB(10, 120, 30));
  // Inside the frame: 1 pixel in at the left and top, 2 at the right and bottom.
  EXPECT_EQ(PixelOf(button.m_hWnd, 1, 1), RGB(10, 120, 30));
  EXPECT_EQ(PixelOf(button.m_hWnd, 37, 27), RGB(10, 120, 30));
  EXPECT_NE(PixelOf(button.m_hWnd, 38, 28), RGB(10, 120, 30));
  POINT at = Screen(button.m_hWnd, 20, 15);
  desktop_->Press(at);
  EXPECT_EQ(Centre(button.m_hWnd), RGB(10, 120, 30)) << "held, the swatch stays";
  desktop_->Release(at);
  button.DestroyWindow();
}

TEST_F(Buttons, IconStaticPaintsItsPictureAtTheOrigin) {
  BCIconStatic picture;
  ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE, At(10, 200, 24, 24), &host_));
  picture.m_imageList = &images_;
  picture.m_imageIndex = 1;
  Repaint(picture.m_hWnd);
  EXPECT_EQ(PixelOf(picture.m_hWnd, 0, 0), kDown);
  EXPECT_EQ(PixelOf(picture.m_hWnd, 15, 15), kDown);
  EXPECT_NE(PixelOf(picture.m_hWnd, 16, 16), kDown);
  picture.DestroyWindow();
}

TEST_F(Buttons, AtTwiceTheResolutionTheIconStaticsPictureIsTwiceAsLarge) {
  platform::SetDisplayDpi(192);
  BCIconStatic picture;
  ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE, At(10, 200, 40, 40), &host_));
  picture.m_imageList = &images_;
  picture.m_imageIndex = 1;
  Repaint(picture.m_hWnd);
  EXPECT_EQ(PixelOf(picture.m_hWnd, 0, 0), kDown);
  EXPECT_EQ(PixelOf(picture.m_hWnd, 31, 31), kDown);
  EXPECT_NE(PixelOf(picture.m_hWnd, 32, 32), kDown);
  picture.DestroyWindow();
  platform::SetDisplayDpi(96);
}
