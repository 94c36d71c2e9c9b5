// The small controls inside dialogs on the headless desktop: Ctrl+Enter in
// the send edit, the colours of the coloured edit and static, and the
// rename edit's limit, selection and keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/ctl/WinControls.h"
#include "platform/gdi/WinSysColors.h"
#include "resources/ids.h"
#include "support/PrivateHome.h"
#include "ui/BCSmallEdits.h"
#include "ui/BCSharedGdi.h"
#include "ui/BCTextDialog.h"
#include "SmallDialogsFixture.h"

namespace {

// Checks small edit and static controls by attaching them to the controls of real dialogs and then
// typing, reading text and sampling screen pixels. A plain modeless dialog made from the input
// template serves as host for each test and is destroyed before the base fixture goes. The
// Ctrl+Enter check runs a modal text dialog instead, because it must see the dialog end. Wrapper
// objects are locals, so they are released from a window that lives on before they go out of
// scope.
class SmallEdits : public smalldialogstest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    ASSERT_TRUE(m_host.Create(IDD_INPUT));
    m_host.ShowWindow(SW_SHOW);
    m_desktop->Pump();
  }
  void TearDown() override {
    // SetUp may have stopped before the host had a window, so the handle is checked first.
    if (m_host.m_hWnd) m_host.DestroyWindow();
    Fixture::TearDown();
  }

  // The colour at the centre of the host's control.
  COLORREF CentreColour(int id) {
    // Painting is done by messages, so pending ones are handled before the pixel is read;
    // otherwise the old colour would be seen.
    m_desktop->Pump();
    RECT r{};
    GetWindowRect(GetDlgItem(m_host.m_hWnd, id), &r);
    return m_desktop->Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  CDialog m_host;
};

