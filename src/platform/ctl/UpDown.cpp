// The up-down control: two arrow buttons that step a position through a
// range, asking the parent first (UDN_DELTAPOS, which may refuse), then
// reporting the new position as WM_VSCROLL (WM_HSCROLL when horizontal)
// with SB_THUMBPOSITION and, when the press ends, SB_ENDSCROLL. A held
// button repeats on the platform clock, faster as the accelerations say.
// With UDS_SETBUDDYINT the buddy window shows the position as text; with
// UDS_ARROWKEYS the buddy's Up and Down keys step it too.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/kernel/WinClock.h"

namespace platform::ctl {
namespace {

// Turns button presses, timer ticks and arrow keys into one operation, Step, which works out the
// next position, asks the parent, stores the result and reports it. Handle takes the control's own
// messages and passes the UDM_* ones to RangeMessage. BuddyProc takes the buddy's messages once
// SetBuddy has subclassed it, and finds the control again through a map guarded by a mutex. Both
// work on the same UpDown record, so a step from the buddy's keys and one from the mouse follow
// the same rules. A parent may destroy the control while it handles a message, so the record must
// not be touched after a send without checking IsWindow.
constexpr UINT_PTR kRepeatTimer = 1;
// Milliseconds. The first wait is longer than the later ones so that an ordinary click steps only
// once.
constexpr UINT kFirstRepeat = 500;
constexpr UINT kRepeat = 100;
constexpr UINT kFindBuddy = WM_USER + 120;  // our own, after the UDM_* range

struct UpDown : ControlBase {
  // With max below min the upper arrow lowers the number: from 5 it steps to 4.
  int min = 100, max = 0, pos = 0;  // the standard default range runs downwards
  int base = 10;
  HWND buddy = nullptr;
  // The buddy's own window procedure while it is subclassed; null means there is nothing to
  // restore.
  WNDPROC buddyProc = nullptr;
  std::vector<UDACCEL> accel{{0, 1}};
  int held = 0;  // +1 the upper arrow, -1 the lower one, 0 none
  DWORD heldSince = 0;
};

// The buddies whose keys an up-down control takes, and the control.
std::mutex& BuddyMutex() {
  static std::mutex m;
  return m;
}
std::map<HWND, HWND>& Buddies() {
  // Allocated once and not freed, so the map stays usable while other statics are being destroyed.
  static auto* b = new std::map<HWND, HWND>;
  return *b;
}

bool Horizontal(HWND hwnd) { return (WindowStyle(hwnd) & UDS_HORZ) != 0; }

std::string Format(HWND hwnd, const UpDown& u) {
  char text[32];
  if (u.base == 16) {
    // Only the low 16 bits are shown, so -1 reads 0xFFFF.
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(u.pos) & 0xFFFFu);
    return text;
  }
  std::snprintf(text, sizeof text, "%d", u.pos);
  std::string s = text;
  if (WindowStyle(hwnd) & UDS_NOTHOUSANDS) return s;
  size_t digits = s[0] == '-' ? 1 : 0;
  // Works from the right, so each comma leaves the places still to come unmoved: 1234567 becomes
  // 1234,567 and then 1,234,567. The sign is not counted as a digit, so -123 gets no comma.
  for (size_t at = s.size(); at > digits + 3; at -= 3) s.insert(at - 3, 1, ',');
  return s;
}

void ShowInBuddy(HWND hwnd, const UpDown& u) {
  if (u.buddy && (WindowStyle(hwnd) & UDS_SETBUDDYINT)) SetWindowText(u.buddy, Format(hwnd, u).c_str());
}

// The buddy's number, when it holds one.
bool ReadBuddy(const UpDown& u, int* value) {
  // On every failure *value is left alone, so callers can load it with a fallback first.
  if (!u.buddy) return false;
  char text[64] = {};
  GetWindowText(u.buddy, text, sizeof text);
  std::string digits;
  // Drops the commas that Format puts in, since strtol would stop at the first one.
  for (const char* p = text; *p; ++p)
    if (*p != ',') digits += *p;
  if (digits.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(digits.c_str(), &end, u.base == 16 ? 16 : 10);
  // Text left over after the number, as in "12a", makes the whole text no number.
  if (*end != '\0') return false;
  *value = static_cast<int>(v);
  return true;
}

int Lowest(const UpDown& u) { return std::min(u.min, u.max); }
int Highest(const UpDown& u) { return std::max(u.min, u.max); }

// The last entry whose time has passed wins, so the table must be in rising order of nSec. With
// {0,1}, {2,5}, {5,20} a press held for 3000 ms steps by 5.
int Increment(const UpDown& u, DWORD heldFor) {
  UINT inc = 1;
  for (const UDACCEL& a : u.accel)
    if (heldFor >= a.nSec * 1000) inc = a.nInc;
  return static_cast<int>(inc);
}

// One step towards max (direction +1) or min (-1).
void Step(HWND hwnd, UpDown& u, int direction, int increment) {
  int current = u.pos;
  // A number typed into the buddy is the starting point; otherwise the stored position is.
  ReadBuddy(u, &current);
  // The sign follows the order of the range, so direction +1 heads for max even when max is the
  // smaller number.
  int delta = (u.max >= u.min ? direction : -direction) * increment;
  NMUPDOWN note{};
  note.iPos = current;
  note.iDelta = delta;
  // The parent's handler may destroy the control, so the window is checked before u is read again.
  if (SendNotify(hwnd, UDN_DELTAPOS, &note.hdr) || !IsWindow(hwnd)) return;
  // The parent may have changed the delta in the notification; its value is the one used.
  delta = note.iDelta;
  int next = current + delta;
  if (next < Lowest(u) || next > Highest(u)) {
    if (WindowStyle(hwnd) & UDS_WRAP) {
      // Wrapping lands on the opposite end and drops the overshoot: in 0 to 10, a step of 3 from 9
      // gives 0, not 1.
      next = next < Lowest(u) ? Highest(u) : Lowest(u);
    } else {
      next = std::clamp(next, Lowest(u), Highest(u));
    }
  }
  // Both must match before the step counts as nothing. If pos is 10, the top of the range, and the
  // buddy reads 25, the clamped result is 10 again, yet the buddy still has to be rewritten.
  if (next == u.pos && next == current) return;
  u.pos = next;
  ShowInBuddy(hwnd, u);
  if (HWND parent = GetParent(hwnd))
    SendMessage(parent, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(u.pos)),
                reinterpret_cast<LPARAM>(hwnd));
}

void EndScroll(HWND hwnd) {
  if (HWND parent = GetParent(hwnd))
    SendMessage(parent, Horizontal(hwnd) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0),
                reinterpret_cast<LPARAM>(hwnd));
}

