/*
 * Finds compiled resources by numeric id and offers them through the Win32 calls. The Find
 * functions search the sorted tables; FindResource wraps a hit in a handle, an index into a table
 * shared under a mutex, which LoadResource and SizeofResource turn back into an address and a
 * size. The bitmap, icon and cursor loaders skip those handles and build a GDI object straight
 * from the table's bytes. For the stock ids, from 32512 up, icons and cursors can also come from
 * StockPicture, which draws each one once and shares it.
 */
#include "platform/res/WinResourceLoad.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/gdi/GdiObjects.h"

namespace platform::res {

// A binary search, so kDialogs must stay sorted by id. lower_bound stops at the first id not below
// the key: with 100 and 102 in the table, asking for 101 lands on 102, which the equality test
// refuses.
const DialogTemplate* FindDialog(UINT id) {
  const DialogTemplate* end = kDialogs + kDialogCount;
  const DialogTemplate* it = std::lower_bound(kDialogs, end, id, [](const DialogTemplate& d, UINT key) { return d.id < key; });
  return it != end && it->id == id ? it : nullptr;
}

const MenuTemplate* FindMenu(UINT id) {
  const MenuTemplate* end = kMenus + kMenuCount;
  const MenuTemplate* it = std::lower_bound(kMenus, end, id, [](const MenuTemplate& m, UINT key) { return m.id < key; });
  return it != end && it->id == id ? it : nullptr;
}

// The key is the pair of kind and id, compared in that order, so the table must be sorted by the
// kind's number first: bitmaps (2) before cursors (12) before icons (14).
const BinaryResource* FindBinary(BinaryKind kind, UINT id) {
  const BinaryResource* end = kBinaries + kBinaryCount;
  auto less = [](const BinaryResource& b, std::pair<int, UINT> key) {
    return std::make_pair(static_cast<int>(b.kind), b.id) < key;
  };
  const BinaryResource* it = std::lower_bound(kBinaries, end, std::make_pair(static_cast<int>(kind), id), less);
  return it != end && it->kind == kind && it->id == id ? it : nullptr;
}

}  // namespace platform::res

namespace platform {

// An id that passes the test lies in 0 to 65535, so -1 cannot be mistaken for one. A null name
// passes too and gives 0.
int ResourceId(LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return -1;
  return static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
}

namespace {

// A found resource: what it is and where its data lies.
struct Found {
  int type;
  // Points into the compiled tables and is not owned.
  const void* data;
  DWORD size;
};

std::mutex& FoundMutex() {
  static std::mutex m;
  return m;
}

// Handles of found resources point into this table, which only grows.
std::vector<Found>& FoundTable() {
  // Allocated once and not destroyed, so handles still resolve during static destruction.
  static auto* table = new std::vector<Found>;
  return *table;
}

// Handles are the index plus one, which leaves null free to mean failure; the first entry gets 1.
// An entry with the same type and data is reused, so repeated lookups return the same handle and
// do not grow the table.
HRSRC Remember(Found f) {
  std::lock_guard<std::mutex> lock(FoundMutex());
  auto& t = FoundTable();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].type == f.type && t[i].data == f.data) return reinterpret_cast<HRSRC>(i + 1);
  t.push_back(f);
  return reinterpret_cast<HRSRC>(t.size());
}

// Copies the entry out under the lock, because a later push_back may move the vector's storage.
// Null and numbers past the end are refused.
bool Recall(HRSRC handle, Found* out) {
  std::lock_guard<std::mutex> lock(FoundMutex());
  auto i = reinterpret_cast<ULONG_PTR>(handle);
  auto& t = FoundTable();
  if (i == 0 || i > t.size()) return false;
  *out = t[i - 1];
  return true;
}

// Stock cursors and icons drawn here: a shape per id, shared by all.
HICON StockPicture(int id, bool cursor) {
  static std::mutex m;
  static std::map<int, HICON>* made = new std::map<int, HICON>;
  // Held while drawing as well, so two threads asking for the same id cannot each make a picture.
  std::lock_guard<std::mutex> lock(m);
  // Icons and cursors share id numbers: 32512 is both IDC_ARROW and IDI_APPLICATION. The sign
  // keeps them apart in one map.
  int key = cursor ? id : -id;
  if (auto it = made->find(key); it != made->end()) return it->second;
  auto icon = std::make_shared<gdi::Icon>();
  int size = cursor ? 32 : 32;
  icon->color.Resize(size, size, 0);
  // The mask starts set everywhere and is cleared for each pixel drawn, so whatever the shape does
  // not touch stays masked.
  icon->mask.assign(static_cast<size_t>(size) * size, true);
  icon->isIcon = !cursor;
  auto set = [&](int x, int y, std::uint32_t c) {
    if (x < 0 || y < 0 || x >= size || y >= size) return;
    icon->color.Row(y)[x] = c;
    icon->mask[static_cast<size_t>(y) * size + x] = false;
  };
  if (cursor) {
    // An arrow for most; the sizing cursors as double arrows.
    bool we = id == 32644, ns = id == 32645;
    // Only IDC_SIZEWE and IDC_SIZENS get the double arrow; the other sizing ids fall through to
    // the plain arrow.
    if (we || ns) {
      icon->hotX = icon->hotY = 16;
      for (int i = 4; i < 28; ++i) we ? set(i, 16, 0) : set(16, i, 0);
      // Each head widens by one pixel per side with every step from its tip: k = 0 draws a single
      // pixel at 4, k = 4 draws nine pixels, 12 to 20, at 8. The other head mirrors it from 27.
      for (int k = 0; k < 5; ++k)
        for (int j = -k; j <= k; ++j) {
          if (we) {
            set(4 + k, 16 + j, 0);
            set(27 - k, 16 + j, 0);
          } else {
            set(16 + j, 4 + k, 0);
            set(16 + j, 27 - k, 0);
          }
        }
    } else {
      // Row y reaches to y/2 + y/4, in whole numbers: row 10 spans 0 to 7, black at both ends and
      // white between. Row 15 is all black and closes the shape.
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y / 2 + y / 4; ++x) set(x, y, x == 0 || x == y / 2 + y / 4 || y == 15 ? 0 : 0xFFFFFF);
    }
  } else {
    std::uint32_t colors[] = {0x3060C0, 0xD02020, 0x2060D0, 0xE0C000, 0x2080E0};
    // The clamp keeps unknown stock ids inside the array: 32513 takes index 1, and anything above
    // 32516 takes the last colour.
    std::uint32_t c = colors[std::clamp(id - 32512, 0, 4)];
    for (int y = 2; y < 30; ++y)
      for (int x = 2; x < 30; ++x) {
        int dx = x - 16, dy = y - 16;
        if (dx * dx + dy * dy <= 14 * 14) set(x, y, c);
      }
  }
  // Entered in the map only once fully drawn. Later callers get this same handle, so it must
  // outlive any one of them.
  HICON h = gdi::AddIcon(icon);
  (*made)[key] = h;
  return h;
}

