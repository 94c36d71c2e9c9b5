// Tooltips: tools are windows (TTF_IDISHWND) or rectangles of a window by
// id. The owner relays its mouse messages (TTM_RELAYEVENT); when the
// pointer rests on a tool for the initial delay of the platform clock, the
// tip shows the tool's text (asked for with TTN_NEEDTEXT when it is
// LPSTR_TEXTCALLBACK), and goes at a button press, when the pointer leaves
// the tool, or after the automatic pop delay.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/kernel/WinClock.h"
#include "platform/gdi/WinText.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/res/WinResources.h"

namespace platform::ctl {
namespace {

// Three timers carry a tip through its life: kShowTimer runs from the pointer's entry until the
// tip is due, then kPopTimer and kLeaveTimer run side by side while it is up. Hide stops the last
// two; code that cancels a pending tip has to stop kShowTimer itself.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;
constexpr UINT kLeaveCheck = 100;
constexpr int kTextMax = 80;  // the request buffer of TTN_NEEDTEXT

// The pair of hwnd and id is the key that Find matches, and TTM_ADDTOOL replaces an existing pair,
// so no two entries share one. With TTF_IDISHWND the id is itself a window handle, and hit tests
// ignore rect.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  LPSTR source = nullptr;  // LPSTR_TEXTCALLBACK, a string id, or null for text
  std::string text;
  LPARAM lParam = 0;
};

struct ToolTip : ControlBase {
  std::vector<Tool> tools;
  bool active = true;
  // An index into tools, or -1 for none. It has to be cleared or shifted when an entry is erased,
  // since Hide and Show index with it and check just for negative values.
  int hot = -1;          // the tool under the pointer
  bool shown = false;
  bool suppressed = false;  // a button went down on the hot tool
  std::string shownText;
  int initial = 500, autoPop = 5000, reshow = 100;
  DWORD lastPop = 0;
  // Becomes true at the first hide and stays so; it tells Hover that lastPop holds a real tick
  // count and not its initial zero.
  bool poppedRecently = false;
  int maxWidth = -1;
};

// The windows of TTF_SUBCLASS tools: their own procedure and the tooltips
// that hear their mouse messages.
struct Watched {
  WNDPROC proc = nullptr;
  std::vector<HWND> toolTips;
};

std::mutex& WatchLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::map<HWND, Watched>& WatchedWindows() {
  static auto* windows = new std::map<HWND, Watched>;  // outlives every thread's exit
  return *windows;
}

bool IsMouseMessage(UINT message);

// Only a mouse message needs the tooltips: every other message of the
// watched window copies its procedure alone.
LRESULT CALLBACK WatchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The entry is copied under the lock, and the lock is released before a message is relayed: a
  // tip that hides notifies its tool's window, which may be this same one, and re-entering with
  // the mutex held would deadlock.
  Watched watched;
  const bool mouse = IsMouseMessage(message);
  {
    std::lock_guard<std::mutex> lock(WatchLock());
    auto it = WatchedWindows().find(hwnd);
    if (it == WatchedWindows().end()) return DefWindowProc(hwnd, message, wParam, lParam);
    watched.proc = it->second.proc;
    if (mouse) watched.toolTips = it->second.toolTips;
    if (message == WM_NCDESTROY) WatchedWindows().erase(it);
  }
  if (mouse) {
    MSG msg{hwnd, message, wParam, lParam, GetMessageTime(), {}};
    for (HWND tip : watched.toolTips)
      if (IsWindow(tip)) SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  }
  if (message == WM_NCDESTROY) SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watched.proc));
  return CallWindowProc(watched.proc, hwnd, message, wParam, lParam);
}

void Watch(HWND window, HWND toolTip) {
  if (!IsWindow(window)) return;
  std::lock_guard<std::mutex> lock(WatchLock());
  auto [it, added] = WatchedWindows().try_emplace(window);
  // Saving the procedure a second time would store WatchProc as its own predecessor, and
  // CallWindowProc would then recurse without end. A window that already has an entry just gains a
  // tooltip in its list.
  if (added) {
    it->second.proc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC));
    SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchProc));
  }
  auto& tips = it->second.toolTips;
  if (std::find(tips.begin(), tips.end(), toolTip) == tips.end()) tips.push_back(toolTip);
}

// The window's procedure goes back when no tooltip watches it and nobody
// subclassed it after us; otherwise ours stays and passes messages on.
void Unwatch(HWND window, HWND toolTip) {
  std::lock_guard<std::mutex> lock(WatchLock());
  auto it = WatchedWindows().find(window);
  if (it == WatchedWindows().end()) return;
  auto& tips = it->second.toolTips;
  tips.erase(std::remove(tips.begin(), tips.end(), toolTip), tips.end());
  if (!tips.empty()) return;
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC)) != &WatchProc) return;
  SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.proc));
  WatchedWindows().erase(it);
}

