#pragma once
// The lines an edit control shows: the hard lines of its text, cut at word
// boundaries to a width when the control wraps.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/gdi/WinGdi.h"

namespace platform::ctl {

// One shown line: bytes [start, end) of the text. A hard line ends before
// its "\r\n" or "\n"; a wrapped (soft) line ends where the next begins, its
// spaces kept at its end.
struct EditLine {
  size_t start = 0, end = 0;
  bool soft = false;
};

// The hard lines of the text.
std::vector<EditLine> HardLines(const std::string& text);
// The hard lines wrapped to width pixels in the DC's font: at the last
// space that fits (the spaces after it hang at the line's end), or, for a
// word longer than the line, before the first character that does not fit.
std::vector<EditLine> WrapLines(HDC dc, const std::string& text, int width);
// The bytes [pos, pos + removed) of a text replaced by inserted bytes.
struct EditChange {
  size_t pos = 0, removed = 0, inserted = 0;
};
// The lines of the text before the change made the lines of the text after
// it (as WrapLines gives them, width 0 for hard lines only): only the hard
// lines the change touched are laid out again.
void Relayout(HDC dc, const std::string& text, int width, const EditChange& change, std::vector<EditLine>* lines);
// The index of the line that holds pos: a position where a wrapped line
// ends belongs to the line after it.
int LineAt(const std::vector<EditLine>& lines, size_t pos);

}  // namespace platform::ctl