LRESULT CALLBACK BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam);

// Gives the buddy its own procedure back and forgets the map entry. Does nothing when the buddy
// was not subclassed, so it can be called repeatedly.
void Unhook(UpDown& u) {
  if (!u.buddy || !u.buddyProc) return;
  if (IsWindow(u.buddy)) SetWindowLongPtr(u.buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(u.buddyProc));
  std::lock_guard<std::mutex> lock(BuddyMutex());
  Buddies().erase(u.buddy);
  u.buddyProc = nullptr;
}

// Stands the control at the buddy's right (or left) edge, taking the room
// from the buddy.
void Align(HWND hwnd, const UpDown& u) {
  DWORD style = WindowStyle(hwnd);
  if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !u.buddy) return;
  RECT b, self;
  GetWindowRect(u.buddy, &b);
  GetWindowRect(hwnd, &self);
  HWND parent = GetParent(hwnd);
  // MoveWindow places a child in its parent's client coordinates, while GetWindowRect gives screen
  // ones.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
  int w = self.right - self.left;
  // The two windows overlap by 2 pixels and together keep the buddy's old extent. A buddy at 10,
  // 100 wide, with a control 16 wide shrinks to 86; the control then stands at 94 and ends at 110,
  // as the buddy did.
  int bw = std::max(0, static_cast<int>(b.right - b.left) - w + 2);
  if (style & UDS_ALIGNRIGHT) {
    MoveWindow(u.buddy, b.left, b.top, bw, b.bottom - b.top, TRUE);
    MoveWindow(hwnd, b.left + bw - 2, b.top, w, b.bottom - b.top, TRUE);
  } else {
    MoveWindow(hwnd, b.left, b.top, w, b.bottom - b.top, TRUE);
    MoveWindow(u.buddy, b.left + w - 2, b.top, bw, b.bottom - b.top, TRUE);
  }
}

