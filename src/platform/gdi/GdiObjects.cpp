/*
 * Keeps GDI-style objects in one process-wide table and gives callers opaque handles to them. A
 * handle is looked up under a lock and yields a shared pointer, so an object lives on while a
 * device context or a running call still uses it. A device context stores its current pen, brush,
 * font, palette and bitmap both as handle and as pointer, and drawing goes through its target
 * surface and cached clip. Stock objects are built on first use and survive deletion. The end of
 * the file holds rectangle arithmetic and the display's DPI scaling.
 */
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform::gdi {
namespace {

// Ids count up from 0x10000 and aren't handed out again, so a stale handle finds nothing instead
// of a newer object. The start value also keeps them clear of the small numbers FindBrush reads as
// system colours.
struct Table {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects;
  std::uintptr_t next = 0x10000;
};

Table& Objects() {
  static Table* table = new Table;  // lives to the end, past static destructors
  return *table;
}

HGDIOBJ ToHandle(std::uintptr_t id) { return reinterpret_cast<HGDIOBJ>(id); }

// Widths below 1 become 1, and the colour's top byte is cleared.
std::shared_ptr<Pen> MakePen(int style, int width, COLORREF color) {
  auto pen = std::make_shared<Pen>();
  pen->style = style;
  pen->width = width < 1 ? 1 : width;
  pen->color = color & 0xFFFFFF;
  return pen;
}

std::shared_ptr<Brush> MakeSolid(COLORREF color) {
  auto brush = std::make_shared<Brush>();
  brush->color = color & 0xFFFFFF;
  return brush;
}

// The twenty colours of the default system palette.
const PALETTEENTRY kSystemPalette[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

// objects is indexed by the stock constants and sysBrushes by system colour index. Slots that
// Stocks() doesn't fill stay null.
struct Stock {
  HGDIOBJ objects[18] = {};
  HGDIOBJ sysBrushes[25] = {};
  HGDIOBJ defaultBitmap = nullptr;
};

// A negative height asks for a character height in Win32 terms, where a positive one would mean
// the cell height.
std::shared_ptr<Font> MakeStockFont(LONG height, LONG weight, BYTE pitch, const char* face) {
  auto font = std::make_shared<Font>();
  font->log.lfHeight = height;
  font->log.lfWeight = weight;
  font->log.lfPitchAndFamily = pitch;
  std::strncpy(font->log.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

// The flag is set before the object enters the table, so DeleteObject can't meet a stock object
// that isn't marked yet.
HGDIOBJ AddStock(std::shared_ptr<Object> o) {
  o->stock = true;
  return AddObject(std::move(o));
}

const Stock& Stocks() {
  // The static initialiser runs once even if several threads arrive together. What it calls must
  // not come back to Stocks(), since re-entering a static's initialisation is undefined.
  static const Stock* stock = [] {
    auto* s = new Stock;
    s->objects[WHITE_BRUSH] = AddStock(MakeSolid(RGB(255, 255, 255)));
    s->objects[LTGRAY_BRUSH] = AddStock(MakeSolid(RGB(192, 192, 192)));
    s->objects[GRAY_BRUSH] = AddStock(MakeSolid(RGB(128, 128, 128)));
    s->objects[DKGRAY_BRUSH] = AddStock(MakeSolid(RGB(64, 64, 64)));
    s->objects[BLACK_BRUSH] = AddStock(MakeSolid(RGB(0, 0, 0)));
    auto null = std::make_shared<Brush>();
    null->style = BS_NULL;
    s->objects[NULL_BRUSH] = AddStock(null);
    s->objects[WHITE_PEN] = AddStock(MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
    s->objects[BLACK_PEN] = AddStock(MakePen(PS_SOLID, 1, 0));
    s->objects[NULL_PEN] = AddStock(MakePen(PS_NULL, 1, 0));
    s->objects[OEM_FIXED_FONT] = AddStock(MakeStockFont(-12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal"));
    s->objects[ANSI_FIXED_FONT] = AddStock(MakeStockFont(-12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier"));
    s->objects[ANSI_VAR_FONT] = AddStock(MakeStockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
    s->objects[SYSTEM_FONT] = AddStock(MakeStockFont(-12, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"));
    // Both constants share one handle, so selecting either gives the same font.
    s->objects[DEVICE_DEFAULT_FONT] = s->objects[SYSTEM_FONT];
    s->objects[SYSTEM_FIXED_FONT] = AddStock(MakeStockFont(-12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys"));
    s->objects[DEFAULT_GUI_FONT] = AddStock(MakeStockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"));
    auto palette = std::make_shared<Palette>();
    palette->entries.assign(std::begin(kSystemPalette), std::end(kSystemPalette));
    s->objects[DEFAULT_PALETTE] = AddStock(palette);
    // The system colours are read once, here; a later change in what GetSysColor returns doesn't
    // reach these brushes.
    for (int i = 0; i < 25; ++i) s->sysBrushes[i] = AddStock(MakeSolid(GetSysColor(i)));
    auto bitmap = std::make_shared<Bitmap>();
    // This 1 x 1 mono bitmap is what a new memory DC holds until a real one is selected.
    bitmap->mono = true;
    bitmap->surface->Resize(1, 1, 0);
    s->defaultBitmap = AddStock(bitmap);
    return s;
  }();
  return *stock;
}

// Sets handle and pointer in pairs, which must stay in step: the handle is what SelectObject
// returns as the old object, the pointer is what keeps the object alive. The bitmap is left out
// because just memory DCs get one.
void InitState(DCState& st) {
  const Stock& s = Stocks();
  st.penHandle = s.objects[BLACK_PEN];
  st.pen = Find<Pen>(st.penHandle, Kind::Pen);
  st.brushHandle = s.objects[WHITE_BRUSH];
  st.brush = Find<Brush>(st.brushHandle, Kind::Brush);
  st.fontHandle = s.objects[SYSTEM_FONT];
  st.font = Find<Font>(st.fontHandle, Kind::Font);
  st.paletteHandle = s.objects[DEFAULT_PALETTE];
  st.palette = Find<Palette>(st.paletteHandle, Kind::Palette);
}

}  // namespace

HGDIOBJ AddObject(std::shared_ptr<Object> object) {
  Table& t = Objects();
  std::lock_guard<std::mutex> lock(t.mutex);
  std::uintptr_t id = t.next++;
  t.objects.emplace(id, std::move(object));
  return ToHandle(id);
}

// Returns a shared pointer, not a reference into the table, so the object stays valid after the
// lock is released even if another thread removes the handle.
std::shared_ptr<Object> FindObject(HGDIOBJ handle) {
  Table& t = Objects();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

void RemoveObject(HGDIOBJ handle) {
  Table& t = Objects();
  // The order of declaration matters: locals are destroyed in reverse, so the lock is released
  // before doomed lets go. A destructor that came back to the table would otherwise deadlock on
  // the non-recursive mutex.
  std::shared_ptr<Object> doomed;  // destroyed outside the lock
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == t.objects.end()) return;
  doomed = std::move(it->second);
  t.objects.erase(it);
}

std::shared_ptr<Brush> FindBrush(HBRUSH brush) {
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  // Win32 lets a system colour index plus 1 stand in for a brush handle, the offset keeping index
  // 0 apart from null. Value 6 therefore means sysBrushes[5].
  if (value >= 1 && value <= 25) return Find<Brush>(Stocks().sysBrushes[value - 1], Kind::Brush);
  return Find<Brush>(reinterpret_cast<HGDIOBJ>(brush), Kind::Brush);
}

// Intersects the surface's bounds with the system clip and the selected clip, then caches the
// result. Whoever changes one of these inputs must call ClipChanged() afterwards, as
// SetSystemClip, SelectObject and RestoreDC do. A DC without a surface gets an empty clip.
const Region& DC::Clip() {
  if (clipValid_) return clipCache_;
  Surface* s = Target();
  clipCache_ = Region(RECT{0, 0, s ? s->width : 0, s ? s->height : 0});
  if (hasSystemClip) clipCache_.Intersect(systemClip);
  if (state.hasClip) clipCache_.Intersect(state.clip);
  clipValid_ = true;
  return clipCache_;
}

void DC::Log(const char* primitive, const RECT& logical, COLORREF color, const std::string& text) {
  if (!log) return;
  PaintEntry e;
  e.primitive = primitive;
  // Moves the rectangle from logical coordinates by both origins: left 10 with a window origin of
  // 4 and a viewport origin of 100 is logged as 106. The DC's own origin field isn't added.
  e.rect = RECT{logical.left - state.windowOrg.x + state.viewportOrg.x, logical.top - state.windowOrg.y + state.viewportOrg.y,
                logical.right - state.windowOrg.x + state.viewportOrg.x,
                logical.bottom - state.windowOrg.y + state.viewportOrg.y};
  e.color = color;
  if (state.font) {
    e.font = state.font->log.lfFaceName;
    e.italic = state.font->log.lfItalic != 0;
  }
  e.text = text;
  log(std::move(e));
}

// The DC shares ownership of the surface, and its handle is released with DeleteDC. It isn't
// marked as a memory DC, so SelectObject refuses bitmaps for it.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, HWND window) {
  auto dc = std::make_shared<DC>();
  InitState(dc->state);
  dc->target = std::move(surface);
  dc->origin = origin;
  dc->window = window;
  return reinterpret_cast<HDC>(AddObject(dc));
}

void SetSystemClip(HDC handle, const Region* visible) {
  auto dc = FindDC(handle);
  if (!dc) return;
  // Null lifts the system clip, whereas a pointer to an empty region clips everything away. The
  // region is copied, so the caller may change or free its own.
  dc->hasSystemClip = visible != nullptr;
  dc->systemClip = visible ? *visible : Region();
  dc->ClipChanged();
}

// A mono bitmap has the same surface type as a colour one and is merely marked as mono;
// CreateBitmap fills it with 0 or 0xFFFFFF. Sizes aren't checked here, so callers do that first.
HBITMAP CreateBitmapObject(int width, int height, bool mono) {
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->mono = mono;
  bitmap->sourceBits = mono ? 1 : 32;
  bitmap->surface->Resize(width, height, 0);
  return reinterpret_cast<HBITMAP>(AddObject(bitmap));
}

HICON AddIcon(std::shared_ptr<Icon> icon) { return reinterpret_cast<HICON>(AddObject(std::move(icon))); }

std::shared_ptr<Icon> FindIcon(HICON icon) { return Find<Icon>(reinterpret_cast<HGDIOBJ>(icon), Kind::Icon); }

}  // namespace platform::gdi

using namespace platform::gdi;

HPEN CreatePen(int style, int width, COLORREF color) {
  // Styles outside the known range fall back to a solid pen instead of failing.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
  return reinterpret_cast<HPEN>(AddObject(MakePen(style, width, color)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  // The width is a POINT of which just x counts.
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) { return reinterpret_cast<HBRUSH>(AddObject(MakeSolid(color))); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  auto brush = MakeSolid(color);
  brush->style = BS_HATCHED;
  brush->hatch = std::clamp(hatch, HS_HORIZONTAL, HS_DIAGCROSS);
  return reinterpret_cast<HBRUSH>(AddObject(brush));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto b = FindBitmap(bitmap);
  // An empty bitmap is refused, as there would be nothing to tile with.
  if (!b || b->surface->width == 0 || b->surface->height == 0) return nullptr;
  auto brush = std::make_shared<Brush>();
  brush->style = BS_PATTERN;
  brush->pattern = std::make_shared<Surface>(*b->surface);  // a copy, as Win32 makes
  brush->patternMono = b->mono;
  return reinterpret_cast<HBRUSH>(AddObject(brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  // lbHatch changes meaning with the style: a hatch index for BS_HATCHED, a bitmap handle for
  // BS_PATTERN. BS_NULL returns the shared stock brush, which DeleteObject accepts without
  // removing.
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    case BS_NULL: return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    default: return nullptr;
  }
}

// Takes the plain index, unlike the index plus 1 that FindBrush accepts as a handle. The brush is
// a shared stock object.
HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= 25) return nullptr;
  return reinterpret_cast<HBRUSH>(Stocks().sysBrushes[index]);
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  auto font = std::make_shared<Font>();
  font->log = *lf;
  // The caller's name may fill the whole array, so the last byte is forced to zero before the name
  // is read as a string.
  font->log.lfFaceName[LF_FACESIZE - 1] = '\0';
  return reinterpret_cast<HFONT>(AddObject(font));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face) {
  // Zeroing the structure also ends the face name: strncpy writes at most LF_FACESIZE - 1 bytes
  // and adds no terminator to a name that long.
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfStrikeOut = strikeOut ? 1 : 0;
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) return nullptr;
  // At most 1 << 26 pixels, which is 256 MB at 4 bytes each; the 64-bit product can't overflow on
  // the way.
  if (static_cast<long long>(width) * height > (1LL << 26)) return nullptr;
  bool mono = bitsPerPixel == 1;
  HBITMAP handle = CreateBitmapObject(width, height, mono);
  if (!bits) return handle;
  // The table keeps the bitmap alive, so this reference outlasts the temporary pointer from
  // FindBitmap.
  Surface& s = *FindBitmap(handle)->surface;
  const BYTE* in = static_cast<const BYTE*>(bits);
  if (mono) {
    // Mono rows are padded to 16-bit words: a width of 17 takes (17 + 15) / 16 * 2 = 4 bytes. The
    // leftmost pixel is the highest bit, so x = 10 is byte 1 shifted right by 5.
    size_t stride = static_cast<size_t>((width + 15) / 16 * 2);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        s.Row(y)[x] = (in[y * stride + x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
  } else {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const BYTE* p = in + (static_cast<size_t>(y) * width + x) * 4;
        // The input bytes are blue, green, red and one ignored byte, packed into 0xRRGGBB.
        s.Row(y)[x] = p[0] | (p[1] << 8) | (p[2] << 16);
      }
  }
  return handle;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  auto d = FindDC(dc);
  if (!d || width < 0 || height < 0 || static_cast<long long>(width) * height > (1LL << 26)) return nullptr;
  // The new bitmap takes over whether the DC is mono, so the DC passed in decides if colour is
  // kept.
  return CreateBitmapObject(width, height, d->Mono());
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palNumEntries == 0) return nullptr;
  auto palette = std::make_shared<Palette>();
  palette->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return reinterpret_cast<HPALETTE>(AddObject(palette));
}

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= 18) return nullptr;
  return Stocks().objects[index];
}

// Device contexts and icons are refused because DeleteDC and DestroyIcon release them. Stock
// objects report success but stay. A bitmap selected into a DC can't be deleted until it is
// deselected, while a selected pen, brush or font can: the DC's pointer keeps it usable.
BOOL DeleteObject(HGDIOBJ object) {
  auto o = FindObject(object);
  if (!o || o->kind == Kind::DC || o->kind == Kind::Icon) return FALSE;
  if (o->stock) return TRUE;
  if (o->kind == Kind::Bitmap && static_cast<Bitmap&>(*o).selectedInto) return FALSE;
  RemoveObject(object);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  auto o = FindObject(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Palette: return OBJ_PAL;
    case Kind::Region: return OBJ_REGION;
    case Kind::DC: return static_cast<DC&>(*o).memory ? OBJ_MEMDC : OBJ_DC;
    default: return 0;
  }
}

namespace {
// With no buffer it returns the size needed. A short buffer gets the leading bytes that fit, and
// the return value is the number copied.
template <class T>
int CopyOut(const T& value, int size, LPVOID buffer) {
  if (!buffer) return static_cast<int>(sizeof(T));
  int n = std::min(size, static_cast<int>(sizeof(T)));
  if (n <= 0) return 0;
  std::memcpy(buffer, &value, static_cast<size_t>(n));
  return n;
}
}  // namespace

int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
  auto o = FindObject(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: {
      auto& p = static_cast<Pen&>(*o);
      return CopyOut(LOGPEN{static_cast<UINT>(p.style), POINT{p.width, 0}, p.color}, size, buffer);
    }
    case Kind::Brush: {
      auto& b = static_cast<Brush&>(*o);
      return CopyOut(LOGBRUSH{static_cast<UINT>(b.style), b.color, static_cast<ULONG_PTR>(b.hatch)}, size, buffer);
    }
    case Kind::Font: return CopyOut(static_cast<Font&>(*o).log, size, buffer);
    case Kind::Bitmap: {
      auto& b = static_cast<Bitmap&>(*o);
      // The row size follows the layout CreateBitmap reads: word-padded for mono, so 17 pixels
      // take 4 bytes, and 4 bytes a pixel otherwise. The bits pointer is null; pixels are read
      // with GetBitmapBits.
      BITMAP bm{0, b.surface->width, b.surface->height, b.mono ? (b.surface->width + 15) / 16 * 2 : b.surface->width * 4,
                1, static_cast<WORD>(b.mono ? 1 : 32), nullptr};
      return CopyOut(bm, size, buffer);
    }
    case Kind::Palette: {
      // For a palette the result is just its entry count, as a WORD.
      WORD n = static_cast<WORD>(static_cast<Palette&>(*o).entries.size());
      return CopyOut(n, size, buffer);
    }
    default: return 0;
  }
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  auto p = Find<Palette>(reinterpret_cast<HGDIOBJ>(palette), Kind::Palette);
  if (!p) return 0;
  UINT total = static_cast<UINT>(p->entries.size());
  // Without an output array the call reports the total number of entries.
  if (!entries) return total;
  if (start >= total) return 0;
  // The check above keeps total - start from wrapping. With 20 entries, start 15 and count 10 copy
  // 5.
  UINT n = std::min(count, total - start);
  std::copy_n(p->entries.begin() + start, n, entries);
  return n;
}

// Finds the smallest squared distance in RGB. The comparison is strict, so the lowest index wins a
// tie. In the stock palette RGB(200, 200, 200) gives entry 7, (192, 192, 192), at distance 3 * 64
// = 192, ahead of entry 8 at 528.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  auto p = Find<Palette>(reinterpret_cast<HGDIOBJ>(palette), Kind::Palette);
  if (!p || p->entries.empty()) return CLR_INVALID;
  UINT best = 0;
  long bestDistance = -1;
  for (UINT i = 0; i < p->entries.size(); ++i) {
    const PALETTEENTRY& e = p->entries[i];
    long dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color), db = e.peBlue - GetBValue(color);
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
  auto b = FindBitmap(bitmap);
  if (!b || !bits || size <= 0 || b->mono) return 0;
  const Surface& s = *b->surface;
  // Just whole pixels are copied, and the return value counts the bytes written: a size of 10
  // gives 2 pixels and returns 8.
  LONG n = std::min<LONG>(size / 4, s.width * s.height);
  BYTE* out = static_cast<BYTE*>(bits);
  for (LONG i = 0; i < n; ++i) {
    std::uint32_t p = s.pixels[static_cast<size_t>(i)];
    // Same byte order as CreateBitmap's 32-bit input, so the bits can be passed back to it.
    out[i * 4] = p & 0xFF;
    out[i * 4 + 1] = (p >> 8) & 0xFF;
    out[i * 4 + 2] = (p >> 16) & 0xFF;
    out[i * 4 + 3] = 0;
  }
  return n * 4;
}

// ---- Device contexts ----

HDC CreateCompatibleDC(HDC source) {
  auto dc = std::make_shared<DC>();
  InitState(dc->state);
  dc->memory = true;
  // Drawing off-screen for a window that paints is written to its paint log
  // too, in the memory bitmap's coordinates.
  if (auto from = FindDC(source)) dc->log = from->log;
  // The default bitmap is shared between memory DCs. Being stock, it is exempt from the
  // selectedInto bookkeeping.
  dc->state.bitmapHandle = Stocks().defaultBitmap;
  dc->state.bitmap = FindBitmap(reinterpret_cast<HBITMAP>(dc->state.bitmapHandle));
  return reinterpret_cast<HDC>(AddObject(dc));
}

BOOL DeleteDC(HDC handle) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  // Frees the bitmap from this DC; otherwise DeleteObject would go on refusing it and no other DC
  // could select it.
  if (dc->state.bitmap && !dc->state.bitmap->stock) dc->state.bitmap->selectedInto = nullptr;
  RemoveObject(reinterpret_cast<HGDIOBJ>(handle));
  return TRUE;
}

// Swaps in the new object and returns the old handle, so the caller can select it back later. Null
// means an unknown DC or object, or a kind or bitmap that can't be selected here. Palettes go
// through SelectPalette.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  auto dc = FindDC(handle);
  auto o = FindObject(object);
  if (!dc || !o) return nullptr;
  DCState& st = dc->state;
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case Kind::Pen:
      old = st.penHandle;
      st.pen = std::static_pointer_cast<Pen>(o);
      st.penHandle = object;
      return old;
    case Kind::Brush:
      old = st.brushHandle;
      st.brush = std::static_pointer_cast<Brush>(o);
      st.brushHandle = object;
      return old;
    case Kind::Font:
      old = st.fontHandle;
      st.font = std::static_pointer_cast<Font>(o);
      st.fontHandle = object;
      return old;
    case Kind::Bitmap: {
      auto b = std::static_pointer_cast<Bitmap>(o);
      if (!dc->memory) return nullptr;
      // A bitmap can be in one DC at a time; selecting it again into the same DC is allowed.
      if (b->selectedInto && b->selectedInto != handle && !b->stock) return nullptr;
      old = st.bitmapHandle;
      // The old bitmap is released before the new one is marked. When both are the same bitmap,
      // the reverse order would leave it selected but unmarked.
      if (st.bitmap && !st.bitmap->stock) st.bitmap->selectedInto = nullptr;
      st.bitmap = b;
      st.bitmapHandle = object;
      if (!b->stock) b->selectedInto = handle;
      // The clip starts from the surface's bounds, and the new bitmap may have another size.
      dc->ClipChanged();
      return old;
    }
    case Kind::Region: {
      // For a region the return value is SelectClipRgn's result code cast to a handle, not a
      // previous object.
      int kind = SelectClipRgn(handle, reinterpret_cast<HRGN>(object));
      return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(kind));
    }
    default: return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  auto dc = FindDC(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->state.penHandle;
    case OBJ_BRUSH: return dc->state.brushHandle;
    case OBJ_FONT: return dc->state.fontHandle;
    case OBJ_BITMAP: return dc->state.bitmapHandle;
    case OBJ_PAL: return dc->state.paletteHandle;
    default: return nullptr;
  }
}

// Defines a setter that returns the previous value and a matching getter. Both return the fail
// value for an unknown DC; the setter stores what it is given without a range check.
#define ZEL_DC_SETTER(Name, Type, field, fail)  \
  Type Set##Name(HDC handle, Type value) {      \
    auto dc = FindDC(handle);                   \
    if (!dc) return fail;                       \
    Type old = dc->state.field;                 \
    dc->state.field = value;                    \
    return old;                                 \
  }                                             \
  Type Get##Name(HDC handle) {                  \
    auto dc = FindDC(handle);                   \
    return dc ? dc->state.field : fail;         \
  }
ZEL_DC_SETTER(TextColor, COLORREF, textColor, CLR_INVALID)
ZEL_DC_SETTER(BkColor, COLORREF, bkColor, CLR_INVALID)
ZEL_DC_SETTER(BkMode, int, bkMode, 0)
ZEL_DC_SETTER(ROP2, int, rop2, 0)
ZEL_DC_SETTER(TextAlign, UINT, textAlign, GDI_ERROR)
#undef ZEL_DC_SETTER

int SetStretchBltMode(HDC handle, int mode) {
  auto dc = FindDC(handle);
  if (!dc) return 0;
  int old = dc->state.stretchMode;
  dc->state.stretchMode = mode;
  return old;
}

int SaveDC(HDC handle) {
  auto dc = FindDC(handle);
  if (!dc) return 0;
  // The copy includes the shared pointers, so objects selected now live at least until this level
  // is dropped. The returned depth counts from 1 and is the number RestoreDC accepts.
  dc->saved.push_back(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int saved) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  int depth = static_cast<int>(dc->saved.size());
  // Negative numbers count back from the newest level, positive ones name a level from 1. With 3
  // levels saved, -1 gives index 2 and 2 gives index 1.
  int index = saved < 0 ? depth + saved : saved - 1;
  if (index < 0 || index >= depth) return FALSE;
  std::shared_ptr<Bitmap> before = dc->state.bitmap;
  dc->state = dc->saved[static_cast<size_t>(index)];
  // Drops the restored level and those saved after it, so a level can be restored once.
  dc->saved.resize(static_cast<size_t>(index));
  // Restoring may switch bitmaps, so the selection mark moves from the one being left to the one
  // coming back, as in SelectObject.
  if (before != dc->state.bitmap) {
    if (before && !before->stock) before->selectedInto = nullptr;
    if (dc->state.bitmap && !dc->state.bitmap->stock) dc->state.bitmap->selectedInto = handle;
  }
  dc->ClipChanged();
  return TRUE;
}

namespace {
// Shared by the origin and position setters; field picks the POINT in the state. The old value is
// copied out before it is overwritten. The cached clip needs no refresh, since Clip() doesn't
// depend on these points.
BOOL SetPoint(HDC handle, POINT DCState::*field, int x, int y, LPPOINT old, bool offset) {
  auto dc = FindDC(handle);
  if (!dc) return FALSE;
  POINT& p = dc->state.*field;
  if (old) *old = p;
  p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
  return TRUE;
}
BOOL GetPoint(HDC handle, POINT DCState::*field, LPPOINT out) {
  auto dc = FindDC(handle);
  if (!dc || !out) return FALSE;
  *out = dc->state.*field;
  return TRUE;
}
}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) { return SetPoint(dc, &DCState::viewportOrg, x, y, old, false); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old) {
  return SetPoint(dc, &DCState::viewportOrg, dx, dy, old, true);
}
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin) { return GetPoint(dc, &DCState::viewportOrg, origin); }
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) { return SetPoint(dc, &DCState::windowOrg, x, y, old, false); }
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin) { return GetPoint(dc, &DCState::windowOrg, origin); }
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old) { return SetPoint(dc, &DCState::brushOrg, x, y, old, false); }
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old) { return SetPoint(dc, &DCState::position, x, y, old, false); }
BOOL GetCurrentPositionEx(HDC dc, LPPOINT point) { return GetPoint(dc, &DCState::position, point); }

