#pragma once
// Messages of the directory windows (the account block, directory part).
#include "platform/kernel/WinTypes.h"

enum : UINT {
  // From the directory search window in list-add mode to the security list
  // page that opened it: wParam the found record (still the window's),
  // lParam the address of the window's sub-dialog slot.
  WM_IGNORE_LIST_ADD_FOUND = WM_USER + 0x12C0,
  WM_INVISIBLE_LIST_ADD_FOUND = WM_USER + 0x12C1,
  WM_VISIBLE_LIST_ADD_FOUND = WM_USER + 0x12C2,
};
