#pragma once
// Owner-drawn buttons and a picture static of the dialogs:
// - BCToggleButton: a picture button from an own or a shared image list,
//   with a pressed state that is drawn and, in toggle mode, flips once per
//   press; the picture stretched into the face or centred.
// - BCColorButton: a colour swatch (white until set).
// - BCIconStatic: a static that paints one picture of an image list.
#include <memory>

#include "platform/afx/AfxControls.h"
#include "platform/afx/AfxGdi.h"

// Image index values of BCToggleButton.
constexpr int kToggleOwnImages = -1;     // own list, picture = the pressed state
constexpr int kToggleSharedUpDown = -2;  // shared list, the up or the down index

class BCToggleButton : public CButton {
 public:
  BCToggleButton() = default;
  ~BCToggleButton() override = default;

  // An own image list cut from the bitmap into pictures of that width
  // (magenta is transparent); image index -1.
  BOOL LoadImages(int toggleMode, UINT bitmapId, int pictureWidth, int stretch);
  // A shared list with a fixed picture, or -2 with SetUpDownImages.
  void UseImageList(int toggleMode, CImageList* images, int imageIndex);
  void SetUpDownImages(int up, int down) {
    m_upIndex = up;
    m_downIndex = down;
  }
  // Sizes the button to its picture + 3 pixels each way, in place.
  void SizeToImage();
  virtual COLORREF GetBackgroundColor(BOOL pressed);
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  int IsPressed() const { return m_pressed; }
  void SetPressed(int pressed) { m_pressed = pressed ? 1 : 0; }
  void SetStretch(int stretch) { m_stretch = stretch; }

 private:
  // The picture the current state shows.
  int PictureIndex() const;
  void UpdateToggle(bool held);
  void DrawFace(CDC* dc, const RECT& face, CDC* picture, int width, int height, bool down);

  int m_toggleMode = 0;
  int m_toggledThisPress = 0;
  int m_imageIndex = kToggleOwnImages;
  int m_upIndex = 0;
  int m_downIndex = 0;
  CImageList* m_images = nullptr;
  int m_pressed = 0;
  int m_stretch = 1;
  std::unique_ptr<CImageList> m_ownImages;  // the list of image index -1
};

class BCColorButton : public CButton {
 public:
  void SetColor(COLORREF color);
  COLORREF GetColor() const { return m_color; }
  void DrawItem(LPDRAWITEMSTRUCT item) override;

 private:
  COLORREF m_color = 0xFFFFFF;
};

class BCIconStatic : public CStatic {
 public:
  // Set by the owning dialog; the list is not owned.
  int m_imageIndex = 0;
  CImageList* m_imageList = nullptr;

  afx_msg void OnPaint();

  DECLARE_MESSAGE_MAP()
};
