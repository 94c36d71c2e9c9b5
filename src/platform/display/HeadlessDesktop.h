#pragma once
// The headless desktop: a virtual screen and the virtual clock, with input
// that goes through the real routing (InputRouting), for tests of windows.
// One per process at a time.
//
// Modal loops (the move and size loop, dialogs) run the one pump and take
// their input from a script queued beforehand (Drag, or Script). A modal
// loop that would wait with no script left ends at once and is counted as
// an unexpected modal, so a test never hangs.
#include <functional>
#include <string>
#include <vector>

#include "platform/display/InputRouting.h"
#include "platform/display/ScreenSaver.h"
#include "platform/wm/WinScroll.h"

namespace platform {

class HeadlessDesktop {
 public:
  explicit HeadlessDesktop(int width = 1024, int height = 768);
  HeadlessDesktop(const HeadlessDesktop&) = delete;
  HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

  int Pump() { return input_.Pump(); }
  // Moves the virtual clock on by ms, one millisecond at a time, pumping
  // after each step, so timers fire in due order.
  void Advance(DWORD ms);

  // Input, in screen coordinates (InputRouting).
  void Move(POINT at) { input_.Move(at); }
  void Press(POINT at, MouseButton button = MouseButton::Left) { input_.Press(at, button); }
  void Release(POINT at, MouseButton button = MouseButton::Left) { input_.Release(at, button); }
  void Click(POINT at, MouseButton button = MouseButton::Left) { input_.Click(at, button); }
  // The second click comes 50 ms after the first.
  void DoubleClick(POINT at) { input_.DoubleClick(at); }
  void Wheel(POINT at, int notches, bool horizontal = false) { input_.Wheel(at, notches, horizontal); }
  void Key(UINT vk, std::vector<UINT> modifiers = {}) { input_.Key(vk, std::move(modifiers)); }
  void Type(const std::string& utf8) { input_.Type(utf8); }
  void Drag(POINT from, POINT to, int steps = 4) { input_.Drag(from, to, steps); }
  void Script(std::function<void()> step) { input_.Script(std::move(step)); }
  int UnexpectedModals() const { return unexpectedModals_; }
  // Starts or stops the screen saver (OpenDesktop of "Screen-saver").
  void ScreenSaver(bool running) { SetScreenSaverRunning(running); }
  void OnModal(UINT templateId, std::function<void(HWND dialog)> handler) {
    input_.OnModal(templateId, std::move(handler));
  }
  void AnswerMenu(UINT command) { input_.AnswerMenu(command); }
  const MenuSnapshot& LastMenu() const { return LastMenuShown(); }

  // Inspectors.
  std::string WindowTree() const { return input_.WindowTree(); }
  ControlInfo Control(HWND parent, int id) const { return input_.Control(parent, id); }
  std::vector<gdi::PaintEntry> LastPaint(HWND hwnd) const { return platform::LastPaint(hwnd); }
  COLORREF Pixel(int x, int y) const { return input_.Pixel(x, y); }
  bool Snapshot(const std::string& path) const { return input_.Snapshot(path); }
  bool Snapshot(HWND hwnd, const std::string& path) const { return input_.Snapshot(hwnd, path); }

 private:
  static bool WaitInput(void* self);

  InputRouting input_;
  int unexpectedModals_ = 0;
};

}  // namespace platform
