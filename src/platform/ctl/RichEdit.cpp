// The rich edit control: UTF-8 text with one format index per byte, the
// table of the formats used, the insertion format, word-wrapped lines laid
// out from the formats' fonts, scrolling by line, and the edit keys.
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/WinRichEdit.h"
#include "platform/gdi/WinText.h"
#include "platform/system/WinClipboard.h"

namespace platform::ctl {
namespace {

constexpr size_t kDefaultLimit = 32767;

// A character format as a plain value. Intern shares one table entry between formats that compare
// equal, so a field added here has to be compared in operator== too, or formats that differ in it
// would be merged. The colour counts even under CFE_AUTOCOLOR, where drawing ignores it.
struct Format {
  DWORD effects = CFE_AUTOCOLOR;
  LONG height = 200;  // twips: 10 points
  COLORREF color = 0;
  BYTE charset = 0;
  BYTE pitch = 0;
  std::string face;
  bool operator==(const Format& o) const {
    return effects == o.effects && height == o.height && color == o.color && charset == o.charset && pitch == o.pitch &&
           face == o.face;
  }
};

// What one format's font measures, kept for as long as the control lives:
// the line height and each character's width, so that laying out a run of
// one format asks the GDI only for characters it has not seen before.
struct Metrics {
  HFONT font = nullptr;
  // -1 marks a height or width not measured yet; 0 would be a possible width.
  int height = -1;
  std::vector<int> ascii = std::vector<int>(128, -1);
  std::unordered_map<uint32_t, int> others;  // by the character's UTF-8 bytes
};

// One laid-out line, as byte offsets into the text. Its top counts from the start of the whole
// text, so a place in the window is the top less that of the first visible line.
struct Line {
  size_t start = 0, end = 0;  // end excludes the break
  int top = 0, height = 0;
};

// The state of one control. text and formats change together and keep the same length, anchor and
// caret are kept at character starts, and the table grows but drops nothing, so the indexes in
// formats, defaultFormat and pending stay good. Once WM_CREATE is done, lines holds at least one
// line, even for empty text.
struct Rich {
  std::string text;
  std::vector<int> formats;  // one per byte of text
  size_t breaks = 0;         // the "\r"s in text
  std::vector<Format> table{Format{}};
  std::vector<Metrics> metrics;  // by table index, made on first use
  int defaultFormat = 0;
  int pending = -1;  // the format for what is typed next, -1: the one before the caret
  size_t anchor = 0, caret = 0;
  size_t limit = kDefaultLimit;
  DWORD options = 0;
  DWORD eventMask = 0;
  COLORREF background = 0;
  bool systemBackground = true;
  std::vector<Line> lines;
  int firstLine = 0;
  bool bar = false;  // made with WS_VSCROLL: the bar follows the lines
  bool focused = false;
  bool tracking = false;
  bool modified = false;
  // Followed from the key messages and dropped on losing focus, since the key may then be released
  // while another window has it.
  bool shift = false, control = false;
};

size_t g_measurements = 0;

StateTable<Rich>& Table() {
  // Allocated once and never destroyed, so windows that go away during exit still find their
  // state.
  static auto* t = new StateTable<Rich>;
  return *t;
}

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
bool Multi(HWND hwnd) { return (Style(hwnd) & ES_MULTILINE) != 0; }
bool ReadOnly(const Rich& r) { return (r.options & ECO_READONLY) != 0; }
size_t SelMin(const Rich& r) { return std::min(r.anchor, r.caret); }
size_t SelMax(const Rich& r) { return std::max(r.anchor, r.caret); }

size_t CharStart(const std::string& s, size_t at) {
  // Continuation bytes have the form 10xxxxxx, so stepping back over them reaches the byte that
  // begins the character: in "é" (C3 A9) position 1 becomes 0. A position past the end becomes the
  // end.
  at = std::min(at, s.size());
  while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  return at;
}
size_t NextChar(const std::string& s, size_t at) {
  if (at >= s.size()) return s.size();
  ++at;
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  return at;
}
size_t PrevChar(const std::string& s, size_t at) { return at == 0 ? 0 : CharStart(s, at - 1); }

size_t Position(const Rich& r, LONG cp) {
  // A negative position stands for the end of the text; callers for which it means the caret or
  // the start test for it first.
  if (cp < 0) return r.text.size();
  return CharStart(r.text, static_cast<size_t>(cp));
}

// Finds the index of an equal format or appends it. The append may move the table's storage, so
// callers pass a copy of an entry, not a reference into the table.
int Intern(Rich& r, const Format& f) {
  for (size_t i = 0; i < r.table.size(); ++i) {
    if (r.table[i] == f) return static_cast<int>(i);
  }
  r.table.push_back(f);
  return static_cast<int>(r.table.size() - 1);
}

Metrics& MetricsOf(Rich& r, int index) {
  // Grown to the table's full size in one go. Width holds a reference from here while Extent and
  // FontOf call in again, and that reference stays valid because the second call finds nothing
  // left to grow.
  if (r.metrics.size() < r.table.size()) r.metrics.resize(r.table.size());
  return r.metrics[static_cast<size_t>(index)];
}

HFONT FontOf(HWND hwnd, Rich& r, int index) {
  Metrics& m = MetricsOf(r, index);
  if (!m.font) {
    const Format& f = r.table[static_cast<size_t>(index)];
    HDC dc = GetDC(hwnd);
    // A twip is 1/1440 inch and 720 rounds to the nearest pixel: 200 twips at 96 dpi give (19200 +
    // 720) / 1440 = 13. The minus sign asks CreateFont for a character height, without the
    // internal leading.
    int pixels = -static_cast<int>((f.height * GetDeviceCaps(dc, LOGPIXELSY) + 720) / 1440);
    ReleaseDC(hwnd, dc);
    m.font = CreateFont(pixels, 0, 0, 0, (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL, (f.effects & CFE_ITALIC) != 0,
                        (f.effects & CFE_UNDERLINE) != 0, (f.effects & CFE_STRIKEOUT) != 0, f.charset, 0, 0, 0, f.pitch,
                        f.face.empty() ? nullptr : f.face.c_str());
  }
  return m.font;
}

// The character height of a font, as a format keeps it.
LONG HeightInTwips(HWND hwnd, HFONT font) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  // Leaves out the internal leading, to match the negative height FontOf asks for: 13 pixels at 96
  // dpi come to 195 twips, which FontOf turns back into 13.
  return static_cast<LONG>((tm.tmHeight - tm.tmInternalLeading) * 1440 / std::max(dpi, 1));
}

// Measures through the cache, taking a device context only on a miss.
class Measure {
 public:
  Measure(HWND hwnd, Rich& r) : hwnd_(hwnd), r_(r) {}
  ~Measure() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;