HWND SetBuddy(HWND hwnd, UpDown& u, HWND buddy) {
  HWND old = u.buddy;
  // Must run while u.buddy still names the old buddy.
  Unhook(u);
  u.buddy = buddy;
  if (!buddy) return old;
  if (WindowStyle(hwnd) & UDS_ARROWKEYS) {
    // The old procedure and the map entry are stored before the new procedure goes in, because
    // BuddyProc needs both from its first message on.
    u.buddyProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(buddy, GWLP_WNDPROC));
    {
      std::lock_guard<std::mutex> lock(BuddyMutex());
      Buddies()[buddy] = hwnd;
    }
    SetWindowLongPtr(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
  }
  Align(hwnd, u);
  ShowInBuddy(hwnd, u);
  return old;
}

LRESULT CALLBACK BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = nullptr;
  {
    // The lock covers only the lookup. Step can set the buddy's text, which re-enters this
    // procedure, and the mutex is not recursive.
    std::lock_guard<std::mutex> lock(BuddyMutex());
    auto it = Buddies().find(buddy);
    if (it != Buddies().end()) control = it->second;
  }
  UpDown* u = control ? TableOf<UpDown>().Find(control) : nullptr;
  if (!u || !u->buddyProc) return DefWindowProc(buddy, message, wParam, lParam);
  // Copied now because Unhook clears the field before the final call below.
  WNDPROC next = u->buddyProc;
  if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
    Step(control, *u, wParam == VK_UP ? 1 : -1, 1);
    // The key stops here, so the buddy's own procedure does not act on it as well.
    return 0;
  }
  if (message == WM_KEYUP && (wParam == VK_UP || wParam == VK_DOWN)) {
    EndScroll(control);
    return 0;
  }
  if (message == WM_NCDESTROY) Unhook(*u);
  return CallWindowProc(next, buddy, message, wParam, lParam);
}

// +1 for the upper (or right) arrow under a point, -1 for the other.
int ArrowAt(HWND hwnd, POINT p) {
  // The middle belongs to the lower or right half: at height 20, y 9 is the upper arrow and y 10
  // the lower.
  RECT c;
  GetClientRect(hwnd, &c);
  if (Horizontal(hwnd)) return p.x >= (c.left + c.right) / 2 ? 1 : -1;
  return p.y < (c.top + c.bottom) / 2 ? 1 : -1;
}

void Paint(HWND hwnd, const UpDown& u) {
  ControlPaint paint(hwnd, u.font);
  HDC dc = paint.dc();
  RECT c = paint.client();
  bool horizontal = Horizontal(hwnd);
  RECT first = c, second = c;  // up (or left), then down (or right)
  if (horizontal) {
    first.right = second.left = (c.left + c.right) / 2;
  } else {
    first.bottom = second.top = (c.top + c.bottom) / 2;
  }
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  int ink = enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
  // In the horizontal form the first half is the left arrow, which is direction -1, so the test
  // turns round.
  bool firstHeld = horizontal ? u.held < 0 : u.held > 0;
  bool secondHeld = horizontal ? u.held > 0 : u.held < 0;
  DrawFrameControl(dc, &first, DFC_BUTTON, DFCS_BUTTONPUSH | (firstHeld ? DFCS_PUSHED : 0));
  DrawFrameControl(dc, &second, DFC_BUTTON, DFCS_BUTTONPUSH | (secondHeld ? DFCS_PUSHED : 0));
  DrawArrow(dc, first, horizontal ? Arrow::Left : Arrow::Up, ink);
  DrawArrow(dc, second, horizontal ? Arrow::Right : Arrow::Down, ink);
}

void Release(HWND hwnd, UpDown& u) {
  if (!u.held) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back here; with held at
  // 0 that second call returns, and the parent gets SB_ENDSCROLL once.
  u.held = 0;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, TRUE);
  EndScroll(hwnd);
}

