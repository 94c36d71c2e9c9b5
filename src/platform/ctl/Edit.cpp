// The edit control: single and multi-line UTF-8 text with a selection and
// caret, a byte limit that never splits a character, read-only mode, undo
// of the last change, and cut, copy and paste through the clipboard. A
// multi-line edit without horizontal scrolling wraps its lines at words;
// lines, line indexes and the arrow keys count the lines as shown.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/ControlState.h"
#include "platform/ctl/EditLayout.h"
#include "platform/ctl/PrimarySelection.h"
#include "platform/gdi/WinText.h"
#include "platform/system/WinClipboard.h"

namespace platform::ctl {
namespace {

constexpr size_t kDefaultLimit = 30000;
constexpr size_t kMaxLimit = 0x7FFFFFFE;
constexpr int kMargin = 2;  // between the client's sides and the text

struct Edit : ControlBase {
  std::string text;
  size_t anchor = 0, caret = 0;  // the selection runs between them
  size_t limit = kDefaultLimit;
  bool readOnly = false;
  bool modified = false;
  bool tracking = false;
  bool shift = false, control = false;
  int firstLine = 0;
  int xOffset = 0;
  int formatTop = 0;  // the first line's top, set by EM_SETRECT; a new size puts it back at 0
  bool formatTopSet = false;
  char passwordChar = 0;
  std::string undoText;
  bool canUndo = false;
  // The caret stands at the end of a wrapped line rather than at the start
  // of the next (the same position): after End, or an arrow that landed there.
  bool lineEnd = false;
  // The shown lines, laid out again when the text, the width or the font
  // changes; after one replacement only the lines it touched.
  std::vector<EditLine> lines;
  bool linesValid = false;
  bool changePending = false;
  EditChange change;
  int linesWidth = 0;
  HFONT linesFont = nullptr;
  bool bar = false;  // multi-line, made with WS_VSCROLL: the bar follows the lines
  int barCount = -1, barFirst = -1;  // what the bar was last told
  mutable int height = 0;  // of a line, in heightFont
  mutable HFONT heightFont = nullptr;
  mutable bool heightValid = false;
};

DWORD Style(HWND hwnd) { return WindowStyle(hwnd); }
bool Multi(HWND hwnd) { return (Style(hwnd) & ES_MULTILINE) != 0; }

bool IsLead(const std::string& s, size_t i) {
  return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}
size_t Snap(const std::string& s, size_t i) {
  i = std::min(i, s.size());
  while (i > 0 && !IsLead(s, i)) --i;
  return i;
}
size_t Next(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && !IsLead(s, i)) ++i;
  // "\r\n" moves as one.
  if (i < s.size() && s[i - 1] == '\r' && s[i] == '\n') ++i;
  return i;
}
size_t Prev(const std::string& s, size_t i) {
  if (i == 0) return 0;
  size_t p = Snap(s, i - 1);
  if (p > 0 && s[p] == '\n' && s[p - 1] == '\r') --p;
  return p;
}

size_t SelStart(const Edit& e) { return std::min(e.anchor, e.caret); }
size_t SelEnd(const Edit& e) { return std::max(e.anchor, e.caret); }

// Keeps what fits: the text is cut so that the whole stays within the
// limit, at a character boundary.
std::string Fit(HWND hwnd, const Edit& e, const std::string& insert, size_t replaced, bool* cut) {
  std::string in = insert;
  if (!Multi(hwnd)) {
    size_t nl = in.find_first_of("\r\n");
    if (nl != std::string::npos) in.resize(nl);
  }
  DWORD s = Style(hwnd);
  if (s & (ES_UPPERCASE | ES_LOWERCASE)) {
    for (char& c : in) {
      if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>((s & ES_UPPERCASE) ? std::toupper(c) : std::tolower(c));
    }
  }
  size_t kept = e.text.size() - replaced;
  size_t room = e.limit > kept ? e.limit - kept : 0;
  *cut = in.size() > room;
  if (*cut) in.resize(Utf8Prefix(in, room));
  return in;
}

// A multi-line edit wraps unless it scrolls sideways; a password is never
// wrapped, as its shown characters are not its text's.
bool Wraps(HWND hwnd) {
  DWORD s = Style(hwnd);
  return (s & ES_MULTILINE) && !(s & (ES_AUTOHSCROLL | WS_HSCROLL | ES_PASSWORD));
}

int TextWidth(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return static_cast<int>(r.right - r.left) - 2 * kMargin;
}

const std::vector<EditLine>& Lines(HWND hwnd, Edit& e) {
  int width = Wraps(hwnd) ? std::max(1, TextWidth(hwnd)) : 0;
  bool same = e.linesValid && e.linesWidth == width && e.linesFont == e.font;
  if (same && !e.changePending) return e.lines;
  MeasureDC measure(hwnd, e.font);
  if (same) {
    Relayout(measure.dc(), e.text, width, e.change, &e.lines);
  } else {
    e.lines = WrapLines(measure.dc(), e.text, width);
  }
  e.linesValid = true;
  e.changePending = false;
  e.linesWidth = width;
  e.linesFont = e.font;
  return e.lines;
}

void TextChanged(Edit& e) {
  e.linesValid = false;
  e.lineEnd = false;
}

// The bytes [pos, pos + removed) were replaced by inserted bytes.
void TextReplaced(Edit& e, size_t pos, size_t removed, size_t inserted) {
  if (!e.linesValid || e.changePending) {
    TextChanged(e);
    return;
  }
  e.changePending = true;
  e.change = EditChange{pos, removed, inserted};
  e.lineEnd = false;
}

// The shown line that holds the caret.
int CaretLine(HWND hwnd, Edit& e) {
  const auto& lines = Lines(hwnd, e);
  int line = LineAt(lines, e.caret);
  if (e.lineEnd && line > 0 && lines[static_cast<size_t>(line)].start == e.caret &&
      lines[static_cast<size_t>(line) - 1].soft)
    --line;
  return line;
}

// Measured once a font: the bar asks at every change of the text.
int LineHeight(HWND hwnd, const Edit& e) {
  if (e.heightValid && e.heightFont == e.font) return e.height;
  int height = FontMetrics(hwnd, e.font).tmHeight;
  e.height = height > 0 ? height : 16;
  e.heightFont = e.font;
  e.heightValid = true;
  return e.height;
}

// The first line's top: where EM_SETRECT put it; else a single line stands
// in the middle of its box, as a field's text is expected to, and the lines
// of a multi-line control start at the top.
int TextTop(HWND hwnd, const Edit& e) {
  if (e.formatTopSet || (Style(hwnd) & ES_MULTILINE)) return e.formatTop;
  RECT client;
  GetClientRect(hwnd, &client);
  return std::max(0, static_cast<int>(client.bottom - client.top - LineHeight(hwnd, e)) / 2);
}

int VisibleLines(HWND hwnd, const Edit& e) {
  RECT r;
  GetClientRect(hwnd, &r);
  return std::max(1, static_cast<int>(r.bottom - r.top - TextTop(hwnd, e)) / LineHeight(hwnd, e));
}

std::string Shown(HWND hwnd, const Edit& e, const std::string& line) {
  if (!(Style(hwnd) & ES_PASSWORD)) return line;
  size_t n = 0;
  for (size_t i = 0; i < line.size(); i = Next(line, i)) ++n;
  return std::string(n, e.passwordChar ? e.passwordChar : '*');
}

// The byte of text after count characters.
size_t AfterCharacters(const std::string& text, size_t count) {
  size_t at = 0;
  for (; count > 0 && at < text.size(); --count) at = Next(text, at);
  return at;
}

// A line as it is drawn, with pos (a byte of the line's text) mapped into
// it: a password shows one mask character per character.
struct ShownLine {
  std::string text;
  size_t pos = 0;
};

ShownLine ShownAt(HWND hwnd, const Edit& e, const EditLine& line, size_t pos) {
  std::string text = e.text.substr(line.start, line.end - line.start);
  size_t at = std::clamp(pos, line.start, line.end) - line.start;
  if (!(Style(hwnd) & ES_PASSWORD)) return ShownLine{text, at};
  size_t characters = 0;
  for (size_t i = 0; i < at; i = Next(text, i)) ++characters;
  return ShownLine{Shown(hwnd, e, text), characters};
}

// The caret's x on a line at pos, in the line's display order.
int ExtentTo(HWND hwnd, HDC dc, const Edit& e, const EditLine& line, size_t pos) {
  ShownLine shown = ShownAt(hwnd, e, line, pos);
  return platform::CaretPosition(dc, shown.text.c_str(), static_cast<int>(shown.text.size()), static_cast<int>(shown.pos));
}

int XOf(HWND hwnd, const Edit& e, const EditLine& line, size_t pos) {
  MeasureDC measure(hwnd, e.font);
  return ExtentTo(hwnd, measure.dc(), e, line, pos);
}

// The position on a shown line nearest to x (from the line's text start);
// atSoftEnd tells that it is the end of a wrapped line.
size_t HitIn(HWND hwnd, Edit& e, int index, int x, bool* atSoftEnd) {
  const EditLine line = Lines(hwnd, e)[static_cast<size_t>(index)];
  std::string text = e.text.substr(line.start, line.end - line.start);
  std::string shown = Shown(hwnd, e, text);
  MeasureDC measure(hwnd, e.font);
  auto hit = static_cast<size_t>(platform::PositionAtX(measure.dc(), shown.c_str(), static_cast<int>(shown.size()), x));
  // A mask character stands for one character of the text, whatever its bytes.
  size_t at = line.start + ((Style(hwnd) & ES_PASSWORD) ? AfterCharacters(text, hit) : hit);
  *atSoftEnd = line.soft && at == line.end;
  return at;
}

// The position under a client point, and the shown line it is on.
size_t PositionAt(HWND hwnd, Edit& e, int x, int y, int* index, bool* atSoftEnd) {
  int last = static_cast<int>(Lines(hwnd, e).size()) - 1, h = LineHeight(hwnd, e);
  y -= TextTop(hwnd, e);
  int row = y >= 0 ? y / h : -((h - 1 - y) / h);
  *index = Multi(hwnd) ? std::clamp(e.firstLine + row, 0, last) : 0;
  return HitIn(hwnd, e, *index, x - kMargin + e.xOffset, atSoftEnd);
}

// The client point of a position's top left on a shown line.
POINT PointOf(HWND hwnd, Edit& e, int index, size_t pos) {
  const EditLine& line = Lines(hwnd, e)[static_cast<size_t>(index)];
  return POINT{kMargin + XOf(hwnd, e, line, pos) - e.xOffset, TextTop(hwnd, e) + (index - e.firstLine) * LineHeight(hwnd, e)};
}

// Moves the view sideways so that the caret is inside it, by a quarter
// of the width at a time so that typing does not scroll at each key.
void ScrollSideways(HWND hwnd, Edit& e, int index) {
  int x = XOf(hwnd, e, Lines(hwnd, e)[static_cast<size_t>(index)], e.caret);
  int width = std::max(1, TextWidth(hwnd));
  if (x < e.xOffset) e.xOffset = std::max(0, x - width / 4);
  if (x > e.xOffset + width) e.xOffset = x - width + width / 4;
}

// Brings the caret's line into view (the first visible line moves) and,
// where lines do not wrap, the caret's column.
bool ScrollCaret(HWND hwnd, Edit& e) {
  if (!Multi(hwnd)) return false;
  int line = CaretLine(hwnd, e), oldFirst = e.firstLine, oldX = e.xOffset;
  int last = static_cast<int>(Lines(hwnd, e).size()) - 1;
  int page = VisibleLines(hwnd, e);
  e.firstLine = std::clamp(e.firstLine, 0, last);
  if (line < e.firstLine) e.firstLine = line;
  if (line >= e.firstLine + page) e.firstLine = line - page + 1;
  if (Wraps(hwnd)) {
    e.xOffset = 0;
  } else {
    ScrollSideways(hwnd, e, line);
  }
  bool moved = e.firstLine != oldFirst || e.xOffset != oldX;
  if (moved) InvalidateRect(hwnd, nullptr, TRUE);
  return moved;
}

// The first visible line of a multi-line edit moves, and the pixels with it.
void ScrollTo(HWND hwnd, Edit& e, int first) {
  int last = std::max(0, static_cast<int>(Lines(hwnd, e).size()) - VisibleLines(hwnd, e));
  first = std::clamp(first, 0, last);
  if (first == e.firstLine) return;
  int dy = (e.firstLine - first) * LineHeight(hwnd, e);
  e.firstLine = first;
  ScrollPixels(hwnd, dy);
}

// The vertical bar stays while the edit lives, greyed while its lines fit;
// measured again only when the lines or the first of them moved, or the
// size or the font changed (sized).
void UpdateBar(HWND hwnd, Edit& e, bool sized) {
  if (!e.bar) return;
  int count = static_cast<int>(Lines(hwnd, e).size());
  if (!sized && count == e.barCount && e.firstLine == e.barFirst) return;
  e.barCount = count;
  e.barFirst = e.firstLine;
  SetRowsBar(hwnd, count, VisibleLines(hwnd, e), e.firstLine, true);
}

// GetWindowText reads the window's own title, so it follows every change.
void SyncTitle(HWND hwnd, const Edit& e) { DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(e.text.c_str())); }

