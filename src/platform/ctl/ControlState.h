#pragma once
// What the controls share: a table of per-window state, the parent
// notification, and the text helpers.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ctl/WinControls.h"
#include "platform/gdi/WinText.h"
#include "platform/wm/WinWindowManager.h"

namespace platform::ctl {

// Per-window state of one control class. The table is locked only to find
// an entry; a control's state is then used by the window's own thread.
template <class State>
class StateTable {
 public:
  State* Create(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& slot = states_[hwnd];
    slot = std::make_unique<State>();
    return slot.get();
  }
  State* Find(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = states_.find(hwnd);
    return it == states_.end() ? nullptr : it->second.get();
  }
  void Erase(HWND hwnd) {
    std::unique_ptr<State> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = states_.find(hwnd);
    if (it == states_.end()) return;
    gone = std::move(it->second);
    states_.erase(it);
  }

 private:
  std::mutex mutex_;
  std::map<HWND, std::unique_ptr<State>> states_;
};

// What every control keeps: the font its parent gave it, and whether it
// has the focus.
struct ControlBase {
  HFONT font = nullptr;
  bool focused = false;
};

// The state table of one control class.
template <class State>
StateTable<State>& TableOf() {
  static auto* table = new StateTable<State>;  // outlives every thread's exit
  return *table;
}

// A control's window procedure over its state: the state is made at
// WM_NCCREATE and dropped at WM_NCDESTROY; WM_SETFONT and WM_GETFONT are
// answered here; Handle takes every other message and ends with
// DefWindowProc for those it leaves (it sees WM_SETFONT after the font is
// kept, to measure again; and WM_SETFOCUS and WM_KILLFOCUS after focused is
// set).
template <class State, LRESULT (*Handle)(HWND, State&, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  StateTable<State>& table = TableOf<State>();
  if (message == WM_NCCREATE) table.Create(hwnd);
  State* state = table.Find(hwnd);
  if (!state) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY: {
      LRESULT r = Handle(hwnd, *state, message, wParam, lParam);
      table.Erase(hwnd);
      return r;
    }
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      Handle(hwnd, *state, message, wParam, lParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      state->focused = message == WM_SETFOCUS;
      return Handle(hwnd, *state, message, wParam, lParam);
    default: return Handle(hwnd, *state, message, wParam, lParam);
  }
}

// BeginPaint and EndPaint with the control's font selected, the client
// rectangle at hand and the background mode transparent.
class ControlPaint {
 public:
  ControlPaint(HWND hwnd, HFONT font);
  ~ControlPaint();
  ControlPaint(const ControlPaint&) = delete;
  ControlPaint& operator=(const ControlPaint&) = delete;
  HDC dc() const { return dc_; }
  const RECT& client() const { return client_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
  HGDIOBJ oldFont_ = nullptr;
  RECT client_{};
};

// A window DC with a font selected, for measuring.
// Without a window it measures on a memory DC, which gives the screen's
// figures (they depend on the font alone) without drawing on the screen.
class MeasureDC {
 public:
  MeasureDC(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(Open(hwnd)) {
    if (font) old_ = SelectObject(dc_, reinterpret_cast<HGDIOBJ>(font));
  }
  ~MeasureDC() {
    if (old_) SelectObject(dc_, old_);
    if (hwnd_) ReleaseDC(hwnd_, dc_);
    else if (dc_) DeleteDC(dc_);
  }
  MeasureDC(const MeasureDC&) = delete;
  MeasureDC& operator=(const MeasureDC&) = delete;
  HDC dc() const { return dc_; }

 private:
  static HDC Open(HWND hwnd) {
    if (hwnd) return GetDC(hwnd);
    return WindowManagerStarted() ? CreateCompatibleDC(nullptr) : nullptr;
  }
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

DWORD WindowStyle(HWND hwnd);
// An icon (32 x 32) or a bitmap (its own size) at the area's top left or
// centred in it, moved dx pixels right and down.
void DrawImage(HDC dc, HANDLE image, UINT type, const RECT& area, bool centre, int dx);
// A small filled triangle pointing up, down, left or right, centred in r.
enum class Arrow { Up, Down, Left, Right };
void DrawArrow(HDC dc, const RECT& r, Arrow direction, int colorIndex);
// The metrics of the font, and the extent of a text in it, on the window's DC.
TEXTMETRIC FontMetrics(HWND hwnd, HFONT font);
SIZE TextExtent(HWND hwnd, HFONT font, const std::string& text);
// The window's own title, as DefWindowProc keeps it.
std::string OwnText(HWND hwnd);
// The brush the parent answers to a WM_CTLCOLOR* message about the
// control (it may set the DC's colours), or the system colour's brush.
HBRUSH ParentBrush(HWND hwnd, HDC dc, UINT message, int fallbackColor);

// Scrolling by rows (lines, items), as the lists and the edits do it.
// The first row a scroll request (WM_VSCROLL's wParam) asks for, from the
// first row now, page rows a page, last the highest first row; the thumb's
// position is read from the window's vertical bar, which is not cut to 16
// bits.
int ScrollRequest(HWND hwnd, WPARAM wParam, int first, int page, int last);
// After the view moved by dy pixels (up when negative): the client area's
// pixels move with it and only what they uncover is painted; all of it
// when the move is as long as the client area. Rows start top pixels down
// (under a header that stays).
void ScrollPixels(HWND hwnd, int dy, int top = 0);
// Messages after which a control's rows or its first shown row may have
// changed, so that its bar is brought in step (the edits' among them).
bool MayScroll(UINT message);
// Keeps the window's vertical bar in step with count rows, page of them
// shown from first; keep: greyed rather than taken away while all fit.
void SetRowsBar(HWND hwnd, int count, int page, int first, bool keep);

// WM_COMMAND with the control's id and the code to its parent.
void NotifyParent(HWND hwnd, int code);
// Case-insensitive comparison of ASCII letters; other bytes as they are.
int CompareNoCase(const std::string& a, const std::string& b);
bool HasPrefixNoCase(const std::string& text, const std::string& prefix);
using platform::EncodeUtf8;

// Where a row goes in a sorted list of count rows, by binary search with
// compare(i) < 0 meaning "before row i": a comparator that answers the same
// for every pair still gives one fixed order.
template <class Compare>
int SortedPosition(int count, Compare compare) {
  int lo = 0, hi = count;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (compare(mid) < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// The raw LB_GETTEXTLEN / CB_GETLBTEXTLEN and LB_GETTEXT / CB_GETLBTEXT
// answers of a row: its text, or its data for lists without texts. The
// raw copy has no size, as in Win32: the caller sizes the buffer by the
// length first (the bounded helpers do).
LRESULT RowTextLength(bool hasStrings, const std::string& text);
LRESULT CopyRowText(bool hasStrings, const std::string& text, ULONG_PTR data, LPARAM buffer);

// A row's text through the control's length and text messages, cut to the
// caller's buffer; -1 when the length message refuses the index.
int BoundedRowText(HWND hwnd, UINT lengthMessage, UINT textMessage, int index, char* buffer, int size);

// Registers a control class of ours (double clicks, the given background).
void RegisterControlClass(const char* name, WNDPROC proc, int backgroundColor);

void RegisterListBox();
void RegisterEdit();
void RegisterComboBox();
void RegisterButton();
void RegisterStatic();
void RegisterTabControl();
void RegisterToolTips();
void RegisterProgress();
void RegisterTrackbar();
void RegisterUpDown();
void RegisterToolbar();
void RegisterScrollBar();

}  // namespace platform::ctl