LRESULT RangeMessage(HWND hwnd, UpDown& u, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case UDM_SETRANGE:
      // The low word is max and the high word min, both signed 16-bit.
      u.max = static_cast<SHORT>(LOWORD(lParam));
      u.min = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE: return MAKELRESULT(static_cast<WORD>(u.max), static_cast<WORD>(u.min));
    case UDM_SETRANGE32:
      u.min = static_cast<int>(wParam);
      u.max = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (auto* low = reinterpret_cast<int*>(wParam)) *low = u.min;
      if (auto* high = reinterpret_cast<int*>(lParam)) *high = u.max;
      return 0;
    case UDM_SETPOS: {
      int old = u.pos;
      u.pos = std::clamp(static_cast<int>(static_cast<SHORT>(LOWORD(lParam))), Lowest(u), Highest(u));
      ShowInBuddy(hwnd, u);
      return old;
    }
    case UDM_GETPOS: {
      // The buddy's text wins; the high word says when it is no number.
      int value = u.pos;
      bool fromBuddy = u.buddy && (WindowStyle(hwnd) & UDS_SETBUDDYINT);
      if (fromBuddy && !ReadBuddy(u, &value)) return MAKELRESULT(static_cast<WORD>(u.pos), 1);
      // A number outside the range is refused like text that is no number: the stored position
      // comes back with 1 in the high word.
      if (value < Lowest(u) || value > Highest(u)) return MAKELRESULT(static_cast<WORD>(u.pos), 1);
      u.pos = value;
      return MAKELRESULT(static_cast<WORD>(u.pos), 0);
    }
    case UDM_SETBUDDY: return reinterpret_cast<LRESULT>(SetBuddy(hwnd, u, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(u.buddy);
    case UDM_SETBASE: {
      // Other bases change nothing; 0 cannot be mistaken for an old base, which is 10 or 16.
      if (wParam != 10 && wParam != 16) return 0;
      int old = u.base;
      u.base = static_cast<int>(wParam);
      ShowInBuddy(hwnd, u);
      return old;
    }
    case UDM_GETBASE: return u.base;
    case UDM_SETACCEL: {
      auto* table = reinterpret_cast<UDACCEL*>(lParam);
      if (!table || wParam == 0) return FALSE;
      // The entries are copied, so the caller's array need not outlive the call.
      u.accel.assign(table, table + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* count = reinterpret_cast<UINT*>(wParam);
      auto* table = reinterpret_cast<UDACCEL*>(lParam);
      size_t n = count ? std::min<size_t>(*count, u.accel.size()) : 0;
      if (table) std::copy_n(u.accel.begin(), n, table);
      // Returns the full table size even when fewer entries were copied, so a caller can learn how
      // much room it needs.
      return static_cast<LRESULT>(u.accel.size());
    }
    default: return 0;
  }
}

LRESULT Handle(HWND hwnd, UpDown& u, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= UDM_SETRANGE && message <= UDM_GETRANGE32) return RangeMessage(hwnd, u, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      // The window before this one is known once its maker has placed it
      // (a dialog puts each control beneath the ones made before).
      if (WindowStyle(hwnd) & UDS_AUTOBUDDY) PostMessage(hwnd, kFindBuddy, 0, 0);
      return 0;
    case kFindBuddy:
      // A buddy set before this posted message arrives is kept.
      if (!u.buddy) SetBuddy(hwnd, u, GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: Paint(hwnd, u); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    // In a class that reports double clicks, the second of two quick presses arrives as this
    // message, and it must step too.
    case WM_LBUTTONDBLCLK:
      u.held = ArrowAt(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      u.heldSince = GetTickCount();
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      Step(hwnd, u, u.held, Increment(u, 0));
      // The step may have destroyed the window or ended the press, for instance when the parent
      // took the capture; a timer started then would have no press to serve.
      if (IsWindow(hwnd) && u.held) SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimer && u.held) {
        // Setting the same timer id replaces the first, longer wait. It comes before Step so that
        // a release during the step still kills the timer.
        SetTimer(hwnd, kRepeatTimer, kRepeat, nullptr);
        Step(hwnd, u, u.held, Increment(u, GetTickCount() - u.heldSince));
      }
      return 0;
    case WM_LBUTTONUP: Release(hwnd, u); return 0;
    case WM_CAPTURECHANGED:
      // The control taking the capture again itself does not end the press.
      if (u.held && reinterpret_cast<HWND>(lParam) != hwnd) Release(hwnd, u);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT) {
        Step(hwnd, u, (wParam == VK_UP || wParam == VK_RIGHT) ? 1 : -1, 1);
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT) {
        EndScroll(hwnd);
        return 0;
      }
      break;
    case WM_NCDESTROY: Unhook(u); break;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

// A window class must be registered before a window of it can be created.
void RegisterUpDown() { RegisterControlClass(UPDOWN_CLASS, ControlProc<UpDown, Handle>, COLOR_3DFACE); }

}  // namespace platform::ctl
