// Text drawing and measuring over the shaped lines of TextShaper.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unordered_map>

#include "platform/gdi/FontFaces.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TextShaper.h"
#include "platform/gdi/WinText.h"

namespace platform {

// Decodes the character at *pos, which must be below length, and moves *pos past it. Malformed
// input (a stray continuation byte, a sequence cut short, an overlong form, a surrogate or a value
// above 0x10FFFF) gives U+FFFD and consumes one byte, so a loop running while pos < length keeps
// advancing and reads nothing past length.
char32_t NextCodePoint(const char* text, size_t length, size_t* pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char c = byte(*pos);
  // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A continuation
  // byte such as 0x80 matches no pattern and gives 0, which is refused below.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || *pos + n > length) {
    ++*pos;
    return 0xFFFD;
  }
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(*pos + k) & 0xC0) != 0x80) {
      ++*pos;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: 0xC3 0xA9 starts as 3 and becomes (3 << 6) | 0x29 =
    // 0xE9.
    cp = (cp << 6) | (byte(*pos + k) & 0x3F);
  }
  // Smallest value that needs a sequence of n bytes, indexed by n. 0xC0 0x80 decodes to 0 from two
  // bytes, which is below 0x80 and so refused as overlong.
  static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++*pos;
    return 0xFFFD;
  }
  *pos += n;
  return cp;
}

// The reverse of NextCodePoint for one character: 0xE9 gives 0xC3 0xA9. A value from 0x110000 up
// gives an empty string.
std::string EncodeUtf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace platform

