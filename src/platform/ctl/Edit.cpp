// The edit control: single and multi-line UTF-8 text with a selection and
// caret, a byte limit that never splits a character, read-only mode, undo
// of the last change, and cut, copy and paste through the clipboard.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/gdi/WinText.h"
#include "platform/system/WinClipboard.h"

namespace platform::ctl {
namespace {

constexpr size_t kDefaultLimit = 30000;
constexpr size_t kMaxLimit = 0x7FFFFFFE;

struct Edit : ControlBase {
  std::string text;
  size_t anchor = 0, caret = 0;  // the selection runs between them
  size_t limit = kDefaultLimit;
  bool readOnly = false;
  bool modified = false;
  bool tracking = false;
  bool shift = false, control = false;
  int firstLine = 0;
  int xOffset = 0;
  char passwordChar = 0;
  std::string undoText;
  bool canUndo = false;
};

DWORD Style(HWND hwnd) { return WindowStyle(hwnd); }
bool Multi(HWND hwnd) { return (Style(hwnd) & ES_MULTILINE) != 0; }

bool IsLead(const std::string& s, size_t i) {
  return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}
size_t Snap(const std::string& s, size_t i) {
  i = std::min(i, s.size());
  while (i > 0 && !IsLead(s, i)) --i;
  return i;
}
size_t Next(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && !IsLead(s, i)) ++i;
  // "\r\n" moves as one.
  if (i < s.size() && s[i - 1] == '\r' && s[i] == '\n') ++i;
  return i;
}
size_t Prev(const std::string& s, size_t i) {
  if (i == 0) return 0;
  size_t p = Snap(s, i - 1);
  if (p > 0 && s[p] == '\n' && s[p - 1] == '\r') --p;
  return p;
}

size_t SelStart(const Edit& e) { return std::min(e.anchor, e.caret); }
size_t SelEnd(const Edit& e) { return std::max(e.anchor, e.caret); }

// Line starts of the text (lines end at "\r\n" or "\n").
std::vector<size_t> LineStarts(const std::string& s) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n') starts.push_back(i + 1);
  }
  return starts;
}
size_t LineEnd(const std::string& s, size_t start) {
  size_t e = s.find('\n', start);
  if (e == std::string::npos) return s.size();
  return (e > start && s[e - 1] == '\r') ? e - 1 : e;
}
int LineOf(const std::string& s, size_t pos) {
  auto starts = LineStarts(s);
  return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

// Keeps what fits: the text is cut so that the whole stays within the
// limit, at a character boundary.
std::string Fit(HWND hwnd, const Edit& e, const std::string& insert, size_t replaced, bool* cut) {
  std::string in = insert;
  if (!Multi(hwnd)) {
    size_t nl = in.find_first_of("\r\n");
    if (nl != std::string::npos) in.resize(nl);
  }
  DWORD s = Style(hwnd);
  if (s & (ES_UPPERCASE | ES_LOWERCASE)) {
    for (char& c : in) {
      if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>((s & ES_UPPERCASE) ? std::toupper(c) : std::tolower(c));
    }
  }
  size_t kept = e.text.size() - replaced;
  size_t room = e.limit > kept ? e.limit - kept : 0;
  *cut = in.size() > room;
  if (*cut) in.resize(Utf8Prefix(in, room));
  return in;
}

int LineHeight(HWND hwnd, const Edit& e) {
  int height = FontMetrics(hwnd, e.font).tmHeight;
  return height > 0 ? height : 16;
}

int VisibleLines(HWND hwnd, const Edit& e) {
  RECT r;
  GetClientRect(hwnd, &r);
  return std::max(1, static_cast<int>(r.bottom - r.top) / LineHeight(hwnd, e));
}

bool ScrollCaret(HWND hwnd, Edit& e) {
  if (!Multi(hwnd)) return false;
  int line = LineOf(e.text, e.caret), old = e.firstLine;
  int page = VisibleLines(hwnd, e);
  if (line < e.firstLine) e.firstLine = line;
  if (line >= e.firstLine + page) e.firstLine = line - page + 1;
  if (e.firstLine != old) InvalidateRect(hwnd, nullptr, TRUE);
  return e.firstLine != old;
}

// GetWindowText reads the window's own title, so it follows every change.
void SyncTitle(HWND hwnd, const Edit& e) { DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(e.text.c_str())); }

