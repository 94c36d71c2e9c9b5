// The history window's export: the current tab's rows as a plain text log,
// a header naming the log and the record, then one block per row with its
// columns and its text wrapped to 80 columns.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCStream.h"
#include "data/BCTextFileStream.h"
#include "data/BCUtil.h"
#include "messaging/BCHistoryDialog.h"
#include "platform/afx/AfxFileDialog.h"
#include "resources/ids.h"
#include "ui/BCMessageLogListBox.h"

namespace {

// Widths in this file count bytes, not characters, because the text is measured with strlen.
constexpr int kLineWidth = 80;
// Where the indent reaches the line's end, the wrapped text keeps this many
// columns.
constexpr int kNarrowestWrap = 20;
constexpr int kKindWidth = 10;
constexpr int kUserWidth = 10;
// The fixed part of the wrap indent without a sender column: the kind's 10 columns plus the three
// blanks after kind, date and time.
constexpr int kContactIndent = 13;
// As above with the sender column: 10 more for the name and one for its blank, 13 + 11 = 24.
constexpr int kSystemIndent = 24;
constexpr int kHeaderWidth = 40;
constexpr int kHistoryTextRoom = 16384;
constexpr char kDashes[] = "--------------------------------------";
constexpr char kFilter[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";

struct TitleRow {
  int tab;
  int mode;  // -1: either
  const char* title;
};

// The title depends on the tab and, for two tabs, on the window's mode as well; a tab and mode
// without a row here cannot be exported.
const TitleRow kTitles[] = {
    {HISTORY_TAB_FIRST, -1, "     ZEL Incoming History Log For:    "},
    {HISTORY_TAB_SECOND, HISTORY_CONTACT_MODE, "     ZEL Outgoing History Log For:    "},
    {HISTORY_TAB_SECOND, HISTORY_SYSTEM_MODE, "     ZEL Farlink History Log For:     "},
    {HISTORY_TAB_THIRD, HISTORY_CONTACT_MODE, "          ZEL Messages Log For:       "},
    {HISTORY_TAB_THIRD, HISTORY_SYSTEM_MODE, "   ZEL Postrune History Log For:  "},
    {HISTORY_TAB_OUTBOX, -1, "     ZEL Outgoing History Log For:    "},
    {HISTORY_TAB_REMINDERS, -1, "     ZEL Reminder History Log For:    "},
};

// True for a UTF-8 continuation byte (bits 10xxxxxx), before which text must not be cut.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Measures the column from a formatted sample moment, so it follows the format that FormatDate
// produces instead of a fixed number.
int DateWidth() {
  char text[64];
  return static_cast<int>(std::strlen(WidestMoment().FormatDate(text, sizeof text, ZONE_LOCAL)));
}

int TimeWidth() {
  char text[64];
  return static_cast<int>(std::strlen(WidestMoment().FormatTime(text, sizeof text, ZONE_LOCAL)));
}

// The buffer starts zeroed and the result ends at the first NUL, so an event that writes nothing
// gives an empty string.
std::string HistoryText(BCEventRecord* event) {
  std::vector<char> text(kHistoryTextRoom, '\0');
  event->GetHistoryText(text.data(), kHistoryTextRoom);
  return text.data();
}

// " Started on " and the local time as the C library writes it, with its
// line feed.
std::string StartedOn() {
  const std::time_t now = BCTime().GetSeconds();
  std::tm local{};
  localtime_r(&now, &local);
  char text[64] = "";
  asctime_r(&local, text);
  return std::string(" Started on ") + text;
}

}  // namespace

// Puts the next line of text into piece and returns how many bytes to skip, the break itself
// included. With width 10, "hello world foo" has no space at index 10 and the search goes back to
// index 5: piece is "hello" and the answer is 6, the start of "world".
std::size_t BCHistoryDialog::BreakLine(int width, const char* text, std::string* piece) {
  if (width < 1) width = 1;
  const std::size_t length = text ? std::strlen(text) : 0;
  const auto w = static_cast<std::size_t>(width);
  const char* cr = text ? std::strchr(text, '\r') : nullptr;
  // A carriage return ends the line even at index w, since the piece before it then just fills the
  // width. One further on is left for a later call, after wrapping.
  if (cr && static_cast<std::size_t>(cr - text) <= w) {
    const auto n = static_cast<std::size_t>(cr - text);
    piece->assign(text, n);
    return cr[1] == '\n' ? n + 2 : n + 1;
  }
  if (length <= w) {
    piece->assign(text ? text : "", length);
    // Counts the terminator too, which takes the caller's offset past the length and ends its
    // loop; null or empty text gives 1.
    return length + 1;
  }
  // Starting at w itself lets a word that exactly fills the line break at the space after it.
  // Index 0 is not tried, so a leading space never yields an empty piece.
  for (std::size_t at = w; at >= 1; --at)
    if (text[at] == ' ') {
      piece->assign(text, at);
      return at + 1;
    }
  // A hard cut keeps whole characters where one fits.
  std::size_t cut = w;
  while (cut > 1 && IsContinuation(text[cut])) --cut;
  // The cut stays at 1 or more, so the caller moves forward even when a character has more bytes
  // than the width.
  piece->assign(text, cut);
  return cut;
}

// Writes in one of two ways: a positive width makes a fixed column without a line feed, while
// width 0 wraps the text to the line's end and finishes the line.
void BCHistoryDialog::WriteColumn(std::string* out, const char* text, int indent, int width) {
  if (!text) text = "";
  std::string piece;
  if (width > 0) {
    // Just the first piece is kept. In a 10-wide column "External Application" becomes "External"
    // and two blanks.
    BreakLine(width, text, &piece);
    *out += piece;
    if (static_cast<int>(piece.size()) < width) out->append(static_cast<std::size_t>(width) - piece.size(), ' ');
    return;
  }
  // With an indent of 31 the text wraps at 49 columns. With 65 just 15 would remain, so it wraps
  // at 20 and the lines run past column 80.
  const int wrap = kLineWidth - indent >= kNarrowestWrap ? kLineWidth - indent : kNarrowestWrap;
  const std::size_t length = std::strlen(text);
  std::size_t consumed = 0;
  bool first = true;
  // The test includes equality so that empty text still writes its one line feed.
  while (consumed <= length) {
    consumed += BreakLine(wrap, text + consumed, &piece);
    // The first piece follows the columns already on the row; later ones are pushed in to start
    // below it.
    if (!first) out->append(static_cast<std::size_t>(indent > 0 ? indent : 0), ' ');
    *out += piece;
    *out += '\n';
    first = false;
  }
}

void BCHistoryDialog::WriteExportHeader(std::string* out, const char* title) {
  *out += kDashes;
  *out += '\n';
  *out += title;
  *out += '\n';
  char line[512];
  std::snprintf(line, sizeof line, "%u  %s", m_context ? m_context->m_number : 0u,
                m_context && m_context->GetDisplayName() ? m_context->GetDisplayName() : "");
  // Centres the line: "12345  Ann" has 10 bytes, so (40 - 10) / 2 = 15 blanks go before it. A
  // longer line starts at the margin.
  const int blanks = (kHeaderWidth - static_cast<int>(std::strlen(line))) / 2;
  if (blanks > 0) out->append(static_cast<std::size_t>(blanks), ' ');
  *out += line;
  *out += '\n';
  *out += StartedOn();
  *out += kDashes;
  *out += '\n';
}

// Each row ends with a blank line: the wrapped text closes its own line and the extra line feed
// follows.
void BCHistoryDialog::WriteListRows(BCEventListCtrl& list, std::string* out) {
  const int dateWidth = DateWidth();
  const int timeWidth = TimeWidth();
  const bool system = m_mode == HISTORY_SYSTEM_MODE;
  const int indent = (system ? kSystemIndent : kContactIndent) + dateWidth + timeWidth;
  char text[64];
  for (int row = 0, n = list.GetItemCount(); row < n; ++row) {
    BCEventRecord* event = list.EventAt(row);
    if (!event) continue;
    WriteColumn(out, event->GetKindName() ? event->GetKindName() : "", 0, kKindWidth);
    *out += ' ';
    if (system) {
      char sender[256];
      // Copied into a string at once because the name may lie in the local buffer. Outbox rows and
      // reminders take their name from the list's own user text instead.
      const std::string user = list.GetMode() == EVENT_LIST_OUTBOX || event->m_reminderFlag
                                   ? EventListUserText(event, list.GetMode())
                                   : event->GetSenderName(sender, sizeof sender);
      WriteColumn(out, user.c_str(), 0, kUserWidth);
      *out += ' ';
    }
    WriteColumn(out, event->m_time.FormatDate(text, sizeof text, ZONE_LOCAL), 0, dateWidth);
    *out += ' ';
    WriteColumn(out, event->m_time.FormatTime(text, sizeof text, ZONE_LOCAL), 0, timeWidth);
    *out += ' ';
    WriteColumn(out, HistoryText(event).c_str(), indent, 0);
    *out += '\n';
  }
}

void BCHistoryDialog::WriteLogRows(std::string* out) {
  const int dateWidth = DateWidth();
  const int timeWidth = TimeWidth();
  const char* contactName = m_context && m_context->GetDisplayName() ? m_context->GetDisplayName() : "";
  const char* ownerName = g_CurrentOwner && g_CurrentOwner->GetDisplayName() ? g_CurrentOwner->GetDisplayName() : "";
  const int nameWidth = static_cast<int>(std::max(std::strlen(contactName), std::strlen(ownerName)));
  // The 3 is the blanks after date, time and name: widths 10, 8 and 6 indent wrapped text by 27.
  const int indent = dateWidth + timeWidth + nameWidth + 3;
  char text[64];
  for (int row = 0, n = m_log.GetCount(); row < n; ++row) {
    // The log box keeps the event's pointer as the row's item data; a row without one is skipped.
    const auto* event = reinterpret_cast<const BCEventRecord*>(m_log.GetItemData(row));
    if (!event) continue;
    WriteColumn(out, event->m_time.FormatDate(text, sizeof text, ZONE_LOCAL), 0, dateWidth);
    *out += ' ';
    WriteColumn(out, event->m_time.FormatTime(text, sizeof text, ZONE_LOCAL), 0, timeWidth);
    *out += ' ';
    WriteColumn(out, event->m_direction == EVENT_DIR_SENT ? ownerName : contactName, 0, nameWidth);
    *out += ' ';
    WriteColumn(out, event->m_text ? event->m_text : "", indent, 0);
    *out += '\n';
  }
}

void BCHistoryDialog::WriteRowsOfTab(int tab, std::string* out, const char** title) {
  *title = nullptr;
  for (const TitleRow& row : kTitles)
    if (row.tab == tab && (row.mode < 0 || row.mode == m_mode)) *title = row.title;
  // A null title tells ExportTo that this tab has no log, and nothing is added to out.
  if (!*title) return;
  std::string rows;
  if (IsLogTab(tab)) WriteLogRows(&rows);
  else if (BCEventListCtrl* list = ListOfTab(tab)) WriteListRows(*list, &rows);
  WriteExportHeader(out, *title);
  *out += rows;
}

// Returns 1 when the file was written, 0 for a tab without a title, a null path or a stream
// exception. The text is complete before the file is opened, so a tab without a log leaves an
// existing file untouched.
int BCHistoryDialog::ExportTo(const char* path) {
  std::string text;
  const char* title = nullptr;
  WriteRowsOfTab(GetCurrentTab(), &text, &title);
  if (!title || !path) return 0;
  BCTextFileStream stream;
  int written = 1;
  try {
    stream.Open(path, TAG_WRIT);
    stream.WriteBytes(text.data(), static_cast<int>(text.size()));
  } catch (const ZCException&) {
    written = 0;
  }
  stream.Close();
  return written;
}

// The file the owner chooses is replaced without a second question.
void BCHistoryDialog::OnExport() {
  // FALSE makes this a save dialog, and OFN_NOCHANGEDIR keeps browsing from changing the program's
  // current directory.
  CFileDialog chooser(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST, kFilter, this);
  if (chooser.DoModal() != IDOK) return;
  const CString path = chooser.GetPathName();
  if (!ExportTo(path)) MessageBoxById(IDS_HISTORY_NOT_SAVED, IDS_HISTORY_NOT_SAVED_CAPTION, MB_OK | MB_ICONERROR, m_hWnd);
}
