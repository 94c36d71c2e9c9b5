#pragma once
// WM_NOTIFY: the header every common control's notification starts with,
// the codes all of them share, and the one way our controls send them.
#include <string>

#include "platform/kernel/WinMessages.h"

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
typedef NMHDR* LPNMHDR;

// Codes are negative numbers carried in the unsigned field.
#define NM_FIRST (0U - 0U)
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

namespace platform::ctl {

// Fills the header (the control, its id, the code) and sends WM_NOTIFY to
// the control's parent; answers the parent's answer (0 without a parent).
LRESULT SendNotify(HWND control, UINT code, NMHDR* header);
// The same to a given window (a control that reports for its own parent,
// as a list view does for its header).
LRESULT SendNotifyTo(HWND to, HWND control, UINT code, NMHDR* header);

// The text a parent answered a display-info request with: in the buffer
// it was given (read no further than bufferSize, terminated or not), or a
// text of its own (read no further than 4096 bytes); never cut inside a
// character. Null and LPSTR_TEXTCALLBACK give an empty text.
std::string NotifiedText(LPCSTR answer, LPCSTR buffer, size_t bufferSize);

}  // namespace platform::ctl