void SetSel(HWND hwnd, Edit& e, size_t anchor, size_t caret) {
  e.anchor = Snap(e.text, anchor);
  e.caret = Snap(e.text, caret);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Replaces the selection; answers false when nothing could be inserted
// because of the limit (EN_MAXTEXT then goes to the parent).
bool ReplaceSel(HWND hwnd, Edit& e, const std::string& insert, bool canUndo) {
  bool cut = false;
  size_t a = SelStart(e), b = SelEnd(e);
  std::string in = Fit(hwnd, e, insert, b - a, &cut);
  if (in.empty() && a == b) {
    if (cut) NotifyParent(hwnd, EN_MAXTEXT);
    return !cut;
  }
  if (canUndo) {
    e.undoText = e.text;
    e.canUndo = true;
  }
  e.text.replace(a, b - a, in);
  e.anchor = e.caret = a + in.size();
  e.modified = true;
  SyncTitle(hwnd, e);
  NotifyParent(hwnd, EN_UPDATE);
  ScrollCaret(hwnd, e);
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParent(hwnd, EN_CHANGE);
  if (cut) NotifyParent(hwnd, EN_MAXTEXT);
  return true;
}

void Copy(HWND hwnd, const Edit& e) {
  if (SelStart(e) == SelEnd(e) || (Style(hwnd) & ES_PASSWORD)) return;
  SetClipboardText(hwnd, e.text.substr(SelStart(e), SelEnd(e) - SelStart(e)));
}

void Paste(HWND hwnd, Edit& e) {
  if (e.readOnly) return;
  std::string text;
  if (!ClipboardText(hwnd, &text)) return;
  // A block that is not whole UTF-8 at its end loses the broken tail.
  text.resize(Utf8Complete(text));
  ReplaceSel(hwnd, e, text, true);
}

std::string Shown(HWND hwnd, const Edit& e, const std::string& line) {
  if (!(Style(hwnd) & ES_PASSWORD)) return line;
  size_t n = 0;
  for (size_t i = 0; i < line.size(); i = Next(line, i)) ++n;
  return std::string(n, e.passwordChar ? e.passwordChar : '*');
}

// The byte offset nearest to x on a line.
size_t HitLine(HDC dc, const std::string& line, int x) {
  size_t best = 0;
  int bestDist = x < 0 ? -x : x;
  for (size_t i = Next(line, 0); i <= line.size(); i = Next(line, i)) {
    SIZE sz{};
    GetTextExtentPoint32(dc, line.c_str(), static_cast<int>(i), &sz);
    int d = std::abs(static_cast<int>(sz.cx) - x);
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
    if (i == line.size()) break;
  }
  return best;
}

size_t PositionAt(HWND hwnd, const Edit& e, int x, int y) {
  auto starts = LineStarts(e.text);
  int line = Multi(hwnd) ? std::clamp(e.firstLine + y / LineHeight(hwnd, e), 0, static_cast<int>(starts.size()) - 1) : 0;
  size_t start = starts[static_cast<size_t>(line)];
  std::string text = e.text.substr(start, LineEnd(e.text, start) - start);
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = e.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(e.font)) : nullptr;
  size_t at = HitLine(dc, Shown(hwnd, e, text), x - 2 + e.xOffset);
  if (old) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return start + at;
}

