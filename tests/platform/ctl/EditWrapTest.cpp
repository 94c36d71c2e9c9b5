// Multi-line edits: word wrap, the lines the messages and the arrow keys
// count, and a caret kept in view while typing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "platform/ctl/WinControls.h"
#include "platform/gdi/WinText.h"

namespace {

class EditWrap : public ControlFixture {
 protected:
  void SetUp() override {
    StartRecording("CtlEditWrapParent");
    font_ = reinterpret_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
    Measure(font_, &cell_, &lineHeight_);
  }

  // The width of one character and the height of a line in a fixed font.
  void Measure(HFONT font, int* cell, int* height) {
    HDC dc = GetDC(top_);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
    SIZE sz{};
    GetTextExtentPoint32(dc, "x", 1, &sz);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(top_, dc);
    *cell = static_cast<int>(sz.cx);
    *height = static_cast<int>(tm.tmHeight);
  }

  // The outer width for cols characters a line: the text's margins of two
  // pixels each side, and less than one more character.
  int WidthFor(int cols) const { return cols * cell_ + 4 + cell_ / 2; }

  // A multi-line edit cols characters wide and rows lines high.
  HWND Make(DWORD style, int cols, int rows) {
    HWND e = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | style, 10, 10, WidthFor(cols),
                            rows * lineHeight_, top_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(5)), nullptr,
                            nullptr);
    SendMessage(e, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    SetFocus(e);
    desktop_->Pump();
    return e;
  }

  // The shown lines, read by EM_LINEINDEX and EM_LINELENGTH; EM_GETLINE
  // and EM_LINEFROMCHAR must agree.
  static std::vector<std::string> Lines(HWND e) {
    std::vector<std::string> lines;
    std::string text = platform::ctl::EditState(e).text;
    auto count = static_cast<int>(SendMessage(e, EM_GETLINECOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      auto start = SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
      auto length = SendMessage(e, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
      lines.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
      EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(start), 0), i) << text;
      char buffer[256] = {};
      WORD size = sizeof buffer;
      std::memcpy(buffer, &size, sizeof size);
      auto copied = SendMessage(e, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      EXPECT_EQ(std::string(buffer, static_cast<size_t>(copied)), lines.back()) << text;
    }
    return lines;
  }

  static DWORD Caret(HWND e) {
    DWORD a = 0, b = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return b;
  }
  static POINT PosFromChar(HWND e, size_t pos) {
    auto r = static_cast<DWORD>(SendMessage(e, EM_POSFROMCHAR, pos, 0));
    return POINT{static_cast<short>(LOWORD(r)), static_cast<short>(HIWORD(r))};
  }
  static int CaretLine(HWND e) {
    return static_cast<int>(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0));
  }

  HFONT font_ = nullptr;
  int cell_ = 0, lineHeight_ = 0;
};

using Shown = std::vector<std::string>;

TEST_F(EditWrap, LinesWrapAtWordsAndLongWordsAtTheCharacterThatNoLongerFits) {
  const std::string e10 = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  struct Case {
    std::string text;
    int cols;
    Shown lines;
  } cases[] = {
      {"", 10, {""}},
      {"short", 10, {"short"}},
      {"hello world", 10, {"hello ", "world"}},
      {"aaaa bbbb cccc", 10, {"aaaa bbbb ", "cccc"}},
      {"abcdefghijklmnopqrstuvwxyz", 10, {"abcdefghij", "klmnopqrst", "uvwxyz"}},
      {"hi abcdefghijklm", 10, {"hi ", "abcdefghij", "klm"}},
      {"0123456789 next", 10, {"0123456789 ", "next"}},
      {"abcdefgh   ijk", 10, {"abcdefgh   ", "ijk"}},
      {"0123456789  ", 10, {"0123456789  ", ""}},
      {"one\r\ntwo three four", 10, {"one", "two three ", "four"}},
      {"a\r\n\r\nb", 10, {"a", "", "b"}},
      {e10 + "\xC3\xA9 x", 10, {e10, "\xC3\xA9 x"}},
      {"aaaa bbbb cccc dddd", 5, {"aaaa ", "bbbb ", "cccc ", "dddd"}},
      {"aaaa bbbb cccc dddd", 20, {"aaaa bbbb cccc dddd"}},
  };
  for (const Case& c : cases) {
    HWND e = Make(0, c.cols, 4);
    SetWindowText(e, c.text.c_str());
    EXPECT_EQ(Lines(e), c.lines) << c.text << " in " << c.cols;
    DestroyWindow(e);
  }
  // Sideways scrolling and a password never wrap.
  const DWORD unwrapped[] = {ES_AUTOHSCROLL, WS_HSCROLL, ES_PASSWORD};
  for (DWORD style : unwrapped) {
    HWND e = Make(style, 10, 4);
    SetWindowText(e, "one two three\r\nfour");
    EXPECT_EQ(Lines(e), (Shown{"one two three", "four"})) << style;
    DestroyWindow(e);
  }
}

