// What the common controls share: their registration.
#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinCommonControls.h"

void InitCommonControls() { platform::ctl::RegisterControls(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  platform::ctl::RegisterControls();
  return TRUE;
}
