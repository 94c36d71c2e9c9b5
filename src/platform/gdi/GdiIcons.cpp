// Icons, cursors and image lists.
#include <algorithm>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/WinImages.h"

namespace platform::gdi {
namespace {

// Images and masks are parallel vectors: masks[k] belongs to images[k], so code that adds,
// replaces, resizes or erases an entry has to change both. A mask is stored row by row with cx as
// its stride, cx * cy bits in total.
struct ImageList : Object {
  ImageList() : Object(Kind::ImageList) {}
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
  int grow = 1;
  COLORREF bk = CLR_NONE;
  std::vector<Surface> images;
  std::vector<std::vector<bool>> masks;  // true: transparent
};

std::shared_ptr<ImageList> FindList(HIMAGELIST list) {
  return Find<ImageList>(reinterpret_cast<HGDIOBJ>(list), Kind::ImageList);
}

// Blends channel by channel in integers, rounding down. percentB is b's share and must lie between
// 0 and 100, or the unsigned 100 - percentB wraps. Channels 200 and 100 at 25 percent give (200 *
// 75 + 100 * 25) / 100 = 175.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, unsigned percentB) {
  auto ch = [&](int shift) {
    unsigned x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    return ((x * (100 - percentB) + y * percentB) / 100) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

// Draws pixels from a source of size w x h at surface (x, y), scaled to
// (dw, dh), through the DC's clip. fn(sx, sy, dest&) does the pixel.
template <class Fn>
void ForScaled(DC& dc, int x, int y, int w, int h, int dw, int dh, Fn fn) {
  Surface* s = dc.Target();
  if (!s || w <= 0 || h <= 0 || dw <= 0 || dh <= 0) return;
  RECT dest{x, y, x + dw, y + dh};
  // Clip() is already cut to the surface's bounds, which keeps Row(py) and row[px] in range when
  // the destination hangs over an edge.
  for (const RECT& c : dc.Clip().Rects()) {
    RECT r = Intersect(dest, c);
    for (int py = r.top; py < r.bottom; ++py) {
      // r lies inside dest, so py - y runs from 0 to dh - 1 and sy stays below h. The product is
      // taken in 64 bits so that large sizes don't overflow. With 16 rows enlarged to 32, offset 5
      // reads source row 5 * 16 / 32 = 2.
      int sy = static_cast<int>(static_cast<long long>(py - y) * h / dh);
      std::uint32_t* row = s->Row(py);
      for (int px = r.left; px < r.right; ++px) fn(static_cast<int>(static_cast<long long>(px - x) * w / dw), sy, row[px]);
    }
  }
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

HICON CreateIconIndirect(ICONINFO* info) {
  // The colour bitmap is required; an ICONINFO that carries just a mask yields null.
  if (!info || !info->hbmColor) return nullptr;
  auto color = FindBitmap(info->hbmColor);
  if (!color) return nullptr;
  auto icon = std::make_shared<Icon>();
  icon->isIcon = info->fIcon != 0;
  icon->hotX = static_cast<int>(info->xHotspot);
  icon->hotY = static_cast<int>(info->yHotspot);
  icon->color = *color->surface;
  // Pixels start out opaque, so with no mask bitmap, or one smaller than the colour bitmap, the
  // uncovered area stays opaque.
  icon->mask.assign(icon->color.pixels.size(), false);
  if (auto mask = FindBitmap(info->hbmMask)) {
    const Surface& m = *mask->surface;
    for (int y = 0; y < std::min(m.height, icon->color.height); ++y)
      for (int x = 0; x < std::min(m.width, icon->color.width); ++x)
        icon->mask[static_cast<size_t>(y) * icon->color.width + x] = m.At(x, y) != 0;
  }
  return AddIcon(icon);
}

// Hands out two newly created bitmaps that belong to the caller, who frees them with DeleteObject.
// The icon keeps its own pixels and mask.
BOOL GetIconInfo(HICON handle, ICONINFO* info) {
  auto icon = FindIcon(handle);
  if (!icon || !info) return FALSE;
  info->fIcon = icon->isIcon;
  info->xHotspot = static_cast<DWORD>(icon->hotX);
  info->yHotspot = static_cast<DWORD>(icon->hotY);
  info->hbmColor = CreateBitmapObject(icon->color.width, icon->color.height, false);
  FindBitmap(info->hbmColor)->surface->pixels = icon->color.pixels;
  info->hbmMask = CreateBitmapObject(icon->color.width, icon->color.height, true);
  // The reference stays valid after the temporary pointer is gone because the object table still
  // holds the new bitmap.
  auto& mask = FindBitmap(info->hbmMask)->surface->pixels;
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = icon->mask[i] ? 0xFFFFFF : 0;
  return TRUE;
}

BOOL DestroyIcon(HICON icon) {
  if (!FindIcon(icon)) return FALSE;
  // This drops the table's reference. A draw that has already looked the icon up holds its own
  // pointer and can finish.
  RemoveObject(reinterpret_cast<HGDIOBJ>(icon));
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(reinterpret_cast<HICON>(cursor)); }

// The copy gets a handle of its own, so original and copy are destroyed separately.
HICON CopyIcon(HICON handle) {
  auto icon = FindIcon(handle);
  return icon ? AddIcon(std::make_shared<Icon>(*icon)) : nullptr;
}

// The zero width and height make DrawIconEx fall back to the icon's own size.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }

BOOL DrawIconEx(HDC handle, int x, int y, HICON iconHandle, int width, int height, UINT, HBRUSH flickerFree,
                UINT flags) {
  auto dc = FindDC(handle);
  auto icon = FindIcon(iconHandle);
  if (!dc || !icon) return FALSE;
  const Surface& c = icon->color;
  if (width <= 0) width = c.width;
  if (height <= 0) height = c.height;
  // The brush is laid down before the icon, so see-through pixels below combine with the brush's
  // colour and not with what the DC showed before.
  if (auto brush = FindBrush(flickerFree))
    PatternFill(*dc, dc->Device(RECT{x, y, x + width, y + height}), *brush, PATCOPY);
  bool useMask = flags & DI_MASK, useImage = flags & DI_IMAGE;
  ForScaled(*dc, dc->DX(x), dc->DY(y), c.width, c.height, width, height, [&](int sx, int sy, std::uint32_t& d) {
    size_t i = static_cast<size_t>(sy) * c.width + sx;
    std::uint32_t andMask = icon->mask[i] ? 0xFFFFFF : 0;
    // AND with the mask, then XOR with the colour. An opaque pixel becomes (d & 0) ^ p = p. A
    // masked pixel with colour 0 leaves d alone, while a masked white one inverts it: 0x00FF00
    // turns into 0xFF00FF.
    if (useMask && useImage) d = (d & andMask) ^ c.pixels[i];
    else if (useMask) d &= andMask;
    else if (useImage) d = c.pixels[i];
  });
  dc->Log("DrawIconEx", RECT{x, y, x + width, y + height}, 0);
  return TRUE;
}

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  // An image may hold at most 1 << 22 = 4194304 pixels, so 2048 x 2048 is just accepted. The
  // product is formed in 64 bits to keep it from overflowing before the test.
  if (cx <= 0 || cy <= 0 || static_cast<long long>(cx) * cy > (1 << 22)) return nullptr;
  auto list = std::make_shared<ImageList>();
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  list->grow = std::max(1, grow);
  // initial is a capacity hint, held between 0 and 1024; the list still starts with no images.
  list->images.reserve(static_cast<size_t>(std::clamp(initial, 0, 1024)));
  return reinterpret_cast<HIMAGELIST>(AddObject(list));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  if (!FindList(list)) return FALSE;
  RemoveObject(reinterpret_cast<HGDIOBJ>(list));
  return TRUE;
}

namespace {

// Cuts a picture into images of the list's size; isTransparent(x, y) of the
// picture's pixels gives the mask.
template <class Mask>
int AddCut(ImageList& list, const Surface& picture, Mask isTransparent) {
  // Columns that don't fill a whole image are dropped: a picture 70 wide cut at 16 gives 4 images
  // and ignores the last 6 columns. One narrower than cx adds nothing and returns -1.
  int count = picture.width / list.cx;
  if (count <= 0 || picture.height <= 0) return -1;
  int first = static_cast<int>(list.images.size());
  for (int k = 0; k < count; ++k) {
    // If the picture is shorter than cy, the remaining rows keep pixel 0 and an opaque mask.
    Surface image(list.cx, list.cy, 0);
    std::vector<bool> mask(static_cast<size_t>(list.cx) * list.cy, false);
    for (int y = 0; y < list.cy && y < picture.height; ++y)
      for (int x = 0; x < list.cx; ++x) {
        int px = k * list.cx + x;
        image.Row(y)[x] = picture.At(px, y);
        // Without ILC_MASK in the list's flags the image is stored fully opaque, whatever the
        // predicate says.
        mask[static_cast<size_t>(y) * list.cx + x] = (list.flags & ILC_MASK) && isTransparent(px, y);
      }
    list.images.push_back(std::move(image));
    list.masks.push_back(std::move(mask));
  }
  return first;
}

}  // namespace

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP maskBitmap) {
  auto list = FindList(handle);
  auto b = FindBitmap(image);
  if (!list || !b) return -1;
  auto m = FindBitmap(maskBitmap);
  const Surface* mask = m ? m->surface.get() : nullptr;
  return AddCut(*list, *b->surface, [&](int x, int y) {
    // Non-zero mask pixels are transparent. Pixels beyond the mask bitmap's edges, or without a
    // mask bitmap, count as opaque.
    return mask && x < mask->width && y < mask->height && mask->At(x, y) != 0;
  });
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF maskColor) {
  auto list = FindList(handle);
  auto b = FindBitmap(image);
  if (!list || !b) return -1;
  // The key is converted to the surface's pixel form so that it can be compared directly. The
  // match is exact; near shades stay opaque.
  std::uint32_t key = ToPixel(maskColor);
  const Surface& s = *b->surface;
  return AddCut(*list, s, [&](int x, int y) { return s.At(x, y) == key; });
}

// Index -1 appends and an existing index is overwritten; the index used is returned. The icon's
// mask is taken over whether or not the list has ILC_MASK.
int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON iconHandle) {
  auto list = FindList(handle);
  auto icon = FindIcon(iconHandle);
  if (!list || !icon || index < -1 || index >= static_cast<int>(list->images.size())) return -1;
  Surface image(list->cx, list->cy, 0);
  std::vector<bool> mask(static_cast<size_t>(list->cx) * list->cy, true);
  const Surface& c = icon->color;
  for (int y = 0; y < list->cy; ++y)
    for (int x = 0; x < list->cx; ++x) {
      // Nearest-pixel scaling to the list's size: a 32 wide icon in a 16 wide list reads column 5
      // * 32 / 16 = 10 for x = 5.
      int sx = x * c.width / list->cx, sy = y * c.height / list->cy;
      size_t i = static_cast<size_t>(sy) * c.width + sx;
      image.Row(y)[x] = c.pixels[i];
      mask[static_cast<size_t>(y) * list->cx + x] = icon->mask[i];
    }
  if (index == -1) {
    list->images.push_back(std::move(image));
    list->masks.push_back(std::move(mask));
    return static_cast<int>(list->images.size()) - 1;
  }
  list->images[static_cast<size_t>(index)] = std::move(image);
  list->masks[static_cast<size_t>(index)] = std::move(mask);
  return index;
}

BOOL ImageList_Replace(HIMAGELIST handle, int index, HBITMAP image, HBITMAP mask) {
  auto list = FindList(handle);
  if (!list || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  // The bitmap is cut in a temporary list of the same size and flags, so ImageList_Add's masking
  // rules apply unchanged and a failure leaves the real list untouched.
  ImageList scratch;
  scratch.cx = list->cx;
  scratch.cy = list->cy;
  scratch.flags = list->flags;
  HIMAGELIST tmp = reinterpret_cast<HIMAGELIST>(AddObject(std::make_shared<ImageList>(scratch)));
  int added = ImageList_Add(tmp, image, mask);
  auto t = FindList(tmp);
  if (added >= 0) {
    // A picture wide enough for several images is cut into several, but just the first replaces
    // the entry.
    list->images[static_cast<size_t>(index)] = t->images[0];
    list->masks[static_cast<size_t>(index)] = t->masks[0];
  }
  ImageList_Destroy(tmp);
  return added >= 0;
}

// Index -1 empties the list. Removing one image moves the later ones down, so indices above it
// shrink by 1.
BOOL ImageList_Remove(HIMAGELIST handle, int index) {
  auto list = FindList(handle);
  if (!list) return FALSE;
  if (index == -1) {
    list->images.clear();
    list->masks.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  list->images.erase(list->images.begin() + index);
  list->masks.erase(list->masks.begin() + index);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
  auto list = FindList(handle);
  return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST handle, UINT count) {
  auto list = FindList(handle);
  if (!list || count > 65536) return FALSE;
  // Growing appends blank images of pixel 0 with opaque masks, to be filled with ImageList_Replace
  // or ImageList_ReplaceIcon; shrinking drops entries from the end.
  list->images.resize(count, Surface(list->cx, list->cy, 0));
  list->masks.resize(count, std::vector<bool>(static_cast<size_t>(list->cx) * list->cy, false));
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
  auto list = FindList(handle);
  if (!list || !cx || !cy) return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
  auto list = FindList(handle);
  if (!list) return CLR_NONE;
  COLORREF old = list->bk;
  list->bk = color;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle) {
  auto list = FindList(handle);
  return list ? list->bk : CLR_NONE;
}

HICON ImageList_GetIcon(HIMAGELIST handle, int index, UINT) {
  auto list = FindList(handle);
  if (!list || index < 0 || index >= static_cast<int>(list->images.size())) return nullptr;
  auto icon = std::make_shared<Icon>();
  icon->color = list->images[static_cast<size_t>(index)];
  icon->mask = list->masks[static_cast<size_t>(index)];
  // DrawIconEx XORs the colour into the destination under masked pixels, so these must be 0 for
  // the background to show through unchanged. The list itself may still hold the key colour there.
  for (size_t i = 0; i < icon->mask.size(); ++i)
    if (icon->mask[i]) icon->color.pixels[i] = 0;
  return AddIcon(icon);
}

namespace {
// Draws the image's first dx x dy pixels (all for 0) at (x, y), at their own
// size or, atDpi, stretched pixel by pixel to the display's resolution.
BOOL DrawListImage(HIMAGELIST handle, int index, HDC dcHandle, int x, int y, int dx, int dy, bool atDpi,
                   COLORREF bk, COLORREF fg, UINT style) {
  auto list = FindList(handle);
  auto dc = FindDC(dcHandle);
  if (!list || !dc || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  const Surface& image = list->images[static_cast<size_t>(index)];
  const std::vector<bool>& mask = list->masks[static_cast<size_t>(index)];
  // A size of 0 or less means the full image, and larger sizes are cut to it. This crops and
  // doesn't scale: dx = 10 on a 16 wide image draws its left 10 columns.
  int w = dx > 0 ? std::min(dx, list->cx) : list->cx, h = dy > 0 ? std::min(dy, list->cy) : list->cy;
  int dw = atDpi ? platform::ScaleToDpiStep(w) : w, dh = atDpi ? platform::ScaleToDpiStep(h) : h;
  // CLR_DEFAULT takes the list's own background. If the result is CLR_NONE, masked pixels are left
  // undrawn even without ILD_TRANSPARENT.
  COLORREF background = bk == CLR_DEFAULT ? list->bk : bk;
  bool transparent = (style & ILD_TRANSPARENT) || background == CLR_NONE;
  unsigned blend = (style & ILD_BLEND50) ? 50 : (style & ILD_BLEND25) ? 25 : 0;
  std::uint32_t blendColor = ToPixel(fg == CLR_DEFAULT || fg == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : fg);
  ForScaled(*dc, dc->DX(x), dc->DY(y), w, h, dw, dh, [&](int sx, int sy, std::uint32_t& d) {
    // The mask's stride is the list's full cx, not the possibly cropped w.
    size_t i = static_cast<size_t>(sy) * list->cx + sx;
    // ILD_MASK paints the mask itself, white for transparent and black for opaque, and bypasses
    // background and blending.
    if (style & ILD_MASK) {
      d = mask[i] ? 0xFFFFFF : 0;
      return;
    }
    if (mask[i]) {
      if (!transparent) d = ToPixel(background);
      return;
    }
    std::uint32_t p = image.Row(sy)[sx];
    d = blend ? Mix(p, blendColor, blend) : p;
  });
  dc->Log("ImageList_Draw", RECT{x, y, x + dw, y + dh}, 0, std::to_string(index));
  return TRUE;
}
}  // namespace

BOOL ImageList_DrawEx(HIMAGELIST handle, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style) {
  return DrawListImage(handle, index, dc, x, y, dx, dy, false, bk, fg, style);
}

BOOL platform::DrawImageAtDpi(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  return DrawListImage(list, index, dc, x, y, 0, 0, true, CLR_DEFAULT, CLR_DEFAULT, style);
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}
