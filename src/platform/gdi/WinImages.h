#pragma once
// Pictures: device-independent bitmaps (BMP), icons and cursors (ICO, CUR),
// image lists, and PNG snapshots. Every reader checks the sizes its headers
// claim against the bytes it has and refuses a picture that lies.
#include <string>
#include <vector>

#include "platform/gdi/WinGdi.h"

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define CBM_INIT 0x04
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// A bitmap from a DIB's header and colour table (info) and its bits, as the
// program's own resources give them.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage);

// Image lists.
ZEL_DECLARE_HANDLE(HIMAGELIST);
#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLORDDB 0x00FE
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020
#define ILC_PALETTE 0x0800
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_BLEND25 0x0002
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND50 0x0004
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50
#define ILD_MASK 0x0010
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Adds as many images as the bitmap is wide (whole images only); the mask
// bitmap's white pixels are transparent. Answers the first new index or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As above, with the pixels of the mask colour transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
#define ImageList_AddIcon(list, icon) ImageList_ReplaceIcon(list, -1, icon)
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
BOOL ImageList_Remove(HIMAGELIST list, int index);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style);

namespace platform {
// ImageList_Draw at the display's resolution: the image is stretched, by
// whole pixels where the step is whole, as ScaleToDpiStep scales lengths.
BOOL DrawImageAtDpi(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
}  // namespace platform

namespace platform {

// A decoded picture: 0x00RRGGBB pixels from the top row down.
struct DibImage {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  std::vector<RGBQUAD> colorTable;  // 8 bits per pixel or fewer
  std::vector<std::uint32_t> pixels;
};

// Decodes a DIB: a BMP file (with its 14-byte file header) or the packed
// form of resources (the info header first). 1, 4, 8, 16, 24 and 32 bits
// per pixel, uncompressed or with bit fields. False with a reason for
// anything malformed: no read goes past the given bytes.
bool DecodeDib(const void* data, size_t size, bool fileHeader, DibImage* out, std::string* error);
HBITMAP CreateBitmapFromDib(const void* data, size_t size, bool fileHeader);
HBITMAP LoadBmpFile(const char* path);
// The palette of a picture of 8 bits per pixel or fewer, or null.
HPALETTE CreateBitmapPalette(HBITMAP bitmap);
int BitmapSourceBits(HBITMAP bitmap);

// An icon or cursor from an ICO or CUR file's bytes: the image whose size is
// nearest (cx, cy) (0: the first). Null when malformed.
HICON CreateIconFromIco(const void* data, size_t size, int cx, int cy);

// PNG snapshots of a bitmap (or a part of it).
bool SaveBitmapPng(HBITMAP bitmap, const char* path, std::string* error = nullptr);
bool SaveDCPng(HDC dc, const RECT& rect, const char* path, std::string* error = nullptr);
// Reads a PNG into pixels, for comparing with golden images.
bool ReadPng(const char* path, DibImage* out, std::string* error = nullptr);

}  // namespace platform