// The end of a wrapped line is where the next begins: End leaves the
// caret shown on the line it ends, Home on the next puts it there.
TEST_F(EditWrap, ArrowsHomeAndEndMoveOverTheShownLines) {
  HWND e = Make(0, 10, 4);
  SetWindowText(e, "aaaa bbbb cccc dddd");  // "aaaa bbbb " and "cccc dddd"
  SendMessage(e, EM_SETSEL, 2, 2);
  struct Step {
    UINT key;
    DWORD caret;
    int line;
  } steps[] = {
      {VK_DOWN, 12, 1}, {VK_END, 19, 1},  {VK_UP, 9, 0},    {VK_END, 10, 0},  {VK_HOME, 0, 0},
      {VK_END, 10, 0},  {VK_RIGHT, 11, 1}, {VK_HOME, 10, 1}, {VK_DOWN, 10, 1}, {VK_UP, 0, 0},
  };
  for (const Step& s : steps) {
    desktop_->Key(s.key);
    EXPECT_EQ(Caret(e), s.caret) << s.key << " to " << s.caret;
    EXPECT_EQ(CaretLine(e), s.line) << s.key << " to " << s.caret;
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), s.line == 0 ? 0 : 10);
    POINT p = PosFromChar(e, s.caret);
    EXPECT_EQ(p.y, s.line * lineHeight_) << s.key << " to " << s.caret;
    EXPECT_EQ(p.x, 2 + static_cast<int>(s.caret - (s.line == 0 ? 0 : 10)) * cell_) << s.key << " to " << s.caret;
  }
  desktop_->Key(VK_DOWN);
  desktop_->Key(VK_END, {VK_SHIFT});
  DWORD a = 0, b = 0;
  SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 10u);
  EXPECT_EQ(b, 19u);
  // A click lands on the shown line under it.
  POINT p = Screen(e, 2 + 3 * cell_, lineHeight_ + lineHeight_ / 2);
  desktop_->Click(p);
  EXPECT_EQ(Caret(e), 13u);
  auto hit = static_cast<DWORD>(SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(2 + 3 * cell_, lineHeight_ / 2)));
  EXPECT_EQ(LOWORD(hit), 3);
  EXPECT_EQ(HIWORD(hit), 0);
}

// Typing on past the last line or the right side moves the view, so that
// the caret stays inside the client rectangle.
TEST_F(EditWrap, TheCaretStaysInsideTheWindowWhileTyping) {
  struct Case {
    const char* name;
    DWORD style;
    std::string piece;
    int times;
    bool scrollsDown, scrollsRight;
  } cases[] = {
      {"wrapped words", 0, "word ", 12, true, false},
      {"wrapped long word", 0, "abc", 14, true, false},
      {"lines without wrap", ES_AUTOHSCROLL, "line\r", 6, true, false},
      {"long line without wrap", ES_AUTOHSCROLL, "abcdef", 8, false, true},
  };
  for (const Case& c : cases) {
    HWND e = Make(c.style, 10, 3);
    RECT client;
    GetClientRect(e, &client);
    for (int i = 0; i < c.times; ++i) {
      desktop_->Type(c.piece);
      POINT p = PosFromChar(e, Caret(e));
      EXPECT_GE(p.x, client.left) << c.name << " " << i;
      EXPECT_LT(p.x, client.right) << c.name << " " << i;
      EXPECT_GE(p.y, client.top) << c.name << " " << i;
      EXPECT_LE(p.y + lineHeight_, client.bottom) << c.name << " " << i;
      int first = static_cast<int>(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0));
      EXPECT_GE(CaretLine(e), first) << c.name;
      EXPECT_LT(CaretLine(e), first + 3) << c.name;
    }
    int first = static_cast<int>(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0));
    if (c.scrollsDown) {
      EXPECT_GT(first, 0) << c.name;
      EXPECT_EQ(PosFromChar(e, Caret(e)).y, 2 * lineHeight_) << c.name;
    } else {
      EXPECT_EQ(first, 0) << c.name;
    }
    if (c.scrollsRight) {
      EXPECT_LT(PosFromChar(e, 0).x, 0) << c.name;
    } else {
      EXPECT_EQ(PosFromChar(e, Lines(e).size() > 1 ? SendMessage(e, EM_LINEINDEX, 1, 0) : 0).x, 2) << c.name;
    }
    DestroyWindow(e);
  }
}