// Enter alone breaks the line; Ctrl+Enter gives the stored button the focus
// and presses it, which ends the dialog.
template <class Edit>
void CtrlEnterPressesTheStoredButton(smalldialogstest::Fixture& fixture, platform::HeadlessDesktop& desktop) {
  // The limit of 100 makes the dialog editable and leaves ample room, so no keystroke is lost to
  // the limit.
  BCTextDialog dialog(nullptr, 100, 0, 0, "", -1);
  Edit edit;
  // Names the button that Ctrl+Enter will press; it must be set before the key arrives.
  edit.m_buttonId = IDOK;
  std::string before;
  desktop.OnModal(IDD_TEXT, [&](HWND d) {
    // The control exists only once the dialog is open, so attaching happens in the handler. The
    // wrapper itself lives outside and outlasts the window.
    ASSERT_TRUE(edit.SubclassDlgItem(IDC_TEXT, CWnd::FromHandle(d)));
    fixture.ClickControl(d, IDC_TEXT);
    desktop.Type("ab");
    desktop.Key(VK_RETURN);
    desktop.Type("cd");
    // Saved before Ctrl+Enter ends the dialog; it shows that the plain Enter added a line break
    // and pressed no button.
    before = desktop.Control(d, IDC_TEXT).text;
    EXPECT_TRUE(IsWindowVisible(d));
    desktop.Key(VK_RETURN, {VK_CONTROL});
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(before, "ab\r\ncd");
  EXPECT_STREQ(static_cast<const char*>(dialog.m_text), "ab\r\ncd");
}

TEST_F(SmallEdits, CtrlEnterInASendEditPressesTheStoredButton) {
  CtrlEnterPressesTheStoredButton<BCSendEdit>(*this, *m_desktop);
  CtrlEnterPressesTheStoredButton<BCTabEdit>(*this, *m_desktop);
}

TEST_F(SmallEdits, TheColouredEditAndStaticPaintTheirOwnBackground) {
  BCColorEdit edit;
  BCColorStatic label;
  ASSERT_TRUE(edit.SubclassDlgItem(IDC_INPUT_TEXT, &m_host));
  ASSERT_TRUE(label.SubclassDlgItem(IDC_INPUT_PROMPT, &m_host));
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Forces a repaint after subclassing, so the sampled pixel comes from the wrapper's colouring
  // and not from an earlier paint.
  InvalidateRect(label.m_hWnd, nullptr, TRUE);
  EXPECT_EQ(CentreColour(IDC_INPUT_PROMPT), face) << "no colours set: the default colouring";
  edit.SetBackgroundColor(RGB(255, 255, 0));
  label.SetColors(RGB(255, 0, 0), RGB(0, 0, 255));
  InvalidateRect(edit.m_hWnd, nullptr, TRUE);
  InvalidateRect(label.m_hWnd, nullptr, TRUE);
  EXPECT_EQ(CentreColour(IDC_INPUT_TEXT), RGB(255, 255, 0));
  EXPECT_EQ(CentreColour(IDC_INPUT_PROMPT), RGB(0, 0, 255));
  label.SetColors(RGB(255, 255, 255), RGB(0, 128, 0));
  label.SetWindowText("Announcements");
  InvalidateRect(label.m_hWnd, nullptr, TRUE);
  m_desktop->Pump();
  RECT r{};
  label.GetWindowRect(&r);
  // Sampled 2 pixels inside the right edge, since the centre could now fall on a letter of the new
  // text.
  EXPECT_EQ(m_desktop->Pixel(r.right - 2, (r.top + r.bottom) / 2), RGB(0, 128, 0)) << "a new brush for new colours";
  Snapshot(m_host.m_hWnd, "coloured-controls");
  // Both must let go of their windows here: the host lives longer than these locals, and the next
  // edit attaches to the same control.
  edit.UnsubclassWindow();
  label.UnsubclassWindow();

  BCTabEdit tabEdit;
  ASSERT_TRUE(tabEdit.SubclassDlgItem(IDC_INPUT_TEXT, &m_host));
  tabEdit.SetBackgroundColor(RGB(0, 255, 255));
  InvalidateRect(tabEdit.m_hWnd, nullptr, TRUE);
  EXPECT_EQ(CentreColour(IDC_INPUT_TEXT), RGB(0, 255, 255)) << "the messaging windows' edit";
  tabEdit.UnsubclassWindow();
}

TEST_F(SmallEdits, TheRenameEditTakesTwentyBytesOfWholeCharacters) {
  // The rename edit takes its font and background brush from the shared objects, so they have to
  // exist before it is created.
  ASSERT_TRUE(CreateSharedGdi());
  // The edit lies over a row of a list box of the class library, its
  // parent, which hands it its colour requests.
  CWnd listBox;
  ASSERT_TRUE(listBox.CreateEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 5, 250, 60, m_host.m_hWnd,
                               reinterpret_cast<HMENU>(98)));
  HWND list = listBox.m_hWnd;
  BCRenameEdit edit;
  // Created without WS_VISIBLE, because the test watches what being shown does to the selection.
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, CRect(2, 2, 200, 22), &listBox, 99));
  EXPECT_EQ(edit.SendMessage(EM_GETLIMITTEXT), BCRenameEdit::kRenameLimit);
  ASSERT_NE(GetNormalFont(), nullptr);
  EXPECT_EQ(reinterpret_cast<HFONT>(edit.SendMessage(WM_GETFONT)), static_cast<HFONT>(*GetNormalFont()));
  // By asking for all keys the edit gets Enter itself; otherwise the dialog would use it for its
  // default button.
  EXPECT_NE(edit.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
  edit.SetWindowText("Ann");
  edit.ShowWindow(SW_SHOW);
  int start = -1, end = -1;
  edit.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 3) << "shown with all its text selected";
  ::SetFocus(edit.m_hWnd);
  // Replaces the selected "Ann". Eleven letters of 2 bytes make 22, so the limit of 20 lets ten
  // through.
  m_desktop->Type("ñññññññññññ");  // 22 bytes
  EXPECT_EQ(m_desktop->Control(list, 99).text, "ññññññññññ");
  m_desktop->Pump();
  RECT r{};
  edit.GetWindowRect(&r);
  EXPECT_EQ(m_desktop->Pixel(r.right - 4, (r.top + r.bottom) / 2), GetSysColor(COLOR_BTNFACE))
      << "the shared brush, first of the button-face colour";
  Snapshot(m_host.m_hWnd, "rename-edit");
  m_desktop->Key(VK_RETURN);
  EXPECT_EQ(GetFocus(), list) << "Enter hands the focus to the parent";
  EXPECT_TRUE(IsWindow(m_host.m_hWnd)) << "and presses no button of the dialog";
  // Child first, then its parent, and the shared font and brush last, when no window uses them any
  // more.
  edit.DestroyWindow();
  listBox.DestroyWindow();
  DeleteSharedGdi();
}

}  // namespace
