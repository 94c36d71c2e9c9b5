// Regions and the clipping of device contexts.
#include "platform/gdi/GdiObjects.h"

using namespace platform::gdi;

namespace {

// Creates and combines region objects and maintains the clip of device contexts. Region handles
// resolve through FindRegion, and a failed lookup ends the call with an error value. The clip is
// held in surface coordinates, so calls shift the caller's coordinates on the way in and back on
// the way out. Those that change the clip build the new region aside, store it, call ClipChanged,
// and only then ask ClipKind for the result.
std::shared_ptr<RegionObject> FindRegion(HRGN region) {
  return Find<RegionObject>(reinterpret_cast<HGDIOBJ>(region), Kind::Region);
}

// Lets callers pass corners in either order: (10, 0, 2, 5) becomes (2, 0, 10, 5).
RECT Normal(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return RECT{left, top, right, bottom};
}

// The DC clip as it stands (the whole surface when none is set).
Region CurrentClip(DC& dc) {
  // Intersecting or subtracting needs a real area to start from, so a DC with no clip starts from
  // its surface's rectangle, or an empty one without a surface.
  if (dc.state.hasClip) return dc.state.clip;
  Surface* s = dc.Target();
  return Region(RECT{0, 0, s ? s->width : 0, s ? s->height : 0});
}

// Reports on dc.Clip(), the region the drawing code also uses, not on state.clip alone.
int ClipKind(DC& dc) { return dc.Clip().Kind(); }

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto r = std::make_shared<RegionObject>();
  r->region = Region(Normal(left, top, right, bottom));
  return reinterpret_cast<HRGN>(AddObject(r));
}

HRGN CreateRectRgnIndirect(LPCRECT rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  auto d = FindRegion(dest), a = FindRegion(src1);
  if (!d || !a) return RGN_ERROR;
  // Works on a copy, so dest may be the same region as either source, and a bad src2 or mode
  // leaves dest unchanged.
  Region result = a->region;
  // A copy ignores src2, which may then be null.
  if (mode != RGN_COPY) {
    auto b = FindRegion(src2);
    if (!b) return RGN_ERROR;
    switch (mode) {
      case RGN_AND: result.Intersect(b->region); break;
      case RGN_OR: result.Union(b->region); break;
      case RGN_XOR: result.Xor(b->region); break;
      case RGN_DIFF: result.Subtract(b->region); break;
      default: return RGN_ERROR;
    }
  }
  d->region = std::move(result);
  return d->region.Kind();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto r = FindRegion(region);
  if (!r) return FALSE;
  r->region = Region(Normal(left, top, right, bottom));
  return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = FindRegion(region);
  if (!r) return RGN_ERROR;
  r->region.Offset(dx, dy);
  return r->region.Kind();
}

int GetRgnBox(HRGN region, LPRECT rect) {
  auto r = FindRegion(region);
  if (!r || !rect) return RGN_ERROR;
  *rect = r->region.Box();
  return r->region.Kind();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = FindRegion(region);
  return r && r->region.Contains(x, y);
}

BOOL RectInRegion(HRGN region, LPCRECT rect) {
  auto r = FindRegion(region);
  return r && rect && r->region.Overlaps(*rect);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = FindRegion(a), rb = FindRegion(b);
  return ra && rb && ra->region.SameArea(rb->region);
}

// Region coordinates are relative to the DC's window, as Win32 has them.
int ExtSelectClipRgn(HDC handle, HRGN region, int mode) {
  auto dc = FindDC(handle);
  if (!dc) return RGN_ERROR;
  // A null region is accepted only with RGN_COPY, where it removes the clip altogether.
  if (!region) {
    if (mode != RGN_COPY) return RGN_ERROR;
    dc->state.hasClip = false;
    dc->state.clip.Clear();
    dc->ClipChanged();
    return ClipKind(*dc);
  }
  auto r = FindRegion(region);
  if (!r) return RGN_ERROR;
  // The copy is what gets shifted; the caller's region keeps its coordinates and is not tied to
  // the DC afterwards.
  Region given = r->region;
  given.Offset(dc->origin.x, dc->origin.y);
  Region clip = CurrentClip(*dc);
  switch (mode) {
    case RGN_COPY: clip = given; break;
    case RGN_AND: clip.Intersect(given); break;
    case RGN_OR: clip.Union(given); break;
    case RGN_XOR: clip.Xor(given); break;
    case RGN_DIFF: clip.Subtract(given); break;
    // Leaves before the state is touched, so an unknown mode keeps the old clip.
    default: return RGN_ERROR;
  }
  dc->state.hasClip = true;
  dc->state.clip = std::move(clip);
  dc->ClipChanged();
  return ClipKind(*dc);
}

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = FindDC(handle);
  if (!dc) return RGN_ERROR;
  Region clip = CurrentClip(*dc);
  // The corners are mapped first and put in order after, so reversed input still gives a proper
  // rectangle.
  clip.Intersect(Normal(dc->DX(left), dc->DY(top), dc->DX(right), dc->DY(bottom)));
  dc->state.hasClip = true;
  dc->state.clip = std::move(clip);
  dc->ClipChanged();
  return ClipKind(*dc);
}

int ExcludeClipRect(HDC handle, int left, int top, int right, int bottom) {
  auto dc = FindDC(handle);
  if (!dc) return RGN_ERROR;
  Region clip = CurrentClip(*dc);
  clip.Subtract(Normal(dc->DX(left), dc->DY(top), dc->DX(right), dc->DY(bottom)));
  dc->state.hasClip = true;
  dc->state.clip = std::move(clip);
  dc->ClipChanged();
  return ClipKind(*dc);
}

int GetClipBox(HDC handle, LPRECT rect) {
  auto dc = FindDC(handle);
  if (!dc || !rect) return RGN_ERROR;
  RECT box = dc->Clip().Box();
  // The surface position of logical (0, 0); subtracting it turns the box back into the caller's
  // coordinates.
  int dx = dc->DX(0), dy = dc->DY(0);
  *rect = dc->Clip().IsEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left - dx, box.top - dy, box.right - dx, box.bottom - dy};
  return ClipKind(*dc);
}

int GetClipRgn(HDC handle, HRGN region) {
  auto dc = FindDC(handle);
  auto r = FindRegion(region);
  if (!dc || !r) return -1;
  // 0 means no clip is set and leaves the caller's region as it was; -1 is a bad handle and 1 a
  // copied clip.
  if (!dc->state.hasClip) return 0;
  r->region = dc->state.clip;
  // Undoes the shift made in ExtSelectClipRgn, so a region read here can be selected again
  // unchanged.
  r->region.Offset(-dc->origin.x, -dc->origin.y);
  return 1;
}

BOOL PtVisible(HDC handle, int x, int y) {
  auto dc = FindDC(handle);
  return dc && dc->Clip().Contains(dc->DX(x), dc->DY(y));
}

BOOL RectVisible(HDC handle, LPCRECT rect) {
  auto dc = FindDC(handle);
  return dc && rect && dc->Clip().Overlaps(dc->Device(*rect));
}
