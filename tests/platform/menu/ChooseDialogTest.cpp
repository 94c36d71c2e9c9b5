/*
 * Checks the ChooseColor and ChooseFont dialogs through the structures a caller passes in and gets
 * back. A handler registered with OnModal runs while the call is still blocked; it edits the
 * controls, copies what it sees into locals of the test and ends the dialog with OK or Cancel. The
 * test then compares those locals and the filled structure. Handlers must be registered before the
 * call, one for each dialog opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinChooseDialogs.h"
#include "platform/dlg/WinFileDialogs.h"
#include "platform/ctl/WinControls.h"

namespace {

void Ok(HWND dialog) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

TEST(ChooseDialogs, ColourStartsFromTheGivenOneAndAnswersTheEdits) {
  platform::HeadlessDesktop desktop;
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof(cc);
  cc.rgbResult = RGB(10, 20, 30);
  cc.Flags = CC_RGBINIT;
  UINT red = 0;
  // The first OK is refused because blue is not a number, so the dialog is still there for the
  // second. Red is left as it started, green 300 becomes 255 and blue ends as 5, which gives
  // RGB(10, 255, 5).
  desktop.OnModal(0, [&](HWND dialog) {
    red = GetDlgItemInt(dialog, COLOR_RED, nullptr, FALSE);
    SetDlgItemText(dialog, COLOR_GREEN, "300");  // over the range: clamped
    SetDlgItemText(dialog, COLOR_BLUE, "x");     // not a number: stays open
    Ok(dialog);
    SetDlgItemText(dialog, COLOR_BLUE, "5");
    Ok(dialog);
  });
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_EQ(red, 10u);
  EXPECT_EQ(cc.rgbResult, RGB(10, 255, 5));
  desktop.OnModal(0, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_FALSE(ChooseColor(&cc));
}

TEST(ChooseDialogs, FontFillsTheLogFontAndBoundsTheFaceName) {
  platform::HeadlessDesktop desktop;
  LOGFONT lf{};
  // The whole array is filled, so treating it as a C string would read past its end. The dialog
  // has to stop at the size of the field.
  std::memset(lf.lfFaceName, 'A', sizeof(lf.lfFaceName));  // no terminator
  lf.lfHeight = -16;
  lf.lfWeight = 700;
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof(cf);
  cf.lpLogFont = &lf;
  cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
  UINT size = 0;
  desktop.OnModal(0, [&](HWND dialog) {
    size = GetDlgItemInt(dialog, cmb3, nullptr, FALSE);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_FONT_BOLD), static_cast<UINT>(BST_CHECKED));
    // 15 two-byte characters and more: the face keeps whole characters only.
    std::string face;
    // Twenty characters take 40 bytes, but the field has 32 with its terminator. Cutting at 31
    // would split the sixteenth character, so 15 whole ones remain, which is 30 bytes.
    for (int i = 0; i < 20; ++i) face += "\xC3\xA9";
    SetDlgItemText(dialog, cmb1, face.c_str());
    SetDlgItemInt(dialog, cmb3, 10, FALSE);
    CheckDlgButton(dialog, chx2, BST_CHECKED);
    Ok(dialog);
  });
  ASSERT_TRUE(ChooseFont(&cf));
  // At 96 pixels per inch, 16 pixels are 16 * 72 / 96 = 12 points.
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(cf.iPointSize, 100);
  // The way back: 10 points are 10 * 96 / 72 = 13.3 pixels, rounded to 13. The minus sign marks a
  // character height rather than a cell height.
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(std::strlen(lf.lfFaceName), 30u);
}

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// The result is in screen coordinates, as GetWindowRect gives them, so it can go straight to the
// desktop's Click.
POINT Centre(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// CB_GETLBTEXT takes no buffer length, so a row must fit in 256 bytes with its terminator. An
// error count of -1 runs no pass and gives an empty list.
std::vector<std::string> Rows(HWND combo) {
  std::vector<std::string> rows;
  int n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[256] = "";
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    rows.emplace_back(text);
  }
  return rows;
}

bool Has(const std::vector<std::string>& rows, const std::string& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

TEST(ChooseDialogs, ColourSwatchesPickAndTheCustomRowKeepsTheCallersColours) {
  platform::HeadlessDesktop desktop;
  COLORREF custom[16];
  // White everywhere but in slot 3, so that slot can be told apart when its swatch is clicked.
  for (COLORREF& c : custom) c = RGB(255, 255, 255);
  custom[3] = RGB(1, 2, 3);
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof(cc);
  cc.lpCustColors = custom;
  // A swatch's id is a base plus its index: 720 starts the fixed colours and 768 the custom row,
  // so 768 + 3 must show custom[3].
  struct Pick {
    int id;
    COLORREF shown;
  } picks[] = {{720 + 8, RGB(255, 0, 0)}, {720 + 47, RGB(255, 255, 255)}, {768 + 3, RGB(1, 2, 3)}};
  std::vector<COLORREF> edited;
  bool swatchPainted = false;
  desktop.OnModal(0, [&](HWND dialog) {
    // Forces the swatch to paint now; otherwise LastPaint might have nothing to show yet.
    UpdateWindow(Item(dialog, 720 + 8));
    for (const auto& e : desktop.LastPaint(Item(dialog, 720 + 8)))
      swatchPainted |= e.color == RGB(255, 0, 0);
    for (const Pick& p : picks) {
      desktop.Click(Centre(Item(dialog, p.id)));
      edited.push_back(RGB(GetDlgItemInt(dialog, COLOR_RED, nullptr, FALSE), GetDlgItemInt(dialog, COLOR_GREEN, nullptr, FALSE),
                           GetDlgItemInt(dialog, COLOR_BLUE, nullptr, FALSE)));
    }
    // The last pick left 1, 2, 3 in the edits. Changing green makes a colour that is in no swatch,
    // so finding RGB(1, 200, 3) in the caller's array proves that the button stored it.
    SetDlgItemInt(dialog, COLOR_GREEN, 200, FALSE);
    desktop.Click(Centre(Item(dialog, 712)));  // "Add to Custom Colors"
    Ok(dialog);
  });
  ASSERT_TRUE(ChooseColor(&cc));
  EXPECT_TRUE(swatchPainted);
  ASSERT_EQ(edited.size(), 3u);
  for (size_t i = 0; i < edited.size(); ++i) EXPECT_EQ(edited[i], picks[i].shown) << i;
  EXPECT_EQ(cc.rgbResult, RGB(1, 200, 3));
  // Looks through the whole row, so the test does not depend on which slot the dialog chose to
  // fill.
  EXPECT_NE(std::find(std::begin(custom), std::end(custom), RGB(1, 200, 3)), std::end(custom));
}

TEST(ChooseDialogs, FontListsTheInstalledFacesTheirStylesAndSizesWithASample) {
  platform::HeadlessDesktop desktop;
  LOGFONT lf{};
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  lf.lfHeight = -16;
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof(cf);
  cf.lpLogFont = &lf;
  cf.Flags = CF_INITTOLOGFONTSTRUCT;
  std::vector<std::string> faces, sizes, serifStyles;
  LOGFONT sample{};
  desktop.OnModal(0, [&](HWND dialog) {
    faces = Rows(Item(dialog, cmb1));
    sizes = Rows(Item(dialog, cmb3));
    SetFocus(Item(dialog, cmb1));
    // The old name is removed key by key, eleven presses for eleven letters, so the combo box sees
    // real typing rather than a text set from outside.
    for (size_t i = 0; i < std::strlen("DejaVu Sans"); ++i) desktop.Key(VK_BACK);
    desktop.Type("DejaVu Serif");
    // Read after the face was typed, because the list of styles has to follow the face now in the
    // edit.
    serifStyles = Rows(Item(dialog, cmb2));
    SetFocus(Item(dialog, cmb2));
    desktop.Type("Bold Italic");
    auto font = reinterpret_cast<HFONT>(SendMessage(Item(dialog, 1092), WM_GETFONT, 0, 0));
    // Copies the font's description while the dialog is open, since the handle belongs to the
    // sample control and may not outlast it.
    GetObject(font, sizeof(sample), &sample);
    Ok(dialog);
  });
  ASSERT_TRUE(ChooseFont(&cf));
  EXPECT_TRUE(Has(faces, "DejaVu Sans"));
  EXPECT_TRUE(Has(faces, "WenQuanYi Micro Hei"));
  EXPECT_TRUE(Has(sizes, "12"));
  EXPECT_TRUE(Has(serifStyles, "Bold"));
  EXPECT_TRUE(Has(serifStyles, "Italic"));
  EXPECT_STREQ(sample.lfFaceName, "DejaVu Serif");
  EXPECT_EQ(sample.lfWeight, FW_BOLD);
  EXPECT_EQ(sample.lfItalic, 1);
  EXPECT_EQ(sample.lfHeight, -16);  // 12 points
  EXPECT_STREQ(lf.lfFaceName, "DejaVu Serif");
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
}

}  // namespace
