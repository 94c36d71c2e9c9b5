#include "platform/ctl/EditLayout.h"

#include <algorithm>

#include "platform/gdi/WinText.h"

namespace platform::ctl {
namespace {

bool IsLeadByte(const std::string& s, size_t i) {
  return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

size_t NextCharacter(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && !IsLeadByte(s, i)) ++i;
  return i;
}

// Where the bytes from pos stop fitting in width: a line is measured in
// growing pieces, so that a long paragraph is not measured to its end for
// every line.
size_t FitEnd(HDC dc, const std::string& text, size_t pos, size_t end, int width) {
  size_t piece = std::max<size_t>(64, static_cast<size_t>(width));
  for (;;) {
    size_t stop = std::min(end, pos + piece);
    while (!IsLeadByte(text, stop)) ++stop;
    int fit = 0;
    GetTextExtentExPoint(dc, text.data() + pos, static_cast<int>(stop - pos), width, &fit, nullptr, nullptr);
    if (pos + static_cast<size_t>(fit) < stop || stop >= end) return pos + static_cast<size_t>(fit);
    piece *= 2;
  }
}

// Where the line from pos breaks, given that the character at fitEnd does
// not fit: after the last run of spaces that starts within the fit, else
// at fitEnd itself, and never before one character.
size_t BreakAt(const std::string& text, size_t pos, size_t fitEnd, size_t end) {
  for (size_t i = fitEnd + 1; i-- > pos;) {
    if (text[i] != ' ') continue;
    while (i < end && text[i] == ' ') ++i;
    return i;
  }
  return fitEnd > pos ? fitEnd : NextCharacter(text, pos);
}

void WrapLine(HDC dc, const std::string& text, EditLine hard, int width, std::vector<EditLine>* out) {
  size_t pos = hard.start;
  for (;;) {
    size_t fitEnd = FitEnd(dc, text, pos, hard.end, width);
    if (fitEnd >= hard.end) break;
    size_t at = BreakAt(text, pos, fitEnd, hard.end);
    out->push_back(EditLine{pos, at, true});
    pos = at;
  }
  out->push_back(EditLine{pos, hard.end, false});
}

// The hard lines from from, a line's start, to stop, just past a line's
// "\n" (npos: through the end of the text).
std::vector<EditLine> HardLinesIn(const std::string& text, size_t from, size_t stop) {
  std::vector<EditLine> lines;
  size_t start = from;
  for (;;) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos || (stop != std::string::npos && nl >= stop)) break;
    size_t end = (nl > start && text[nl - 1] == '\r') ? nl - 1 : nl;
    lines.push_back(EditLine{start, end, false});
    start = nl + 1;
  }
  if (stop == std::string::npos) lines.push_back(EditLine{start, text.size(), false});
  return lines;
}

std::vector<EditLine> WrapIn(HDC dc, const std::string& text, size_t from, size_t stop, int width) {
  std::vector<EditLine> hard = HardLinesIn(text, from, stop);
  if (width < 1) return hard;
  std::vector<EditLine> lines;
  lines.reserve(hard.size());
  for (const EditLine& line : hard) WrapLine(dc, text, line, width, &lines);
  return lines;
}

size_t FirstAtOrAfter(const std::vector<EditLine>& lines, size_t pos) {
  return static_cast<size_t>(std::lower_bound(lines.begin(), lines.end(), pos,
                                              [](const EditLine& line, size_t p) { return line.start < p; }) -
                             lines.begin());
}

}  // namespace

std::vector<EditLine> HardLines(const std::string& text) { return HardLinesIn(text, 0, std::string::npos); }

std::vector<EditLine> WrapLines(HDC dc, const std::string& text, int width) {
  return WrapIn(dc, text, 0, std::string::npos, width);
}

// The text before the change is as it was, so the hard line that holds
// its start begins where it began; the text after it is as it was, moved,
// so the hard line after the last one it touched begins at a known place.
void Relayout(HDC dc, const std::string& text, int width, const EditChange& change, std::vector<EditLine>* lines) {
  size_t from = 0;
  if (change.pos > 0) {
    size_t before = text.rfind('\n', change.pos - 1);
    if (before != std::string::npos) from = before + 1;
  }
  size_t nl = text.find('\n', change.pos + change.inserted);
  size_t stop = nl == std::string::npos ? nl : nl + 1;
  size_t first = FirstAtOrAfter(*lines, from);
  size_t last = stop == std::string::npos ? lines->size() : FirstAtOrAfter(*lines, stop + change.removed - change.inserted);
  std::vector<EditLine> middle = WrapIn(dc, text, from, stop, width);
  for (size_t i = last; i < lines->size(); ++i) {
    // Unsigned arithmetic: the sum is right even when the text shrank.
    (*lines)[i].start += change.inserted - change.removed;
    (*lines)[i].end += change.inserted - change.removed;
  }
  lines->erase(lines->begin() + static_cast<std::ptrdiff_t>(first), lines->begin() + static_cast<std::ptrdiff_t>(last));
  lines->insert(lines->begin() + static_cast<std::ptrdiff_t>(first), middle.begin(), middle.end());
}

int LineAt(const std::vector<EditLine>& lines, size_t pos) {
  auto after = std::upper_bound(lines.begin(), lines.end(), pos,
                                [](size_t p, const EditLine& line) { return p < line.start; });
  return std::max(0, static_cast<int>(after - lines.begin()) - 1);
}

}  // namespace platform::ctl
