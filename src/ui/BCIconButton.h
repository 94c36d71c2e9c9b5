#pragma once
// BCIconButton: a flat, self-painted button with an icon of the shared image
// list and a caption (or a short caption when the caption does not fit): a
// raised frame while the pointer is over it, a pressed look while held,
// and the "connecting" animation as its icon when it has frames. What a
// click does is the subclass's.
//
// The main window posts it a timer message on each of its 500 ms ticks: the
// tick that changed the tray's picture moves the animation on, the others
// end a press whose release happened elsewhere, and every tick takes the
// hover frame away once the pointer has left.
#include "platform/afx/AfxGdi.h"
#include "platform/afx/AfxWnd.h"

// The main window's tick ids as the button gets them.
constexpr UINT_PTR kTrayChangedTick = 12345;
constexpr UINT_PTR kPlainTick = 12345 + 1;

class BCIconButton : public CWnd {
 public:
  explicit BCIconButton(CImageList* images);
  ~BCIconButton() override = default;

  using CWnd::Create;
  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  // Icon index, caption string id, frame count (1, or 8 for the animated
  // icon) and short caption string id (0 for none); repaints at once.
  void SetContent(int icon, UINT captionId, int frames, UINT shortCaptionId);
  // 0 and no text when the caption fits; else the caption (cut to size
  // bytes at a whole character) and 1.
  int GetToolTipText(char* buffer, int size = 80);
  // The click action.
  virtual void OnClick() = 0;

  int IsPressed() const { return m_pressed; }
  int IsRunning() const { return m_running; }
  int IsDrawnHovered() const { return m_drawnHovered; }
  int GetCurrentIcon() const { return m_currentIcon; }
  // The text the last paint wrote (empty for none).
  const CString& GetShownText() const { return m_shownText; }
  // Where the caption starts, after the picture.
  int GetTextX() const { return m_textX; }

  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnTimer(UINT_PTR id);

 private:
  void RepaintNow();
  bool PointerInside() const;
  int TextWidth(const CString& text);
  // The caption that fits, the short one, or null.
  const CString* FittingCaption() const;
  void PaintFace(CDC* dc);

  int m_running = 0;
  int m_pressed = 0;
  RECT m_client{};
  CImageList* m_images;
  int m_icon = 0;
  int m_currentIcon = 0;
  int m_frames = 1;
  int m_textX = 18;
  int m_drawnHovered = 0;
  CString m_caption;
  CString m_shortCaption;
  int m_captionWidth = 0;
  int m_shortCaptionWidth = 0;
  CString m_shownText;

  DECLARE_MESSAGE_MAP()
};
