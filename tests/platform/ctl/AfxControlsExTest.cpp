// The class library's forms of buttons, statics, the check list box, tabs,
// tooltips and the range controls, and dialog controls bound to objects
// by data exchange.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/AfxControls.h"
#include "platform/afx/AfxControlsEx.h"
#include "platform/afx/AfxDialog.h"
#include "platform/display/HeadlessDesktop.h"
#include "resources/ids.h"
#include "AfxFixture.h"

namespace {

// A static that colours itself, as the program's coloured statics do.
class ColourStatic : public CStatic {
 public:
  COLORREF text = RGB(0, 0, 128);
  CBrush brush;
  int asked = 0;
  // Answers the colour request that the parent reflects to the static. The text colour set on dc
  // here is the one the control then draws with, and the returned brush fills its background. The
  // brush belongs to this object, so it stays valid for as long as the control can ask.
  HBRUSH CtlColor(CDC* dc, UINT ctlColor) {
    ++asked;
    kind = ctlColor;
    dc->SetTextColor(text);
    dc->SetBkColor(RGB(255, 255, 224));
    return reinterpret_cast<HBRUSH>(brush.GetSafeHandle());
  }
  // 99 is no CTLCOLOR_ code, so an unchanged value shows that the request never arrived.
  UINT kind = 99;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ColourStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// A check box whose object hears its own clicks.
class CountingButton : public CButton {
 public:
  int clicks = 0;
  int messages = 0;
  void OnClicked() { ++clicks; }
  // Counts the messages and passes each one on. Without the call to the base class the check box
  // would neither paint nor toggle.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    ++messages;
    return CButton::WindowProc(message, wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CountingButton, CButton)
  ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class ConfirmDialog : public CDialog {
 public:
  ConfirmDialog() : CDialog(IDD_TEST_CONFIRM) {}
  ColourStatic m_text;
  CountingButton m_check;
  int m_dontShow = 0;
  int exchanges = 0;
  // Runs at creation and again for each UpdateData, in both directions. DDX_Control attaches an
  // object only while it has no window, so repeated runs leave the bindings alone; DDX_Check moves
  // the value one way or the other.
  void DoDataExchange(CDataExchange* dx) override {
    ++exchanges;
    DDX_Control(dx, IDC_CONFIRM_TEXT, m_text);
    DDX_Control(dx, IDC_DONT_SHOW, m_check);
    DDX_Check(dx, IDC_DONT_SHOW, m_dontShow);
  }
};

using AfxControlsEx = AfxFixture;

TEST_F(AfxControlsEx, DataExchangeBindsDialogControlsToObjectsOnce) {
  ConfirmDialog dialog;
  // Made before the dialog, because the static asks for its brush at its first paint.
  dialog.m_text.brush.CreateSolidBrush(RGB(255, 255, 224));
  ASSERT_TRUE(dialog.Create(IDD_TEST_CONFIRM));
  desktop_->Pump();
  HWND text = ::GetDlgItem(dialog.m_hWnd, IDC_CONFIRM_TEXT);
  HWND check = ::GetDlgItem(dialog.m_hWnd, IDC_DONT_SHOW);
  EXPECT_EQ(dialog.m_text.m_hWnd, text);
  // FromHandlePermanent finds only objects attached to a window and makes no temporary one, so
  // equality proves that the dialog's own member is bound.
  EXPECT_EQ(CWnd::FromHandlePermanent(check), &dialog.m_check);
  // The control's messages pass through its object and still do what the
  // control does.
  RECT r;
  ::GetClientRect(check, &r);
  desktop_->Click(Screen(check, 5, r.bottom / 2));
  EXPECT_GT(dialog.m_check.messages, 0);
  EXPECT_EQ(dialog.m_check.clicks, 1);  // the reflected BN_CLICKED
  EXPECT_EQ(dialog.m_check.GetCheck(), BST_CHECKED);
  // TRUE copies from the controls to the members: the box was checked by the click, so m_dontShow
  // turns from 0 to 1.
  EXPECT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.m_dontShow, 1);
  EXPECT_EQ(CWnd::FromHandlePermanent(check), &dialog.m_check);  // bound once, however often exchanged
  // The parent's colour request for the static goes to the static's object.
  EXPECT_GT(dialog.m_text.asked, 0);
  EXPECT_EQ(dialog.m_text.kind, static_cast<UINT>(CTLCOLOR_STATIC));
  bool blue = false;
  // Looks through the recorded drawing calls of the static's last paint for text in the colour
  // that CtlColor set, which shows that the answer reached the actual drawing.
  for (const auto& e : desktop_->LastPaint(text))
    if (e.primitive == "DrawText" && e.color == RGB(0, 0, 128)) blue = true;
  EXPECT_TRUE(blue);
  // GetWindowText asks the control.
  CString got;
  dialog.m_text.SetWindowText("Sure?");
  dialog.m_text.GetWindowText(got);
  EXPECT_STREQ(got, "Sure?");
  dialog.DestroyWindow();
  // Destroying the dialog destroys its controls too, and each bound object lets go of its handle.
  EXPECT_EQ(dialog.m_check.m_hWnd, nullptr);
}

TEST_F(AfxControlsEx, AMissingControlFailsTheExchange) {
  class Missing : public CDialog {
   public:
    Missing() : CDialog(IDD_TEST_CONFIRM) {}
    CButton m_none;
    // The template has no control 4242, so there is nothing to attach. The dialog itself is still
    // created; the failure shows in UpdateData's result, and the member stays without a window.
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 4242, m_none); }
  } dialog;
  ASSERT_TRUE(dialog.Create(IDD_TEST_CONFIRM));
  EXPECT_FALSE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.m_none.m_hWnd, nullptr);
  dialog.DestroyWindow();
}

