/*
 * Drives a rich edit control through its window messages on a headless desktop and checks its
 * text, format runs, selection, scrolling, text limit, reported height and painted pixels. The
 * parent's window procedure writes the notification codes and wanted heights through global
 * pointers into vectors of the running fixture, so the pointers must be set before the windows
 * exist and cleared after they are gone. The tests mostly build their text with Append and read
 * the result back through RichEditState. A parameterised suite at the end applies lists of edits
 * and compares the layout they leave with a layout of the whole text made afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/WinRichEdit.h"
#include "platform/system/WinClipboard.h"
#include "ControlFixture.h"

namespace {

using platform::ctl::RichEditState;

// The parent: WM_COMMAND codes and the heights asked for.
std::vector<int>* g_heights = nullptr;
// Null outside a running test; the parent's procedure checks the pointer before it pushes.
std::vector<int>* g_commands = nullptr;
bool g_clearWhenFull = false;  // the chat panes' rule: a full control is emptied
// Emptying comes before recording, so a command that the emptying itself causes is noted ahead of
// the EN_ERRSPACE that led to it. A resize request is answered here with 0, while commands are
// noted and still go on to DefWindowProc.
LRESULT CALLBACK RichParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_ERRSPACE && g_clearWhenFull)
    SetWindowText(reinterpret_cast<HWND>(lParam), "");
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == EN_REQUESTRESIZE && g_heights) {
    const RECT& rc = reinterpret_cast<REQRESIZE*>(lParam)->rc;
    g_heights->push_back(rc.bottom - rc.top);
    return 0;
  }
  if (message == WM_COMMAND && g_commands) g_commands->push_back(HIWORD(wParam));
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The mask names the fields that count, so face, size and bold stay as they are. The effects are
// left at 0, which keeps CFE_AUTOCOLOR off and lets crTextColor take effect.
CHARFORMAT Colour(COLORREF c) {
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_COLOR;
  cf.crTextColor = c;
  return cf;
}
// The mask says which effects to touch and the second value which of them to turn on: (CFM_BOLD,
// 0) turns bold off, while an effect outside the mask is left alone.
CHARFORMAT Effects(DWORD mask, DWORD effects) {
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = mask;
  cf.dwEffects = effects;
  return cf;
}

class RichEdits : public ControlFixture {
 protected:
  // The pointers come first, because creating the windows may already send messages to RichParent.
  void SetUp() override {
    g_heights = &heights_;
    g_commands = &commands_;
    Start("RichEditTestParent", RichParent);
  }
  // The base goes first: controls may still notify the parent while they are destroyed, and the
  // vectors they write to must be reachable until then. The emptying rule is reset so that a test
  // that sets it cannot change the next one.
  void TearDown() override {
    ControlFixture::TearDown();
    g_heights = nullptr;
    g_commands = nullptr;
    g_clearWhenFull = false;
  }
  // Nothing is pumped here, so a test that reads pixels has to pump the desktop itself first.
  HWND Make(DWORD style = ES_MULTILINE | WS_VSCROLL, int height = 80) {
    return CreateWindowEx(0, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, height, top_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(112)), nullptr, nullptr);
  }
  // Appends at the end as the chat panes do: an empty selection at the end
  // takes the format, then the text replaces it.
  void Append(HWND re, const std::string& text, const CHARFORMAT* format = nullptr) {
    // Positions count a line break as one character, but the text read out has two for it, so this
    // length may differ from the last position. Going past the end is enough, as the control
    // brings the selection back to it.
    LONG end = static_cast<LONG>(SendMessage(re, WM_GETTEXTLENGTH, 0, 0)) + 8;
    CHARRANGE at{end, end};
    SendMessage(re, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
    // With no format given, the new text takes the one in force at the end of the text.
    if (format) SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(format));
    SendMessage(re, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  std::vector<int> heights_;
};

// The rows a window's dark pixels (its text) take on the screen.
int InkHeight(platform::HeadlessDesktop& desktop, HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  // The bounds start crossed, so a window without dark pixels gives a negative height and fails
  // the lower bound in the test below. Storing y + 1 makes the difference a count of rows: ink on
  // rows 12 to 20 gives 21 - 12 = 9.
  int top = r.bottom, bottom = r.top;
  for (int y = r.top + 2; y < r.bottom - 2; ++y)
    for (int x = r.left + 2; x < r.right - 2; ++x)
      if (GetRValue(desktop.Pixel(x, y)) < 128) {
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
  return bottom - top;
}

// A font given with WM_SETFONT sets the face, size and style of the text,
// so the same text draws as tall as in a plain edit given that font.
TEST_F(RichEdits, TheFontGivenSetsTheSizeOfTheText) {
  // A negative height asks for the size of the characters, a positive one for that of the whole
  // cell; both kinds are tried.
  struct Case {
    int height;
    int weight;
    BYTE italic;
  } cases[] = {{-13, FW_NORMAL, 0}, {-22, FW_BOLD, 0}, {-30, FW_NORMAL, 1}, {18, FW_NORMAL, 0}};
  for (const Case& c : cases) {
    HFONT font = CreateFont(c.height, 0, 0, 0, c.weight, c.italic, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    HWND re = Make(ES_MULTILINE, 60);
    HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 100, 200, 60, top_, nullptr, nullptr, nullptr);
    for (HWND w : {re, edit}) {
      SendMessage(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
      SetWindowText(w, "Hgjy");
    }
    desktop_->Pump();
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    SendMessage(re, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
    EXPECT_EQ((cf.dwEffects & CFE_BOLD) != 0, c.weight == FW_BOLD) << c.height;
    EXPECT_EQ((cf.dwEffects & CFE_ITALIC) != 0, c.italic != 0) << c.height;
    int ink = InkHeight(*desktop_, edit);
    // Two blank windows would agree with each other, so the plain edit must first show real ink:
    // more than 11 rows for a height of -22.
    EXPECT_GT(ink, std::abs(c.height) / 2) << c.height;
    EXPECT_NEAR(InkHeight(*desktop_, re), ink, 1) << c.height;
    // The windows go before the font, which must not be deleted while a control may still draw
    // with it.
    DestroyWindow(re);
    DestroyWindow(edit);
    DeleteObject(font);
  }
}

TEST_F(RichEdits, AppendedTextKeepsTheFormatItWasGiven) {
  HWND re = Make();
  CHARFORMAT red = Colour(RGB(200, 0, 0)), bold = Effects(CFM_BOLD, CFE_BOLD), plain = Effects(CFM_BOLD, 0);
  Append(re, "<Ann> ", &red);
  Append(re, "hello ", &bold);
  Append(re, "world", &plain);
  // Given no format, the break joins the last run, which is why that run reads "world\r" and there
  // are three runs, not four.
  Append(re, "\r\n");
  auto info = RichEditState(re);
  EXPECT_EQ(info.text, "<Ann> hello world\r");
  ASSERT_EQ(info.runs.size(), 3u);
  EXPECT_EQ(info.runs[0].text, "<Ann> ");
  EXPECT_EQ(info.runs[0].color, RGB(200, 0, 0));
  EXPECT_FALSE(info.runs[0].effects & CFE_AUTOCOLOR);
  EXPECT_EQ(info.runs[1].text, "hello ");
  EXPECT_TRUE(info.runs[1].effects & CFE_BOLD);
  EXPECT_EQ(info.runs[1].color, RGB(200, 0, 0));  // the colour carries on
  EXPECT_EQ(info.runs[2].text, "world\r");
  EXPECT_FALSE(info.runs[2].effects & CFE_BOLD);
  // The final break opens an empty second line, and that line counts.
  EXPECT_EQ(info.lineCount, 2);
  char out[64];
  // The control keeps the break as a single \r but hands it out as \r\n: 6 + 6 + 5 characters and
  // 2 for the break make 19.
  EXPECT_EQ(GetWindowText(re, out, sizeof out), 19);
  EXPECT_STREQ(out, "<Ann> hello world\r\n");
  // The selection's format: what all of it shares.
  SendMessage(re, EM_SETSEL, 0, 12);
  CHARFORMAT got{};
  got.cbSize = sizeof got;
  // The first twelve characters are "<Ann> " and "hello ", red throughout but bold in the second
  // half alone. The returned mask therefore keeps CFM_COLOR and drops CFM_BOLD.
  DWORD same = static_cast<DWORD>(SendMessage(re, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&got)));
  EXPECT_TRUE(same & CFM_COLOR);
  EXPECT_FALSE(same & CFM_BOLD);
  EXPECT_EQ(got.crTextColor, RGB(200, 0, 0));
  // Formatting a range splits the runs.
  SendMessage(re, EM_SETSEL, 1, 4);
  CHARFORMAT under = Effects(CFM_UNDERLINE, CFE_UNDERLINE);
  SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&under));
  info = RichEditState(re);
  // Characters 1 to 4 are "Ann", so the first run falls apart into "<", "Ann" and "> ".
  ASSERT_GE(info.runs.size(), 4u);
  EXPECT_EQ(info.runs[1].text, "Ann");
  EXPECT_TRUE(info.runs[1].effects & CFE_UNDERLINE);
}

TEST_F(RichEdits, FormatRecordsAreCheckedForSizeAndTheirFaceForTermination) {
  HWND re = Make();
  CHARFORMAT small = Colour(RGB(1, 2, 3));
  // The size field tells the control which layout of the record it is given. One that is four
  // bytes short must be refused, and so must a null pointer.
  small.cbSize = sizeof small - 4;
  EXPECT_FALSE(SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&small)));
  EXPECT_FALSE(SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, 0));
  CHARFORMAT face{};
  face.cbSize = sizeof face;
  face.dwMask = CFM_FACE;
  std::memset(face.szFaceName, 'F', sizeof face.szFaceName);  // no terminator
  EXPECT_TRUE(SendMessage(re, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&face)));
  Append(re, "x");
  // The copy has to stop at the end of the field, as no zero marks it. The control keeps the full
  // field of letters; reading it back gives one fewer, to leave room for the terminator.
  EXPECT_EQ(RichEditState(re).runs[0].face, std::string(sizeof face.szFaceName, 'F'));
  CHARFORMAT got{};
  got.cbSize = sizeof got;
  SendMessage(re, EM_SETSEL, 0, 1);
  SendMessage(re, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(std::strlen(got.szFaceName), sizeof got.szFaceName - 1);  // cut to the field, terminated
}

// A read-only pane takes no typing, pasting or cutting, but text appended
// by the program and copying out.
TEST_F(RichEdits, ReadOnlyPanesTakeTextOnlyFromTheProgram) {
  HWND re = Make(ES_MULTILINE | ES_READONLY);
  EXPECT_TRUE(RichEditState(re).readOnly);
  Append(re, "line one");
  SetFocus(re);
  desktop_->Type("typed");
  desktop_->Key('V', {VK_CONTROL});
  SendMessage(re, EM_SETSEL, 0, 4);
  // "line" is selected at this point, so the cut and the Backspace would both have something to
  // remove if they were allowed.
  SendMessage(re, WM_CUT, 0, 0);
  desktop_->Key(VK_BACK);
  EXPECT_EQ(RichEditState(re).text, "line one");
  SendMessage(re, WM_COPY, 0, 0);
  std::string copied;
  ASSERT_TRUE(platform::ClipboardText(top_, &copied));
  EXPECT_EQ(copied, "line");
  EXPECT_FALSE(SendMessage(re, EM_CANPASTE, 0, 0));
  // ECOOP_AND keeps just the options named in the mask, so the inverted flag clears read-only and
  // leaves the others. Typing then works at position 8, the end of the text.
  SendMessage(re, EM_SETOPTIONS, ECOOP_AND, ~static_cast<LPARAM>(ECO_READONLY));
  SendMessage(re, EM_SETSEL, 8, 8);
  desktop_->Type("!");
  EXPECT_EQ(RichEditState(re).text, "line one!");
}

// Keys and typing: UTF-8 characters move and go whole, Enter breaks a
// line in a multi-line control, the parent hears changes when it asked.
TEST_F(RichEdits, TypingEditsWholeCharactersAndNotifiesWhenAsked) {
  HWND re = Make();
  SendMessage(re, EM_SETEVENTMASK, 0, ENM_CHANGE);
  SetFocus(re);
  commands_.clear();
  desktop_->Type("gr\xC3\xBC\xC3\x9F");  // grüß
  EXPECT_EQ(RichEditState(re).text, "gr\xC3\xBC\xC3\x9F");
  // Six bytes are typed but four characters, and the notice comes once for each character.
  EXPECT_EQ(std::count(commands_.begin(), commands_.end(), EN_CHANGE), 4);
  desktop_->Key(VK_BACK);
  EXPECT_EQ(RichEditState(re).text, "gr\xC3\xBC");
  desktop_->Key(VK_LEFT);
  // Positions count bytes: the caret stood at 4 after the "ü" and moves to 2, over both of its
  // bytes. By the same count "gr\rü" ends at 2 + 1 + 2 = 5 below.
  EXPECT_EQ(RichEditState(re).selStart, 2);
  desktop_->Key(VK_RETURN);
  EXPECT_EQ(RichEditState(re).text, "gr\r\xC3\xBC");
  EXPECT_EQ(RichEditState(re).lineCount, 2);
  desktop_->Key('A', {VK_CONTROL});
  EXPECT_EQ(RichEditState(re).selEnd, 5);
  desktop_->Key(VK_DELETE);
  EXPECT_EQ(RichEditState(re).text, "");
  // A single-line control takes no break.
  HWND line = Make(0, 24);
  SetFocus(line);
  desktop_->Type("a");
  desktop_->Key(VK_RETURN);
  EXPECT_EQ(RichEditState(line).text, "a");
}

// Scrolling to the end as the panes do: the caret to the end, then the
// line count less the lines that show.
TEST_F(RichEdits, LongTextWrapsAndScrollsToItsEnd) {
  HWND re = Make(ES_MULTILINE, 60);
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
  Append(re, words);
  int lines = static_cast<int>(SendMessage(re, EM_GETLINECOUNT, 0, 0));
  EXPECT_GT(lines, 5);
  // Every line break falls after a space: no word is cut.
  for (int l = 1; l < lines; ++l) {
    auto start = static_cast<size_t>(SendMessage(re, EM_LINEINDEX, l, 0));
    EXPECT_EQ(words[start - 1], ' ') << l;
  }
  EXPECT_EQ(SendMessage(re, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessage(re, EM_SETSEL, words.size(), words.size());
  SendMessage(re, EM_SCROLLCARET, 0, 0);
  int first = static_cast<int>(SendMessage(re, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_GT(first, 0);
  EXPECT_EQ(SendMessage(re, EM_LINEFROMCHAR, words.size(), 0), lines - 1);
  SendMessage(re, EM_LINESCROLL, 0, -100);
  EXPECT_EQ(SendMessage(re, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // Auto vertical scroll follows what is appended.
  SendMessage(re, EM_SETOPTIONS, ECOOP_OR, ECO_AUTOVSCROLL);
  Append(re, "\r\nlast");
  // The view was at the top just before the append, so being at least as far down as first shows
  // that the append itself scrolled.
  EXPECT_GE(SendMessage(re, EM_GETFIRSTVISIBLELINE, 0, 0), first);
}

TEST_F(RichEdits, TheLimitCutsAtACharacterAndTellsTheParent) {
  HWND re = Make();
  // The limit counts bytes: "ab" and one euro sign take 2 + 3 = 5, and the second euro sign no
  // longer fits.
  SendMessage(re, EM_EXLIMITTEXT, 0, 5);
  commands_.clear();
  Append(re, "ab\xE2\x82\xAC\xE2\x82\xAC");  // ab€€: 8 bytes
  EXPECT_EQ(RichEditState(re).text, "ab\xE2\x82\xAC");
  EXPECT_EQ(std::count(commands_.begin(), commands_.end(), EN_MAXTEXT), 1);
  Append(re, "z");
  EXPECT_EQ(RichEditState(re).text, "ab\xE2\x82\xAC");
  char small[4];
  std::memset(small, 'x', sizeof small);
  // The size of 3 includes the terminator, so two characters are copied. The untouched 'x' in the
  // last byte shows that nothing is written past the size given.
  EXPECT_EQ(SendMessage(re, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(small)), 2);
  EXPECT_STREQ(small, "ab");
  EXPECT_EQ(small[3], 'x');
}

// Text that does not fit gives EN_MAXTEXT and then EN_ERRSPACE, once the
// control is whole again: a parent that empties the control then starts
// afresh with the next text.
TEST_F(RichEdits, TextThatDoesNotFitTellsTheParentItIsOutOfSpace) {
  HWND re = Make();
  SendMessage(re, EM_EXLIMITTEXT, 0, 6);
  // The rows share one control with a limit of 6 bytes, and each starts from what the row before
  // left: "def" fills it exactly, "g" then finds no room, and "klm" goes into an emptied control.
  struct Case {
    const char* text;
    std::vector<int> codes;  // EN_MAXTEXT and EN_ERRSPACE only
    const char* kept;
  } cases[] = {
      {"abc", {}, "abc"},
      {"def", {}, "abcdef"},                          // exactly full
      {"g", {EN_MAXTEXT, EN_ERRSPACE}, ""},           // nothing fits: emptied
      {"hijk\xE2\x82\xAC", {EN_MAXTEXT, EN_ERRSPACE}, ""},  // 7 bytes: hijk kept, then emptied
      {"klm", {}, "klm"},
  };
  g_clearWhenFull = true;
  for (const Case& c : cases) {
    commands_.clear();
    Append(re, c.text);
    // Other commands may arrive as well, so just the two codes of interest are compared, in their
    // order.
    std::vector<int> codes;
    for (int code : commands_)
      if (code == EN_MAXTEXT || code == EN_ERRSPACE) codes.push_back(code);
    EXPECT_EQ(codes, c.codes) << c.text;
    EXPECT_EQ(RichEditState(re).text, c.kept) << c.text;
  }
  // Without the rule the cut text stays, cut at a character.
  g_clearWhenFull = false;
  SetWindowText(re, "");
  // Two bytes are still free after "abcd", but the euro sign needs three and is left out whole.
  Append(re, "abcd\xE2\x82\xAC");
  EXPECT_EQ(RichEditState(re).text, "abcd");
}

TEST_F(RichEdits, TheNeededHeightIsReportedAsTheTextGrows) {
  HWND re = Make(ES_MULTILINE, 80);
  SendMessage(re, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
  heights_.clear();
  // The control is still empty, so the answer to this request is the height of a single line, the
  // unit for the checks below.
  SendMessage(re, EM_REQUESTRESIZE, 0, 0);
  ASSERT_EQ(heights_.size(), 1u);
  int one = heights_[0];
  EXPECT_GT(one, 0);
  Append(re, "a\r\nb");
  EXPECT_EQ(heights_.back(), 2 * one);
  CHARFORMAT big{};
  big.cbSize = sizeof big;
  big.dwMask = CFM_SIZE;
  // The height is in twentieths of a point, so this is 40 points.
  big.yHeight = 40 * 20;
  SendMessage(re, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&big));
  EXPECT_GT(heights_.back(), 2 * one);
  // The background colour.
  SendMessage(re, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 80));
  EXPECT_EQ(RichEditState(re).background, RGB(0, 0, 80));
  desktop_->Pump();
  RECT r;
  GetWindowRect(re, &r);
  // The two short lines stand at the left, so the bottom right corner shows bare background.
  EXPECT_EQ(desktop_->Pixel(r.right - 3, r.bottom - 3), RGB(0, 0, 80));
}

// A chat pane appends a coloured name and a line: what that costs in text
// measurements must not depend on what the pane already holds.
TEST_F(RichEdits, AnAppendMeasuresNoMoreWhenThePaneHoldsMore) {
  CHARFORMAT red = Colour(RGB(200, 0, 0)), black = Colour(RGB(0, 0, 0));
  auto appendLine = [&](HWND re, int n) {
    Append(re, "<Ann> ", &red);
    Append(re, "line " + std::to_string(n) + " says hello to everyone here\r\n", &black);
  };
  auto costOfAnAppend = [&](int held) {
    HWND re = Make(ES_MULTILINE | WS_VSCROLL, 80);
    for (int i = 0; i < held; ++i) appendLine(re, i);
    // The counter runs on across controls, so the cost is the difference taken around one append,
    // after the held lines are already in.
    size_t before = platform::ctl::RichEditMeasurements();
    appendLine(re, held);
    size_t cost = platform::ctl::RichEditMeasurements() - before;
    DestroyWindow(re);
    return cost;
  };
  size_t few = costOfAnAppend(5), many = costOfAnAppend(300);
  EXPECT_LE(many, few) << "an append measured " << few << " times after 5 lines, " << many << " after 300";
}

// An edit step for the layout table: append (with a format), insert at a
// position, delete a range, format a range (an empty one formats what is
// typed next), or select.
struct EditStep {
  // Inserting uses from alone; deleting, formatting and selecting use both ends. Positions are
  // those of the stored text, where a break is one character.
  enum Kind { kAppend, kInsert, kDelete, kFormat, kSelect } kind;
  int from = 0, to = 0;
  const char* text = "";
  int format = 0;  // 0: as it comes, 1: large bold, 2: small red
};
struct LayoutCase {
  const char* name;
  std::vector<EditStep> steps;
};
// Found by GoogleTest when it prints a parameter, so a failure shows the case's name instead of
// raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class RichEditLayouts : public RichEdits, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  // 1 gives 18 points in bold, and any other value 8 points in red. Neither sets the fields of the
  // other, so a small red format laid over large bold text leaves it bold.
  static CHARFORMAT FormatOf(int which) {
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    if (which == 1) {
      cf.dwMask = CFM_SIZE | CFM_BOLD;
      cf.dwEffects = CFE_BOLD;
      cf.yHeight = 18 * 20;
    } else {
      cf.dwMask = CFM_SIZE | CFM_COLOR;
      cf.yHeight = 8 * 20;
      cf.crTextColor = RGB(200, 0, 0);
    }
    return cf;
  }
  void Apply(HWND re, const EditStep& step) {
    CHARFORMAT cf = FormatOf(step.format);
    const CHARFORMAT* format = step.format ? &cf : nullptr;
    switch (step.kind) {
      case EditStep::kAppend: Append(re, step.text, format); return;
      case EditStep::kSelect: SendMessage(re, EM_SETSEL, static_cast<WPARAM>(step.from), step.to); return;
      case EditStep::kInsert:
      case EditStep::kDelete:
      case EditStep::kFormat: {
        // An insertion selects an empty range at from, so nothing is replaced; a deletion selects
        // its range and replaces it with an empty string.
        int to = step.kind == EditStep::kInsert ? step.from : step.to;
        SendMessage(re, EM_SETSEL, static_cast<WPARAM>(step.from), to);
        if (step.kind == EditStep::kFormat) {
          SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        } else {
          // The format must go to the selection before the replacement, so that the inserted text
          // takes it.
          if (format) SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(format));
          SendMessage(re, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(step.kind == EditStep::kInsert ? step.text : ""));
        }
        return;
      }
    }
  }
  // Line starts, the text's height, and where the caret stands at every
  // position.
  struct Shape {
    std::vector<LRESULT> starts;
    std::vector<std::pair<LONG, LONG>> carets;
    int height = 0;
  };
  Shape ShapeOf(HWND re) {
    Shape shape;
    auto lines = SendMessage(re, EM_GETLINECOUNT, 0, 0);
    for (LRESULT i = 0; i < lines; ++i) shape.starts.push_back(SendMessage(re, EM_LINEINDEX, static_cast<WPARAM>(i), 0));
    size_t length = RichEditState(re).text.size();
    // The last round asks for the position after the final character, where the caret can also
    // stand.
    for (size_t at = 0; at <= length; ++at) {
      POINT p{};
      SendMessage(re, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), static_cast<LPARAM>(at));
      shape.carets.emplace_back(p.x, p.y);
    }
    heights_.clear();
    SendMessage(re, EM_REQUESTRESIZE, 0, 0);
    // -1 stands for no report at all, as a real height is not negative.
    shape.height = heights_.empty() ? -1 : heights_.back();
    return shape;
  }
};

TEST_P(RichEditLayouts, EditsLayOutAsTheWholeTextWould) {
  HWND re = Make(ES_MULTILINE | WS_VSCROLL, 400);
  for (const EditStep& step : GetParam().steps) Apply(re, step);
  // Must be read before the WM_SIZE below, which replaces the layout that the edits left.
  Shape edited = ShapeOf(re);
  // Keeps the comparison from passing on two empty lists.
  ASSERT_GT(edited.starts.size(), 0u);
  RECT client;
  GetClientRect(re, &client);
  SendMessage(re, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));  // lays the whole text out
  Shape whole = ShapeOf(re);
  EXPECT_EQ(edited.starts, whole.starts);
  EXPECT_EQ(edited.carets, whole.carets);
  EXPECT_EQ(edited.height, whole.height);
}

using S = EditStep;
// 79 characters and a break, so 80 positions in the control: the second copy in a row starts at 80
// and the third at 160.
constexpr const char* kLong = "a line long enough to wrap twice in a narrow pane, or even more times than that\r\n";
// The positions aim at places where a partial layout could go wrong. Deleting 40 to 200 of three
// long lines joins the first to the third and leaves 80 characters; after 10 more go, 60 to 1000
// runs past the end at 70. In the format changes, 100 to 110 lies inside the large range 90 to
// 120, and 10 to 15 touches an earlier paragraph.
INSTANTIATE_TEST_SUITE_P(
    Sequences, RichEditLayouts,
    ::testing::Values(
        LayoutCase{"Appends", {{S::kAppend, 0, 0, "<Ann> ", 2}, {S::kAppend, 0, 0, kLong, 1}, {S::kAppend, 0, 0, "<Bob> ", 2},
                               {S::kAppend, 0, 0, "short\r\n", 0}, {S::kAppend, 0, 0, kLong, 0}}},
        LayoutCase{"InsertsInTheMiddleOfAWrappedLine",
                   {{S::kAppend, 0, 0, kLong, 0}, {S::kAppend, 0, 0, kLong, 0}, {S::kInsert, 30, 0, "wide words ", 1},
                    {S::kInsert, 100, 0, "x", 0}, {S::kInsert, 0, 0, "first ", 2}}},
        LayoutCase{"BreaksInsertedAndJoined",
                   {{S::kAppend, 0, 0, kLong, 0}, {S::kAppend, 0, 0, "two\r\nthree", 0}, {S::kInsert, 20, 0, "\r\n", 0},
                    {S::kInsert, 5, 0, "a\r\nb\r\n", 1}, {S::kDelete, 82, 83, "", 0}, {S::kDelete, 6, 7, "", 0}}},
        LayoutCase{"DeletionsAcrossParagraphs",
                   {{S::kAppend, 0, 0, kLong, 1}, {S::kAppend, 0, 0, kLong, 0}, {S::kAppend, 0, 0, kLong, 2},
                    {S::kDelete, 40, 200, "", 0}, {S::kDelete, 0, 10, "", 0}, {S::kDelete, 60, 1000, "", 0}}},
        LayoutCase{"FormatChanges",
                   {{S::kAppend, 0, 0, kLong, 0}, {S::kAppend, 0, 0, kLong, 0}, {S::kAppend, 0, 0, kLong, 0},
                    {S::kFormat, 90, 120, "", 1}, {S::kFormat, 10, 15, "", 2}, {S::kFormat, 100, 110, "", 2}}},
        LayoutCase{"TheFormatToTypeNextAfterAFinalBreak",
                   {{S::kAppend, 0, 0, "one\r\n", 0}, {S::kFormat, 5, 5, "", 1}, {S::kInsert, 1, 0, "x", 0},
                    {S::kFormat, 6, 6, "", 1}, {S::kFormat, 2, 2, "", 0}}},
        LayoutCase{"TheFormatToTypeNextGoesWithTheCaret",
                   {{S::kAppend, 0, 0, "one\r\n", 0}, {S::kFormat, 4, 4, "", 1}, {S::kSelect, 0, 0, "", 0}}},
        LayoutCase{"EverythingDeleted",
                   {{S::kAppend, 0, 0, kLong, 1}, {S::kAppend, 0, 0, kLong, 0}, {S::kDelete, 0, 10000, "", 0},
                    {S::kAppend, 0, 0, "again", 2}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