  // The width of the character at `at`, which ends at `next`.
  int Width(size_t at, size_t next) {
    int format = r_.formats[at];
    Metrics& m = MetricsOf(r_, format);
    auto lead = static_cast<unsigned char>(r_.text[at]);
    if (lead < 0x80) {
      int& w = m.ascii[lead];
      if (w < 0) w = Extent(format, at, next);
      return w;
    }
    // The character's bytes, packed into one number, serve as the key: C3 A9 gives 0xC3A9.
    uint32_t key = 0;
    for (size_t i = at; i < next; ++i) key = key << 8 | static_cast<unsigned char>(r_.text[i]);
    auto found = m.others.find(key);
    if (found != m.others.end()) return found->second;
    int w = Extent(format, at, next);
    m.others.emplace(key, w);
    return w;
  }
  int Height(int format) {
    Metrics& m = MetricsOf(r_, format);
    if (m.height < 0) {
      Select(format);
      TEXTMETRIC tm{};
      ++g_measurements;
      GetTextMetrics(dc_, &tm);
      m.height = static_cast<int>(tm.tmHeight);
    }
    return m.height;
  }

  // A piece of one format as it is drawn (shaped, in display order): its
  // width, the caret's x in it, and the position nearest to x.
  int PieceWidth(size_t start, size_t end) {
    // Layout adds up cached widths of single characters, but drawing and finding the caret go by
    // whole pieces, since shaping can change widths and order. The piece must not be empty and
    // must hold one format, as its first byte picks the font.
    Select(r_.formats[start]);
    SIZE s{};
    GetTextExtentPoint32(dc_, r_.text.data() + start, static_cast<int>(end - start), &s);
    return static_cast<int>(s.cx);
  }
  int CaretIn(size_t start, size_t end, size_t at) {
    Select(r_.formats[start]);
    return platform::CaretPosition(dc_, r_.text.data() + start, static_cast<int>(end - start), static_cast<int>(at - start));
  }
  size_t HitIn(size_t start, size_t end, int x) {
    Select(r_.formats[start]);
    return start + static_cast<size_t>(platform::PositionAtX(dc_, r_.text.data() + start, static_cast<int>(end - start), x));
  }

 private:
  int Extent(int format, size_t at, size_t next) {
    Select(format);
    SIZE s{};
    ++g_measurements;
    GetTextExtentPoint32(dc_, r_.text.data() + at, static_cast<int>(next - at), &s);
    return static_cast<int>(s.cx);
  }
  void Select(int format) {
    // Taken on first need, so a pass answered wholly from the cache never asks for a device
    // context.
    if (!dc_) dc_ = GetDC(hwnd_);
    SelectObject(dc_, reinterpret_cast<HGDIOBJ>(FontOf(hwnd_, r_, format)));
  }
  HWND hwnd_;
  Rich& r_;
  HDC dc_ = nullptr;
};

// The format new text takes at a position: the pending one, else the one
// of the character before, else the default.
int InsertionFormat(const Rich& r, size_t at) {
  if (r.pending >= 0) return r.pending;
  if (at > 0 && at <= r.formats.size()) return r.formats[at - 1];
  // At the start of the text there is no character before, so new text takes the format of the one
  // that follows.
  if (!r.formats.empty() && at == 0) return r.formats[0];
  return r.defaultFormat;
}

// Breaks as one "\r"; other control characters but tab dropped.
std::string Normalize(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    // A "\r\n" pair is taken as one break by skipping its "\n", so "a\r\nb\nc" becomes "a\rb\rc".
    if (c == '\r') {
      out += '\r';
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      // A lone line feed counts as a break too. The cast in the next test matters: bytes of
      // multi-byte characters are negative where char is signed and would be dropped as control
      // characters.
      out += '\r';
    } else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') {
      out += c;
    }
  }
  return out;
}

void Layout(HWND hwnd, Rich& r);
void Relayout(HWND hwnd, Rich& r, size_t from, size_t to, std::ptrdiff_t delta);
void RelayoutEnd(HWND hwnd, Rich& r);
void Notify(HWND hwnd, Rich& r, int code) {
  if (code == EN_CHANGE && !(r.eventMask & ENM_CHANGE)) return;
  if (code == EN_UPDATE && !(r.eventMask & ENM_UPDATE)) return;
  NotifyParent(hwnd, code);
}

int TextHeight(const Rich& r) {
  return r.lines.empty() ? 0 : r.lines.back().top + r.lines.back().height;
}

void RequestResize(HWND hwnd, Rich& r) {
  if (!(r.eventMask & ENM_REQUESTRESIZE)) return;
  REQRESIZE req{};
  RECT client;
  GetClientRect(hwnd, &client);
  req.rc = RECT{0, 0, client.right, TextHeight(r)};
  SendNotify(hwnd, EN_REQUESTRESIZE, &req.nmhdr);
}

void SelChanged(HWND hwnd, Rich& r) {
  if (!(r.eventMask & ENM_SELCHANGE)) return;
  SELCHANGE s{};
  s.chrg = CHARRANGE{static_cast<LONG>(SelMin(r)), static_cast<LONG>(SelMax(r))};
  s.seltyp = r.anchor == r.caret ? SEL_EMPTY : SEL_TEXT;
  SendNotify(hwnd, EN_SELCHANGE, &s.nmhdr);
}

// The last line starting at or before the position.
int LineOf(const Rich& r, size_t at) {
  auto after = std::upper_bound(r.lines.begin(), r.lines.end(), at, [](size_t p, const Line& l) { return p < l.start; });
  return after == r.lines.begin() ? 0 : static_cast<int>(after - r.lines.begin()) - 1;
}

int VisibleLines(HWND hwnd, const Rich& r) {
  RECT client;
  GetClientRect(hwnd, &client);
  int n = 0;
  for (size_t i = static_cast<size_t>(r.firstLine); i < r.lines.size(); ++i) {
    // Counts lines shown in full; one cut off at the bottom is left out. The answer is at least 1,
    // so that paging still moves in a window lower than a line.
    if (r.lines[i].top + r.lines[i].height - r.lines[r.firstLine].top > client.bottom) break;
    ++n;
  }
  return std::max(1, n);
}

// The first line that shows the last page: the bar and the wheel go no
// further down.
int LastFirstLine(HWND hwnd, const Rich& r) {
  if (r.lines.empty()) return 0;
  RECT client;
  GetClientRect(hwnd, &client);
  const Line& last = r.lines.back();
  int i = static_cast<int>(r.lines.size()) - 1;
  while (i > 0 && last.top + last.height - r.lines[static_cast<size_t>(i) - 1].top <= client.bottom) --i;
  return i;
}

