#pragma once
// The dialog manager's keyboard, shared by the dialog procedure: moving the
// focus as the dialog's keys do, and the default button's emphasis.
#include "platform/wm/WinPaint.h"

namespace platform::dlg {

// Gives the focus to a control of the dialog as Tab does: an edit
// (DLGC_HASSETSEL) has its whole text selected, and the default emphasis
// follows.
void SetDialogFocus(HWND dialog, HWND control);
// A focused push button is drawn as the default one; with the focus on any
// other control the dialog's default button (DM_GETDEFID) is.
void ShowDefaultFor(HWND dialog, HWND focus);

}  // namespace platform::dlg
