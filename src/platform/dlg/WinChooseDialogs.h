#pragma once
// The colour and font choosers as our own small dialogs. The colour: 48
// basic swatches (720-767), the caller's 16 custom colours (768-783, "Add
// to Custom Colors" 712 fills them in turn), the current colour (709) and
// red, green and blue edits (706, 707, 708). The font: the installed
// faces (1136), the chosen face's styles (1137), sizes in points (1138),
// bold (1042), italic (1043), underline (1041), strikeout (1040) and a
// sample drawn in the choice (1092).
#include "platform/dlg/WinDialogs.h"
#include "platform/gdi/WinGdi.h"

typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLOR {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
typedef CHOOSECOLOR* LPCHOOSECOLOR;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_ANYCOLOR 0x00000100
#define COLOR_RED 706
#define COLOR_GREEN 707
#define COLOR_BLUE 708

struct CHOOSEFONT {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LPLOGFONT lpLogFont;
  INT iPointSize;  // tenths of a point
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  WORD nFontType;
  INT nSizeMin;
  INT nSizeMax;
};
typedef CHOOSEFONT* LPCHOOSEFONT;

#define CF_SCREENFONTS 0x00000001
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100
#define CF_LIMITSIZE 0x00002000
#define chx1 1040
#define chx2 1041
#define cmb3 1138
#define IDC_FONT_BOLD 1042
#define IDC_FONT_ITALIC 1043

BOOL ChooseColor(LPCHOOSECOLOR cc);
BOOL ChooseFont(LPCHOOSEFONT cf);
