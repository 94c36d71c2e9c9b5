/*
 * Draws a menu entry as a colour swatch followed by its text, and looks the swatch colour up in
 * the stock palette. The width reported for the entry and the positions used in drawing share one
 * fixed 50-pixel column on the left.
 */
#include "ui/BCColorMenuItem.h"

#include <cstring>

#include "platform/gdi/WinSysColors.h"

BCColorMenuItem::BCColorMenuItem(std::int32_t commandId, const char* text, std::int32_t paletteIndex)
    : BCMenuItem(commandId, text), m_paletteIndex(paletteIndex) {}

// The 50 must stay equal to the text offset in Draw, where the swatch takes 5 to 45 of that
// column; otherwise long texts would be cut.
int BCColorMenuItem::GetWidth() { return MenuTextExtent(GetStockObject(DEFAULT_GUI_FONT), m_text).cx + 50; }

int BCColorMenuItem::GetHeight() { return GetSystemMetrics(SM_CYMENUSIZE); }

void BCColorMenuItem::Draw(CDC* dc, const DRAWITEMSTRUCT* item, int, BOOL) {
  const RECT& r = item->rcItem;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  dc->FillSolidRect(&r, selected ? GetSysColor(COLOR_HIGHLIGHT) : dc->GetBkColor());
  const COLORREF oldColour = dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  if (m_text) dc->TextOut(r.left + 50, r.top, m_text, static_cast<int>(std::strlen(m_text)));
  CBrush swatch(GetPaletteColor(m_paletteIndex));
  CBrush* oldBrush = dc->SelectObject(&swatch);
  dc->Rectangle(r.left + 5, r.top + 2, r.left + 45, r.bottom - 2);
  // The swatch brush must leave the DC before its destructor deletes it.
  dc->SelectObject(oldBrush);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
}

COLORREF GetPaletteColor(int index) {
  PALETTEENTRY entry{};
  auto palette = reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  // The sign is tested before the cast, which would turn -1 into a huge unsigned index.
  if (index < 0 || !palette || GetPaletteEntries(palette, static_cast<UINT>(index), 1, &entry) != 1)
    return GetSysColor(COLOR_WINDOWTEXT);
  return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}
