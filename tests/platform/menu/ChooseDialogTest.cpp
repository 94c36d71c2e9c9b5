#include <gtest/gtest.h>

#include <cstring>

#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinChooseDialogs.h"
#include "platform/dlg/WinFileDialogs.h"

namespace {

void Ok(HWND dialog) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

TEST(ChooseDialogs, ColourStartsFromTheGivenOneAndAnswersTheEdits) {
  platform::HeadlessDesktop desktop;
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof(cc);
  cc.rgbResult = RGB(10, 20, 30);
  cc.Flags = CC_RGBINIT;
  UINT red = 0;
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
    for (int i = 0; i < 20; ++i) face += "\xC3\xA9";
    SetDlgItemText(dialog, cmb1, face.c_str());
    SetDlgItemInt(dialog, cmb3, 10, FALSE);
    CheckDlgButton(dialog, chx2, BST_CHECKED);
    Ok(dialog);
  });
  ASSERT_TRUE(ChooseFont(&cf));
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(cf.iPointSize, 100);
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(std::strlen(lf.lfFaceName), 30u);
}

}  // namespace
