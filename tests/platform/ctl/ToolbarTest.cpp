// The toolbar: messages in, button states, commands, tooltip requests and
// repaint out, by messages and through real input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/WinToolbar.h"
#include "RecordingParent.h"

namespace {

using platform::ctl::ToolbarState;

// The ids are distinct and none is 0, the id the separators carry, so a command always tells which
// button it came from.
constexpr int kOpen = 101, kSave = 102, kBold = 103, kLeft = 104, kRight = 105, kGone = 106;

// The defaults give an enabled push button without text; a text of -1 means none, while 0 and up
// index the strings added with TB_ADDSTRING. The record is zeroed first, so the fields not set
// here are 0.
TBBUTTON Button(int image, int id, BYTE style = TBSTYLE_BUTTON, BYTE state = TBSTATE_ENABLED, INT_PTR text = -1) {
  TBBUTTON b{};
  b.iBitmap = image;
  b.idCommand = id;
  b.fsState = state;
  b.fsStyle = style;
  b.iString = text;
  return b;
}

// A strip of three 16 x 15 pictures, red, green and blue, each with a
// light grey top row that the toolbar draws as the button face.
HBITMAP Strip() {
  HDC screen = GetDC(nullptr);
  // Made to match the screen's DC and not the memory DC: a fresh memory DC holds a monochrome
  // bitmap, and a bitmap compatible with it would lose the colours.
  HBITMAP strip = CreateCompatibleBitmap(screen, 48, 15);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP old = SelectObject(mem, strip);
  const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (int i = 0; i < 3; ++i) {
    HBRUSH brush = CreateSolidBrush(colours[i]);
    // Picture i covers the columns from 16 * i up to 16 * i + 16, so the blue one runs from 32 to
    // 48, the strip's right edge.
    RECT r{16 * i, 0, 16 * i + 16, 15};
    FillRect(mem, &r, brush);
    DeleteObject(brush);
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    RECT top{16 * i, 0, 16 * i + 16, 1};
    FillRect(mem, &top, grey);
    DeleteObject(grey);
  }
  // The strip must be selected out of the DC before the DC goes, since the caller uses the bitmap
  // and later deletes it.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return strip;
}

class Toolbars : public RecordingFixture {
 protected:
  // The windows go first and the bitmap after them, so the strip outlives the toolbar that was
  // given its handle. Tests that never call Make have no strip.
  void TearDown() override {
    RecordingFixture::TearDown();
    if (strip_) DeleteObject(strip_);
  }
  // Open, Save | Bold (check) | Left, Right (a check group).
  HWND Make(DWORD style = 0) {
    HWND t = Child(TOOLBARCLASSNAME, "", style, RECT{0, 0, 0, 0}, 40);
    // Tells the toolbar the size of the caller's button record before the first buttons are added,
    // as the common control expects.
    SendMessage(t, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    strip_ = Strip();
    // With a null instance the second field is a bitmap handle and not a resource id.
    TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(strip_)};
    // The answer is the index of the first new picture, 0 as the toolbar had none; buttons name
    // their pictures by counting from it.
    EXPECT_EQ(SendMessage(t, TB_ADDBITMAP, 3, reinterpret_cast<LPARAM>(&add)), 0);
    TBBUTTON buttons[] = {Button(0, kOpen),
                          Button(1, kSave),
                          Button(0, 0, TBSTYLE_SEP),
                          Button(2, kBold, TBSTYLE_CHECK),
                          Button(0, 0, TBSTYLE_SEP),
                          Button(0, kLeft, TBSTYLE_CHECKGROUP, TBSTATE_ENABLED | TBSTATE_CHECKED),
                          Button(1, kRight, TBSTYLE_CHECKGROUP)};
    EXPECT_TRUE(SendMessage(t, TB_ADDBUTTONS, std::size(buttons), reinterpret_cast<LPARAM>(buttons)));
    desktop_->Pump();
    // Drops whatever was heard during the setup, so tests compare only what they cause themselves.
    recorder_.Take();
    return t;
  }
  RECT RectOf(HWND t, int id) {
    RECT r{};
    // EXPECT and not ASSERT, because the function returns a value and ASSERT needs a void one. On
    // failure the test goes on with an empty rectangle.
    EXPECT_TRUE(SendMessage(t, TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r))) << id;
    return r;
  }
  POINT CentreOf(HWND t, int id) {
    RECT r = RectOf(t, id);
    return Screen(t, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static LRESULT State(HWND t, int id) { return SendMessage(t, TB_GETSTATE, static_cast<WPARAM>(id), 0); }
  // One rectangle for each picture drawn, in drawing order. Separators have no picture, so these
  // positions are not button indexes: entry 2 is Bold, whose index is 3.
  std::vector<RECT> PictureRects(HWND t) {
    std::vector<RECT> rects;
    for (const auto& e : desktop_->LastPaint(t))
      if (e.primitive == "ImageList_Draw") rects.push_back(e.rect);
    return rects;
  }
  // What the owner hears when the button is clicked; the command id stands where a control's id
  // would.
  static Heard Command(int id) { return Heard{WM_COMMAND, id, BN_CLICKED, 0}; }

  HBITMAP strip_ = nullptr;
};

TEST_F(Toolbars, ButtonsAreAddedInARowAndFoundByCommandAndIndex) {
  HWND t = Make();
  // Separators count as buttons here: five real ones and two separators.
  EXPECT_EQ(SendMessage(t, TB_BUTTONCOUNT, 0, 0), 7);
  EXPECT_EQ(SendMessage(t, TB_COMMANDTOINDEX, kBold, 0), 3);
  EXPECT_EQ(SendMessage(t, TB_COMMANDTOINDEX, 999, 0), -1);
  TBBUTTON got{};
  ASSERT_TRUE(SendMessage(t, TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(got.idCommand, kBold);
  EXPECT_EQ(got.iBitmap, 2);
  EXPECT_EQ(got.fsStyle, TBSTYLE_CHECK);
  EXPECT_EQ(got.fsState, TBSTATE_ENABLED);
  // Side by side from the left, separators 8 wide, the default 24 x 22.
  RECT open = RectOf(t, kOpen), save = RectOf(t, kSave), bold = RectOf(t, kBold);
  EXPECT_EQ(open.right - open.left, 24);
  EXPECT_EQ(open.bottom - open.top, 22);
  EXPECT_EQ(save.left, open.right);
  EXPECT_EQ(bold.left, save.right + 8);
  RECT item{};
  ASSERT_TRUE(SendMessage(t, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_TRUE(EqualRect(&item, &save));
  // Across the top of the parent, as high as a button and its margins.
  RECT window, parent;
  GetWindowRect(t, &window);
  GetClientRect(top_, &parent);
  EXPECT_EQ(window.right - window.left, parent.right);
  // A button's 22 pixels and 4 more for the margins.
  EXPECT_EQ(window.bottom - window.top, 26);
  EXPECT_EQ(SendMessage(t, TB_GETROWS, 0, 0), 1);
  // Inserting and deleting move the others.
  TBBUTTON extra = Button(1, kGone);
  // The new button goes in front, so Open moves from index 0 to 1 and to the right by one button's
  // width, to where its own right edge was.
  ASSERT_TRUE(SendMessage(t, TB_INSERTBUTTON, 0, reinterpret_cast<LPARAM>(&extra)));
  EXPECT_EQ(SendMessage(t, TB_COMMANDTOINDEX, kOpen, 0), 1);
  EXPECT_EQ(RectOf(t, kOpen).left, open.right);
  // Index 0 is the button just inserted; deleting it puts Open back where it started.
  ASSERT_TRUE(SendMessage(t, TB_DELETEBUTTON, 0, 0));
  EXPECT_EQ(RectOf(t, kOpen).left, open.left);
  EXPECT_EQ(SendMessage(t, TB_COMMANDTOINDEX, kGone, 0), -1);
}

// Each state message: its answer, the states after it, and nobody told.
TEST_F(Toolbars, StateMessagesChangeOnlyTheirButtons) {
  HWND t = Make();
  // The rows run in order on one toolbar, so each starts from the states the earlier ones left.
  // The watched button may differ from the one addressed: checking Right is watched once on Left,
  // to see it go out, and once on Right itself. Rows that address no button watch Open to see that
  // it stays as it was.
  struct Case {
    UINT message;
    int id;
    BOOL on;
    LRESULT answer;
    int watched;
    LRESULT state;  // TB_GETSTATE of the watched button afterwards
  } cases[] = {
      {TB_ENABLEBUTTON, kSave, FALSE, TRUE, kSave, 0},
      {TB_ENABLEBUTTON, kSave, TRUE, TRUE, kSave, TBSTATE_ENABLED},
      {TB_CHECKBUTTON, kBold, TRUE, TRUE, kBold, TBSTATE_ENABLED | TBSTATE_CHECKED},
      {TB_CHECKBUTTON, kBold, FALSE, TRUE, kBold, TBSTATE_ENABLED},
      {TB_CHECKBUTTON, kRight, TRUE, TRUE, kLeft, TBSTATE_ENABLED},  // the group's other goes out
      {TB_CHECKBUTTON, kRight, TRUE, TRUE, kRight, TBSTATE_ENABLED | TBSTATE_CHECKED},
      {TB_PRESSBUTTON, kOpen, TRUE, TRUE, kOpen, TBSTATE_ENABLED | TBSTATE_PRESSED},
      {TB_PRESSBUTTON, kOpen, FALSE, TRUE, kOpen, TBSTATE_ENABLED},
      {TB_INDETERMINATE, kOpen, TRUE, TRUE, kOpen, TBSTATE_ENABLED | TBSTATE_INDETERMINATE},
      {TB_SETSTATE, kOpen, TBSTATE_ENABLED, TRUE, kOpen, TBSTATE_ENABLED},
      {TB_ENABLEBUTTON, 999, TRUE, FALSE, kOpen, TBSTATE_ENABLED},  // no such button
      {TB_CHECKBUTTON, 0, TRUE, FALSE, kOpen, TBSTATE_ENABLED},      // a separator's id
      {TB_SETSTATE, 999, 0, FALSE, kOpen, TBSTATE_ENABLED},
  };
  for (const Case& c : cases) {
    // The low word of the last parameter carries the on or off value. For TB_SETSTATE it carries
    // the whole new state instead, which is how the row after TB_INDETERMINATE clears that bit.
    EXPECT_EQ(SendMessage(t, c.message, static_cast<WPARAM>(c.id), MAKELPARAM(c.on, 0)), c.answer) << c.message;
    EXPECT_EQ(State(t, c.watched), c.state) << c.message << " " << c.id;
  }
  // These hold because the table ends with Right checked, Left out and Save enabled again.
  EXPECT_EQ(SendMessage(t, TB_ISBUTTONCHECKED, kRight, 0), TRUE);
  EXPECT_EQ(SendMessage(t, TB_ISBUTTONCHECKED, kLeft, 0), FALSE);
  EXPECT_EQ(SendMessage(t, TB_ISBUTTONENABLED, kSave, 0), TRUE);
  // The query tells an absent button apart from a disabled one: -1 and not FALSE.
  EXPECT_EQ(SendMessage(t, TB_ISBUTTONENABLED, 999, 0), -1);
  EXPECT_EQ(State(t, 999), -1);
  EXPECT_TRUE(recorder_.Take().empty());  // messages tell nobody
}

TEST_F(Toolbars, HidingAButtonMovesTheOnesAfterIt) {
  HWND t = Make();
  RECT bold = RectOf(t, kBold);
  // Measured from Save itself, because a hidden button must give up exactly its own width. Bold
  // then moves left by that much, and back again when Save returns.
  int width = RectOf(t, kSave).right - RectOf(t, kSave).left;
  ASSERT_TRUE(SendMessage(t, TB_HIDEBUTTON, kSave, MAKELPARAM(TRUE, 0)));
  EXPECT_EQ(SendMessage(t, TB_ISBUTTONHIDDEN, kSave, 0), TRUE);
  EXPECT_EQ(RectOf(t, kBold).left, bold.left - width);
  ASSERT_TRUE(SendMessage(t, TB_HIDEBUTTON, kSave, MAKELPARAM(FALSE, 0)));
  EXPECT_EQ(RectOf(t, kBold).left, bold.left);
}

TEST_F(Toolbars, OutOfRangeIndexesAnswerFalseAndTouchNothing) {
  HWND t = Make();
  TBBUTTON got{};
  // The 77 and the numbers in the rectangle are markers that would show a write by a refused
  // message.
  got.idCommand = 77;
  RECT r{1, 2, 3, 4};
  // With seven buttons, 7 is the first index past the end. The -1 turns into the largest WPARAM,
  // which must not slip through as a small negative index.
  for (WPARAM bad : {static_cast<WPARAM>(-1), WPARAM{7}, WPARAM{1000}}) {
    EXPECT_FALSE(SendMessage(t, TB_GETBUTTON, bad, reinterpret_cast<LPARAM>(&got)));
    EXPECT_FALSE(SendMessage(t, TB_GETITEMRECT, bad, reinterpret_cast<LPARAM>(&r)));
    EXPECT_FALSE(SendMessage(t, TB_DELETEBUTTON, bad, 0));
    EXPECT_FALSE(SendMessage(t, TB_SETCMDID, bad, 5));
  }
  EXPECT_EQ(got.idCommand, 77);
  EXPECT_EQ(r.left, 1);
  EXPECT_FALSE(SendMessage(t, TB_ADDBUTTONS, 2, 0));  // no records
  // Here the id is unknown; in the next line the id is good but there is no rectangle to write to.
  // Both are refused.
  EXPECT_FALSE(SendMessage(t, TB_GETRECT, 999, reinterpret_cast<LPARAM>(&r)));
  EXPECT_FALSE(SendMessage(t, TB_GETRECT, kOpen, 0));
  EXPECT_EQ(SendMessage(t, TB_BUTTONCOUNT, 0, 0), 7);
}

// Real clicks: what each one does to the states and what the owner hears.
TEST_F(Toolbars, ClicksCheckAndTellTheOwner) {
  HWND t = Make();
  // Disabled in advance, so that the table can show a click on Save that tells nothing and changes
  // nothing.
  SendMessage(t, TB_ENABLEBUTTON, kSave, MAKELPARAM(FALSE, 0));
  // The rows build on each other. Bold is a plain check button: its first click turns it on and
  // its second off. Left and Right form a group: a click on one puts the other out, and a second
  // click on the checked one changes nothing but still sends its command.
  struct Case {
    int id;
    std::vector<Heard> heard;
    LRESULT bold, left, right;  // the check states afterwards
  } cases[] = {
      {kOpen, {Command(kOpen)}, FALSE, TRUE, FALSE},
      {kSave, {}, FALSE, TRUE, FALSE},  // disabled
      {kBold, {Command(kBold)}, TRUE, TRUE, FALSE},
      {kBold, {Command(kBold)}, FALSE, TRUE, FALSE},
      {kRight, {Command(kRight)}, FALSE, FALSE, TRUE},
      {kRight, {Command(kRight)}, FALSE, FALSE, TRUE},  // a checked group button stays checked
      {kLeft, {Command(kLeft)}, FALSE, TRUE, FALSE},
  };
  for (const Case& c : cases) {
    desktop_->Click(CentreOf(t, c.id));
    EXPECT_EQ(recorder_.Take(), c.heard) << c.id;
    EXPECT_EQ(SendMessage(t, TB_ISBUTTONCHECKED, kBold, 0), c.bold) << c.id;
    EXPECT_EQ(SendMessage(t, TB_ISBUTTONCHECKED, kLeft, 0), c.left) << c.id;
    EXPECT_EQ(SendMessage(t, TB_ISBUTTONCHECKED, kRight, 0), c.right) << c.id;
  }
  // A separator takes no click.
  RECT sep{};
  // Index 2 is the separator between Save and Bold. It is addressed by index, since both
  // separators share the id 0.
  SendMessage(t, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&sep));
  desktop_->Click(Screen(t, (sep.left + sep.right) / 2, (sep.top + sep.bottom) / 2));
  EXPECT_TRUE(recorder_.Take().empty());
}

// Pressed, the picture moves down and right; pulled off the button before
// the release, the press is undone and nothing is told.
TEST_F(Toolbars, APressShowsAndIsCancelledByLeavingTheButton) {
  HWND t = Make();
  // Taken before the press, as the reference for the shift by one pixel.
  std::vector<RECT> before = PictureRects(t);
  ASSERT_EQ(before.size(), 5u);  // the five buttons, drawn in order
  desktop_->Press(CentreOf(t, kOpen));
  EXPECT_EQ(State(t, kOpen), TBSTATE_ENABLED | TBSTATE_PRESSED);
  // An index and not a command id: 0 is Open.
  EXPECT_EQ(ToolbarState(t).pressed, 0);
  // The capture keeps mouse messages coming to the toolbar after the pointer has left it. Without
  // it the button could not be released visually outside, or pressed again on return.
  EXPECT_EQ(GetCapture(), t);
  std::vector<RECT> pressed = PictureRects(t);
  ASSERT_FALSE(pressed.empty());
  EXPECT_EQ(pressed[0].left, before[0].left + 1);
  EXPECT_EQ(pressed[0].top, before[0].top + 1);
  desktop_->Move(Screen(t, 200, 100));  // off the toolbar, the capture kept
  EXPECT_EQ(State(t, kOpen), TBSTATE_ENABLED);
  desktop_->Move(CentreOf(t, kOpen));  // back on: pressed again
  EXPECT_EQ(State(t, kOpen), TBSTATE_ENABLED | TBSTATE_PRESSED);
  desktop_->Move(CentreOf(t, kBold));
  // A command needs press and release on the same button. Released over Bold, the press on Open is
  // dropped and Bold is not checked either.
  desktop_->Release(CentreOf(t, kBold));  // released over another button
  EXPECT_TRUE(recorder_.Take().empty());
  EXPECT_EQ(State(t, kOpen), TBSTATE_ENABLED);
  EXPECT_EQ(State(t, kBold), TBSTATE_ENABLED);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Toolbars, PicturesComeFromTheStripWithItsGreyAsTheFace) {
  HWND t = Make();
  RECT open = RectOf(t, kOpen), save = RectOf(t, kSave);
  // Reads the pixel in the middle column of a button's picture, dy rows below the picture's top.
  // The picture is 15 high and centred, so its top is (top + bottom - 15) / 2: for a button from 2
  // to 24 that is 11 / 2 = 5. Row 0 is the grey row and row 5 lies in the coloured part.
  auto picture = [&](const RECT& r, int dy) {
    POINT p = Screen(t, (r.left + r.right) / 2, (r.top + r.bottom - 15) / 2 + dy);
    return desktop_->Pixel(p.x, p.y);
  };
  EXPECT_EQ(picture(open, 5), RGB(255, 0, 0));
  EXPECT_EQ(picture(save, 5), RGB(0, 255, 0));
  EXPECT_EQ(picture(open, 0), GetSysColor(COLOR_3DFACE));  // the strip's grey row
  // A disabled button's picture is faded towards the face.
  SendMessage(t, TB_ENABLEBUTTON, kOpen, MAKELPARAM(FALSE, 0));
  desktop_->Pump();
  // Only the difference from pure red is required; the exact faded shade is left open.
  EXPECT_NE(picture(open, 5), RGB(255, 0, 0));
  EXPECT_EQ(ToolbarState(t).images, 3);
}

TEST_F(Toolbars, TooltipsAskTheOwnerForTheButtonsText) {
  recorder_.notify = [](NMHDR* h) -> LRESULT {
    if (h->code != TTN_NEEDTEXT) return 0;
    auto* info = reinterpret_cast<NMTTDISPINFO*>(h);
    // The request's idFrom is the command id, so one handler can serve all buttons; Bold's 103
    // gives "Command 103".
    std::snprintf(info->szText, sizeof info->szText, "Command %d", static_cast<int>(h->idFrom));
    return 0;
  };
  HWND t = Make(TBSTYLE_TOOLTIPS);
  // The toolbar makes this tooltip window itself because of TBSTYLE_TOOLTIPS; the test only
  // borrows the handle.
  HWND tips = reinterpret_cast<HWND>(SendMessage(t, TB_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 5);  // separators have none
  desktop_->Move(CentreOf(t, kBold));
  // Past the hover delay, so that the tip has been asked for and shown.
  desktop_->Advance(600);
  desktop_->Pump();
  std::vector<UINT> asked;
  for (const Heard& h : recorder_.heard)
    if (h.message == WM_NOTIFY && h.code == TTN_NEEDTEXT) asked.push_back(static_cast<UINT>(h.id));
  // Exactly one request, for the button under the pointer: the texts of the others are not fetched
  // in advance.
  EXPECT_EQ(asked, (std::vector<UINT>{static_cast<UINT>(kBold)}));
  EXPECT_TRUE(platform::ctl::ToolTipState(tips).shown);
  EXPECT_EQ(platform::ctl::ToolTipState(tips).text, "Command 103");
  // A click puts it away.
  desktop_->Click(CentreOf(t, kBold));
  EXPECT_FALSE(platform::ctl::ToolTipState(tips).shown);
  DestroyWindow(t);
  EXPECT_FALSE(IsWindow(tips));  // the toolbar's own tooltips go with it
}

TEST_F(Toolbars, TextsFromAddStringWidenTheButtonsAndCopyOutByLength) {
  HWND t = Child(TOOLBARCLASSNAME, "", 0, RECT{0, 0, 0, 0}, 41);
  // One call can add several strings, each ended by a zero byte and the list by another one, which
  // the literal's own terminator provides. The answer is the index of the first new string: two
  // are added here, so the next call answers 2.
  EXPECT_EQ(SendMessage(t, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Open\0Save as\0")), 0);
  EXPECT_EQ(SendMessage(t, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>("R\xC3\xA9glages\0")), 2);
  // The last argument picks the text by its index in the strings added above.
  TBBUTTON buttons[] = {Button(0, kOpen, TBSTYLE_BUTTON, TBSTATE_ENABLED, 0),
                        Button(1, kSave, TBSTYLE_BUTTON, TBSTATE_ENABLED, 1),
                        Button(2, kBold, TBSTYLE_BUTTON, TBSTATE_ENABLED, 2)};
  ASSERT_TRUE(SendMessage(t, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(buttons)));
  desktop_->Pump();
  // Without a buffer only the length is answered, so a caller can ask first and then provide room:
  // 7 bytes, the terminator not counted.
  EXPECT_EQ(SendMessage(t, TB_GETBUTTONTEXT, kSave, 0), 7);
  char text[16];
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(SendMessage(t, TB_GETBUTTONTEXT, kSave, reinterpret_cast<LPARAM>(text)), 7);
  EXPECT_STREQ(text, "Save as");
  EXPECT_EQ(SendMessage(t, TB_GETBUTTONTEXT, 999, reinterpret_cast<LPARAM>(text)), -1);
  RECT open = RectOf(t, kOpen);
  // Both sizes exceed the 24 x 22 of a button without text, as the caption needs room as well.
  EXPECT_GT(open.right - open.left, 24);
  EXPECT_GT(open.bottom - open.top, 22);
  std::vector<std::string> drawn;
  for (const auto& e : desktop_->LastPaint(t))
    if (e.primitive == "DrawText") drawn.push_back(e.text);
  EXPECT_EQ(drawn, (std::vector<std::string>{"Open", "Save as", "R\xC3\xA9glages"}));
}

TEST_F(Toolbars, AWrappingToolbarTakesMoreRowsWhenNarrow) {
  // Two buttons of 24 take 48 of the 60 pixels; a third would need 72, so it starts a second row
  // below the first button.
  HWND t = Child(TOOLBARCLASSNAME, "", TBSTYLE_WRAPABLE | CCS_NORESIZE, RECT{0, 0, 60, 60}, 42);
  TBBUTTON buttons[] = {Button(0, kOpen), Button(1, kSave), Button(2, kBold)};
  ASSERT_TRUE(SendMessage(t, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(buttons)));
  EXPECT_EQ(SendMessage(t, TB_GETROWS, 0, 0), 2);
  EXPECT_EQ(RectOf(t, kBold).left, RectOf(t, kOpen).left);
  EXPECT_EQ(RectOf(t, kBold).top, RectOf(t, kOpen).bottom);
  RECT window;
  GetWindowRect(t, &window);
  EXPECT_EQ(window.right - window.left, 60);  // CCS_NORESIZE: its own size kept
  // At 200 wide the 72 pixels of the three buttons fit again, and the resize alone must bring them
  // back into one row.
  MoveWindow(t, 0, 0, 200, 60, TRUE);
  EXPECT_EQ(SendMessage(t, TB_GETROWS, 0, 0), 1);
}

TEST_F(Toolbars, TheOwnerCanBeAnotherWindow) {
  HWND t = Make();
  // A static control serves as the second owner; any window other than top_ would do, since only
  // its not being the recorder's matters.
  HWND other = Child("STATIC", "", 0, RECT{0, 200, 10, 210}, 50);
  // TB_SETPARENT answers the previous owner. It changes who is told, and the click below shows
  // that top_ no longer hears the command.
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(t, TB_SETPARENT, reinterpret_cast<WPARAM>(other), 0)), top_);
  desktop_->Click(CentreOf(t, kOpen));
  EXPECT_TRUE(recorder_.Take().empty());  // the command went to the other window
  EXPECT_EQ(ToolbarState(t).owner, other);
}

}  // namespace
