/*
 * Drives the MFC-style menu, file, colour and font dialog objects on a headless desktop and checks
 * what they report afterwards. Menus and dialogs run their own modal loop inside the call that
 * opens them, so each test queues its input first, with Script for a menu and OnModal for a
 * dialog, and reads the results once the call has returned. The desktop is created first in each
 * test because the windows and dialogs depend on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/afx/AfxFileDialog.h"
#include "platform/afx/AfxMenu.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/system/WinFiles.h"
#include "resources/ids.h"

namespace fs = std::filesystem;

namespace {

// Each measured item adds 18 to the sum, and each draw records the sum as it stands. A draw that
// came before the last measurement would therefore leave a smaller number in the list.
class CountingMenu : public CMenu {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    mis->itemWidth = 80;
    mis->itemHeight = 18;
    heightSum += 18;
    ++measured;
  }
  void DrawItem(LPDRAWITEMSTRUCT) override { drawnWithSum.push_back(heightSum); }
  int measured = 0;
  int heightSum = 0;
  std::vector<int> drawnWithSum;
};

// Owner-draw messages go to the window that owns the menu, not to the menu object, so the owner
// hands them to CMenu's static dispatchers. What they don't claim falls through to the default
// procedure.
LRESULT CALLBACK Owner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM && CMenu::DispatchMeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam))) return TRUE;
  if (message == WM_DRAWITEM && CMenu::DispatchDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam))) return TRUE;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(AfxMenus, AnOwnerDrawnMenuIsDrawnWithItsWholeHeightMeasured) {
  platform::HeadlessDesktop desktop;
  WNDCLASS wc{};
  wc.lpfnWndProc = &Owner;
  wc.lpszClassName = "AfxMenuOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "AfxMenuOwner", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  SetActiveWindow(owner);
  {
    CountingMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    for (UINT id = 1; id <= 3; ++id) menu.AppendMenu(MF_OWNERDRAW, id, reinterpret_cast<LPCSTR>(0x100 + id));
    // Queued ahead because tracking returns only after the menu has closed, and Escape is what
    // closes it.
    desktop.Script([&] { desktop.Key(VK_ESCAPE); });
    menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr);  // no owner: fails
    ::TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr);
    EXPECT_EQ(menu.measured, 3);
    ASSERT_EQ(menu.drawnWithSum.size(), 3u);
    // Three items of 18 make 54, so even the first draw has to come after the last measurement.
    for (int sum : menu.drawnWithSum) EXPECT_EQ(sum, 54);
    HMENU handle = menu;
    EXPECT_EQ(CMenu::FromHandlePermanent(handle), &menu);
  }
  EXPECT_EQ(GetMenuItemCount(nullptr), -1);
  DestroyWindow(owner);
}

class FolderDialog : public CFileDialog {
 public:
  FolderDialog() : CFileDialog(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLETEMPLATE) {
    m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_FILE_CREATE);
  }
  // The name goes in before the base class runs. The test presses OK without typing anything, so
  // this is the name that ends up in the path.
  BOOL OnInitDialog() override {
    SetDlgItemText(edt1, "Junk");
    initialised = true;
    return CFileDialog::OnInitDialog();
  }
  bool initialised = false;
};

TEST(AfxMenus, AFileDialogObjectSeesItsInitialisationAndAnswersThePath) {
  platform::HeadlessDesktop desktop;
  char pattern[] = "/tmp/zel-afxfile-XXXXXX";
  std::string root = mkdtemp(pattern);
  fs::create_directory(root + "/a b \xC3\xA9");
  std::string folder = platform::WinPath(root + "/a b \xC3\xA9");
  FolderDialog dialog;
  // The structure holds a bare pointer, so the folder string has to outlive DoModal.
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  desktop.OnModal(IDD_FILE_CREATE, [](HWND hwnd) { SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.initialised);
  EXPECT_EQ(std::string(dialog.GetPathName()), folder + "\\Junk");
  EXPECT_EQ(std::string(dialog.GetFileName()), "Junk");
  desktop.Pump();
  fs::remove_all(root);
}

}  // namespace

#include "platform/afx/AfxChooseDialogs.h"

namespace {

TEST(AfxChooseDialogs, ColourAndFontObjectsAnswerWhatWasChosen) {
  platform::HeadlessDesktop desktop;
  CColorDialog colour(RGB(1, 2, 3));
  // Just red is edited; green 2 and blue 3 in the answer must come from the colour given to the
  // constructor.
  desktop.OnModal(0, [](HWND d) {
    SetDlgItemInt(d, COLOR_RED, 200, FALSE);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(colour.DoModal(), IDOK);
  EXPECT_EQ(colour.GetColor(), RGB(200, 2, 3));
  LOGFONT lf{};
  std::strcpy(lf.lfFaceName, "Arial");
  lf.lfHeight = -13;
  CFontDialog font(&lf);
  desktop.OnModal(0, [](HWND d) {
    CheckDlgButton(d, IDC_FONT_ITALIC, BST_CHECKED);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(font.DoModal(), IDOK);
  EXPECT_EQ(std::string(font.GetFaceName()), "Arial");
  // GetSize counts tenths of a point: 13 pixels at 96 per inch are 9.75 points, which round to 10
  // and give 100.
  EXPECT_EQ(font.GetSize(), 100);
  EXPECT_TRUE(font.IsItalic());
}

}  // namespace