int GetDeviceCaps(HDC handle, int index) {
  auto dc = FindDC(handle);
  if (!dc) return 0;
  Surface* s = dc->Target();
  switch (index) {
    // The resolution is that of the DC's own surface, not of the display: a memory DC reports its
    // bitmap's size.
    case HORZRES: return s ? s->width : 0;
    case VERTRES: return s ? s->height : 0;
    case BITSPIXEL: return dc->Mono() ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return 0;
    case LOGPIXELSX:
    // Both axes share the one value set through SetDisplayDpi.
    case LOGPIXELSY: return platform::DisplayDpi();
    case SIZEPALETTE: return 0;
    default: return 0;
  }
}

// Keeps handle and pointer in step like SelectObject, which doesn't handle palettes. The last
// argument has no effect.
HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL) {
  auto dc = FindDC(handle);
  auto p = Find<Palette>(reinterpret_cast<HGDIOBJ>(palette), Kind::Palette);
  if (!dc || !p) return nullptr;
  HGDIOBJ old = dc->state.paletteHandle;
  dc->state.palette = p;
  dc->state.paletteHandle = reinterpret_cast<HGDIOBJ>(palette);
  return reinterpret_cast<HPALETTE>(old);
}

// A true-colour device shows every entry as it is: all are "realized".
UINT RealizePalette(HDC handle) {
  auto dc = FindDC(handle);
  if (!dc || !dc->state.palette) return GDI_ERROR;
  // The stock palette reports 0 realized entries, another palette its full count.
  return dc->state.palette->stock ? 0 : static_cast<UINT>(dc->state.palette->entries.size());
}

