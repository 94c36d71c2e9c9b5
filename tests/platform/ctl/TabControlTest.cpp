/*
 * Drives a tab control by messages and by simulated mouse and keyboard input, then compares its
 * selection, tab rectangles, painted captions and the notifications its parent records. Make fills
 * a control and empties the record, so each test starts from a known state with the first tab
 * selected if there is one. Expected results come from two sides: the answers to messages, and the
 * control's own state read through TabsState. The distinction that runs through the tests is that
 * a selection made by message is silent, while one made by the user asks the parent first and
 * tells it afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/WinCommonControls.h"
#include "platform/wm/WinPaint.h"
#include "RecordingParent.h"

namespace {

class Tabs : public RecordingFixture {
 protected:
  // Tab i carries the value 100 + i as its data. The record is emptied last, so notifications from
  // the setup do not show up in a test's expectations.
  HWND Make(std::vector<const char*> captions) {
    HWND t = Child(WC_TABCONTROL, "", WS_TABSTOP, RECT{10, 10, 310, 210}, 20);
    for (size_t i = 0; i < captions.size(); ++i) Insert(t, static_cast<int>(i), captions[i], static_cast<LPARAM>(100 + i));
    desktop_->Pump();
    recorder_.Take();
    return t;
  }
  // Returns the control's answer: the index the tab really got, or -1 when it was refused. The
  // const_cast is there because TCITEM serves reading and writing alike and has a non-const text
  // pointer.
  static LRESULT Insert(HWND t, int at, const char* text, LPARAM data = 0) {
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<LPSTR>(text);
    item.lParam = data;
    return SendMessage(t, TCM_INSERTITEM, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
  }
  static std::vector<std::string> Captions(HWND t) {
    std::vector<std::string> v;
    for (const auto& tab : platform::ctl::TabsState(t).tabs) v.push_back(tab.text);
    return v;
  }
  // The rectangle is in the control's coordinates and clicks are in the screen's, hence the
  // conversion. The index must be that of an existing tab, as it is not checked here.
  POINT TabCentre(HWND t, int i) {
    RECT r = platform::ctl::TabsState(t).tabs[static_cast<size_t>(i)].rect;
    return Screen(t, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // What the parent hears from the control with id 20 when the user changes the selection: first
  // the question, then the news.
  const Heard kChanging{WM_NOTIFY, 20, TCN_SELCHANGING, 0};
  const Heard kChange{WM_NOTIFY, 20, TCN_SELCHANGE, 0};
};

// Tabs are measured without drawing on the desktop: laying them out opens
// no desktop DC, whose release would count the overlay's rows again.
TEST_F(Tabs, MeasuringTheTabsLeavesTheDesktopOverlayAlone) {
  // Only the difference counts, because the counter also holds recounts from before this test.
  const long long before = platform::OverlayRecounts();
  HWND t = Make({"General", "Contacts", "Sounds"});
  RECT first{}, second{};
  ASSERT_TRUE(SendMessage(t, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
  ASSERT_TRUE(SendMessage(t, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
  EXPECT_GT(first.right - first.left, 0);
  EXPECT_EQ(second.left, first.right);
  EXPECT_EQ(platform::OverlayRecounts() - before, 0);
}

// Messages in, the selection and notifications out.
TEST_F(Tabs, InsertingDeletingAndSelectingByMessage) {
  HWND t = Make({});
  EXPECT_EQ(SendMessage(t, TCM_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(Insert(t, 0, "General"), 0);
  EXPECT_EQ(SendMessage(t, TCM_GETCURSEL, 0, 0), 0);  // the first tab is selected
  EXPECT_EQ(Insert(t, 5, "Sounds"), 1);               // past the end: appended
  EXPECT_EQ(Insert(t, 1, "Contacts"), 1);
  EXPECT_EQ(Insert(t, -1, "Nowhere"), -1);
  EXPECT_EQ(Captions(t), (std::vector<std::string>{"General", "Contacts", "Sounds"}));
  // The answer is the index that was selected before, here the first tab's 0.
  EXPECT_EQ(SendMessage(t, TCM_SETCURSEL, 2, 0), 0);  // answers the previous one
  EXPECT_EQ(SendMessage(t, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(recorder_.Take().empty());  // TCM_SETCURSEL tells nobody
  EXPECT_EQ(Insert(t, 0, "First"), 0);  // the selected tab moves along
  EXPECT_EQ(SendMessage(t, TCM_GETCURSEL, 0, 0), 3);
  // Tab 3 is the selected one. Deleting it leaves no tab selected instead of passing the selection
  // to a neighbour, and 4 - 1 = 3 tabs remain.
  EXPECT_TRUE(SendMessage(t, TCM_DELETEITEM, 3, 0));
  EXPECT_EQ(SendMessage(t, TCM_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(SendMessage(t, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_TRUE(SendMessage(t, TCM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessage(t, TCM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(Tabs, OutOfRangeIndexesAnswerMinusOneOrFalseAndTouchNothing) {
  HWND t = Make({"One", "Two"});
  char buffer[8];
  // The x bytes, like the odd numbers in the rectangle below, are markers: if a refused message
  // wrote anything at the start of either, the checks after the loop would see it.
  std::memset(buffer, 'x', sizeof buffer);
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  RECT r{1, 2, 3, 4};
  // With two tabs, index 2 is the first one past the end. The -1 becomes the largest WPARAM, so it
  // tests that a huge unsigned value is not taken for a valid index.
  for (WPARAM bad : {static_cast<WPARAM>(-1), WPARAM{2}, WPARAM{1000}}) {
    EXPECT_EQ(SendMessage(t, TCM_SETCURSEL, bad, 0), -1);
    EXPECT_FALSE(SendMessage(t, TCM_GETITEM, bad, reinterpret_cast<LPARAM>(&item)));
    EXPECT_FALSE(SendMessage(t, TCM_SETITEM, bad, reinterpret_cast<LPARAM>(&item)));
    EXPECT_FALSE(SendMessage(t, TCM_DELETEITEM, bad, 0));
    EXPECT_FALSE(SendMessage(t, TCM_GETITEMRECT, bad, reinterpret_cast<LPARAM>(&r)));
  }
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(SendMessage(t, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessage(t, TCM_GETITEMCOUNT, 0, 0), 2);
}

TEST_F(Tabs, ItemTextsComeBackBoundedByTheCallersBuffer) {
  HWND t = Make({"R\xC3\xA9glages", "Two"});  // an e-acute at bytes 1 and 2
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  TCITEM item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = buffer;
  // The limit given is smaller than the real buffer, so a write past the limit lands in memory the
  // test can look at. It leaves 2 bytes for text and 1 for the terminator; "R" and the two-byte
  // e-acute would need 3.
  item.cchTextMax = 3;
  ASSERT_TRUE(SendMessage(t, TCM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(buffer, "R");  // the e-acute does not fit whole in two bytes
  // Byte 3 is the first one beyond the limit of 3.
  EXPECT_EQ(buffer[3], 'x');
  EXPECT_EQ(item.lParam, 100);
  item.cchTextMax = 0;
  // The first call left an "R" here, so the marker has to be set again. The message still succeeds
  // with no room for text.
  buffer[0] = 'x';
  ASSERT_TRUE(SendMessage(t, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(buffer[0], 'x');  // no room: nothing written
}

// Real input: clicks and arrow keys, with the parent asked first.
TEST_F(Tabs, ClicksAndArrowKeysSelectWithTheirNotifications) {
  HWND t = Make({"General", "Contacts", "Sounds"});
  desktop_->Click(TabCentre(t, 1));
  EXPECT_EQ(SendMessage(t, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetFocus(), t);
  EXPECT_EQ(recorder_.Take(), (std::vector<Heard>{kChanging, kChange}));
  // Selecting the tab that is already selected is no change, so the parent is not even asked.
  desktop_->Click(TabCentre(t, 1));  // the selected tab again: nothing
  EXPECT_TRUE(recorder_.Take().empty());
  // The key reaches the control because the first click gave it the focus.
  desktop_->Key(VK_RIGHT);
  EXPECT_EQ(SendMessage(t, TCM_GETCURSEL, 0, 0), 2);
  std::vector<Heard> heard = recorder_.Take();
  ASSERT_EQ(heard.size(), 3u);
  // The key itself is reported before the selection changes. Only its code is compared; the other
  // two are compared whole.
  EXPECT_EQ(heard[0].code, TCN_KEYDOWN);
  EXPECT_EQ(heard[1], kChanging);
  EXPECT_EQ(heard[2], kChange);
  desktop_->Key(VK_RIGHT);  // the last one: it stays
  EXPECT_EQ(SendMessage(t, TCM_GETCURSEL, 0, 0), 2);
  desktop_->Key(VK_HOME);
  EXPECT_EQ(SendMessage(t, TCM_GETCURSEL, 0, 0), 0);
}

TEST_F(Tabs, TheParentCanRefuseTheChange) {
  HWND t = Make({"General", "Contacts"});
  // A nonzero answer to TCN_SELCHANGING vetoes the change; the parent then hears no TCN_SELCHANGE
  // and the first tab stays selected.
  recorder_.notify = [](NMHDR* h) -> LRESULT { return h->code == TCN_SELCHANGING ? TRUE : 0; };
  desktop_->Click(TabCentre(t, 1));
  EXPECT_EQ(SendMessage(t, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(recorder_.Take(), (std::vector<Heard>{kChanging}));
  recorder_.notify = nullptr;
}

TEST_F(Tabs, TheDisplayAreaLiesUnderTheRowAndAdjustsBothWays) {
  HWND t = Make({"General", "Contacts"});
  RECT window;
  GetWindowRect(t, &window);
  RECT area = window;
  // FALSE turns a window rectangle into the display area inside it; TRUE, further down, goes the
  // other way. The two must be exact opposites, so the round trip has to end at the starting
  // rectangle.
  SendMessage(t, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  RECT tab{};
  ASSERT_TRUE(SendMessage(t, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab)));
  // The tab's rectangle is relative to the control and the area is in screen coordinates, so the
  // window's top is added before they are compared.
  EXPECT_GT(area.top, window.top + tab.bottom);  // below the row of tabs
  EXPECT_GT(area.left, window.left);
  EXPECT_LT(area.right, window.right);
  EXPECT_LT(area.bottom, window.bottom);
  SendMessage(t, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
  EXPECT_EQ(area.left, window.left);
  EXPECT_EQ(area.top, window.top);
  EXPECT_EQ(area.right, window.right);
  EXPECT_EQ(area.bottom, window.bottom);
  // The tabs stand side by side, each as wide as its caption and more.
  auto tabs = platform::ctl::TabsState(t).tabs;
  EXPECT_EQ(tabs[1].rect.left, tabs[0].rect.right);
  EXPECT_GT(tabs[1].rect.right - tabs[1].rect.left, tabs[0].rect.right - tabs[0].rect.left);  // "Contacts" is longer
  // The point lies 2 pixels below the tab's upper edge. The flags start at 0 and are filled in by
  // the message.
  TCHITTESTINFO hit{{(tabs[1].rect.left + tabs[1].rect.right) / 2, tabs[1].rect.top + 2}, 0};
  EXPECT_EQ(SendMessage(t, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_ONITEMLABEL));
  // Inside the 300 x 200 control but far below the row of tabs: no tab is hit, so the answer is
  // -1.
  hit.pt = POINT{250, 150};
  EXPECT_EQ(SendMessage(t, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_NOWHERE));
}

TEST_F(Tabs, EachTabIsPaintedWithItsCaptionAndRepaintedWhenSelected) {
  HWND t = Make({"General", "Contacts"});
  std::vector<std::string> texts;
  // The log keeps the order of drawing, so the list of texts also shows which tab was painted
  // last.
  for (const auto& e : desktop_->LastPaint(t))
    if (e.primitive == "DrawText") texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Contacts", "General"}));  // the selected one last, on top
  SendMessage(t, TCM_SETCURSEL, 1, 0);
  desktop_->Pump();
  texts.clear();
  for (const auto& e : desktop_->LastPaint(t))
    if (e.primitive == "DrawText") texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"General", "Contacts"}));
}

}  // namespace
