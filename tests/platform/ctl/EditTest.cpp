/*
 * Checks the edit control's limits, caret, selection, clipboard use, drawing and notifications.
 * Text is UTF-8 and every limit, position and size counts bytes, so many cases place a boundary
 * inside a character to see that none is split. Typed input goes to the window with the focus,
 * which Make gives to each new control. Results are read from EditState, the EM_ messages, the
 * clipboard or the pixels on the desktop.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "ControlFixture.h"
#include "platform/ctl/PrimarySelection.h"
#include "platform/system/WinClipboard.h"

namespace {

class Edits : public ControlFixture {
 protected:
  void SetUp() override { StartRecording("CtlEditParent"); }
  // The focus set here is what makes desktop_->Type and Key reach the control. When a test makes
  // two, the later one has it.
  HWND Make(DWORD style = 0, int height = 24) {
    HWND e = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | style, 10, 10, 300, height, top_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(5)), nullptr, nullptr);
    SetFocus(e);
    desktop_->Pump();
    return e;
  }
  std::string Text(HWND e) { return platform::ctl::EditState(e).text; }

};

// "é" and "€" are two and three bytes: a limit that falls inside one
// keeps the text before it.
TEST_F(Edits, TextOverTheLimitKeepsOnlyTheLimitCutAtACharacter) {
  struct Case {
    size_t limit;
    std::string in, kept, typed;  // typing takes each character that still fits
  } cases[] = {
      {4, "abcdef", "abcd", "abcd"},
      {2, "a\xC3\xA9z", "a", "az"},
      {3, "a\xC3\xA9z", "a\xC3\xA9", "a\xC3\xA9"},
      {3, "\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {5, "\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {100, "short", "short", "short"},
  };
  for (const Case& c : cases) {
    // The text arrives as a whole in ways 0 and 1, and one character at a time in way 2. With a
    // limit of 2, "a\xC3\xA9z" set whole is cut to "a"; typed, the two-byte letter is refused but
    // the z after it still fits, giving "az".
    for (int way = 0; way < 3; ++way) {
      HWND e = Make();
      SendMessage(e, EM_LIMITTEXT, c.limit, 0);
      if (way == 0) SetWindowText(e, c.in.c_str());
      if (way == 1) SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.in.c_str()));
      if (way == 2) desktop_->Type(c.in);
      EXPECT_EQ(Text(e), way == 2 ? c.typed : c.kept) << c.limit << " way " << way;
      DestroyWindow(e);
    }
  }
}

TEST_F(Edits, TypingAndKeysEditAtTheCaret) {
  HWND e = Make();
  commands_.clear();
  desktop_->Type("h\xC3\xA9llo");
  EXPECT_EQ(Text(e), "h\xC3\xA9llo");
  EXPECT_NE(std::find(commands_.begin(), commands_.end(), EN_CHANGE), commands_.end());
  // Three steps back from the end pass o, l and l, so the caret stands just behind the two-byte
  // letter.
  desktop_->Key(VK_LEFT);
  desktop_->Key(VK_LEFT);
  desktop_->Key(VK_LEFT);
  desktop_->Key(VK_BACK);  // removes the two bytes of é together
  EXPECT_EQ(Text(e), "hllo");
  desktop_->Key(VK_HOME);
  desktop_->Key(VK_END, {VK_SHIFT});
  auto s = platform::ctl::EditState(e);
  EXPECT_EQ(s.selStart, 0);
  EXPECT_EQ(s.selEnd, 4);
  // Typing replaces the whole selection, and a single undo brings the replaced text back.
  desktop_->Type("X");
  EXPECT_EQ(Text(e), "X");
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "hllo");
}

TEST_F(Edits, SelectionPositionsSnapToCharacterStarts) {
  HWND e = Make();
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape. In bytes, a is at 0, the euro sign at 1 to 3 and b at 4.
  SetWindowText(e, "a\xE2\x82\xAC" "b");
  SendMessage(e, EM_SETSEL, 2, 3);  // both inside €
  // Values the control could not answer here, so an unwritten result would show.
  DWORD a = 9, b = 9;
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  // Positions 2 and 3 both move back to 1, where the euro sign starts, which leaves the selection
  // empty.
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 1u);
  SendMessage(e, EM_SETSEL, 0, -1);  // all
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(b, 5u);
}

TEST_F(Edits, ReadOnlyRefusesInputButCopies) {
  HWND e = Make(ES_READONLY);
  // Read-only holds back the user's input and pasting, not text the program sets.
  SetWindowText(e, "fixed");
  desktop_->Type("zz");
  desktop_->Key(VK_BACK);
  SendMessage(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), "fixed");
  EXPECT_TRUE(platform::ctl::EditState(e).readOnly);
  SendMessage(e, EM_SETSEL, 0, -1);
  SendMessage(e, WM_COPY, 0, 0);
  std::string clip;
  ASSERT_TRUE(platform::ClipboardText(e, &clip));
  EXPECT_EQ(clip, "fixed");
  SendMessage(e, EM_SETREADONLY, FALSE, 0);
  // The whole text is still selected from the copy above, so the typed character replaces it.
  desktop_->Type("!");
  EXPECT_EQ(Text(e), "!");
}

TEST_F(Edits, CutAndPasteThroughTheClipboardWithKeys) {
  HWND e = Make();
  SetWindowText(e, "one two");
  // The selection takes the space along, hence the trailing space after pasting.
  SendMessage(e, EM_SETSEL, 0, 4);
  desktop_->Key('X', {VK_CONTROL});
  EXPECT_EQ(Text(e), "two");
  desktop_->Key(VK_END);
  desktop_->Key('V', {VK_CONTROL});
  EXPECT_EQ(Text(e), "twoone ");
  desktop_->Key('A', {VK_CONTROL});
  auto s = platform::ctl::EditState(e);
  EXPECT_EQ(s.selEnd - s.selStart, 7);
}

// A block without a terminator is read only to its size; text after a
// terminator is not read; a cut character at the end is dropped.
TEST_F(Edits, PastedBlocksAreCheckedForSizeAndTermination) {
  struct Case {
    std::vector<char> block;
    std::string pasted;
  } cases[] = {
      {{'a', 'b', 'c'}, "abc"},
      {{'a', '\0', 'z', 'z'}, "a"},
      {{'a', '\xE2', '\x82'}, "a"},
      {{'x', 'y', '\0'}, "xy"},
  };
  for (const Case& c : cases) {
    HWND e = Make();
    // The clipboard must be open and emptied by this window before data can be put into it.
    ASSERT_TRUE(OpenClipboard(e));
    EmptyClipboard();
    // The block gets just the bytes of the case, with no room added for a terminator. The
    // clipboard wants movable memory, which has to be locked to get an address to copy to.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, c.block.size());
    std::memcpy(GlobalLock(block), c.block.data(), c.block.size());
    GlobalUnlock(block);
    // Once this succeeds the clipboard owns the block, so the test must not free it.
    ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    CloseClipboard();
    SendMessage(e, WM_PASTE, 0, 0);
    // In the third case the last two bytes are the start of a three-byte character, so only the
    // "a" is pasted.
    EXPECT_EQ(Text(e), c.pasted);
    DestroyWindow(e);
  }
}

TEST_F(Edits, GetTextIsBoundedByTheCallersBuffer) {
  HWND e = Make();
  SetWindowText(e, "h\xC3\xA9llo");
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // Three includes the terminator. Two bytes remain, and h plus half of the next letter is not
  // allowed, so only h is copied.
  EXPECT_EQ(SendMessage(e, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 1);
  EXPECT_STREQ(buffer, "h");
  EXPECT_EQ(buffer[3], 'x');
  EXPECT_EQ(platform::ctl::ControlText(e, buffer, 4), 3);
  EXPECT_STREQ(buffer, "h\xC3\xA9");
  // With a size of 0 there is no room even for the terminator.
  EXPECT_EQ(SendMessage(e, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
}

TEST_F(Edits, MultiLineScrollsToTheCaretAndCountsLines) {
  HWND e = Make(ES_MULTILINE | ES_WANTRETURN, 40);
  std::string text;
  for (int i = 0; i < 10; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += "last";
  SetWindowText(e, text.c_str());
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 11);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 8);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 11, 0), -1);
  // Setting the selection puts the caret at the end; the scrolling is asked for by the next
  // message.
  SendMessage(e, EM_SETSEL, static_cast<WPARAM>(text.size()), static_cast<LPARAM>(text.size()));
  SendMessage(e, EM_SCROLLCARET, 0, 0);
  EXPECT_GT(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 7);
  desktop_->Key(VK_RETURN);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 12);
  desktop_->Key(VK_UP);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 10);
}

TEST_F(Edits, FocusChangesNotifyTheParent) {
  HWND e = Make();
  HWND other = Make();
  commands_.clear();
  SetFocus(e);
  SetFocus(other);
  // The second control had the focus when the list was cleared, so it reports the first loss. Only
  // codes are recorded, and both controls share an id, so the list shows the order but not the
  // sender.
  EXPECT_EQ(commands_, (std::vector<int>{EN_KILLFOCUS, EN_SETFOCUS, EN_KILLFOCUS, EN_SETFOCUS}));
}

// Selected text is drawn in the selection's text colour over its
// background, not in the window's text colour.
TEST_F(Edits, SelectedTextIsDrawnInTheSelectionsTextColour) {
  HWND e = Make();
  SetWindowText(e, "MMMMMMMM");
  SendMessage(e, EM_SETSEL, 0, 4);
  desktop_->Pump();
  RECT r;
  GetWindowRect(e, &r);
  // The box starts inside out, so the first matching pixel sets all four sides; if none matches,
  // left stays beyond right and the ASSERT below stops the test.
  RECT navy{r.right, r.bottom, r.left, r.top};  // the selection's box, found by its colour
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (desktop_->Pixel(x, y) == GetSysColor(COLOR_HIGHLIGHT)) {
        // One is added because right and bottom are exclusive.
        navy = {std::min<LONG>(navy.left, x), std::min<LONG>(navy.top, y), std::max<LONG>(navy.right, x + 1),
                std::max<LONG>(navy.bottom, y + 1)};
      }
  ASSERT_LT(navy.left, navy.right);
  int light = 0, dark = 0;
  for (int y = navy.top; y < navy.bottom; ++y)
    for (int x = navy.left; x < navy.right; ++x) {
      // Each comparison adds 0 or 1. Only exact colours count, so blended pixels at the edges of
      // letters fall in neither sum.
      light += desktop_->Pixel(x, y) == GetSysColor(COLOR_HIGHLIGHTTEXT);
      dark += desktop_->Pixel(x, y) == GetSysColor(COLOR_WINDOWTEXT);
    }
  EXPECT_GT(light, 20) << "the selected letters in the highlight text colour";
  EXPECT_EQ(dark, 0);
  // The letters after the selection keep the window's text colour.
  int after = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = navy.right; x < r.right; ++x) after += desktop_->Pixel(x, y) == GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_GT(after, 20);
}

// What a user selects becomes the primary selection (a password never
// does), and a middle click pastes it where it points.
TEST_F(Edits, SelectingOffersTheTextAndAMiddleClickPastesIt) {
  // Starts from a known value, so that a selection left by an earlier test cannot pass for this
  // one's.
  platform::SetPrimarySelection("");
  HWND from = Make();
  desktop_->Type("ab cd");
  // Two steps left with Shift from the end select "cd", as a user would.
  desktop_->Key(VK_LEFT, {VK_SHIFT});
  desktop_->Key(VK_LEFT, {VK_SHIFT});
  std::string primary;
  ASSERT_TRUE(platform::PrimarySelection(&primary));
  EXPECT_EQ(primary, "cd");
  HWND secret = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_PASSWORD, 10, 80, 300, 24, top_, nullptr,
                               nullptr, nullptr);
  SetFocus(secret);
  desktop_->Type("pw");
  desktop_->Key(VK_HOME, {VK_SHIFT});
  ASSERT_TRUE(platform::PrimarySelection(&primary));
  EXPECT_EQ(primary, "cd") << "a password is not offered";
  // This selects "ab" by message, and the primary selection must still be "cd".
  SendMessage(from, EM_SETSEL, 0, 2);
  ASSERT_TRUE(platform::PrimarySelection(&primary));
  EXPECT_EQ(primary, "cd") << "what the program selects is not offered";

  HWND to = CreateWindowEx(0, "Edit", "xy", WS_CHILD | WS_VISIBLE, 10, 150, 300, 24, top_, nullptr, nullptr, nullptr);
  desktop_->Pump();
  // The answer packs x in the low word and y in the high word, relative to the control. Byte 1
  // lies between x and y, and the 4 added below moves the pointer down into the line.
  LRESULT at = SendMessage(to, EM_POSFROMCHAR, 1, 0);
  desktop_->Click(Screen(to, LOWORD(at), HIWORD(at) + 4), platform::MouseButton::Middle);
  EXPECT_EQ(Text(to), "xcdy");
  EXPECT_EQ(GetFocus(), to);
  EXPECT_EQ(Text(from), "ab cd") << "the selection stays where it was";
}

TEST_F(Edits, CtrlBackspaceDeletesTheWordBeforeTheCaret) {
  struct Case {
    const char* text;
    const char* left;
  } cases[] = {{"hello world", "hello "},  {"hello world  ", "hello "}, {"one, two!", "one, "},
               {"caf\xC3\xA9 cr\xC3\xA8me", "caf\xC3\xA9 "}, {"word", ""}, {"", ""}};
  for (const Case& c : cases) {
    HWND e = Make();
    // Setting the text does not stand in for moving the caret, so End comes before the deletion.
    SetWindowText(e, c.text);
    desktop_->Key(VK_END);
    // Spaces behind the word go with it, as does punctuation attached to it: "one, two!" leaves
    // "one, ". On empty text the key does nothing.
    desktop_->Key(VK_BACK, {VK_CONTROL});
    EXPECT_EQ(Text(e), c.left) << c.text;
    DestroyWindow(e);
  }
}

}  // namespace
