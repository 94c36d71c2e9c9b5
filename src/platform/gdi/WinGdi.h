/*
 * Declares a Win32-style drawing interface in which plain structs describe objects, Create calls
 * turn them into handles, and SelectObject puts a handle into the device context that drawing
 * calls name. SelectObject answers the object it replaces, so a caller can put that back before
 * deleting its own. Colours, modes, origins and the clip are state of the device context, and
 * SaveDC and RestoreDC bracket changes to them. Numeric values are Win32's own, so flags and
 * struct fields combine as they do there.
 */
#pragma once
// The painter: device contexts over 32-bit surfaces, with Win32's objects
// (pens, brushes, fonts, bitmaps, palettes, regions) and drawing calls.
//
// Every surface holds 0x00RRGGBB pixels. A bitmap of 1 bit per pixel keeps
// only black and white and converts as Win32 does when blitted: to a colour
// surface its black takes the text colour and its white the background
// colour; from a colour surface the background colour becomes white and
// everything else black. Handles of objects are never reused, so a deleted
// object's handle stays invalid.
#include <type_traits>

#include "platform/gdi/WinSysColors.h"
#include "platform/kernel/WinTypes.h"

typedef int* LPINT;

// ---- Objects ----
struct LOGPEN {
  UINT lopnStyle;
  // Win32 reads the width from x alone; y has no meaning.
  POINT lopnWidth;
  // A COLORREF keeps red in its low byte, as GetRValue shows, while surfaces keep blue there: pure
  // red is 0x000000FF here and 0x00FF0000 as a pixel.
  COLORREF lopnColor;
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Its meaning follows lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for BS_PATTERN,
  // which is why it is pointer-sized.
  ULONG_PTR lbHatch;
};
// Counts the terminating zero, so a face name has at most 31 bytes.
#define LF_FACESIZE 32
struct LOGFONT {
  // To ask for a point size, pass minus points times dpi over 72: 9 points at 96 dpi is -12.
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  // Pitch sits in the low bits and family in the high four, so the two are ORed: FIXED_PITCH with
  // FF_MODERN gives 0x31.
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONT* LPLOGFONT;
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // The distance between rows includes padding: under CreateBitmap's rule, 17 pixels of 1 bit take
  // 4 bytes, not 3.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  // First of palNumEntries entries that run on past the struct, so the caller allocates the rest:
  // 256 entries need 8 + 255 * 4 = 1028 bytes.
  PALETTEENTRY palPalEntry[1];
};
// Blue comes first, the reverse of PALETTEENTRY, so copying one over the other swaps red and blue.
// Read as a little-endian number with the reserved byte 0, it is a surface pixel, 0x00RRGGBB.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct TEXTMETRIC {
  // By Win32's definition this is tmAscent plus tmDescent; internal leading lies inside it and
  // external leading is extra space between lines.
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  CHAR tmFirstChar;
  CHAR tmLastChar;
  CHAR tmDefaultChar;
  CHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRIC* LPTEXTMETRIC;
// In Win32 the hotspot matters for cursors only, and a null hbmColor means a black and white icon
// whose mask is double height, AND half above XOR half. Bitmaps received from GetIconInfo belong
// to the caller, who deletes them.
struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// With bold starting at 600, FW_MEDIUM still maps to a regular face and FW_SEMIBOLD already to a
// bold one.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
// Not zero, so a zero-filled LOGFONT asks for ANSI_CHARSET rather than the default.
#define DEFAULT_CHARSET 1
#define ANSI_CHARSET 0
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
// Memory contexts have a type of their own, so a test for OBJ_DC alone misses them.
#define OBJ_MEMDC 10

// Cannot clash with an RGB colour, whose top byte is 0.
#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu
// Cast through LONG_PTR so that -1 fills the whole pointer width; it differs from null, so a null
// test does not catch it.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HBRUSH GetSysColorBrush(int index);
HFONT CreateFontIndirect(const LOGFONT* font);
// The arguments are LOGFONT's fields in the same order.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face);
// Bits are rows of bitsPerPixel (1 or 32) from the top, each row padded to 16
// bits (1 bit) or 32 bits; null bits give a zeroed bitmap.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// In Win32 a fresh memory DC holds a 1 by 1 monochrome bitmap, so passing one here gives a
// monochrome bitmap; pass the DC of a colour surface to get colour.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HPALETTE CreatePalette(const LOGPALETTE* palette);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int size, LPVOID buffer);
DWORD GetObjectType(HGDIOBJ object);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// The nearest entry of the palette, by the sum of squared differences.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);

// The typed handles pass where HGDIOBJ is taken, and SelectObject answers
// the previous object in the type given.
template <class H>
concept ZelGdiHandle = std::is_same_v<H, HPEN> || std::is_same_v<H, HBRUSH> || std::is_same_v<H, HFONT> ||
                       std::is_same_v<H, HBITMAP> || std::is_same_v<H, HPALETTE> || std::is_same_v<H, HRGN>;
// The cast makes the argument an HGDIOBJ, so the call inside picks the plain function and does not
// recurse. The concept leaves out HDC, which has DeleteDC.
template <ZelGdiHandle H>
inline BOOL DeleteObject(H object) {
  return DeleteObject(reinterpret_cast<HGDIOBJ>(object));
}
template <ZelGdiHandle H>
inline int GetObject(H object, int size, LPVOID buffer) {
  return GetObject(reinterpret_cast<HGDIOBJ>(object), size, buffer);
}

