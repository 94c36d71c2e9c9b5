/*
 * Shows and hides a tooltip by moving the pointer over tools and advancing the desktop's clock, so
 * that delays are tested without waiting. Mouse messages reach the tooltip in one of two ways: a
 * hook relays each message to it, or the tool's window is subclassed and hands them over. The
 * fixture installs the hook with a global handle and removes both before the windows go. Each test
 * registers a tool, moves, advances the time, and then reads the state, the paint log or the
 * notifications the parent recorded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/WinCommonControls.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/res/WinResourceLoad.h"
#include "RecordingParent.h"

namespace {

// The hook is a plain function without access to the fixture, so the handle of the current tooltip
// is kept here. It is null between tests, which makes the relay do nothing.
HWND g_tip = nullptr;

// As the windows of the program do in PreTranslateMessage: every message
// goes to the tooltip first.
bool RelayToTip(MSG* msg) {
  if (g_tip) SendMessage(g_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
  // The tooltip only listens: false lets the message go on to the window it was meant for.
  return false;
}

class ToolTips : public RecordingFixture {
 protected:
  void SetUp() override {
    // The base comes first, because the tooltip needs its parent window top_. The hook is
    // installed only once the tooltip exists.
    RecordingFixture::SetUp();
    tip_ = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, top_, nullptr, nullptr,
                          nullptr);
    ASSERT_NE(tip_, nullptr);
    g_tip = tip_;
    platform::SetPreTranslateHook(&RelayToTip);
    button_ = Child("Button", "Status", BS_PUSHBUTTON, RECT{200, 200, 280, 224}, 30);
  }
  void TearDown() override {
    // The hook and the handle are cleared before the base tears down, so that messages sent during
    // the teardown are not relayed to a tooltip that may be gone.
    platform::SetPreTranslateHook(nullptr);
    g_tip = nullptr;
    RecordingFixture::TearDown();
  }
  // A tool of the parent: its rectangle (10, 10)-(110, 40) as tool 5.
  void AddRectTool(LPSTR text, HINSTANCE hinst = nullptr) {
    // No flags are set, so uId is a plain number and the rectangle is in the parent's client
    // coordinates. The text may be a string, the callback marker that makes the tooltip ask the
    // parent, or a string id packed into the pointer.
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = top_;
    ti.uId = 5;
    ti.rect = RECT{10, 10, 110, 40};
    ti.hinst = hinst;
    ti.lpszText = text;
    ASSERT_TRUE(SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  void AddWindowTool(const char* text) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    // With this flag uId holds a window handle, and the whole window is the tool; no rectangle is
    // needed.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = top_;
    ti.uId = reinterpret_cast<UINT_PTR>(button_);
    ti.lpszText = const_cast<LPSTR>(text);
    ASSERT_TRUE(SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  }
  platform::ctl::ToolTipInfo State() { return platform::ctl::ToolTipState(tip_); }
  // Reads the record without emptying it, so codes pile up until a test calls Take.
  std::vector<UINT> TipNotices() {
    std::vector<UINT> codes;
    for (const Heard& h : recorder_.heard)
      if (h.message == WM_NOTIFY) codes.push_back(h.code);
    return codes;
  }

  HWND tip_ = nullptr;
  HWND button_ = nullptr;
};

TEST_F(ToolTips, ARectangleToolAsksForItsTextOnlyAfterTheHoverDelay) {
  recorder_.notify = [](NMHDR* h) -> LRESULT {
    if (h->code == TTN_NEEDTEXT) std::strcpy(reinterpret_cast<NMTTDISPINFO*>(h)->szText, "Online Only");
    return 0;
  };
  AddRectTool(LPSTR_TEXTCALLBACK);
  recorder_.Take();
  desktop_->Move(Screen(top_, 50, 20));
  // 499 and then 2 more milliseconds bracket the default hover delay of 500: no tip and no request
  // at 499, both at 501.
  desktop_->Advance(499);
  EXPECT_FALSE(State().shown);
  EXPECT_TRUE(TipNotices().empty());  // not asked yet
  desktop_->Advance(2);
  auto state = State();
  EXPECT_TRUE(state.shown);
  EXPECT_EQ(state.text, "Online Only");
  EXPECT_EQ(state.toolId, 5u);
  EXPECT_EQ(state.toolWindow, top_);
  EXPECT_TRUE(IsWindowVisible(tip_));
  std::vector<Heard> heard = recorder_.Take();
  ASSERT_GE(heard.size(), 2u);
  // The text is asked for before the tip is announced, because the tip cannot be shown without
  // knowing it. More notifications may follow these two.
  EXPECT_EQ(heard[0], (Heard{WM_NOTIFY, 5, TTN_NEEDTEXT, 0}));
  EXPECT_EQ(heard[1], (Heard{WM_NOTIFY, 5, TTN_SHOW, 0}));
  // The tip stands below the pointer and shows its text.
  RECT r;
  GetWindowRect(tip_, &r);
  POINT pointer = Screen(top_, 50, 20);
  EXPECT_GT(r.top, pointer.y);
  bool drawn = false;
  for (const auto& e : desktop_->LastPaint(tip_))
    if (e.text == "Online Only") drawn = true;
  EXPECT_TRUE(drawn);
  // Leaving the tool puts it away.
  desktop_->Move(Screen(top_, 300, 100));
  EXPECT_FALSE(State().shown);
  EXPECT_FALSE(IsWindowVisible(tip_));
  // Only the hiding is listed, as Take above had removed the earlier codes.
  EXPECT_EQ(TipNotices(), (std::vector<UINT>{TTN_POP}));
  recorder_.notify = nullptr;
}

TEST_F(ToolTips, AWindowToolShowsItsOwnTextAndAPressPutsItAway) {
  AddWindowTool("Change your status");
  POINT over = Centre(button_);
  desktop_->Move(over);
  desktop_->Advance(600);
  EXPECT_TRUE(State().shown);
  EXPECT_EQ(State().text, "Change your status");
  EXPECT_EQ(State().toolWindow, button_);
  desktop_->Press(over);
  EXPECT_FALSE(State().shown);
  desktop_->Release(over);
  // One pixel further is still the same tool. It shows that neither a new move nor more time
  // brings the tip back after a press.
  desktop_->Move(POINT{over.x + 1, over.y});
  desktop_->Advance(1000);
  EXPECT_FALSE(State().shown);  // not again until the pointer leaves the tool
  // Leaving the tool ends the suppression, so the next hover starts afresh.
  desktop_->Move(Screen(top_, 300, 100));
  desktop_->Move(over);
  desktop_->Advance(600);
  EXPECT_TRUE(State().shown);
}

TEST_F(ToolTips, TheTipGoesAfterTheAutomaticPopDelay) {
  AddWindowTool("Status");
  SendMessage(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(2000, 0));
  EXPECT_EQ(SendMessage(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);
  desktop_->Move(Centre(button_));
  // The tip appears at 500 and its own time starts then. After 1990 more it still stands; another
  // 20 make 2010, past the 2000 set above.
  desktop_->Advance(500);
  ASSERT_TRUE(State().shown);
  desktop_->Advance(1990);
  EXPECT_TRUE(State().shown);
  desktop_->Advance(20);
  EXPECT_FALSE(State().shown);
}

TEST_F(ToolTips, AnInactiveTooltipShowsNothing) {
  AddWindowTool("Status");
  SendMessage(tip_, TTM_ACTIVATE, FALSE, 0);
  desktop_->Move(Centre(button_));
  desktop_->Advance(1000);
  EXPECT_FALSE(State().shown);
  SendMessage(tip_, TTM_ACTIVATE, TRUE, 0);
  // The pointer leaves and comes back, so that the tool is entered anew while the tooltip is
  // active.
  desktop_->Move(Screen(top_, 300, 100));
  desktop_->Move(Centre(button_));
  desktop_->Advance(600);
  EXPECT_TRUE(State().shown);
}

TEST_F(ToolTips, AStringIdToolReadsTheStringTable) {
  // The pointer carries the number 61829 instead of an address. The tooltip has to recognise that
  // and load the string with that id.
  AddRectTool(MAKEINTRESOURCE(61829));
  desktop_->Move(Screen(top_, 50, 20));
  desktop_->Advance(600);
  EXPECT_EQ(State().text, "160");
}

// Texts in and out stay within the 80 bytes of a request, cut between
// characters.
TEST_F(ToolTips, TextsAreBoundedToTheRequestBuffer) {
  // Static, because the tooltip receives a pointer to these bytes after the hook has returned, and
  // because the hook can then use it without a capture.
  static std::string longText;
  longText = std::string(78, 'a') + "\xC3\xA9" + std::string(100, 'b');  // the e-acute spans bytes 78 and 79
  recorder_.notify = [](NMHDR* h) -> LRESULT {
    // Here the parent points to its own string instead of filling szText, so the length is not
    // limited by the request's buffer and the tooltip must do the cutting.
    if (h->code == TTN_NEEDTEXT) reinterpret_cast<NMTTDISPINFO*>(h)->lpszText = longText.data();
    return 0;
  };
  AddRectTool(LPSTR_TEXTCALLBACK);
  desktop_->Move(Screen(top_, 50, 20));
  desktop_->Advance(600);
  // 80 bytes hold 79 of text and a terminator. The e-acute would end at the 80th byte, so it is
  // dropped whole and 78 letters remain.
  EXPECT_EQ(State().text, std::string(78, 'a'));
  char out[100];
  std::memset(out, 'x', sizeof out);
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = top_;
  ti.uId = 5;
  ti.lpszText = out;
  SendMessage(tip_, TTM_GETTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(std::string(out), std::string(78, 'a'));
  // Index 80 is the first byte after the 80 that TTM_GETTEXT may fill.
  EXPECT_EQ(out[80], 'x');
  recorder_.notify = nullptr;
  // An unknown tool answers nothing and writes nothing.
  std::memset(out, 'x', sizeof out);
  ti.uId = 99;
  EXPECT_FALSE(SendMessage(tip_, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&ti)));
  SendMessage(tip_, TTM_GETTEXT, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(out[0], 'x');
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
  ti.uId = 5;
  SendMessage(tip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
  EXPECT_FALSE(State().shown);
}

// TTF_SUBCLASS: the tool's window hands its mouse messages to the tooltip
// itself; nothing is relayed. Deleting the tool gives the window its own
// procedure back.
TEST_F(ToolTips, ASubclassingToolNeedsNoRelaying) {
  platform::SetPreTranslateHook(nullptr);
  // Kept to tell later whether the window has its original procedure.
  auto own = GetWindowLongPtr(button_, GWLP_WNDPROC);
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = top_;
  ti.uId = reinterpret_cast<UINT_PTR>(button_);
  ti.lpszText = const_cast<LPSTR>("Set your status");
  ASSERT_TRUE(SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_NE(GetWindowLongPtr(button_, GWLP_WNDPROC), own);
  desktop_->Move(Centre(button_));
  desktop_->Advance(600);
  EXPECT_TRUE(State().shown);
  EXPECT_EQ(State().text, "Set your status");
  recorder_.Take();
  // The subclass must both inform the tooltip and pass the message on: the tip disappears and the
  // parent still hears BN_CLICKED.
  desktop_->Click(Centre(button_));  // the press reaches the tooltip too
  EXPECT_FALSE(State().shown);
  EXPECT_EQ(recorder_.Codes(WM_COMMAND), (std::vector<UINT>{BN_CLICKED}));  // and the button still works
  SendMessage(tip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(GetWindowLongPtr(button_, GWLP_WNDPROC), own);
  // A watched window may go first; the tooltip may go first.
  ASSERT_TRUE(SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  // The tool is still registered when its window is destroyed; the move that follows must work
  // with that tool's window gone.
  DestroyWindow(button_);
  desktop_->Move(Screen(top_, 5, 5));
  HWND other = Child("Button", "Other", BS_PUSHBUTTON, RECT{10, 300, 80, 324}, 31);
  ti.uId = reinterpret_cast<UINT_PTR>(other);
  ASSERT_TRUE(SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  // This time the tooltip goes while the other button is still subclassed. The button must get its
  // procedure back, or the click would run into a tooltip that no longer exists.
  DestroyWindow(tip_);
  desktop_->Click(Centre(other));
  // Comparing with the first button's procedure works because both windows are of the Button
  // class.
  EXPECT_EQ(GetWindowLongPtr(other, GWLP_WNDPROC), own);
}

}  // namespace
