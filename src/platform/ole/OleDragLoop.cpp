/*
 * Runs a drag as a modal loop on the calling thread and keeps the map from windows to the sites
 * that take drops. RunDragLoop holds the capture and takes messages from the queue itself:
 * BeforeDrag first tells a click from a drag, then a Loop object turns pointer, key and button
 * messages into enter, over, leave and drop calls on the sites found in the map. Loop remembers
 * the current target and its last answer between messages, and Drop acts on that answer. The map
 * is shared between threads under a mutex, while the count of running loops is per thread.
 */
#include <map>
#include <mutex>

#include "platform/ole/WinOle.h"
#include "platform/wm/WinWindowManager.h"

namespace platform {
namespace {

// The drag delay's timer on the captured window, far from the program's ids.
constexpr UINT_PTR kDelayTimer = 0x0D5A0D5Au;
constexpr UINT kDelayMs = 200;

// Guards Sites(). It is not recursive, so no site may be called while it is held: one that
// registers or revokes a window from its callback would deadlock.
std::mutex& SitesMutex() {
  static std::mutex m;
  return m;
}
// Allocated once and not destroyed, so a window torn down during static destruction can still
// revoke its target.
std::map<HWND, DropTargetSite*>& Sites() {
  static auto* sites = new std::map<HWND, DropTargetSite*>;
  return *sites;
}

thread_local int t_loops = 0;

// The lock ends with the lookup and the caller gets a bare pointer, so whoever registered the site
// must keep it alive while a drag may call it.
DropTargetSite* SiteOf(HWND window) {
  std::lock_guard<std::mutex> lock(SitesMutex());
  auto it = Sites().find(window);
  return it == Sites().end() ? nullptr : it->second;
}

bool OverDesktop(POINT screen) {
  HWND under = WindowFromPoint(screen);
  return !under || under == GetDesktopWindow();
}

// Climbs from the innermost window through its parents, so a control without a site of its own
// hands the drag to the nearest window around it that has one.
HWND TargetAt(POINT screen) {
  for (HWND w = WindowFromPoint(screen); w; w = GetParent(w))
    if (SiteOf(w)) return w;
  return nullptr;
}

// GetKeyState sets the high bit of its SHORT while a key is down, hence the tests for a negative
// value.
DWORD KeyState() {
  DWORD keys = 0;
  if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  return keys;
}

bool IsMouse(UINT m) { return m >= WM_MOUSEMOVE && m <= 0x020D; }

POINT Cursor() {
  POINT p{};
  GetCursorPos(&p);
  return p;
}

POINT ClientPoint(HWND window, POINT screen) {
  ScreenToClient(window, &screen);
  return screen;
}

class Loop {
 public:
  Loop(DragData* data, DROPEFFECT allowed, bool left) : data_(data), allowed_(allowed), left_(left) {}

  // The target under the pointer is told where the drag is.
  void Track() {
    POINT at = Cursor();
    HWND window = TargetAt(at);
    if (!window && OverDesktop(at)) {
      // Outside every window of ours the desktop takes files, where the
      // data has them to give.
      if (!desktop_) Leave();
      // Set after Leave, which clears it. Leave has also emptied target_, so the desktop and a
      // target are never current together.
      desktop_ = true;
      effect_ = data_->Offers(CF_HDROP) ? DROPEFFECT_COPY & allowed_ : DROPEFFECT_NONE;
      return;
    }
    if (desktop_) Leave();
    if (window != target_) {
      Leave();
      target_ = window;
      // The mask drops what the source does not allow: an answer of COPY|MOVE (3) under an
      // allowance of COPY (1) leaves 1, and an answer of MOVE (2) leaves 0, DROPEFFECT_NONE.
      if (DropTargetSite* site = target_ ? SiteOf(target_) : nullptr)
        effect_ = site->DragEnter(target_, data_, KeyState(), ClientPoint(target_, at)) & allowed_;
    } else if (DropTargetSite* site = target_ && IsWindow(target_) ? SiteOf(target_) : nullptr) {
      effect_ = site->DragOver(target_, data_, KeyState(), ClientPoint(target_, at)) & allowed_;
    }
  }

  // The site is told only if its window still exists and is still registered, since a dispatched
  // message may have ended either. The state is reset in any case, so a second call has no further
  // effect.
  void Leave() {
    if (DropTargetSite* site = target_ && IsWindow(target_) ? SiteOf(target_) : nullptr) site->DragLeave(target_);
    target_ = nullptr;
    desktop_ = false;
    effect_ = DROPEFFECT_NONE;
  }

  DROPEFFECT Drop() {
    if (desktop_) return DropOnDesktop();
    DropTargetSite* site = target_ && IsWindow(target_) ? SiteOf(target_) : nullptr;
    if (!site || effect_ == DROPEFFECT_NONE) {
      Leave();
      return DROPEFFECT_NONE;
    }
    // Copied out and target_ cleared before the call, as a target gets either Drop or DragLeave to
    // end its visit, not both. The effect is that of the last Track, while the point is read
    // afresh.
    DROPEFFECT effect = effect_;
    HWND window = target_;
    target_ = nullptr;
    return site->Drop(window, data_, effect, ClientPoint(window, Cursor())) ? effect : DROPEFFECT_NONE;
  }

  // The desktop asks for the files; a source may answer by doing something
  // of its own instead of giving them (and the drop then took nothing).
  DROPEFFECT DropOnDesktop() {
    // Taken before Leave, which resets effect_.
    DROPEFFECT effect = effect_;
    Leave();
    if (effect == DROPEFFECT_NONE) return DROPEFFECT_NONE;
    HGLOBAL files = data_->Render(CF_HDROP);
    if (!files) return DROPEFFECT_NONE;
    // Only the fact that a block was rendered counts; it belongs to the caller of Render and is
    // freed unread.
    GlobalFree(files);
    return effect;
  }

