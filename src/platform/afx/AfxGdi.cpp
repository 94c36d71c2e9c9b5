/*
 * Does the part of the wrappers' work that goes beyond a single GDI call: taking over and deleting
 * handles, cutting image lists from bitmaps, and caching temporary objects for handles owned
 * elsewhere. Attaching to a painter object deletes what it held before, while a temporary painter
 * object has its handle cleared before it is destroyed and so deletes nothing. The window DCs
 * obtain their handle in the constructor and give it back for the same window in the destructor.
 */
#include "platform/afx/AfxGdi.h"

#include "platform/afx/AfxWnd.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/wm/WinPaint.h"

// A null handle is refused before anything is deleted, so a failed Create call leaves the earlier
// object in place. The handle must not be the one already held, because that one is deleted first.
BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object) return FALSE;
  DeleteObject();
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  BOOL ok = ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return ok;
}

CBrush* AfxGetHalftoneBrush() {
  static CBrush* const brush = [] {
    // Rows of a monochrome bitmap are word-aligned: two bytes each.
    static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    // Runs once, at the first call. 0x55 is 01010101 and 0xAA is 10101010, so each row is shifted
    // by one pixel against its neighbours and the result is a checkerboard.
    auto* b = new CBrush;
    HBITMAP pattern = ::CreateBitmap(8, 8, 1, 1, rows);
    // The brush does not depend on the bitmap once it is made, so the bitmap can be deleted right
    // after.
    b->CreatePatternBrush(pattern);
    ::DeleteObject(pattern);
    return b;
  }();
  return brush;
}

BOOL CBrush::CreateSysColorBrush(int index) {
  // The system's brushes are shared: keep the handle but never delete it.
  HBRUSH b = ::GetSysColorBrush(index);
  if (!b) return FALSE;
  DeleteObject();
  m_hObject = reinterpret_cast<HGDIOBJ>(b);
  return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmap(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(id))); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  // The old list goes first, so a failed creation leaves the object empty.
  DeleteImageList();
  m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
  return m_hImageList != nullptr;
}

// A bitmap 64 wide and 16 high with cx 16 starts a list of four 16 by 16 pictures; a cx of 0 or
// less takes the whole bitmap as one picture. The list copies the pixels, so the local bitmap may
// go on return. If the bitmap cannot be loaded, the old list stays.
BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(bitmapId)) return FALSE;
  BITMAP bm;
  bitmap.GetBitmap(&bm);
  if (cx <= 0) cx = bm.bmWidth;
  if (!Create(cx, bm.bmHeight, ILC_MASK | ILC_COLOR24, bm.bmWidth / cx, grow)) return FALSE;
  return Add(&bitmap, mask) >= 0;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  ImageList_Destroy(m_hImageList);
  m_hImageList = nullptr;
  return TRUE;
}

BOOL CImageList::Draw(CDC* dc, int image, POINT at, UINT style) {
  return ImageList_Draw(m_hImageList, image, dc->m_hDC, at.x, at.y, style);
}

namespace {
thread_local std::map<HDC, std::unique_ptr<CDC>>* t_tempDCs = nullptr;
}

// Clears the handles in the wrappers before the maps are destroyed; otherwise the wrappers'
// destructors would delete objects that belong to others.
CDC::~CDC() {
  Release(pens_);
  Release(brushes_);
  Release(fonts_);
  Release(bitmaps_);
  Release(palettes_);
  Release(others_);
}

CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  if (!t_tempDCs) t_tempDCs = new std::map<HDC, std::unique_ptr<CDC>>;
  // A new handle gets an empty slot here, a known one its existing object, so repeated calls
  // answer the same pointer until the map is cleared.
  auto& slot = (*t_tempDCs)[dc];
  if (!slot) {
    slot = std::make_unique<CDC>();
    slot->m_hDC = dc;
  }
  return slot.get();
}

void CDC::DeleteTempMap() {
  if (!t_tempDCs) return;
  for (auto& [h, dc] : *t_tempDCs) dc->m_hDC = nullptr;
  t_tempDCs->clear();
}

BOOL CDC::Attach(HDC dc) {
  if (!dc) return FALSE;
  m_hDC = dc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = nullptr;
  return h;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  BOOL ok = ::DeleteDC(m_hDC);
  m_hDC = nullptr;
  return ok;
}

// The object that comes out is wrapped as a plain CGdiObject, since its kind depends on the index.
CGdiObject* CDC::SelectStockObject(int index) {
  HGDIOBJ old = ::SelectObject(m_hDC, ::GetStockObject(index));
  if (!old) return nullptr;
  auto& slot = others_[old];
  if (!slot) {
    slot = std::make_unique<CGdiObject>();
    slot->m_hObject = old;
  }
  return slot.get();
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground) {
  HPALETTE old = ::SelectPalette(m_hDC, palette ? HPALETTE(*palette) : nullptr, forceBackground);
  if (!old) return nullptr;
  auto& slot = palettes_[reinterpret_cast<HGDIOBJ>(old)];
  if (!slot) {
    slot = std::make_unique<CPalette>();
    slot->m_hObject = reinterpret_cast<HGDIOBJ>(old);
  }
  return slot.get();
}

CPoint CDC::SetViewportOrg(int x, int y) {
  // A failed call leaves these zeros as the answer.
  POINT old{0, 0};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return CPoint(old);
}

CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old{0, 0};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return CPoint(old);
}

// As the class library does it: an opaque, empty text over the rectangle,
// which leaves the background colour set.
void CDC::FillSolidRect(LPCRECT r, COLORREF color) {
  ::SetBkColor(m_hDC, color);
  ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}

// The top and left lines stop one pixel short, leaving the corners to the other colour. The
// negative sizes reach back from the far edge: with x 10 and cx 20 the right line runs from 30
// back to 29, inside the rectangle.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx, y, -1, cy, bottomRight);
  FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight) {
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

CPoint CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  ::MoveToEx(m_hDC, x, y, &old);
  return CPoint(old);
}

CSize CDC::GetTextExtent(LPCSTR text, int length) const {
  SIZE size{0, 0};
  ::GetTextExtentPoint32(m_hDC, text, length, &size);
  return CSize(size);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC() {
  Release(pens_);
  Release(brushes_);
  Release(fonts_);
  Release(bitmaps_);
  ::EndPaint(m_hWnd, &m_ps);
  m_hDC = nullptr;
}

// A null window gives the DC of the whole screen, and the same null is passed again on release.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
