/*
 * Shows a contact's messages as rows of a list box that it measures, sorts and draws itself. The
 * item data of a row is a bare BCEventRecord pointer, so an event has to outlive its row. Fill
 * measures the columns and then adds the events; the list box calls back CompareItem to place a
 * row, MeasureItem for its height and DrawItem to paint it. The last two break the text with the
 * same BreakLogLine and m_textWidth, which keeps heights and painted lines in step. While
 * m_rememberedRow is not -1, it overrules the selection in deciding which row is highlighted.
 */
#include "ui/BCMessageLogListBox.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCPtrVector.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCControlKeys.h"
#include "ui/BCPopupMenus.h"

namespace {

// The colours of the headers: the contact-list groups of sent and of
// received messages.
constexpr int kSentHeaderColor = 4;
constexpr int kReceivedHeaderColor = 2;
// Part of the date both in MeasureWidths and in DrawItem; if only one of them used it, the time
// column would start at the wrong place.
constexpr char kDateSuffix[] = ", ";

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx. For the two bytes C3
// A9, A9 & C0 is 80, so A9 belongs to the character begun by C3.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes of the character that starts at the text.
std::size_t CharacterLength(const char* text, std::size_t left) {
  std::size_t n = 1;
  while (n < left && IsContinuation(text[n])) ++n;
  return n;
}

const char* EventText(const BCEventRecord* event) { return event && event->m_text ? event->m_text : ""; }

// Upper case for the search: ASCII letters only, so that no character of
// more than one byte is changed.
std::string Upper(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Counts the bytes that start a character, so the bytes C3 A9 count as one.
std::size_t CharactersOf(const std::string& text) {
  std::size_t n = 0;
  for (char c : text)
    if (!IsContinuation(c)) ++n;
  return n;
}

// The first count characters of the text.
std::string FirstCharacters(const char* text, std::size_t count) {
  std::string out;
  for (std::size_t at = 0, n = std::strlen(text); at < n && count > 0; --count) {
    const std::size_t len = CharacterLength(text + at, n - at);
    out.append(text + at, len);
    at += len;
  }
  return out;
}

}  // namespace

BCTime WidestMoment() { return BCTime(1999, 12, 17, 23, 59, 59); }

std::size_t BreakLogLine(const char* text, std::size_t length, int width,
                         const std::function<int(const char*, std::size_t)>& extent, std::string* line) {
  // The break depends on the blank's place in the line and in the text, which differ once a CR has
  // been skipped, so both are kept. With 10 pixels a character and a width of 50, "ab cdef" is
  // taken up to "ab cd", cut back to "ab", and 3 is returned, so the next line starts at "c".
  line->clear();
  std::size_t at = 0;
  std::size_t lastBlank = std::string::npos;  // in the line
  std::size_t blankConsumed = 0;
  while (at < length) {
    const char c = text[at];
    if (c == '\r') {
      ++at;
      continue;
    }
    if (c == '\n') return at + 1;
    const std::size_t len = CharacterLength(text + at, length - at);
    if (c == ' ') {
      lastBlank = line->size();
      blankConsumed = at + 1;
    }
    line->append(text + at, len);
    at += len;
    if (extent(line->data(), line->size()) >= width) break;
  }
  // The text ran out, so the line stays whole even if its last character reached the width.
  if (at >= length) return at;
  // Takes a line end that directly follows a full line along with it; otherwise the next call
  // would produce an extra empty line.
  if (text[at] == '\r' && at + 1 < length && text[at + 1] == '\n') return at + 2;
  if (text[at] == '\n') return at + 1;
  // A blank at position 0 is no place to cut, because it would leave an empty line.
  if (lastBlank != std::string::npos && lastBlank > 0) {
    line->resize(lastBlank);
    return blankConsumed;
  }
  return std::max<std::size_t>(at, 1);
}

int CountLogLines(const char* text, int width, const std::function<int(const char*, std::size_t)>& extent) {
  const std::size_t length = text ? std::strlen(text) : 0;
  int lines = 0;
  std::string line;
  std::size_t consumed = 0;
  // The body runs once even for a null or empty text, so such a message still gets one line of
  // height. A final LF adds no line: "a\n" is used up in one call and counts as 1.
  do {
    consumed += BreakLogLine(text + consumed, length - consumed, width, extent, &line);
    ++lines;
  } while (consumed < length);
  return lines;
}

BEGIN_MESSAGE_MAP(BCMessageLogListBox, CListBox)
  ON_MESSAGE(WM_SYSKEYDOWN, OnSysKeyDown)
  ON_CONTROL_REFLECT(LBN_KILLFOCUS, OnKillFocusReflect)
  ON_CONTROL_REFLECT(LBN_SETFOCUS, OnSetFocusReflect)
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

BCMessageLogListBox::~BCMessageLogListBox() = default;

int BCMessageLogListBox::Extent(CDC* dc, const char* text, std::size_t length) const {
  return dc->GetTextExtent(text, static_cast<int>(length)).cx;
}

void BCMessageLogListBox::MeasureWidths(BCContact* contact) {
  RECT client{};
  GetClientRect(&client);
  const int measured = static_cast<int>(client.right - client.left) - GetSystemMetrics(SM_CXVSCROLL);
  const char* contactName = contact ? contact->GetDisplayName() : "";
  const char* ownerName = g_CurrentOwner ? g_CurrentOwner->GetDisplayName() : "";
  if (!contactName) contactName = "";
  if (!ownerName) ownerName = "";
  m_contactName = FirstCharacters(contactName, kLogNameCharacters);
  m_ownerName = FirstCharacters(ownerName, kLogNameCharacters);

  CClientDC dc(this);
  auto font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
  HGDIOBJ old = font ? dc.SelectObject(font) : nullptr;
  char text[64];
  const BCTime reference = WidestMoment();
  // The result is copied into a string because the same buffer is used again for the time.
  std::string date = reference.FormatDate(text, sizeof text, ZONE_LOCAL);
  date += kDateSuffix;
  const CSize dateSize = dc.GetTextExtent(date.c_str(), static_cast<int>(date.size()));
  m_dateWidth = dateSize.cx;
  m_lineHeight = std::max(1, static_cast<int>(dateSize.cy));
  // The time and a blank, so that the name never touches it.
  std::string time = reference.FormatTime(text, sizeof text, ZONE_LOCAL);
  time += ' ';
  m_timeWidth = Extent(&dc, time.data(), time.size()) + 1;

  // The narrower name takes as many more characters as fit the wider's
  // width.
  const int contactWidth = Extent(&dc, m_contactName.data(), m_contactName.size());
  const int ownerWidth = Extent(&dc, m_ownerName.data(), m_ownerName.size());
  const int wider = std::max(contactWidth, ownerWidth);
  m_nameWidth = wider + 1 + Extent(&dc, " ", 1);
  // On a tie the owner's name is the one tried for widening.
  const bool contactNarrower = contactWidth < ownerWidth;
  std::string& narrow = contactNarrower ? m_contactName : m_ownerName;
  const char* full = contactNarrower ? contactName : ownerName;
  // Starts one past the characters already taken and stops at the first that no longer fits. If
  // one name's ten characters take 90 pixels and the other's take 3 pixels each, the other may
  // grow to 30 characters, as the 31st would make 93.
  for (std::size_t count = CharactersOf(narrow) + 1; count <= CharactersOf(full); ++count) {
    std::string longer = FirstCharacters(full, count);
    if (Extent(&dc, longer.data(), longer.size()) > wider) break;
    narrow = longer;
  }
  // At least 1, so that in a very narrow box BreakLogLine still takes one character at a time.
  m_textWidth = std::max(1, measured - m_nameWidth - m_dateWidth - m_timeWidth);
  if (old) dc.SelectObject(old);
}

void BCMessageLogListBox::Fill(BCContact* contact, int newestFirst) {
  // Has to come before the rows are added, because MeasureItem wraps their text at the m_textWidth
  // found here.
  MeasureWidths(contact);
  ResetContent();
  m_rememberedRow = -1;
  // Rows go in by time; the stored list comes newest first, so oldest
  // first sorts them and newest first inserts each at the top.
  std::vector<BCEventRecord*> messages;
  if (contact && contact->m_storedEvents)
    for (int i = 0; i < contact->m_storedEvents->GetCount(); ++i) {
      auto* event = static_cast<BCEventRecord*>(contact->m_storedEvents->GetAt(i));
      if (event && event->m_kind == EVT_MESSAGE) messages.push_back(event);
    }
  // The rows are first added in sorted order, oldest at the top, whatever was asked for;
  // SetNewestFirst then turns them round if needed.
  m_newestFirst = 0;
  for (BCEventRecord* event : messages) AddEvent(event);
  SetNewestFirst(newestFirst);
}

void BCMessageLogListBox::AddEvent(BCEventRecord* event) {
  if (!event) return;
  const LPCSTR data = reinterpret_cast<LPCSTR>(event);
  // InsertString does not sort, so in this mode the event has to be newer than the rows present
  // for the order to hold. AddString goes through CompareItem.
  if (m_newestFirst) InsertString(0, data);
  else AddString(data);
}

void BCMessageLogListBox::SetNewestFirst(int newestFirst) {
  newestFirst = newestFirst ? 1 : 0;
  if (newestFirst == m_newestFirst) return;
  std::vector<BCEventRecord*> rows;
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    // Collects the rows oldest first in either direction. Rows 1, 2, 3 inserted one by one at the
    // top become 3, 2, 1; going back, they are read from the bottom as 1, 2, 3 again.
    const int row = newestFirst ? i : count - 1 - i;
    rows.push_back(reinterpret_cast<BCEventRecord*>(GetItemData(row)));
  }
  ResetContent();
  m_rememberedRow = -1;
  // Set before the rows are added again, since AddEvent chooses between top and sorted place by
  // it.
  m_newestFirst = newestFirst;
  for (BCEventRecord* event : rows) AddEvent(event);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// An empty pattern matches each row, so searching for it merely steps to the next one.
bool BCMessageLogListBox::Matches(int row, const std::string& pattern, int matchCase) const {
  const char* text = EventText(reinterpret_cast<const BCEventRecord*>(GetItemData(row)));
  if (matchCase) return std::strstr(text, pattern.c_str()) != nullptr;
  return Upper(text).find(Upper(pattern.c_str())) != std::string::npos;
}

int BCMessageLogListBox::Find(const char* pattern, int matchCase, int down) {
  const std::string wanted = pattern ? pattern : "";
  const int count = GetCount();
  int start = -1;
  for (int i = 0; i < count; ++i)
    if (GetSel(i) > 0) {
      start = i;
      break;
    }
  // The rows in the order they are tried, the starting row last so that a lone match is found
  // again. With 5 rows and row 2 selected, down gives 3, 4, 0, 1, 2 and up gives 1, 0, 4, 3, 2.
  std::vector<int> order;
  if (down) {
    for (int i = start + 1; i < count; ++i) order.push_back(i);
    if (start >= 0)
      for (int i = 0; i <= start; ++i) order.push_back(i);
  } else if (start < 0) {
    for (int i = count - 1; i >= 0; --i) order.push_back(i);
  } else {
    for (int i = start - 1; i >= 0; --i) order.push_back(i);
    for (int i = count - 1; i >= start; --i) order.push_back(i);
  }
  for (int row : order)
    if (Matches(row, wanted, matchCase)) {
      SetCurrent(row);
      return row;
    }
  SetSel(-1, FALSE);
  m_rememberedRow = -1;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return -1;
}

// Goes by the real selection only, unlike GetCurrent, which prefers the remembered row.
BCEventRecord* BCMessageLogListBox::GetSelectedEvent() const {
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (GetSel(i) > 0) return reinterpret_cast<BCEventRecord*>(GetItemData(i));
  return nullptr;
}

// Appends the event pointers from the top row down, without emptying the vector first.
void BCMessageLogListBox::CollectSelected(BCPtrVector* events) const {
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (GetSel(i) > 0) events->Add(reinterpret_cast<void*>(GetItemData(i)));
}

int BCMessageLogListBox::GetCurrent() const {
  if (m_rememberedRow >= 0) return m_rememberedRow;
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (GetSel(i) > 0) return i;
  return -1;
}

// A row out of range clears the selection and the remembered row. The whole box is repainted
// because the highlight follows m_rememberedRow, a change the list box itself knows nothing of.
void BCMessageLogListBox::SetCurrent(int row) {
  SetSel(-1, FALSE);
  if (row >= 0 && row < GetCount()) {
    SetSel(row, TRUE);
    m_rememberedRow = row;
  } else {
    m_rememberedRow = -1;
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Compares pointers, so an equal copy of the event is not found.
int BCMessageLogListBox::FindEvent(const BCEventRecord* event) const {
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (reinterpret_cast<const BCEventRecord*>(GetItemData(i)) == event) return i;
  return -1;
}

void BCMessageLogListBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
  const auto* event = reinterpret_cast<const BCEventRecord*>(item->itemData);
  CClientDC dc(this);
  // A new device context starts with the default font, so the box's own font is selected for the
  // widths to match the painted text.
  auto font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
  HGDIOBJ old = font ? dc.SelectObject(font) : nullptr;
  auto extent = [&](const char* text, std::size_t length) { return Extent(&dc, text, length); };
  const int lineHeight = std::max(1, static_cast<int>(dc.GetTextExtent("aa", 2).cy));
  item->itemHeight = static_cast<UINT>(CountLogLines(EventText(event), m_textWidth, extent) * lineHeight);
  if (old) dc.SelectObject(old);
}

void BCMessageLogListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  // An empty list box can ask for item -1 to be drawn, which is turned away here.
  if (static_cast<int>(item->itemID) < 0 || static_cast<int>(item->itemID) >= GetCount()) return;
  const auto* event = reinterpret_cast<const BCEventRecord*>(item->itemData);
  if (!event) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  const int row = static_cast<int>(item->itemID);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // With rows 2 and 5 selected and row 2 remembered, only row 2 is painted as chosen.
  const bool chosen = m_rememberedRow >= 0 ? row == m_rememberedRow : selected;
  const bool sent = event->m_direction == EVENT_DIR_SENT;
  const BCOwner* owner = g_CurrentOwner;
  COLORREF header = GetSysColor(COLOR_WINDOWTEXT);
  if (owner) header = owner->GetListColor(sent ? kSentHeaderColor : kReceivedHeaderColor);
  const COLORREF back = GetSysColor(chosen ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  const COLORREF text = chosen ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  dc->FillSolidRect(&item->rcItem, back);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(chosen ? text : header);

  char buffer[64];
  const int x = item->rcItem.left;
  const int y = item->rcItem.top;
  std::string date = event->m_time.FormatDate(buffer, sizeof buffer, ZONE_LOCAL);
  date += kDateSuffix;
  dc->TextOut(x, y, date.c_str(), static_cast<int>(date.size()));
  event->m_time.FormatTime(buffer, sizeof buffer, ZONE_LOCAL);
  dc->TextOut(x + m_dateWidth, y, buffer, static_cast<int>(std::strlen(buffer)));
  const std::string& name = sent ? m_ownerName : m_contactName;
  dc->TextOut(x + m_dateWidth + m_timeWidth, y, name.c_str(), static_cast<int>(name.size()));

  dc->SetTextColor(text);
  const char* message = EventText(event);
  const std::size_t length = std::strlen(message);
  auto extent = [&](const char* t, std::size_t n) { return Extent(dc, t, n); };
  // The text column starts after the date, time and name, and wrapped lines keep to it. With
  // widths of 70, 60 and 80 it begins 210 pixels from the row's left edge.
  const int left = x + m_nameWidth + m_dateWidth + m_timeWidth;
  std::string line;
  std::size_t consumed = 0;
  int n = 0;
  do {
    consumed += BreakLogLine(message + consumed, length - consumed, m_textWidth, extent, &line);
    dc->TextOut(left, y + n * m_lineHeight, line.c_str(), static_cast<int>(line.size()));
    ++n;
  } while (consumed < length);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
}

int BCMessageLogListBox::CompareItem(LPCOMPAREITEMSTRUCT item) {
  const auto* first = reinterpret_cast<const BCEventRecord*>(item->itemData1);
  const auto* second = reinterpret_cast<const BCEventRecord*>(item->itemData2);
  // Without both events there is nothing to compare, so the two count as equal.
  if (!first || !second) return 0;
  return first->m_time.Compare(second->m_time);
}

int BCMessageLogListBox::VKeyToItem(UINT key, UINT) {
  if (key == VK_DELETE) {
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_LOG_DELETE_KEY, 0, 0);
  } else if (key == 'A' && GetKeyState(VK_CONTROL) < 0) {
    SetSel(-1, TRUE);
  }
  // The value -2 tells the list box that the key has been dealt with, so it takes no action of its
  // own, for arrow keys as well.
  return -2;
}

LRESULT BCMessageLogListBox::OnSysKeyDown(WPARAM wParam, LPARAM) {
  if (PostShiftF10Click(this, static_cast<UINT>(wParam))) return 0;
  return Default();
}

// Keeps the first selected row highlighted while the focus is elsewhere. Of several selected rows
// only this one survives, as OnSetFocusReflect clears the selection and selects it alone.
void BCMessageLogListBox::OnKillFocusReflect() {
  m_rememberedRow = -1;
  for (int i = 0, n = GetCount(); i < n; ++i)
    if (GetSel(i) > 0) {
      m_rememberedRow = i;
      break;
    }
}

void BCMessageLogListBox::OnSetFocusReflect() {
  if (m_rememberedRow < 0) return;
  const int row = m_rememberedRow;
  // Cleared so that the selection decides the highlight again while the box has the focus.
  m_rememberedRow = -1;
  SetSel(-1, FALSE);
  SetSel(row, TRUE);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void BCMessageLogListBox::OnRButtonDown(UINT, CPoint point) {
  Default();
  BOOL outside = TRUE;
  const UINT row = ItemFromPoint(point, outside);
  // The second test also covers an empty box, where no row is valid.
  if (outside || static_cast<int>(row) >= GetCount()) return;
  SetCurrent(static_cast<int>(row));
  // SetCurrent has just remembered the row; forgetting it lets the highlight follow the selection
  // again.
  m_rememberedRow = -1;
  CWnd* parent = GetParent();
  if (parent) parent->PostMessage(WM_HISTORY_LOG_SELECTED, 0, 0);
  POINT cursor{};
  // The menu is given screen coordinates, whereas point is relative to the box.
  GetCursorPos(&cursor);
  ShowEventPopupMenu(parent ? parent : this, cursor.x, cursor.y, GetSelectedEvent());
}
