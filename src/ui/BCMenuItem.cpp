/*
 * Measures and paints the rows of owner-drawn menus. A menu first asks a record for its width and
 * height, then has it draw with the full menu height, which places the side strip. Both kinds of
 * record draw the strip first and then fill only what is left of the rectangle. Headings share one
 * font for measuring and drawing, so it has to be set before the first menu is measured.
 */
#include "ui/BCMenuItem.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/AfxThread.h"
#include "platform/afx/AfxWnd.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinSysColors.h"

namespace {

// Borrowed, never deleted here: the font must live as long as headings are drawn with it.
CFont* g_headerFont = nullptr;

// A picture row at 96 dpi: the picture's left edge, its size, the text's left edge.
constexpr int kIconX = 5;
constexpr int kIconSize = 16;
constexpr int kIconTextX = 26;

// The caller owns the copy and frees it with delete[]; null stays null, which later marks a record
// without a caption.
char* CopyText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

int Length(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

int CurrentTextHeight(CDC* dc) {
  TEXTMETRIC tm{};
  dc->GetTextMetrics(&tm);
  return tm.tmHeight;
}

// A pen of one system colour for a line.
void Line(CDC* dc, int colour, int x1, int x2, int y) {
  CPen pen(PS_SOLID, 1, GetSysColor(colour));
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(x1, y);
  dc->LineTo(x2, y);
  dc->SelectObject(old);
}

}  // namespace

void SetMenuHeaderFont(CFont* font) { g_headerFont = font; }

// Null text measures as an empty string. The old font goes back before the context is released,
// since a font still selected could not be deleted.
SIZE MenuTextExtent(HGDIOBJ font, const char* text) {
  CWnd* main = AfxGetMainWnd();
  HWND window = main ? main->m_hWnd : nullptr;
  HDC dc = GetDC(window);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32(dc, text ? text : "", Length(text), &size);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size;
}

BCMenuItem::BCMenuItem(std::int32_t commandId, const char* text) : m_commandId(commandId), m_text(CopyText(text)) {}

// The record copies the text but only points to the bitmap, which must outlive it. When the bitmap
// cannot be read, its width and height stay 0.
BCMenuItem::BCMenuItem(std::int32_t commandId, const char* text, CBitmap* bitmap, std::int32_t shownHeight)
    : m_commandId(commandId), m_text(CopyText(text)), m_bitmap(bitmap) {
  BITMAP bm{};
  if (bitmap && bitmap->GetBitmap(&bm)) {
    m_bitmapWidth = bm.bmWidth;
    m_bitmapHeight = bm.bmHeight;
  }
  m_shownHeight = shownHeight ? shownHeight : m_bitmapHeight;
}

BCMenuItem::~BCMenuItem() { delete[] m_text; }

// The bitmap sits at the menu's bottom, so menu row y shows bitmap row
// y - H + B; in a menu not taller than the bitmap only its bottom
// m_shownHeight rows show, and the strip above the bitmap is black. The
// strip grows with the display's resolution as the icons do.
void BCMenuItem::DrawSideStrip(CDC* dc, RECT* rect, int menuHeight) const {
  if (!m_bitmap) return;
  const int x = rect->left, top = rect->top, h = rect->bottom - rect->top;
  const int H = menuHeight, B = platform::ScaleToDpiStep(m_bitmapHeight);
  const int W = platform::ScaleToDpiStep(m_bitmapWidth);
  // Taking no scaling, a bitmap of 100 rows in a menu of 200 has band 100. A row at top 100 copies
  // from bitmap row 0, and a 20-pixel row at top 90 gets c = 100 - 200 + 20 + 90 = 10: ten black
  // pixels, then ten of bitmap.
  const int band = H > B ? B : platform::ScaleToDpiStep(m_shownHeight);
  CDC source;
  source.CreateCompatibleDC(dc);
  CBitmap* old = source.SelectObject(m_bitmap);
  // Strip rows [y, y + rows) from shown bitmap row sourceY on.
  auto copy = [&](int y, int rows, int sourceY) {
    if (B == m_bitmapHeight) {
      dc->BitBlt(x, y, W, rows, &source, 0, sourceY, SRCCOPY);
    } else {
      // Source rows are scaled back to the bitmap's own size: with 100 rows shown as 150, strip
      // row 75 reads bitmap row 50. At least one source row is read, since a thin slice could
      // round down to none.
      dc->StretchBlt(x, y, W, rows, &source, 0, sourceY * m_bitmapHeight / B, m_bitmapWidth,
                     std::max(1, rows * m_bitmapHeight / B), SRCCOPY);
    }
  };
  if (H - top <= band) {
    copy(top, h, top - H + B);
  } else {
    int c = band - H + h + top;
    if (c >= 1) {
      copy(top + h - c, c, B - band);
      dc->FillSolidRect(x, top, W, h - c, RGB(0, 0, 0));
    } else {
      dc->FillSolidRect(x, top, W, h, RGB(0, 0, 0));
    }
  }
  // A bitmap can be selected into only one memory context at a time, so it is released here for
  // the next row's drawing.
  source.SelectObject(old);
  rect->left += W;
}

int BCMenuItem::GetWidth() { return m_text ? MenuTextExtent(g_headerFont ? g_headerFont->GetSafeHandle() : nullptr, m_text).cx + 2 : 2; }

// The caption is drawn in the header font, which grows with the display's
// resolution faster than the default font does: the row holds either.
int BCMenuItem::GetHeight() {
  const int height = MenuTextExtent(nullptr, "a").cy;
  const int caption = g_headerFont ? MenuTextExtent(g_headerFont->GetSafeHandle(), "a").cy : 0;
  return std::max(height, caption) + 2;
}

void BCMenuItem::Draw(CDC* dc, const DRAWITEMSTRUCT* item, int menuHeight, BOOL) {
  RECT r = item->rcItem;
  DrawSideStrip(dc, &r, menuHeight);
  const int x = r.left, top = r.top, w = r.right - r.left, h = r.bottom - r.top;
  // Selected before the caption is measured, so that the centring uses the width really drawn.
  CFont* oldFont = g_headerFont ? dc->SelectObject(g_headerFont) : nullptr;
  const int tw = m_text ? dc->GetTextExtent(m_text, Length(m_text)).cx : 0;
  const int t = m_text ? 1 : 0;
  dc->FillSolidRect(&r, GetSysColor(COLOR_MENU));
  const int textX = w - tw < 0 ? x : x + (w - tw) / 2;
  // In a row 200 wide with a caption of 60, the text starts at 70 and side is 69, so the lines run
  // from 1 to 68 and from 132 to 199. A caption too wide for the row starts at the left without
  // lines. With no caption both halves meet in the middle as one separator line.
  const int side = (w - t - tw) / 2;
  if (side > 1) {
    const int y = top + h / 2;
    Line(dc, COLOR_BTNSHADOW, x + 1, textX - 2 * t, y);
    Line(dc, COLOR_BTNSHADOW, textX + tw + 2 * t, x + w - 1, y);
    Line(dc, COLOR_BTNHIGHLIGHT, x + 1, textX - 2 * t, y + 1);
    Line(dc, COLOR_BTNHIGHLIGHT, textX + tw + 2 * t, x + w - 1, y + 1);
  }
  if (m_text) {
    COLORREF oldColour = dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc->TextOut(textX, top + (h - CurrentTextHeight(dc)) / 2, m_text, Length(m_text));
    dc->SetTextColor(oldColour);
  }
  if (oldFont) dc->SelectObject(oldFont);
}

BCIconMenuItem::BCIconMenuItem(std::int32_t commandId, const char* text, CImageList* images, std::int32_t imageIndex)
    : BCMenuItem(commandId, text), m_imageIndex(imageIndex), m_imageList(images) {}

BCIconMenuItem::BCIconMenuItem(std::int32_t commandId, const char* text, CImageList* images, std::int32_t imageIndex,
                               CBitmap* bitmap, std::int32_t shownHeight)
    : BCMenuItem(commandId, text, bitmap, shownHeight), m_imageIndex(imageIndex), m_imageList(images) {}

// With no image list set, drawing falls back to the icon, which this record never destroys.
BCIconMenuItem::BCIconMenuItem(std::int32_t commandId, const char* text, HICON icon)
    : BCMenuItem(commandId, text), m_icon(icon) {}

// Unscaled, a caption of 100 needs 100 + 28 = 128, and a strip 21 wide adds 30 more. A null
// caption counts as 0.
int BCIconMenuItem::GetWidth() {
  int width = MenuTextExtent(GetStockObject(DEFAULT_GUI_FONT), m_text).cx + platform::ScaleToDpiStep(kIconTextX + 2);
  if (m_bitmap) width += platform::ScaleToDpiStep(m_bitmapWidth + 9);
  return width;
}

int BCIconMenuItem::GetHeight() { return std::max(platform::ScaleToDpiStep(kIconSize), GetSystemMetrics(SM_CYMENUSIZE)); }

void BCIconMenuItem::Draw(CDC* dc, const DRAWITEMSTRUCT* item, int menuHeight, BOOL isDefault) {
  RECT r = item->rcItem;
  DrawSideStrip(dc, &r, menuHeight);
  const int x = r.left, top = r.top, h = r.bottom - r.top;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  COLORREF fill, text;
  // Greyed is tested before selected, so a greyed row under the cursor gets the highlight fill but
  // keeps its grey text.
  if (item->itemState & (ODS_GRAYED | ODS_DISABLED)) {
    fill = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    text = GetSysColor(COLOR_GRAYTEXT);
  } else if (selected) {
    fill = GetSysColor(COLOR_HIGHLIGHT);
    text = RGB(255, 255, 255);
  } else {
    fill = GetSysColor(COLOR_MENU);
    text = GetSysColor(COLOR_MENUTEXT);
  }
  dc->FillSolidRect(&r, fill);
  const int size = platform::ScaleToDpiStep(kIconSize);
  const int imageX = x + platform::ScaleToDpiStep(kIconX), imageY = top + (h - size) / 2;
  // The image list wins over the icon. With neither, the text still starts at the same indent, so
  // captions line up.
  if (m_imageList)
    platform::DrawImageAtDpi(m_imageList->GetSafeHandle(), m_imageIndex, dc->GetSafeHdc(), imageX, imageY, ILD_TRANSPARENT);
  else if (m_icon)
    DrawIconEx(dc->GetSafeHdc(), imageX, imageY, m_icon, size, size, 0, nullptr, DI_NORMAL);
  // Transparent mode keeps the text from painting a box over the fill, and the second pass for a
  // default item from wiping out the first.
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(text);
  const int textY = top + (h - CurrentTextHeight(dc)) / 2;
  const int textX = x + platform::ScaleToDpiStep(kIconTextX);
  dc->TextOut(textX, textY, m_text ? m_text : "", Length(m_text));
  // Bold by drawing twice, so the width measured stays right.
  if (isDefault) dc->TextOut(textX + 1, textY, m_text ? m_text : "", Length(m_text));
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
}