// Keeps at most 79 bytes, which with the ending NUL fill the 80-byte request buffer. A cut by
// bytes can split a UTF-8 character, hence the second resize to the length Utf8Complete gives.
std::string Truncated(const char* text) {
  if (!text) return {};
  std::string s(text, strnlen(text, kTextMax - 1));
  s.resize(Utf8Complete(s));
  return s;
}

// Decides where the text will come from. LPSTR_TEXTCALLBACK needs its own test because, as a
// pointer of -1, it lies outside the range IS_INTRESOURCE accepts. Other pointers are copied into
// text, so the caller's string may go away; null gives an empty text, which Show doesn't display.
void SetSource(Tool& tool, const TOOLINFO& ti) {
  tool.hinst = ti.hinst;
  if (ti.lpszText == LPSTR_TEXTCALLBACK || (ti.lpszText && IS_INTRESOURCE(ti.lpszText))) {
    tool.source = ti.lpszText;
    tool.text.clear();
  } else {
    tool.source = nullptr;
    tool.text = ti.lpszText ? ti.lpszText : "";
  }
}

Tool MakeTool(const TOOLINFO& ti) {
  Tool tool;
  tool.flags = ti.uFlags;
  tool.hwnd = ti.hwnd;
  tool.id = ti.uId;
  tool.rect = ti.rect;
  tool.lParam = ti.lParam;
  SetSource(tool, ti);
  return tool;
}

// The window whose messages a tool is about.
HWND ToolWindow(const Tool& tool) {
  return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
}

void WatchTool(HWND toolTip, const Tool& tool) {
  if (tool.flags & TTF_SUBCLASS) Watch(ToolWindow(tool), toolTip);
}

// The tool passed in must be the element inside t.tools and not a copy, because the loop leaves it
// out by address; a copy would find its original and keep the watch. While another subclassed tool
// uses the window, the watch stays.
void UnwatchTool(HWND toolTip, const ToolTip& t, const Tool& tool) {
  if (!(tool.flags & TTF_SUBCLASS)) return;
  HWND window = ToolWindow(tool);
  for (const Tool& other : t.tools)
    if (&other != &tool && (other.flags & TTF_SUBCLASS) && ToolWindow(other) == window) return;
  Unwatch(window, toolTip);
}

int Find(const ToolTip& t, HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < t.tools.size(); ++i)
    if (t.tools[i].hwnd == hwnd && t.tools[i].id == id) return static_cast<int>(i);
  return -1;
}

void FillInfo(const Tool& tool, TOOLINFO& ti) {
  ti.uFlags = tool.flags;
  ti.hwnd = tool.hwnd;
  ti.uId = tool.id;
  ti.rect = tool.rect;
  ti.hinst = tool.hinst;
  ti.lParam = tool.lParam;
  if (tool.source) {
    ti.lpszText = tool.source;
  } else if (ti.lpszText && !IS_INTRESOURCE(ti.lpszText)) {
    CopyBounded(tool.text, ti.lpszText, kTextMax);
  }
}

