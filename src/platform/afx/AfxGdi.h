/*
 * Wraps GDI handles in C++ objects: painter objects and image lists that own their handle and free
 * it when destroyed, and device contexts into which the painter objects are selected. Most methods
 * pass straight through to the GDI call of the same name with the stored handle. Selecting an
 * object answers the one it replaced; select that one back before the new object is destroyed,
 * because GDI objects must not be deleted while a DC uses them. The paint, client and window DCs
 * tie getting and releasing the handle to their own scope.
 */
#pragma once
// The class library's painter objects and device contexts.
#include <map>
#include <memory>

#include "platform/afx/AfxString.h"
#include "platform/afx/AfxTypes.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinText.h"
#include "platform/wm/WinPaint.h"

class CWnd;

// Owner of one GDI handle, or of none when m_hObject is null. Copying is disabled because two
// owners would delete the same handle twice.
class CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject() { DeleteObject(); }
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // Public because CDC writes borrowed handles into its temporary objects and clears them again
  // before those are destroyed.
  HGDIOBJ m_hObject = nullptr;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL Attach(HGDIOBJ object);
  // Lets the derived classes pass HPEN, HBRUSH and the like directly; the cast leads to the
  // overload above, which does the work.
  template <ZelGdiHandle H>
  BOOL Attach(H object) {
    return Attach(reinterpret_cast<HGDIOBJ>(object));
  }
  // Ownership passes to the caller, who must then delete the handle; the destructor finds null and
  // does nothing.
  HGDIOBJ Detach();
  BOOL DeleteObject();
  // Answers the number of bytes written to the buffer, or 0 on failure.
  int GetObject(int size, LPVOID buffer) const { return ::GetObject(m_hObject, size, buffer); }
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  // A constructor cannot report failure: if the pen cannot be made, m_hObject stays null.
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
  operator HPEN() const { return reinterpret_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  // Explicit, so that a colour value is not silently turned into a brush where a CBrush is
  // expected.
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
  BOOL CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
  // The bitmap stays the caller's to delete.
  BOOL CreatePatternBrush(HBITMAP bitmap) { return Attach(::CreatePatternBrush(bitmap)); }
  BOOL CreateSysColorBrush(int index);
  operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontIndirect(const LOGFONT* font) { return Attach(::CreateFontIndirect(font)); }
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCSTR face) {
    return Attach(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                               outPrecision, clipPrecision, quality, pitchAndFamily, face));
  }
  int GetLogFont(LOGFONT* font) const { return GetObject(sizeof(LOGFONT), font); }
  operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
};

class CBitmap : public CGdiObject {
 public:
  // Takes a resource id; a failed load answers FALSE and keeps the bitmap held before.
  BOOL LoadBitmap(UINT id);
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bits, const void* data) {
    return Attach(::CreateBitmap(width, height, planes, bits, data));
  }
  // The DC decides the colour format. A memory DC starts with a monochrome bitmap selected, so
  // pass the window's DC to get a colour bitmap.
  BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
  int GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }
  operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
};

class CPalette : public CGdiObject {
 public:
  BOOL CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
  // With no entries requested and no buffer, the call answers the size of the palette instead of
  // copying colours.
  int GetEntryCount() const { return static_cast<int>(::GetPaletteEntries(*this, 0, 0, nullptr)); }
  operator HPALETTE() const { return reinterpret_cast<HPALETTE>(m_hObject); }
};

// Owner of an image list. It stands apart from CGdiObject because an image list is freed with
// ImageList_Destroy, not DeleteObject.
class CImageList {
 public:
  CImageList() = default;
  ~CImageList() { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  HIMAGELIST m_hImageList = nullptr;
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // Pictures of width cx cut from a bitmap resource, masked by a colour.
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
  BOOL DeleteImageList();
  // Answers the index of the first new picture, or -1 on failure. The pixels are copied, so the
  // caller keeps the bitmap.
  int Add(CBitmap* bitmap, COLORREF mask) { return ImageList_AddMasked(m_hImageList, *bitmap, mask); }
  int Add(CBitmap* bitmap, CBitmap* mask) { return ImageList_Add(m_hImageList, *bitmap, mask ? HBITMAP(*mask) : nullptr); }
  int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
  BOOL Draw(class CDC* dc, int image, POINT at, UINT style);
  int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
  // Makes a new icon, which the caller must free with DestroyIcon.
  HICON ExtractIcon(int image) { return ImageList_GetIcon(m_hImageList, image, ILD_NORMAL); }
  COLORREF SetBkColor(COLORREF color) { return ImageList_SetBkColor(m_hImageList, color); }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  operator HIMAGELIST() const { return m_hImageList; }
};

// The class library's brush of alternate pixels, for drag images drawn by
// inversion; shared, never to be deleted.
CBrush* AfxGetHalftoneBrush();

// Holds a DC handle and the temporary objects handed out for what was selected in it. The base
// destructor drops only those objects and leaves the DC alone, since how a DC is released depends
// on how it was obtained.
class CDC {
 public:
  CDC() = default;
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  // A temporary object for a handle, alive until the calling thread's
  // next DeleteTempMap (the end of each message it handles).
  static CDC* FromHandle(HDC dc);
  // Ends the life of the pointers FromHandle gave this thread, so keep the HDC rather than the
  // CDC* beyond one message. The DCs themselves are not released.
  static void DeleteTempMap();
  BOOL Attach(HDC dc);
  HDC Detach();
  // A null DC gives a memory DC that matches the screen. End it with DeleteDC.
  BOOL CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }
  BOOL DeleteDC();

