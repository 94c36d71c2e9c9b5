// Pixels, lines, fills and blits over the DC's surface and clip.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/GdiObjects.h"

namespace platform::gdi {
namespace {

// Draws on a DC's target surface, inside its clip. Public calls look up the handles, map logical
// to surface coordinates with DX, DY or Device, and pass them to shared helpers: PatternFill for
// brushes, PenLine for pens, Blit for copies, and SolidFill for edges and control parts. Pixels
// are 0xRRGGBB values, and for a monochrome DC Snap reduces colours to black or white before they
// are stored. Many of the calls also log their name and logical rectangle through the DC.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// On a colour DC this only clears the top byte. On a monochrome one it weighs the channels and
// cuts at 128: pure green gives 255 * 59 / 100 = 150 and turns white, pure red gives 76 and turns
// black.
std::uint32_t Snap(const DC& dc, std::uint32_t pixel) {
  if (!dc.Mono()) return pixel & kWhite;
  unsigned r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return (r * 30 + g * 59 + b * 11) / 100 >= 128 ? kWhite : 0;
}

bool Hatched(int hatch, int x, int y) {
  // The hatch repeats every 8 pixels. Masking with 7 also works left of or above the origin, where
  // -1 becomes 7.
  int mx = x & 7, my = y & 7;
  switch (hatch) {
    case HS_HORIZONTAL: return my == 0;
    case HS_VERTICAL: return mx == 0;
    case HS_FDIAGONAL: return ((mx - my) & 7) == 0;
    case HS_BDIAGONAL: return ((mx + my) & 7) == 7;
    case HS_CROSS: return mx == 0 || my == 0;
    case HS_DIAGCROSS: return ((mx - my) & 7) == 0 || ((mx + my) & 7) == 7;
    default: return false;
  }
}

// The operation's index is a truth table whose bit number is pattern * 4 + source * 2 +
// destination. The source matters only if entries two apart differ: 0xCC compares 0x33 with 0 and
// needs it, 0xF0 compares 0x30 with 0x30 and does not.
bool UsesSource(std::uint8_t idx) { return ((idx >> 2) & 0x33) != (idx & 0x33); }
// The same test for entries four apart: 0xF0 compares 0x0F with 0 and uses the pattern, 0xCC
// compares 0x0C with 0x0C and does not.
bool UsesPattern(std::uint8_t idx) { return ((idx >> 4) & 0x0F) != (idx & 0x0F); }

// A pixel of the pen through the DC's binary raster operation.
void PlotRop2(DC& dc, Surface& s, int x, int y, std::uint32_t pen) {
  // Wide pens and ellipse edges can reach past the surface or the clip, so bounds are tested for
  // each pixel before the row is touched.
  if (x < 0 || y < 0 || x >= s.width || y >= s.height || !dc.Clip().Contains(x, y)) return;
  std::uint32_t& d = s.Row(y)[x];
  // The mode less one is a four-bit truth table, each bit adding one pen and destination
  // combination. R2_COPYPEN, 13, gives 12 = 8 + 4, which is the pen itself; R2_NOT, 6, gives 5 = 4
  // + 1, the inverted destination.
  int code = std::clamp(dc.state.rop2, 1, 16) - 1;
  std::uint32_t r = 0;
  if (code & 1) r |= ~pen & ~d;
  if (code & 2) r |= ~pen & d;
  if (code & 4) r |= pen & ~d;
  if (code & 8) r |= pen & d;
  d = Snap(dc, r);
}

// Applies fn(x, y, pixel&) over the part of a surface rectangle inside the clip.
template <class Fn>
void ForClipped(DC& dc, const RECT& device, Fn fn) {
  Surface* s = dc.Target();
  if (!s) return;
  for (const RECT& c : dc.Clip().Rects()) {
    // Fn runs only on pixels in both the rectangle and the clip; an empty overlap makes the loops
    // run zero times.
    RECT r = Intersect(device, c);
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint32_t* row = s->Row(y);
      for (int x = r.left; x < r.right; ++x) fn(x, y, row[x]);
    }
  }
}

// Sets the part of a surface rectangle inside the clip to one pixel value,
// a row at a time.
void FillClipped(DC& dc, const RECT& device, std::uint32_t pixel) {
  Surface* s = dc.Target();
  if (!s) return;
  for (const RECT& c : dc.Clip().Rects()) {
    RECT r = Intersect(device, c);
    // An overlap without width would hand fill_n a zero or negative count, so it is skipped.
    if (r.right <= r.left) continue;
    for (int y = r.top; y < r.bottom; ++y) std::fill_n(s->Row(y) + r.left, r.right - r.left, pixel);
  }
}

}  // namespace

