#include "ui/BCIconButton.h"

#include "core/BCNotify.h"
#include "data/BCUtil.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCSharedGdi.h"

namespace {

// The read picture of the animated kind: the current "connecting" frame.
constexpr int kConnectingKind = 25;

// Selects the shared normal font for the life of the object, when there is one.
class NormalFontIn {
 public:
  explicit NormalFontIn(CDC* dc) : m_dc(dc) {
    if (CFont* font = GetNormalFont()) m_old = dc->SelectObject(font);
  }
  ~NormalFontIn() {
    if (m_old) m_dc->SelectObject(m_old);
  }
  NormalFontIn(const NormalFontIn&) = delete;
  NormalFontIn& operator=(const NormalFontIn&) = delete;

 private:
  CDC* m_dc;
  CFont* m_old = nullptr;
};

}  // namespace

BEGIN_MESSAGE_MAP(BCIconButton, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
END_MESSAGE_MAP()

BCIconButton::BCIconButton(CImageList* images) : m_images(images) {
  int cx = 0, cy = 0;
  if (images && images->GetSafeHandle() && ImageList_GetIconSize(*images, &cx, &cy)) m_textX = platform::ScaleToDpiStep(cx) + 2;
}

BOOL BCIconButton::Create(const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

int BCIconButton::TextWidth(const CString& text) {
  CClientDC dc(this);
  NormalFontIn font(&dc);
  return dc.GetTextExtent(text).cx;
}

void BCIconButton::SetContent(int icon, UINT captionId, int frames, UINT shortCaptionId) {
  m_icon = m_currentIcon = icon;
  m_frames = frames;
  m_caption.Empty();
  m_caption.LoadString(captionId);
  m_shortCaption.Empty();
  if (shortCaptionId) m_shortCaption.LoadString(shortCaptionId);
  m_captionWidth = TextWidth(m_caption);
  m_shortCaptionWidth = shortCaptionId ? TextWidth(m_shortCaption) : 0;
  RepaintNow();
}

int BCIconButton::GetToolTipText(char* buffer, int size) {
  GetClientRect(&m_client);
  if (m_captionWidth + m_client.left + 17 < m_client.right) return 0;
  CopyTextCut(buffer, static_cast<std::size_t>(size), m_caption);
  return 1;
}

void BCIconButton::RepaintNow() {
  if (!m_hWnd) return;
  InvalidateRect(m_hWnd, nullptr, FALSE);
  UpdateWindow(m_hWnd);
}

bool BCIconButton::PointerInside() const {
  POINT at{};
  GetCursorPos(&at);
  RECT r{};
  GetWindowRect(&r);
  return PtInRect(&r, at) != FALSE;
}

const CString* BCIconButton::FittingCaption() const {
  if (m_textX + m_captionWidth + m_client.left < m_client.right) return &m_caption;
  if (m_shortCaptionWidth && m_textX + m_shortCaptionWidth + m_client.left < m_client.right) return &m_shortCaption;
  return nullptr;
}

void BCIconButton::PaintFace(CDC* dc) {
  RECT face = m_client;
  if (m_pressed) {
    dc->DrawFrameControl(&face, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_CHECKED);
  } else if (PointerInside()) {
    dc->DrawFrameControl(&face, DFC_BUTTON, DFCS_BUTTONPUSH);
    m_drawnHovered = 1;
  } else {
    dc->FillSolidRect(&face, GetSysColor(COLOR_BTNFACE));
    m_drawnHovered = 0;
  }
  const CString* caption = FittingCaption();
  m_shownText = caption ? *caption : CString();
  if (caption) {
    NormalFontIn font(dc);
    const int height = dc->GetTextExtent(*caption).cy;
    const int y = (static_cast<int>(m_client.bottom - m_client.top) - height) / 2;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc->ExtTextOut(m_textX, y, ETO_CLIPPED, &m_client, *caption, static_cast<UINT>(caption->GetLength()), nullptr);
  }
  if (m_images && m_images->GetSafeHandle())
    platform::DrawImageAtDpi(*m_images, m_currentIcon, dc->GetSafeHdc(), 1, 1, ILD_TRANSPARENT);
}

void BCIconButton::OnPaint() {
  CPaintDC dc(this);
  GetClientRect(&m_client);
  const int width = static_cast<int>(m_client.right - m_client.left);
  const int height = static_cast<int>(m_client.bottom - m_client.top);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap surface;
  surface.CreateCompatibleBitmap(&dc, width > 0 ? width : 1, height > 0 ? height : 1);
  CBitmap* old = memory.SelectObject(&surface);
  PaintFace(&memory);
  dc.BitBlt(0, 0, width, height, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

void BCIconButton::OnMouseMove(UINT, CPoint) {
  if (!m_drawnHovered) RepaintNow();
}

void BCIconButton::OnLButtonDown(UINT, CPoint) {
  if (m_pressed) return;
  m_pressed = 1;
  RepaintNow();
  HWND self = m_hWnd;
  m_running = 1;
  OnClick();
  if (!IsWindow(self)) return;
  m_running = 0;
  if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) || !PointerInside()) m_pressed = 0;
  if (!m_pressed) RepaintNow();
}

void BCIconButton::OnLButtonUp(UINT, CPoint) {
  m_pressed = 0;
  RepaintNow();
}

// The hover frame goes on every tick, so it is gone within one tick after
// the pointer left even while the tray's picture changes on each.
void BCIconButton::OnTimer(UINT_PTR id) {
  bool stale = false;
  if (id == kTrayChangedTick) {
    if (m_frames > 1) {
      m_currentIcon = GetReadEventIcon(kConnectingKind);
      stale = true;
    }
  } else if (!m_running && m_pressed && !PointerInside()) {
    m_pressed = 0;
    stale = true;
  }
  // Painting sets the flag again while the pointer is still over the button.
  if (m_drawnHovered) {
    m_drawnHovered = 0;
    stale = true;
  }
  if (stale) RepaintNow();
  Default();
}
