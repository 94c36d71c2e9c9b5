#pragma once
// The headless desktop: a virtual screen and the virtual clock, with input
// that goes through the real routing (hit testing, capture, focus), for
// tests of windows. One per process at a time.
//
// Modal loops (the move and size loop, dialogs) run the one pump and take
// their input from a script queued beforehand (Drag, or Script). A modal
// loop that would wait with no script left ends at once and is counted as
// an unexpected modal, so a test never hangs.
#include <functional>
#include <string>
#include <vector>

#include "platform/display/ScreenSaver.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/menu/WinMenus.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinScroll.h"
#include "platform/wm/WinWindowManager.h"

namespace platform {

struct ControlInfo {
  HWND hwnd = nullptr;
  std::string className;
  std::string text;
  RECT rect{};  // in the parent's client coordinates
  bool visible = false;
  bool enabled = false;
};

class HeadlessDesktop {
 public:
  explicit HeadlessDesktop(int width = 1024, int height = 768);
  ~HeadlessDesktop();
  HeadlessDesktop(const HeadlessDesktop&) = delete;
  HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

  // Serves the calling thread's queue until it is idle (paints included);
  // answers the number of messages handled.
  int Pump();
  // Moves the virtual clock on by ms, one millisecond at a time, pumping
  // after each step, so timers fire in due order.
  void Advance(DWORD ms);

  // Input, in screen coordinates; each pumps afterwards. A SetCursorPos
  // made meanwhile moves the pointer there, as a mouse move.
  void Move(POINT at);
  void Press(POINT at, MouseButton button = MouseButton::Left);
  void Release(POINT at, MouseButton button = MouseButton::Left);
  void Click(POINT at, MouseButton button = MouseButton::Left);
  void DoubleClick(POINT at);
  // Wheel notches at a point (negative: towards the user, or to the left
  // sideways), as WM_MOUSEWHEEL or WM_MOUSEHWHEEL through the wheel's
  // routing: the focus window first, then up its parents.
  void Wheel(POINT at, int notches, bool horizontal = false);
  // A key with modifiers (VK_SHIFT, VK_CONTROL, VK_MENU held around it),
  // with the character it types for Enter, Tab, Esc, Backspace and Space,
  // and under Alt for letters and digits too (as WM_SYSCHAR).
  void Key(UINT vk, std::vector<UINT> modifiers = {});
  // Types a UTF-8 text, one WM_CHAR per character.
  void Type(const std::string& utf8);
  // Presses at from, then moves in steps to to and releases; the moves
  // and the release go to the modal loop that the press starts, if any.
  void Drag(POINT from, POINT to, int steps = 4);
  // A step for a modal loop to run when it waits for input.
  void Script(std::function<void()> step);
  int UnexpectedModals() const { return unexpectedModals_; }
  // Starts or stops the screen saver (OpenDesktop of "Screen-saver").
  void ScreenSaver(bool running) { SetScreenSaverRunning(running); }
  // Drives modal dialogs: when the loop of a dialog made from the template
  // begins (0: message boxes and other dialogs made in memory), the
  // handler runs with the dialog; it may press keys, click or end it.
  void OnModal(UINT templateId, std::function<void(HWND dialog)> handler);
  // Answers the next TrackPopupMenu with a command (0: nothing chosen)
  // once its menu is measured, without running its loop.
  void AnswerMenu(UINT command) { menuAnswers_.push_back(command); }
  const MenuSnapshot& LastMenu() const { return LastMenuShown(); }

  // Inspectors.
  std::string WindowTree() const;
  ControlInfo Control(HWND parent, int id) const;
  std::vector<gdi::PaintEntry> LastPaint(HWND hwnd) const { return platform::LastPaint(hwnd); }
  COLORREF Pixel(int x, int y) const;
  // PNG of the screen or of one window's rectangle.
  bool Snapshot(const std::string& path) const;
  bool Snapshot(HWND hwnd, const std::string& path) const;

 private:
  static bool WaitInput(void* self);
  static void ModalStarted(HWND dialog, UINT templateId, void* self);
  static bool MenuTracked(const MenuSnapshot& menu, UINT* command, void* self);
  void Route(std::function<void()> input);

  std::vector<std::function<void()>> script_;
  std::vector<std::pair<UINT, std::function<void(HWND)>>> modalHandlers_;
  std::vector<UINT> menuAnswers_;
  size_t next_ = 0;
  int unexpectedModals_ = 0;
};

}  // namespace platform
