#pragma once
// BCAnimatedButton: the main window's menu button, an owner-drawn push
// button whose picture is a run of frames. The frames play while the
// pointer is over it (or once through when asked), looping or once; each
// press latches it down until the menu it opens has closed.
#include "platform/afx/AfxControls.h"
#include "platform/afx/AfxGdi.h"

constexpr UINT_PTR kAnimationTimerId = 12222;
constexpr UINT kAnimationStepMs = 80;

class BCAnimatedButton : public CButton {
 public:
  BCAnimatedButton() = default;
  ~BCAnimatedButton() override = default;

  // The frames are cut from the bitmap, frameWidth pixels each.
  BOOL LoadImages(UINT bitmapId, int frameWidth, int loop);
  void SetAnimating(int on, int reset);
  // Runs the frames once to the end, whether or not the pointer stays.
  void PlayThrough();
  // The latched look goes (the menu has closed) and the button is redrawn.
  void Release();

  void DrawItem(LPDRAWITEMSTRUCT item) override;

  int IsPressed() const { return m_pressed; }
  int IsAnimating() const { return m_animating; }
  int GetFrame() const { return m_frame; }
  int GetFrameCount() const { return m_frames.GetSafeHandle() ? m_frames.GetImageCount() : 0; }
  int GetFrameWidth() const { return m_frameWidth; }
  int GetFrameHeight() const { return m_frameHeight; }
  int Loops() const { return m_loop; }
  UINT_PTR GetTimer() const { return m_timer; }

 protected:
  afx_msg LRESULT OnAnimationTimer(WPARAM id, LPARAM lParam);

 private:
  int LastFrame() const { return GetFrameCount() > 0 ? GetFrameCount() - 1 : 0; }
  bool PointerInside() const;
  void StopTimer();
  void RedrawNow();

  int m_pressed = 0;
  CImageList m_frames;
  int m_pressSeen = 0;
  int m_frameHeight = 0;
  int m_frameWidth = 0;
  int m_frame = 0;
  int m_animating = 0;
  UINT_PTR m_timer = 0;
  int m_drawnSinceTick = 1;
  int m_playThrough = 0;
  int m_loop = 1;

  DECLARE_MESSAGE_MAP()
};
