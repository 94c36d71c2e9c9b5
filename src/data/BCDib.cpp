/*
 * Turns bitmap resources into device bitmaps and image lists together with their palettes. FindDib
 * checks that the header, colour table and bits lie within the resource before the other functions
 * read them. CreateDibPalette builds the palette, LoadDibWithPalette makes the bitmap with it
 * realized, and LoadImageListFromDib cuts that bitmap into pictures. CreateImageListFromBitmap
 * goes its own way through CBitmap and hands back no palette.
 */
#include "data/BCDib.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/afx/AfxThread.h"
#include "platform/res/WinResourceLoad.h"

namespace {

constexpr COLORREF kMagenta = 0xFF00FF;

// The entries a colour table holds: biClrUsed when set, else 2^bits.
DWORD HeldColours(const BITMAPINFOHEADER& h) {
  if (h.biBitCount > 8) return 0;
  DWORD full = 1u << h.biBitCount;
  // With 4 bits a pixel, biClrUsed 10 gives 10 entries, while 0 or 300 gives 16.
  return h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full;
}

// The packed DIB of a bitmap resource, when its header, table and bits fit
// in the bytes the resource has; null otherwise.
const BITMAPINFOHEADER* FindDib(HINSTANCE instance, UINT resourceId) {
  HRSRC found = FindResource(instance, MAKEINTRESOURCE(resourceId), RT_BITMAP);
  if (!found) return nullptr;
  DWORD size = SizeofResource(instance, found);
  auto* h = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(instance, found)));
  if (!h || size < sizeof(BITMAPINFOHEADER) || h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > size) return nullptr;
  if (h->biWidth <= 0 || h->biHeight == 0 || h->biBitCount == 0 || h->biBitCount > 32) return nullptr;
  if (h->biCompression != BI_RGB) return nullptr;
  std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(static_cast<long long>(h->biHeight)));
  // Rows are padded to 4 bytes: 10 pixels of 4 bits give (40 + 31) / 32 * 4 = 8 bytes.
  std::uint64_t stride = (static_cast<std::uint64_t>(h->biWidth) * h->biBitCount + 31) / 32 * 4;
  // Summed in 64 bits so that huge dimensions cannot wrap round and pass the size test.
  std::uint64_t need = h->biSize + std::uint64_t{HeldColours(*h)} * sizeof(RGBQUAD) + stride * rows;
  return need <= size ? h : nullptr;
}

const void* DibBits(const BITMAPINFOHEADER* h) {
  return reinterpret_cast<const BYTE*>(h) + h->biSize + HeldColours(*h) * sizeof(RGBQUAD);
}

}  // namespace

HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header, int* countOut) {
  int count = header && header->biBitCount <= 8 ? 1 << header->biBitCount : 0;
  if (countOut) *countOut = count;
  if (count == 0) return nullptr;
  // The vector is zero-filled, which is what leaves the entries past the held ones black.
  std::vector<BYTE> block(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(count);
  auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
  DWORD held = HeldColours(*header);
  for (DWORD i = 0; i < held; ++i)
    palette->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  return CreatePalette(palette);
}

HBITMAP LoadDibWithPalette(HDC dc, HINSTANCE instance, UINT resourceId, HPALETTE* paletteOut) {
  if (paletteOut) *paletteOut = nullptr;
  const BITMAPINFOHEADER* header = FindDib(instance, resourceId);
  if (!header) return nullptr;
  int count = 0;
  HPALETTE palette = CreateDibPalette(header, &count);
  if (paletteOut) *paletteOut = palette;
  HPALETTE previous = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
  // Has to precede CreateDIBitmap, which matches the picture's colours to the palette realized in
  // dc.
  if (palette) RealizePalette(dc);
  HBITMAP bitmap = CreateDIBitmap(dc, header, CBM_INIT, DibBits(header), reinterpret_cast<const BITMAPINFO*>(header),
                                  DIB_RGB_COLORS);
  // A palette cannot be deleted while a device context has it selected, so the old one goes back
  // first.
  if (previous) {
    SelectPalette(dc, previous, TRUE);
    RealizePalette(dc);
  }
  if (!paletteOut && palette) DeleteObject(palette);
  return bitmap;
}

HPALETTE LoadImageListFromDib(HDC dc, CImageList* imageList, UINT resourceId, int cx, int initial, int grow,
                              COLORREF maskColour) {
  if (!imageList) return nullptr;
  HPALETTE palette = nullptr;
  CBitmap bitmap;
  if (!bitmap.Attach(LoadDibWithPalette(dc, AfxGetInstanceHandle(), resourceId, &palette))) {
    if (palette) DeleteObject(palette);
    return nullptr;
  }
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  if (cx == 0) cx = bm.bmWidth;
  if (!imageList->Create(cx, bm.bmHeight, ILC_MASK | ILC_COLORDDB | ILC_PALETTE, initial, grow) ||
      imageList->Add(&bitmap, maskColour) < 0) {
    // Add can fail after Create has worked, so a list may already exist here and must go.
    imageList->DeleteImageList();
    if (palette) DeleteObject(palette);
    return nullptr;
  }
  return palette;
}

BOOL CreateImageListFromBitmap(CImageList* imageList, UINT resourceId, int count, int* widthOut, int* heightOut) {
  if (!imageList) return FALSE;
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(resourceId)) return FALSE;
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  if (widthOut) *widthOut = bm.bmWidth;
  if (heightOut) *heightOut = bm.bmHeight;
  // A bitmap 100 pixels wide with count 3 leaves a remainder and becomes one picture of 100; with
  // count 4 it becomes four of 25.
  if (count <= 0 || bm.bmWidth % count != 0) count = 1;
  return imageList->Create(resourceId, bm.bmWidth / count, 0, kMagenta);
}
