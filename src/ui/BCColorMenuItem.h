#pragma once
// BCColorMenuItem: a menu entry with a colour swatch, the colour taken from
// an entry of the system's default palette.
#include "ui/BCMenuItem.h"

class BCColorMenuItem : public BCMenuItem {
 public:
  BCColorMenuItem(std::int32_t commandId, const char* text, std::int32_t paletteIndex);

  void Draw(CDC* dc, const DRAWITEMSTRUCT* item, int menuHeight, BOOL isDefault) override;
  int GetWidth() override;
  int GetHeight() override;

  std::int32_t m_paletteIndex;
};

// Entry index of the default system palette, or the window-text colour
// when the entry cannot be read.
COLORREF GetPaletteColor(int index);
