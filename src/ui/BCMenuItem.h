#pragma once
// The records behind owner-drawn menu items: BCMenuItem is a heading (a
// caption centred between etched lines) and the base of every item record;
// BCIconMenuItem is a command with its 16 x 16 image. Either may carry the
// side strip that the main menus show beside their items. Menus point to
// records and never own them.
#include <cstdint>

#include "platform/afx/AfxGdi.h"
#include "platform/wm/WinOwnerDraw.h"

class BCMenuItem {
 public:
  BCMenuItem(std::int32_t commandId, const char* text);
  // The bitmap's size is read from it; a shown height of 0 shows it whole.
  BCMenuItem(std::int32_t commandId, const char* text, CBitmap* bitmap, std::int32_t shownHeight);
  virtual ~BCMenuItem();
  BCMenuItem(const BCMenuItem&) = delete;
  BCMenuItem& operator=(const BCMenuItem&) = delete;

  // menuHeight is the sum of the heights the menu measured: its full height.
  virtual void Draw(CDC* dc, const DRAWITEMSTRUCT* item, int menuHeight, BOOL isDefault);
  virtual int GetWidth();
  virtual int GetHeight();

  std::int32_t m_commandId;
  char* m_text = nullptr;
  CBitmap* m_bitmap = nullptr;
  std::int32_t m_bitmapWidth = 0;
  std::int32_t m_bitmapHeight = 0;
  std::int32_t m_shownHeight = 0;

 protected:
  // Draws the strip when the record has one and narrows the rectangle by
  // the strip's width.
  void DrawSideStrip(CDC* dc, RECT* rect, int menuHeight) const;
};

class BCIconMenuItem : public BCMenuItem {
 public:
  BCIconMenuItem(std::int32_t commandId, const char* text, CImageList* images, std::int32_t imageIndex);
  BCIconMenuItem(std::int32_t commandId, const char* text, CImageList* images, std::int32_t imageIndex,
                 CBitmap* bitmap, std::int32_t shownHeight);
  BCIconMenuItem(std::int32_t commandId, const char* text, HICON icon);

  void Draw(CDC* dc, const DRAWITEMSTRUCT* item, int menuHeight, BOOL isDefault) override;
  int GetWidth() override;
  int GetHeight() override;

  std::int32_t m_imageIndex = -1;
  CImageList* m_imageList = nullptr;
  HICON m_icon = nullptr;
};

// The font headings are measured and drawn with (null: the device
// context's own); set at start-up from the shared drawing objects.
void SetMenuHeaderFont(CFont* font);
// A text's extent on the main window's device context (the screen's when
// there is none) with a font selected (none: its default font).
SIZE MenuTextExtent(HGDIOBJ font, const char* text);
