#pragma once
// A picture of the about box and the tip of the day: one image cut from a
// bitmap resource with its palette (null for pictures deeper than 8 bits,
// which are then not painted).
#include "platform/afx/AfxGdi.h"

struct BCDialogPicture {
  BCDialogPicture() = default;
  ~BCDialogPicture();
  BCDialogPicture(const BCDialogPicture&) = delete;
  BCDialogPicture& operator=(const BCDialogPicture&) = delete;

  // Loads the bitmap on the window's device context, magenta as its mask.
  void Load(HWND window, UINT resourceId);
  // Draws the image at (x, y); with realize, its palette is selected into
  // dc and realized first (and put back after).
  void Draw(HDC dc, int x, int y, bool realize);
  // WM_QUERYNEWPALETTE: the palette realized in the window's context, the
  // old one put back; the number of colours realized.
  UINT Realize(HWND window);

  HPALETTE m_palette = nullptr;
  CImageList m_images;
  int m_width = 0;
  int m_height = 0;
};
