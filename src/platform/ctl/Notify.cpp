// WM_NOTIFY as our controls send it.
#include "platform/ctl/WinNotify.h"
#include "platform/dlg/WinDialogs.h"

namespace platform::ctl {

LRESULT SendNotifyTo(HWND to, HWND control, UINT code, NMHDR* header) {
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  if (!to) return 0;
  return SendMessage(to, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT SendNotify(HWND control, UINT code, NMHDR* header) {
  return SendNotifyTo(GetParent(control), control, code, header);
}

}  // namespace platform::ctl