// The tool under a point in a window's client coordinates.
int ToolAt(const ToolTip& t, HWND hwnd, POINT p) {
  for (size_t i = 0; i < t.tools.size(); ++i) {
    const Tool& tool = t.tools[i];
    if (tool.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(tool.id) == hwnd) return static_cast<int>(i);
    } else if (tool.hwnd == hwnd && PtInRect(&tool.rect, p)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The tool under the pointer now, as the screen shows it.
int ToolUnderCursor(const ToolTip& t) {
  POINT screen{};
  GetCursorPos(&screen);
  HWND under = WindowFromPoint(screen);
  if (!under) return -1;
  POINT p = screen;
  ScreenToClient(under, &p);
  return ToolAt(t, under, p);
}

// In the callback case the tool isn't read again once the request is sent: the owner may change
// the tool list while it answers, and the reference may point into that list.
std::string ToolText(HWND hwnd, const Tool& tool) {
  HINSTANCE hinst = tool.hinst;
  LPSTR source = tool.source;
  if (source == LPSTR_TEXTCALLBACK) {
    NMTTDISPINFO info{};
    info.lpszText = info.szText;
    info.uFlags = tool.flags;
    info.lParam = tool.lParam;
    info.hdr = NMHDR{hwnd, tool.id, TTN_NEEDTEXT};
    HWND to = tool.hwnd ? tool.hwnd : GetParent(hwnd);
    if (to) SendMessage(to, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    // The owner may have filled the buffer without a NUL. Its answer takes one of three forms:
    // text in szText, a pointer to a text of its own, or a string id, loaded below from
    // info.hinst.
    info.szText[kTextMax - 1] = '\0';
    if (info.lpszText == info.szText || !info.lpszText) return Truncated(info.szText);
    if (!IS_INTRESOURCE(info.lpszText)) return Truncated(info.lpszText);
    hinst = info.hinst;
    source = info.lpszText;
  }
  if (source) {
    char buffer[kTextMax] = {};
    LoadString(hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(source)), buffer, kTextMax);
    return buffer;
  }
  return tool.text;
}

// Has to run while hot still names the old tool, because TTN_POP goes to that tool's window. shown
// is cleared before the notification, so a nested call, say through a TTM_POP from the owner's
// handler, returns early instead of notifying twice.
void Hide(HWND hwnd, ToolTip& t) {
  KillTimer(hwnd, kPopTimer);
  KillTimer(hwnd, kLeaveTimer);
  if (!t.shown) return;
  t.shown = false;
  t.poppedRecently = true;
  t.lastPop = GetTickCount();
  ShowWindow(hwnd, SW_HIDE);
  NMHDR pop{};
  pop.hwndFrom = hwnd;
  pop.idFrom = t.hot >= 0 ? t.tools[static_cast<size_t>(t.hot)].id : 0;
  pop.code = TTN_POP;
  if (t.hot >= 0 && t.tools[static_cast<size_t>(t.hot)].hwnd)
    SendMessage(t.tools[static_cast<size_t>(t.hot)].hwnd, WM_NOTIFY, pop.idFrom, reinterpret_cast<LPARAM>(&pop));
}

// The extra 8 and 4 are the margins Paint leaves, 4 at either side and 2 above and below: a text
// of 100 by 16 makes a tip of 108 by 20. The DrawText flags have to agree with those in Paint, or
// lines would break differently.
SIZE TipSize(HWND hwnd, const ToolTip& t, const std::string& text) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = t.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(t.font)) : nullptr;
  RECT r{0, 0, t.maxWidth > 0 ? t.maxWidth : 10000, 0};
  DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | (t.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  if (old) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return SIZE{r.right - r.left + 8, r.bottom - r.top + 4};
}

void Show(HWND hwnd, ToolTip& t) {
  if (t.hot < 0 || !t.active) return;
  // A copy, since asking for the text runs the owner's code, which may change the tools or destroy
  // the tooltip; IsWindow looks for the latter afterwards.
  const Tool tool = t.tools[static_cast<size_t>(t.hot)];
  std::string text = ToolText(hwnd, tool);
  if (!IsWindow(hwnd) || text.empty()) return;
  t.shownText = text;
  POINT at{};
  GetCursorPos(&at);
  SIZE size = TipSize(hwnd, t, text);
  // The inner max keeps the upper bound from falling below 0, which std::clamp doesn't allow, when
  // the tip is wider than the screen. On a screen 1024 wide, a tip of 200 with the pointer at 900
  // starts at 824.
  int x = std::clamp(static_cast<int>(at.x), 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - size.cx));
  // Goes below the pointer, or above it when the bottom edge would be passed: on a screen 768 high
  // with the pointer at 740, a tip 18 high would end at 778, so it starts at 720.
  int y = at.y + 20;
  if (y + size.cy > GetSystemMetrics(SM_CYSCREEN)) y = at.y - size.cy - 2;
  t.shown = true;
  SetWindowPos(hwnd, HWND_TOPMOST, x, y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(hwnd, nullptr, TRUE);
  NMHDR show{hwnd, tool.id, TTN_SHOW};
  if (tool.hwnd) SendMessage(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&show));
  SetTimer(hwnd, kPopTimer, static_cast<UINT>(t.autoPop), nullptr);
  SetTimer(hwnd, kLeaveTimer, kLeaveCheck, nullptr);
}

// The pointer moved onto (or off) a tool.
void Hover(HWND hwnd, ToolTip& t, int tool) {
  if (tool == t.hot) return;
  bool wasShown = t.shown;
  Hide(hwnd, t);
  KillTimer(hwnd, kShowTimer);
  t.hot = tool;
  t.suppressed = false;
  if (tool < 0 || !t.active) return;
  // The unsigned difference stays right when GetTickCount wraps. With reshow at 100, a tip that
  // went at tick 5000 makes an entry at 5080 quick, while one at 5150 waits for the full initial
  // delay.
  bool quick = wasShown || (t.poppedRecently && GetTickCount() - t.lastPop < static_cast<DWORD>(t.reshow));
  SetTimer(hwnd, kShowTimer, static_cast<UINT>(quick ? t.reshow : t.initial), nullptr);
}