// An edit lays out again only the lines a change touched: after each
// change its lines are those of the same text laid out whole.
TEST_F(EditWrap, EditsKeepTheLinesOfTheWholeText) {
  struct Change {
    int start, end;
    std::string insert;
  } changes[] = {
      {0, 0, "aaaa bbbb cccc dddd"},
      {4, 5, ""},           // two words become one long word
      {4, 4, " "},          // and two again
      {9, 10, "\r\n"},      // a hard break in a wrapped line
      {10, 10, "xx yy zz "},  // between "\r" and "\n"
      {0, 3, "a\r\nb\r\nc"},
      {2, 9, ""},           // across hard breaks
      {0, 0, "0123456789012 "},
      {-1, -1, " tail words at the end\r\n"},
      {-1, -1, "\r\n"},
      {0, -1, "x"},
      {-1, -1, ""},
  };
  for (DWORD style : {static_cast<DWORD>(0), static_cast<DWORD>(ES_AUTOHSCROLL)}) {
    HWND e = Make(style, 10, 3);
    HWND whole = Make(style, 10, 3);
    for (const Change& c : changes) {
      SendMessage(e, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
      if (c.start < 0) SendMessage(e, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
      SendMessage(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(c.insert.c_str()));
      std::string text = platform::ctl::EditState(e).text;
      SetWindowText(whole, text.c_str());
      EXPECT_EQ(Lines(e), Lines(whole)) << style << " after " << c.start << "-" << c.end << " \"" << c.insert << "\"";
    }
    DestroyWindow(e);
    DestroyWindow(whole);
  }
}

TEST_F(EditWrap, ResizingOrANewFontWrapsAgainAndKeepsTheCaretInView) {
  HWND e = Make(0, 10, 2);
  SetWindowText(e, "aaaa bbbb cccc dddd");
  EXPECT_EQ(Lines(e), (Shown{"aaaa bbbb ", "cccc dddd"}));
  MoveWindow(e, 10, 10, WidthFor(20), 2 * lineHeight_, TRUE);
  EXPECT_EQ(Lines(e), (Shown{"aaaa bbbb cccc dddd"}));
  MoveWindow(e, 10, 10, WidthFor(5), 2 * lineHeight_, TRUE);
  EXPECT_EQ(Lines(e), (Shown{"aaaa ", "bbbb ", "cccc ", "dddd"}));
  // The caret stood at the end: its line is still shown.
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
  EXPECT_EQ(PosFromChar(e, Caret(e)).y, lineHeight_);

  MoveWindow(e, 10, 10, WidthFor(20), 2 * lineHeight_, TRUE);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  HFONT wide = CreateFont(-2 * lineHeight_, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FIXED_PITCH | FF_MODERN, "Courier");
  int wideCell = 0, wideHeight = 0;
  Measure(wide, &wideCell, &wideHeight);
  ASSERT_GT(wideCell, cell_);
  SendMessage(e, WM_SETFONT, reinterpret_cast<WPARAM>(wide), TRUE);
  EXPECT_GT(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
  SendMessage(e, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
  DestroyWindow(e);
  DeleteObject(reinterpret_cast<HGDIOBJ>(wide));
}

}  // namespace
