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

#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "ui/BCSharedGdi.h"

namespace bench {

// The headless desktop of a windows benchmark: made once per program, with
// the shared fonts and brushes and a current owner (1001), whom the program
// deletes at its end.
inline platform::HeadlessDesktop& OwnerDesktop() {
  static auto* desktop = [] {
    auto* made = new platform::HeadlessDesktop();
    CreateSharedGdi();
    g_CurrentOwner = new BCOwner(1001);
    return made;
  }();
  return *desktop;
}

}  // namespace bench