// An owner-drawn button draws itself when its parent is a class-library
// window.
class Swatch : public CButton {
 public:
  std::vector<UINT> states;
  void DrawItem(LPDRAWITEMSTRUCT item) override { states.push_back(item->itemState); }
};

// The drawing request goes to parent_, which hands it to the button's object. Only the last
// recorded state is checked after the press and after the release, so extra repaints do no harm.
TEST_F(AfxControlsEx, AnOwnerDrawnButtonObjectDrawsItself) {
  Swatch swatch;
  ASSERT_TRUE(swatch.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 40, 40), &parent_, 12));
  desktop_->Pump();
  ASSERT_FALSE(swatch.states.empty());
  desktop_->Press(Screen(swatch.m_hWnd, 5, 5));
  EXPECT_TRUE(swatch.states.back() & ODS_SELECTED);
  desktop_->Release(Screen(swatch.m_hWnd, 5, 5));
  EXPECT_FALSE(swatch.states.back() & ODS_SELECTED);
}

// Keeps the control id of each check notice. The notice code is in the high word of wParam and the
// id in the low word; every command still goes on to the base class.
class CheckParent : public CWnd {
 public:
  std::vector<int> changes;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) == CLBN_CHKCHANGE) changes.push_back(LOWORD(wParam));
    return CWnd::OnCommand(wParam, lParam);
  }
};

TEST_F(AfxControlsEx, ACheckListBoxChecksByClickAndSpaceAndKeepsItsRowsData) {
  CheckParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "Checks", WS_POPUP | WS_VISIBLE, 50, 50, 300, 300, nullptr, nullptr));
  SetForegroundWindow(parent.m_hWnd);
  CCheckListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, CRect(10, 10, 210, 210), &parent, 30));
  for (const char* t : {"Alice", "Bob", "Carol"}) list.AddString(t);
  list.SetItemData(1, 0xB0B);
  list.Enable(2, FALSE);
  desktop_->Pump();
  RECT row{};
  list.GetItemRect(1, &row);
  // Six pixels from the row's left edge falls on the box, while the click at 80 below falls on the
  // text.
  desktop_->Click(Screen(list.m_hWnd, row.left + 6, (row.top + row.bottom) / 2));  // on Bob's box
  EXPECT_EQ(list.GetCheck(1), BST_CHECKED);
  EXPECT_EQ(parent.changes, (std::vector<int>{30}));
  desktop_->Click(Screen(list.m_hWnd, row.left + 80, (row.top + row.bottom) / 2));  // on the text: selects only
  EXPECT_EQ(list.GetCheck(1), BST_CHECKED);
  EXPECT_EQ(list.GetCurSel(), 1);
  // Space toggles the current row, which the click on the text has just made row 1. Bob goes from
  // checked to unchecked and the parent gets its second notice.
  desktop_->Key(VK_SPACE);
  EXPECT_EQ(list.GetCheck(1), BST_UNCHECKED);
  list.GetItemRect(2, &row);
  desktop_->Click(Screen(list.m_hWnd, row.left + 6, (row.top + row.bottom) / 2));  // a disabled row
  EXPECT_EQ(list.GetCheck(2), BST_UNCHECKED);
  // Two notices in all: the click on Bob's box and the space key. The click on the text and the
  // one on the disabled row add none.
  EXPECT_EQ(parent.changes.size(), 2u);
  EXPECT_EQ(list.GetItemData(1), 0xB0Bu);  // the caller's data, beside the check
  CString text;
  list.GetText(1, text);
  EXPECT_STREQ(text, "Bob");
  // The list has three rows, so row 7 answers LB_ERR for reading and for writing.
  EXPECT_EQ(list.GetCheck(7), LB_ERR);
  EXPECT_EQ(list.SetItemData(7, 1), LB_ERR);
  // A check repaints its own row; the rows are drawn with their boxes,
  // checked or not.
  auto boxesPainted = [&] {
    // Counts the frame controls in the list's last paint, one for each row's box, so the result is
    // the number of rows that were redrawn.
    int boxes = 0;
    for (const auto& e : desktop_->LastPaint(list.m_hWnd))
      if (e.primitive == "DrawFrameControl") ++boxes;
    return boxes;
  };
  list.SetCheck(0, BST_CHECKED);
  desktop_->Pump();
  EXPECT_EQ(boxesPainted(), 1);
  InvalidateRect(list.m_hWnd, nullptr, TRUE);
  desktop_->Pump();
  EXPECT_EQ(boxesPainted(), 3);
  // Alice's row was checked just above. An unchecked row 0 with Bob's data therefore shows that
  // check and data both moved with the row, and that neither stayed behind at its index.
  list.DeleteString(0);
  EXPECT_EQ(list.GetCheck(0), BST_UNCHECKED);  // Bob's row moved up with its state
  EXPECT_EQ(list.GetItemData(0), 0xB0Bu);
  parent.DestroyWindow();
}