  // Selecting answers the object that was selected, as a temporary object
  // of this DC (valid while the DC is).
  CPen* SelectObject(CPen* pen) { return Swap(pen ? pen->m_hObject : nullptr, pens_); }
  CBrush* SelectObject(CBrush* brush) { return Swap(brush ? brush->m_hObject : nullptr, brushes_); }
  CFont* SelectObject(CFont* font) { return Swap(font ? font->m_hObject : nullptr, fonts_); }
  CBitmap* SelectObject(CBitmap* bitmap) { return Swap(bitmap ? bitmap->m_hObject : nullptr, bitmaps_); }
  // Works on raw handles and makes no temporary object, which suits restoring a handle kept by the
  // caller.
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  CGdiObject* SelectStockObject(int index);
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
  UINT RealizePalette() { return ::RealizePalette(m_hDC); }

  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
  // Keep the answered number for RestoreDC, which also drops states saved after it; -1 restores
  // the latest one.
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  int IntersectClipRect(LPCRECT r) { return ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  int ExcludeClipRect(LPCRECT r) { return ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom); }
  int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
  CPoint SetViewportOrg(int x, int y);
  CPoint SetWindowOrg(int x, int y);

  // The brush is dereferenced, so it must not be null. The right and bottom edges of the rectangle
  // are not painted.
  void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, *brush); }
  void FillSolidRect(LPCRECT r, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void FrameRect(LPCRECT r, CBrush* brush) { ::FrameRect(m_hDC, r, *brush); }
  void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
  void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
  BOOL DrawFrameControl(LPRECT r, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, r, type, state); }
  void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  // Draws from the current position up to, but not including, the end point, which becomes the new
  // position.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
  BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
  COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
  // The source may be null for raster operations that use no source, such as BLACKNESS.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
  }
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
  }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  BOOL TextOut(int x, int y, LPCSTR text, int length) { return ::TextOut(m_hDC, x, y, text, length); }
  BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
  BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCSTR text, UINT length, const INT* dx) {
    return ::ExtTextOut(m_hDC, x, y, options, r, text, length, dx);
  }
  // A length of -1 means null-terminated text. With DT_CALCRECT nothing is drawn and r is resized
  // to fit the text.
  int DrawText(LPCSTR text, int length, LPRECT r, UINT format) { return ::DrawText(m_hDC, text, length, r, format); }
  int DrawText(const CString& text, LPRECT r, UINT format) { return DrawText(text, text.GetLength(), r, format); }
  CSize GetTextExtent(LPCSTR text, int length) const;
  CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
  BOOL GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

 protected:
  // Selects the object and wraps the one that came out, keyed by its handle. After pen B replaces
  // pen A, the answer is a wrapper of A; selecting A again answers a wrapper of B, not the
  // caller's own CPen. A failed selection answers null and adds nothing.
  template <class T>
  T* Swap(HGDIOBJ object, std::map<HGDIOBJ, std::unique_ptr<T>>& temps) {
    HGDIOBJ old = ::SelectObject(m_hDC, object);
    if (!old) return nullptr;
    auto& slot = temps[old];
    if (!slot) {
      slot = std::make_unique<T>();
      slot->m_hObject = old;
    }
    return slot.get();
  }
  // The temporary objects never own their handles.
  template <class T>
  static void Release(std::map<HGDIOBJ, std::unique_ptr<T>>& temps) {
    for (auto& [h, t] : temps) t->m_hObject = nullptr;
    temps.clear();
  }
  // One map per kind, so that each SelectObject overload can answer its own type. Entries stay
  // until the DC object is destroyed, even after their object has been selected back.
  std::map<HGDIOBJ, std::unique_ptr<CPen>> pens_;
  std::map<HGDIOBJ, std::unique_ptr<CBrush>> brushes_;
  std::map<HGDIOBJ, std::unique_ptr<CFont>> fonts_;
  std::map<HGDIOBJ, std::unique_ptr<CBitmap>> bitmaps_;
  std::map<HGDIOBJ, std::unique_ptr<CPalette>> palettes_;
  // Filled by SelectStockObject.
  std::map<HGDIOBJ, std::unique_ptr<CGdiObject>> others_;
};

// For use while handling WM_PAINT: BeginPaint in the constructor validates the update region, and
// EndPaint in the destructor closes the painting.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  // Filled by BeginPaint; rcPaint is the area to repaint. EndPaint needs the same structure again.
  PAINTSTRUCT m_ps{};

 private:
  // A copy of the handle, so the destructor does not need the CWnd any more.
  HWND m_hWnd;
};

// Draws in the client area outside WM_PAINT. Keep it in a local scope so the DC is released
// promptly.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 private:
  HWND m_hWnd;
};

// Like CClientDC, but covers the whole window with its frame and caption, with the origin at the
// window's top left corner.
class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* wnd);
  ~CWindowDC() override;

 private:
  HWND m_hWnd;
};
