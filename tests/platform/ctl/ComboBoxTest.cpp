/*
 * Exercises the combo box: searching and sorting, index checks, sizing, opening and choosing by
 * mouse or keys, and typing into its edit part. State comes from the CB_ messages or from
 * ComboState, which returns a snapshot and so is called again after each change. The parent's
 * notification codes gather in commands_, where their order counts as well as their presence.
 * Tests clear that list just before the action they compare.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "ControlFixture.h"

namespace {

class Combos : public ControlFixture {
 protected:
  void SetUp() override { StartRecording("CtlComboParent"); }
  HWND Make(DWORD style) {
    HWND c = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 24, top_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(3)), nullptr, nullptr);
    // Only "away" is in lower case, which lets the sorted test tell an order that ignores case
    // from a plain byte order.
    for (const char* t : {"Online", "away", "Busy", "Offline"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    return c;
  }
};

TEST_F(Combos, SortedEntriesFoundExactlyAndByPrefix) {
  HWND c = Make(CBS_DROPDOWNLIST | CBS_SORT);
  auto info = platform::ctl::ComboState(c);
  std::vector<std::string> texts;
  for (const auto& e : info.entries) texts.push_back(e.text);
  // Sorted by bytes, "away" would come last, since lower-case letters follow the capitals.
  EXPECT_EQ(texts, (std::vector<std::string>{"away", "Busy", "Offline", "Online"}));
  // A start of -1 searches from the first entry. The exact search ignores case but wants the whole
  // text, so "busy" is found and "Bus" is not.
  EXPECT_EQ(SendMessage(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("busy")), 1);
  EXPECT_EQ(SendMessage(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Bus")), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("o")), 2);
  // The search begins behind the given index: "o" from the top finds "Offline" at 2, and starting
  // from 2 it finds "Online" at 3.
  EXPECT_EQ(SendMessage(c, CB_FINDSTRING, 2, reinterpret_cast<LPARAM>("o")), 3);  // after the start
  // This finds by prefix and also selects, so the box's own text changes with it.
  EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("onl")), 3);
  char text[32];
  GetWindowText(c, text, sizeof text);
  EXPECT_STREQ(text, "Online");
}

// A combo box's scroll-bar styles are its list's: the closed box has no bar
// of its own, its client area is the whole face; and the face follows a
// font given after the box was made, growing with a larger one.
TEST_F(Combos, TheClosedBoxHasNoBarAndItsFaceFollowsTheFont) {
  HWND c = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 200, 120,
                          top_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(4)), nullptr, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(GetWindowLong(c, GWL_STYLE) & WS_VSCROLL, 0);
  RECT window{}, client{};
  GetWindowRect(c, &window);
  GetClientRect(c, &client);
  EXPECT_EQ(client.right, window.right - window.left) << "no room kept for a bar";
  // The height with the default font, against which the larger font is measured.
  const int small = window.bottom - window.top;
  // A negative height asks for the size of the characters themselves, here 32 pixels.
  HFONT large = CreateFont(-32, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
  SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(large), TRUE);
  GetWindowRect(c, &window);
  EXPECT_GT(window.bottom - window.top, small + 16);
  // The box uses the font without owning it, so it has to be gone before the font is deleted.
  DestroyWindow(c);
  DeleteObject(large);
}

TEST_F(Combos, OutOfRangeIndexesAnswerCbErr) {
  HWND c = Make(CBS_DROPDOWNLIST);
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // With four entries the valid indexes are 0 to 3: tried here are the one before, the first one
  // past the end and one far beyond.
  for (WPARAM bad : {static_cast<WPARAM>(-1), WPARAM{4}, WPARAM{400}}) {
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, bad, reinterpret_cast<LPARAM>(buffer)), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, bad, 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, bad, 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, bad, 1), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, bad, 0), CB_ERR);
    // For -1 this is no failure: it clears the choice, and CB_ERR is its normal answer.
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, bad, 0), CB_ERR);
  }
  EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), CB_ERR);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
  // None of the refused reads wrote to the buffer.
  EXPECT_EQ(buffer[0], 'x');
  // A size of 4 holds three characters and the terminator; the byte behind them stays 'x'.
  EXPECT_EQ(platform::ctl::ComboText(c, 0, buffer, 4), 3);  // "Onl"
  EXPECT_STREQ(buffer, "Onl");
  EXPECT_EQ(buffer[4], 'x');
}

TEST_F(Combos, ClicksAndKeysDropChooseAndNotify) {
  HWND c = Make(CBS_DROPDOWNLIST);
  desktop_->Pump();
  commands_.clear();
  POINT p{20, 10};
  ClientToScreen(c, &p);
  desktop_->Click(p);
  EXPECT_TRUE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  // The box takes the focus before it drops its list, and the parent hears of it in that order.
  EXPECT_EQ(commands_, (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
  commands_.clear();
  // Nothing is chosen yet, so the first key goes to entry 0 and the second to entry 1. Each step
  // reports a change at once, before Return confirms it and closes the list.
  desktop_->Key(VK_DOWN);
  desktop_->Key(VK_DOWN);
  desktop_->Key(VK_RETURN);
  EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(SendMessage(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(commands_, (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  // The list is closed here, and the letter still moves the choice from "away" to "Busy".
  desktop_->Type("b");  // type-ahead by first letter
  EXPECT_EQ(platform::ctl::ComboState(c).text, "Busy");
  desktop_->Key(VK_F4);
  EXPECT_TRUE(platform::ctl::ComboState(c).dropped);
  SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(platform::ctl::ComboState(c).dropped);
}

// A click on the field of an editable box is for its text: only its
// button drops the list. A list box of a fixed choice drops wherever it is
// clicked.
TEST_F(Combos, AnEditableFieldDropsItsListOnlyFromItsButton) {
  struct Case {
    DWORD style;
    int x;  // from the left, or from the right when negative
    bool drops;
  } cases[] = {{CBS_DROPDOWN, 20, false}, {CBS_DROPDOWN, 150, false}, {CBS_DROPDOWN, -8, true},
               {CBS_DROPDOWNLIST, 20, true}, {CBS_DROPDOWNLIST, -8, true}};
  for (const Case& c : cases) {
    HWND combo = Make(c.style);
    desktop_->Pump();
    RECT r;
    GetClientRect(combo, &r);
    // A negative x is measured back from the right edge, so -8 lands on the button, while 150 is
    // still in the field.
    desktop_->Click(Screen(combo, c.x >= 0 ? c.x : r.right + c.x, r.bottom / 2));
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0, c.drops) << c.style << " at " << c.x;
    EXPECT_EQ(GetFocus(), combo);
    DestroyWindow(combo);
  }
}

TEST_F(Combos, DropDownEditPartTakesTypingWithinItsLimit) {
  HWND c = Make(CBS_DROPDOWN);
  // The limit counts bytes: h takes one and the e-acute two, which fills all three.
  SendMessage(c, CB_LIMITTEXT, 3, 0);
  SetFocus(c);
  commands_.clear();
  desktop_->Type("h\xC3\xA9y");  // the y does not fit
  EXPECT_EQ(platform::ctl::ComboState(c).text, "h\xC3\xA9");
  EXPECT_NE(std::find(commands_.begin(), commands_.end(), CBN_EDITCHANGE), commands_.end());
  // One key removes both bytes of the e-acute.
  desktop_->Key(VK_BACK);
  EXPECT_EQ(platform::ctl::ComboState(c).text, "h");
  char text[2];
  EXPECT_EQ(SendMessage(c, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 1);
  EXPECT_STREQ(text, "h");
}

TEST_F(Combos, TheOpenedListIsAWindowBelowTheFaceThatChoosesByClick) {
  // Made by hand because Make passes a height of 24, and this test needs one with room for the
  // list.
  HWND c = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 200, 120, top_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(4)), nullptr, nullptr);
  for (const char* t : {"Online", "Away", "Busy", "Offline"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  desktop_->Pump();
  RECT face;
  GetWindowRect(c, &face);
  EXPECT_LT(face.bottom - face.top, 40);  // the template's height is the face and the list together
  commands_.clear();
  desktop_->Click(Screen(c, 20, 8));
  auto info = platform::ctl::ComboState(c);
  // The list's window exists only while the box is dropped, and the lines below use its handle.
  ASSERT_TRUE(info.dropped);
  ASSERT_NE(info.list, nullptr);
  EXPECT_TRUE(IsWindowVisible(info.list));
  RECT list;
  GetWindowRect(info.list, &list);
  EXPECT_EQ(list.top, face.bottom);
  EXPECT_EQ(list.left, face.left);
  // Each entry is a row of the list, drawn; the one under the pointer is marked.
  std::vector<std::string> rows;
  // The rows are read from the text that was really drawn, in drawing order, not from the stored
  // entries.
  for (const auto& e : desktop_->LastPaint(info.list))
    if (e.primitive == "DrawText") rows.push_back(e.text);
  EXPECT_EQ(rows, (std::vector<std::string>{"Online", "Away", "Busy", "Offline"}));
  // The 2 is the border, one pixel above and one below. The third row's middle is then one border
  // pixel, two rows and half a row below the top.
  int rowHeight = (list.bottom - list.top - 2) / 4;
  POINT third{list.left + 20, list.top + 1 + rowHeight * 2 + rowHeight / 2};
  desktop_->Move(third);
  // Moving only marks the entry; it becomes the choice with the click.
  EXPECT_EQ(platform::ctl::ComboState(c).hot, 2);
  desktop_->Click(third);
  info = platform::ctl::ComboState(c);
  EXPECT_FALSE(info.dropped);
  EXPECT_EQ(info.list, nullptr);
  EXPECT_EQ(info.current, 2);
  EXPECT_EQ(commands_, (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  // A click outside the opened list closes it and keeps the choice.
  desktop_->Click(Screen(c, 20, 8));
  commands_.clear();
  // Right of the box by 50 pixels, yet still over the parent window.
  desktop_->Click(POINT{face.right + 50, face.top});
  EXPECT_FALSE(platform::ctl::ComboState(c).dropped);
  EXPECT_EQ(platform::ctl::ComboState(c).current, 2);
  // Leaving this way reports a cancel in place of CBN_SELENDOK, and no change of selection.
  EXPECT_EQ(commands_, (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

}  // namespace
