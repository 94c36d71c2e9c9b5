#pragma once
// Text: UTF-8 drawn with the DejaVu faces through FreeType. A LOGFONT maps
// to a face by its name, family and pitch (sans, serif or monospace), its
// weight (600 and up: bold) and italic flag; a negative height is the em
// size in pixels, a positive one the cell height, 0 the default (11 pixels).
// A character the face lacks is drawn with an installed face that has it
// (fontconfig's choice). Each line is put in bidirectional display order
// and shaped: widths are the hinted advances with kerning, joining and
// marks. Bytes that are not UTF-8 draw as U+FFFD, one per byte; texts are
// never cut inside a character.
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/WinGdi.h"

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_HIDEPREFIX 0x00100000

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, const INT* dx);
// length -1: up to the terminating zero. Answers the height of the text.
int DrawText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int length, SIZE* size);
// How many bytes of the text fit in maxExtent (whole characters), and the
// extent of each prefix ending at a character's last byte.
BOOL GetTextExtentExPoint(HDC dc, LPCSTR text, int length, int maxExtent, LPINT fit, LPINT dx, SIZE* size);
BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);
int GetTextFace(HDC dc, int size, LPSTR name);
BOOL GetCharWidth32(HDC dc, UINT first, UINT last, LPINT widths);

namespace platform {

// The file of the DejaVu face that a font maps to (for tests and snapshots).
const char* FontFileOf(HFONT font);

// The installed font families (fontconfig's), sorted, each once; and the
// styles one family comes in ("Regular", "Bold", "Oblique", ...). A LOGFONT
// naming an installed family is drawn with it; the DejaVu, generic and
// well-known names keep the DejaVu faces.
std::vector<std::string> FontFamilies();
std::vector<std::string> FontStyles(const std::string& family);

// Caret and selection on one line of text as it is drawn (display order):
// the x of the caret before the character at byte pos (pos = length: after
// the last), the byte position nearest to x, and the spans [left, right)
// that the characters of bytes [from, to) cover, left to right (one span
// for text of one direction, more where directions mix).
int CaretPosition(HDC dc, const char* text, int length, int pos);
int PositionAtX(HDC dc, const char* text, int length, int x);
std::vector<std::pair<int, int>> SelectionSpans(HDC dc, const char* text, int length, int from, int to);

// One glyph of a line as the DC's font lays it out (for tests).
struct LaidOutGlyph {
  unsigned byte;   // offset of the character it draws
  unsigned index;  // the glyph's number in its face
  std::string file;  // the face's file
};
// The glyphs of one line of text in display order, left to right.
std::vector<LaidOutGlyph> LaidOutGlyphs(HDC dc, const char* text, int length);
// Decodes one UTF-8 character at text[*pos] and advances *pos past it;
// invalid bytes give U+FFFD and advance by one.
char32_t NextCodePoint(const char* text, size_t length, size_t* pos);
// The UTF-8 bytes of one character (none for a value past U+10FFFF).
std::string EncodeUtf8(char32_t c);

}  // namespace platform
