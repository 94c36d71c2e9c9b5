/*
 * Checks the MFC-style dialog, geometry, drawing and window classes of the platform layer against
 * a headless desktop, without a real display. A dialog test registers a handler with OnModal
 * before it calls DoModal, because DoModal returns only when the dialog has ended; the handler
 * runs meanwhile and types the keys that end it. The geometry and drawing tests need no desktop
 * object and read back values and pixels. The last test sends control messages to a parent window
 * and checks whether the control's object or the parent gets them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/afx/AfxDialog.h"
#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "resources/ids.h"

namespace {

class InputDialog : public CDialog {
 public:
  InputDialog() : CDialog(IDD_INPUT) {}
  CString m_text = "start";
  int pretranslated = 0;
  void DoDataExchange(CDataExchange* dx) override {
    // One function serves both directions: it fills the control when the dialog opens and reads it
    // back on OK. The transfer has to come before the length check, which tests the member it has
    // just filled.
    DDX_Text(dx, IDC_INPUT_TEXT, m_text);
    DDV_MaxChars(dx, m_text, 20);
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) ++pretranslated;
    return CDialog::PreTranslateMessage(msg);
  }
};

class AfxDialogs : public ::testing::Test {
 protected:
  void SetUp() override { desktop_ = std::make_unique<platform::HeadlessDesktop>(); }
  void TearDown() override {
    // Messages still queued are handled first, so that a box they open is counted too.
    desktop_->Pump();
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    desktop_.reset();
  }
  std::unique_ptr<platform::HeadlessDesktop> desktop_;
};

TEST_F(AfxDialogs, DoModalExchangesDataAndReturnsEndDialogsCode) {
  InputDialog dlg;
  std::string shown;
  desktop_->OnModal(IDD_INPUT, [&](HWND dialog) {
    char text[64];
    GetDlgItemText(dialog, IDC_INPUT_TEXT, text, sizeof(text));
    shown = text;
    // The backspace takes the t off "start" and the typing adds two letters, which gives "starré",
    // with é as the two UTF-8 bytes C3 A9.
    desktop_->Key(VK_BACK);
    desktop_->Type("ré");
    desktop_->Key(VK_RETURN);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shown, "start");
  EXPECT_STREQ(static_cast<const char*>(dlg.m_text), "star\x72\xC3\xA9");
  // The backspace and the return are at least two key presses that must pass through
  // PreTranslateMessage.
  EXPECT_GE(dlg.pretranslated, 2);
  EXPECT_EQ(dlg.m_hWnd, nullptr);

  desktop_->OnModal(IDD_INPUT, [&](HWND) {
    desktop_->Type("ignored");
    desktop_->Key(VK_ESCAPE);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Escape ends the dialog without reading the control back, so the text from the first run stays.
  EXPECT_STREQ(static_cast<const char*>(dlg.m_text), "star\x72\xC3\xA9");
}

TEST_F(AfxDialogs, AFailedValidationKeepsTheDialogOpen) {
  InputDialog dlg;
  desktop_->OnModal(0, [&](HWND box) { EndDialog(box, IDOK); });  // the "too long" box
  desktop_->OnModal(IDD_INPUT, [&](HWND dialog) {
    // These 41 characters exceed the limit of 20, so the return must not close the dialog. The
    // escape after it does, hence IDCANCEL below.
    desktop_->Type("a text much longer than twenty characters");
    desktop_->Key(VK_RETURN);
    EXPECT_TRUE(IsWindowVisible(dialog));
    desktop_->Key(VK_ESCAPE);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(AfxTypes, PointsFromLParamAreSignExtendedAndRectsMeasure) {
  // The two values are packed as the 16-bit words 0xFFFB and 0xFED4; without sign extension they
  // would read 65531 and 65236.
  CPoint p(MAKELPARAM(-5, -300));
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(p.y, -300);
  CRect r(10, 20, 40, 60);
  EXPECT_EQ(r.Width(), 30);
  EXPECT_EQ(r.Height(), 40);
  EXPECT_EQ(r.CenterPoint(), CPoint(25, 40));
  r.DeflateRect(5, 5);
  EXPECT_EQ(r, CRect(15, 25, 35, 55));
  EXPECT_TRUE(r.PtInRect(CPoint(15, 25)));
  // The right edge lies outside a rectangle: x = 35 is the right side of (15, 25, 35, 55), while
  // its left side, 15, is inside.
  EXPECT_FALSE(r.PtInRect(CPoint(35, 25)));
}

TEST(AfxGdi, DcHelpersDrawWhereTheyShould) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateBitmap(20, 20, 1, 32, nullptr));
  CBitmap* old = dc.SelectObject(&bitmap);
  ASSERT_NE(old, nullptr);
  dc.FillSolidRect(0, 0, 20, 20, RGB(1, 2, 3));
  EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3));
  // Ten pixels from 2 reach to 11. The second colour has the right and bottom edges, including the
  // top right corner at (11, 2).
  dc.Draw3dRect(2, 2, 10, 10, RGB(255, 255, 255), RGB(128, 128, 128));
  EXPECT_EQ(dc.GetPixel(2, 2), RGB(255, 255, 255));
  EXPECT_EQ(dc.GetPixel(11, 11), RGB(128, 128, 128));
  EXPECT_EQ(dc.GetPixel(11, 2), RGB(128, 128, 128));
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(1, 2, 3));
  CPen pen(PS_SOLID, 1, RGB(0, 255, 0));
  CPen* oldPen = dc.SelectObject(&pen);
  dc.MoveTo(0, 15);
  dc.LineTo(10, 15);
  // A line stops short of its end point, so a line to x = 10 has its last pixel at 9.
  EXPECT_EQ(dc.GetPixel(9, 15), RGB(0, 255, 0));
  dc.SelectObject(oldPen);
  CFont font;
  font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  CFont* oldFont = dc.SelectObject(&font);
  EXPECT_GT(dc.GetTextExtent(CString("Hi")).cx, 0);
  dc.SelectObject(oldFont);
  CImageList list;
  ASSERT_TRUE(list.Create(IDB_SEARCHING, 47, 1, RGB(255, 0, 255)));  // four frames of 47
  EXPECT_EQ(list.GetImageCount(), 4);
  // The bitmap is declared after the DC and so is destroyed before it; it must not be selected any
  // longer by then. The same holds for the pen and the font above.
  dc.SelectObject(old);
}

}  // namespace

namespace {

// A control object that takes its own notifications.
class SelfNotifying : public CWnd {
 public:
  std::vector<UINT> seen;
  // Returning TRUE ends the handling, and the value in result becomes what the parent's
  // SendMessage returns, the 77 checked below.
  BOOL OnChildNotify(UINT message, WPARAM, LPARAM, LRESULT* result) override {
    seen.push_back(message);
    *result = 77;
    return message != WM_CTLCOLORLISTBOX;  // colours go on to the parent
  }
};

class Parent : public CWnd {
 public:
  int commands = 0;
  BOOL OnCommand(WPARAM, LPARAM) override {
    ++commands;
    return TRUE;
  }
};

TEST(AfxReflection, ControlNotificationsReachTheControlsObjectFirst) {
  platform::HeadlessDesktop desktop;
  Parent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  SelfNotifying child;
  ASSERT_TRUE(child.CreateEx(0, nullptr, "Child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, parent.m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(40))));
  EXPECT_EQ(parent.SendMessage(WM_COMMAND, MAKEWPARAM(40, BN_CLICKED), reinterpret_cast<LPARAM>(child.m_hWnd)), 77);
  EXPECT_EQ(parent.commands, 0);
  DRAWITEMSTRUCT draw{ODT_LISTBOX, 40, 0, ODA_DRAWENTIRE, 0, child.m_hWnd, nullptr, {0, 0, 1, 1}, 0};
  EXPECT_EQ(parent.SendMessage(WM_DRAWITEM, 40, reinterpret_cast<LPARAM>(&draw)), 77);
  // Unlike DRAWITEMSTRUCT, this structure holds no window handle, so the control can be found only
  // by its id, 40.
  MEASUREITEMSTRUCT measure{ODT_LISTBOX, 40, 0, 0, 0, 0};
  EXPECT_EQ(parent.SendMessage(WM_MEASUREITEM, 40, reinterpret_cast<LPARAM>(&measure)), 77);
  // A menu's owner-draw messages are the parent's own.
  MEASUREITEMSTRUCT menu{ODT_MENU, 0, 0, 0, 0, 0};
  parent.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&menu));
  EXPECT_EQ(child.seen, (std::vector<UINT>{WM_COMMAND, WM_DRAWITEM, WM_MEASUREITEM}));
  // A command without a control (a menu or an accelerator) is the parent's.
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(40, 0), 0);
  EXPECT_EQ(parent.commands, 1);
  parent.SendMessage(WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(child.m_hWnd));
  EXPECT_EQ(child.seen.back(), static_cast<UINT>(WM_CTLCOLORLISTBOX));
  child.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
