// The static control: text (left, centred, right, with or without word
// wrap), an icon or a bitmap, filled and framed rectangles, etched lines and
// frames, and owner drawing. The parent colours it through
// WM_CTLCOLORSTATIC (the class library reflects that to the control's
// object); with SS_NOTIFY it takes clicks and reports them.
#include <string>

#include "platform/ctl/ControlState.h"
#include "platform/gdi/WinText.h"
#include "platform/res/WinResourceLoad.h"

namespace platform::ctl {
namespace {

// The image handle and its kind travel together: imageType tells the painter and the getters how
// to read image. The control only stores the handle; no code here frees it.
struct Static : ControlBase {
  HANDLE image = nullptr;
  UINT imageType = IMAGE_ICON;
};

// The type is a number in the low bits of the style, not a set of flags, so callers compare it for
// equality.
UINT Type(HWND hwnd) { return WindowStyle(hwnd) & SS_TYPEMASK; }

// Translates the style into DrawText flags, then draws the window's own text with the colours
// Paint has already put in dc.
void PaintText(HWND hwnd, HDC dc, const RECT& c) {
  DWORD style = WindowStyle(hwnd);
  UINT type = style & SS_TYPEMASK;
  UINT format = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
  // These two types stay on one line; the other types that reach this function wrap at words.
  if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) {
    format |= DT_SINGLELINE;
  } else {
    format |= DT_WORDBREAK;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // The ellipsis styles share a two-bit field: end is 0x4000, path 0x8000 and word 0xC000. Bit
  // tests would take word for all three, hence the masked comparison.
  DWORD ellipsis = style & SS_ELLIPSISMASK;
  if (ellipsis == SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
  if (ellipsis == SS_PATHELLIPSIS) format |= DT_PATH_ELLIPSIS;
  if (ellipsis == SS_WORDELLIPSIS) format |= DT_WORD_ELLIPSIS;
  // DT_VCENTER works only together with DT_SINGLELINE, so centring a text also gives up its
  // wrapping.
  if (style & SS_CENTERIMAGE) format |= DT_SINGLELINE | DT_VCENTER;
  std::string s = OwnText(hwnd);
  // DrawText wants a writable rectangle, and c is const.
  RECT r = c;
  DrawText(dc, s.c_str(), -1, &r, format);
}

// The filled and framed rectangles take their colour from the system's
// dark shadow, shadow and highlight colours, as the standard ones do.
int ShapeColor(UINT type) {
  switch (type) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME: return COLOR_3DDKSHADOW;
    case SS_GRAYRECT:
    case SS_GRAYFRAME: return COLOR_3DSHADOW;
    // PaintShape asks only for rectangle and frame types, so what is left here is SS_WHITERECT and
    // SS_WHITEFRAME.
    default: return COLOR_3DHILIGHT;
  }
}

void PaintShape(UINT type, HDC dc, const RECT& c) {
  switch (type) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: FillRect(dc, &c, GetSysColorBrush(ShapeColor(type))); return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: FrameRect(dc, &c, GetSysColorBrush(ShapeColor(type))); return;
    case SS_ETCHEDHORZ: {
      // An etched line is two pixels thick and lies along the top whatever the control's height: a
      // client of 100 by 20 gives {0, 0, 100, 2}.
      RECT line{c.left, c.top, c.right, c.top + 2};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      return;
    }
    case SS_ETCHEDVERT: {
      RECT line{c.left, c.top, c.left + 2, c.bottom};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
      return;
    }
    case SS_ETCHEDFRAME: {
      RECT frame = c;
      DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
      return;
    }
    default: return;
  }
}

// Builds the picture from back to front: background, sunken edge, then image, shape or text. Owner
// drawing leaves before any of that.
void Paint(HWND hwnd, Static& st) {
  ControlPaint paint(hwnd, st.font);
  HDC dc = paint.dc();
  RECT c = paint.client();
  UINT type = Type(hwnd);
  if (type == SS_OWNERDRAW) {
    UINT id = static_cast<UINT>(GetDlgCtrlID(hwnd));
    UINT state = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
    DRAWITEMSTRUCT dis{ODT_STATIC, id, 0, ODA_DRAWENTIRE, state, hwnd, dc, c, 0};
    // The parent draws the whole control, background included; without a parent nothing is drawn.
    if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  // The default colours must be in dc before ParentBrush runs, so that colours the parent sets for
  // WM_CTLCOLORSTATIC are not overwritten.
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SetBkColor(dc, GetSysColor(COLOR_3DFACE));
  SetBkMode(dc, OPAQUE);
  HBRUSH back = ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC, COLOR_3DFACE);
  // Frames and lines, like texts, stand on the parent's background.
  bool filled = type >= SS_BLACKRECT && type <= SS_WHITERECT;
  // The range tests rely on the numeric order of the styles: rectangles are 4 to 6, frames 7 to 9,
  // etched types 0x10 to 0x12.
  bool shape = filled || (type >= SS_BLACKFRAME && type <= SS_WHITEFRAME) || (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME);
  // A filled rectangle covers the area itself, so painting the background first would only add
  // flicker.
  if (!filled) FillRect(dc, &c, back);
  if (WindowStyle(hwnd) & SS_SUNKEN) {
    // BF_ADJUST shrinks c by the one-pixel edge, so {0, 0, 100, 20} becomes {1, 1, 99, 19} and the
    // content below stays inside it.
    DrawEdge(dc, &c, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  if (type == SS_ICON || type == SS_BITMAP) {
    DrawImage(dc, st.image, st.imageType, c, (WindowStyle(hwnd) & SS_CENTERIMAGE) != 0, 0);
  } else if (shape) {
    PaintShape(type, dc, c);
  } else {
    PaintText(hwnd, dc, c);
  }
}

// Returns the replaced handle only if it was of the same kind, so a caller never takes a bitmap
// for an icon; otherwise the result is null.
HANDLE SetImage(HWND hwnd, Static& st, UINT type, HANDLE image) {
  HANDLE old = st.imageType == type ? st.image : nullptr;
  st.image = image;
  st.imageType = type;
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

LRESULT Handle(HWND hwnd, Static& st, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    // HTTRANSPARENT hands the mouse to the window beneath, so without SS_NOTIFY clicks pass
    // through the control.
    case WM_NCHITTEST: return (WindowStyle(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case STM_SETICON: return reinterpret_cast<LRESULT>(SetImage(hwnd, st, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON: return st.imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(st.image) : 0;
    case STM_SETIMAGE:
      return reinterpret_cast<LRESULT>(SetImage(hwnd, st, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam)));
    case STM_GETIMAGE: return st.imageType == wParam ? reinterpret_cast<LRESULT>(st.image) : 0;
    case WM_SETTEXT: {
      // The default procedure stores the new text first; the repaint then reads it back through
      // OwnText.
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      if (WindowStyle(hwnd) & SS_NOTIFY) NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_LBUTTONDOWN:
      if (WindowStyle(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (WindowStyle(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case WM_PAINT: Paint(hwnd, st); return 0;
    // Paint covers the background itself, so erasing is reported as done.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterStatic() { RegisterControlClass("Static", ControlProc<Static, Handle>, COLOR_3DFACE); }

}  // namespace platform::ctl