HICON IconResource(int id, int cx, int cy, bool cursor) {
  const res::BinaryResource* b =
      res::FindBinary(cursor ? res::BinaryKind::Cursor : res::BinaryKind::Icon, static_cast<UINT>(id));
  if (!b) return nullptr;
  return CreateIconFromIco(b->data, b->size, cx, cy);
}

}  // namespace
}  // namespace platform

using namespace platform;

// The module is ignored, as there is one set of tables. The case numbers are those of the RT_
// names; types without a table here, such as RT_STRING, find nothing.
HRSRC FindResource(HMODULE, LPCSTR name, LPCSTR type) {
  int id = ResourceId(name), kind = ResourceId(type);
  if (id < 0 || kind < 0) return nullptr;
  UINT uid = static_cast<UINT>(id);
  switch (kind) {
    case 5:
      // The data is the table entry itself and the size covers that struct alone; its items and
      // texts are reached through its pointers.
      if (auto d = res::FindDialog(uid)) return Remember(Found{kind, d, sizeof(*d)});
      return nullptr;
    case 4:
      if (auto m = res::FindMenu(uid)) return Remember(Found{kind, m, sizeof(*m)});
      return nullptr;
    case 2:
    case 12:
    case 14:
    case 241:
      // The cast holds because the BinaryKind values for these four cases equal the resource type
      // numbers.
      if (auto b = res::FindBinary(static_cast<res::BinaryKind>(kind), uid)) return Remember(Found{kind, b->data, b->size});
      return nullptr;
    default: return nullptr;
  }
}

// Nothing is allocated: the HGLOBAL is the address of the constant data, with const cast away only
// to fit the type, so callers must not write through it.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  Found f;
  return Recall(resource, &f) ? const_cast<void*>(f.data) : nullptr;
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  Found f;
  return Recall(resource, &f) ? f.size : 0;
}

// There is nothing to release, and FALSE is this call's answer for success in Win32.
BOOL FreeResource(HGLOBAL) { return FALSE; }

HBITMAP LoadBitmap(HINSTANCE, LPCSTR name) {
  int id = ResourceId(name);
  if (id < 0) return nullptr;
  const res::BinaryResource* b = res::FindBinary(res::BinaryKind::Bitmap, static_cast<UINT>(id));
  return b ? CreateBitmapFromDib(b->data, b->size, false) : nullptr;
}

// Without an instance a stock id goes straight to the drawn picture. With one, the program's own
// resource of that id comes first and the stock picture is the fallback.
HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  int id = ResourceId(name);
  if (id < 0) return nullptr;
  if (!instance && id >= 32512) return StockPicture(id, false);
  if (HICON icon = IconResource(id, 32, 32, false)) return icon;
  return id >= 32512 ? StockPicture(id, false) : nullptr;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  int id = ResourceId(name);
  if (id < 0) return nullptr;
  if (!instance && id >= 32512) return reinterpret_cast<HCURSOR>(StockPicture(id, true));
  if (HICON c = IconResource(id, 32, 32, true)) return reinterpret_cast<HCURSOR>(c);
  return id >= 32512 ? reinterpret_cast<HCURSOR>(StockPicture(id, true)) : nullptr;
}

HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (flags & LR_LOADFROMFILE) {
    // Loading from a file needs a path as text, so null and numeric names are refused.
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    if (type == IMAGE_BITMAP) return LoadBmpFile(name);
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return nullptr;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[4096];
    // Reading stops once 16 MiB are held, and the rest of a longer file is dropped.
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0 && bytes.size() < (16u << 20)) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return CreateIconFromIco(bytes.data(), bytes.size(), cx, cy);
  }
  int id = ResourceId(name);
  if (id < 0) return nullptr;
  if (type == IMAGE_BITMAP) return LoadBitmap(instance, name);
  // Both zero without LR_DEFAULTSIZE are passed on as zero. Otherwise one zero makes both 32: 16
  // by 0 becomes 32 by 32.
  if (cx == 0 && cy == 0 && !(flags & LR_DEFAULTSIZE)) cx = cy = 0;
  else if (cx == 0 || cy == 0) cx = cy = 32;
  HICON icon = IconResource(id, cx, cy, type == IMAGE_CURSOR);
  // The stock picture ignores cx and cy and is 32 by 32 whatever was asked.
  if (!icon && id >= 32512) icon = StockPicture(id, type == IMAGE_CURSOR);
  return icon;
}