namespace platform::gdi {

namespace {

// A shaped line, or with dx the characters at the caller's own spacing
// (each glyph at the sum of the widths of the characters before its own).
struct Layout {
  // A copy of the shaped line's glyphs, since Shape hands out a shared const line that LayOut must
  // not move.
  std::vector<PlacedGlyph> glyphs;
  int width = 0;
};

// Without dx the shaped positions stand as they are. With dx, the array needs one entry per
// character as NextCodePoint counts them, not per byte, and the width becomes the sum of those
// entries.
Layout LayOut(FontFace& f, const char* text, size_t length, const INT* dx = nullptr) {
  auto shaped = Shape(f, text, length);
  Layout out{shaped->glyphs, shaped->width};
  if (!dx) return out;
  std::vector<int> startOf(length + 1, 0);  // x of the character starting at each byte
  int x = 0, index = 0;
  for (size_t pos = 0; pos < length;) {
    size_t at = pos;
    NextCodePoint(text, length, &pos);
    // Filled in at the bytes that begin a character. Clusters are such offsets too, because Shape
    // decodes with the same function. For a two-byte character and then "a", with dx {10, 8},
    // startOf[0] is 0, startOf[2] is 10 and the width ends at 18.
    startOf[at] = x;
    x += dx[index++];
  }
  // Each glyph moves to its character's start, keeping its place inside a cluster.
  std::unordered_map<unsigned, int> clusterX;
  for (PlacedGlyph& g : out.glyphs) {
    // emplace leaves an existing entry alone, so each glyph of a cluster is measured from the
    // cluster's first one: glyphs at 20 and 23 whose character now starts at 50 go to 50 and 53.
    int first = clusterX.emplace(g.cluster, g.x).first->second;
    g.x = startOf[g.cluster] + (g.x - first);
  }
  out.width = x;
  return out;
}

struct Metrics {
  int ascent, descent, height, aveWidth;
};

Metrics MetricsOf(const FontFace& f) { return Metrics{f.ascent, f.descent, f.ascent + f.descent, f.aveWidth}; }

// Mixes c over d channel by channel with weight a of 255; adding 127 rounds to the nearest value.
// With c 200, d 100 and a 128 a channel gives (25600 + 12700 + 127) / 255 = 150.
std::uint32_t Blend(std::uint32_t d, std::uint32_t c, unsigned a) {
  if (a >= 255) return c;
  unsigned inv = 255 - a;
  unsigned r = (((c >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * inv + 127) / 255;
  unsigned g = (((c >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * inv + 127) / 255;
  unsigned b = ((c & 0xFF) * a + (d & 0xFF) * inv + 127) / 255;
  return (r << 16) | (g << 8) | b;
}

// Draws laid-out glyphs with their pen origin at (x, baseline), surface
// coordinates, inside clip (surface coordinates) and the DC's clip.
void Render(DC& dc, const Layout& layout, int x, int baseline, const RECT* clip, const Font& font, int ascent) {
  Surface* s = dc.Target();
  if (!s) return;
  std::uint32_t color = ToPixel(dc.state.textColor);
  bool mono = dc.Mono();
  // The region's rectangles are disjoint, so a glyph crossing several of them blends into each
  // pixel once. Overlapping ones would darken its soft edges.
  for (const RECT& c0 : dc.Clip().Rects()) {
    RECT c = clip ? Intersect(c0, *clip) : c0;
    if (Empty(c)) continue;
    for (const PlacedGlyph& p : layout.glyphs) {
      const Glyph& g = *p.glyph;
      // Surface y grows downward while the glyph's offset and top count upward from the baseline,
      // so both are subtracted: baseline 20 and top 9 put the first row at 11.
      int gx = x + p.x + g.left, gy = baseline - p.y - g.top;
      RECT box = Intersect(RECT{gx, gy, gx + g.width, gy + g.height}, c);
      for (int yy = box.top; yy < box.bottom; ++yy) {
        std::uint32_t* row = s->Row(yy);
        // Alpha rows are g.width bytes apart, without padding. The box lies inside the glyph's own
        // rectangle, so yy - gy and xx - gx stay within the bitmap; an empty box comes back as
        // zeros and the loops do not run.
        const std::uint8_t* a = g.alpha.data() + static_cast<size_t>(yy - gy) * g.width;
        for (int xx = box.left; xx < box.right; ++xx) {
          unsigned alpha = a[xx - gx];
          if (!alpha) continue;
          if (mono) {
            // A monochrome surface cannot hold partial coverage, so a pixel is set from about half
            // coverage up, and any text colour other than black becomes white.
            if (alpha >= 128) row[xx] = color ? 0xFFFFFF : 0;
          } else {
            row[xx] = Blend(row[xx], color, alpha);
          }
        }
      }
    }
    // Underline and strike-out lines, one pixel per 12 of em.
    int thick = std::max(1, ascent / 12);
    // Clipped to the same rectangle as the glyphs, so a line crossing a complex clip is drawn
    // piece by piece as the outer loop goes on.
    auto line = [&](int y) {
      RECT r = Intersect(RECT{x, y, x + layout.width, y + thick}, c);
      for (int yy = r.top; yy < r.bottom; ++yy)
        for (int xx = r.left; xx < r.right; ++xx) s->Row(yy)[xx] = color;
    };
    if (font.log.lfUnderline) line(baseline + 1);
    if (font.log.lfStrikeOut) line(baseline - ascent / 3);
  }
}

// What a text call works with. The shared pointers keep the three objects alive until the call is
// over.
struct Prepared {
  std::shared_ptr<DC> dc;
  std::shared_ptr<Font> font;
  std::shared_ptr<FontFace> face;
};

// Looks up the DC and resolves its selected font to a face; false means that the handle names no
// DC. The callers take the engine's mutex first and hold it while they use the result.
bool Prepare(HDC handle, Prepared* out) {
  out->dc = FindDC(handle);
  if (!out->dc) return false;
  out->font = out->dc->state.font;
  out->face = Resolve(*out->font);
  return true;
}

// A negative length means that the text ends at its NUL. Null text counts as 0 bytes whatever
// length says.
size_t Length(LPCSTR text, int length) {
  if (!text) return 0;
  return length < 0 ? std::strlen(text) : static_cast<size_t>(length);
}

// Lock held: draws one line with the DC's alignment, background and clip.
void DrawLine(Prepared& p, int x, int y, const char* text, size_t length, const RECT* clipDevice, const INT* dx,
              bool useAlign) {
  DC& dc = *p.dc;
  Layout layout = LayOut(*p.face, text, length, dx);
  Metrics m = MetricsOf(*p.face);
  // From here on positions are device coordinates, and layout widths and font metrics are added to
  // them unscaled.
  int dxDev = dc.DX(x), dyDev = dc.DY(y);
  UINT align = useAlign ? dc.state.textAlign : 0;
  // TA_CENTER (6) contains the bit of TA_RIGHT (2), and TA_BASELINE (24) that of TA_BOTTOM (8).
  // The wider value has to be compared whole and first, or centred text would be taken as
  // right-aligned.
  if ((align & TA_CENTER) == TA_CENTER) dxDev -= layout.width / 2;
  else if (align & TA_RIGHT) dxDev -= layout.width;
  int top = dyDev;
  if ((align & TA_BASELINE) == TA_BASELINE) top -= m.ascent;
  else if (align & TA_BOTTOM) top -= m.height;
  // The background goes down before the glyphs, since their edges blend with whatever the surface
  // holds.
  if (dc.state.bkMode == OPAQUE) {
    RECT cell{dxDev, top, dxDev + layout.width, top + m.height};
    if (clipDevice) cell = Intersect(cell, *clipDevice);
    SolidFill(dc, cell, dc.state.bkColor);
  }
  Render(dc, layout, dxDev, top + m.ascent, clipDevice, *p.font, m.ascent);
  // Moves the current position past this text, so that the next TextOut carries on where this one
  // ended.
  if (useAlign && (align & TA_UPDATECP)) dc.state.position.x += layout.width;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

BOOL TextOut(HDC handle, int x, int y, LPCSTR text, int length) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Prepared p;
  if (!Prepare(handle, &p) || length < 0) return FALSE;
  size_t n = Length(text, length);
  // With TA_UPDATECP the caller's x and y give way to the current position. It is read before
  // DrawLine, which advances it, so the log entry below still has the starting point.
  if (p.dc->state.textAlign & TA_UPDATECP) {
    x = p.dc->state.position.x;
    y = p.dc->state.position.y;
  }
  DrawLine(p, x, y, text, n, nullptr, nullptr, true);
  SIZE size{LayOut(*p.face, text, n).width, MetricsOf(*p.face).height};
  p.dc->Log("TextOut", RECT{x, y, x + size.cx, y + size.cy}, p.dc->state.textColor, std::string(text, n));
  return TRUE;
}

BOOL ExtTextOut(HDC handle, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, const INT* dx) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Prepared p;
  if (!Prepare(handle, &p)) return FALSE;
  DC& dc = *p.dc;
  RECT device{};
  if (rect) {
    // A rectangle given right to left or bottom up is taken as its normal form.
    device = dc.Device(*rect);
    if (device.left > device.right) std::swap(device.left, device.right);
    if (device.top > device.bottom) std::swap(device.top, device.bottom);
  }
  // The opaque rectangle is filled even when there is no text, which makes an empty string with
  // ETO_OPAQUE a plain rectangle fill.
  if (rect && (options & ETO_OPAQUE)) SolidFill(dc, device, dc.state.bkColor);
  size_t n = text ? length : 0;
  if (n) {
    // DrawLine reads the background mode from the DC, so the mode is changed there for the one
    // call and put back afterwards. A return added in between would leave the DC transparent.
    int saved = dc.state.bkMode;
    if (rect && (options & ETO_OPAQUE)) dc.state.bkMode = TRANSPARENT;  // the rectangle is the background
    DrawLine(p, x, y, text, n, (rect && (options & ETO_CLIPPED)) ? &device : nullptr, dx, true);
    dc.state.bkMode = saved;
  }
  // The log takes logical coordinates: the caller's rectangle as given, before it was mapped and
  // normalized, or else the extent of the text from (x, y).
  RECT logged = rect ? *rect : RECT{x, y, x + LayOut(*p.face, text, n).width, y + MetricsOf(*p.face).height};
  dc.Log(n ? "ExtTextOut" : "FillSolidRect", logged, n ? dc.state.textColor : dc.state.bkColor,
         std::string(text ? text : "", n));
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC handle, LPCSTR text, int length, SIZE* size) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Prepared p;
  if (!Prepare(handle, &p) || !size || length < 0) return FALSE;
  *size = SIZE{LayOut(*p.face, text, Length(text, length)).width, MetricsOf(*p.face).height};
  return TRUE;
}

// Adds up the advances in text order and notes how far the text stays within maxExtent. fit counts
// bytes and ends on a whole character; dx, when given, needs room for one entry per byte. A
// two-byte character 7 wide with maxExtent 7 gives fit 2 and dx {7, 7}. Each of fit, dx and size
// may be null.
BOOL GetTextExtentExPoint(HDC handle, LPCSTR text, int length, int maxExtent, LPINT fit, LPINT dx, SIZE* size) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Prepared p;
  if (!Prepare(handle, &p) || length < 0) return FALSE;
  size_t n = Length(text, length), pos = 0;
  auto line = Shape(*p.face, text, n);
  int x = 0, fitted = 0;
  while (pos < n) {
    size_t start = pos;
    platform::NextCodePoint(text, n, &pos);
    // A cluster's whole advance is stored at its first byte and its other bytes hold 0, so summing
    // over the bytes counts it once.
    for (size_t i = start; i < pos; ++i) x += line->advances[i];
    if (x <= maxExtent) fitted = static_cast<int>(pos);
    if (dx)
      for (size_t i = start; i < pos; ++i) dx[i] = x;
  }
  if (fit) *fit = fitted;
  if (size) *size = SIZE{x, MetricsOf(*p.face).height};
  return TRUE;
}

BOOL GetTextMetrics(HDC handle, LPTEXTMETRIC tm) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Prepared p;
  if (!Prepare(handle, &p) || !tm) return FALSE;
  Metrics m = MetricsOf(*p.face);
  *tm = TEXTMETRIC{};
  tm->tmHeight = m.height;
  tm->tmAscent = m.ascent;
  tm->tmDescent = m.descent;
  // The part of the line height beyond the em size: height 16 and em 13 give 3. It is held at 0
  // for a face whose em is the larger.
  tm->tmInternalLeading = std::max(0, m.height - p.face->em);
  tm->tmAveCharWidth = m.aveWidth;
  tm->tmMaxCharWidth = p.face->maxWidth;
  // A weight of 0 means that the font asked for none in particular, so the normal weight is
  // reported.
  tm->tmWeight = p.font->log.lfWeight ? p.font->log.lfWeight : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = platform::DisplayDpi();
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0x7E;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmItalic = p.font->log.lfItalic;
  tm->tmUnderlined = p.font->log.lfUnderline;
  tm->tmStruckOut = p.font->log.lfStrikeOut;
  tm->tmPitchAndFamily = p.font->log.lfPitchAndFamily;
  tm->tmCharSet = p.font->log.lfCharSet;
  return TRUE;
}

// A null name asks for the buffer size, with the NUL; otherwise the result is the number of
// characters copied, without it. For the face "Sans" a null name gives 5, and a buffer of 4
// receives "San" and gives 3.
int GetTextFace(HDC handle, int size, LPSTR name) {
  auto dc = FindDC(handle);
  if (!dc) return 0;
  const char* face = dc->state.font->log.lfFaceName;
  int n = static_cast<int>(std::strlen(face));
  if (!name) return n + 1;
  if (size <= 0) return 0;
  n = std::min(n, size - 1);
  std::memcpy(name, face, static_cast<size_t>(n));
  name[n] = '\0';
  return n;
}

// Takes first to last as code points, both included, so widths needs last - first + 1 entries.
// Each character is shaped on its own, so the widths hold no kerning with a neighbour.
BOOL GetCharWidth32(HDC handle, UINT first, UINT last, LPINT widths) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Prepared p;
  if (!Prepare(handle, &p) || !widths || last < first) return FALSE;
  for (UINT c = first; c <= last; ++c) {
    std::string one = platform::EncodeUtf8(static_cast<char32_t>(c));
    widths[c - first] = Shape(*p.face, one.data(), one.size())->width;
  }
  return TRUE;
}

namespace {

struct Line {
  std::string text;
  long underline = -1;  // byte offset of the prefixed character, or -1
};

// Removes '&' prefixes: "&x" underlines x, "&&" is one '&'.
Line StripPrefix(const std::string& in, bool keep) {
  Line out;
  if (keep) {
    out.text = in;
    return out;
  }
  for (size_t i = 0; i < in.size(); ++i) {
    // "&File" becomes "File" with underline 0, and "A&&B" becomes "A&B" with none. The offset is
    // taken from the output, before the character is appended, so earlier prefixes do not shift
    // it. With several prefixes the last one wins.
    if (in[i] == '&' && i + 1 < in.size()) {
      ++i;
      if (in[i] != '&') out.underline = static_cast<long>(out.text.size());
    } else if (in[i] == '&') {
      // Reached just for an '&' that ends the text: it has nothing to mark and is dropped.
      continue;
    }
    out.text.push_back(in[i]);
  }
  return out;
}

int Width(FontFace& f, const std::string& s) { return LayOut(f, s.data(), s.size()).width; }

// Replaces each tab with enough spaces to reach the next stop, the stops standing every 8 average
// character widths from the start of the paragraph.
std::string ExpandTabs(FontFace& f, const std::string& s) {
  std::string out;
  int tab = 8 * std::max(1, f.aveWidth);
  for (char c : s) {
    if (c != '\t') {
      out.push_back(c);
      continue;
    }
    // Measured anew at each tab, because the spaces put in for earlier tabs count towards the
    // position.
    int w = Width(f, out);
    int space = std::max(1, Width(f, " "));
    // Text that ends exactly on a stop moves on to the next one: with stops every 48, width 48
    // gives 96 and width 50 also gives 96.
    int next = (w / tab + 1) * tab;
    // Rounded up to whole spaces, so the stop is reached or slightly passed: from 50 to 96 with
    // spaces 4 wide is (46 + 3) / 4 = 12 spaces.
    out.append(static_cast<size_t>(std::max(1, (next - w + space - 1) / space)), ' ');
  }
  return out;
}

// Cuts the text at whole characters and adds "..." so that it fits width.
// The bytes of the longest start of s, in whole characters, no wider than room.
size_t FittingStart(FontFace& f, const std::string& s, int room) {
  // The whole text is shaped once and its advances added up, instead of shaping every possible
  // start. The walk stops at the first character that goes past room, so a negative room keeps
  // nothing.
  auto line = Shape(f, s.data(), s.size());
  int x = 0;
  size_t keep = 0, pos = 0;
  while (pos < s.size()) {
    size_t start = pos;
    platform::NextCodePoint(s.data(), s.size(), &pos);
    for (size_t i = start; i < pos; ++i) x += line->advances[i];
    if (x > room) break;
    keep = pos;
  }
  return keep;
}

std::string Ellipsize(FontFace& f, const std::string& s, int width) {
  if (Width(f, s) <= width) return s;
  const std::string dots = "...";
  // Room for the dots is set aside first: with width 50 and dots 9 wide, the start may take 41.
  // When the dots alone are wider than width the room is negative and just the dots remain, for
  // the loop below to shorten.
  std::string out = s.substr(0, FittingStart(f, s, width - Width(f, dots))) + dots;
  // Even the dots alone may be too wide: drop dots until it fits.
  while (!out.empty() && Width(f, out) > width) out.pop_back();
  return out;
}

// A path too wide keeps its last part whole and as much of its start as
// fits: "/home/ann/.../Downloads". Without a separator, or when the last
// part alone is too wide, it is cut at its end.
std::string EllipsizePath(FontFace& f, const std::string& s, int width) {
  if (Width(f, s) <= width) return s;
  // Both kinds of slash count as separators. One at offset 0 leaves no start to shorten, so such a
  // path is cut at its end.
  size_t last = s.find_last_of("/\\");
  if (last == std::string::npos || last == 0) return Ellipsize(f, s, width);
  // The last part keeps its separator: "/a/long/file.txt" gives the tail ".../file.txt" and the
  // head "/a/long", which is then cut to the width the tail leaves.
  std::string tail = "..." + s.substr(last);
  int tailWidth = Width(f, tail);
  if (tailWidth > width) return Ellipsize(f, s, width);
  std::string head = s.substr(0, last);
  return head.substr(0, FittingStart(f, head, width - tailWidth)) + tail;
}

// Breaks a paragraph into lines no wider than width, at spaces where it can
// and inside a word (between characters) where a word alone is too wide.
void WrapWords(FontFace& f, const std::string& para, int width, std::vector<std::string>* lines) {
  // An empty paragraph still makes a line, so blank lines keep their height in DrawText.
  if (para.empty()) {
    lines->push_back("");
    return;
  }
  // Shaped once for the whole paragraph; the advances are indexed by byte offset in it, so every
  // line below can read its part.
  auto shaped = Shape(f, para.data(), para.size());
  size_t start = 0;
  while (start < para.size()) {
    // lastBreak is the offset of the latest space met on this line, lastFit the end of the last
    // character that fitted.
    size_t pos = start, lastBreak = std::string::npos, lastFit = start;
    int x = 0;
    while (pos < para.size()) {
      size_t here = pos;
      char32_t cp = platform::NextCodePoint(para.data(), para.size(), &pos);
      for (size_t i = here; i < pos; ++i) x += shaped->advances[i];
      // Noted before the width is tested, so a space that itself runs over can still be the break.
      // With characters 5 wide and width 10, "ab cd" overflows at the space and is cut there into
      // "ab" and "cd".
      if (cp == U' ') lastBreak = here;
      // The first character of a line is let through however wide it is. Without that a very
      // narrow rectangle would give lines without text and no progress.
      if (x > width && here > start) {
        pos = here;
        break;
      }
      lastFit = pos;
    }
    if (pos >= para.size() && lastFit >= para.size()) {
      lines->push_back(para.substr(start));
      return;
    }
    // The last space is preferred; a word with none before the overflow is cut after its last
    // fitting character, so "abcdef" with room for three gives "abc" and "def".
    size_t cut = (lastBreak != std::string::npos && lastBreak > start) ? lastBreak : lastFit;
    if (cut <= start) cut = pos > start ? pos : start + 1;
    lines->push_back(para.substr(start, cut - start));
    start = cut;
    while (start < para.size() && para[start] == ' ') ++start;
  }
}

}  // namespace

// Splits the text into lines, shortens them if asked, then measures or draws them. The result is
// the height of all lines, or 0 when the DC is unknown or rect is null. Lines are laid out in
// logical coordinates and mapped to the device as they are drawn.
int DrawText(HDC handle, LPCSTR text, int length, LPRECT rect, UINT format) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  Prepared p;
  if (!Prepare(handle, &p) || !rect) return 0;
  DC& dc = *p.dc;
  FontFace& f = *p.face;
  Metrics m = MetricsOf(f);
  std::string all(text ? text : "", Length(text, length));
  int width = rect->right - rect->left;