void SetFirstLine(HWND hwnd, Rich& r, int line) {
  line = std::clamp(line, 0, std::max(0, static_cast<int>(r.lines.size()) - 1));
  if (line == r.firstLine) return;
  int dy = r.lines.empty() ? 0 : r.lines[static_cast<size_t>(r.firstLine)].top - r.lines[static_cast<size_t>(line)].top;
  r.firstLine = line;
  ScrollPixels(hwnd, dy);
  if (r.eventMask & ENM_SCROLL) NotifyParent(hwnd, EN_VSCROLL);
}

void ScrollCaret(HWND hwnd, Rich& r) {
  int line = LineOf(r, r.caret);
  if (line < r.firstLine) SetFirstLine(hwnd, r, line);
  else if (line >= r.firstLine + VisibleLines(hwnd, r)) SetFirstLine(hwnd, r, line - VisibleLines(hwnd, r) + 1);
}

// Text that did not fit: EN_MAXTEXT, then EN_ERRSPACE (the control cannot
// take more text). Sent once the control's state is whole again, since the
// parent may clear the control while it handles them.
void NotifyFull(HWND hwnd) {
  NotifyParent(hwnd, EN_MAXTEXT);
  if (IsWindow(hwnd)) NotifyParent(hwnd, EN_ERRSPACE);
}

// Replaces the selection with text in the insertion format; cut to the
// limit at a character, nothing at all when no room is left.
bool Replace(HWND hwnd, Rich& r, const std::string& given, bool notify) {
  std::string text = Normalize(given);
  size_t from = SelMin(r), to = SelMax(r);
  // Room is what the limit leaves once the selection is gone: limit 10, text 8 and 3 selected give
  // 5. The comparison comes first because these are unsigned and a limit set later may be below
  // the text's length, where subtracting would wrap to a huge number.
  size_t room = r.limit > r.text.size() - (to - from) ? r.limit - (r.text.size() - (to - from)) : 0;
  bool cut = text.size() > room;
  if (cut) {
    text.resize(Utf8Prefix(text, room));
    // With a selection the replacement goes on even when none of the new text fits: the selection
    // is deleted and the parent told afterwards.
    if (text.empty() && from == to) {
      NotifyFull(hwnd);
      return false;
    }
  }
  // Read before the selection is removed: when it starts at 0, the new text takes the format of
  // its first character, which is about to go.
  int format = InsertionFormat(r, from);
  auto breaksIn = [](auto first, auto last) { return static_cast<size_t>(std::count(first, last, '\r')); };
  // Breaks are counted while the old text is still there; text and formats are then changed alike,
  // with one format entry for each new byte.
  r.breaks -= breaksIn(r.text.begin() + static_cast<std::ptrdiff_t>(from), r.text.begin() + static_cast<std::ptrdiff_t>(to));
  r.breaks += breaksIn(text.begin(), text.end());
  r.text.replace(from, to - from, text);
  r.formats.erase(r.formats.begin() + static_cast<std::ptrdiff_t>(from), r.formats.begin() + static_cast<std::ptrdiff_t>(to));
  r.formats.insert(r.formats.begin() + static_cast<std::ptrdiff_t>(from), text.size(), format);
  r.anchor = r.caret = from + text.size();
  r.modified = true;
  // A pending format is used up by the text typed with it, but a deletion keeps it for what comes
  // next.
  bool keepPending = text.empty();
  if (!keepPending) r.pending = -1;
  // Positions here are those after the change. Replacing 3 bytes with 5 at 10 gives from 10, to 15
  // and a delta of 2.
  Relayout(hwnd, r, from, from + text.size(),
           static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(to - from));
  RelayoutEnd(hwnd, r);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (r.options & ECO_AUTOVSCROLL) ScrollCaret(hwnd, r);
  if (notify) {
    Notify(hwnd, r, EN_UPDATE);
    Notify(hwnd, r, EN_CHANGE);
  }
  RequestResize(hwnd, r);
  SelChanged(hwnd, r);
  if (cut) NotifyFull(hwnd);
  return true;
}

void SetSel(HWND hwnd, Rich& r, size_t anchor, size_t caret) {
  anchor = CharStart(r.text, anchor);
  caret = CharStart(r.text, caret);
  if (anchor == r.anchor && caret == r.caret) return;
  r.anchor = anchor;
  r.caret = caret;
  // Moving the caret drops the pending format. The final empty line may have been as high as that
  // format, so it is laid out once more.
  bool pending = r.pending >= 0;
  r.pending = -1;
  if (pending) RelayoutEnd(hwnd, r);
  InvalidateRect(hwnd, nullptr, TRUE);
  SelChanged(hwnd, r);
}

int WrapWidth(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  // Text starts at x = 1, which leaves one pixel free on each side. The minimum of 8 keeps a width
  // to wrap at when the window has hardly any.
  return std::max(8, static_cast<int>(client.right) - 2);
}

// Differs from a return equal to the text's size, which means the text ends in a break and an
// empty final line is due.
constexpr size_t kTextEnd = std::string::npos;

// Word wrap at the client width: a line ends at a break, or at the last
// space that lets it fit, or at the last character that fits. Lays out the
// paragraph from `start` (tops left for the caller); answers where the next
// one starts, or kTextEnd when this one ends the text.
size_t LayoutParagraph(HWND hwnd, Rich& r, Measure& measure, size_t start, std::vector<Line>& out) {
  int width = WrapWidth(hwnd);
  bool wrap = Multi(hwnd);
  while (true) {
    size_t at = start, lastSpace = std::string::npos;
    // An empty line still has a height: that of its break's format, or at the end of the text that
    // of what would be typed there.
    int x = 0, height = measure.Height(start < r.formats.size() ? r.formats[start] : InsertionFormat(r, start));
    while (at < r.text.size() && r.text[at] != '\r') {
      size_t next = NextChar(r.text, at);
      int w = measure.Width(at, next);
      // The test on at lets each line take at least one character, however narrow the window;
      // without it the loop would never advance.
      if (wrap && x + w > width && at > start) break;
      // Points past the space, so the space stays at the end of its line. With 10-pixel characters
      // and width 40, "ab cd" overflows at d (position 4), lastSpace is 3, and the line is 0 to 3
      // with "cd" beginning the next.
      if (r.text[at] == ' ') lastSpace = next;
      height = std::max(height, measure.Height(r.formats[at]));
      x += w;
      at = next;
    }
    if (at >= r.text.size()) {
      out.push_back(Line{start, at, 0, height});
      return kTextEnd;
    }
    if (r.text[at] == '\r') {
      out.push_back(Line{start, at, 0, height});
      return at + 1;
    }
    size_t end = lastSpace != std::string::npos && lastSpace > start ? lastSpace : at;
    out.push_back(Line{start, end, 0, height});
    start = end;
  }
}

