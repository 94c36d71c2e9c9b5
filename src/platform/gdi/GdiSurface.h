#pragma once
// A 32-bit surface of 0x00RRGGBB pixels and the region type that clips
// drawing on it. Internal to the painter and the window manager.
#include <cstdint>
#include <vector>

#include "platform/kernel/WinTypes.h"

namespace platform::gdi {

struct Surface {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Surface() = default;
  Surface(int w, int h, std::uint32_t fill = 0) { Resize(w, h, fill); }
  void Resize(int w, int h, std::uint32_t fill = 0) {
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  }
  std::uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  const std::uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  std::uint32_t At(int x, int y) const { return Row(y)[x]; }
};

// COLORREF (0x00BBGGRR) to a pixel (0x00RRGGBB) and back.
inline std::uint32_t ToPixel(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ToColor(std::uint32_t p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

inline bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
         a.bottom < b.bottom ? a.bottom : b.bottom};
  if (Empty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

// A set of pixels as disjoint rectangles.
class Region {
 public:
  Region() = default;
  explicit Region(const RECT& r) { if (!Empty(r)) rects_.push_back(r); }

  const std::vector<RECT>& Rects() const { return rects_; }
  bool IsEmpty() const { return rects_.empty(); }
  RECT Box() const;
  bool Contains(int x, int y) const;
  bool Overlaps(const RECT& r) const;
  void Clear() { rects_.clear(); }
  void Offset(int dx, int dy);

  void Union(const RECT& r);
  void Union(const Region& other);
  void Subtract(const RECT& r);
  void Subtract(const Region& other);
  void Intersect(const RECT& r);
  void Intersect(const Region& other);
  void Xor(const Region& other);
  bool SameArea(const Region& other) const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;

 private:
  std::vector<RECT> rects_;
};

}  // namespace platform::gdi