  // Paragraphs, then lines.
  std::vector<std::string> paragraphs;
  // Line breaks are removed, not turned into spaces: "a\nb" becomes "ab".
  if (format & DT_SINGLELINE) {
    std::string one;
    for (char c : all)
      if (c != '\r' && c != '\n') one.push_back(c);
    paragraphs.push_back(one);
  } else {
    size_t start = 0;
    // Runs one step past the end so that the last paragraph is stored without a closing newline.
    // Empty text therefore gives one empty line, and "a\n" gives two lines.
    for (size_t i = 0; i <= all.size(); ++i) {
      if (i == all.size() || all[i] == '\n') {
        std::string para = all.substr(start, i - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        paragraphs.push_back(para);
        start = i + 1;
      }
    }
  }
  std::vector<Line> lines;
  for (std::string& para : paragraphs) {
    if (format & DT_EXPANDTABS) para = ExpandTabs(f, para);
    Line stripped = StripPrefix(para, (format & DT_NOPREFIX) != 0);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      std::vector<std::string> wrapped;
      WrapWords(f, stripped.text, width, &wrapped);
      // The underline offset counts bytes of the whole paragraph and has no meaning in a wrapped
      // piece, hence -1.
      for (std::string& w : wrapped) lines.push_back(Line{std::move(w), -1});
    } else {
      lines.push_back(std::move(stripped));
    }
  }
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    for (Line& l : lines) {
      std::string cut = (format & DT_PATH_ELLIPSIS) ? EllipsizePath(f, l.text, width) : Ellipsize(f, l.text, width);
      // Once the text is cut, the marked character may be gone or replaced by a dot, so the
      // underline is dropped.
      if (cut != l.text) l.underline = -1;
      l.text = std::move(cut);
    }