class TipParent : public CWnd {
 public:
  std::vector<UINT_PTR> asked;
  // Answers the tooltip's request before any message map is searched. The message is tested first
  // because lParam points to an NMHDR only for WM_NOTIFY. The text is copied into the structure's
  // own buffer, so nothing has to outlive the call, and TRUE ends the dispatch.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TTN_NEEDTEXT) {
      auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
      asked.push_back(info->hdr.idFrom);
      std::strcpy(info->szText, "Busy");
      *result = 0;
      return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
};

TEST_F(AfxControlsEx, TabsTooltipsAndRangeControlsThroughTheirObjects) {
  TipParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "Tips", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr));
  SetForegroundWindow(parent.m_hWnd);
  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(10, 10, 210, 110), &parent, 40));
  EXPECT_EQ(tabs.InsertItem(0, "All"), 0);
  EXPECT_EQ(tabs.InsertItem(1, "Online"), 1);
  // SetCurSel returns the tab selected before, which is 0: the first tab inserted became the
  // current one by itself.
  EXPECT_EQ(tabs.SetCurSel(1), 0);
  CRect area(0, 0, 200, 100);
  // FALSE turns the control's whole rectangle into the area left for a page, so the top moves down
  // below the row of tabs.
  tabs.AdjustRect(FALSE, &area);
  EXPECT_GT(area.top, 0);
  char caption[4];
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = caption;
  // The limit counts the terminator, so four bytes hold "Onl".
  item.cchTextMax = sizeof caption;
  EXPECT_TRUE(tabs.GetItem(1, &item));
  EXPECT_STREQ(caption, "Onl");

  CButton status;
  ASSERT_TRUE(status.Create("Online", WS_VISIBLE, CRect(220, 10, 300, 34), &parent, 41));
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&parent, TTS_ALWAYSTIP));
  EXPECT_TRUE(tips.AddTool(&status));  // by window, text asked for
  tips.Activate(TRUE);
  desktop_->Pump();
  POINT over = Screen(status.m_hWnd, 10, 10);
  MSG move{status.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, over};
  // The cursor is moved to the same point that the relayed message names, so that both agree when
  // the tip is due.
  desktop_->Move(over);
  tips.RelayEvent(&move);
  // The tip appears only after a delay; advancing the desktop's clock by 600 milliseconds passes
  // it without real waiting.
  desktop_->Advance(600);
  // The tool was added by window, so the request carries the window's handle in idFrom instead of
  // a small id.
  EXPECT_EQ(parent.asked, (std::vector<UINT_PTR>{reinterpret_cast<UINT_PTR>(status.m_hWnd)}));
  EXPECT_TRUE(platform::ctl::ToolTipState(tips.m_hWnd).shown);
  CString tip;
  tips.GetText(tip, &status);
  EXPECT_STREQ(tip, "Busy");

  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_VISIBLE, CRect(10, 120, 210, 140), &parent, 42));
  // With a range of 0 to 10 and steps of 4 the position goes 4, 8, then 12, which is 2 past the
  // end and wraps to 2. StepIt returns the position before the step, hence 8.
  progress.SetRange32(0, 10);
  progress.SetStep(4);
  progress.StepIt();
  progress.StepIt();
  EXPECT_EQ(progress.StepIt(), 8);
  EXPECT_EQ(progress.GetPos(), 2);  // past the end, round again
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_VISIBLE, CRect(10, 150, 210, 180), &parent, 43));
  slider.SetRange(0, 100, TRUE);
  slider.SetPos(100);
  EXPECT_EQ(slider.GetPos(), 100);
  EXPECT_EQ(slider.GetRangeMax(), 100);
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(10, 190, 60, 210), &parent, 44));
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_SETBUDDYINT, CRect(60, 190, 76, 210), &parent, 45));
  // The buddy and the range are set before the position: UDS_SETBUDDYINT then writes the 3 into
  // the edit, and 3 lies within 1 to 9.
  spin.SetBuddy(&edit);
  spin.SetRange(1, 9);
  spin.SetPos(3);
  CString shown;
  edit.GetWindowText(shown);
  EXPECT_STREQ(shown, "3");
  int low = 0, high = 0;
  spin.GetRange(low, high);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 9);
  // The buddy is returned as the very object that was given, not as a temporary wrapper around its
  // handle.
  EXPECT_EQ(spin.GetBuddy(), &edit);
  parent.DestroyWindow();
}

}  // namespace