std::uint32_t Rop3(std::uint8_t idx, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  // Shortcuts for common operations; they give what the general loop below would, without its
  // eight steps.
  switch (idx) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x55: return ~d & kWhite;
    case 0x00: return 0;
    case 0xFF: return kWhite;
    default: break;
  }
  std::uint32_t r = 0;
  // Adds one term for each set bit of the index. For 0xCC bits 2, 3, 6 and 7 are set, exactly
  // those with the source bit on, so the terms join up to s.
  for (int bit = 0; bit < 8; ++bit) {
    if (!((idx >> bit) & 1)) continue;
    std::uint32_t term = ((bit & 4) ? p : ~p) & ((bit & 2) ? s : ~s) & ((bit & 1) ? d : ~d);
    r |= term;
  }
  return r & kWhite;
}

std::uint32_t PatternPixel(const Brush& brush, const DC& dc, int x, int y) {
  switch (brush.style) {
    case BS_HATCHED:
      // Hatch lines take the brush colour and the gaps the background colour. Under a transparent
      // background PatternFill skips the gaps before it asks for a pixel.
      return Hatched(brush.hatch, x - dc.state.brushOrg.x, y - dc.state.brushOrg.y) ? ToPixel(brush.color)
                                                                                      : ToPixel(dc.state.bkColor);
    case BS_PATTERN: {
      const Surface& p = *brush.pattern;
      // The second remainder brings negative offsets into range: x - origin = -3 with width 8
      // gives -3, then 5, so the tile continues left of the origin.
      int px = ((x - dc.state.brushOrg.x) % p.width + p.width) % p.width;
      int py = ((y - dc.state.brushOrg.y) % p.height + p.height) % p.height;
      std::uint32_t v = p.At(px, py);
      // A monochrome pattern on a colour DC holds no colours of its own: set pixels take the
      // background colour, clear ones the text colour.
      if (brush.patternMono && !dc.Mono()) return v ? ToPixel(dc.state.bkColor) : ToPixel(dc.state.textColor);
      return v;
    }
    default: return ToPixel(brush.color);
  }
}

void PatternFill(DC& dc, const RECT& device, const Brush& brush, DWORD rop) {
  if (brush.style == BS_NULL) return;
  auto idx = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
  bool transparentHatch = brush.style == BS_HATCHED && dc.state.bkMode == TRANSPARENT;
  // A plain copy of one colour onto a colour surface needs neither the old pixel nor Snap, so
  // whole rows can be filled.
  if (brush.style == BS_SOLID && idx == 0xF0 && !dc.Mono()) {
    FillClipped(dc, device, ToPixel(brush.color));
    return;
  }
  ForClipped(dc, device, [&](int x, int y, std::uint32_t& d) {
    if (transparentHatch && !Hatched(brush.hatch, x - dc.state.brushOrg.x, y - dc.state.brushOrg.y)) return;
    // The source operand is fixed at 0, so callers must pass only operations that ignore the
    // source; PatBlt and Blit test this with UsesSource.
    d = Snap(dc, Rop3(idx, Snap(dc, PatternPixel(brush, dc, x, y)), 0, d));
  });
}

void SolidFill(DC& dc, const RECT& device, COLORREF color) {
  FillClipped(dc, device, Snap(dc, ToPixel(color)));
}