bool IsMouseMessage(UINT message) {
  return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
         message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_MBUTTONDOWN ||
         message == WM_MBUTTONUP || message == WM_LBUTTONDBLCLK;
}

void Relay(HWND hwnd, ToolTip& t, const MSG& msg) {
  if (!IsMouseMessage(msg.message)) return;
  POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  int tool = ToolAt(t, msg.hwnd, p);
  // Releases and double clicks come here as well as presses. hot is left on the tool, so later
  // moves over it find nothing changed and start no timer; a relayed move onto another tool, or
  // onto none, begins afresh.
  if (msg.message != WM_MOUSEMOVE) {
    // A press puts the tip away until the pointer leaves the tool.
    Hover(hwnd, t, tool);
    KillTimer(hwnd, kShowTimer);
    Hide(hwnd, t);
    t.suppressed = true;
    return;
  }
  if (tool == t.hot && t.suppressed) return;
  Hover(hwnd, t, tool);
}

void Timer(HWND hwnd, ToolTip& t, UINT_PTR id) {
  switch (id) {
    case kShowTimer:
      KillTimer(hwnd, kShowTimer);
      if (t.hot >= 0 && ToolUnderCursor(t) == t.hot) {
        Show(hwnd, t);
      } else {
        // The pointer went elsewhere during the delay. Forgetting the tool lets the next move over
        // it count as an entry and start the delay again.
        t.hot = -1;
      }
      return;
    case kPopTimer:
      Hide(hwnd, t);
      t.suppressed = true;
      return;
    case kLeaveTimer:
      if (ToolUnderCursor(t) != t.hot) Hover(hwnd, t, -1);
      return;
    default: return;
  }
}

void SetDelay(ToolTip& t, WPARAM which, LPARAM value) {
  // The low word is read as signed, so -1 asks for the default. TTDT_AUTOMATIC with 1000 gives an
  // initial delay of 1000, a pop after 10000 and a reshow of 200.
  int ms = static_cast<SHORT>(LOWORD(value));
  switch (which) {
    case TTDT_AUTOMATIC:
      t.initial = ms < 0 ? 500 : ms;
      t.autoPop = t.initial * 10;
      t.reshow = t.initial / 5;
      break;
    case TTDT_INITIAL: t.initial = ms < 0 ? 500 : ms; break;
    case TTDT_AUTOPOP: t.autoPop = ms < 0 ? 5000 : ms; break;
    case TTDT_RESHOW: t.reshow = ms < 0 ? 100 : ms; break;
    default: break;
  }
}