  int total = m.height * static_cast<int>(lines.size());
  // Measuring comes after wrapping and shortening, so the rectangle matches what a drawing call
  // with the same flags would show. Nothing is drawn or logged.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, Width(f, l.text));
    // Wrapped text may narrow the rectangle but does not widen it, even if a single character is
    // wider than it.
    if (!(format & DT_WORDBREAK) || widest < width) rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - m.height) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - m.height;
  }
  RECT clip = dc.Device(*rect);
  const RECT* clipPtr = (format & DT_NOCLIP) ? nullptr : &clip;
  for (const Line& l : lines) {
    int w = Width(f, l.text);
    int x = rect->left;
    // Text wider than the rectangle gives a negative offset and sticks out evenly on both sides,
    // where the clip cuts it unless DT_NOCLIP is set.
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    // Passes false for useAlign: the rectangle and the format flags have already placed the line,
    // so the DC's text alignment and current position stay out of it.
    DrawLine(p, x, y, l.text.data(), l.text.size(), clipPtr, nullptr, false);
    if (l.underline >= 0 && !(format & DT_HIDEPREFIX)) {
      int ux = Width(f, l.text.substr(0, static_cast<size_t>(l.underline)));
      size_t pos = static_cast<size_t>(l.underline);
      // Steps over the whole marked character, however many bytes it has, so that its full width
      // is underlined.
      platform::NextCodePoint(l.text.data(), l.text.size(), &pos);
      int uw = Width(f, l.text.substr(static_cast<size_t>(l.underline), pos - static_cast<size_t>(l.underline)));
      RECT u = dc.Device(RECT{x + ux, y + m.ascent + 1, x + ux + uw, y + m.ascent + 2});
      if (clipPtr) u = Intersect(u, clip);
      SolidFill(dc, u, dc.state.textColor);
    }
    dc.Log("DrawText", RECT{x, y, x + w, y + m.height}, dc.state.textColor, l.text);
    y += m.height;
  }
  return total;
}