namespace {

RECT NormalRect(int left, int top, int right, int bottom) {
  return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Draws the pen's line from a to b (surface coordinates), the end excluded.
void PenLine(DC& dc, POINT a, POINT b) {
  const Pen& pen = *dc.state.pen;
  Surface* s = dc.Target();
  if (!s || pen.style == PS_NULL) return;
  std::uint32_t color = ToPixel(pen.color);
  int w = pen.width;
  // Bresenham's line with dy held negative, so one error value serves every slope. From (0, 0) to
  // (4, 2), err starts at 2 and the pixels are (0, 0), (1, 1), (2, 1) and (3, 2).
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy, x = a.x, y = a.y, step = 0;
  while (x != b.x || y != b.y) {
    bool on = true;
    // Step counts pixels along the line, and each style repeats over a fixed period: a dash is 6
    // on and 3 off, a dash-dot 6 on, 3 off, 1 on, 2 off.
    switch (pen.style) {
      case PS_DOT: on = step % 2 == 0; break;
      case PS_DASH: on = step % 9 < 6; break;
      case PS_DASHDOT: on = step % 12 < 6 || step % 12 == 9; break;
      case PS_DASHDOTDOT: on = step % 14 < 6 || step % 14 == 8 || step % 14 == 11; break;
      default: break;
    }
    if (on) {
      if (w <= 1) {
        PlotRop2(dc, *s, x, y, color);
      } else {
        // A wide pen stamps a w x w square at each step: width 3 covers offsets -1 to 1, width 2
        // covers -1 and 0.
        for (int oy = -(w / 2); oy < w - w / 2; ++oy)
          for (int ox = -(w / 2); ox < w - w / 2; ++ox) PlotRop2(dc, *s, x + ox, y + oy, color);
      }
    }
    ++step;
    // Taken once before err changes, since both tests must see the same value; passing both makes
    // a diagonal step.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Frame(DC& dc, const RECT& d) {
  if (Empty(d)) return;
  // The four lines run round the rectangle, each leaving out its end because the next one begins
  // there, so a corner is not plotted twice when the pen inverts.
  PenLine(dc, POINT{d.left, d.top}, POINT{d.right - 1, d.top});
  PenLine(dc, POINT{d.right - 1, d.top}, POINT{d.right - 1, d.bottom - 1});
  PenLine(dc, POINT{d.right - 1, d.bottom - 1}, POINT{d.left, d.bottom - 1});
  PenLine(dc, POINT{d.left, d.bottom - 1}, POINT{d.left, d.top});
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  auto dc = FindDC(handle);
  if (!dc) return CLR_INVALID;
  Surface* s = dc->Target();
  int dx = dc->DX(x), dy = dc->DY(y);
  if (!s || !dc->Clip().Contains(dx, dy)) return CLR_INVALID;
  // The pixel may be snapped to black or white, so the returned colour is read back from the
  // surface and can differ from the one asked for.
  s->Row(dy)[dx] = Snap(*dc, ToPixel(color));
  return ToColor(s->Row(dy)[dx]);
}

COLORREF GetPixel(HDC handle, int x, int y) {
  auto dc = FindDC(handle);
  if (!dc) return CLR_INVALID;
  Surface* s = dc->Target();
  int dx = dc->DX(x), dy = dc->DY(y);
  if (!s || !dc->Clip().Contains(dx, dy)) return CLR_INVALID;
  return ToColor(s->At(dx, dy));
}

BOOL LineTo(HDC handle, int x, int y) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  POINT from = dc->state.position;
  // The current position is kept in logical coordinates and mapped only for drawing, so it follows
  // a DC whose origin has moved.
  PenLine(*dc, POINT{dc->DX(from.x), dc->DY(from.y)}, POINT{dc->DX(x), dc->DY(y)});
  dc->Log("LineTo", NormalRect(from.x, from.y, x, y), dc->state.pen->color);
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count) {
  auto dc = FindDC(handle);
  if (!dc || !points || count < 2) return FALSE;
  for (int i = 1; i < count; ++i)
    PenLine(*dc, POINT{dc->DX(points[i - 1].x), dc->DY(points[i - 1].y)},
            POINT{dc->DX(points[i].x), dc->DY(points[i].y)});
  // The last point is drawn too, as Win32 draws the corners.
  if (Surface* s = dc->Target(); s && dc->state.pen->style != PS_NULL)
    PlotRop2(*dc, *s, dc->DX(points[count - 1].x), dc->DY(points[count - 1].y), ToPixel(dc->state.pen->color));
  return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  RECT logical = NormalRect(left, top, right, bottom);
  RECT d = dc->Device(logical);
  bool pen = dc->state.pen->style != PS_NULL;
  // With a pen the fill stays inside the one-pixel frame. Without one it still stops a pixel short
  // on the right and bottom.
  RECT inner = pen ? RECT{d.left + 1, d.top + 1, d.right - 1, d.bottom - 1} : RECT{d.left, d.top, d.right - 1, d.bottom - 1};
  // The brush fills first and the frame goes on top of it.
  if (!Empty(inner)) PatternFill(*dc, inner, *dc->state.brush, PATCOPY);
  if (pen) Frame(*dc, d);
  dc->Log("Rectangle", logical, dc->state.brush->color);
  return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  RECT logical = NormalRect(left, top, right, bottom);
  RECT d = dc->Device(logical);
  Surface* s = dc->Target();
  if (!s || Empty(d)) return TRUE;
  // The centre is measured between pixel centres: columns 0 to 9 give 4.5 with a radius of 5.
  double cx = (d.left + d.right - 1) / 2.0, cy = (d.top + d.bottom - 1) / 2.0;
  double rx = (d.right - d.left) / 2.0, ry = (d.bottom - d.top) / 2.0;
  bool pen = dc->state.pen->style != PS_NULL;
  std::uint32_t penColor = ToPixel(dc->state.pen->color);
  for (int y = d.top; y < d.bottom; ++y) {
    double ny = (y - cy) / ry;
    if (ny * ny > 1.0) continue;
    double half = rx * std::sqrt(1.0 - ny * ny);
    // The half pixel turns the curve's edge into the outermost covered column. For a 10 x 10
    // circle at the origin, row 0 has half = 2.18, so the span is columns 3 to 6.
    int x0 = static_cast<int>(std::lround(cx - half + 0.5)), x1 = static_cast<int>(std::lround(cx + half - 0.5));
    if (x1 < x0) continue;
    PatternFill(*dc, RECT{x0, y, x1 + 1, y + 1}, *dc->state.brush, PATCOPY);
    if (pen) {
      PlotRop2(*dc, *s, x0, y, penColor);
      PlotRop2(*dc, *s, x1, y, penColor);
    }
  }
  dc->Log("Ellipse", logical, dc->state.brush->color);
  return TRUE;
}

int FillRect(HDC handle, LPCRECT rect, HBRUSH brush) {
  auto dc = FindDC(handle);
  auto b = FindBrush(brush);
  if (!dc || !rect || !b) return 0;
  PatternFill(*dc, dc->Device(*rect), *b, PATCOPY);
  dc->Log("FillRect", *rect, b->color);
  return 1;
}

int FrameRect(HDC handle, LPCRECT rect, HBRUSH brush) {
  auto dc = FindDC(handle);
  auto b = FindBrush(brush);
  if (!dc || !rect || !b) return 0;
  RECT d = dc->Device(*rect);
  if (Empty(d)) return 1;
  // Four one-pixel strips painted with the brush. They share corners, which does no harm because
  // PATCOPY gives the same pixel both times.
  PatternFill(*dc, RECT{d.left, d.top, d.right, d.top + 1}, *b, PATCOPY);
  PatternFill(*dc, RECT{d.left, d.bottom - 1, d.right, d.bottom}, *b, PATCOPY);
  PatternFill(*dc, RECT{d.left, d.top, d.left + 1, d.bottom}, *b, PATCOPY);
  PatternFill(*dc, RECT{d.right - 1, d.top, d.right, d.bottom}, *b, PATCOPY);
  dc->Log("FrameRect", *rect, b->color);
  return 1;
}

BOOL InvertRect(HDC handle, LPCRECT rect) {
  auto dc = FindDC(handle);
  if (!dc || !rect) return FALSE;
  // Flipping the 24 colour bits is its own inverse, so a second call over the same area restores
  // it.
  ForClipped(*dc, dc->Device(*rect), [](int, int, std::uint32_t& d) { d = ~d & 0xFFFFFF; });
  return TRUE;
}

BOOL FillRgn(HDC handle, HRGN region, HBRUSH brush) {
  auto dc = FindDC(handle);
  auto r = Find<RegionObject>(reinterpret_cast<HGDIOBJ>(region), Kind::Region);
  auto b = FindBrush(brush);
  if (!dc || !r || !b) return FALSE;
  // Region rectangles are logical here and mapped one by one; the region itself is not changed.
  for (const RECT& rect : r->region.Rects()) PatternFill(*dc, dc->Device(rect), *b, PATCOPY);
  return TRUE;
}

BOOL PaintRgn(HDC handle, HRGN region) {
  auto dc = FindDC(handle);
  // Goes through the selected brush's handle because FillRgn looks the brush up again.
  return dc && FillRgn(handle, region, reinterpret_cast<HBRUSH>(dc->state.brushHandle));
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  // A negative width or height extends left or up from the point: x = 10 with width -4 covers 6 to
  // 10.
  RECT logical = NormalRect(x, y, x + width, y + height);
  auto idx = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
  // There is no source DC in this call, so an operation that needs one is refused.
  if (UsesSource(idx)) return FALSE;
  Brush none;
  // An operation without a pattern gets a default brush, so the style of the selected one has no
  // say in, for example, DSTINVERT.
  PatternFill(*dc, dc->Device(logical), UsesPattern(idx) ? *dc->state.brush : none, rop);
  dc->Log("PatBlt", logical, dc->state.brush->color);
  return TRUE;
}

namespace {

// Reads a source pixel converted for the destination as Win32 converts
// between monochrome and colour.
std::uint32_t SourcePixel(const DC& dest, const DC& src, std::uint32_t s) {
  bool srcMono = src.Mono(), destMono = dest.Mono();
  // Set source bits take the destination's background colour and clear ones its text colour.
  if (srcMono && !destMono) return s ? ToPixel(dest.state.bkColor) : ToPixel(dest.state.textColor);
  // Going to monochrome, only pixels equal to the source DC's background colour become white. This
  // is how a mask is made from a picture with a key colour.
  if (!srcMono && destMono) return (s & kWhite) == ToPixel(src.state.bkColor) ? kWhite : 0;
  return s;
}

// Maps destination offset i (0..|dn|) to a source offset, nearest pixel,
// mirrored when the two extents differ in sign.
int MapOffset(int i, int dn, int sn) {
  int ad = std::abs(dn), as = std::abs(sn);
  // Samples at the middle of each destination pixel. Stretching 2 to 4 gives offsets 0, 0, 1, 1;
  // shrinking 4 to 2 gives 1 and 3. Mirroring the first case gives 1, 1, 0, 0.
  int j = static_cast<int>((static_cast<long long>(2 * i + 1) * as) / (2LL * ad));
  if ((dn < 0) != (sn < 0)) j = as - 1 - j;
  return j;
}

BOOL Blit(HDC destHandle, int x, int y, int w, int h, HDC srcHandle, int sx, int sy, int sw, int sh, DWORD rop,
          const char* name) {
  auto dest = FindDC(destHandle);
  if (!dest) return FALSE;
  auto idx = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
  RECT logical = NormalRect(x, y, x + w, y + h);
  // Without a source operand this is a pattern fill, and srcHandle is not looked up, so it may be
  // null.
  if (!UsesSource(idx)) {
    Brush none;
    PatternFill(*dest, dest->Device(logical), UsesPattern(idx) ? *dest->state.brush : none, rop);
    dest->Log(name, logical, dest->state.brush->color);
    return TRUE;
  }
  auto src = FindDC(srcHandle);
  // A zero extent draws nothing and still counts as success if the source DC exists; it also keeps
  // MapOffset from dividing by zero.
  if (!src || w == 0 || h == 0 || sw == 0 || sh == 0) return src != nullptr;
  Surface* ss = src->Target();
  Surface* ds = dest->Target();
  if (!ss || !ds) return FALSE;
  // Source rectangle in source surface coordinates, normalised.
  int sLeft = src->DX(std::min(sx, sx + sw)), sTop = src->DY(std::min(sy, sy + sh));
  // Both rectangles are in normal order from here on, so mirroring is left to the signs that
  // MapOffset receives.
  RECT dDev = dest->Device(logical);
  bool usesPattern = UsesPattern(idx);
  const Brush& brush = *dest->state.brush;
  // Equal positive sizes, equal depth and SRCCOPY mean each pixel moves over unchanged, so
  // scaling, conversion and the raster operation can be skipped.
  bool simpleCopy = idx == 0xCC && src->Mono() == dest->Mono() && w == sw && h == sh && w > 0 && h > 0;
  for (const RECT& c : dest->Clip().Rects()) {
    RECT r = Intersect(dDev, c);
    for (int py = r.top; py < r.bottom; ++py) {
      int j = MapOffset(py - dDev.top, h, sh);
      int syy = sTop + j;
      // Places that map outside the source surface keep their destination pixels.
      if (syy < 0 || syy >= ss->height) continue;
      const std::uint32_t* srow = ss->Row(syy);
      std::uint32_t* drow = ds->Row(py);
      if (simpleCopy) {
        // Clamps the run to columns that have a source. With sLeft = -2 and dDev.left = 10, the
        // first column with a source is 12.
        int from = std::max(r.left, dDev.left + (0 - sLeft)), to = std::min(r.right, dDev.left + (ss->width - sLeft));
        for (int px = from; px < to; ++px) drow[px] = srow[sLeft + (px - dDev.left)];
        continue;
      }
      for (int px = r.left; px < r.right; ++px) {
        int i = MapOffset(px - dDev.left, w, sw);
        int sxx = sLeft + i;
        if (sxx < 0 || sxx >= ss->width) continue;
        std::uint32_t s = SourcePixel(*dest, *src, srow[sxx]);
        // The pattern pixel is worked out only when the operation uses it.
        std::uint32_t p = usesPattern ? Snap(*dest, PatternPixel(brush, *dest, px, py)) : 0;
        drow[px] = Snap(*dest, Rop3(idx, p, s, drow[px]));
      }
    }
  }
  dest->Log(name, logical, 0);
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  return Blit(dest, x, y, width, height, src, srcX, srcY, width, height, rop, "BitBlt");
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  return Blit(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop, "StretchBlt");
}

BOOL DrawFocusRect(HDC handle, LPCRECT rect) {
  auto dc = FindDC(handle);
  if (!dc || !rect) return FALSE;
  RECT d = dc->Device(*rect);
  if (Empty(d)) return TRUE;
  auto dot = [&](int x, int y, std::uint32_t& p) {
    bool edge = x == d.left || x == d.right - 1 || y == d.top || y == d.bottom - 1;
    // Inverting every other pixel means a second identical call erases the rectangle. Which pixels
    // are hit depends on surface coordinates, not on the rectangle's corner.
    if (edge && ((x + y) & 1) == 0) p ^= kWhite;
  };
  ForClipped(*dc, RECT{d.left, d.top, d.right, d.top + 1}, dot);
  // In a rectangle one pixel high the bottom row is the top row, and inverting it twice would
  // remove it.
  if (d.bottom - d.top > 1) ForClipped(*dc, RECT{d.left, d.bottom - 1, d.right, d.bottom}, dot);
  // The sides leave out the first and last rows, whose corners the horizontal strips have already
  // inverted.
  ForClipped(*dc, RECT{d.left, d.top + 1, d.left + 1, d.bottom - 1}, dot);
  if (d.right - d.left > 1) ForClipped(*dc, RECT{d.right - 1, d.top + 1, d.right, d.bottom - 1}, dot);
  dc->Log("DrawFocusRect", *rect, 0);
  return TRUE;
}

namespace {

void Line(DC& dc, const RECT& d, COLORREF color) { SolidFill(dc, d, color); }

// One ring of a 3-D edge: top-left and bottom-right colours.
void Ring(DC& dc, RECT& d, UINT flags, COLORREF tl, COLORREF br) {
  // Later strips win where they meet, so the bottom-right colour owns the top-right and
  // bottom-left corners.
  if (flags & BF_TOP) Line(dc, RECT{d.left, d.top, d.right, d.top + 1}, tl);
  if (flags & BF_LEFT) Line(dc, RECT{d.left, d.top, d.left + 1, d.bottom}, tl);
  if (flags & BF_BOTTOM) Line(dc, RECT{d.left, d.bottom - 1, d.right, d.bottom}, br);
  if (flags & BF_RIGHT) Line(dc, RECT{d.right - 1, d.top, d.right, d.bottom}, br);
  // The rectangle shrinks only on the sides drawn, through the reference, so the next Ring or fill
  // fits inside: (0, 0, 10, 10) with four sides becomes (1, 1, 9, 9).
  if (flags & BF_TOP) ++d.top;
  if (flags & BF_LEFT) ++d.left;
  if (flags & BF_BOTTOM) --d.bottom;
  if (flags & BF_RIGHT) --d.right;
}

}  // namespace

BOOL DrawEdge(HDC handle, LPRECT rect, UINT edge, UINT flags) {
  auto dc = FindDC(handle);
  if (!dc || !rect) return FALSE;
  RECT d = dc->Device(*rect);
  if (flags & BF_FLAT) {
    if (edge & BDR_OUTER) Ring(*dc, d, flags, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DSHADOW));
    if (edge & BDR_INNER) Ring(*dc, d, flags, GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_3DFACE));
  } else {
    // The outer ring has to come before the inner one because each call narrows d. If raised and
    // sunken are both given, raised wins.
    if (edge & BDR_RAISEDOUTER) Ring(*dc, d, flags, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    else if (edge & BDR_SUNKENOUTER) Ring(*dc, d, flags, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHIGHLIGHT));
    if (edge & BDR_RAISEDINNER) Ring(*dc, d, flags, GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_3DSHADOW));
    else if (edge & BDR_SUNKENINNER) Ring(*dc, d, flags, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
  }
  // By now d is what the rings left over, so the fill does not cover them.
  if (flags & BF_MIDDLE) SolidFill(*dc, d, GetSysColor(COLOR_3DFACE));
  dc->Log("DrawEdge", *rect, GetSysColor(COLOR_3DFACE));
  if (flags & BF_ADJUST) {
    // Hands the remaining inside back to the caller in logical coordinates, by taking off the
    // surface position of logical (0, 0).
    int dx = dc->DX(0), dy = dc->DY(0);
    *rect = RECT{d.left - dx, d.top - dy, d.right - dx, d.bottom - dy};
  }
  return TRUE;
}

namespace {

// A glyph given as rows of '#' drawn centred in the rectangle.
// Each '#' of the rows is a dot of scale x scale pixels, the whole centred.
void Glyph(DC& dc, const RECT& d, const char* const* rows, int count, COLORREF color, int shift, int scale = 1) {
  // The first row sets the width, so the rows must be equally long and count must match the array.
  int w = static_cast<int>(std::strlen(rows[0]));
  int x0 = d.left + (d.right - d.left - w * scale) / 2 + shift, y0 = d.top + (d.bottom - d.top - count * scale) / 2 + shift;
  for (int y = 0; y < count; ++y)
    for (int x = 0; x < w; ++x)
      if (rows[y][x] == '#')
        SolidFill(dc, RECT{x0 + x * scale, y0 + y * scale, x0 + (x + 1) * scale, y0 + (y + 1) * scale}, color);
}

const char* const kClose[] = {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##"};
const char* const kMin[] = {"......", "......", "......", "......", "......", "######", "######"};
const char* const kMax[] = {"#########", "#########", "#.......#", "#.......#", "#.......#", "#.......#", "#########"};
const char* const kRestore[] = {"..######", "..######", "..#....#", "######.#", "######.#", "#....###",
                                "#....#..", "######.."};
constexpr int kCheckBoxSize = 13;
const char* const kCheck[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};

// The circle of a radio button: the outer and inner rings of a sunken edge
// (o, O and i, I: their top-left and bottom-right halves), the inside (w)
// and the dot (#).
const char* const kRadio[] = {"....oooo....", "..ooiiiioo..", ".oiiwwwwiIO.", ".oiwwwwwwIO.",
                              "oiwww##wwwIO", "oiww####wwIO", "oiww####wwIO", "oiwww##wwwIO",
                              ".oiwwwwwwIO.", ".oIIwwwwIIO.", "..OOIIIIOO..", "....OOOO...."};

// The arrow of a scroll bar button: a filled triangle, its size following
// the button's, pointing up, down, left or right (DFCS_SCROLL*).
void ScrollArrow(DC& dc, const RECT& d, UINT direction, COLORREF color, int shift) {
  int across = std::min(d.right - d.left, d.bottom - d.top);
  // The size grows with the button: a 12-pixel inside gives (12 - 4) / 4 = 2, so three rows of 1,
  // 3 and 5 pixels. Tiny buttons still get two rows.
  int half = std::max(1, (across - 4) / 4);  // rows of the triangle less one
  int cx = (d.left + d.right) / 2 + shift, cy = (d.top + d.bottom) / 2 + shift;
  for (int i = 0; i <= half; ++i) {
    // Row i of the triangle, from its point outwards, i pixels to each side.
    int along = (direction == DFCS_SCROLLUP || direction == DFCS_SCROLLLEFT) ? i - half / 2 - 1 : half / 2 + 1 - i;
    // Up and down arrows are built from horizontal strips, left and right ones from vertical
    // strips.
    if (direction == DFCS_SCROLLUP || direction == DFCS_SCROLLDOWN)
      SolidFill(dc, RECT{cx - i, cy + along, cx + i + 1, cy + along + 1}, color);
    else
      SolidFill(dc, RECT{cx + along, cy - i, cx + along + 1, cy + i + 1}, color);
  }
}

void RadioCircle(DC& dc, POINT at, COLORREF inside, COLORREF dot, int scale) {
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      COLORREF color;
      switch (kRadio[y][x]) {
        case 'o': color = GetSysColor(COLOR_3DSHADOW); break;
        case 'O': color = GetSysColor(COLOR_3DHIGHLIGHT); break;
        case 'i': color = GetSysColor(COLOR_3DDKSHADOW); break;
        case 'I': color = GetSysColor(COLOR_3DLIGHT); break;
        case 'w': color = inside; break;
        case '#': color = dot; break;
        // Cells outside the circle are skipped, so the background shows through at the corners.
        default: continue;
      }
      SolidFill(dc, RECT{at.x + x * scale, at.y + y * scale, at.x + (x + 1) * scale, at.y + (y + 1) * scale}, color);
    }
}

}  // namespace

BOOL DrawFrameControl(HDC handle, LPRECT rect, UINT type, UINT state) {
  auto dc = FindDC(handle);
  if (!dc || !rect) return FALSE;
  RECT d = dc->Device(*rect);
  bool pushed = (state & DFCS_PUSHED) != 0;
  bool inactive = (state & DFCS_INACTIVE) != 0;
  COLORREF ink = inactive ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
  // Draws the button's edge and face, and shrinks r to the face so that the glyph is centred
  // there.
  auto button = [&](RECT& r) {
    if (state & DFCS_FLAT) {
      Ring(*dc, r, BF_RECT, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DSHADOW));
    } else if (pushed || (state & DFCS_CHECKED)) {
      Ring(*dc, r, BF_RECT, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DHIGHLIGHT));
      Ring(*dc, r, BF_RECT, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DLIGHT));
    } else {
      Ring(*dc, r, BF_RECT, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
      Ring(*dc, r, BF_RECT, GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_3DSHADOW));
    }
    SolidFill(*dc, r, GetSysColor(COLOR_3DFACE));
  };
  RECT r = d;
  // The low five bits select the kind of button; flags such as pushed and checked lie above them.
  if (type == DFC_BUTTON && (state & 0x1F) == DFCS_BUTTONPUSH) {
    button(r);
  } else if (type == DFC_BUTTON) {
    // Check boxes: a sunken white box, 13 pixels square; radio buttons: a
    // sunken white circle, 12 pixels across; both in whole multiples of
    // that where the place is that many times as large (a higher
    // resolution's).
    const int scale = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / kCheckBoxSize);
    // A place of 30 x 28 gives scale 28 / 13 = 2 and a box of 26, set at the left with one pixel
    // above it.
    int size = std::min({kCheckBoxSize * scale, r.right - r.left, r.bottom - r.top});
    RECT box{r.left, r.top + (r.bottom - r.top - size) / 2, r.left + size, r.top + (r.bottom - r.top - size) / 2 + size};
    COLORREF inside = (pushed || inactive) ? GetSysColor(COLOR_3DFACE) : GetSysColor(COLOR_WINDOW);
    if (state & DFCS_BUTTONRADIO) {
      // An unchecked button passes the inside colour for the dot, which makes the dot vanish
      // without a second drawing.
      RadioCircle(*dc, POINT{box.left, box.top}, inside, (state & DFCS_CHECKED) ? ink : inside, scale);
    } else {
      // Repeating each ring scale times thickens the edge. At scale 1 the 13-pixel box keeps 9
      // pixels inside, leaving one around the 7-pixel check mark.
      for (int i = 0; i < scale; ++i) Ring(*dc, box, BF_RECT, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHIGHLIGHT));
      for (int i = 0; i < scale; ++i) Ring(*dc, box, BF_RECT, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
      SolidFill(*dc, box, inside);
      if (state & DFCS_CHECKED) Glyph(*dc, box, kCheck, 7, ink, 0, scale);
    }
  } else if (type == DFC_CAPTION) {
    button(r);
    // The sign moves one pixel right and down with a pushed button.
    int shift = pushed ? 1 : 0;
    switch (state & 0xFF & ~DFCS_INACTIVE) {
      case DFCS_CAPTIONCLOSE: Glyph(*dc, r, kClose, 7, ink, shift); break;
      case DFCS_CAPTIONMIN: Glyph(*dc, r, kMin, 7, ink, shift); break;
      case DFCS_CAPTIONMAX: Glyph(*dc, r, kMax, 7, ink, shift); break;
      case DFCS_CAPTIONRESTORE: Glyph(*dc, r, kRestore, 8, ink, shift); break;
      default: break;
    }
  } else if (type == DFC_SCROLL) {
    button(r);
    // The two low bits give the four directions. DFCS_SCROLLCOMBOBOX, 5, comes out as 1 and so
    // gets the down arrow.
    ScrollArrow(*dc, r, state & 0x3, ink, pushed ? 1 : 0);
  } else {
    button(r);
  }
  dc->Log("DrawFrameControl", *rect, GetSysColor(COLOR_3DFACE));
  return TRUE;
}
