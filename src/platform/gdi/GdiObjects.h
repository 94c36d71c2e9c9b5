#pragma once
// The painter's objects behind their handles. Internal to the platform
// layer: the window manager makes window DCs through these types.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/WinGdi.h"

namespace platform::gdi {

enum class Kind { Pen, Brush, Font, Bitmap, Palette, Region, DC, Icon, ImageList };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  int style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  std::shared_ptr<const Surface> pattern;
  bool patternMono = false;
};

class FontFace;  // the text engine's face at one size (FontFaces.h)

struct Font : Object {
  Font() : Object(Kind::Font) {}
  LOGFONT log{};
  std::shared_ptr<FontFace> face;  // resolved on first use
  int faceDpi = 0;                 // the display's resolution it was resolved at
};

struct Palette : Object {
  Palette() : Object(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  std::shared_ptr<Surface> surface = std::make_shared<Surface>();
  bool mono = false;
  int sourceBits = 32;              // bits per pixel of the picture it came from
  std::vector<RGBQUAD> colorTable;  // of a picture of 8 bits per pixel or fewer
  HDC selectedInto = nullptr;
};

struct RegionObject : Object {
  RegionObject() : Object(Kind::Region) {}
  Region region;
};

struct Icon : Object {
  Icon() : Object(Kind::Icon) {}
  Surface color;            // XOR picture
  std::vector<bool> mask;   // AND mask: true keeps the pixel below
  int hotX = 0;
  int hotY = 0;
  bool isIcon = true;
};

// One drawing call as the paint log records it (client coordinates).
struct PaintEntry {
  std::string primitive;
  RECT rect{};
  COLORREF color = 0;
  std::string font;
  bool italic = false;
  std::string text;
};

struct DCState {
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Palette> palette;
  HGDIOBJ penHandle = nullptr;
  HGDIOBJ brushHandle = nullptr;
  HGDIOBJ fontHandle = nullptr;
  HGDIOBJ bitmapHandle = nullptr;
  HGDIOBJ paletteHandle = nullptr;
  std::shared_ptr<Bitmap> bitmap;  // memory DCs
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT textAlign = TA_LEFT | TA_TOP;
  int stretchMode = BLACKONWHITE;
  POINT viewportOrg{0, 0};
  POINT windowOrg{0, 0};
  POINT brushOrg{0, 0};
  POINT position{0, 0};
  bool hasClip = false;
  Region clip;  // surface coordinates
};

struct DC : Object {
  DC() : Object(Kind::DC) {}
  DCState state;
  std::vector<DCState> saved;
  bool memory = false;
  // Window and screen DCs draw on a surface they do not own; a memory DC
  // draws on its selected bitmap.
  std::shared_ptr<Surface> target;
  POINT origin{0, 0};          // the window's client origin on the surface
  bool hasSystemClip = false;  // the visible part of the window
  Region systemClip;
  HWND window = nullptr;
  // Where the DC's calls are written, if anywhere. A paint DC's go to its
  // window's paint log, which the window manager finds by the window's
  // handle, so a window destroyed while it paints takes its log along.
  std::function<void(PaintEntry&&)> log;

  Surface* Target() { return memory ? (state.bitmap ? state.bitmap->surface.get() : nullptr) : target.get(); }
  bool Mono() const { return memory && state.bitmap && state.bitmap->mono; }
  // Logical to surface coordinates.
  int DX(int x) const { return x - state.windowOrg.x + state.viewportOrg.x + origin.x; }
  int DY(int y) const { return y - state.windowOrg.y + state.viewportOrg.y + origin.y; }
  RECT Device(const RECT& r) const { return RECT{DX(r.left), DY(r.top), DX(r.right), DY(r.bottom)}; }
  // The clip of every drawing call: surface, window and DC clip together.
  const Region& Clip();
  void ClipChanged() { clipValid_ = false; }
  void Log(const char* primitive, const RECT& logical, COLORREF color, const std::string& text = {});

 private:
  Region clipCache_;
  bool clipValid_ = false;
};

// Handles: every object gets a new one; a deleted handle stays invalid.
HGDIOBJ AddObject(std::shared_ptr<Object> object);
std::shared_ptr<Object> FindObject(HGDIOBJ handle);
template <class T>
std::shared_ptr<T> Find(HGDIOBJ handle, Kind kind) {
  std::shared_ptr<Object> o = FindObject(handle);
  return (o && o->kind == kind) ? std::static_pointer_cast<T>(o) : nullptr;
}
inline std::shared_ptr<DC> FindDC(HDC dc) { return Find<DC>(reinterpret_cast<HGDIOBJ>(dc), Kind::DC); }
inline std::shared_ptr<Bitmap> FindBitmap(HBITMAP b) { return Find<Bitmap>(reinterpret_cast<HGDIOBJ>(b), Kind::Bitmap); }
// A brush handle or a system colour index + 1, as FillRect takes them.
std::shared_ptr<Brush> FindBrush(HBRUSH brush);
void RemoveObject(HGDIOBJ handle);

// A DC that draws on a surface it does not own (window, screen, overlay).
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, HWND window);
// Sets the visible part of a surface DC (surface coordinates); null: all.
void SetSystemClip(HDC dc, const Region* visible);

// A bitmap over a new surface; the handle owns it.
HBITMAP CreateBitmapObject(int width, int height, bool mono);
HICON AddIcon(std::shared_ptr<Icon> icon);
std::shared_ptr<Icon> FindIcon(HICON icon);

// Applies a ternary raster operation to one pixel word.
std::uint32_t Rop3(std::uint8_t index, std::uint32_t p, std::uint32_t s, std::uint32_t d);
// The pattern pixel of a brush at surface position (x, y).
std::uint32_t PatternPixel(const Brush& brush, const DC& dc, int x, int y);
// Fills a surface rectangle (already in surface coordinates) through the
// DC's clip with a brush and a raster operation that takes no source.
void PatternFill(DC& dc, const RECT& device, const Brush& brush, DWORD rop);
// Fills a surface rectangle with one colour through the DC's clip.
void SolidFill(DC& dc, const RECT& device, COLORREF color);

}  // namespace platform::gdi
