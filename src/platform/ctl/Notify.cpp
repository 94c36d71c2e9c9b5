// WM_NOTIFY as our controls send it.
#include <cstring>

#include "platform/ctl/WinControls.h"
#include "platform/ctl/WinNotify.h"
#include "platform/dlg/WinDialogs.h"

namespace platform::ctl {

LRESULT SendNotifyTo(HWND to, HWND control, UINT code, NMHDR* header) {
  // Set even when there is no window to send to, so the caller finds a complete header.
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  if (!to) return 0;
  return SendMessage(to, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT SendNotify(HWND control, UINT code, NMHDR* header) {
  return SendNotifyTo(GetParent(control), control, code, header);
}

std::string NotifiedText(LPCSTR answer, LPCSTR buffer, size_t bufferSize) {
  constexpr size_t kForeignTextMax = 4096;
  if (!answer || answer == reinterpret_cast<LPCSTR>(static_cast<INT_PTR>(-1))) return {};
  // The caller's own buffer may come back full and unterminated, so its size bounds the scan; a
  // pointer elsewhere is read up to 4096 bytes. Either bound can cut a UTF-8 character in two,
  // hence the trim below.
  size_t limit = answer == buffer ? bufferSize : kForeignTextMax;
  std::string out(answer, strnlen(answer, limit));
  out.resize(Utf8Complete(out));
  return out;
}

}  // namespace platform::ctl