// ---- Regions ----
#define NULLREGION 1
// Failure is 0 and an empty region is 1, so a plain truth test tells only failure apart; compare
// with NULLREGION to find emptiness.
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR 0
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// Takes src2 away from src1, so unlike AND, OR and XOR the order of the sources matters.
#define RGN_DIFF 4
#define RGN_COPY 5

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(LPCRECT rect);
// As in Win32, dest must be an existing region, whose old content is replaced.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, LPRECT rect);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, LPCRECT rect);
BOOL EqualRgn(HRGN a, HRGN b);

// ---- Device contexts ----
#define TRANSPARENT 1
#define OPAQUE 2
#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the bit of TA_RIGHT (6 is 4 + 2), as TA_BASELINE contains TA_BOTTOM (24 is 16 + 8).
// Mask and compare the whole value; a test of the single bit takes centred text for right-aligned.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_UPDATECP 1
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define RC_PALETTE 0x0100

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
template <ZelGdiHandle H>
inline H SelectObject(HDC dc, H object) {
  return reinterpret_cast<H>(SelectObject(dc, reinterpret_cast<HGDIOBJ>(object)));
}
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SaveDC(HDC dc);
// In Win32 a positive value is a level that SaveDC answered and a negative one counts back from
// the latest, so -1 undoes the last save.
BOOL RestoreDC(HDC dc, int saved);
// With no scaling calls here, a device coordinate is the logical one minus the window origin plus
// the viewport origin: x 15 with window 10 and viewport 30 lands on 35.
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
int GetDeviceCaps(HDC dc, int index);

namespace platform {
// The screen's resolution in dots per inch, which LOGPIXELSX/Y answer and
// point sizes follow: 96 until the display sets what the X server says.
int DisplayDpi();
void SetDisplayDpi(int dpi);  // kept within 48 to 480
// Pixels of a length given at 96 dots per inch, at the display's resolution.
int ScaleToDpi(int pixelsAt96);
// The same in the steps desktops scale by, quarters of 96 dpi (120, 144,
// 192, ...): a resolution near 96 keeps the lengths as they are.
int ScaleToDpiStep(int pixelsAt96);
}  // namespace platform
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);

// Clipping, in logical coordinates of the DC at the time of the call.
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, LPRECT rect);
// Win32 answers 1 for a clip, 0 for none and -1 for failure here, not the region codes above.
int GetClipRgn(HDC dc, HRGN region);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, LPCRECT rect);

// ---- Drawing ----
#define SRCCOPY 0x00CC0020u
// Bits 16 to 23 are the truth table of the operation, found by applying it to pattern 0xF0, source
// 0xCC and destination 0xAA: SRCAND is 0xCC & 0xAA = 0x88.
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
// Its table, 0xFB, is pattern OR NOT source OR destination, so it needs a source, unlike PATCOPY
// and PATINVERT.
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
// Win32 leaves the end point itself undrawn and makes it the current position, so joined lines do
// not draw a shared point twice.
BOOL LineTo(HDC dc, int x, int y);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT point);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, LPCRECT rect, HBRUSH brush);
int FrameRect(HDC dc, LPCRECT rect, HBRUSH brush);
BOOL InvertRect(HDC dc, LPCRECT rect);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN region);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
// Draws the focus rectangle: a dotted frame XORed, so a second call erases it.
BOOL DrawFocusRect(HDC dc, LPCRECT rect);

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// Masks for the two bits of each ring: outer is 1 | 2, inner is 4 | 8. An EDGE_ value takes one
// bit from each.
#define BDR_OUTER 0x0003
#define BDR_INNER 0x000C
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
// Asks for the rectangle to be shrunk to the inside of the edge, hence DrawEdge's writable rect.
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);

#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
// The low values are numbers whose meaning depends on the DFC_ type: 0 is close, scroll up or
// check box. From DFCS_INACTIVE up they are flags to be ORed in.
#define DFCS_CAPTIONCLOSE 0x0000
#define DFCS_CAPTIONMIN 0x0001
#define DFCS_CAPTIONMAX 0x0002
#define DFCS_CAPTIONRESTORE 0x0003
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTON3STATE 0x0008
#define DFCS_BUTTONPUSH 0x0010
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);

// ---- Icons and cursors ----
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_DEFAULTSIZE 0x0008
HICON CreateIconIndirect(ICONINFO* info);
BOOL GetIconInfo(HICON icon, ICONINFO* info);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
HICON CopyIcon(HICON icon);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFree,
                UINT flags);

// ---- Rectangles ----
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dest, LPCRECT src);
BOOL IsRectEmpty(LPCRECT rect);
// Left and top edges are inside, right and bottom outside, so adjoining rectangles never share a
// point.
BOOL PtInRect(LPCRECT rect, POINT point);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
// Moves every side, so dx 2 widens the rectangle by 4; negative values shrink it.
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL IntersectRect(LPRECT dest, LPCRECT a, LPCRECT b);
BOOL UnionRect(LPRECT dest, LPCRECT a, LPCRECT b);
// The result must be a rectangle, so in Win32 a is trimmed only where b spans its full width or
// height.
BOOL SubtractRect(LPRECT dest, LPCRECT a, LPCRECT b);
BOOL EqualRect(LPCRECT a, LPCRECT b);

#define GetRValue(c) (static_cast<BYTE>((c) & 0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))
#define PALETTERGB(r, g, b) (0x02000000u | RGB(r, g, b))
// The top byte marks an index, not a colour, so GetRValue and its siblings give no real
// components. The WORD cast keeps a large index out of that byte.
#define PALETTEINDEX(i) (static_cast<COLORREF>(0x01000000u | static_cast<WORD>(i)))
