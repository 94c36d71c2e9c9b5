/*
 * Gives a test a 32-bit surface that it paints through dc() and reads back pixel by pixel. The
 * constructor selects the bitmap into the DC and fills it, and the destructor undoes this in
 * reverse. Filling and reading go through the same DC as the test's own drawing, so a clip or
 * viewport origin left set changes what Fill reaches and what the counts see.
 */
#pragma once
// A memory DC over a bitmap of its own, for painter tests.
#include <vector>

#include "platform/gdi/WinGdi.h"

class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    HDC screen = CreateCompatibleDC(nullptr);
    bitmap_ = CreateBitmap(width, height, 1, 32, nullptr);
    DeleteDC(screen);
    old_ = SelectObject(dc_, bitmap_);
    Fill(fill);
  }
  ~Canvas() {
    // A bitmap cannot be deleted while a DC holds it, so the old one goes back first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would delete the same handles a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }

  void Fill(COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    RECT r{0, 0, width_, height_};
    FillRect(dc_, &r, b);
    DeleteObject(b);
  }
  // A picture where neighbouring pixels differ, so any change shows.
  void Noise() {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) SetPixel(dc_, x, y, RGB(x * 37 % 256, y * 53 % 256, (x * y) % 256));
  }
  // Row by row from the top: pixel (x, y) is at y * width + x.
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) out.push_back(GetPixel(dc_, x, y));
    return out;
  }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // Pixels that are not the given colour, counted inside and outside a rectangle.
  int CountOutside(const RECT& r, COLORREF background) const {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if ((x < r.left || x >= r.right || y < r.top || y >= r.bottom) && At(x, y) != background) ++n;
    return n;
  }
  int CountInside(const RECT& r, COLORREF background) const {
    int n = 0;
    // The rectangle is not cut to the canvas, so it has to lie within it.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(x, y) != background) ++n;
    return n;
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HBITMAP old_;
};