// After a final break the caret has an empty line of its own, as high as
// what would be typed there.
void AddFinalLine(Rich& r, Measure& measure) {
  r.lines.push_back(Line{r.text.size(), r.text.size(), 0, measure.Height(InsertionFormat(r, r.text.size()))});
}

void SetTops(Rich& r, size_t from) {
  // Lines before from are taken to have right tops; those from there on are stacked below them.
  // The first visible line is then brought back into range, as there may be fewer lines than
  // before.
  int top = from == 0 ? 0 : r.lines[from - 1].top + r.lines[from - 1].height;
  for (size_t i = from; i < r.lines.size(); ++i) {
    r.lines[i].top = top;
    top += r.lines[i].height;
  }
  r.firstLine = std::clamp(r.firstLine, 0, std::max(0, static_cast<int>(r.lines.size()) - 1));
}

void Layout(HWND hwnd, Rich& r) {
  r.lines.clear();
  Measure measure(hwnd, r);
  size_t next = 0;
  // Runs once even for empty text, which gives the one line other code relies on.
  do {
    next = LayoutParagraph(hwnd, r, measure, next, r.lines);
  } while (next != kTextEnd && next != r.text.size());
  if (next == r.text.size()) AddFinalLine(r, measure);
  SetTops(r, 0);
}

// The text from `from` to `to` (present positions) changed and grew by
// `delta` bytes: lays out again only the paragraphs that hold the change,
// and moves the lines after them.
void Relayout(HWND hwnd, Rich& r, size_t from, size_t to, std::ptrdiff_t delta) {
  // The last break before the change begins the paragraph to redo: in "ab\rcd" with from at 4, the
  // break at 2 gives start 3. At 0 there is nothing before, and from - 1 would wrap round.
  size_t start = from == 0 ? 0 : r.text.rfind('\r', from - 1);
  start = start == std::string::npos || from == 0 ? 0 : start + 1;
  // Nothing before from has changed, so start was a line start in the old lines as well and the
  // search lands on it.
  auto first = std::lower_bound(r.lines.begin(), r.lines.end(), start,
                                [](const Line& l, size_t at) { return l.start < at; });
  size_t index = static_cast<size_t>(first - r.lines.begin());
  Measure measure(hwnd, r);
  std::vector<Line> fresh;
  size_t next = start;
  // Goes on through a paragraph that starts exactly at to: when the new text ends in a break, what
  // follows it has become a paragraph of its own.
  do {
    next = LayoutParagraph(hwnd, r, measure, next, fresh);
  } while (next != kTextEnd && next != r.text.size() && next <= to);
  // The lines kept start where the old text had the next paragraph.
  auto kept = r.lines.end();
  if (next != kTextEnd && next != r.text.size()) {
    // The stored lines still count in old positions: next 12 after growth by 2 was 10. Lines from
    // there on keep their wrapping and heights and are only shifted.
    auto old = static_cast<size_t>(static_cast<std::ptrdiff_t>(next) - delta);
    kept = std::lower_bound(r.lines.begin() + static_cast<std::ptrdiff_t>(index), r.lines.end(), old,
                            [](const Line& l, size_t at) { return l.start < at; });
    for (auto l = kept; l != r.lines.end(); ++l) {
      l->start = static_cast<size_t>(static_cast<std::ptrdiff_t>(l->start) + delta);
      l->end = static_cast<size_t>(static_cast<std::ptrdiff_t>(l->end) + delta);
    }
  }
  // When the new layout reached the end of the text, kept is the end and the old final line goes
  // too, to be added again below. The erase ends the older iterators, so the new lines go in at
  // the one it returns.
  auto at = r.lines.erase(r.lines.begin() + static_cast<std::ptrdiff_t>(index), kept);
  r.lines.insert(at, fresh.begin(), fresh.end());
  if (next == r.text.size()) AddFinalLine(r, measure);
  SetTops(r, index);
}

// What follows the text changed format (the format to type next): the
// final empty line takes it.
void RelayoutEnd(HWND hwnd, Rich& r) {
  // Other text has no empty final line, so no line's height depends on the format to type next.
  // With equal positions at the end and no growth, Relayout redoes that one line alone.
  if (r.text.empty() || r.text.back() == '\r') Relayout(hwnd, r, r.text.size(), r.text.size(), 0);
}

// The end of the piece of one format that starts at at, within a line.
size_t PieceEnd(const Rich& r, size_t at, size_t lineEnd) {
  size_t end = at;
  while (end < lineEnd && r.formats[end] == r.formats[at]) ++end;
  return end;
}

size_t HitTest(HWND hwnd, Rich& r, POINT p) {
  if (r.lines.empty()) return 0;
  // Into text coordinates. While dragging with the mouse captured, a point above the window
  // reaches lines scrolled out at the top, and one below all lines falls on the last.
  int y = p.y + r.lines[r.firstLine].top;
  size_t li = r.lines.size() - 1;
  for (size_t i = 0; i < r.lines.size(); ++i) {
    if (y < r.lines[i].top + r.lines[i].height) {
      li = i;
      break;
    }
  }
  const Line& line = r.lines[li];
  Measure measure(hwnd, r);
  int x = 1;
  for (size_t at = line.start; at < line.end;) {
    size_t end = PieceEnd(r, at, line.end);
    int w = measure.PieceWidth(at, end);
    if (p.x < x + w) return measure.HitIn(at, end, p.x - x);
    x += w;
    at = end;
  }
  return line.end;
}

POINT PosFromChar(HWND hwnd, Rich& r, size_t at) {
  if (r.lines.empty()) return POINT{1, 0};
  const Line& line = r.lines[static_cast<size_t>(LineOf(r, at))];
  Measure measure(hwnd, r);
  int x = 1;
  // Whole pieces before the position add their width; in the piece that holds it, CaretIn gives
  // the offset, since with mixed directions the caret need not lie as far right as the characters
  // before it are wide.
  for (size_t i = line.start; i < line.end;) {
    size_t end = PieceEnd(r, i, line.end);
    if (at < end || end == line.end) {  // the line's end is at its last piece's trailing edge
      x += measure.CaretIn(i, end, std::clamp(at, i, end));
      break;
    }
    x += measure.PieceWidth(i, end);
    i = end;
  }
  return POINT{x, line.top - r.lines[static_cast<size_t>(r.firstLine)].top};
}

COLORREF Background(const Rich& r) { return r.systemBackground ? GetSysColor(COLOR_WINDOW) : r.background; }

