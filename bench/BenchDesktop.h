#pragma once
// The headless desktop of a controls benchmark: made once per program, with
// the standard controls and the class of the window that holds them.
#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/kernel/WinMessages.h"

namespace bench {

inline platform::HeadlessDesktop& ControlsDesktop(const char* parentClass, WNDPROC parentProc) {
  static auto* desktop = [&] {
    auto* made = new platform::HeadlessDesktop();
    platform::ctl::RegisterControls();
    WNDCLASS wc{};
    wc.lpfnWndProc = parentProc;
    wc.lpszClassName = parentClass;
    RegisterClass(&wc);
    return made;
  }();
  return *desktop;
}

}  // namespace bench
