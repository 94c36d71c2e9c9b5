/*
 * Plays a run of frames on an owner-drawn button. SetAnimating starts a timer; a tick moves on one
 * frame and redraws at once, and DrawItem, which paints the frame, also notices that the run has
 * ended. The timer can outlive the animation: after a plain single run it stays to see the pointer
 * leave, then rewinds. DrawItem flips the latched press, which Release clears.
 */
#include "ui/BCAnimatedButton.h"

#include "platform/ctl/WinCommonControls.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"

namespace {

constexpr COLORREF kMaskColor = RGB(255, 0, 255);

}  // namespace

BEGIN_MESSAGE_MAP(BCAnimatedButton, CButton)
  ON_MESSAGE(WM_TIMER, OnAnimationTimer)
END_MESSAGE_MAP()

BOOL BCAnimatedButton::LoadImages(UINT bitmapId, int frameWidth, int loop) {
  m_frames.DeleteImageList();
  if (!m_frames.Create(bitmapId, frameWidth, 1, kMaskColor)) return FALSE;
  int cx = 0, cy = 0;
  ImageList_GetIconSize(m_frames, &cx, &cy);
  // The frames are drawn at the display's resolution.
  m_frameWidth = platform::ScaleToDpiStep(cx);
  m_frameHeight = platform::ScaleToDpiStep(cy);
  m_frame = 0;
  m_loop = loop ? 1 : 0;
  return TRUE;
}

void BCAnimatedButton::SetAnimating(int on, int reset) {
  if (on) {
    // A single run that stands on its last frame does not start again until m_frame is back at 0.
    if (!m_loop && m_frame == LastFrame()) return;
    m_animating = 1;
    // Counts the present frame as drawn, so that a repaint before the first tick is not taken for
    // the end of a looping run, which also shows frame 0.
    m_drawnSinceTick = 1;
    if (!m_timer && m_hWnd) m_timer = SetTimer(kAnimationTimerId, kAnimationStepMs);
    return;
  }
  m_animating = 0;
  m_playThrough = 0;
  // Without a reset the timer runs on, so that OnAnimationTimer can rewind a finished single run
  // once the pointer leaves.
  if (!reset) return;
  m_frame = 0;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  StopTimer();
}

void BCAnimatedButton::PlayThrough() {
  m_playThrough = 1;
  SetAnimating(1, 0);
}

void BCAnimatedButton::Release() {
  m_pressed = 0;
  RedrawNow();
}

void BCAnimatedButton::StopTimer() {
  if (m_timer && m_hWnd) KillTimer(kAnimationTimerId);
  m_timer = 0;
}

void BCAnimatedButton::RedrawNow() {
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

bool BCAnimatedButton::PointerInside() const {
  POINT at{};
  GetCursorPos(&at);
  RECT r{};
  GetWindowRect(&r);
  return PtInRect(&r, at) != FALSE;
}

LRESULT BCAnimatedButton::OnAnimationTimer(WPARAM id, LPARAM) {
  if (id != kAnimationTimerId) return Default();
  if (m_animating) {
    // While latched, the frame stands still but the timer keeps ticking.
    if (m_pressed) return 0;
    if ((!m_playThrough || m_frame == LastFrame()) && !PointerInside()) {
      SetAnimating(0, 1);
      return 0;
    }
    m_frame = GetFrameCount() > 0 ? (m_frame + 1) % GetFrameCount() : 0;
    m_drawnSinceTick = 0;
    RedrawNow();
    return 0;
  }
  if (!m_loop && !PointerInside()) {
    m_frame = 0;
    StopTimer();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  return 0;
}

void BCAnimatedButton::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  const bool held = (item->itemState & ODS_SELECTED) != 0;
  if (!held) {
    m_pressSeen = 0;
  } else if (!m_pressSeen) {
    // A held button may be drawn several times; m_pressSeen lets one hold flip the latch only
    // once.
    m_pressed = 1 - m_pressed;
    m_pressSeen = 1;
  }
  const bool down = m_pressed || held;
  const int frame = down ? 0 : m_frame;
  CDC picture;
  picture.CreateCompatibleDC(dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(dc, m_frameWidth > 0 ? m_frameWidth : 1, m_frameHeight > 0 ? m_frameHeight : 1);
  CBitmap* old = picture.SelectObject(&bitmap);
  picture.FillSolidRect(0, 0, m_frameWidth, m_frameHeight, GetSysColor(COLOR_BTNFACE));
  if (m_frames.GetSafeHandle()) platform::DrawImageAtDpi(m_frames, frame, picture.GetSafeHdc(), 0, 0, ILD_TRANSPARENT);
  RECT face = item->rcItem;
  dc->DrawFrameControl(&face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_CHECKED : 0));
  const int offset = down ? 2 : 1;
  dc->BitBlt(face.left + offset, face.top + offset, m_frameWidth, m_frameHeight, &picture, 0, 0, SRCCOPY);
  picture.SelectObject(old);
  // A tick's frame that ends the run stops the animation.
  const bool drawnByTick = !m_drawnSinceTick && m_animating;
  m_drawnSinceTick = 1;
  // A looping run ends when frame 0 comes round again, a single one on its last frame. Looping and
  // played-through runs are reset; a plain single run keeps its last frame showing.
  if (drawnByTick && (m_loop ? m_frame == 0 : m_frame == LastFrame())) SetAnimating(0, m_loop || m_playThrough);
}
