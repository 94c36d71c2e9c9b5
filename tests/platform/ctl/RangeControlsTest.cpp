// The progress bar, the trackbar and the up-down control: a position in a
// range, set by messages and, for the last two, moved by the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ctl/WinCommonControls.h"
#include "RecordingParent.h"

namespace {

class RangeControls : public RecordingFixture {};

TEST_F(RangeControls, AProgressBarKeepsItsPositionInItsRangeAndWrapsWhenStepping) {
  HWND p = Child(PROGRESS_CLASS, "", 0, RECT{10, 10, 210, 30}, 40);
  // The rows run in order on one bar, so each starts from what the row before left. The answer is
  // the old value of what the message changes: the first range is answered with the default 0 to
  // 100, the step of 40 with the default 10. The step past the end goes from 190 to 230, and the
  // 30 by which it passes 200 is the new position.
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT answer;
    int pos;  // afterwards
  } cases[] = {
      {"range 0..200", PBM_SETRANGE32, 0, 200, MAKELRESULT(0, 100), 0},
      {"position 50", PBM_SETPOS, 50, 0, 0, 50},
      {"past the end is the end", PBM_SETPOS, 900, 0, 50, 200},
      {"by a delta", PBM_DELTAPOS, static_cast<WPARAM>(-50), 0, 200, 150},
      {"step of 40", PBM_SETSTEP, 40, 0, 10, 150},
      {"a step", PBM_STEPIT, 0, 0, 150, 190},
      {"a step past the end starts again", PBM_STEPIT, 0, 0, 190, 30},
      {"a narrower range keeps the position inside", PBM_SETRANGE, 0, MAKELPARAM(0, 20), MAKELRESULT(0, 200), 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessage(p, c.message, c.wParam, c.lParam), c.answer) << c.what;
    EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), c.pos) << c.what;
  }
  PBRANGE range{};
  EXPECT_EQ(SendMessage(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
  EXPECT_EQ(range.iHigh, 20);
  EXPECT_TRUE(recorder_.Take().empty());  // a progress bar tells its parent nothing
}

TEST_F(RangeControls, AProgressBarFillsAsFarAsItsPosition) {
  // The bar is 200 pixels wide with the default range of 0 to 100, so 25 fills 50 pixels: x = 40
  // is inside and x = 60 is not. At 50 the fill reaches 100 pixels and takes in x = 60.
  HWND p = Child(PROGRESS_CLASS, "", PBS_SMOOTH, RECT{10, 10, 210, 30}, 40);
  SendMessage(p, PBM_SETPOS, 25, 0);
  desktop_->Pump();
  POINT filled = Screen(p, 40, 10), empty = Screen(p, 60, 10);
  EXPECT_EQ(desktop_->Pixel(filled.x, filled.y), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(desktop_->Pixel(empty.x, empty.y), GetSysColor(COLOR_HIGHLIGHT));
  SendMessage(p, PBM_SETPOS, 50, 0);
  desktop_->Pump();
  EXPECT_EQ(desktop_->Pixel(empty.x, empty.y), GetSysColor(COLOR_HIGHLIGHT));
}

class Trackbars : public RecordingFixture {
 protected:
  // Starts at the top of 0 to 100 with a page of 10. Whatever the set-up sent to the parent is
  // taken out of the recorder last, so a test hears just what it causes itself.
  HWND Make() {
    HWND t = Child(TRACKBAR_CLASS, "", WS_TABSTOP | TBS_AUTOTICKS, RECT{10, 10, 226, 40}, 41);
    SendMessage(t, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessage(t, TBM_SETPOS, TRUE, 100);
    SendMessage(t, TBM_SETPAGESIZE, 0, 10);
    recorder_.Take();
    return t;
  }
  static Heard Scroll(UINT code, int pos = 0) { return Heard{WM_HSCROLL, 41, code, pos}; }
};

TEST_F(Trackbars, KeysMoveByLinesPagesAndToTheEndsAndEachPressEndsTracking) {
  HWND t = Make();
  SetFocus(t);
  // Each key starts where the last one ended, from 100 to 99, 89, 0, 1, 11, 100 and 100 again, so
  // the order of the rows matters.
  struct Case {
    UINT vk;
    int pos;
    UINT code;
  } cases[] = {
      {VK_LEFT, 99, TB_LINEUP},    {VK_PRIOR, 89, TB_PAGEUP}, {VK_HOME, 0, TB_TOP},
      {VK_RIGHT, 1, TB_LINEDOWN}, {VK_NEXT, 11, TB_PAGEDOWN}, {VK_END, 100, TB_BOTTOM},
      {VK_RIGHT, 100, TB_LINEDOWN},  // at the end it stays, and still reports
  };
  for (const Case& c : cases) {
    desktop_->Key(c.vk);
    EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), c.pos) << c.vk;
    EXPECT_EQ(recorder_.Take(), (std::vector<Heard>{Scroll(c.code), Scroll(TB_ENDTRACK)})) << c.vk;
  }
}

TEST_F(Trackbars, DraggingTheThumbTracksThePointerAndClicksBesideItPage) {
  HWND t = Make();
  RECT thumb{}, channel{};
  SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessage(t, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  int y = (thumb.top + thumb.bottom) / 2;
  // The middle of the channel stands for the middle of the range, so dropping the thumb there
  // gives 50.
  int middle = (channel.left + channel.right) / 2;
  desktop_->Drag(Screen(t, (thumb.left + thumb.right) / 2, y), Screen(t, middle, y), 3);
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 50);
  std::vector<Heard> heard = recorder_.Take();
  // At least one TB_THUMBTRACK, then the final position and the end of tracking. How many tracks
  // come depends on the pointer's moves, so the count is left open.
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard.front().code, static_cast<UINT>(TB_THUMBTRACK));
  EXPECT_EQ(heard[heard.size() - 2], Scroll(TB_THUMBPOSITION, 50));
  EXPECT_EQ(heard.back(), Scroll(TB_ENDTRACK));
  desktop_->Click(Screen(t, channel.left + 2, y));  // left of the thumb: a page down the values
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 40);
  EXPECT_EQ(recorder_.Take(), (std::vector<Heard>{Scroll(TB_PAGEUP), Scroll(TB_ENDTRACK)}));
  // A position set by message moves the thumb and tells nobody.
  SendMessage(t, TBM_SETPOS, TRUE, 250);
  EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 100);
  SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  // 250 is held at the maximum, 100, where the thumb's centre stands on the channel's right edge.
  EXPECT_EQ((thumb.left + thumb.right) / 2, channel.right);
  EXPECT_TRUE(recorder_.Take().empty());
}

