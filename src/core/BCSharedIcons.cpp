#include "core/BCSharedIcons.h"

#include "resources/ids.h"

namespace {

constexpr COLORREF kMagenta = 0xFF00FF;

// Made on the heap and freed by DeleteSharedImageList, so that nothing of it
// runs among the static destructors at exit.
CImageList* g_sharedImages = nullptr;
HICON g_iconCache[kSharedIconCount] = {};

}  // namespace

BOOL CreateSharedImageList() {
  if (g_sharedImages) return TRUE;
  auto* list = new CImageList;
  if (!list->Create(IDB_SHARED_ICONS, kSharedIconSize, 1, kMagenta)) {
    delete list;
    return FALSE;
  }
  g_sharedImages = list;
  return TRUE;
}

void DeleteSharedImageList() {
  for (HICON& icon : g_iconCache) {
    if (icon) DestroyIcon(icon);
    icon = nullptr;
  }
  delete g_sharedImages;
  g_sharedImages = nullptr;
}

CImageList* GetSharedImageList() { return g_sharedImages; }

HICON GetSharedIcon(int index) {
  if (index < 0 || index >= kSharedIconCount || !g_sharedImages) return nullptr;
  HICON& icon = g_iconCache[index];
  if (!icon) icon = g_sharedImages->ExtractIcon(index);
  return icon;
}
