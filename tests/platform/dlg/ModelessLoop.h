#pragma once
// A modeless dialog's loop as an application runs it, until the queue is
// empty: the dialog's messages go through IsDialogMessage first.
#include "platform/dlg/WinDialogs.h"

inline void ServeModeless(HWND dialog) {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessage(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
}