void Paint(HWND hwnd, Rich& r) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH back = CreateSolidBrush(Background(r));
  FillRect(dc, &ps.rcPaint, back);
  DeleteObject(back);
  bool showSel = r.focused || (r.options & ECO_NOHIDESEL);
  size_t selFrom = SelMin(r), selTo = SelMax(r);
  int origin = r.lines.empty() ? 0 : r.lines[r.firstLine].top;
  Measure measure(hwnd, r);
  // Otherwise TextOut would fill behind the characters and wipe out the highlight drawn first.
  SetBkMode(dc, TRANSPARENT);
  for (size_t li = static_cast<size_t>(r.firstLine); li < r.lines.size(); ++li) {
    const Line& line = r.lines[li];
    int y = line.top - origin;
    if (y >= client.bottom) break;
    RECT row{0, y, client.right, y + line.height};
    if (!RectVisible(dc, &row)) continue;  // only the lines that wait to be painted
    // The same left edge as in HitTest and PosFromChar; all three have to agree for clicks and
    // caret to meet the text.
    int x = 1;
    for (size_t at = line.start; at < line.end;) {
      // A piece of one format, drawn whole (so that it is shaped and put
      // in display order as one); its selected characters, which may lie
      // apart where directions mix, are highlighted and drawn again over.
      size_t end = PieceEnd(r, at, line.end);
      const Format& f = r.table[r.formats[at]];
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(FontOf(hwnd, r, r.formats[at])));
      SIZE s{};
      GetTextExtentPoint32(dc, r.text.data() + at, static_cast<int>(end - at), &s);
      int baseline = y + line.height - measure.Height(r.formats[at]);
      SetTextColor(dc, (f.effects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : f.color);
      std::vector<std::pair<int, int>> spans;
      if (showSel && selFrom < end && selTo > at)
        spans = platform::SelectionSpans(dc, r.text.data() + at, static_cast<int>(end - at),
                                         static_cast<int>(std::max(selFrom, at) - at), static_cast<int>(std::min(selTo, end) - at));
      for (auto [from, to] : spans) {
        RECT sel{x + from, y, x + to, y + line.height};
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
      }
      TextOut(dc, x, baseline, r.text.data() + at, static_cast<int>(end - at));
      if (!spans.empty()) {
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        for (auto [from, to] : spans) {
          // Each span clips from the same starting region; without the restore the next span would
          // be cut by this one and vanish.
          int saved = SaveDC(dc);
          IntersectClipRect(dc, x + from, y, x + to, y + line.height);
          TextOut(dc, x, baseline, r.text.data() + at, static_cast<int>(end - at));
          RestoreDC(dc, saved);
        }
      }
      SelectObject(dc, old);
      x += s.cx;
      at = end;
    }
  }
  EndPaint(hwnd, &ps);
}

void ApplyFormat(Format& f, const CHARFORMAT& cf) {
  DWORD m = cf.dwMask;
  auto bit = [&](DWORD mask, DWORD effect) {
    // Changes an effect only if its mask bit is set, and then takes it from dwEffects either way:
    // mask CFM_BOLD with dwEffects 0 turns bold off and leaves italic alone.
    if (m & mask) f.effects = (f.effects & ~effect) | (cf.dwEffects & effect);
  };
  bit(CFM_BOLD, CFE_BOLD);
  bit(CFM_ITALIC, CFE_ITALIC);
  bit(CFM_UNDERLINE, CFE_UNDERLINE);
  bit(CFM_STRIKEOUT, CFE_STRIKEOUT);
  bit(CFM_PROTECTED, CFE_PROTECTED);
  if (m & CFM_COLOR) {
    f.effects = (f.effects & ~CFE_AUTOCOLOR) | (cf.dwEffects & CFE_AUTOCOLOR);
    f.color = cf.crTextColor;
  }
  // Sizes are twips, 20 to the point, capped at 1638 points (32760); zero and negative sizes are
  // ignored.
  if ((m & CFM_SIZE) && cf.yHeight > 0) f.height = std::min<LONG>(cf.yHeight, 1638 * 20);
  if (m & CFM_CHARSET) f.charset = cf.bCharSet;
  if (m & CFM_FACE) {
    // The face is read only within its field, terminated or not.
    f.face.assign(cf.szFaceName, strnlen(cf.szFaceName, sizeof cf.szFaceName));
    f.face.resize(Utf8Complete(f.face));
    f.pitch = cf.bPitchAndFamily;
  }
}

void FillFormat(const Format& f, CHARFORMAT* cf) {
  cf->dwEffects = f.effects;
  cf->yHeight = f.height;
  cf->yOffset = 0;
  cf->crTextColor = f.color;
  cf->bCharSet = f.charset;
  cf->bPitchAndFamily = f.pitch;
  CopyBounded(f.face, cf->szFaceName, sizeof cf->szFaceName);
}

bool FormatSizeOk(const CHARFORMAT* cf) { return cf && cf->cbSize >= sizeof(CHARFORMAT); }

