/*
 * Checks the button control's kinds, its mouse and keyboard handling, its drawing requests and its
 * radio groups. Input comes either from the headless desktop, as a user's would, or from messages
 * sent straight to the control; the outcome is read from the control's replies and from what
 * recorder_ noted at the parent. Tests call recorder_.Take() ahead of the input whose clicks they
 * count. The radio test builds a real dialog instead, because grouping depends on the dialog's
 * items and their order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/WinControls.h"
#include "platform/res/ResourceTables.h"
#include "RecordingParent.h"

namespace {

class Buttons : public RecordingFixture {
 protected:
  // The rectangle is 120 by 24 and the id is 7; the owner-drawn test relies on both the width and
  // the id. Buttons made by one test share the same place.
  HWND Make(DWORD style, const char* text = "Press") { return Child("Button", text, style, RECT{10, 10, 130, 34}, 7); }
  std::vector<UINT> Clicks() { return recorder_.Codes(WM_COMMAND); }
};

// What one click does to each kind of button: its check afterwards (twice
// clicked, for the cycling kinds), what it says to the dialog manager, and
// whether the parent hears BN_CLICKED.
TEST_F(Buttons, EachKindAnswersClicksAsItsKindDoes) {
  struct Case {
    const char* what;
    DWORD style;
    std::vector<int> checks;  // after each of three clicks
    LRESULT code;
    bool clicked;
  } cases[] = {
      {"push", BS_PUSHBUTTON, {0, 0, 0}, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, true},
      {"default push", BS_DEFPUSHBUTTON, {0, 0, 0}, DLGC_BUTTON | DLGC_DEFPUSHBUTTON, true},
      {"check box", BS_CHECKBOX, {0, 0, 0}, DLGC_BUTTON, true},
      {"automatic check box", BS_AUTOCHECKBOX, {1, 0, 1}, DLGC_BUTTON, true},
      {"three-state", BS_3STATE, {0, 0, 0}, DLGC_BUTTON, true},
      {"automatic three-state", BS_AUTO3STATE, {1, 2, 0}, DLGC_BUTTON, true},
      {"radio", BS_RADIOBUTTON, {0, 0, 0}, DLGC_BUTTON | DLGC_RADIOBUTTON, true},
      {"automatic radio", BS_AUTORADIOBUTTON, {1, 1, 1}, DLGC_BUTTON | DLGC_RADIOBUTTON, true},
      {"group box", BS_GROUPBOX, {0, 0, 0}, DLGC_STATIC, false},
      {"owner-drawn", BS_OWNERDRAW, {0, 0, 0}, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, true},
  };
  for (const Case& c : cases) {
    // Each way of clicking gets a fresh button, so the check left by the mouse round does not
    // shift the cycle in the message round. An automatic three-state box has to go 1, 2, 0 from
    // unchecked both times.
    for (bool byMessage : {false, true}) {
      HWND b = Make(c.style);
      EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.code) << c.what;
      recorder_.Take();
      // The length of checks also sets the number of clicks. Kinds that are not automatic stay at
      // 0, since changing their check is left to the parent that hears the click.
      for (int check : c.checks) {
        if (byMessage) {
          SendMessage(b, BM_CLICK, 0, 0);
        } else {
          desktop_->Click(Centre(b));
        }
        EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), check) << c.what << (byMessage ? " by BM_CLICK" : " by mouse");
      }
      EXPECT_EQ(Clicks().size(), c.clicked ? c.checks.size() : 0u) << c.what;
      // The next button is put at the same place, so this one has to go before the mouse clicks
      // there again.
      DestroyWindow(b);
    }
  }
}

TEST_F(Buttons, APressCountsOnlyWhenItEndsOverTheButton) {
  HWND b = Make(BS_PUSHBUTTON);
  recorder_.Take();
  // The button is 24 high, so 100 pixels below its centre is well outside it.
  POINT inside = Centre(b), outside{inside.x, inside.y + 100};
  desktop_->Press(inside);
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_FOCUS);
  desktop_->Move(outside);
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);  // drawn up while the pointer is away
  desktop_->Move(inside);
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  desktop_->Move(outside);
  // The button sees the moves outside because it holds the capture. A release out there sends no
  // click, yet it must still give the capture back.
  desktop_->Release(outside);
  EXPECT_TRUE(Clicks().empty());
  EXPECT_EQ(GetCapture(), nullptr);
  // A full click afterwards shows that the abandoned press left nothing behind that would swallow
  // or double it.
  desktop_->Click(inside);
  EXPECT_EQ(Clicks(), (std::vector<UINT>{BN_CLICKED}));
}

TEST_F(Buttons, TheSpaceBarPressesAndItsReleaseClicks) {
  HWND b = Make(BS_AUTOCHECKBOX);
  SetFocus(b);
  recorder_.Take();
  // Key down and key up are injected apart so that the state between them can be looked at:
  // pushed, but the check not yet changed.
  platform::InjectKey(VK_SPACE, true);
  desktop_->Pump();
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  platform::InjectKey(VK_SPACE, false);
  desktop_->Pump();
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Clicks(), (std::vector<UINT>{BN_CLICKED}));
}

TEST_F(Buttons, CheckMessagesKeepToWhatTheKindCanShow) {
  struct Case {
    DWORD style;
    WPARAM set;
    LRESULT got;
  } cases[] = {
      {BS_CHECKBOX, BST_CHECKED, BST_CHECKED},
      {BS_CHECKBOX, BST_INDETERMINATE, BST_CHECKED},  // two states only
      {BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
      {BS_AUTO3STATE, 7, BST_UNCHECKED},
      {BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED},  // push buttons have no check
  };
  for (const Case& c : cases) {
    HWND b = Make(c.style);
    // Values a kind cannot show are brought into its range: indeterminate on a two-state box reads
    // back as checked, 7 on a three-state box as unchecked, and a push button stays at 0.
    SendMessage(b, BM_SETCHECK, c.set, 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.got) << c.style << " " << c.set;
    DestroyWindow(b);
  }
  HWND b = Make(BS_PUSHBUTTON);
  // The style is changed on a live button, and its answer to WM_GETDLGCODE has to follow, since
  // that is how a dialog finds its default button.
  SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_TRUE(platform::ctl::ButtonState(b).isDefault);
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  // This sets only the pushed look, without any press or click.
  SendMessage(b, BM_SETSTATE, TRUE, 0);
  EXPECT_TRUE(platform::ctl::ButtonState(b).pushed);
}

TEST_F(Buttons, AnOwnerDrawnButtonIsDrawnByItsParentWithItsState) {
  HWND b = Make(BS_OWNERDRAW);
  // Nothing has been pumped yet, so making the visible button is already enough to have it drawn.
  // It is an ASSERT because back() on an empty vector is undefined.
  ASSERT_FALSE(recorder_.drawn.empty());
  DRAWITEMSTRUCT first = recorder_.drawn.back();
  EXPECT_EQ(first.CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(first.CtlID, 7u);
  EXPECT_EQ(first.hwndItem, b);
  EXPECT_EQ(first.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  // The item's rectangle is in the button's own coordinates: 130 - 10 = 120.
  EXPECT_EQ(first.rcItem.right, 120);
  recorder_.drawn.clear();
  desktop_->Press(Centre(b));
  ASSERT_FALSE(recorder_.drawn.empty());
  EXPECT_TRUE(recorder_.drawn.back().itemState & ODS_SELECTED);
  EXPECT_TRUE(recorder_.drawn.back().itemState & ODS_FOCUS);
  // Cleared again so that the last entry can come only from the release, which must report a
  // change of selection with ODS_SELECTED gone.
  recorder_.drawn.clear();
  desktop_->Release(Centre(b));
  ASSERT_FALSE(recorder_.drawn.empty());
  EXPECT_EQ(recorder_.drawn.back().itemAction, static_cast<UINT>(ODA_SELECT));
  EXPECT_FALSE(recorder_.drawn.back().itemState & ODS_SELECTED);
}

TEST_F(Buttons, PushButtonsAskForTheirColourAndChecksAsStatics) {
  HWND push = Make(BS_PUSHBUTTON);
  HWND check = Make(BS_AUTOCHECKBOX);
  (void)push;
  (void)check;
  std::vector<UINT> asked = recorder_.colourRequests;
  // Only the presence of each request is checked, as the order and number of paints do not matter
  // here.
  EXPECT_NE(std::find(asked.begin(), asked.end(), static_cast<UINT>(WM_CTLCOLORBTN)), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), static_cast<UINT>(WM_CTLCOLORSTATIC)), asked.end());
}

TEST_F(Buttons, TextOutIsBoundedAndCutBetweenCharacters) {
  // Six bytes: three letters, two for the e-acute and one for the exclamation mark.
  HWND b = Make(BS_PUSHBUTTON, "caf\xC3\xA9!");
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // Five includes the terminator, which leaves four bytes. The fourth would be the first half of
  // the e-acute, so the text ends after three.
  EXPECT_EQ(GetWindowText(b, buffer, 5), 3);  // "caf" and not half of the e-acute
  EXPECT_STREQ(buffer, "caf");
  // The first byte past the size that was passed must be untouched.
  EXPECT_EQ(buffer[5], 'x');
  // With six there is room for five bytes, so the e-acute fits whole and only the exclamation mark
  // is lost.
  EXPECT_EQ(SendMessage(b, WM_GETTEXT, 6, reinterpret_cast<LPARAM>(buffer)), 5);
  EXPECT_STREQ(buffer, "caf\xC3\xA9");
}

// Radio groups in a dialog: a click checks one and unchecks the rest of its
// group only; the arrow keys move within the group and check as they go.
INT_PTR CALLBACK KeepDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST_F(Buttons, RadioGroupsCheckOneAndTheArrowKeysMoveWithinTheGroup) {
  using platform::res::DialogItem;
  const DWORD radio = WS_VISIBLE | BS_AUTORADIOBUTTON;
  // A group runs from an item with WS_GROUP up to the next one that has it, so the order of the
  // items matters: 101 to 103 form one group, 201 and 202 the other.
  DialogItem items[] = {
      {"Button", "One", 0, 101, radio | WS_GROUP | WS_TABSTOP, 0, 4, 4, 60, 10},
      {"Button", "Two", 0, 102, radio, 0, 4, 16, 60, 10},
      {"Button", "Three", 0, 103, radio, 0, 4, 28, 60, 10},
      {"Button", "Other", 0, 201, radio | WS_GROUP | WS_TABSTOP, 0, 70, 4, 60, 10},
      {"Button", "Else", 0, 202, radio, 0, 70, 16, 60, 10},
  };
  // The 5 after items is their count and has to be kept in step with the array.
  platform::res::DialogTemplate t{0, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 140, 50, "Radios", nullptr, 8, 0, 0,
                                  items, 5, "test"};
  HWND dialog = CreateDialogIndirectParam(nullptr, &t, top_, KeepDialog, 0);
  ASSERT_NE(dialog, nullptr);
  desktop_->Pump();
  auto checks = [&] {
    std::vector<int> v;
    for (int id : {101, 102, 103, 201, 202}) v.push_back(static_cast<int>(IsDlgButtonChecked(dialog, id)));
    return v;
  };
  // The second group gets a check of its own first; the 1 in fourth place must then survive every
  // click and key in the first group.
  CheckDlgButton(dialog, 201, BST_CHECKED);
  desktop_->Click(Centre(GetDlgItem(dialog, 102)));
  EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0, 1, 0}));
  desktop_->Key(VK_DOWN);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 103);
  EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1, 1, 0}));
  desktop_->Key(VK_DOWN);  // wraps round inside the group
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
  EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0, 1, 0}));
  // Up from the first button wraps to the last of the same group, not to a button of the other
  // one.
  desktop_->Key(VK_UP);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 103);
  // FALSE asks for the next control rather than the previous one.
  EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 201), FALSE), GetDlgItem(dialog, 202));
  EnableWindow(GetDlgItem(dialog, 102), FALSE);  // disabled controls are passed over
  EXPECT_EQ(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, 101), FALSE), GetDlgItem(dialog, 103));
  DestroyWindow(dialog);
}

}  // namespace