namespace platform {
// Null when the handle names no font. The text belongs to the face, so the caller must not free
// it.
const char* FontFileOf(HFONT font) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  auto f = Find<Font>(reinterpret_cast<HGDIOBJ>(font), Kind::Font);
  if (!f) return nullptr;
  return Resolve(*f)->file.c_str();
}

namespace {

// Where each character (cluster) of a shaped line stands on screen.
struct ClusterBox {
  // Starts inside out, so that the first glyph's min and max set both edges.
  int left = 1 << 30, right = -(1 << 30);
  bool rightToLeft = false;
};

// Walks the glyphs in display order but keys the boxes by byte offset, so the map runs in text
// order even where the screen order is reversed. A cluster of several glyphs gets one box around
// them all.
std::map<unsigned, ClusterBox> Boxes(const gdi::ShapedLine& line) {
  std::map<unsigned, ClusterBox> boxes;
  int pen = 0;
  for (const gdi::PlacedGlyph& g : line.glyphs) {
    // The pen before the glyph is its box's left edge, whatever its offset.
    ClusterBox& b = boxes[g.cluster];
    b.left = std::min(b.left, pen);
    b.right = std::max(b.right, pen + g.advance);
    b.rightToLeft = g.rightToLeft;
    pen += g.advance;
  }
  return boxes;
}

// Gives the x of a caret standing before byte pos. With left-to-right boxes 0 to 7 at offset 0 and
// 7 to 12 at offset 1, pos 0 gives 0, pos 1 gives 7 and pos 2 gives 12. A pos inside a cluster
// falls to that cluster's trailing edge.
int CaretIn(const std::map<unsigned, ClusterBox>& boxes, unsigned pos) {
  if (boxes.empty()) return 0;
  auto after = boxes.lower_bound(pos);  // the character at pos or the next one
  if (after != boxes.begin()) {
    // Also covers a pos at or past the last character, where after is the end of the map and must
    // not be read itself.
    const ClusterBox& before = std::prev(after)->second;  // the caret stands at its trailing edge
    return before.rightToLeft ? before.left : before.right;
  }
  const ClusterBox& first = after->second;  // at its leading edge
  return first.rightToLeft ? first.right : first.left;
}

}  // namespace

