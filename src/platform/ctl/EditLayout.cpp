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

}  // namespace

std::vector<EditLine> HardLines(const std::string& text) {
  std::vector<EditLine> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) break;
    size_t end = (nl > start && text[nl - 1] == '\r') ? nl - 1 : nl;
    lines.push_back(EditLine{start, end, false});
    start = nl + 1;
  }
  lines.push_back(EditLine{start, text.size(), false});
  return lines;
}

std::vector<EditLine> WrapLines(HDC dc, const std::string& text, int width) {
  std::vector<EditLine> hard = HardLines(text);
  if (width < 1) return hard;
  std::vector<EditLine> lines;
  lines.reserve(hard.size());
  for (const EditLine& line : hard) WrapLine(dc, text, line, width, &lines);
  return lines;
}

int LineAt(const std::vector<EditLine>& lines, size_t pos) {
  auto after = std::upper_bound(lines.begin(), lines.end(), pos,
                                [](size_t p, const EditLine& line) { return p < line.start; });
  return std::max(0, static_cast<int>(after - lines.begin()) - 1);
}

}  // namespace platform::ctl
