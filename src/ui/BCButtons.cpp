/*
 * Paints the dialogs' picture and colour buttons from their draw-item data, and a static from an
 * image list. The toggle button composes its picture in a memory bitmap, updates its toggle state
 * during that same paint, then draws the frame and copies the picture over it. No click handler
 * takes part here: the held flag of successive paints drives the state.
 */
#include "ui/BCButtons.h"

#include <algorithm>

#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"

namespace {

constexpr COLORREF kMaskColor = 0xFF00FF;

// The picture's size as drawn, at the display's resolution.
SIZE PictureSize(CImageList* images) {
  int cx = 0, cy = 0;
  if (images && images->GetSafeHandle()) ImageList_GetIconSize(*images, &cx, &cy);
  return SIZE{platform::ScaleToDpiStep(cx), platform::ScaleToDpiStep(cy)};
}

bool IsHeld(LPDRAWITEMSTRUCT item) { return (item->itemState & ODS_SELECTED) != 0; }

void DrawPushFrame(CDC* dc, const RECT& rect, bool checked) {
  RECT face = rect;
  dc->DrawFrameControl(&face, DFC_BUTTON, DFCS_BUTTONPUSH | (checked ? DFCS_CHECKED : 0));
}

}  // namespace

// ---- BCToggleButton ---------------------------------------------------------

BOOL BCToggleButton::LoadImages(int toggleMode, UINT bitmapId, int pictureWidth, int stretch) {
  // Built in a local first, so a failed load returns FALSE with the previous pictures and mode
  // untouched.
  auto images = std::make_unique<CImageList>();
  if (!images->Create(bitmapId, pictureWidth, 2, kMaskColor)) return FALSE;
  m_ownImages = std::move(images);
  m_images = m_ownImages.get();
  m_toggleMode = toggleMode;
  m_stretch = stretch;
  m_imageIndex = kToggleOwnImages;
  return TRUE;
}

void BCToggleButton::UseImageList(int toggleMode, CImageList* images, int imageIndex) {
  // This destroys a list made by LoadImages, so m_images must be replaced at once. The new list is
  // only borrowed and has to outlive its use by the button.
  m_ownImages.reset();
  m_images = images;
  m_toggleMode = toggleMode;
  m_imageIndex = imageIndex;
}

void BCToggleButton::SizeToImage() {
  SIZE size = PictureSize(m_images);
  // The 3 extra pixels match the w - 3 and h - 3 of DrawFace: a scaled 16 x 16 picture gives a 19
  // x 19 button, whose stretched picture is 16 x 16 again.
  SetWindowPos(nullptr, 0, 0, size.cx + 3, size.cy + 3, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

COLORREF BCToggleButton::GetBackgroundColor(BOOL) { return GetSysColor(COLOR_BTNFACE); }

int BCToggleButton::PictureIndex() const {
  if (m_imageIndex == kToggleOwnImages) {
    int last = m_images ? m_images->GetImageCount() - 1 : 0;
    // The clamp lets a one-picture list serve both states: with last = 0, pressed 1 still gives
    // index 0.
    return std::max(0, std::min(m_pressed, last));
  }
  if (m_imageIndex == kToggleSharedUpDown) return m_pressed ? m_downIndex : m_upIndex;
  return m_imageIndex;
}

// Repaints during one press find m_toggledThisPress set and leave the state alone; the first paint
// after the release clears it. The 1 - m_pressed flip relies on a value of 0 or 1, which
// SetPressed keeps.
void BCToggleButton::UpdateToggle(bool held) {
  if (!m_toggleMode) return;
  if (!held) {
    m_toggledThisPress = 0;
  } else if (!m_toggledThisPress) {
    m_pressed = 1 - m_pressed;
    m_toggledThisPress = 1;
  }
}

void BCToggleButton::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  const bool held = IsHeld(item);
  const SIZE size = PictureSize(m_images);
  CDC picture;
  picture.CreateCompatibleDC(dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(dc, std::max<int>(size.cx, 1), std::max<int>(size.cy, 1));
  CBitmap* old = picture.SelectObject(&bitmap);
  picture.FillSolidRect(0, 0, size.cx, size.cy, GetBackgroundColor(m_pressed || held));
  if (m_images) platform::DrawImageAtDpi(*m_images, PictureIndex(), picture.GetSafeHdc(), 0, 0, ILD_TRANSPARENT);

  UpdateToggle(held);
  const bool down = m_pressed || held;
  DrawPushFrame(dc, item->rcItem, down);
  DrawFace(dc, item->rcItem, &picture, size.cx, size.cy, down);
  // The bitmap is destroyed before the DC, and GDI does not delete a bitmap that is still
  // selected.
  picture.SelectObject(old);
}

void BCToggleButton::DrawFace(CDC* dc, const RECT& face, CDC* picture, int width, int height, bool down) {
  const int w = static_cast<int>(face.right - face.left), h = static_cast<int>(face.bottom - face.top);
  const int inset = down ? 2 : 1;
  if (m_stretch) {
    dc->StretchBlt(face.left + inset, face.top + inset, w - 3, h - 3, picture, 0, 0, width, height, SRCCOPY);
    return;
  }
  // The centred picture may not cover the face, so the inside of the checked frame is first filled
  // with the plain face colour.
  if (down) {
    RECT inside{face.left + 2, face.top + 2, face.right - 2, face.bottom - 2};
    dc->FillSolidRect(&inside, GetSysColor(COLOR_BTNFACE));
  }
  const int x = (w - 2 * inset - width) / 2;
  dc->BitBlt(face.left + x, face.top + inset, width, height, picture, 0, 0, SRCCOPY);
}

// ---- BCColorButton ----------------------------------------------------------

void BCColorButton::SetColor(COLORREF color) {
  m_color = color;
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void BCColorButton::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  DrawPushFrame(dc, item->rcItem, IsHeld(item));
  const RECT& r = item->rcItem;
  RECT swatch{r.left + 1, r.top + 1, r.right - 2, r.bottom - 2};
  dc->FillSolidRect(&swatch, m_color);
}

// ---- BCIconStatic -----------------------------------------------------------

BEGIN_MESSAGE_MAP(BCIconStatic, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void BCIconStatic::OnPaint() {
  // Constructed even when there is nothing to draw: it validates the update region, without which
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (m_imageList && m_imageList->GetSafeHandle())
    platform::DrawImageAtDpi(m_imageList->GetSafeHandle(), m_imageIndex, dc.GetSafeHdc(), 0, 0, ILD_TRANSPARENT);
}
