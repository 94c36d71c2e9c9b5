// Caret and selection in the edit and the rich edit over text of mixed
// directions: the caret stands where the character is drawn, a click puts
// it at the nearest place in the text, and a selection inside a run read
// right to left is highlighted where its characters are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlFixture.h"
#include "platform/ctl/WinControls.h"
#include "platform/ctl/WinRichEdit.h"
#include "platform/gdi/WinText.h"

namespace {

// "ab ", Hebrew "shalom" (bytes 3, 5, 7, 9), " cd".
const std::string kMixed = "ab \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D cd";

struct ControlCase {
  const char* name;
  const char* className;
};

class BidiText : public ControlFixture, public ::testing::WithParamInterface<ControlCase> {
 protected:
  void SetUp() override { StartRecording("CtlBidiParent"); }

  HWND Make() {
    HWND e = CreateWindowEx(0, GetParam().className, kMixed.c_str(), WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 10,
                            300, 60, top_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr, nullptr);
    SetFocus(e);
    desktop_->Pump();
    return e;
  }
  bool Rich() const { return std::string(GetParam().className) == RICHEDIT_CLASS; }
  int CaretX(HWND e, size_t at) {
    if (Rich()) {
      POINT p{};
      SendMessage(e, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), static_cast<LPARAM>(at));
      return p.x;
    }
    return static_cast<short>(LOWORD(SendMessage(e, EM_POSFROMCHAR, at, 0)));
  }
  DWORD Selection(HWND e) {
    DWORD from = 0, to = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return to;
  }
};

TEST_P(BidiText, TheCaretStandsWhereTheCharacterIsDrawn) {
  HWND e = Make();
  // Left to right up to the Hebrew word, which is drawn reversed: after its
  // first letter (byte 5) the caret stands left of that letter, at the
  // word's right end less one letter.
  std::vector<int> x;
  for (size_t at : {0u, 3u, 5u, 7u, 9u, 11u, 12u, 14u}) x.push_back(CaretX(e, at));
  EXPECT_LT(x[0], x[1]);
  int wordLeft = x[1];  // after the space before the word
  EXPECT_EQ(x[5], x[1]) << "after the last Hebrew letter the caret is back at the word's left end";
  EXPECT_GT(x[2], wordLeft);
  EXPECT_GT(x[2], x[3]) << "inside the word, later letters stand further left";
  EXPECT_GT(x[3], x[4]);
  EXPECT_GT(x[6], x[2]) << "after the space behind the word, right of the whole word";
  EXPECT_GT(x[7], x[6]);
}

TEST_P(BidiText, AClickPutsTheCaretAtTheNearestPlace) {
  HWND e = Make();
  for (size_t at : {3u, 5u, 7u, 12u}) {
    int x = CaretX(e, at);
    POINT p = Screen(e, x, 5);
    desktop_->Click(p);
    EXPECT_EQ(Selection(e), at) << GetParam().name << " clicked at the caret place of byte " << at;
  }
}

TEST_P(BidiText, ASelectionInsideTheWordIsHighlightedWhereItsLettersAre) {
  HWND e = Make();
  SendMessage(e, EM_SETSEL, 3, 5);  // the first Hebrew letter: the rightmost of the word
  RedrawWindow(e, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  std::vector<RECT> fills;
  for (const auto& entry : desktop_->LastPaint(e))
    if (entry.primitive == "FillRect" && entry.color == GetSysColor(COLOR_HIGHLIGHT)) fills.push_back(entry.rect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].left, CaretX(e, 5)) << "from the letter's left edge";
  EXPECT_GT(fills[0].left, CaretX(e, 7));
  EXPECT_LT(fills[0].right, CaretX(e, 12)) << "to the word's right end, short of the space after it";
}

INSTANTIATE_TEST_SUITE_P(Controls, BidiText,
                         ::testing::Values(ControlCase{"Edit", "Edit"}, ControlCase{"RichEdit", RICHEDIT_CLASS}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