// pos is a byte offset, held to the range 0 to the text's length. Empty text puts the caret at 0.
int CaretPosition(HDC handle, const char* text, int length, int pos) {
  std::lock_guard<std::mutex> lock(gdi::EngineMutex());
  gdi::Prepared p;
  if (!gdi::Prepare(handle, &p)) return 0;
  size_t n = gdi::Length(text, length);
  auto line = gdi::Shape(*p.face, text, n);
  return CaretIn(Boxes(*line), static_cast<unsigned>(std::clamp<size_t>(pos < 0 ? 0 : static_cast<size_t>(pos), 0, n)));
}

// The reverse of CaretPosition: tries the caret at each cluster's start and at the end of the text
// and returns the nearest one's byte offset. With carets at 0, 7 and 12, x 4 gives the second.
int PositionAtX(HDC handle, const char* text, int length, int x) {
  std::lock_guard<std::mutex> lock(gdi::EngineMutex());
  gdi::Prepared p;
  if (!gdi::Prepare(handle, &p)) return 0;
  size_t n = gdi::Length(text, length);
  auto boxes = Boxes(*gdi::Shape(*p.face, text, n));
  int best = 0, bestDistance = 1 << 30;
  auto consider = [&](unsigned pos) {
    int d = std::abs(CaretIn(boxes, pos) - x);
    // Strictly nearer, so of two carets equally far from x the one earlier in the text is kept.
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(pos);
    }
  };
  for (const auto& [cluster, box] : boxes) consider(cluster);
  consider(static_cast<unsigned>(n));
  return best;
}