void SetSel(HWND hwnd, Edit& e, size_t anchor, size_t caret) {
  e.anchor = Snap(e.text, anchor);
  e.caret = Snap(e.text, caret);
  e.lineEnd = false;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Replaces the selection; answers false when nothing could be inserted
// because of the limit (EN_MAXTEXT then goes to the parent).
bool ReplaceSel(HWND hwnd, Edit& e, const std::string& insert, bool canUndo) {
  bool cut = false;
  size_t a = SelStart(e), b = SelEnd(e);
  std::string in = Fit(hwnd, e, insert, b - a, &cut);
  if (in.empty() && a == b) {
    if (cut) NotifyParent(hwnd, EN_MAXTEXT);
    return !cut;
  }
  if (canUndo) {
    e.undoText = e.text;
    e.canUndo = true;
  }
  e.text.replace(a, b - a, in);
  TextReplaced(e, a, b - a, in.size());
  e.anchor = e.caret = a + in.size();
  e.modified = true;
  SyncTitle(hwnd, e);
  NotifyParent(hwnd, EN_UPDATE);
  ScrollCaret(hwnd, e);
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParent(hwnd, EN_CHANGE);
  if (cut) NotifyParent(hwnd, EN_MAXTEXT);
  return true;
}

void Copy(HWND hwnd, const Edit& e) {
  if (SelStart(e) == SelEnd(e) || (Style(hwnd) & ES_PASSWORD)) return;
  SetClipboardText(hwnd, e.text.substr(SelStart(e), SelEnd(e) - SelStart(e)));
}

void Paste(HWND hwnd, Edit& e) {
  if (e.readOnly) return;
  std::string text;
  if (!ClipboardText(hwnd, &text)) return;
  // A block that is not whole UTF-8 at its end loses the broken tail.
  text.resize(Utf8Complete(text));
  ReplaceSel(hwnd, e, text, true);
}

void PaintLine(HWND hwnd, HDC dc, const Edit& e, const EditLine& line, int top, bool withCaret) {
  int h = LineHeight(hwnd, e), left = kMargin - e.xOffset;
  bool showSel = e.focused || (Style(hwnd) & ES_NOHIDESEL);
  size_t a = std::clamp(SelStart(e), line.start, line.end), b = std::clamp(SelEnd(e), line.start, line.end);
  std::vector<RECT> selected;
  if (showSel && a < b && !(Style(hwnd) & ES_PASSWORD)) {
    // Text of mixed directions shows a selection in more than one piece.
    std::string text = e.text.substr(line.start, line.end - line.start);
    for (auto [from, to] : platform::SelectionSpans(dc, text.c_str(), static_cast<int>(text.size()),
                                                    static_cast<int>(a - line.start), static_cast<int>(b - line.start))) {
      RECT sel{left + from, top, left + to, top + h};
      FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
      selected.push_back(sel);
    }
  }
  std::string text = Shown(hwnd, e, e.text.substr(line.start, line.end - line.start));
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  TextOut(dc, left, top, text.c_str(), static_cast<int>(text.size()));
  // The selected pieces again, in the selection's own text colour.
  for (const RECT& sel : selected) {
    int saved = SaveDC(dc);
    IntersectClipRect(dc, sel.left, sel.top, sel.right, sel.bottom);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOut(dc, left, top, text.c_str(), static_cast<int>(text.size()));
    RestoreDC(dc, saved);
  }
  if (withCaret) {
    int x = left + ExtentTo(hwnd, dc, e, line, e.caret);
    RECT caret{x, top, x + 1, top + h};
    FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
}

void Paint(HWND hwnd, Edit& e) {
  // A copy: the parent, asked for colours, may change the text.
  const std::vector<EditLine> lines = Lines(hwnd, e);
  int caretLine = CaretLine(hwnd, e);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  HGDIOBJ oldFont = e.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(e.font)) : nullptr;
  bool grey = e.readOnly || !IsWindowEnabled(hwnd);
  HBRUSH back = reinterpret_cast<HBRUSH>(SendMessage(GetParent(hwnd), grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  if (!back) back = GetSysColorBrush(grey ? COLOR_3DFACE : COLOR_WINDOW);
  FillRect(dc, &ps.rcPaint, back);
  SetBkMode(dc, TRANSPARENT);
  int h = LineHeight(hwnd, e);
  for (int l = e.firstLine, top = TextTop(hwnd, e); l < static_cast<int>(lines.size()) && top < client.bottom; ++l, top += h) {
    RECT row{0, top, client.right, top + h};
    if (!RectVisible(dc, &row)) continue;  // only the lines that wait to be painted
    PaintLine(hwnd, dc, e, lines[static_cast<size_t>(l)], top, e.focused && l == caretLine);
  }
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

// lineEnd: the caret stands at the end of a wrapped line, not at the
// start of the next.
void MoveCaret(HWND hwnd, Edit& e, size_t to, bool lineEnd = false) {
  if (e.shift) {
    SetSel(hwnd, e, e.anchor, to);
  } else {
    SetSel(hwnd, e, to, to);
  }
  e.lineEnd = lineEnd;
  ScrollCaret(hwnd, e);
}

// The caret moved delta shown lines up or down, to the position nearest
// to its own x.
void MoveVertically(HWND hwnd, Edit& e, int delta) {
  int line = CaretLine(hwnd, e);
  int x = XOf(hwnd, e, Lines(hwnd, e)[static_cast<size_t>(line)], e.caret);
  int to = std::clamp(line + delta, 0, static_cast<int>(Lines(hwnd, e).size()) - 1);
  bool atSoftEnd = false;
  size_t at = HitIn(hwnd, e, to, x, &atSoftEnd);
  MoveCaret(hwnd, e, at, atSoftEnd);
}

// Letters, digits and every character beyond ASCII make words.
bool InWord(unsigned char c) { return c >= 0x80 || std::isalnum(c) || c == '_'; }

// Where the word before pos starts, the blanks and marks after it included.
size_t WordStartBefore(const std::string& s, size_t pos) {
  while (pos > 0 && !InWord(static_cast<unsigned char>(s[pos - 1]))) --pos;
  while (pos > 0 && InWord(static_cast<unsigned char>(s[pos - 1]))) --pos;
  return pos;
}

void SelectTo(HWND hwnd, Edit& e, LPARAM point, bool extend);

// A middle click pastes what the user last selected, where it points.
void PastePrimary(HWND hwnd, Edit& e, LPARAM at) {
  SetFocus(hwnd);
  std::string text;
  if (e.readOnly || !platform::PrimarySelection(&text)) return;
  SelectTo(hwnd, e, at, false);
  text.resize(Utf8Complete(text));
  ReplaceSel(hwnd, e, text, true);
}

// What a user selects becomes the desktop's primary selection; a password
// never does.
void OfferSelection(HWND hwnd, const Edit& e) {
  if (SelStart(e) == SelEnd(e) || (Style(hwnd) & ES_PASSWORD)) return;
  platform::SetPrimarySelection(e.text.substr(SelStart(e), SelEnd(e) - SelStart(e)));
}

bool KeyDown(HWND hwnd, Edit& e, UINT vk) {
  if (e.control) {
    switch (vk) {
      case 'A': SetSel(hwnd, e, 0, e.text.size()); return true;
      case 'C':
      case VK_INSERT: Copy(hwnd, e); return true;
      case 'X':
        if (!e.readOnly) {
          Copy(hwnd, e);
          ReplaceSel(hwnd, e, "", true);
        }
        return true;
      case 'V': Paste(hwnd, e); return true;
      case 'Z': SendMessage(hwnd, EM_UNDO, 0, 0); return true;
      case VK_BACK:
        if (!e.readOnly) {
          if (e.anchor == e.caret) e.anchor = WordStartBefore(e.text, e.caret);
          ReplaceSel(hwnd, e, "", true);
        }
        return true;
      case VK_TAB:  // in a dialog Tab moves on; Ctrl+Tab types the tab
        if (Multi(hwnd) && !e.readOnly) ReplaceSel(hwnd, e, "\t", true);
        return true;
      default: break;
    }
  }
  switch (vk) {
    case VK_LEFT: {
      size_t to = (!e.shift && e.anchor != e.caret) ? SelStart(e) : Prev(e.text, e.caret);
      MoveCaret(hwnd, e, to);
      return true;
    }
    case VK_RIGHT: {
      size_t to = (!e.shift && e.anchor != e.caret) ? SelEnd(e) : Next(e.text, e.caret);
      MoveCaret(hwnd, e, to);
      return true;
    }
    case VK_HOME: {
      size_t to = e.control ? 0 : Lines(hwnd, e)[static_cast<size_t>(CaretLine(hwnd, e))].start;
      MoveCaret(hwnd, e, to);
      return true;
    }
    case VK_END: {
      if (e.control) {
        MoveCaret(hwnd, e, e.text.size());
        return true;
      }
      const EditLine line = Lines(hwnd, e)[static_cast<size_t>(CaretLine(hwnd, e))];
      MoveCaret(hwnd, e, line.end, line.soft);
      return true;
    }
    case VK_UP:
    case VK_DOWN:
      if (!Multi(hwnd)) return false;
      MoveVertically(hwnd, e, vk == VK_UP ? -1 : 1);
      return true;
    case VK_DELETE:
      if (e.readOnly) return true;
      if (e.shift) {
        Copy(hwnd, e);
      } else if (e.anchor == e.caret) {
        e.caret = Next(e.text, e.caret);
      }
      ReplaceSel(hwnd, e, "", true);
      return true;
    case VK_INSERT:
      if (e.shift) Paste(hwnd, e);
      return true;
    default: return false;
  }
}

void Char(HWND hwnd, Edit& e, WPARAM ch) {
  if (ch == 8) {
    if (e.readOnly || e.control) return;  // Ctrl+Backspace took the word at its key
    if (e.anchor == e.caret) e.anchor = Prev(e.text, e.caret);
    ReplaceSel(hwnd, e, "", true);
    return;
  }
  if (ch == '\r') {
    if (e.readOnly || !Multi(hwnd)) return;
    ReplaceSel(hwnd, e, "\r\n", true);
    return;
  }
  if (ch == '\t' && Multi(hwnd) && !e.control && !e.readOnly) {
    ReplaceSel(hwnd, e, "\t", true);
    return;
  }
  if (ch < 0x20 || e.control) return;
  if (e.readOnly) return;
  if ((Style(hwnd) & ES_NUMBER) && (ch < '0' || ch > '9')) return;
  ReplaceSel(hwnd, e, EncodeUtf8(static_cast<char32_t>(ch)), true);
}

// A multi-line edit wants every key of a dialog but Tab (Ctrl+Tab types a
// tab), Esc and, without ES_WANTRETURN, Enter; the key codes of the three
// are their characters too.
LRESULT DialogCode(HWND hwnd, const MSG* msg) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (!Multi(hwnd)) return code;
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)) return code | DLGC_WANTALLKEYS;
  switch (msg->wParam) {
    case VK_TAB: return (GetKeyState(VK_CONTROL) & 0x8000) ? code | DLGC_WANTTAB : code;
    case VK_ESCAPE: return code;
    case VK_RETURN: return (Style(hwnd) & ES_WANTRETURN) ? code | DLGC_WANTALLKEYS : code;
    default: return code | DLGC_WANTALLKEYS;
  }
}

// The shown line of a character index; -1 is the caret's.
int LineOfIndex(HWND hwnd, Edit& e, WPARAM index) {
  if (static_cast<int>(index) < 0) return CaretLine(hwnd, e);
  return LineAt(Lines(hwnd, e), std::min(static_cast<size_t>(index), e.text.size()));
}

LRESULT Message(HWND hwnd, Edit& e, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_GETSEL: {
      auto* a = reinterpret_cast<DWORD*>(wParam);
      auto* b = reinterpret_cast<DWORD*>(lParam);
      if (a) *a = static_cast<DWORD>(SelStart(e));
      if (b) *b = static_cast<DWORD>(SelEnd(e));
      return MAKELRESULT(std::min<size_t>(SelStart(e), 0xFFFF), std::min<size_t>(SelEnd(e), 0xFFFF));
    }
    case EM_SETSEL: {
      auto a = static_cast<int>(wParam), b = static_cast<int>(lParam);
      if (a < 0) {
        SetSel(hwnd, e, e.caret, e.caret);  // -1: no selection
        return 0;
      }
      size_t end = b < 0 ? e.text.size() : static_cast<size_t>(b);
      SetSel(hwnd, e, static_cast<size_t>(a), end);
      return 0;
    }
    case EM_GETRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r) GetClientRect(hwnd, r);
      if (r) r->top = TextTop(hwnd, e);
      return 0;
    }
    case EM_SETRECT:
    case EM_SETRECTNP: {
      // Only the top is taken: the sides keep their margins.
      const auto* r = reinterpret_cast<const RECT*>(lParam);
      RECT client;
      GetClientRect(hwnd, &client);
      e.formatTop = r ? std::clamp(static_cast<int>(r->top), 0, static_cast<int>(client.bottom)) : 0;
      e.formatTopSet = r != nullptr;
      if (message == EM_SETRECT) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case EM_REPLACESEL: {
      if (!lParam) return 0;
      ReplaceSel(hwnd, e, reinterpret_cast<LPCSTR>(lParam), wParam != 0);
      return 0;
    }
    case EM_LIMITTEXT: e.limit = wParam == 0 ? kMaxLimit : std::min<size_t>(wParam, kMaxLimit); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(e.limit);
    case EM_SETREADONLY: e.readOnly = wParam != 0; InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case EM_GETMODIFY: return e.modified;
    case EM_SETMODIFY: e.modified = wParam != 0; return 0;
    case EM_SCROLLCARET: ScrollCaret(hwnd, e); return TRUE;
    case EM_LINESCROLL: {
      if (!Multi(hwnd)) return FALSE;
      int lines = static_cast<int>(Lines(hwnd, e).size());
      e.firstLine = std::clamp(e.firstLine + static_cast<int>(lParam), 0, std::max(0, lines - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETFIRSTVISIBLELINE: return e.firstLine;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(Lines(hwnd, e).size());
    case EM_LINEINDEX: {
      const auto& lines = Lines(hwnd, e);
      int line = static_cast<int>(wParam) == -1 ? CaretLine(hwnd, e) : static_cast<int>(wParam);
      if (line < 0 || line >= static_cast<int>(lines.size())) return -1;
      return static_cast<LRESULT>(lines[static_cast<size_t>(line)].start);
    }
    case EM_LINEFROMCHAR: return LineOfIndex(hwnd, e, wParam);
    case EM_LINELENGTH: {
      const EditLine& line = Lines(hwnd, e)[static_cast<size_t>(LineOfIndex(hwnd, e, wParam))];
      return static_cast<LRESULT>(line.end - line.start);
    }
    case EM_GETLINE: {
      // The first WORD of the buffer holds its size; the line is not terminated.
      auto* buffer = reinterpret_cast<char*>(lParam);
      const auto& lines = Lines(hwnd, e);
      if (!buffer || wParam >= lines.size()) return 0;
      WORD size = 0;
      std::memcpy(&size, buffer, sizeof size);
      const EditLine& at = lines[wParam];
      std::string line = e.text.substr(at.start, at.end - at.start);
      size_t n = Utf8Prefix(line, size);
      std::memcpy(buffer, line.data(), n);
      return static_cast<LRESULT>(n);
    }
    case EM_POSFROMCHAR: {
      // The end of the text has a place too: where the caret stands after it.
      if (wParam > e.text.size()) return -1;
      size_t pos = Snap(e.text, wParam);
      int line = pos == e.caret ? CaretLine(hwnd, e) : LineAt(Lines(hwnd, e), pos);
      POINT p = PointOf(hwnd, e, line, pos);
      return MAKELRESULT(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
      int line = 0;
      bool atSoftEnd = false;
      size_t pos = PositionAt(hwnd, e, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), &line, &atSoftEnd);
      return MAKELRESULT(std::min<size_t>(pos, 0xFFFF), std::min(line, 0xFFFF));
    }
    case EM_CANUNDO: return e.canUndo;
    case EM_EMPTYUNDOBUFFER: e.canUndo = false; return 0;
    case EM_UNDO:
    case WM_UNDO: {
      if (!e.canUndo || e.readOnly) return FALSE;
      std::swap(e.text, e.undoText);
      TextChanged(e);
      SyncTitle(hwnd, e);
      e.anchor = e.caret = e.text.size();
      e.modified = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, EN_CHANGE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: e.passwordChar = static_cast<char>(wParam); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    default: return 0;
  }
}

// The caret to the position under the mouse, the anchor with it unless
// the selection is extended.
void SelectTo(HWND hwnd, Edit& e, LPARAM point, bool extend) {
  int line = 0;
  bool atSoftEnd = false;
  size_t at = PositionAt(hwnd, e, GET_X_LPARAM(point), GET_Y_LPARAM(point), &line, &atSoftEnd);
  SetSel(hwnd, e, extend ? e.anchor : at, at);
  e.lineEnd = atSoftEnd;
  ScrollCaret(hwnd, e);
}

LRESULT Respond(HWND hwnd, Edit& edit, UINT message, WPARAM wParam, LPARAM lParam) {
  Edit* e = &edit;
  if (message == WM_NCCREATE) {
    e->readOnly = (Style(hwnd) & ES_READONLY) != 0;
    auto* cs = reinterpret_cast<LPCREATESTRUCT>(lParam);
    if (cs && cs->lpszName) e->text = cs->lpszName;
    e->text.resize(Utf8Prefix(e->text, e->limit));
    e->anchor = e->caret = e->text.size();
  }
  if (message >= EM_GETSEL && message <= EM_CHARFROMPOS) return Message(hwnd, *e, message, wParam, lParam);
  switch (message) {
    case WM_SETTEXT: {
      std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      text.resize(Utf8Prefix(text, e->limit));
      if (!Multi(hwnd)) text.resize(std::min(text.find_first_of("\r\n"), text.size()));
      e->text = text;
      TextChanged(*e);
      e->anchor = e->caret = e->text.size();
      e->firstLine = 0;
      e->xOffset = 0;
      e->modified = false;
      e->canUndo = false;
      SyncTitle(hwnd, *e);
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, EN_CHANGE);
      return TRUE;
    }
    case WM_GETTEXT: return CopyBounded(e->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e->text.size());
    case WM_GETDLGCODE: return DialogCode(hwnd, reinterpret_cast<const MSG*>(lParam));
    case WM_PAINT: Paint(hwnd, *e); return 0;
    case WM_SIZE:
      e->formatTop = 0;
      e->formatTopSet = false;
      [[fallthrough]];
    case WM_SETFONT:
      // The lines are laid out again for the new width or font.
      ScrollCaret(hwnd, *e);
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->shift = e->control = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SHIFT) e->shift = true;
      if (wParam == VK_CONTROL) e->control = true;
      if (KeyDown(hwnd, *e, static_cast<UINT>(wParam))) return 0;
      break;
    case WM_KEYUP:
      if (wParam == VK_SHIFT) e->shift = false;
      if (wParam == VK_CONTROL) e->control = false;
      break;
    case WM_CHAR: Char(hwnd, *e, wParam); return 0;
    case WM_CUT:
      if (!e->readOnly) {
        Copy(hwnd, *e);
        ReplaceSel(hwnd, *e, "", true);
      }
      return 0;
    case WM_COPY: Copy(hwnd, *e); return 0;
    case WM_PASTE: Paste(hwnd, *e); return 0;
    case WM_CLEAR:
      if (!e->readOnly) ReplaceSel(hwnd, *e, "", true);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      SelectTo(hwnd, *e, lParam, (wParam & MK_SHIFT) != 0);
      e->tracking = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->tracking) SelectTo(hwnd, *e, lParam, true);
      return 0;
    case WM_LBUTTONUP:
      if (e->tracking) {
        e->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: e->tracking = false; return 0;
    case WM_MBUTTONDOWN: PastePrimary(hwnd, *e, lParam); return 0;
    case WM_VSCROLL:
      if (!Multi(hwnd)) return 0;
      ScrollTo(hwnd, *e,
               ScrollRequest(hwnd, wParam, e->firstLine, VisibleLines(hwnd, *e),
                             static_cast<int>(Lines(hwnd, *e).size()) - VisibleLines(hwnd, *e)));
      return 0;
    case WM_MOUSEWHEEL: {
      int last = static_cast<int>(Lines(hwnd, *e).size()) - VisibleLines(hwnd, *e);
      if (!Multi(hwnd) || last <= 0) break;  // nothing to scroll: the parent may
      ScrollTo(hwnd, *e, e->firstLine + WheelLines(hwnd, GET_WHEEL_DELTA_WPARAM(wParam), false, VisibleLines(hwnd, *e)));
      return 0;
    }
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT Handle(HWND hwnd, Edit& e, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) e.bar = Multi(hwnd) && (Style(hwnd) & WS_VSCROLL);
  const bool byUser = message == WM_LBUTTONUP || message == WM_KEYDOWN || message == WM_LBUTTONDBLCLK;
  const size_t anchor = e.anchor, caret = e.caret;
  LRESULT result = Respond(hwnd, e, message, wParam, lParam);
  if (byUser && TableOf<Edit>().Find(hwnd) == &e && (e.anchor != anchor || e.caret != caret || message == WM_LBUTTONUP))
    OfferSelection(hwnd, e);
  if (e.bar && MayScroll(message) && TableOf<Edit>().Find(hwnd) == &e)
    UpdateBar(hwnd, e, message == WM_CREATE || message == WM_SIZE || message == WM_SETFONT);
  return result;
}

}  // namespace

void RegisterEdit() { RegisterControlClass("Edit", ControlProc<Edit, Handle>, COLOR_WINDOW); }

EditInfo EditState(HWND edit) {
  EditInfo info;
  Edit* e = TableOf<Edit>().Find(edit);
  if (!e) return info;
  info.text = e->text;
  info.selStart = static_cast<int>(SelStart(*e));
  info.selEnd = static_cast<int>(SelEnd(*e));
  info.firstLine = e->firstLine;
  info.readOnly = e->readOnly;
  info.focused = e->focused;
  return info;
}

}  // namespace platform::ctl
