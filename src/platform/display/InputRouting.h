#pragma once
// Input for the desktop's windows through the real routing (hit testing,
// capture, focus), the answers to modal dialogs and popup menus, and the
// inspectors of windows and the screen. It owns no clock: the headless
// desktop runs it on the virtual clock, a driven process on the real one.
//
// Modal loops (the move and size loop, dialogs) run the one pump and take
// their input from a script queued beforehand (Drag, or Script); the owner's
// wait for input (Install) runs the script's next step first.
#include <functional>
#include <string>
#include <vector>

#include "platform/dlg/WinDialogs.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/menu/WinMenus.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinScroll.h"
#include "platform/wm/WinWindowManager.h"

namespace platform {

struct ControlInfo {
  HWND hwnd = nullptr;
  int id = 0;
  std::string className;
  std::string text;
  RECT rect{};  // in the parent's client coordinates
  bool visible = false;
  bool enabled = false;
};

class InputRouting {
 public:
  // betweenClicks runs between the two clicks of a double click (the
  // virtual clock moves on there; the real one needs nothing).
  explicit InputRouting(std::function<void()> betweenClicks = nullptr);
  ~InputRouting();
  InputRouting(const InputRouting&) = delete;
  InputRouting& operator=(const InputRouting&) = delete;

  // Installs the display's wait for input and the modal and menu hooks of
  // this object (removed again by the destructor).
  void Install(bool (*waitInput)(void* context), void* context);

  // Serves the calling thread's queue until it is idle (paints included);
  // answers the number of messages handled.
  int Pump();

  // Input, in screen coordinates; each pumps afterwards. A SetCursorPos
  // made meanwhile moves the pointer there, as a mouse move.
  void Move(POINT at);
  void Press(POINT at, MouseButton button = MouseButton::Left);
  void Release(POINT at, MouseButton button = MouseButton::Left);
  void Click(POINT at, MouseButton button = MouseButton::Left);
  void DoubleClick(POINT at);
  // A click (twice: a double click) whose release and second click are
  // queued behind the press, as a desktop's input queue holds them: a
  // modal loop that the press starts (the detection of a drag, which ends
  // at the button-up) takes them as it waits, and the second press then
  // still comes as a double click.
  void QueuedClick(POINT at, MouseButton button, bool twice);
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
  // Runs the script's next step: false when none is left.
  bool RunScriptStep();

  // Drives modal dialogs: when the loop of a dialog made from the template
  // begins (0: message boxes and other dialogs made in memory), the
  // handler runs with the dialog; it may press keys, click or end it.
  void OnModal(UINT templateId, std::function<void(HWND dialog)> handler);
  // Told of every modal dialog's loop as it begins, before its handler.
  void WatchModals(std::function<void(HWND dialog, UINT templateId)> watcher) { modalWatcher_ = std::move(watcher); }
  // Answers the next TrackPopupMenu with a command (0: nothing chosen)
  // once its menu is measured, without running its loop.
  void AnswerMenu(UINT command) { menuAnswers_.push_back(command); }

  // Inspectors.
  std::string WindowTree() const;
  ControlInfo Control(HWND parent, int id) const;
  // Every child of parent, in z order.
  std::vector<ControlInfo> Controls(HWND parent) const;
  COLORREF Pixel(int x, int y) const;
  // PNG of the screen or of one window's rectangle.
  bool Snapshot(const std::string& path) const;
  bool Snapshot(HWND hwnd, const std::string& path) const;

 private:
  static void ModalStarted(HWND dialog, UINT templateId, void* self);
  static bool MenuTracked(const MenuSnapshot& menu, UINT* command, void* self);
  void Route(std::function<void()> input);
  // Presses with the steps that follow queued for a modal loop the press
  // starts; what no loop took runs afterwards, each step pumped.
  void PressThen(POINT at, MouseButton button, std::vector<std::function<void()>> rest);

  std::function<void()> betweenClicks_;
  std::function<void(HWND, UINT)> modalWatcher_;
  std::vector<std::function<void()>> script_;
  std::vector<std::pair<UINT, std::function<void(HWND)>>> modalHandlers_;
  std::vector<UINT> menuAnswers_;
  size_t next_ = 0;
  bool installed_ = false;
};

}  // namespace platform
