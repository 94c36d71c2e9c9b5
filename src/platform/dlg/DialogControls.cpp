// Plain stand-ins for the standard controls that dialog templates name
// (Button, Static, Edit, ListBox, ComboBox), registered only where no
// other code has registered the class: enough for dialogs to show their
// texts, take clicks and keys, and answer the dialog manager.
#include <map>
#include <mutex>
#include <string>

#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/gdi/WinText.h"

namespace platform::dlg {
namespace {

struct ControlState {
  HFONT font = nullptr;
  HICON icon = nullptr;
  int check = 0;
  bool pressed = false;
};

std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::map<HWND, ControlState>& States() {
  // Allocated once and not destroyed, so a window that goes away during program exit still finds
  // the map.
  static auto* s = new std::map<HWND, ControlState>;
  return *s;
}

ControlState Get(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Mutex());
  // Returns a copy, so the lock is released before the caller paints or sends messages. A window
  // not seen before gets a default entry.
  return States()[hwnd];
}

template <class Fn>
void Set(HWND hwnd, Fn fn) {
  std::lock_guard<std::mutex> lock(Mutex());
  // The function runs with the lock held and the mutex is not recursive, so it must not call Get
  // or Set or send a message that leads back to them.
  fn(States()[hwnd]);
}

std::string Text(HWND hwnd) {
  int n = GetWindowTextLength(hwnd);
  // One byte more than the length, for the terminator that GetWindowText writes; it is trimmed off
  // again below.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  GetWindowText(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

void Notify(HWND hwnd, int code) {
  HWND parent = GetParent(hwnd);
  // The id goes in the low word and the code in the high word, which is how the dialog procedures
  // take them apart. SendMessage returns only after the parent has handled it, so the control's
  // own state must be up to date before the call.
  if (parent) SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// Messages all the stand-ins share; true when handled.
bool Common(HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
  switch (message) {
    case WM_SETFONT:
      Set(hwnd, [&](ControlState& s) { s.font = reinterpret_cast<HFONT>(wParam); });
      *result = 0;
      return true;
    case WM_GETFONT:
      *result = reinterpret_cast<LRESULT>(Get(hwnd).font);
      return true;
    case WM_SETTEXT:
      *result = DefWindowProc(hwnd, message, wParam, 0);
      return false;
    case WM_NCDESTROY: {
      std::lock_guard<std::mutex> lock(Mutex());
      // The last message a window gets. Without the erase, a later window that was given the same
      // handle would inherit this font and check state.
      States().erase(hwnd);
      *result = 0;
      return true;
    }
    default: return false;
  }
}

HDC Begin(HWND hwnd, PAINTSTRUCT* ps, RECT* client) {
  // Starts a paint with the control's font and a text colour that shows whether it is enabled. The
  // caller must finish with EndPaint on the same PAINTSTRUCT.
  HDC dc = BeginPaint(hwnd, ps);
  GetClientRect(hwnd, client);
  if (HFONT f = Get(hwnd).font) SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  return dc;
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (Common(hwnd, message, wParam, lParam, &r)) return r;
  // Read afresh for each message, because BM_SETSTYLE can change the type while the window lives.
  DWORD type = Style(hwnd) & BS_TYPEMASK;
  bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
  switch (message) {
    case WM_GETDLGCODE:
      // The dialog keyboard code goes by these answers: it finds push buttons by them and compares
      // the default flag to decide which button needs a new style. A group box answers as a
      // static, so arrow keys pass over it and its access key leads to the next control.
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return type == BS_GROUPBOX ? DLGC_STATIC : DLGC_BUTTON;
    case BM_GETCHECK: return Get(hwnd).check;
    case BM_SETCHECK:
      Set(hwnd, [&](ControlState& s) { s.check = static_cast<int>(wParam); });
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_SETSTYLE:
      // Only the type bits are replaced, so visibility, tab stop and other style flags survive
      // when the default emphasis moves between buttons.
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((Style(hwnd) & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_CLICK:
      // A click by program goes through the same press and release as the mouse, so checking and
      // notifying happen in one place.
      SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
      // A group box is not marked as pressed, so the release that follows does nothing either.
      if (type == BS_GROUPBOX) return 0;
      Set(hwnd, [](ControlState& s) { s.pressed = true; });
      // With the capture, the release arrives here even when the pointer has left the button;
      // without it the button could stay pressed.
      SetCapture(hwnd);
      SetFocus(hwnd);
      return 0;
    case WM_LBUTTONUP: {
      // A release whose press began in another window is no click.
      if (!Get(hwnd).pressed) return 0;
      Set(hwnd, [](ControlState& s) { s.pressed = false; });
      if (GetCapture() == hwnd) ReleaseCapture();
      // The check changes before the parent is told, because its handler reads the new state: the
      // font dialog redraws its sample from the boxes on BN_CLICKED.
      if (type == BS_AUTOCHECKBOX) SendMessage(hwnd, BM_SETCHECK, Get(hwnd).check ? BST_UNCHECKED : BST_CHECKED, 0);
      if (type == BS_AUTORADIOBUTTON) SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      Notify(hwnd, BN_CLICKED);
      return 0;
    }
    case WM_KEYUP:
      if (wParam == VK_SPACE) {
        // The space bar has no press of its own here, so the flag is set just before the release
        // handler that tests for it.
        Set(hwnd, [](ControlState& s) { s.pressed = true; });
        SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      RECT c;
      HDC dc = Begin(hwnd, &ps, &c);
      std::string text = Text(hwnd);
      if (push) {
        RECT b = c;
        // The default button gives up one pixel on each side for a black frame; the text is still
        // centred in the full area.
        if (type == BS_DEFPUSHBUTTON) {
          FrameRect(dc, &b, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
          InflateRect(&b, -1, -1);
        }
        DrawFrameControl(dc, &b, DFC_BUTTON, DFCS_BUTTONPUSH | (Get(hwnd).pressed ? DFCS_PUSHED : 0));
        DrawText(dc, text.c_str(), -1, &c, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (GetFocus() == hwnd) {
          RECT f = c;
          InflateRect(&f, -4, -4);
          DrawFocusRect(dc, &f);
        }
      } else if (type == BS_GROUPBOX) {
        // The frame starts six pixels down, so that the caption sits across its top line.
        RECT frame{c.left, c.top + 6, c.right, c.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        SIZE size{};
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // The strip behind the caption is filled to break the line, with two pixels to spare on
        // each side: a caption 40 pixels wide clears from 8 to 52 and its text starts at 10.
        RECT label{c.left + 8, c.top, c.left + 12 + size.cx, c.top + size.cy};
        FillRect(dc, &label, GetSysColorBrush(COLOR_3DFACE));
        OffsetRect(&label, 2, 0);
        DrawText(dc, text.c_str(), -1, &label, DT_SINGLELINE);
      } else {
        // The mark takes 13 pixels and the label starts at 17, which leaves a gap of four.
        RECT box{c.left, c.top, c.left + 13, c.bottom};
        UINT state = (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
        DrawFrameControl(dc, &box, DFC_BUTTON, state | (Get(hwnd).check ? DFCS_CHECKED : 0));
        RECT label{c.left + 17, c.top, c.right, c.bottom};
        DrawText(dc, text.c_str(), -1, &label, DT_SINGLELINE | DT_VCENTER);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (Common(hwnd, message, wParam, lParam, &r)) return r;
  switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Mouse messages pass through to the window beneath, so a label does not catch clicks.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case 0x0170: {  // STM_SETICON
      // The earlier icon is returned to the sender, as the control does not free it.
      HICON old = Get(hwnd).icon;
      Set(hwnd, [&](ControlState& st) { st.icon = reinterpret_cast<HICON>(wParam); });
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case 0x0171:  // STM_GETICON
      return reinterpret_cast<LRESULT>(Get(hwnd).icon);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      RECT c;
      HDC dc = Begin(hwnd, &ps, &c);
      // The low five bits are the static type: 0 left, 1 centred, 2 right, 3 icon. Other types
      // paint no text.
      DWORD s = Style(hwnd) & 0x1F;
      if (s == 0x3 && Get(hwnd).icon) DrawIconEx(dc, 0, 0, Get(hwnd).icon, 32, 32, 0, nullptr, DI_NORMAL);
      UINT align = s == 0x1 ? DT_CENTER : s == 0x2 ? DT_RIGHT : DT_LEFT;
      if (s <= 0x2) DrawText(dc, Text(hwnd).c_str(), -1, &c, align | DT_WORDBREAK);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (Common(hwnd, message, wParam, lParam, &r)) return r;
  switch (message) {
    // Wanting characters and arrows keeps the dialog from using them as access keys or group
    // moves. Tab, Enter and Escape still belong to the dialog.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_CHAR: {
      if (Style(hwnd) & 0x0800) return 0;  // read-only
      std::string text = Text(hwnd);
      // Backspace removes one whole UTF-8 character: continuation bytes go first, then the lead
      // byte. For C3 A9 the loop drops A9 and the next line C3.
      if (wParam == 8) {
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty()) text.pop_back();
      } else if (wParam >= 0x20) {
        // The code point is appended as UTF-8 in one to four bytes: U+00E9 becomes C3 A9 and
        // U+20AC becomes E2 82 AC. Typing always adds at the end of the text.
        char32_t c = static_cast<char32_t>(wParam);
        if (c < 0x80) {
          text.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
          text.push_back(static_cast<char>(0xC0 | (c >> 6)));
          text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
          text.push_back(static_cast<char>(0xE0 | (c >> 12)));
          text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
          text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
          text.push_back(static_cast<char>(0xF0 | (c >> 18)));
          text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
          text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
          text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
      } else {
        // Other control characters change nothing, so no change is reported.
        return 0;
      }
      SetWindowText(hwnd, text.c_str());
      InvalidateRect(hwnd, nullptr, TRUE);
      // Sent after the text is stored, so a parent that reads the edit in its handler gets the new
      // value.
      Notify(hwnd, 0x0300);  // EN_CHANGE
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      RECT c;
      HDC dc = Begin(hwnd, &ps, &c);
      FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
      std::string text = Text(hwnd);
      // Only the local copy is masked; the window keeps the real text.
      if (Style(hwnd) & 0x0020) text.assign(text.size(), '*');  // password
      RECT t{c.left + 2, c.top, c.right - 2, c.bottom};
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      // Without DT_NOPREFIX a typed ampersand would be drawn as an underline.
      DrawText(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (Common(hwnd, message, wParam, lParam, &r)) return r;
  switch (message) {
    // Serves both list boxes and combo boxes as a blank field that can take the focus. List
    // messages such as CB_ADDSTRING go on to DefWindowProc.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      RECT c;
      HDC dc = Begin(hwnd, &ps, &c);
      FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

void RegisterIfMissing(const char* name, WNDPROC proc, HBRUSH background) {
  WNDCLASS existing{};
  if (GetClassInfo(nullptr, name, &existing)) return;
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace

void RegisterStandardControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::ctl::RegisterControls();
    RegisterIfMissing("Button", ButtonProc, GetSysColorBrush(COLOR_3DFACE));
    RegisterIfMissing("Static", StaticProc, GetSysColorBrush(COLOR_3DFACE));
    RegisterIfMissing("Edit", EditProc, GetSysColorBrush(COLOR_WINDOW));
    RegisterIfMissing("ListBox", BoxProc, GetSysColorBrush(COLOR_WINDOW));
    RegisterIfMissing("ComboBox", BoxProc, GetSysColorBrush(COLOR_WINDOW));
  });
}

}  // namespace platform::dlg