  bool ReleaseOfTheButton(UINT m) const { return m == (left_ ? WM_LBUTTONUP : WM_RBUTTONUP); }
  bool OtherPress(UINT m) const {
    return m == (left_ ? WM_RBUTTONDOWN : WM_LBUTTONDOWN) || m == WM_MBUTTONDOWN;
  }

 private:
  DragData* data_;
  DROPEFFECT allowed_;
  bool left_;
  HWND target_ = nullptr;
  bool desktop_ = false;  // over no window of the program
  DROPEFFECT effect_ = DROPEFFECT_NONE;
};

enum class Step { Wait, Drag, End };

// Before the drag: a release is a click, leaving the rectangle or the
// delay starts it.
Step BeforeDrag(const MSG& msg, const Loop& loop, const RECT& start, HWND capture) {
  if (loop.ReleaseOfTheButton(msg.message) || loop.OtherPress(msg.message)) return Step::End;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) return Step::End;
  if (msg.message == WM_MOUSEMOVE) {
    POINT p = Cursor();
    // Right and bottom are exclusive, so an empty rectangle from the caller holds no point and the
    // first mouse move starts the drag.
    bool inside = p.x >= start.left && p.x < start.right && p.y >= start.top && p.y < start.bottom;
    return inside ? Step::Wait : Step::Drag;
  }
  if (msg.message == WM_TIMER && msg.hwnd == capture && msg.wParam == kDelayTimer) return Step::Drag;
  return Step::Wait;
}

// These messages belong to the loop and are kept from the windows, which would otherwise act on
// the moves and the release as on ordinary mouse input.
bool Swallowed(const MSG& msg, HWND capture) {
  return IsMouse(msg.message) || (msg.message == WM_TIMER && msg.hwnd == capture && msg.wParam == kDelayTimer);
}

}  // namespace

bool RegisterDropTarget(HWND window, DropTargetSite* site) {
  if (!IsWindow(window) || !site) return false;
  std::lock_guard<std::mutex> lock(SitesMutex());
  // emplace leaves an existing entry alone: a second registration answers false and the first site
  // stays.
  return Sites().emplace(window, site).second;
}

void RevokeDropTarget(HWND window) {
  std::lock_guard<std::mutex> lock(SitesMutex());
  Sites().erase(window);
}

bool DragLoopRunning() { return t_loops > 0; }

DROPEFFECT RunDragLoop(DragData* data, DROPEFFECT allowed, const RECT* startRect) {
  // With both buttons down the left one counts as the dragging button.
  bool left = GetKeyState(VK_LBUTTON) < 0;
  if (!data || (!left && GetKeyState(VK_RBUTTON) >= 0)) return DROPEFFECT_NONE;  // no button: nothing to drag
  POINT at = Cursor();
  HWND capture = GetCapture();
  if (!capture) capture = WindowFromPoint(at);
  if (!capture) return DROPEFFECT_NONE;
  RECT start = startRect ? *startRect : RECT{0, 0, 0, 0};
  if (!startRect) {
    int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
    // With the pointer at x = 100 and cx = 4 this gives left 98 and right 103, so 98 to 102 still
    // count as a click.
    start = RECT{at.x - cx / 2, at.y - cy / 2, at.x + cx - cx / 2 + 1, at.y + cy - cy / 2 + 1};
  }
  // Raised only after the early returns, to balance the decrement at the end. It is a count
  // because a dispatched message may start another loop inside this one.
  ++t_loops;
  SetCapture(capture);
  SetTimer(capture, kDelayTimer, kDelayMs, nullptr);
  Loop loop(data, allowed, left);
  bool dragging = false;
  DROPEFFECT result = DROPEFFECT_NONE;
  for (bool done = false; !done;) {
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!ModalLoopStep(capture)) {
        loop.Leave();
        break;  // no more input will come
      }
      continue;
    }
    if (msg.message == WM_QUIT) {
      // PM_REMOVE took the quit out of the queue, so it is posted again with its exit code for the
      // message loop outside.
      PostQuitMessage(static_cast<int>(msg.wParam));
      loop.Leave();
      break;
    }
    if (!dragging) {
      Step step = BeforeDrag(msg, loop, start, capture);
      // No target has been entered yet, so there is none to leave, and result is still
      // DROPEFFECT_NONE.
      if (step == Step::End) break;
      if (step == Step::Drag) {
        dragging = true;
        KillTimer(capture, kDelayTimer);
        // Asks the target at once, because a drag started by the timer may see no mouse move
        // before the release.
        loop.Track();
      }
    } else if (loop.ReleaseOfTheButton(msg.message)) {
      result = loop.Drop();
      done = true;
    } else if (loop.OtherPress(msg.message) || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)) {
      loop.Leave();
      done = true;
    } else if (msg.message == WM_MOUSEMOVE ||
               ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) &&
                (msg.wParam == VK_CONTROL || msg.wParam == VK_SHIFT))) {
      // Ctrl and Shift reach the target in the key state, so pressing one can change its answer
      // while the pointer rests.
      loop.Track();
    }
    // Keys are withheld too, before the drag as well as during it; the rest, such as painting and
    // other timers, is served as usual.
    if (!Swallowed(msg, capture) && msg.message != WM_KEYDOWN && msg.message != WM_KEYUP) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  KillTimer(capture, kDelayTimer);
  // A dispatched message may have moved the capture to another window, which then keeps it.
  if (GetCapture() == capture) ReleaseCapture();
  --t_loops;
  return result;
}

}  // namespace platform
