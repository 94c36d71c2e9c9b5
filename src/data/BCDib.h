#pragma once
// Bitmaps of the resource module with their palettes, and image lists cut
// from them. Palettes and bitmaps answered here belong to the caller
// (DeleteObject); a missing or malformed resource answers null.
#include "platform/afx/AfxGdi.h"
#include "platform/gdi/WinImages.h"

// The colour table of a picture of 8 bits per pixel or fewer as a logical
// palette of 2^bits entries; *countOut gets that count (0 and null for
// deeper pictures). Only the entries the header says the table holds are
// read (biClrUsed, when set); the others stay black.
HPALETTE CreateDibPalette(const BITMAPINFOHEADER* header, int* countOut);

// The bitmap resource as a bitmap of the device, made with its own palette
// realized in dc; the palette goes to *paletteOut (null for deeper pictures).
HBITMAP LoadDibWithPalette(HDC dc, HINSTANCE instance, UINT resourceId, HPALETTE* paletteOut);

// Makes imageList from the bitmap resource: pictures cx wide (0: one picture
// as wide as the bitmap) and as high as the bitmap, masked by maskColour.
// Answers the bitmap's palette; null, and no list, on any failure (and for
// a picture of more than 8 bits, which has no palette, with the list made).
HPALETTE LoadImageListFromDib(HDC dc, CImageList* imageList, UINT resourceId, int cx, int initial, int grow,
                              COLORREF maskColour);

// Makes imageList from the bitmap resource cut into count pictures side by
// side (1 when count is 0 or does not divide the width), magenta as mask.
// The bitmap's size goes to the optional outputs. False when the resource
// is missing or the list cannot be made.
BOOL CreateImageListFromBitmap(CImageList* imageList, UINT resourceId, int count, int* widthOut = nullptr,
                               int* heightOut = nullptr);
