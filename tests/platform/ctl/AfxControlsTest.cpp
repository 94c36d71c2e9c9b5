/*
 * Drives list box, edit and combo box objects on the fixture's parent window and checks what they
 * answer. The owner-drawn list leaves its sorting, row height and keys to overrides in its object,
 * reached through the parent. The text cases check that copies and limits count bytes, keep room
 * for the terminator and never split a UTF-8 character.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/afx/AfxControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "AfxFixture.h"

namespace {

// An owner-drawn list that sorts its rows by item data itself.
class DataList : public CListBox {
 public:
  int compared = 0;
  int CompareItem(LPCOMPAREITEMSTRUCT c) override {
    ++compared;
    // Compares instead of subtracting, since a difference of unsigned values could lose its sign
    // when narrowed to int.
    return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
  }
  void MeasureItem(LPMEASUREITEMSTRUCT m) override { m->itemHeight = 20; }
  // -2 tells the list that the key is dealt with; -1 asks for its usual action, so the down arrow
  // still moves.
  int VKeyToItem(UINT key, UINT) override { return key == VK_END ? -2 : -1; }
};

using AfxControls = AfxFixture;

TEST_F(AfxControls, OwnerDrawnListSortsThroughItsObject) {
  DataList list;
  RECT r{10, 10, 210, 210};
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT, r, &parent_, 9));
  // The list has no LBS_HASSTRINGS, so the pointer argument is stored as the row's data and never
  // read as text. 30, 10, 20 end up as 10, 20, 30.
  for (DWORD_PTR d : {30u, 10u, 20u}) list.AddString(reinterpret_cast<LPCSTR>(d));
  EXPECT_GT(list.compared, 0);
  EXPECT_EQ(list.GetItemData(0), 10u);
  EXPECT_EQ(list.GetItemData(2), 30u);
  EXPECT_EQ(list.GetItemHeight(0), 20);
  list.SetCurSel(0);
  ::SetFocus(list.m_hWnd);
  desktop_->Key(VK_END);  // the object answers -2: nothing moves
  EXPECT_EQ(list.GetCurSel(), 0);
  desktop_->Key(VK_DOWN);
  EXPECT_EQ(list.GetCurSel(), 1);
  list.DestroyWindow();
}

TEST_F(AfxControls, ListTextIsBoundedAndEditLimitsHold) {
  CListBox list;
  RECT r{10, 10, 210, 210};
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, r, &parent_, 9));
  list.AddString("caf\xC3\xA9 au lait");
  char small[5];
  // The filler shows that the terminator is really written after "caf".
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(list.GetText(0, small, 5), 3);  // "caf" then é does not fit in 4
  EXPECT_STREQ(small, "caf");
  CString all;
  list.GetText(0, all);
  EXPECT_STREQ(static_cast<LPCSTR>(all), "caf\xC3\xA9 au lait");
  list.GetText(7, all);
  EXPECT_STREQ(static_cast<LPCSTR>(all), "");

  CEdit edit;
  RECT er{10, 220, 210, 244};
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, er, &parent_, 10));
  edit.SetLimitText(4);
  edit.ReplaceSel("ab\xE2\x82\xAC");  // 5 bytes: the euro sign does not fit
  CString text;
  edit.GetWindowText(text);
  EXPECT_STREQ(static_cast<LPCSTR>(text), "ab");
  edit.DestroyWindow();
  list.DestroyWindow();
}

TEST_F(AfxControls, ComboEntriesCopyOutBoundedAndOutOfRangeAnswersCbErr) {
  CComboBox combo;
  RECT r{10, 10, 210, 34};
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, r, &parent_, 11));
  combo.AddString("\xC3\xA9t\xC3\xA9");
  combo.AddString("automne");
  // Sorting puts "automne" first, and the exact search ignores case; -1 searches from the start.
  EXPECT_EQ(combo.FindStringExact(-1, "AUTOMNE"), 0);
  char small[3];
  EXPECT_EQ(combo.GetLBText(1, small, 3), 2);  // one two-byte character
  EXPECT_STREQ(small, "\xC3\xA9");
  CString text;
  combo.GetLBText(5, text);
  EXPECT_STREQ(static_cast<LPCSTR>(text), "");
  EXPECT_EQ(combo.GetLBText(5, small, 3), CB_ERR);
  EXPECT_EQ(combo.SetCurSel(9), CB_ERR);
  combo.ShowDropDown();
  EXPECT_TRUE(combo.GetDroppedState());
  combo.DestroyWindow();
}

}  // namespace