void Paint(HWND hwnd, Edit& e) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  HGDIOBJ oldFont = e.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(e.font)) : nullptr;
  bool grey = e.readOnly || !IsWindowEnabled(hwnd);
  HBRUSH back = reinterpret_cast<HBRUSH>(SendMessage(GetParent(hwnd), grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  if (!back) back = GetSysColorBrush(grey ? COLOR_3DFACE : COLOR_WINDOW);
  FillRect(dc, &client, back);
  SetBkMode(dc, TRANSPARENT);
  int h = LineHeight(hwnd, e);
  auto starts = LineStarts(e.text);
  bool showSel = e.focused || (Style(hwnd) & ES_NOHIDESEL);
  for (size_t l = static_cast<size_t>(e.firstLine), y = 0; l < starts.size() && static_cast<LONG>(y) < client.bottom;
       ++l, y += static_cast<size_t>(h)) {
    size_t start = starts[l], end = LineEnd(e.text, start);
    std::string line = Shown(hwnd, e, e.text.substr(start, end - start));
    int top = static_cast<int>(y);
    size_t a = std::clamp(SelStart(e), start, end) - start, b = std::clamp(SelEnd(e), start, end) - start;
    if (showSel && a < b && !(Style(hwnd) & ES_PASSWORD)) {
      SIZE sa{}, sb{};
      GetTextExtentPoint32(dc, line.c_str(), static_cast<int>(a), &sa);
      GetTextExtentPoint32(dc, line.c_str(), static_cast<int>(b), &sb);
      RECT sel{2 + sa.cx - e.xOffset, top, 2 + sb.cx - e.xOffset, top + h};
      FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    TextOut(dc, 2 - e.xOffset, top, line.c_str(), static_cast<int>(line.size()));
    if (e.focused && e.caret >= start && e.caret <= end) {
      SIZE sc{};
      GetTextExtentPoint32(dc, line.c_str(), static_cast<int>(std::min(e.caret - start, line.size())), &sc);
      RECT caret{2 + sc.cx - e.xOffset, top, 3 + sc.cx - e.xOffset, top + h};
      FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

void MoveCaret(HWND hwnd, Edit& e, size_t to) {
  if (e.shift) {
    SetSel(hwnd, e, e.anchor, to);
  } else {
    SetSel(hwnd, e, to, to);
  }
  ScrollCaret(hwnd, e);
}

size_t Vertical(const Edit& e, int delta) {
  auto starts = LineStarts(e.text);
  int line = LineOf(e.text, e.caret);
  size_t column = e.caret - starts[static_cast<size_t>(line)];
  int to = std::clamp(line + delta, 0, static_cast<int>(starts.size()) - 1);
  size_t start = starts[static_cast<size_t>(to)];
  return Snap(e.text, std::min(start + column, LineEnd(e.text, start)));
}

bool KeyDown(HWND hwnd, Edit& e, UINT vk) {
  if (e.control) {
    switch (vk) {
      case 'A': SetSel(hwnd, e, 0, e.text.size()); return true;
      case 'C':
      case VK_INSERT: Copy(hwnd, e); return true;
      case 'X':
        if (!e.readOnly) {
          Copy(hwnd, e);
          ReplaceSel(hwnd, e, "", true);
        }
        return true;
      case 'V': Paste(hwnd, e); return true;
      case 'Z': SendMessage(hwnd, EM_UNDO, 0, 0); return true;
      case VK_TAB:  // in a dialog Tab moves on; Ctrl+Tab types the tab
        if (Multi(hwnd) && !e.readOnly) ReplaceSel(hwnd, e, "\t", true);
        return true;
      default: break;
    }
  }
  switch (vk) {
    case VK_LEFT: {
      size_t to = (!e.shift && e.anchor != e.caret) ? SelStart(e) : Prev(e.text, e.caret);
      MoveCaret(hwnd, e, to);
      return true;
    }
    case VK_RIGHT: {
      size_t to = (!e.shift && e.anchor != e.caret) ? SelEnd(e) : Next(e.text, e.caret);
      MoveCaret(hwnd, e, to);
      return true;
    }
    case VK_HOME: {
      size_t to = e.control ? 0 : LineStarts(e.text)[static_cast<size_t>(LineOf(e.text, e.caret))];
      MoveCaret(hwnd, e, to);
      return true;
    }
    case VK_END: {
      size_t to = e.control ? e.text.size()
                            : LineEnd(e.text, LineStarts(e.text)[static_cast<size_t>(LineOf(e.text, e.caret))]);
      MoveCaret(hwnd, e, to);
      return true;
    }
    case VK_UP:
    case VK_DOWN:
      if (!Multi(hwnd)) return false;
      MoveCaret(hwnd, e, Vertical(e, vk == VK_UP ? -1 : 1));
      return true;
    case VK_DELETE:
      if (e.readOnly) return true;
      if (e.shift) {
        Copy(hwnd, e);
      } else if (e.anchor == e.caret) {
        e.caret = Next(e.text, e.caret);
      }
      ReplaceSel(hwnd, e, "", true);
      return true;
    case VK_INSERT:
      if (e.shift) Paste(hwnd, e);
      return true;
    default: return false;
  }
}

void Char(HWND hwnd, Edit& e, WPARAM ch) {
  if (ch == 8) {
    if (e.readOnly) return;
    if (e.anchor == e.caret) e.anchor = Prev(e.text, e.caret);
    ReplaceSel(hwnd, e, "", true);
    return;
  }
  if (ch == '\r') {
    if (e.readOnly || !Multi(hwnd)) return;
    ReplaceSel(hwnd, e, "\r\n", true);
    return;
  }
  if (ch == '\t' && Multi(hwnd) && !e.control && !e.readOnly) {
    ReplaceSel(hwnd, e, "\t", true);
    return;
  }
  if (ch < 0x20 || e.control) return;
  if (e.readOnly) return;
  if ((Style(hwnd) & ES_NUMBER) && (ch < '0' || ch > '9')) return;
  ReplaceSel(hwnd, e, EncodeUtf8(static_cast<char32_t>(ch)), true);
}

// A multi-line edit wants every key of a dialog but Tab (Ctrl+Tab types a
// tab), Esc and, without ES_WANTRETURN, Enter; the key codes of the three
// are their characters too.
LRESULT DialogCode(HWND hwnd, const MSG* msg) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (!Multi(hwnd)) return code;
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)) return code | DLGC_WANTALLKEYS;
  switch (msg->wParam) {
    case VK_TAB: return (GetKeyState(VK_CONTROL) & 0x8000) ? code | DLGC_WANTTAB : code;
    case VK_ESCAPE: return code;
    case VK_RETURN: return (Style(hwnd) & ES_WANTRETURN) ? code | DLGC_WANTALLKEYS : code;
    default: return code | DLGC_WANTALLKEYS;
  }
}

LRESULT Message(HWND hwnd, Edit& e, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_GETSEL: {
      auto* a = reinterpret_cast<DWORD*>(wParam);
      auto* b = reinterpret_cast<DWORD*>(lParam);
      if (a) *a = static_cast<DWORD>(SelStart(e));
      if (b) *b = static_cast<DWORD>(SelEnd(e));
      return MAKELRESULT(std::min<size_t>(SelStart(e), 0xFFFF), std::min<size_t>(SelEnd(e), 0xFFFF));
    }
    case EM_SETSEL: {
      auto a = static_cast<int>(wParam), b = static_cast<int>(lParam);
      if (a < 0) {
        SetSel(hwnd, e, e.caret, e.caret);  // -1: no selection
        return 0;
      }
      size_t end = b < 0 ? e.text.size() : static_cast<size_t>(b);
      SetSel(hwnd, e, static_cast<size_t>(a), end);
      return 0;
    }
    case EM_GETRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r) GetClientRect(hwnd, r);
      return 0;
    }
    case EM_REPLACESEL: {
      if (!lParam) return 0;
      ReplaceSel(hwnd, e, reinterpret_cast<LPCSTR>(lParam), wParam != 0);
      return 0;
    }
    case EM_LIMITTEXT: e.limit = wParam == 0 ? kMaxLimit : std::min<size_t>(wParam, kMaxLimit); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(e.limit);
    case EM_SETREADONLY: e.readOnly = wParam != 0; InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case EM_GETMODIFY: return e.modified;
    case EM_SETMODIFY: e.modified = wParam != 0; return 0;
    case EM_SCROLLCARET: ScrollCaret(hwnd, e); return TRUE;
    case EM_LINESCROLL: {
      if (!Multi(hwnd)) return FALSE;
      int lines = static_cast<int>(LineStarts(e.text).size());
      e.firstLine = std::clamp(e.firstLine + static_cast<int>(lParam), 0, std::max(0, lines - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETFIRSTVISIBLELINE: return e.firstLine;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(LineStarts(e.text).size());
    case EM_LINEINDEX: {
      auto starts = LineStarts(e.text);
      int line = static_cast<int>(wParam) == -1 ? LineOf(e.text, e.caret) : static_cast<int>(wParam);
      if (line < 0 || line >= static_cast<int>(starts.size())) return -1;
      return static_cast<LRESULT>(starts[static_cast<size_t>(line)]);
    }
    case EM_LINEFROMCHAR: {
      size_t pos = static_cast<int>(wParam) < 0 ? e.caret : std::min(static_cast<size_t>(wParam), e.text.size());
      return LineOf(e.text, pos);
    }
    case EM_LINELENGTH: {
      size_t pos = static_cast<int>(wParam) < 0 ? e.caret : std::min(static_cast<size_t>(wParam), e.text.size());
      size_t start = LineStarts(e.text)[static_cast<size_t>(LineOf(e.text, pos))];
      return static_cast<LRESULT>(LineEnd(e.text, start) - start);
    }
    case EM_GETLINE: {
      // The first WORD of the buffer holds its size; the line is not terminated.
      auto* buffer = reinterpret_cast<char*>(lParam);
      auto starts = LineStarts(e.text);
      if (!buffer || wParam >= starts.size()) return 0;
      WORD size = 0;
      std::memcpy(&size, buffer, sizeof size);
      size_t start = starts[wParam];
      std::string line = e.text.substr(start, LineEnd(e.text, start) - start);
      size_t n = Utf8Prefix(line, size);
      std::memcpy(buffer, line.data(), n);
      return static_cast<LRESULT>(n);
    }
    case EM_CANUNDO: return e.canUndo;
    case EM_EMPTYUNDOBUFFER: e.canUndo = false; return 0;
    case EM_UNDO:
    case WM_UNDO: {
      if (!e.canUndo || e.readOnly) return FALSE;
      std::swap(e.text, e.undoText);
      SyncTitle(hwnd, e);
      e.anchor = e.caret = e.text.size();
      e.modified = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, EN_CHANGE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: e.passwordChar = static_cast<char>(wParam); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    default: return 0;
  }
}

LRESULT Handle(HWND hwnd, Edit& edit, UINT message, WPARAM wParam, LPARAM lParam) {
  Edit* e = &edit;
  if (message == WM_NCCREATE) {
    e->readOnly = (Style(hwnd) & ES_READONLY) != 0;
    auto* cs = reinterpret_cast<LPCREATESTRUCT>(lParam);
    if (cs && cs->lpszName) e->text = cs->lpszName;
    e->text.resize(Utf8Prefix(e->text, e->limit));
    e->anchor = e->caret = e->text.size();
  }
  if (message >= EM_GETSEL && message <= EM_GETLIMITTEXT) return Message(hwnd, *e, message, wParam, lParam);
  switch (message) {
    case WM_SETTEXT: {
      std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      text.resize(Utf8Prefix(text, e->limit));
      if (!Multi(hwnd)) text.resize(std::min(text.find_first_of("\r\n"), text.size()));
      e->text = text;
      e->anchor = e->caret = e->text.size();
      e->firstLine = 0;
      e->modified = false;
      e->canUndo = false;
      SyncTitle(hwnd, *e);
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT: return CopyBounded(e->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e->text.size());
    case WM_GETDLGCODE: return DialogCode(hwnd, reinterpret_cast<const MSG*>(lParam));
    case WM_PAINT: Paint(hwnd, *e); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->shift = e->control = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SHIFT) e->shift = true;
      if (wParam == VK_CONTROL) e->control = true;
      if (KeyDown(hwnd, *e, static_cast<UINT>(wParam))) return 0;
      break;
    case WM_KEYUP:
      if (wParam == VK_SHIFT) e->shift = false;
      if (wParam == VK_CONTROL) e->control = false;
      break;
    case WM_CHAR: Char(hwnd, *e, wParam); return 0;
    case WM_CUT:
      if (!e->readOnly) {
        Copy(hwnd, *e);
        ReplaceSel(hwnd, *e, "", true);
      }
      return 0;
    case WM_COPY: Copy(hwnd, *e); return 0;
    case WM_PASTE: Paste(hwnd, *e); return 0;
    case WM_CLEAR:
      if (!e->readOnly) ReplaceSel(hwnd, *e, "", true);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      size_t at = PositionAt(hwnd, *e, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      SetSel(hwnd, *e, (wParam & MK_SHIFT) ? e->anchor : at, at);
      e->tracking = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->tracking) SetSel(hwnd, *e, e->anchor, PositionAt(hwnd, *e, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_LBUTTONUP:
      if (e->tracking) {
        e->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: e->tracking = false; return 0;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterEdit() { RegisterControlClass("Edit", ControlProc<Edit, Handle>, COLOR_WINDOW); }

EditInfo EditState(HWND edit) {
  EditInfo info;
  Edit* e = TableOf<Edit>().Find(edit);
  if (!e) return info;
  info.text = e->text;
  info.selStart = static_cast<int>(SelStart(*e));
  info.selEnd = static_cast<int>(SelEnd(*e));
  info.firstLine = e->firstLine;
  info.readOnly = e->readOnly;
  info.focused = e->focused;
  return info;
}

}  // namespace platform::ctl
