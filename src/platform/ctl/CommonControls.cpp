// What the common controls share: their registration and WM_NOTIFY.
#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinCommonControls.h"

void InitCommonControls() { platform::ctl::RegisterControls(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  platform::ctl::RegisterControls();
  return TRUE;
}

namespace platform::ctl {

LRESULT SendNotify(HWND control, UINT code, NMHDR* header) {
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  HWND parent = GetParent(control);
  return parent ? SendMessage(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

}  // namespace platform::ctl
