// Registration of the control classes and the text helpers they share.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/ctl/WinListView.h"
#include "platform/ctl/WinRichEdit.h"
#include "platform/ctl/WinTreeView.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinText.h"
#include "platform/res/WinResourceLoad.h"

namespace platform::ctl {

// Registers the window classes of the controls and supplies the helpers their window procedures
// share. Registration runs once per process through call_once, so repeated calls do nothing, and a
// thread arriving during the first call waits until the classes exist. Text is UTF-8 in byte
// strings: the copying helpers fetch a whole text first and then pass it through one bounded copy
// that never splits a character. Painting and measuring borrow a DC with the control's font
// selected and give it back on scope exit. Scrolling counts in rows for requests and the bar, and
// in pixels for moving the picture.
void RegisterControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterListBox();
    RegisterEdit();
    RegisterComboBox();
    RegisterListView();
    RegisterButton();
    RegisterStatic();
    RegisterTabControl();
    RegisterToolTips();
    RegisterProgress();
    RegisterTrackbar();
    RegisterUpDown();
    RegisterToolbar();
    RegisterScrollBar();
    RegisterAnimate();
    RegisterTreeView();
    RegisterRichEdit();
  });
}

// SendMessage returns only after the parent has handled the notification, so the parent's handler
// may already have changed the control when this returns.
void NotifyParent(HWND hwnd, int code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// Compares byte by byte after lowering; when one text is the start of the other, the shorter sorts
// first, so "abc" against "ABCD" gives -1.
int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The cast keeps bytes from 0x80 up from reaching tolower as negative values, for which its
    // behaviour is undefined.
    int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// An empty prefix matches every text.
bool HasPrefixNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// The longest length up to limit that does not cut a character. For the bytes C3 A9 and limit 1,
// text[1] is a continuation byte, so the result is 0.
size_t Utf8Prefix(const std::string& text, size_t limit) {
  if (limit >= text.size()) return text.size();
  size_t end = limit;
  // Back off continuation bytes so that the cut falls before a lead byte.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

// The length of text without an unfinished character at its end. For 61 E2 82, the last lead byte
// is at 1 and needs 3 bytes but only 2 are there, so the result is 1.
size_t Utf8Complete(const std::string& text) {
  size_t lead = Utf8Prefix(text, text.empty() ? 0 : text.size() - 1);
  if (lead >= text.size()) return text.size();
  auto b = static_cast<unsigned char>(text[lead]);
  // The lead byte's high bits give the length of its sequence; a byte that is no valid lead counts
  // as a character of its own and is kept.
  size_t need = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
  return text.size() - lead >= need ? text.size() : lead;
}

// Returns the bytes copied, without the terminator. Size 3 holds two bytes of text, so "a"
// followed by a two-byte character gives just "a" and 1.
int CopyBounded(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  size_t n = Utf8Prefix(text, static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

LRESULT RowTextLength(bool hasStrings, const std::string& text) {
  return hasStrings ? static_cast<LRESULT>(text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
}

LRESULT CopyRowText(bool hasStrings, const std::string& text, ULONG_PTR data, LPARAM buffer) {
  if (!hasStrings) {
    std::memcpy(reinterpret_cast<void*>(buffer), &data, sizeof data);
    return sizeof data;
  }
  // The extra byte is the terminator, which the returned length leaves out.
  std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
  return static_cast<LRESULT>(text.size());
}

int BoundedRowText(HWND hwnd, UINT lengthMessage, UINT textMessage, int index, char* buffer, int size) {
  LRESULT n = SendMessage(hwnd, lengthMessage, static_cast<WPARAM>(index), 0);
  if (n < 0) {
    if (buffer && size > 0) buffer[0] = '\0';
    return -1;
  }
  // Room for the item data that lists without texts copy instead.
  std::string text(static_cast<size_t>(n) + sizeof(ULONG_PTR) + 1, '\0');
  LRESULT got = SendMessage(hwnd, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  // A refusal (negative) becomes an empty text, and the result is never longer than the length
  // announced first.
  text.resize(std::min(static_cast<size_t>(got < 0 ? 0 : got), static_cast<size_t>(n)));
  return CopyBounded(text, buffer, size);
}

// ps_ is declared before dc_, so it is zeroed before BeginPaint fills it; swapping the two members
// would wipe what EndPaint needs.
ControlPaint::ControlPaint(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {
  if (font) oldFont_ = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(font));
  GetClientRect(hwnd, &client_);
  SetBkMode(dc_, TRANSPARENT);
}

ControlPaint::~ControlPaint() {
  // The old font goes back while the DC is still valid, that is before EndPaint.
  if (oldFont_) SelectObject(dc_, oldFont_);
  EndPaint(hwnd_, &ps_);
}

DWORD WindowStyle(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

void DrawImage(HDC dc, HANDLE image, UINT type, const RECT& area, bool centre, int dx) {
  if (!image) return;
  // An icon takes the size of the screen's icons, which grows with its
  // resolution as the text does.
  const int iconSize = platform::ScaleToDpiStep(GetSystemMetrics(SM_CXICON));
  SIZE size{iconSize, iconSize};
  BITMAP bm{};
  if (type != IMAGE_ICON) {
    if (!GetObject(static_cast<HBITMAP>(image), sizeof bm, &bm)) return;
    size = SIZE{bm.bmWidth, bm.bmHeight};
  }
  // Centring a 32 pixel image in an area from 0 to 100 gives 34; dx then shifts both axes alike.
  int x = (centre ? (area.left + area.right - size.cx) / 2 : area.left) + dx;
  int y = (centre ? (area.top + area.bottom - size.cy) / 2 : area.top) + dx;
  if (type == IMAGE_ICON) {
    DrawIconEx(dc, x, y, static_cast<HICON>(image), size.cx, size.cy, 0, nullptr, DI_NORMAL);
    return;
  }
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP old = SelectObject(mem, static_cast<HBITMAP>(image));
  BitBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, SRCCOPY);
  // The caller's bitmap must leave the memory DC before that is deleted, since a bitmap can be
  // selected into only one DC at a time.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// A triangle of n lines, each two pixels shorter than the one before: four
// on a button of ordinary size, more on the larger buttons of a denser
// screen, so that the arrow keeps its size against the button.
void DrawArrow(HDC dc, const RECT& r, Arrow direction, int colorIndex) {
  constexpr int kLines = 4, kButtonPerLine = 4;
  HBRUSH brush = GetSysColorBrush(colorIndex);
  // The shorter side decides: 16 pixels give 4 lines, 32 give 8.
  const int n = std::max<int>(kLines, std::min(r.right - r.left, r.bottom - r.top) / kButtonPerLine);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, first = -(n - 1) / 2;
  RECT line{};
  for (int k = 0; k < n; ++k) {
    // Line k = 0 is the widest. With n = 4 the lines are 7, 5, 3 and 1 pixels long at offsets -1
    // to 2; along puts the widest first, back puts it last, which turns the tip round.
    const int along = first + k, back = first + (n - 1 - k);
    switch (direction) {
      case Arrow::Down: SetRect(&line, cx - (n - 1) + k, cy + along, cx + n - k, cy + along + 1); break;
      case Arrow::Up: SetRect(&line, cx - (n - 1) + k, cy + back, cx + n - k, cy + back + 1); break;
      case Arrow::Right: SetRect(&line, cx + along, cy - (n - 1) + k, cx + along + 1, cy + n - k); break;
      case Arrow::Left: SetRect(&line, cx + back, cy - (n - 1) + k, cx + back + 1, cy + n - k); break;
    }
    FillRect(dc, &line, brush);
  }
}

TEXTMETRIC FontMetrics(HWND hwnd, HFONT font) {
  MeasureDC measure(hwnd, font);
  TEXTMETRIC tm{};
  GetTextMetrics(measure.dc(), &tm);
  return tm;
}

SIZE TextExtent(HWND hwnd, HFONT font, const std::string& text) {
  MeasureDC measure(hwnd, font);
  SIZE size{};
  GetTextExtentPoint32(measure.dc(), text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

std::string OwnText(HWND hwnd) {
  // Asking DefWindowProc directly bypasses the control's own procedure, so a control can call this
  // while handling a text message without re-entering itself.
  auto n = static_cast<size_t>(std::max<LRESULT>(DefWindowProc(hwnd, WM_GETTEXTLENGTH, 0, 0), 0));
  std::string s(n + 1, '\0');
  LRESULT got = DefWindowProc(hwnd, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(s.data()));
  s.resize(std::min(static_cast<size_t>(std::max<LRESULT>(got, 0)), n));
  return s;
}

int ScrollRequest(HWND hwnd, WPARAM wParam, int first, int page, int last) {
  int to = first;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: to = first - 1; break;
    case SB_LINEDOWN: to = first + 1; break;
    // A page counts as at least one row, so paging still moves in a window too low for a whole
    // row.
    case SB_PAGEUP: to = first - std::max(1, page); break;
    case SB_PAGEDOWN: to = first + std::max(1, page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The bar's own drag gives its track position in full; the word of
      // the request is its low 16 bits.
      to = static_cast<int>(HIWORD(wParam));
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      // The full position is taken only if its low 16 bits agree with the request: for 70000 the
      // word is 4464, and 70000 & 0xFFFF is 4464 too. Otherwise the request's own word stands.
      if ((GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL) && GetScrollInfo(hwnd, SB_VERT, &info) &&
          (info.nTrackPos & 0xFFFF) == to)
        to = info.nTrackPos;
      break;
    }
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = last; break;
    default: break;
  }
  // The inner max keeps the bounds in order when last is negative, as clamp requires; the result
  // is then row 0.
  return std::clamp(to, 0, std::max(0, last));
}

void ScrollPixels(HWND hwnd, int dy, int top) {
  if (dy == 0) return;
  RECT rows;
  GetClientRect(hwnd, &rows);
  // A header taller than the client area leaves an empty rectangle, not an inverted one.
  rows.top = std::min(rows.bottom, static_cast<LONG>(top));
  // The rectangle is passed as both scroll and clip area, so moved rows cannot draw over the
  // header. With 80 pixels of rows, a move of -30 scrolls and one of -80 repaints them all.
  if (std::abs(dy) < rows.bottom - rows.top) ScrollWindowEx(hwnd, 0, dy, &rows, &rows, nullptr, nullptr, SW_INVALIDATE);
  else InvalidateRect(hwnd, &rows, TRUE);
}

// A message listed needlessly costs one more bar update; one left out leaves the bar out of step.
bool MayScroll(UINT message) {
  switch (message) {
    case WM_CREATE: case WM_SETTEXT: case WM_SIZE: case WM_SETFONT: case WM_KEYDOWN: case WM_CHAR:
    case WM_CUT: case WM_PASTE: case WM_CLEAR: case WM_UNDO: case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE: case WM_VSCROLL: case WM_MOUSEWHEEL:
    case EM_SETSEL: case EM_EXSETSEL: case EM_REPLACESEL: case EM_LINESCROLL: case EM_SCROLLCARET: case EM_UNDO:
    case EM_SETCHARFORMAT:
      return true;
    default: return false;
  }
}

void SetRowsBar(HWND hwnd, int count, int page, int first, bool keep) {
  // The range's end is inclusive: 10 rows give 0 to 9, and with a page of 4 the thumb stops at 9 -
  // 4 + 1 = 6, the highest first row.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | (keep ? SIF_DISABLENOSCROLL : 0u), 0,
                  std::max(0, count - 1), static_cast<UINT>(std::max(0, page)), first, 0};
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

// The brush stays the property of the parent or the system; the caller must not delete it.
HBRUSH ParentBrush(HWND hwnd, HDC dc, UINT message, int fallbackColor) {
  HWND parent = GetParent(hwnd);
  auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, message, reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(hwnd)))
                      : nullptr;
  return brush ? brush : GetSysColorBrush(fallbackColor);
}

void RegisterControlClass(const char* name, WNDPROC proc, int backgroundColor) {
  WNDCLASS wc{};
  // Without CS_DBLCLKS a window gets a second WM_LBUTTONDOWN in place of WM_LBUTTONDBLCLK.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hbrBackground = GetSysColorBrush(backgroundColor);
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

// Reads the whole text before cutting it, so that CopyBounded picks the cut and no character is
// split.
int ControlText(HWND hwnd, char* buffer, int size) {
  int n = GetWindowTextLength(hwnd);
  std::string text(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
  int got = GetWindowText(hwnd, text.data(), n + 1);
  text.resize(static_cast<size_t>(std::clamp(got, 0, n)));
  return CopyBounded(text, buffer, size);
}

}  // namespace platform::ctl
