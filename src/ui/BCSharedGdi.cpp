/*
 * Keeps one set of a brush and three fonts behind g_shared, which is assigned only once the image
 * list and the brush exist. The getters read through that pointer, so they give null before
 * CreateSharedGdi and after DeleteSharedGdi.
 */
#include "ui/BCSharedGdi.h"

#include <cstring>

#include "data/BCListItem.h"
#include "platform/gdi/WinSysColors.h"

namespace {

// The objects live on the heap and are freed by DeleteSharedGdi, so that
// none of them runs among the static destructors at exit.
struct SharedGdi {
  CBrush brush;
  CFont normal;
  CFont italic;
  CFont header;
};

constexpr int kRowHeight = 20;
constexpr int kSeparatorRowHeight = 17;
SharedGdi* g_shared = nullptr;

void MakeFont(CFont* font, const char* face, LONG height, BYTE italic) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfItalic = italic;
  // The structure starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the face name
  // stays terminated.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  font->CreateFontIndirect(&lf);
}

CFont* Made(CFont* font) { return font->GetSafeHandle() ? font : nullptr; }

}  // namespace

BOOL CreateSharedGdi() {
  if (g_shared) return TRUE;
  if (!CreateSharedImageList()) return FALSE;
  auto* shared = new SharedGdi;
  if (!shared->brush.CreateSolidBrush(GetSysColor(COLOR_BTNFACE))) {
    delete shared;
    // Undoes the first step, so that a failed call leaves nothing behind and can be repeated.
    DeleteSharedImageList();
    return FALSE;
  }
  MakeFont(&shared->normal, "MS Sans Serif", 8, FALSE);
  MakeFont(&shared->italic, "MS Sans Serif", 8, TRUE);
  MakeFont(&shared->header, "Arial", platform::ScaleToDpiStep(13), FALSE);
  g_shared = shared;
  return TRUE;
}

void DeleteSharedGdi() {
  delete g_shared;
  g_shared = nullptr;
  DeleteSharedImageList();
}

void SetSharedBrushColor(COLORREF color) {
  if (!g_shared) return;
  HBRUSH made = CreateSolidBrush(color);
  if (!made) return;
  // The new brush already exists here. The CBrush object stays the same, but a handle taken from
  // it earlier is now dead.
  g_shared->brush.DeleteObject();
  g_shared->brush.Attach(made);
}

CBrush* GetSharedBrush() { return g_shared ? &g_shared->brush : nullptr; }

CFont* GetNormalFont() { return g_shared ? Made(&g_shared->normal) : nullptr; }
CFont* GetItalicFont() { return g_shared ? Made(&g_shared->italic) : nullptr; }
CFont* GetHeaderFont() { return g_shared ? Made(&g_shared->header) : nullptr; }

int GetRowHeight(const BCListItem* item) {
  // A null item counts as an ordinary row.
  return platform::ScaleToDpiStep(item && item->m_tag == TAG_SEPR ? kSeparatorRowHeight : kRowHeight);
}
