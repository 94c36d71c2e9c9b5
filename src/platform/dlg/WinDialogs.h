#pragma once
// The dialog manager: dialogs made from the compiled templates by id, in
// dialog units (4 per average character width across, 8 per character
// height down, of the dialog's font), modal and modeless, with the keyboard
// rules of IsDialogMessage: Tab and Shift+Tab through the WS_TABSTOP
// controls in z-order (into and out of child pages with
// WS_EX_CONTROLPARENT or DS_CONTROL), the arrows through a group (WS_GROUP),
// Enter to the focused push button or the default button (IDOK when there
// is none), Esc to IDCANCEL, access keys ("&Save", Alt+S, or S alone where
// the focus control takes no characters) to labels and buttons, each
// control asked first through WM_GETDLGCODE. Tab into an edit selects its
// text; the default emphasis follows the focused push button.
//
// A modal dialog runs the one pump in a loop of its own; loops nest, and
// EndDialog ends the loop of the dialog it names. A loop that has nothing
// left to wait for (a headless test without a script for it) ends the
// dialog with -1.
#include "platform/res/ResourceTables.h"
#include "platform/wm/WinPaint.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B
#define WM_NEXTDLGCTL 0x0028

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L
#define DS_CONTROL 0x0400L  // a child page: its controls join the parent dialog's tab order
#define DS_CENTER 0x0800L

#define BN_CLICKED 0
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L
#define BS_CHECKBOX 0x2L
#define BS_AUTOCHECKBOX 0x3L
#define BS_RADIOBUTTON 0x4L
#define BS_GROUPBOX 0x7L
#define BS_AUTORADIOBUTTON 0x9L
#define BS_TYPEMASK 0xFL

#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE instance, const platform::res::DialogTemplate* dialog, HWND parent,
                               DLGPROC proc, LPARAM param);
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBox(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc);
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const platform::res::DialogTemplate* dialog, HWND parent,
                               DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled control of the control's group,
// wrapping round within it.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();

namespace platform {

// Called when a modal dialog's loop begins, with the template id the
// dialog came from (0 for one made in memory); tests drive dialogs so.
using ModalStartHook = void (*)(HWND dialog, UINT templateId, void* context);
void SetModalStartHook(ModalStartHook hook, void* context);
// Asked first for every message a modal loop of the dialog manager takes;
// true: the message was used (the class library's PreTranslateMessage).
using PreTranslateHook = bool (*)(MSG* msg);
void SetPreTranslateHook(PreTranslateHook hook);
bool PreTranslateDialogMessage(MSG* msg);
// The template id of a dialog window, or 0.
UINT DialogTemplateId(HWND dialog);

}  // namespace platform
