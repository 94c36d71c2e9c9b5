/*
 * Does set arithmetic on regions held as lists of rectangles whose right and bottom edges are
 * exclusive. The rectangles must not overlap, because Kind and the merging in Union compare their
 * summed area with that of the bounding box. Union and Subtract both rest on Cut: Union cuts the
 * new rectangle by those already held, while Subtract cuts those held by the new one. Xor and
 * SameArea are built from these operations on copies.
 */
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/WinGdi.h"

namespace platform::gdi {
namespace {

// The parts of a that lie outside b (at most four rectangles).
void Cut(const RECT& a, const RECT& b, std::vector<RECT>* out) {
  RECT i = Intersect(a, b);
  if (Empty(i)) {
    out->push_back(a);
    return;
  }
  // The strips above and below take the full width and the side pieces only the height of the
  // overlap, so no corner is counted twice. Cutting {3, 3, 6, 6} out of {0, 0, 10, 10} leaves
  // areas of 30, 40, 9 and 12, which is 100 less 9.
  if (a.top < i.top) out->push_back(RECT{a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out->push_back(RECT{a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out->push_back(RECT{a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out->push_back(RECT{i.right, i.top, a.right, i.bottom});
}

// Equals the covered area only while the rectangles are disjoint.
long long Area(const std::vector<RECT>& rects) {
  long long sum = 0;
  for (const RECT& r : rects) sum += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  return sum;
}

}  // namespace

RECT Region::Box() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  // Starts from a real rectangle, not from zeros, which would pull the point (0, 0) into the box.
  RECT box = rects_[0];
  for (const RECT& r : rects_) {
    if (r.left < box.left) box.left = r.left;
    if (r.top < box.top) box.top = r.top;
    if (r.right > box.right) box.right = r.right;
    if (r.bottom > box.bottom) box.bottom = r.bottom;
  }
  return box;
}

bool Region::Contains(int x, int y) const {
  for (const RECT& r : rects_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

bool Region::Overlaps(const RECT& rect) const {
  for (const RECT& r : rects_)
    if (!Empty(platform::gdi::Intersect(r, rect))) return true;
  return false;
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
}

void Region::Union(const RECT& r) {
  if (Empty(r)) return;
  // Keep what is new of r only, so the rectangles stay disjoint.
  std::vector<RECT> pieces{r};
  for (const RECT& have : rects_) {
    std::vector<RECT> next;
    for (const RECT& p : pieces) Cut(p, have, &next);
    pieces.swap(next);
    // Nothing of r is left, so it was covered already and the list stays as it is.
    if (pieces.empty()) return;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
  // Pieces that fill their box again are that box: a region invalidated
  // piece by piece stays one rectangle rather than growing a piece a time.
  if (rects_.size() > 1) {
    // {0, 0, 10, 5} and {0, 5, 10, 10} sum to 100, the area of their box, and merge; an L shape of
    // 75 in the same box stays in pieces.
    const RECT box = Box();
    if (Area(rects_) == static_cast<long long>(box.right - box.left) * (box.bottom - box.top)) rects_.assign(1, box);
  }
}

void Region::Union(const Region& other) {
  for (const RECT& r : other.rects_) Union(r);
}

void Region::Subtract(const RECT& r) {
  if (Empty(r)) return;
  std::vector<RECT> next;
  for (const RECT& have : rects_) Cut(have, r, &next);
  rects_.swap(next);
}

void Region::Subtract(const Region& other) {
  for (const RECT& r : other.rects_) Subtract(r);
}

void Region::Intersect(const RECT& clip) {
  std::vector<RECT> next;
  for (const RECT& have : rects_) {
    RECT i = platform::gdi::Intersect(have, clip);
    if (!Empty(i)) next.push_back(i);
  }
  rects_.swap(next);
}

// Two disjoint lists give disjoint overlaps, so the results need no further cutting. They are not
// merged either.
void Region::Intersect(const Region& other) {
  std::vector<RECT> next;
  for (const RECT& a : rects_)
    for (const RECT& b : other.rects_) {
      RECT i = platform::gdi::Intersect(a, b);
      if (!Empty(i)) next.push_back(i);
    }
  rects_.swap(next);
}

void Region::Xor(const Region& other) {
  // The common part has to be taken first, since Union changes this region.
  Region both = *this;
  both.Intersect(other);
  Union(other);
  Subtract(both);
}

// Compares coverage, not lists, so the same shape split differently is equal. Both directions are
// needed: a region inside a larger one leaves nothing in the first subtraction alone.
bool Region::SameArea(const Region& other) const {
  Region a = *this;
  a.Subtract(other);
  Region b = other;
  b.Subtract(*this);
  return a.IsEmpty() && b.IsEmpty();
}

int Region::Kind() const {
  if (rects_.empty()) return NULLREGION;
  RECT box = Box();
  long long boxArea = static_cast<long long>(box.right - box.left) * (box.bottom - box.top);
  // Goes by area rather than the number of rectangles, because Subtract and Intersect can leave a
  // plain rectangle in several pieces.
  return Area(rects_) == boxArea ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace platform::gdi
