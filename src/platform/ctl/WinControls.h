#pragma once
// The standard controls as window classes of ours: their messages, styles,
// notifications and owner-draw records, and inspectors for tests.
//
// Text copied out of a control by the helpers below (ControlText,
// ListBoxText) is always cut to the caller's buffer at a character boundary
// and terminated; the raw LB_GETTEXT has no size, so callers that do not
// know the length first (LB_GETTEXTLEN) should use the helpers.
#include <string>
#include <vector>

#include "platform/dlg/WinDialogs.h"
#include "platform/wm/WinOwnerDraw.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinScroll.h"

// Owner-draw and list messages sent to the parent.
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_COMPAREITEM 0x0039
#define WM_CTLCOLORLISTBOX 0x0134


struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  ULONG_PTR itemData1;
  UINT itemID2;
  ULONG_PTR itemData2;
  DWORD dwLocaleId;
};
typedef COMPAREITEMSTRUCT* LPCOMPAREITEMSTRUCT;

struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  ULONG_PTR itemData;
};
typedef DELETEITEMSTRUCT* LPDELETEITEMSTRUCT;


// List box styles.
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_NODATA 0x2000L
#define LBS_NOSEL 0x4000L
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

// List box messages and answers.
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_SELITEMRANGEEX 0x0183
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMRECT 0x0198
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_SELITEMRANGE 0x019B
#define LB_SETANCHORINDEX 0x019C
#define LB_GETANCHORINDEX 0x019D
#define LB_SETCARETINDEX 0x019E
#define LB_GETCARETINDEX 0x019F
#define LB_SETITEMHEIGHT 0x01A0
#define LB_GETITEMHEIGHT 0x01A1
#define LB_FINDSTRINGEXACT 0x01A2
#define LB_INITSTORAGE 0x01A8
#define LB_ITEMFROMPOINT 0x01A9
#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// The index under a screen point of a list box, or -1. With autoScroll, a
// point above or below the list scrolls it by one row (at most once per
// 200 ms of the platform clock) and answers -1.
int LBItemFromPt(HWND listBox, POINT screen, BOOL autoScroll);

namespace platform::ctl {

// Registers the control classes of ours (once per process); the dialog
// manager calls it before it makes a dialog's controls.
void RegisterControls();

// A window's text into buffer of size bytes: cut at a character boundary,
// always terminated (size > 0). Answers the bytes copied.
int ControlText(HWND hwnd, char* buffer, int size);
// A list box row's text so bounded; LB_ERR for an index out of range.
int ListBoxText(HWND listBox, int index, char* buffer, int size);
// A list box row's data (LB_GETITEMDATA) read without a message, for an
// owner that searches its own rows many times; LB_ERR out of range.
LRESULT ListBoxRowData(HWND listBox, int index);
// Where a row of data goes in a list box whose rows are in the order of
// before(a, b) (a sorts before b): after every row it does not sort before,
// found by one walk down the list's rows; LB_ERR without such a list box.
LRESULT ListBoxSortedRow(HWND listBox, ULONG_PTR data, bool (*before)(void* context, ULONG_PTR a, ULONG_PTR b),
                         void* context);
// The first row whose data matches (match(context, data) is true), read in
// the rows' order without a message a row; LB_ERR when none or no list box.
LRESULT ListBoxFirstRowOf(HWND listBox, bool (*match)(void* context, ULONG_PTR data), void* context);
// Copies text into buffer of size bytes, cut at a character boundary and
// terminated; answers the bytes copied (0 when size <= 0).
int CopyBounded(const std::string& text, char* buffer, int size);
// The longest prefix of text of at most limit bytes that ends on a
// character boundary.
size_t Utf8Prefix(const std::string& text, size_t limit);
// The length of text without a character cut off at its end.
size_t Utf8Complete(const std::string& text);

// What a test sees of a list box row.
struct ListRow {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
  int height = 0;
};
std::vector<ListRow> ListRows(HWND listBox);

}  // namespace platform::ctl

// Button styles, messages and notifications beyond the dialog manager's.
#define BS_3STATE 0x5L
#define BS_AUTO3STATE 0x6L
#define BS_USERBUTTON 0x8L
#define BS_OWNERDRAW 0xBL
#define BS_LEFTTEXT 0x20L
#define BS_RIGHTBUTTON BS_LEFTTEXT
#define BS_ICON 0x40L
#define BS_BITMAP 0x80L
#define BS_LEFT 0x100L
#define BS_RIGHT 0x200L
#define BS_CENTER 0x300L
#define BS_TOP 0x400L
#define BS_BOTTOM 0x800L
#define BS_VCENTER 0xC00L
#define BS_PUSHLIKE 0x1000L
#define BS_MULTILINE 0x2000L
#define BS_NOTIFY 0x4000L
#define BS_FLAT 0x8000L

#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_DBLCLK BN_DOUBLECLICKED
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORSCROLLBAR 0x0137

// Static styles, messages and notifications.
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_OWNERDRAW 0x0DL
#define SS_BITMAP 0x0EL
#define SS_ETCHEDHORZ 0x10L
#define SS_ETCHEDVERT 0x11L
#define SS_ETCHEDFRAME 0x12L
#define SS_TYPEMASK 0x1FL
#define SS_NOPREFIX 0x80L
#define SS_NOTIFY 0x100L
#define SS_CENTERIMAGE 0x200L
#define SS_SUNKEN 0x1000L
#define SS_ENDELLIPSIS 0x4000L
#define SS_PATHELLIPSIS 0x8000L
#define SS_WORDELLIPSIS 0xC000L
#define SS_ELLIPSISMASK 0xC000L

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define STN_CLICKED 0
#define STN_DBLCLK 1
#define STN_ENABLE 2
#define STN_DISABLE 3

namespace platform::ctl {

// What a test sees of a button.
struct ButtonInfo {
  UINT type = 0;  // BS_PUSHBUTTON ... BS_OWNERDRAW
  int check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool isDefault = false;
  std::string text;
};
ButtonInfo ButtonState(HWND button);

}  // namespace platform::ctl

// Edit control styles, messages and notifications. Positions are byte
// offsets into the UTF-8 text, always moved back to a character's start.
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SETRECTNP 0x00B4
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_LINEFROMCHAR 0x00C9
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5
#define EM_POSFROMCHAR 0x00D6
#define EM_CHARFROMPOS 0x00D7

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORSTATIC 0x0138

namespace platform::ctl {

// What a test sees of an edit control.
struct EditInfo {
  std::string text;
  int selStart = 0, selEnd = 0;
  int firstLine = 0;
  bool readOnly = false;
  bool focused = false;
};
EditInfo EditState(HWND edit);

}  // namespace platform::ctl

// Combo box styles, messages and notifications.
#ifndef VK_F4
#define VK_F4 0x73
#endif
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L

#define CB_GETEDITSEL 0x0140
#define CB_LIMITTEXT 0x0141
#define CB_SETEDITSEL 0x0142
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_GETDROPPEDSTATE 0x0157
#define CB_FINDSTRINGEXACT 0x0158
#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

namespace platform::ctl {

// A combo box entry's text, bounded as ListBoxText; CB_ERR out of range.
int ComboText(HWND combo, int index, char* buffer, int size);

// What a test sees of a combo box.
struct ComboInfo {
  std::vector<ListRow> entries;
  int current = -1;
  bool dropped = false;
  std::string text;  // the edit part, or the current entry
  HWND list = nullptr;  // the opened list's window
  int hot = -1;         // the entry it marks
};
ComboInfo ComboState(HWND combo);

}  // namespace platform::ctl