// ---- Rectangles ----

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT dest, LPCRECT src) {
  if (!dest || !src) return FALSE;
  *dest = *src;
  return TRUE;
}
// A null pointer counts as empty.
BOOL IsRectEmpty(LPCRECT r) { return !r || Empty(*r); }
// Right and bottom edges are outside: a rectangle from 0 to 10 contains 9 but not 10, so adjoining
// rectangles don't both claim a point.
BOOL PtInRect(LPCRECT r, POINT p) { return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom; }
BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
// Negative amounts shrink. Nothing stops the edges from crossing: 0 to 10 with dx = -6 becomes
// left 6, right 4.
BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
BOOL IntersectRect(LPRECT dest, LPCRECT a, LPCRECT b) {
  if (!dest || !a || !b) return FALSE;
  *dest = Intersect(*a, *b);
  return !Empty(*dest);
}
BOOL UnionRect(LPRECT dest, LPCRECT a, LPCRECT b) {
  if (!dest || !a || !b) return FALSE;
  // Empty rectangles are left out, so their coordinates can't stretch the union.
  if (Empty(*a)) {
    *dest = Empty(*b) ? RECT{0, 0, 0, 0} : *b;
  } else if (Empty(*b)) {
    *dest = *a;
  } else {
    *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
  }
  return !Empty(*dest);
}
BOOL SubtractRect(LPRECT dest, LPCRECT a, LPCRECT b) {
  if (!dest || !a || !b) return FALSE;
  // The work is done on a copy and dest is written at the end, so dest may be the same rectangle
  // as a or b.
  RECT r = *a;
  RECT i = Intersect(*a, *b);
  if (!Empty(i)) {
    // The result must remain one rectangle, so a is trimmed only where b spans its full height or
    // width and reaches an edge. Taking {6, 0, 20, 10} from {0, 0, 10, 10} leaves {0, 0, 6, 10},
    // while a hole in the middle leaves a unchanged.
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  *dest = Empty(r) ? RECT{0, 0, 0, 0} : r;
  return !Empty(*dest);
}
// Compares coordinates exactly, so two empty rectangles at different places are unequal. A null
// argument gives FALSE.
BOOL EqualRect(LPCRECT a, LPCRECT b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

namespace platform {
namespace {
// Relaxed access is enough because the number stands alone; no other data is published through it.
std::atomic<int> g_dpi{96};
}  // namespace

int DisplayDpi() { return g_dpi.load(std::memory_order_relaxed); }
// Held between 48 and 480, that is 50 to 500 percent of 96.
void SetDisplayDpi(int dpi) { g_dpi.store(std::clamp(dpi, 48, 480), std::memory_order_relaxed); }
// Adding 48, half of 96, rounds positive sizes to the nearest pixel: 15 at 120 dpi is (1800 + 48)
// / 96 = 19.
int ScaleToDpi(int pixelsAt96) { return (pixelsAt96 * DisplayDpi() + 48) / 96; }
// Rounds the scale to quarter steps first, so nearby resolutions share a size. At both 110 and 120
// dpi quarters is 5 and 16 becomes (80 + 2) / 4 = 20; at 100 dpi it is 4 and 16 stays 16.
int ScaleToDpiStep(int pixelsAt96) {
  int quarters = std::max(1, (DisplayDpi() + 12) / 24);  // of 96 dpi
  return (pixelsAt96 * quarters + 2) / 4;
}
}  // namespace platform