LRESULT ToolMessage(HWND hwnd, ToolTip& t, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the tool messages carry a TOOLINFO.
  bool toolMessage = message == TTM_ADDTOOL || message == TTM_DELTOOL || message == TTM_NEWTOOLRECT ||
                     message == TTM_GETTOOLINFO || message == TTM_SETTOOLINFO || message == TTM_UPDATETIPTEXT ||
                     message == TTM_GETTEXT || message == TTM_GETCURRENTTOOL;
  auto* ti = toolMessage ? reinterpret_cast<TOOLINFO*>(lParam) : nullptr;
  int at = ti && message != TTM_GETCURRENTTOOL ? Find(t, ti->hwnd, ti->uId) : -1;
  switch (message) {
    case TTM_ACTIVATE:
      t.active = wParam != 0;
      if (!t.active) {
        KillTimer(hwnd, kShowTimer);
        Hide(hwnd, t);
      }
      return 0;
    case TTM_ADDTOOL:
      if (!ti) return FALSE;
      // Adding a pair that exists updates it in place and keeps its index, so hot stays right. The
      // toolbar relies on this to refresh its rectangles.
      if (at >= 0) t.tools[static_cast<size_t>(at)] = MakeTool(*ti);
      else t.tools.push_back(MakeTool(*ti));
      WatchTool(hwnd, MakeTool(*ti));
      return TRUE;
    case TTM_DELTOOL:
      if (at < 0) return 0;
      // Hiding comes before the erase because Hide reads the hot tool. When an earlier entry goes,
      // the later ones move down: with hot at 4, deleting index 2 makes it 3.
      if (t.hot == at) {
        KillTimer(hwnd, kShowTimer);
        Hide(hwnd, t);
        t.hot = -1;
      } else if (t.hot > at) {
        --t.hot;
      }
      UnwatchTool(hwnd, t, t.tools[static_cast<size_t>(at)]);
      t.tools.erase(t.tools.begin() + at);
      return 0;
    case TTM_NEWTOOLRECT:
      if (at >= 0) t.tools[static_cast<size_t>(at)].rect = ti->rect;
      return 0;
    case TTM_GETTOOLINFO:
      if (at < 0) return FALSE;
      FillInfo(t.tools[static_cast<size_t>(at)], *ti);
      return TRUE;
    case TTM_SETTOOLINFO:
      if (at >= 0) t.tools[static_cast<size_t>(at)] = MakeTool(*ti);
      return 0;
    case TTM_UPDATETIPTEXT:
      if (at >= 0) SetSource(t.tools[static_cast<size_t>(at)], *ti);
      if (at >= 0 && at == t.hot && t.shown) Show(hwnd, t);
      return 0;
    case TTM_GETTEXT:
      if (at >= 0 && ti->lpszText) CopyBounded(ToolText(hwnd, t.tools[static_cast<size_t>(at)]), ti->lpszText, kTextMax);
      return 0;
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(t.tools.size());
    case TTM_GETCURRENTTOOL:
      if (t.hot < 0 || !t.shown) return FALSE;
      if (ti) FillInfo(t.tools[static_cast<size_t>(t.hot)], *ti);
      return TRUE;
    case TTM_HITTEST: {
      auto* hit = reinterpret_cast<TTHITTESTINFO*>(lParam);
      if (!hit) return FALSE;
      int i = ToolAt(t, hit->hwnd, hit->pt);
      if (i < 0) return FALSE;
      FillInfo(t.tools[static_cast<size_t>(i)], hit->ti);
      return TRUE;
    }
    case TTM_RELAYEVENT:
      if (lParam) Relay(hwnd, t, *reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_SETDELAYTIME: SetDelay(t, wParam, lParam); return 0;
    case TTM_GETDELAYTIME:
      return wParam == TTDT_AUTOPOP ? t.autoPop : wParam == TTDT_RESHOW ? t.reshow : t.initial;
    case TTM_SETMAXTIPWIDTH: {
      int old = t.maxWidth;
      t.maxWidth = static_cast<int>(lParam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH: return t.maxWidth;
    case TTM_POP:
      KillTimer(hwnd, kShowTimer);
      Hide(hwnd, t);
      return 0;
    case TTM_UPDATE:
      if (t.shown) Show(hwnd, t);
      return 0;
    default: return 0;
  }
}

void Paint(HWND hwnd, const ToolTip& t) {
  ControlPaint paint(hwnd, t.font);
  HDC dc = paint.dc();
  RECT c = paint.client();
  FillRect(dc, &c, GetSysColorBrush(COLOR_INFOBK));
  FrameRect(dc, &c, GetSysColorBrush(COLOR_INFOTEXT));
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  RECT text{c.left + 4, c.top + 2, c.right - 4, c.bottom - 2};
  DrawText(dc, t.shownText.c_str(), -1, &text, DT_NOPREFIX | (t.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
}

LRESULT Handle(HWND hwnd, ToolTip& t, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= TTM_ACTIVATE && message <= TTM_UPDATE) return ToolMessage(hwnd, t, message, wParam, lParam);
  switch (message) {
    // Lets the mouse through to the window under the tip, which would otherwise take the pointer
    // from the tool it describes.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_TIMER: Timer(hwnd, t, wParam); return 0;
    case WM_PAINT: Paint(hwnd, t); return 0;
    case WM_DESTROY:
      // UnwatchTool's check for other tools isn't needed, because the whole tooltip goes; a second
      // tool on the same window just repeats a removal that finds nothing.
      for (const Tool& tool : t.tools)
        if (tool.flags & TTF_SUBCLASS) Unwatch(ToolWindow(tool), hwnd);
      return 0;
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterToolTips() { RegisterControlClass(TOOLTIPS_CLASS, ControlProc<ToolTip, Handle>, COLOR_INFOBK); }

ToolTipInfo ToolTipState(HWND toolTip) {
  ToolTipInfo info;
  ToolTip* t = TableOf<ToolTip>().Find(toolTip);
  if (!t) return info;
  info.active = t->active;
  info.shown = t->shown;
  info.tools = static_cast<int>(t->tools.size());
  if (t->hot >= 0) {
    const Tool& tool = t->tools[static_cast<size_t>(t->hot)];
    info.toolWindow = (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd;
    info.toolId = tool.id;
  }
  // Hide leaves shownText as it was, so the text is reported just while the tip is up.
  if (t->shown) info.text = t->shownText;
  return info;
}

}  // namespace platform::ctl