LRESULT SetCharFormat(HWND hwnd, Rich& r, WPARAM scope, const CHARFORMAT* cf) {
  if (!FormatSizeOk(cf)) return FALSE;
  auto reformat = [&](int index) {
    // Copied, since Intern may move the table. Each character's own format is changed, so
    // attributes outside the mask survive in mixed text.
    Format f = r.table[static_cast<size_t>(index)];
    ApplyFormat(f, *cf);
    return Intern(r, f);
  };
  if (scope & SCF_ALL) {
    for (int& f : r.formats) f = reformat(f);
    r.pending = reformat(InsertionFormat(r, r.caret));
    Layout(hwnd, r);
  } else if (scope & SCF_SELECTION) {
    if (r.anchor == r.caret) {
      r.pending = reformat(InsertionFormat(r, r.caret));
    } else {
      for (size_t i = SelMin(r); i < SelMax(r); ++i) r.formats[i] = reformat(r.formats[i]);
      Relayout(hwnd, r, SelMin(r), SelMax(r), 0);
    }
    RelayoutEnd(hwnd, r);
  } else {
    r.defaultFormat = reformat(r.defaultFormat);
    Layout(hwnd, r);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  RequestResize(hwnd, r);
  return TRUE;
}

LRESULT GetCharFormat(Rich& r, WPARAM scope, CHARFORMAT* cf) {
  if (!FormatSizeOk(cf)) return 0;
  // Begins with all fields and loses those in which some selected character differs from the
  // first, whose values fill the structure. With bold and italic first and bold alone later,
  // CFM_ITALIC goes and CFM_BOLD stays.
  DWORD same = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_COLOR | CFM_SIZE | CFM_FACE |
               CFM_CHARSET | CFM_OFFSET;
  if (!(scope & SCF_SELECTION)) {
    FillFormat(r.table[static_cast<size_t>(r.defaultFormat)], cf);
  } else if (r.anchor == r.caret) {
    FillFormat(r.table[static_cast<size_t>(InsertionFormat(r, r.caret))], cf);
  } else {
    const Format& first = r.table[static_cast<size_t>(r.formats[SelMin(r)])];
    FillFormat(first, cf);
    for (size_t i = SelMin(r); i < SelMax(r); ++i) {
      const Format& f = r.table[static_cast<size_t>(r.formats[i])];
      DWORD diff = f.effects ^ first.effects;
      if (diff & CFE_BOLD) same &= ~CFM_BOLD;
      if (diff & CFE_ITALIC) same &= ~CFM_ITALIC;
      if (diff & CFE_UNDERLINE) same &= ~CFM_UNDERLINE;
      if (diff & CFE_STRIKEOUT) same &= ~CFM_STRIKEOUT;
      if ((diff & CFE_AUTOCOLOR) || f.color != first.color) same &= ~CFM_COLOR;
      if (f.height != first.height) same &= ~CFM_SIZE;
      if (f.face != first.face || f.pitch != first.pitch) same &= ~CFM_FACE;
      if (f.charset != first.charset) same &= ~CFM_CHARSET;
    }
  }
  cf->dwMask = same;
  return same;
}

// The way out for text: the single "\r" of a break becomes "\r\n", which Normalize folds again on
// the way in.
std::string External(const std::string& inside) {
  std::string out;
  for (char c : inside) {
    if (c == '\r') out += "\r\n";
    else out += c;
  }
  return out;
}

void Copy(HWND hwnd, Rich& r) {
  if (r.anchor == r.caret) return;
  SetClipboardText(hwnd, External(r.text.substr(SelMin(r), SelMax(r) - SelMin(r))));
}

void Paste(HWND hwnd, Rich& r) {
  if (ReadOnly(r)) return;
  std::string text;
  if (ClipboardText(hwnd, &text)) Replace(hwnd, r, text, true);
}

void MoveCaret(HWND hwnd, Rich& r, size_t to) {
  SetSel(hwnd, r, r.shift ? r.anchor : to, to);
  ScrollCaret(hwnd, r);
}

bool KeyDown(HWND hwnd, Rich& r, UINT vk) {
  int line = LineOf(r, r.caret);
  switch (vk) {
    case VK_LEFT:
      // With text selected and no Shift, the arrow goes to that end of the selection instead of
      // moving by a character.
      MoveCaret(hwnd, r, (!r.shift && r.anchor != r.caret) ? SelMin(r) : PrevChar(r.text, r.caret));
      return true;
    case VK_RIGHT:
      MoveCaret(hwnd, r, (!r.shift && r.anchor != r.caret) ? SelMax(r) : NextChar(r.text, r.caret));
      return true;
    case VK_HOME: MoveCaret(hwnd, r, r.control ? 0 : r.lines[static_cast<size_t>(line)].start); return true;
    case VK_END: MoveCaret(hwnd, r, r.control ? r.text.size() : r.lines[static_cast<size_t>(line)].end); return true;
    case VK_UP:
    case VK_DOWN: {
      int to = line + (vk == VK_UP ? -1 : 1);
      if (to < 0 || to >= static_cast<int>(r.lines.size())) return true;
      // The column is a byte offset, not a pixel position. In a target line "aé" column 2 falls
      // inside the é, and CharStart takes it back to 1; a shorter line gives its end.
      size_t column = r.caret - r.lines[static_cast<size_t>(line)].start;
      const Line& target = r.lines[static_cast<size_t>(to)];
      MoveCaret(hwnd, r, CharStart(r.text, std::min(target.start + column, target.end)));
      return true;
    }
    case VK_DELETE:
      if (ReadOnly(r)) return true;
      if (r.anchor == r.caret) r.anchor = NextChar(r.text, r.caret);
      Replace(hwnd, r, "", true);
      return true;
    default: break;
  }
  if (r.control) {
    switch (vk) {
      case 'A': SetSel(hwnd, r, 0, r.text.size()); return true;
      case 'C': Copy(hwnd, r); return true;
      case 'X':
        if (!ReadOnly(r)) {
          Copy(hwnd, r);
          Replace(hwnd, r, "", true);
        }
        return true;
      case 'V': Paste(hwnd, r); return true;
      default: break;
    }
  }
  return false;
}

void Char(HWND hwnd, Rich& r, WPARAM ch) {
  // The shortcuts are done in KeyDown; the characters that come with them must not be typed as
  // well.
  if (ReadOnly(r) || r.control) return;
  if (ch == VK_BACK) {
    if (r.anchor == r.caret) r.anchor = PrevChar(r.text, r.caret);
    Replace(hwnd, r, "", true);
    return;
  }
  if (ch == '\r' || ch == '\n') {
    if (Multi(hwnd)) Replace(hwnd, r, "\r", true);
    return;
  }
  if (ch < 0x20 && ch != '\t') return;
  Replace(hwnd, r, EncodeUtf8(static_cast<char32_t>(ch)), true);
}

// The signed macros matter while the mouse is captured, as coordinates left of or above the window
// are negative.
POINT At(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

LRESULT Message(HWND hwnd, Rich& r, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_GETSEL: {
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelMin(r));
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelMax(r));
      // The packed answer has 16 bits for each end and stops at 65535; the two pointers get the
      // full values.
      return MAKELRESULT(std::min<size_t>(SelMin(r), 0xFFFF), std::min<size_t>(SelMax(r), 0xFFFF));
    }
    case EM_SETSEL: {
      auto from = static_cast<LONG>(static_cast<INT_PTR>(wParam)), to = static_cast<LONG>(lParam);
      if (from == -1) {
        SetSel(hwnd, r, r.caret, r.caret);  // -1 takes the selection away
      } else {
        // An end of -1 reaches Position as negative and becomes the end of the text, so 0 and -1
        // select everything.
        SetSel(hwnd, r, Position(r, from), Position(r, to));
      }
      return 0;
    }
    case EM_EXSETSEL: {
      const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
      if (!range) return static_cast<LRESULT>(r.caret);
      if (range->cpMin == 0 && range->cpMax == -1) SetSel(hwnd, r, 0, r.text.size());
      else if (range->cpMin < 0) SetSel(hwnd, r, r.caret, r.caret);
      else SetSel(hwnd, r, Position(r, range->cpMin), Position(r, range->cpMax));
      return static_cast<LRESULT>(SelMax(r));
    }
    case EM_EXGETSEL: {
      auto* range = reinterpret_cast<CHARRANGE*>(lParam);
      if (range) *range = CHARRANGE{static_cast<LONG>(SelMin(r)), static_cast<LONG>(SelMax(r))};
      return 0;
    }
    case EM_REPLACESEL:
      if (!lParam) return 0;
      Replace(hwnd, r, reinterpret_cast<LPCSTR>(lParam), true);
      return 0;
    case EM_SETREADONLY:
      r.options = wParam ? (r.options | ECO_READONLY) : (r.options & ~static_cast<DWORD>(ECO_READONLY));
      return TRUE;
    case EM_SETOPTIONS: {
      auto value = static_cast<DWORD>(lParam);
      switch (wParam) {
        case ECOOP_SET: r.options = value; break;
        case ECOOP_OR: r.options |= value; break;
        case ECOOP_AND: r.options &= value; break;
        case ECOOP_XOR: r.options ^= value; break;
        default: break;
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return r.options;
    }
    case EM_GETOPTIONS: return r.options;
    case EM_SETEVENTMASK: {
      DWORD old = r.eventMask;
      r.eventMask = static_cast<DWORD>(lParam);
      return old;
    }
    case EM_GETEVENTMASK: return r.eventMask;
    case EM_SETBKGNDCOLOR: {
      COLORREF old = Background(r);
      r.systemBackground = wParam != 0;
      r.background = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case EM_SETCHARFORMAT: return SetCharFormat(hwnd, r, wParam, reinterpret_cast<const CHARFORMAT*>(lParam));
    case EM_GETCHARFORMAT: return GetCharFormat(r, wParam, reinterpret_cast<CHARFORMAT*>(lParam));
    case EM_LIMITTEXT:
    case EM_EXLIMITTEXT: {
      size_t n = message == EM_LIMITTEXT ? static_cast<size_t>(wParam) : static_cast<size_t>(lParam);
      // A 0 stands for a default: EM_LIMITTEXT then allows 0xFFFFFFFE bytes, EM_EXLIMITTEXT goes
      // back to 32767. Text already longer is not cut here; the limit is applied in Replace.
      r.limit = n ? n : (message == EM_LIMITTEXT ? 0xFFFFFFFEu : kDefaultLimit);
      return 0;
    }
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(r.limit);
    case EM_GETLINECOUNT: return static_cast<LRESULT>(r.lines.size());
    case EM_GETFIRSTVISIBLELINE: return r.firstLine;
    case EM_LINESCROLL: SetFirstLine(hwnd, r, r.firstLine + static_cast<int>(lParam)); return TRUE;
    case EM_SCROLLCARET: ScrollCaret(hwnd, r); return 0;
    case EM_LINEINDEX: {
      int line = static_cast<int>(static_cast<INT_PTR>(wParam));
      if (line == -1) line = LineOf(r, r.caret);
      if (line < 0 || line >= static_cast<int>(r.lines.size())) return -1;
      return static_cast<LRESULT>(r.lines[static_cast<size_t>(line)].start);
    }
    case EM_LINELENGTH: {
      auto cp = static_cast<LONG>(static_cast<INT_PTR>(wParam));
      if (cp < 0) return static_cast<LRESULT>(SelMax(r) - SelMin(r));
      const Line& line = r.lines[static_cast<size_t>(LineOf(r, Position(r, cp)))];
      return static_cast<LRESULT>(line.end - line.start);
    }
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR: {
      auto cp = static_cast<LONG>(message == EM_LINEFROMCHAR ? static_cast<LONG>(static_cast<INT_PTR>(wParam)) : lParam);
      return LineOf(r, cp < 0 ? r.caret : Position(r, cp));
    }
    case EM_GETTEXTRANGE: {
      auto* range = reinterpret_cast<TEXTRANGE*>(lParam);
      if (!range || !range->lpstrText) return 0;
      size_t from = Position(r, range->chrg.cpMin < 0 ? 0 : range->chrg.cpMin);
      size_t to = range->chrg.cpMax < 0 ? r.text.size() : Position(r, range->chrg.cpMax);
      if (to < from) to = from;
      // The caller's buffer holds the range and its terminator, no more.
      size_t n = to - from;
      std::memcpy(range->lpstrText, r.text.data() + from, n);
      range->lpstrText[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case EM_GETSELTEXT: {
      if (!lParam) return 0;
      size_t n = SelMax(r) - SelMin(r);
      std::memcpy(reinterpret_cast<char*>(lParam), r.text.data() + SelMin(r), n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case EM_CANPASTE: return !ReadOnly(r) && IsClipboardFormatAvailable(CF_TEXT);
    case EM_HIDESELECTION:
      r.options = wParam ? (r.options & ~static_cast<DWORD>(ECO_NOHIDESEL)) : (r.options | ECO_NOHIDESEL);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_REQUESTRESIZE: {
      DWORD mask = r.eventMask;
      r.eventMask |= ENM_REQUESTRESIZE;
      RequestResize(hwnd, r);
      r.eventMask = mask;
      return 0;
    }
    case EM_GETMODIFY: return r.modified;
    case EM_SETMODIFY: r.modified = wParam != 0; return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

LRESULT Respond(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // State exists from WM_NCCREATE to WM_NCDESTROY; messages outside that span find none and go to
  // DefWindowProc.
  if (message == WM_NCCREATE) {
    Rich* made = Table().Create(hwnd);
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    if (cs && (cs->style & ES_READONLY)) made->options |= ECO_READONLY;
    if (cs && (cs->style & ES_AUTOVSCROLL)) made->options |= ECO_AUTOVSCROLL;
    if (cs && (cs->style & ES_NOHIDESEL)) made->options |= ECO_NOHIDESEL;
    if (cs && (cs->style & ES_WANTRETURN)) made->options |= ECO_WANTRETURN;
  }
  Rich* r = Table().Find(hwnd);
  if (!r) return DefWindowProc(hwnd, message, wParam, lParam);
  if ((message >= EM_GETSEL && message <= EM_GETLIMITTEXT) || (message >= EM_CANPASTE && message <= EM_GETOPTIONS)) {
    return Message(hwnd, *r, message, wParam, lParam);
  }
  switch (message) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName && *cs->lpszName) {
        Replace(hwnd, *r, cs->lpszName, false);
        SetSel(hwnd, *r, 0, 0);
      }
      Layout(hwnd, *r);
      return 0;
    }
    case WM_SIZE: Layout(hwnd, *r); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETTEXT: {
      // Selects everything without SetSel, so no selection notification goes out for this step.
      // With notify off, EN_CHANGE is sent here, after the modified flag that Replace sets has
      // been cleared.
      r->anchor = 0;
      r->caret = r->text.size();
      r->pending = -1;
      Replace(hwnd, *r, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", false);
      SetSel(hwnd, *r, 0, 0);
      r->modified = false;
      Notify(hwnd, *r, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(r->text.size() + r->breaks);  // a break goes out as two
    case WM_GETTEXT: return CopyBounded(External(r->text), reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_SETFONT: {
      LOGFONT lf{};
      if (wParam && GetObject(reinterpret_cast<HGDIOBJ>(wParam), sizeof lf, &lf)) {
        Format f = r->table[static_cast<size_t>(r->defaultFormat)];
        f.face.assign(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
        f.height = HeightInTwips(hwnd, reinterpret_cast<HFONT>(wParam));
        f.effects = (f.effects & ~(CFE_BOLD | CFE_ITALIC)) | (lf.lfWeight >= FW_BOLD ? CFE_BOLD : 0) |
                    (lf.lfItalic ? CFE_ITALIC : 0);
        f.charset = lf.lfCharSet;
        r->defaultFormat = Intern(*r, f);
      }
      return 0;
    }
    case EM_POSFROMCHAR: {
      auto* p = reinterpret_cast<POINT*>(wParam);
      if (p) *p = PosFromChar(hwnd, *r, Position(*r, static_cast<LONG>(lParam)));
      return 0;
    }
    case WM_PAINT: Paint(hwnd, *r); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
      // A dialog would otherwise take Enter for its default button.
      if (Multi(hwnd) && (r->options & ECO_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFOCUS:
      r->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      r->focused = false;
      r->shift = r->control = r->tracking = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SHIFT) r->shift = true;
      if (wParam == VK_CONTROL) r->control = true;
      if (KeyDown(hwnd, *r, static_cast<UINT>(wParam))) return 0;
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SHIFT) r->shift = false;
      if (wParam == VK_CONTROL) r->control = false;
      return 0;
    case WM_CHAR: Char(hwnd, *r, wParam); return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      size_t at = HitTest(hwnd, *r, At(lParam));
      // Shift keeps the old anchor, so the click extends the selection. The capture then keeps
      // moves coming when the mouse leaves the window.
      SetSel(hwnd, *r, (wParam & MK_SHIFT) ? r->anchor : at, at);
      r->tracking = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (r->tracking) SetSel(hwnd, *r, r->anchor, HitTest(hwnd, *r, At(lParam)));
      return 0;
    case WM_LBUTTONUP:
      if (r->tracking) {
        r->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      size_t at = HitTest(hwnd, *r, At(lParam)), from = at, to = at;
      // Words end at spaces and breaks only, so "one, two" clicked in its first word selects
      // "one," from 0 to 4. Going by bytes is enough, as UTF-8 uses neither value inside a longer
      // character.
      auto word = [&](size_t i) { return i < r->text.size() && r->text[i] != ' ' && r->text[i] != '\r'; };
      while (from > 0 && word(from - 1)) --from;
      while (word(to)) ++to;
      SetSel(hwnd, *r, from, to);
      return 0;
    }
    case WM_VSCROLL:
      SetFirstLine(hwnd, *r, ScrollRequest(hwnd, wParam, r->firstLine, VisibleLines(hwnd, *r), LastFirstLine(hwnd, *r)));
      return 0;
    case WM_MOUSEWHEEL: {
      int last = LastFirstLine(hwnd, *r);
      if (last == 0 && r->firstLine == 0) break;  // nothing to scroll: the parent may
      int to = r->firstLine + WheelLines(hwnd, GET_WHEEL_DELTA_WPARAM(wParam), false, VisibleLines(hwnd, *r));
      SetFirstLine(hwnd, *r, std::min(to, std::max(last, r->firstLine)));
      return 0;
    }
    case WM_COPY: Copy(hwnd, *r); return 0;
    case WM_CUT:
      if (!ReadOnly(*r)) {
        Copy(hwnd, *r);
        Replace(hwnd, *r, "", true);
      }
      return 0;
    case WM_PASTE: Paste(hwnd, *r); return 0;
    case WM_CLEAR:
      if (!ReadOnly(*r)) Replace(hwnd, *r, "", true);
      return 0;
    case WM_NCDESTROY:
      // The fonts are raw handles, so they are deleted while the state that lists them is still
      // there; r is not used after the Erase.
      for (const Metrics& m : r->metrics) {
        if (m.font) DeleteObject(m.font);
      }
      Table().Erase(hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The vertical bar of a control made with WS_VSCROLL, in lines: taken
// away while the text fits, unless ES_DISABLENOSCROLL keeps it greyed.
void UpdateBar(HWND hwnd, Rich& r) {
  if (!r.bar) return;
  int count = static_cast<int>(r.lines.size());
  // The page is the number of lines from the last reachable first line to the end: 10 lines with 7
  // as that line make a page of 3.
  SetRowsBar(hwnd, count, count - LastFirstLine(hwnd, r), r.firstLine,
             (GetWindowLong(hwnd, GWL_STYLE) & ES_DISABLENOSCROLL) != 0);
}

LRESULT CALLBACK RichProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE)
    if (Rich* r = Table().Find(hwnd)) r->bar = (GetWindowLong(hwnd, GWL_STYLE) & WS_VSCROLL) != 0;
  LRESULT result = Respond(hwnd, message, wParam, lParam);
  // Looked up afresh, because handling the message may have ended the control and its state.
  if (MayScroll(message))
    if (Rich* r = Table().Find(hwnd)) UpdateBar(hwnd, *r);
  return result;
}

}  // namespace

void RegisterRichEdit() {
  RegisterControlClass(RICHEDIT_CLASS, RichProc, COLOR_WINDOW);
  RegisterControlClass(RICHEDIT_CLASS10A, RichProc, COLOR_WINDOW);
}

size_t RichEditMeasurements() { return g_measurements; }

RichEditInfo RichEditState(HWND richEdit) {
  RichEditInfo info;
  Rich* r = Table().Find(richEdit);
  if (!r) return info;
  info.text = r->text;
  // Neighbouring bytes with the same format index make one run; since equal formats share an
  // index, two runs side by side differ in some attribute.
  for (size_t i = 0; i < r->text.size();) {
    size_t end = i;
    while (end < r->text.size() && r->formats[end] == r->formats[i]) ++end;
    const Format& f = r->table[static_cast<size_t>(r->formats[i])];
    info.runs.push_back(RichRun{r->text.substr(i, end - i), f.effects, f.color, f.height, f.face});
    i = end;
  }
  info.selStart = static_cast<int>(SelMin(*r));
  info.selEnd = static_cast<int>(SelMax(*r));
  info.firstLine = r->firstLine;
  info.lineCount = static_cast<int>(r->lines.size());
  info.readOnly = ReadOnly(*r);
  info.background = Background(*r);
  return info;
}

}  // namespace platform::ctl