class UpDowns : public RecordingFixture {
 protected:
  // The buddy is set before the range and the position, so that setting the position also writes
  // it into the edit. What the parent heard meanwhile is dropped at the end.
  void Make(DWORD style) {
    edit_ = Child("Edit", "", 0, RECT{10, 10, 90, 32}, 50);
    updown_ = Child(UPDOWN_CLASS, "", style | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, RECT{0, 0, 16, 22}, 51);
    SendMessage(updown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
    SendMessage(updown_, UDM_SETRANGE32, 0, 10);
    SendMessage(updown_, UDM_SETPOS, 0, MAKELPARAM(5, 0));
    desktop_->Pump();
    recorder_.Take();
  }
  std::string BuddyText() {
    char text[32];
    GetWindowText(edit_, text, sizeof text);
    return text;
  }
  // A quarter of the way down lies in the upper arrow, three quarters in the lower one.
  POINT Upper() {
    RECT r;
    GetClientRect(updown_, &r);
    return Screen(updown_, r.right / 2, r.bottom / 4);
  }
  POINT Lower() {
    RECT r;
    GetClientRect(updown_, &r);
    return Screen(updown_, r.right / 2, r.bottom * 3 / 4);
  }
  HWND edit_ = nullptr, updown_ = nullptr;
};

TEST_F(UpDowns, TheArrowsStepThroughTheRangeAskingTheParentFirst) {
  Make(0);
  EXPECT_EQ(BuddyText(), "5");
  RECT e, u;
  GetWindowRect(edit_, &e);
  GetWindowRect(updown_, &u);
  EXPECT_EQ(u.top, e.top);  // stood at the buddy's right edge
  EXPECT_LE(u.left, e.right);
  desktop_->Click(Upper());
  EXPECT_EQ(BuddyText(), "6");
  std::vector<Heard> heard;
  for (const Heard& h : recorder_.Take())
    if (h.message != WM_COMMAND) heard.push_back(h);  // leave out the buddy's own notices
  ASSERT_EQ(heard.size(), 3u);
  // The parent is asked before the position changes, then hears the new position, 6, and last that
  // scrolling is over.
  EXPECT_EQ(heard[0], (Heard{WM_NOTIFY, 51, UDN_DELTAPOS, 0}));
  EXPECT_EQ(heard[1], (Heard{WM_VSCROLL, 51, SB_THUMBPOSITION, 6}));
  EXPECT_EQ(heard[2], (Heard{WM_VSCROLL, 51, SB_ENDSCROLL, 0}));
  // The parent may refuse a step.
  recorder_.notify = [](NMHDR* h) -> LRESULT { return h->code == UDN_DELTAPOS ? TRUE : 0; };
  desktop_->Click(Lower());
  EXPECT_EQ(BuddyText(), "6");
  // With no answer set the parent returns 0 again, which allows the step: four clicks go from 6 to
  // 10 and the other six change nothing.
  recorder_.notify = nullptr;
  for (int i = 0; i < 10; ++i) desktop_->Click(Upper());
  EXPECT_EQ(BuddyText(), "10");  // held at the top without UDS_WRAP
  EXPECT_EQ(LOWORD(SendMessage(updown_, UDM_GETPOS, 0, 0)), 10);
}

TEST_F(UpDowns, WrappingHoldingAndTheBuddysArrowKeys) {
  Make(UDS_WRAP);
  SendMessage(updown_, UDM_SETPOS, 0, MAKELPARAM(10, 0));
  desktop_->Click(Upper());
  EXPECT_EQ(BuddyText(), "0");  // wrapped round
  // A held arrow repeats on the clock.
  recorder_.Take();
  desktop_->Press(Upper());
  desktop_->Advance(500 + 3 * 100);
  desktop_->Release(Upper());
  EXPECT_EQ(BuddyText(), "5");  // one at the press, one after 500 ms, three more each 100 ms
  // The buddy's Up and Down keys step too.
  SetFocus(edit_);
  desktop_->Key(VK_DOWN);
  EXPECT_EQ(BuddyText(), "4");
  // A position the user typed counts; one that is no number is reported so.
  SetWindowText(edit_, "7");
  // The position is read from the buddy's text, not from the last value set; a high word of 0 says
  // that the text could be read as a number.
  EXPECT_EQ(SendMessage(updown_, UDM_GETPOS, 0, 0), MAKELRESULT(7, 0));
  SetWindowText(edit_, "seven");
  EXPECT_NE(HIWORD(SendMessage(updown_, UDM_GETPOS, 0, 0)), 0);
}

TEST_F(UpDowns, LargeNumbersShowThousandsUnlessAskedNotTo) {
  Make(0);
  SendMessage(updown_, UDM_SETRANGE32, 0, 20000);
  SendMessage(updown_, UDM_SETPOS, 0, MAKELPARAM(12345, 0));
  EXPECT_EQ(BuddyText(), "12,345");
  // Reading back must pass over the separator: "12,345" comes back as 12345.
  EXPECT_EQ(SendMessage(updown_, UDM_GETPOS, 0, 0), MAKELRESULT(12345, 0));
  // Changing the base rewrites the buddy's text at once: 12345 is 3 * 4096 + 3 * 16 + 9, so
  // 0x3039.
  SendMessage(updown_, UDM_SETBASE, 16, 0);
  EXPECT_EQ(BuddyText(), "0x3039");
}

}  // namespace
