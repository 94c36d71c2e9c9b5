#pragma once
// The toolbar of ours: a row of buttons with pictures from bitmap strips or
// an image list, push, check and check-group buttons, separators, optional
// texts under the pictures, and tooltips. A click on a button is a
// WM_COMMAND (id, BN_CLICKED) to the owner (the parent, or the window of
// TB_SETPARENT); with TBSTYLE_TOOLTIPS the tooltips ask the owner for their
// texts with TTN_NEEDTEXT, the tool's id being the button's command.
//
// Buttons are named by command id (TB_ENABLEBUTTON, TB_SETSTATE, TB_GETRECT,
// ...) or by index (TB_GETBUTTON, TB_GETITEMRECT, TB_DELETEBUTTON); an
// unknown id or index answers -1 or FALSE and changes nothing.
// TB_GETBUTTONTEXT copies without a size, as in Win32: a null buffer asks
// for the length first (the class library's form is bounded).
#include <string>
#include <vector>

#include "platform/ctl/WinCommonControls.h"
#include "platform/gdi/WinImages.h"

#define TOOLBARCLASSNAME "ToolbarWindow32"

// The styles that the common controls share.
#define CCS_TOP 0x0001
#define CCS_NOMOVEY 0x0002
#define CCS_BOTTOM 0x0003
#define CCS_NORESIZE 0x0004
#define CCS_NOPARENTALIGN 0x0008
#define CCS_ADJUSTABLE 0x0020
#define CCS_NODIVIDER 0x0040

// Button styles (fsStyle) and toolbar styles.
#define TBSTYLE_BUTTON 0x00
#define TBSTYLE_SEP 0x01
#define TBSTYLE_CHECK 0x02
#define TBSTYLE_GROUP 0x04
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)
#define TBSTYLE_AUTOSIZE 0x10
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000

// Button states (fsState).
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTATE_WRAP 0x20

struct TBBUTTON {
  int iBitmap;  // the picture; for a separator its width (0: the default)
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[6];
  DWORD_PTR dwData;
  INT_PTR iString;  // an index of TB_ADDSTRING's texts, or a text, or -1
};
typedef TBBUTTON* LPTBBUTTON;
typedef const TBBUTTON* LPCTBBUTTON;

// TB_ADDBITMAP: a bitmap resource (hInst and its id) or, with a null
// hInst, a bitmap handle in nID; the bitmap is cut into pictures of the
// bitmap size, its light grey (192, 192, 192) drawn as the button face.
struct TBADDBITMAP {
  HINSTANCE hInst;
  UINT_PTR nID;
};
typedef TBADDBITMAP* LPTBADDBITMAP;

#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_PRESSBUTTON (WM_USER + 3)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_INDETERMINATE (WM_USER + 5)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ISBUTTONPRESSED (WM_USER + 11)
#define TB_ISBUTTONHIDDEN (WM_USER + 12)
#define TB_ISBUTTONINDETERMINATE (WM_USER + 13)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_ADDBITMAP (WM_USER + 19)
#define TB_ADDBUTTONS (WM_USER + 20)
#define TB_INSERTBUTTON (WM_USER + 21)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_ADDSTRING (WM_USER + 28)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_GETTOOLTIPS (WM_USER + 35)
#define TB_SETTOOLTIPS (WM_USER + 36)
#define TB_SETPARENT (WM_USER + 37)
#define TB_GETROWS (WM_USER + 40)
#define TB_SETCMDID (WM_USER + 42)
#define TB_CHANGEBITMAP (WM_USER + 43)
#define TB_GETBITMAP (WM_USER + 44)
#define TB_GETBUTTONTEXT (WM_USER + 45)
#define TB_SETINDENT (WM_USER + 47)
#define TB_SETIMAGELIST (WM_USER + 48)
#define TB_GETIMAGELIST (WM_USER + 49)
#define TB_GETRECT (WM_USER + 51)
#define TB_SETSTYLE (WM_USER + 56)
#define TB_GETSTYLE (WM_USER + 57)
#define TB_GETBUTTONSIZE (WM_USER + 58)
#define TB_HITTEST (WM_USER + 69)
#define TB_GETHOTITEM (WM_USER + 71)
#define TB_SETHOTITEM (WM_USER + 72)

namespace platform::ctl {

// What a test sees of a toolbar.
struct ToolbarButtonInfo {
  int id = 0;
  int image = 0;
  BYTE state = 0;
  BYTE style = 0;
  std::string text;
  RECT rect{};  // in the toolbar's client coordinates; empty when hidden
};
struct ToolbarInfo {
  std::vector<ToolbarButtonInfo> buttons;
  int pressed = -1;  // the button held down by the mouse
  int hot = -1;      // the button under the pointer (flat toolbars)
  int rows = 0;
  HWND toolTips = nullptr;
  HWND owner = nullptr;
  int images = 0;  // pictures in the toolbar's own list
};
ToolbarInfo ToolbarState(HWND toolbar);

}  // namespace platform::ctl
