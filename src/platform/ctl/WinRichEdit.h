#pragma once
// The rich edit control, the subset the chat and message panes use
// ("RichEdit20A", also "RICHEDIT"): text in runs of character formats
// (colour, bold, italic, underline, strikeout, size, face), the format of
// the selection and of what is typed next, appending at the end, read-only
// panes, word-wrapped lines scrolled by line, the background colour, the
// size the text needs (EN_REQUESTRESIZE), and cut/copy/paste of plain text.
//
// Positions are byte offsets into the UTF-8 text, moved back to a
// character's start; a paragraph break is one "\r" inside ("\r\n" and "\n"
// given are taken as one break), and WM_GETTEXT gives "\r\n" for it.
#include <string>
#include <vector>

#include "platform/ctl/WinControls.h"
#include "platform/ctl/WinNotify.h"

#define RICHEDIT_CLASS "RichEdit20A"
#define RICHEDIT_CLASS10A "RICHEDIT"

#define LF_FACESIZE_RICH 32
struct CHARFORMAT {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;  // twips
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[LF_FACESIZE_RICH];
};
typedef CHARFORMAT CHARFORMATA;

#define CFM_BOLD 0x00000001
#define CFM_ITALIC 0x00000002
#define CFM_UNDERLINE 0x00000004
#define CFM_STRIKEOUT 0x00000008
#define CFM_PROTECTED 0x00000010
#define CFM_OFFSET 0x10000000
#define CFM_CHARSET 0x08000000
#define CFM_FACE 0x20000000
#define CFM_COLOR 0x40000000
#define CFM_SIZE 0x80000000
#define CFM_EFFECTS (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_STRIKEOUT | CFM_PROTECTED)
#define CFE_BOLD 0x0001
#define CFE_ITALIC 0x0002
#define CFE_UNDERLINE 0x0004
#define CFE_STRIKEOUT 0x0008
#define CFE_PROTECTED 0x0010
#define CFE_AUTOCOLOR 0x40000000

#define SCF_DEFAULT 0x0000
#define SCF_SELECTION 0x0001
#define SCF_WORD 0x0002
#define SCF_ALL 0x0004

struct CHARRANGE {
  LONG cpMin;
  LONG cpMax;
};

struct TEXTRANGE {
  CHARRANGE chrg;
  LPSTR lpstrText;  // room for the range and a terminator
};

struct REQRESIZE {
  NMHDR nmhdr;
  RECT rc;
};

struct SELCHANGE {
  NMHDR nmhdr;
  CHARRANGE chrg;
  WORD seltyp;
};

#define ECOOP_SET 0x0001
#define ECOOP_OR 0x0002
#define ECOOP_AND 0x0003
#define ECOOP_XOR 0x0004
// A rich edit style: the vertical bar stays, greyed, while the text fits.
#define ES_DISABLENOSCROLL 0x00002000L
#define ECO_AUTOWORDSELECTION 0x00000001
#define ECO_AUTOVSCROLL 0x00000040
#define ECO_AUTOHSCROLL 0x00000080
#define ECO_NOHIDESEL 0x00000100
#define ECO_READONLY 0x00000800
#define ECO_WANTRETURN 0x00001000
#define ECO_SAVESEL 0x00008000
#define ECO_SELECTIONBAR 0x01000000

#define ENM_NONE 0x00000000
#define ENM_CHANGE 0x00000001
#define ENM_UPDATE 0x00000002
#define ENM_SCROLL 0x00000004
#define ENM_KEYEVENTS 0x00010000
#define ENM_MOUSEEVENTS 0x00020000
#define ENM_REQUESTRESIZE 0x00040000
#define ENM_SELCHANGE 0x00080000

#define EN_MSGFILTER 0x0700
#define EN_REQUESTRESIZE 0x0701
#define EN_SELCHANGE 0x0702

#define SEL_EMPTY 0x0000
#define SEL_TEXT 0x0001

// EM_POSFROMCHAR (WinControls.h) to a rich edit: wParam is the POINT to fill
// with the client position of the character at lParam (its left edge, the
// top of its line), where the plain edit answers the position packed.
#define EM_CANPASTE (WM_USER + 50)
#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXLINEFROMCHAR (WM_USER + 54)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_GETCHARFORMAT (WM_USER + 58)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_GETSELTEXT (WM_USER + 62)
#define EM_HIDESELECTION (WM_USER + 63)
#define EM_REQUESTRESIZE (WM_USER + 65)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_GETTEXTRANGE (WM_USER + 75)
#define EM_SETOPTIONS (WM_USER + 77)
#define EM_GETOPTIONS (WM_USER + 78)

namespace platform::ctl {

void RegisterRichEdit();

// A run of text in one format, as a test sees it.
struct RichRun {
  std::string text;
  DWORD effects = 0;  // CFE_*
  COLORREF color = 0;
  LONG height = 0;    // twips
  std::string face;
};
struct RichEditInfo {
  std::string text;  // breaks as "\r"
  std::vector<RichRun> runs;
  int selStart = 0, selEnd = 0;
  int firstLine = 0, lineCount = 0;
  bool readOnly = false;
  COLORREF background = 0;
};
RichEditInfo RichEditState(HWND richEdit);
// How many times the rich edits have measured text (extents and metrics)
// while laying out, since the program started.
size_t RichEditMeasurements();

}  // namespace platform::ctl