// Finds the stretches of x covered by the clusters that start in bytes [from, to). Text of mixed
// direction can give several, since neighbours in the text may stand apart on screen.
std::vector<std::pair<int, int>> SelectionSpans(HDC handle, const char* text, int length, int from, int to) {
  std::lock_guard<std::mutex> lock(gdi::EngineMutex());
  std::vector<std::pair<int, int>> spans;
  gdi::Prepared p;
  if (!gdi::Prepare(handle, &p) || from >= to) return spans;
  size_t n = gdi::Length(text, length);
  std::vector<std::pair<int, int>> covered;
  for (const auto& [cluster, box] : Boxes(*gdi::Shape(*p.face, text, n)))
    if (static_cast<int>(cluster) >= from && static_cast<int>(cluster) < to && box.left < box.right)
      covered.emplace_back(box.left, box.right);
  // The boxes come in text order, and the merge below needs them from left to right. Touching ones
  // join: 0 to 7 and 7 to 12 become 0 to 12.
  std::sort(covered.begin(), covered.end());
  for (const auto& c : covered) {
    if (!spans.empty() && c.first <= spans.back().second) spans.back().second = std::max(spans.back().second, c.second);
    else spans.push_back(c);
  }
  return spans;
}

// Lists the glyphs in display order, each with the file of the face that supplied it, which may
// differ from the DC's own face.
std::vector<LaidOutGlyph> LaidOutGlyphs(HDC handle, const char* text, int length) {
  std::lock_guard<std::mutex> lock(gdi::EngineMutex());
  gdi::Prepared p;
  std::vector<LaidOutGlyph> out;
  if (!gdi::Prepare(handle, &p)) return out;
  auto line = gdi::Shape(*p.face, text, gdi::Length(text, length));
  for (const gdi::PlacedGlyph& g : line->glyphs) out.push_back(LaidOutGlyph{g.cluster, g.index, g.face->file});
  return out;
}
}  // namespace platform
