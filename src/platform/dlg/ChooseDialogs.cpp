#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dlg/WinChooseDialogs.h"
#include "platform/dlg/WinFileDialogs.h"

namespace platform {
namespace {

constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;
constexpr DWORD kCheck = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kDialog = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

const res::DialogItem kColorItems[] = {
    {"Static", "&Red:", 0, 0xFFFF, kStatic, 0, 6, 8, 30, 9},
    {"Edit", "", 0, COLOR_RED, kEdit, 0, 40, 6, 30, 12},
    {"Static", "&Green:", 0, 0xFFFF, kStatic, 0, 6, 24, 30, 9},
    {"Edit", "", 0, COLOR_GREEN, kEdit, 0, 40, 22, 30, 12},
    {"Static", "&Blue:", 0, 0xFFFF, kStatic, 0, 6, 40, 30, 9},
    {"Edit", "", 0, COLOR_BLUE, kEdit, 0, 40, 38, 30, 12},
    {"Button", "OK", 0, IDOK, kButton | BS_DEFPUSHBUTTON, 0, 90, 6, 50, 14},
    {"Button", "Cancel", 0, IDCANCEL, kButton, 0, 90, 24, 50, 14},
};
const res::DialogTemplate kColorTemplate = {0, kDialog, 0, 0, 0, 148, 58, "Color", nullptr, 8, 0, 0, kColorItems,
                                            sizeof(kColorItems) / sizeof(kColorItems[0]), __FILE__};

const res::DialogItem kFontItems[] = {
    {"Static", "&Font:", 0, 0xFFFF, kStatic, 0, 6, 8, 30, 9},
    {"Edit", "", 0, cmb1, kEdit, 0, 40, 6, 100, 12},
    {"Static", "&Size:", 0, 0xFFFF, kStatic, 0, 6, 24, 30, 9},
    {"Edit", "", 0, cmb3, kEdit, 0, 40, 22, 30, 12},
    {"Button", "&Bold", 0, IDC_FONT_BOLD, kCheck, 0, 6, 40, 60, 10},
    {"Button", "&Italic", 0, IDC_FONT_ITALIC, kCheck, 0, 70, 40, 60, 10},
    {"Button", "&Underline", 0, chx2, kCheck, 0, 6, 54, 60, 10},
    {"Button", "Stri&keout", 0, chx1, kCheck, 0, 70, 54, 60, 10},
    {"Button", "OK", 0, IDOK, kButton | BS_DEFPUSHBUTTON, 0, 150, 6, 50, 14},
    {"Button", "Cancel", 0, IDCANCEL, kButton, 0, 150, 24, 50, 14},
};
const res::DialogTemplate kFontTemplate = {0, kDialog, 0, 0, 0, 208, 72, "Font", nullptr, 8, 0, 0, kFontItems,
                                           sizeof(kFontItems) / sizeof(kFontItems[0]), __FILE__};

int Component(HWND dialog, int id) {
  BOOL ok = FALSE;
  int v = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
  return ok ? std::clamp(v, 0, 255) : -1;
}

INT_PTR CALLBACK ColorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* cc = reinterpret_cast<CHOOSECOLOR*>(lParam);
    SetWindowLongPtr(dialog, DWLP_USER, lParam);
    COLORREF c = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0;
    SetDlgItemInt(dialog, COLOR_RED, GetRValue(c), FALSE);
    SetDlgItemInt(dialog, COLOR_GREEN, GetGValue(c), FALSE);
    SetDlgItemInt(dialog, COLOR_BLUE, GetBValue(c), FALSE);
    return TRUE;
  }
  auto* cc = reinterpret_cast<CHOOSECOLOR*>(GetWindowLongPtr(dialog, DWLP_USER));
  if (!cc || message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    int r = Component(dialog, COLOR_RED), g = Component(dialog, COLOR_GREEN), b = Component(dialog, COLOR_BLUE);
    if (r < 0 || g < 0 || b < 0) return TRUE;  // not a number: the dialog stays
    cc->rgbResult = RGB(r, g, b);
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

void CopyFace(char* into, const std::string& face) {
  size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  while (n > 0 && n < face.size() && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80) --n;
  std::memcpy(into, face.data(), n);
  into[n] = '\0';
}

INT_PTR CALLBACK FontProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* cf = reinterpret_cast<CHOOSEFONT*>(lParam);
    SetWindowLongPtr(dialog, DWLP_USER, lParam);
    const LOGFONT* lf = cf->lpLogFont;
    if (lf && (cf->Flags & CF_INITTOLOGFONTSTRUCT)) {
      char face[LF_FACESIZE + 1] = "";
      std::memcpy(face, lf->lfFaceName, LF_FACESIZE);  // a caller's face may lack its terminator
      SetDlgItemText(dialog, cmb1, face);
      int height = lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight;
      SetDlgItemInt(dialog, cmb3, static_cast<UINT>((height * 72 + 48) / 96), FALSE);
      CheckDlgButton(dialog, IDC_FONT_BOLD, lf->lfWeight >= FW_BOLD ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_FONT_ITALIC, lf->lfItalic ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, chx2, lf->lfUnderline ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, chx1, lf->lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
    } else {
      SetDlgItemInt(dialog, cmb3, 8, FALSE);
    }
    return TRUE;
  }
  auto* cf = reinterpret_cast<CHOOSEFONT*>(GetWindowLongPtr(dialog, DWLP_USER));
  if (!cf || message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    BOOL ok = FALSE;
    int points = static_cast<int>(GetDlgItemInt(dialog, cmb3, &ok, FALSE));
    if (!ok || points <= 0 || points > 1638) return TRUE;
    if ((cf->Flags & CF_LIMITSIZE) && (points < cf->nSizeMin || points > cf->nSizeMax)) return TRUE;
    char face[256] = "";
    GetDlgItemText(dialog, cmb1, face, sizeof(face));
    if (cf->lpLogFont) {
      LOGFONT& lf = *cf->lpLogFont;
      CopyFace(lf.lfFaceName, face);
      lf.lfHeight = -((points * 96 + 36) / 72);
      lf.lfWidth = 0;
      lf.lfWeight = IsDlgButtonChecked(dialog, IDC_FONT_BOLD) ? FW_BOLD : 400;
      lf.lfItalic = IsDlgButtonChecked(dialog, IDC_FONT_ITALIC) ? 1 : 0;
      lf.lfUnderline = IsDlgButtonChecked(dialog, chx2) ? 1 : 0;
      lf.lfStrikeOut = IsDlgButtonChecked(dialog, chx1) ? 1 : 0;
    }
    cf->iPointSize = points * 10;
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

}  // namespace
}  // namespace platform

BOOL ChooseColor(LPCHOOSECOLOR cc) {
  if (!cc) return FALSE;
  return DialogBoxIndirectParam(nullptr, &platform::kColorTemplate, cc->hwndOwner, &platform::ColorProc,
                                reinterpret_cast<LPARAM>(cc)) == IDOK;
}

BOOL ChooseFont(LPCHOOSEFONT cf) {
  if (!cf) return FALSE;
  return DialogBoxIndirectParam(nullptr, &platform::kFontTemplate, cf->hwndOwner, &platform::FontProc,
                                reinterpret_cast<LPARAM>(cf)) == IDOK;
}
