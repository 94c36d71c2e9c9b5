/*
 * Runs the colour and font choosers as modal dialogs built from templates in memory. ChooseColor
 * and ChooseFont pass the caller's request as the dialog's creation parameter, and each dialog
 * procedure stores it under DWLP_USER for its later messages. While a dialog is open the choice
 * lives in its controls: the three colour edits hold the current colour, and the combo boxes and
 * check boxes hold the font. Picking a swatch or a style rewrites those controls, and the preview
 * is worked out from them again. OK checks the values and writes them into the caller's structure,
 * while Cancel leaves the result fields as they were.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dlg/WinChooseDialogs.h"
#include "platform/dlg/WinFileDialogs.h"
#include "platform/gdi/WinText.h"
#include "platform/ctl/WinControls.h"

namespace platform {
namespace {

constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP;
constexpr DWORD kCheck = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kDialog = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The swatches: 48 basic colours in six rows of eight, then a row of the
// caller's 16 custom colours, each an owner-drawn button.
constexpr int kBasicFirst = 720, kBasicCount = 48, kCustomFirst = kBasicFirst + kBasicCount, kCustomCount = 16;
// Both ids lie below the swatch range of 720 to 783, so a swatch test by id cannot take them for a
// palette entry.
constexpr int kCurrent = 709, kAddCustom = 712;
const COLORREF kBasicColors[kBasicCount] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128), RGB(128, 255, 255), RGB(0, 128, 255), RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0), RGB(255, 255, 0), RGB(128, 255, 0), RGB(0, 255, 64), RGB(0, 255, 255), RGB(0, 128, 192), RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64), RGB(255, 128, 64), RGB(0, 255, 0), RGB(0, 128, 128), RGB(0, 64, 128), RGB(128, 128, 255), RGB(128, 0, 64), RGB(255, 0, 128),
    RGB(128, 0, 0), RGB(255, 128, 0), RGB(0, 128, 0), RGB(0, 128, 64), RGB(0, 0, 255), RGB(0, 0, 160), RGB(128, 0, 128), RGB(128, 0, 255),
    RGB(64, 0, 0), RGB(128, 64, 0), RGB(0, 64, 0), RGB(0, 64, 64), RGB(0, 0, 128), RGB(0, 0, 64), RGB(64, 0, 64), RGB(64, 0, 128),
    RGB(0, 0, 0), RGB(128, 128, 0), RGB(128, 128, 64), RGB(128, 128, 128), RGB(64, 128, 128), RGB(192, 192, 192), RGB(64, 0, 64), RGB(255, 255, 255),
};

// Swatches in rows of eight from dialog unit y down.
void AddSwatches(std::vector<res::DialogItem>& items, int first, int count, int y) {
  constexpr DWORD kSwatch = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
  // Columns are 13 units apart and rows 11. With y at 14, basic swatch 47 is in column 7 of row 5,
  // so it lands at x 97, y 69. The 16 custom swatches fill two rows, at y 94 and 105.
  for (int i = 0; i < count; ++i)
    items.push_back({"Button", "", 0, static_cast<UINT>(first + i), kSwatch, 0, static_cast<short>(6 + (i % 8) * 13),
                     static_cast<short>(y + (i / 8) * 11), 11, 9});
}

std::vector<res::DialogItem> ColorItems() {
  std::vector<res::DialogItem> items = {{"Static", "&Basic colors:", 0, 0xFFFF, kStatic, 0, 6, 4, 100, 9}};
  AddSwatches(items, kBasicFirst, kBasicCount, 14);
  items.push_back({"Static", "&Custom colors:", 0, 0xFFFF, kStatic, 0, 6, 84, 100, 9});
  AddSwatches(items, kCustomFirst, kCustomCount, 94);
  // Each colour label stands directly before its edit, because its access key moves the focus to
  // the next tab stop after the label. The current-colour box is disabled, so it paints but takes
  // no clicks or focus.
  const res::DialogItem rest[] = {
      {"Button", "", 0, kCurrent, WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW, 0, 116, 6, 64, 30},
      {"Static", "&Red:", 0, 0xFFFF, kStatic, 0, 116, 44, 30, 9},
      {"Edit", "", 0, COLOR_RED, kEdit, 0, 150, 42, 30, 12},
      {"Static", "&Green:", 0, 0xFFFF, kStatic, 0, 116, 60, 30, 9},
      {"Edit", "", 0, COLOR_GREEN, kEdit, 0, 150, 58, 30, 12},
      {"Static", "Bl&ue:", 0, 0xFFFF, kStatic, 0, 116, 76, 30, 9},
      {"Edit", "", 0, COLOR_BLUE, kEdit, 0, 150, 74, 30, 12},
      {"Button", "&Add to Custom Colors", 0, kAddCustom, kButton, 0, 116, 94, 90, 14},
      {"Button", "OK", 0, IDOK, kButton | BS_DEFPUSHBUTTON, 0, 190, 6, 50, 14},
      {"Button", "Cancel", 0, IDCANCEL, kButton, 0, 190, 24, 50, 14},
  };
  items.insert(items.end(), std::begin(rest), std::end(rest));
  return items;
}

const res::DialogTemplate& ColorTemplate() {
  // The template below keeps a bare pointer into this vector, so the vector must be static, be
  // built first and not be resized afterwards.
  static const std::vector<res::DialogItem> items = ColorItems();
  static const res::DialogTemplate t = {0, kDialog, 0, 0, 0, 248, 120, "Color", nullptr, 8, 0, 0, items.data(),
                                        static_cast<unsigned>(items.size()), __FILE__};
  return t;
}

constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
constexpr int kSample = 1092;
// As in the colour dialog, each label comes just before the combo box its access key leads to. A
// combo box height of 90 covers the dropped list as well as the closed field.
const res::DialogItem kFontItems[] = {
    {"Static", "&Font:", 0, 0xFFFF, kStatic, 0, 6, 4, 90, 9},
    {"ComboBox", "", 0, cmb1, kList, 0, 6, 14, 94, 90},
    {"Static", "Font st&yle:", 0, 0xFFFF, kStatic, 0, 106, 4, 60, 9},
    {"ComboBox", "", 0, cmb2, kList, 0, 106, 14, 64, 90},
    {"Static", "&Size:", 0, 0xFFFF, kStatic, 0, 176, 4, 30, 9},
    {"ComboBox", "", 0, cmb3, kList, 0, 176, 14, 32, 90},
    {"Button", "&Bold", 0, IDC_FONT_BOLD, kCheck, 0, 6, 36, 50, 10},
    {"Button", "&Italic", 0, IDC_FONT_ITALIC, kCheck, 0, 60, 36, 50, 10},
    {"Button", "&Underline", 0, chx2, kCheck, 0, 6, 50, 50, 10},
    {"Button", "Stri&keout", 0, chx1, kCheck, 0, 60, 50, 50, 10},
    {"Button", "Sample", 0, 0xFFFF, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 116, 32, 92, 36},
    {"Static", "AaBbYyZz", 0, kSample, kStatic | SS_CENTER, 0, 120, 42, 84, 22},
    {"Button", "OK", 0, IDOK, kButton | BS_DEFPUSHBUTTON, 0, 216, 6, 50, 14},
    {"Button", "Cancel", 0, IDCANCEL, kButton, 0, 216, 24, 50, 14},
};
const res::DialogTemplate kFontTemplate = {0, kDialog, 0, 0, 0, 274, 74, "Font", nullptr, 8, 0, 0, kFontItems,
                                           sizeof(kFontItems) / sizeof(kFontItems[0]), __FILE__};

// Reads one colour part as a signed number, so that "-5" parses and is clamped to 0 and "300"
// becomes 255. Text that is no number gives -1, which no valid part can equal.
int Component(HWND dialog, int id) {
  BOOL ok = FALSE;
  int v = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
  return ok ? std::clamp(v, 0, 255) : -1;
}

// An unreadable part counts as 0 here, so the preview still has a colour while the user is typing:
// "255", "" and "64" give RGB(255, 0, 64). OK calls Component itself because it has to tell a
// missing part from a zero.
COLORREF EditedColor(HWND dialog) {
  int r = Component(dialog, COLOR_RED), g = Component(dialog, COLOR_GREEN), b = Component(dialog, COLOR_BLUE);
  return RGB(std::max(r, 0), std::max(g, 0), std::max(b, 0));
}

void SetEdits(HWND dialog, COLORREF c) {
  SetDlgItemInt(dialog, COLOR_RED, GetRValue(c), FALSE);
  SetDlgItemInt(dialog, COLOR_GREEN, GetGValue(c), FALSE);
  SetDlgItemInt(dialog, COLOR_BLUE, GetBValue(c), FALSE);
}

// The colour a swatch (or the current-colour box) shows; false for no swatch.
bool SwatchColor(HWND dialog, const CHOOSECOLOR& cc, int id, COLORREF* out) {
  // Ids 720 to 767 index the fixed palette and 768 to 783 the caller's array, so id 770 is custom
  // colour 2. Without a caller's array the custom swatches show white.
  if (id >= kBasicFirst && id < kBasicFirst + kBasicCount) {
    *out = kBasicColors[id - kBasicFirst];
  } else if (id >= kCustomFirst && id < kCustomFirst + kCustomCount) {
    *out = cc.lpCustColors ? cc.lpCustColors[id - kCustomFirst] : RGB(255, 255, 255);
  } else if (id == kCurrent) {
    *out = EditedColor(dialog);
  } else {
    // The output is left unset here, so callers must test the result before they use the colour.
    return false;
  }
  return true;
}

void DrawSwatch(const DRAWITEMSTRUCT& d, COLORREF color) {
  // A copy, because the rectangle shrinks by one pixel to keep the fill inside the black frame.
  RECT r = d.rcItem;
  HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
  HBRUSH fill = CreateSolidBrush(color);
  FrameRect(d.hDC, &r, frame);
  InflateRect(&r, -1, -1);
  FillRect(d.hDC, &r, fill);
  if (d.itemState & ODS_FOCUS) {
    // Back to the full size, so that the focus rectangle runs over the frame and not over the
    // colour.
    InflateRect(&r, 1, 1);
    DrawFocusRect(d.hDC, &r);
  }
  // Both brushes are made anew for every paint and belong to this function; keeping them would
  // leak GDI objects with each redraw.
  DeleteObject(fill);
  DeleteObject(frame);
}

// The next custom slot "Add to Custom Colors" fills, round the 16.
int g_nextCustom = 0;

INT_PTR CALLBACK ColorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* cc = reinterpret_cast<CHOOSECOLOR*>(lParam);
    // Stored before anything else, since the later messages reach the request only through this
    // slot.
    SetWindowLongPtr(dialog, DWLP_USER, lParam);
    SetEdits(dialog, (cc->Flags & CC_RGBINIT) ? cc->rgbResult : 0);
    if (!cc->lpCustColors) EnableWindow(GetDlgItem(dialog, kAddCustom), FALSE);
    return TRUE;
  }
  auto* cc = reinterpret_cast<CHOOSECOLOR*>(GetWindowLongPtr(dialog, DWLP_USER));
  // A dialog gets messages such as WM_SETFONT before WM_INITDIALOG, when the slot is still null.
  if (!cc) return FALSE;
  if (message == WM_DRAWITEM) {
    const auto& d = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    COLORREF color;
    if (!SwatchColor(dialog, *cc, static_cast<int>(d.CtlID), &color)) return FALSE;
    DrawSwatch(d, color);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam);
  COLORREF picked;
  // The current-colour box is left out because its colour is itself read from the edits that a
  // pick would overwrite.
  if (id != kCurrent && SwatchColor(dialog, *cc, id, &picked)) {
    SetEdits(dialog, picked);
    return TRUE;
  }
  if ((id == COLOR_RED || id == COLOR_GREEN || id == COLOR_BLUE) && HIWORD(wParam) == EN_CHANGE) {
    // The box has no stored colour; its next WM_DRAWITEM reads the edits again.
    InvalidateRect(GetDlgItem(dialog, kCurrent), nullptr, FALSE);
    return TRUE;
  }
  if (id == kAddCustom && cc->lpCustColors) {
    // The counter is global, so the next dialog goes on where this one stopped. After slot 15 it
    // returns to 0 and the oldest additions are overwritten.
    int slot = g_nextCustom;
    g_nextCustom = (g_nextCustom + 1) % kCustomCount;
    // This writes straight into the caller's array, so an added colour stays even when the dialog
    // is then cancelled.
    cc->lpCustColors[slot] = EditedColor(dialog);
    InvalidateRect(GetDlgItem(dialog, kCustomFirst + slot), nullptr, FALSE);
    return TRUE;
  }
  if (id == IDOK) {
    int r = Component(dialog, COLOR_RED), g = Component(dialog, COLOR_GREEN), b = Component(dialog, COLOR_BLUE);
    if (r < 0 || g < 0 || b < 0) return TRUE;  // not a number: the dialog stays
    // The result is written on this path alone, after all three parts have parsed.
    cc->rgbResult = RGB(r, g, b);
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

void CopyFace(char* into, const std::string& face) {
  // The target must hold LF_FACESIZE (32) bytes, the last kept for the terminator. A cut must not
  // split a UTF-8 character: if a two-byte one fills bytes 30 and 31 of a longer name, n starts at
  // 31, finds a continuation byte there and steps back to 30.
  size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  while (n > 0 && n < face.size() && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80) --n;
  std::memcpy(into, face.data(), n);
  into[n] = '\0';
}

// What the font chooser keeps while it runs: the caller's request and the
// font its sample is drawn in.
struct FontChoice {
  // Borrowed from the caller, who keeps it alive for the whole modal call.
  CHOOSEFONT* cf = nullptr;
  // Owned here: ShowSample replaces it and ChooseFont deletes the last one.
  HFONT sample = nullptr;
};

// Text beyond 255 bytes is cut off by the buffer.
std::string ItemText(HWND dialog, int id) {
  char text[256] = "";
  GetDlgItemText(dialog, id, text, sizeof(text));
  return text;
}

// Adding 36, half of 72, rounds to the nearest pixel. At 96 dpi, 10 points give (960 + 36) / 72 =
// 13, returned as -13; a negative lfHeight asks for character height rather than cell height.
int PixelsOfPoints(int points) { return -((points * DisplayDpi() + 36) / 72); }

void FillStyles(HWND dialog) {
  // The list is emptied first, or the styles of the previous family would stay among the new ones.
  SendDlgItemMessage(dialog, cmb2, CB_RESETCONTENT, 0, 0);
  for (const std::string& style : FontStyles(ItemText(dialog, cmb1)))
    SendDlgItemMessage(dialog, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style.c_str()));
}

// A style picked from the list sets the bold and italic boxes.
void TakeStyle(HWND dialog) {
  std::string style = ItemText(dialog, cmb2);
  // The search is by part of the name and minds the case: "Bold Italic" checks both boxes and
  // "Regular" clears both. ChosenFont reads the boxes and not the style text, so this is how a
  // style gets into the result.
  auto has = [&](const char* word) { return style.find(word) != std::string::npos; };
  CheckDlgButton(dialog, IDC_FONT_BOLD, has("Bold") || has("Black") || has("Heavy") ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_FONT_ITALIC, has("Italic") || has("Oblique") ? BST_CHECKED : BST_UNCHECKED);
}

LOGFONT ChosenFont(HWND dialog, int points) {
  LOGFONT lf{};
  CopyFace(lf.lfFaceName, ItemText(dialog, cmb1));
  lf.lfHeight = PixelsOfPoints(points);
  lf.lfWeight = IsDlgButtonChecked(dialog, IDC_FONT_BOLD) ? FW_BOLD : 400;
  lf.lfItalic = IsDlgButtonChecked(dialog, IDC_FONT_ITALIC) ? 1 : 0;
  lf.lfUnderline = IsDlgButtonChecked(dialog, chx2) ? 1 : 0;
  lf.lfStrikeOut = IsDlgButtonChecked(dialog, chx1) ? 1 : 0;
  return lf;
}

// The sample shows the choice as it stands (a size that is no number yet: 10).
void ShowSample(HWND dialog, FontChoice& choice) {
  BOOL ok = FALSE;
  int points = static_cast<int>(GetDlgItemInt(dialog, cmb3, &ok, FALSE));
  // Sizes above 72 are also shown at 10 points, to fit the small sample area. This limits the
  // preview only; EndFontDialog takes larger sizes.
  if (!ok || points <= 0 || points > 72) points = 10;
  LOGFONT lf = ChosenFont(dialog, points);
  HFONT font = CreateFontIndirect(&lf);
  // The control is given the new font before the old one is deleted, so it is not left holding a
  // dead handle.
  SendDlgItemMessage(dialog, kSample, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (choice.sample) DeleteObject(choice.sample);
  choice.sample = font;
}

void InitFontDialog(HWND dialog, const CHOOSEFONT& cf) {
  for (const std::string& family : FontFamilies())
    SendDlgItemMessage(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(family.c_str()));
  static const char* const kSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};
  for (const char* size : kSizes) SendDlgItemMessage(dialog, cmb3, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
  const LOGFONT* lf = cf.lpLogFont;
  if (lf && (cf.Flags & CF_INITTOLOGFONTSTRUCT)) {
    char face[LF_FACESIZE + 1] = "";
    // The buffer is one byte longer than the field and starts zeroed, so the copy is terminated in
    // any case.
    std::memcpy(face, lf->lfFaceName, LF_FACESIZE);  // a caller's face may lack its terminator
    SetDlgItemText(dialog, cmb1, face);
    // The sign is dropped and the height turned back into points with rounding: -13 at 96 dpi
    // gives (936 + 48) / 96 = 10, the reverse of PixelsOfPoints.
    int height = lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight;
    SetDlgItemInt(dialog, cmb3, static_cast<UINT>((height * 72 + DisplayDpi() / 2) / DisplayDpi()), FALSE);
    CheckDlgButton(dialog, IDC_FONT_BOLD, lf->lfWeight >= FW_BOLD ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_FONT_ITALIC, lf->lfItalic ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, chx2, lf->lfUnderline ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, chx1, lf->lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
  } else {
    SetDlgItemText(dialog, cmb1, "DejaVu Sans");
    SetDlgItemInt(dialog, cmb3, 8, FALSE);
  }
  // This comes last because the style list is looked up by the family name that either branch has
  // just set.
  FillStyles(dialog);
}

bool EndFontDialog(HWND dialog, CHOOSEFONT& cf) {
  BOOL ok = FALSE;
  int points = static_cast<int>(GetDlgItemInt(dialog, cmb3, &ok, FALSE));
  // All checks come before the first write, so a refused size leaves the caller's structures
  // untouched.
  if (!ok || points <= 0 || points > 1638) return false;
  if ((cf.Flags & CF_LIMITSIZE) && (points < cf.nSizeMin || points > cf.nSizeMax)) return false;
  if (cf.lpLogFont) {
    LOGFONT chosen = ChosenFont(dialog, points);
    LOGFONT& lf = *cf.lpLogFont;
    // Fields are copied one by one, so those the dialog does not offer, such as the character set,
    // keep the caller's values. A zero width lets the font mapper pick one that suits the height.
    std::memcpy(lf.lfFaceName, chosen.lfFaceName, sizeof lf.lfFaceName);
    lf.lfHeight = chosen.lfHeight;
    lf.lfWidth = 0;
    lf.lfWeight = chosen.lfWeight;
    lf.lfItalic = chosen.lfItalic;
    lf.lfUnderline = chosen.lfUnderline;
    lf.lfStrikeOut = chosen.lfStrikeOut;
  }
  // iPointSize counts tenths of a point, so 12 points are stored as 120.
  cf.iPointSize = points * 10;
  return true;
}

INT_PTR CALLBACK FontProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* choice = reinterpret_cast<FontChoice*>(lParam);
    SetWindowLongPtr(dialog, DWLP_USER, lParam);
    InitFontDialog(dialog, *choice->cf);
    // The sample is built from the controls, so they must be filled first.
    ShowSample(dialog, *choice);
    return TRUE;
  }
  auto* choice = reinterpret_cast<FontChoice*>(GetWindowLongPtr(dialog, DWLP_USER));
  if (!choice || message != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDOK) {
    if (EndFontDialog(dialog, *choice->cf)) EndDialog(dialog, IDOK);
    return TRUE;  // a size that is no number or out of bounds: the dialog stays
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  bool listChange = code == CBN_SELCHANGE || code == CBN_EDITCHANGE;
  // The style list and the boxes are updated before ShowSample below, which reads the boxes.
  if (id == cmb1 && listChange) FillStyles(dialog);
  if (id == cmb2 && listChange) TakeStyle(dialog);
  // The three combo boxes count when their selection or text changes; other controls, such as the
  // check boxes, count when clicked.
  if ((id == cmb1 || id == cmb2 || id == cmb3) ? listChange : (code == BN_CLICKED && id != kSample)) {
    ShowSample(dialog, *choice);
    return TRUE;
  }
  return FALSE;
}

}  // namespace
}  // namespace platform

BOOL ChooseColor(LPCHOOSECOLOR cc) {
  if (!cc) return FALSE;
  // The call returns once the dialog has ended, so the caller's structure can be passed by
  // pointer. Cancel and a dialog that could not be created both differ from IDOK and give FALSE.
  return DialogBoxIndirectParam(nullptr, &platform::ColorTemplate(), cc->hwndOwner, &platform::ColorProc,
                                reinterpret_cast<LPARAM>(cc)) == IDOK;
}

BOOL ChooseFont(LPCHOOSEFONT cf) {
  if (!cf) return FALSE;
  platform::FontChoice choice{cf, nullptr};
  bool chosen = DialogBoxIndirectParam(nullptr, &platform::kFontTemplate, cf->hwndOwner, &platform::FontProc,
                                       reinterpret_cast<LPARAM>(&choice)) == IDOK;
  // Deleted after the dialog has ended, whether by OK or Cancel, when the sample control no longer
  // needs it.
  if (choice.sample) DeleteObject(choice.sample);
  return chosen;
}
