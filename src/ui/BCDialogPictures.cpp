/*
 * Keeps an image and its palette together: Load fills both, Draw and Realize borrow a device
 * context's palette slot, and the destructor frees the palette.
 */
#include "ui/BCDialogPictures.h"

#include "data/BCDib.h"

namespace {
constexpr COLORREF kMask = RGB(255, 0, 255);
}

BCDialogPicture::~BCDialogPicture() {
  if (m_palette) ::DeleteObject(m_palette);
}

void BCDialogPicture::Load(HWND window, UINT resourceId) {
  HDC dc = ::GetDC(window);
  m_palette = LoadImageListFromDib(dc, &m_images, resourceId, 0, 1, 1, kMask);
  ::ReleaseDC(window, dc);
  // When no image list was made, width and height keep their initial 0.
  if (m_images.GetSafeHandle()) ImageList_GetIconSize(m_images, &m_width, &m_height);
}

void BCDialogPicture::Draw(HDC dc, int x, int y, bool realize) {
  HPALETTE old = nullptr;
  if (realize && m_palette) {
    old = ::SelectPalette(dc, m_palette, FALSE);
    ::RealizePalette(dc);
  }
  ImageList_Draw(m_images, 0, dc, x, y, ILD_NORMAL);
  // Restored so that m_palette is no longer selected when the destructor deletes it.
  if (old) ::SelectPalette(dc, old, TRUE);
}

UINT BCDialogPicture::Realize(HWND window) {
  HDC dc = ::GetDC(window);
  HPALETTE old = ::SelectPalette(dc, m_palette, FALSE);
  UINT realized = ::RealizePalette(dc);
  ::SelectPalette(dc, old, TRUE);
  ::RealizePalette(dc);
  ::ReleaseDC(window, dc);
  return realized;
}
