/*
 * Shows a contact's stored events, the queue of events to send later, or pending reminders as
 * sortable rows. Each row holds a pointer to its event record, and sorting, searching and cell
 * texts all read through it, so a record must outlive its row. Stored and queued events belong to
 * other lists, while reminder rows rest on records made here and kept in m_reminderRows.
 * SetupColumns has to run before Fill, because the mode and filter it stores decide what is
 * loaded.
 */
#include "messaging/BCEventListCtrl.h"

#include <cstdio>
#include <cstring>

#include "core/BCContactList.h"
#include "core/BCNotify.h"
#include "core/BCSharedIcons.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwnerStores.h"
#include "data/BCReminder.h"
#include "data/BCUtil.h"
#include "messaging/BCHistoryMessages.h"
#include "platform/ctl/WinListView.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCPopupMenus.h"

namespace {

enum class Column { Type, Mode, User, Time, Date, Info };

struct ColumnRow {
  Column column;
  const char* heading;
  double fraction;  // 0: what is left
};

// A column's place in its table is also its index in the control, which ColumnAt translates back.
// Info has to stay last, since its width is what the columns before it leave over.
const ColumnRow kByType[] = {{Column::Type, "Type", 0.16}, {Column::User, "User", 0.2}, {Column::Time, "Time", 0.1},
                             {Column::Date, "Date", 0.13}, {Column::Info, "Info", 0}};
const ColumnRow kByDirection[] = {
    {Column::Type, "Type", 0.16}, {Column::Time, "Time", 0.1}, {Column::Date, "Date", 0.13}, {Column::Info, "Info", 0}};
const ColumnRow kOutbox[] = {{Column::Type, "Type", 0.16}, {Column::Mode, "Delivery", 0.16},
                             {Column::User, "User", 0.2},  {Column::Time, "Time", 0.1},
                             {Column::Date, "Date", 0.13}, {Column::Info, "Info", 0}};

struct ColumnSet {
  const ColumnRow* rows;
  int count;
};

// A mode other than by-type or outbox gets the four by-direction columns.
ColumnSet ColumnsOf(int mode) {
  if (mode == EVENT_LIST_BY_TYPE) return {kByType, 5};
  if (mode == EVENT_LIST_OUTBOX) return {kOutbox, 6};
  return {kByDirection, 4};
}

Column ColumnAt(int mode, int index) {
  const ColumnSet set = ColumnsOf(mode);
  // An index outside the set is treated as Info, whose comparison leaves rows equal.
  return index >= 0 && index < set.count ? set.rows[index].column : Column::Info;
}

// The keypad's Delete and the two Ctrl keys, as the keyboard reports them.
constexpr UINT kKeypadDelete = 0x6E;
constexpr int kLeftControl = 0xA2;
constexpr int kRightControl = 0xA3;

// Either Ctrl key, as the key's message saw it or as it is now.
bool ControlDown() {
  // A key that is down has the high bit set, which makes the returned SHORT negative.
  return GetKeyState(VK_CONTROL) < 0 || GetAsyncKeyState(VK_CONTROL) < 0 || GetAsyncKeyState(kLeftControl) < 0 ||
         GetAsyncKeyState(kRightControl) < 0;
}

constexpr int kOutboxServerImage = 25;
constexpr int kOutboxDirectImage = 23;

bool IsSent(const BCEventRecord* event) { return event->m_direction == EVENT_DIR_SENT; }

// The sort's value: the mode, the column and the order in one number.
LPARAM SortValue(int mode, Column column, int newestFirst) {
  // The mode takes the low four bits, the column the next four and the order bit 8. Mode 2 with
  // Column::Time (3) and newest first gives 2 + 48 + 256 = 306. Mode and column must stay below 16
  // to come out whole in CompareRows.
  return static_cast<LPARAM>(mode) | (static_cast<LPARAM>(column) << 4) | (static_cast<LPARAM>(newestFirst) << 8);
}

std::string SenderName(const BCEventRecord* event) {
  char name[kMaxCellText + 1];
  return event->GetSenderName(name, sizeof name);
}

// The user column's text of a by-type row: the sender, or for a reminder
// row the listed contact it is for.
std::string ByTypeUser(const BCEventRecord* event) {
  // A reminder has no sender, so its contact is looked up instead; one that is not listed appears
  // as its bare number.
  if (!event->m_reminderFlag) return SenderName(event);
  if (const BCContact* contact = FindContact(event->m_number)) return contact->GetDisplayName();
  return std::to_string(event->m_number);
}

// Sent first, then those for the server, then those for a direct
// connection: one group each, every pair ordered one way.
int DeliveryGroup(const BCEventRecord* event) {
  if (event->m_direction == EVENT_DIR_SEND_LATER_SERVER) return 1;
  if (event->m_direction == EVENT_DIR_SEND_LATER_DIRECT) return 2;
  return 0;
}

// A freed reminder's address may come back for a new one: the row's own
// copy of its due time and contact must match too.
bool IsPending(const BCReminder* reminder, const BCEventRecord* row) {
  for (int i = 0; i < g_Reminders.GetCount(); ++i) {
    const BCReminder* pending = g_Reminders.GetReminder(i);
    // The reminder passed in may already be freed, so only its address is compared; the fields are
    // read from the entry still in g_Reminders.
    if (pending == reminder && pending->m_due.m_seconds == row->m_time.m_seconds &&
        static_cast<DWORD>(pending->m_contact) == row->m_number)
      return true;
  }
  return false;
}

// Compares rather than subtracts, so values far apart cannot overflow into the wrong sign.
int ThreeWay(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM sort) {
  const auto* a = reinterpret_cast<const BCEventRecord*>(first);
  const auto* b = reinterpret_cast<const BCEventRecord*>(second);
  // A row without a record counts as equal to any other, which keeps null pointers out of the
  // comparisons below.
  if (!a || !b) return 0;
  const int mode = static_cast<int>(sort & 0xF);
  const auto column = static_cast<Column>((sort >> 4) & 0xF);
  switch (column) {
    case Column::Type: return ThreeWay(a->m_kind, b->m_kind);
    case Column::Mode: return ThreeWay(DeliveryGroup(a), DeliveryGroup(b));
    case Column::User:
      // Both branches build the name the same way as EventListUserText, so the rows are sorted by
      // what the user column shows.
      if (mode == EVENT_LIST_OUTBOX)
        return CompareStrings(EventUserName(a->m_number).c_str(), EventUserName(b->m_number).c_str());
      return CompareStrings(ByTypeUser(a).c_str(), ByTypeUser(b).c_str());
    // Time and date are compared in the local zone, the same zone in which the cells are
    // formatted.
    case Column::Time: return a->m_time.CompareTimeOfDay(b->m_time, ZONE_LOCAL, ZONE_LOCAL);
    case Column::Date: return a->m_time.CompareDate(b->m_time, ZONE_LOCAL, ZONE_LOCAL);
    case Column::Info: return 0;
  }
  return 0;
}

// The order used by Fill and SetNewestFirst; newest first is the same comparison with its sign
// turned.
int CALLBACK CompareByTime(LPARAM first, LPARAM second, LPARAM newestFirst) {
  const auto* a = reinterpret_cast<const BCEventRecord*>(first);
  const auto* b = reinterpret_cast<const BCEventRecord*>(second);
  if (!a || !b) return 0;
  const int order = a->m_time.Compare(b->m_time);
  return newestFirst ? -order : order;
}

}  // namespace

// Tries the contact list first, then the address book, and falls back to the number in decimal.
std::string EventUserName(DWORD number) {
  if (const BCContact* contact = FindContact(number)) return contact->GetDisplayName();
  if (const BCContact* known = FindAddressBookContact(number)) return known->GetDisplayName();
  return std::to_string(number);
}

std::string EventListUserText(const BCEventRecord* event, int mode) {
  if (!event) return "";
  return mode == EVENT_LIST_OUTBOX ? EventUserName(event->m_number) : ByTypeUser(event);
}

BEGIN_MESSAGE_MAP(BCEventListCtrl, BCReportListCtrl)
  ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
  ON_WM_RBUTTONDOWN()
  ON_MESSAGE(WM_KEYUP, OnKeyUp)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BCEventListCtrl::BCEventListCtrl() = default;

BCEventListCtrl::~BCEventListCtrl() = default;

void BCEventListCtrl::SetupColumns(int mode, int filter) {
  m_mode = mode;
  m_filter = filter;
  SetImageList(GetSharedImageList(), LVSIL_SMALL);
  RECT client{};
  GetClientRect(&client);
  // Room for a vertical scroll bar is set aside at once, so its appearance does not push the last
  // column out of view.
  const int width = static_cast<int>(client.right - client.left) - GetSystemMetrics(SM_CXVSCROLL);
  const ColumnSet set = ColumnsOf(mode);
  int used = 0;
  for (int i = 0; i < set.count; ++i) {
    const ColumnRow& row = set.rows[i];
    // With a width of 1000 the by-type columns take 160, 200, 100 and 130, together 590, and Info
    // gets the remaining 410.
    const int w = row.fraction > 0 ? static_cast<int>(width * row.fraction) : width - used;
    used += w;
    // In a very narrow window the result could fall below zero, so it is held at 0.
    AddColumn(row.heading, LVCFMT_LEFT, w > 0 ? w : 0, i);
  }
}

// In by-direction mode the filter is 1 for sent and 0 for the rest. Otherwise the two message
// kinds select themselves, the reminder filter takes no stored event because AddReminderRows
// supplies those rows, and any other filter takes whatever is not one of the two message kinds.
bool BCEventListCtrl::Shows(const BCEventRecord* event) const {
  if (m_mode == EVENT_LIST_BY_DIRECTION) return (IsSent(event) ? 1 : 0) == m_filter;
  if (m_filter == EVT_PAGER_MESSAGE || m_filter == EVT_POSTRUNE_MESSAGE) return event->m_kind == m_filter;
  if (m_filter == EVENT_FILTER_REMINDERS) return false;
  return event->m_kind != EVT_PAGER_MESSAGE && event->m_kind != EVT_POSTRUNE_MESSAGE;
}

void BCEventListCtrl::AddReminderRows() {
  for (int i = 0; i < g_Reminders.GetCount(); ++i) {
    BCReminder* reminder = g_Reminders.GetReminder(i);
    auto event = std::make_unique<BCEventRecord>(reminder->m_subjectType, static_cast<DWORD>(reminder->m_contact),
                                                 reminder->m_text);
    // The due time stands in as the event's time, so sorting and the time and date cells work as
    // for other events. IsPending later matches this copy and the contact number against the
    // reminder, so neither may change while the row exists.
    event->m_time = reminder->m_due;
    event->m_dueTime = reminder->m_due;
    event->m_reminderFlag = 1;
    event->m_reminderAction = reminder->m_subjectType;
    // Taken before the move below, after which the local pointer is empty.
    BCEventRecord* row = event.get();
    m_reminderRows.push_back({std::move(event), reminder});
    AddEvent(row);
  }
}

void BCEventListCtrl::Fill(BCContact* record, int newestFirst) {
  // Rows and reminder records of the previous fill must go first, or they would appear twice.
  Clear();
  m_newestFirst = newestFirst ? 1 : 0;
  if (m_mode == EVENT_LIST_OUTBOX) {
    if (g_SendLaterEvents)
      for (int i = 0; i < g_SendLaterEvents->GetCount(); ++i)
        AddEvent(static_cast<BCEventRecord*>(g_SendLaterEvents->GetAt(i)));
  } else if (record && record->m_storedEvents) {
    // Events come from the record's own store and pass through Shows; the outbox above takes its
    // whole queue unfiltered. A null record leaves the list empty apart from reminders.
    for (int i = 0; i < record->m_storedEvents->GetCount(); ++i) {
      auto* event = static_cast<BCEventRecord*>(record->m_storedEvents->GetAt(i));
      if (event && Shows(event)) AddEvent(event);
    }
  }
  // Reminder rows cover all of g_Reminders, whichever record was passed in.
  if (m_mode == EVENT_LIST_BY_TYPE && m_filter == EVENT_FILTER_REMINDERS) AddReminderRows();
  // This sort settles the final order, whatever order the rows were inserted in.
  SortItems(CompareByTime, static_cast<DWORD_PTR>(m_newestFirst));
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int BCEventListCtrl::AddEvent(BCEventRecord* event) {
  if (!event) return -1;
  // An event added after the fill is taken to be the newest: it goes on top when newest comes
  // first, otherwise at the end. No sort follows.
  const int at = m_newestFirst ? 0 : GetItemCount();
  // The first cell carries the record pointer as the row's data, along with the icon. The cells
  // added below carry none and get their content through GetCellText and GetCellImage.
  const int row = AddCallbackItem(at, 0, reinterpret_cast<LPARAM>(event), GetEventTypeIcon(event->m_kind));
  if (row < 0) return row;
  for (int column = 1; column < ColumnsOf(m_mode).count; ++column) AddCallbackItem(row, column, 0, 0);
  return row;
}

// Searches by address, not by content; -1 means the event has no row.
int BCEventListCtrl::FindRow(const BCEventRecord* event) const {
  for (int row = 0, n = GetItemCount(); row < n; ++row)
    if (reinterpret_cast<const BCEventRecord*>(GetItemData(row)) == event) return row;
  return -1;
}

BCEventRecord* BCEventListCtrl::EventAt(int row) const {
  if (row < 0 || row >= GetItemCount()) return nullptr;
  return reinterpret_cast<BCEventRecord*>(GetItemData(row));
}

// Takes the event out of the list without freeing it. For a reminder row the record is released
// from m_reminderRows, so the pointer passed in remains valid and is no longer the control's to
// free.
void BCEventListCtrl::RemoveEvent(BCEventRecord* event) {
  const int row = FindRow(event);
  if (row >= 0) {
    // Keeps the current row on the same event: with row 5 current, removing row 3 makes it 4, and
    // removing row 5 itself leaves -1, meaning none.
    if (m_currentRow == row) m_currentRow = -1;
    else if (m_currentRow > row) --m_currentRow;
    DeleteItem(row);
  }
  for (auto it = m_reminderRows.begin(); it != m_reminderRows.end(); ++it)
    if (it->event.get() == event) {
      (void)it->event.release();
      m_reminderRows.erase(it);
      return;
    }
}

// Null for an event that is not a reminder row. The reminder may have been freed since the row was
// made, so check IsFiredReminder before using the pointer.
BCReminder* BCEventListCtrl::ReminderOf(const BCEventRecord* event) const {
  for (const ReminderRow& row : m_reminderRows)
    if (row.event.get() == event) return row.reminder;
  return nullptr;
}

// True only for a reminder row whose reminder is no longer in g_Reminders; an ordinary event gives
// false.
bool BCEventListCtrl::IsFiredReminder(const BCEventRecord* event) const {
  for (const ReminderRow& row : m_reminderRows)
    if (row.event.get() == event) return !IsPending(row.reminder, event);
  return false;
}

int BCEventListCtrl::DropFiredReminders() {
  int dropped = 0;
  // Runs backwards so that an erase does not shift entries still to be visited. The test comes
  // before the decrement, so an empty list never enters the loop with a wrapped index.
  for (std::size_t i = m_reminderRows.size(); i-- > 0;) {
    if (IsPending(m_reminderRows[i].reminder, m_reminderRows[i].event.get())) continue;
    // The record moves into a local so that it outlives both the erase and the deletion of its
    // row, and is freed when this pass ends.
    std::unique_ptr<BCEventRecord> event = std::move(m_reminderRows[i].event);
    m_reminderRows.erase(m_reminderRows.begin() + static_cast<std::ptrdiff_t>(i));
    const int row = FindRow(event.get());
    if (row >= 0) {
      if (m_currentRow == row) m_currentRow = -1;
      else if (m_currentRow > row) --m_currentRow;
      DeleteItem(row);
    }
    ++dropped;
  }
  return dropped;
}

void BCEventListCtrl::Clear() {
  // The rows go before the reminder records they point to. The window test allows a call while the
  // control has no window.
  if (m_hWnd) DeleteAllItems();
  m_currentRow = -1;
  m_reminderRows.clear();
}

void BCEventListCtrl::SetNewestFirst(int newestFirst) {
  // Reduced to 0 or 1, so that 5 and 1 count as the same order and do not cause another sort.
  newestFirst = newestFirst ? 1 : 0;
  if (newestFirst == m_newestFirst) return;
  m_newestFirst = newestFirst;
  SortItems(CompareByTime, static_cast<DWORD_PTR>(m_newestFirst));
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void BCEventListCtrl::SortByColumn(int column) {
  // The same index means different columns by mode: index 1 is User by type, Delivery in the
  // outbox and Time by direction.
  SortItems(CompareRows, static_cast<DWORD_PTR>(SortValue(m_mode, ColumnAt(m_mode, column), m_newestFirst)));
}

BCEventRecord* BCEventListCtrl::GetSelectedEvent() const {
  // With several rows selected this is the topmost one. With none, the row is -1 and EventAt
  // returns null.
  const int row = GetNextItem(-1, LVNI_SELECTED);
  return EventAt(row);
}

// Hands over the rows' own record pointers from top to bottom, without copies. Gathering them
// first lets a caller remove rows afterwards without disturbing this walk.
void BCEventListCtrl::CollectSelected(BCPtrVector* events) const {
  for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
    events->Add(EventAt(row));
}

const char* BCEventListCtrl::GetCellText(LPARAM rowData, int column) {
  auto* event = reinterpret_cast<BCEventRecord*>(rowData);
  if (!event) return nullptr;
  // Texts built here live in m_text, which the next call overwrites, so the caller must use one
  // before asking for another.
  m_text[0] = '\0';
  switch (ColumnAt(m_mode, column)) {
    case Column::Type: return event->GetKindName() ? event->GetKindName() : "";
    case Column::Mode:
      if (event->m_direction == EVENT_DIR_SEND_LATER_SERVER) return "Online Or Offline";
      if (event->m_direction == EVENT_DIR_SEND_LATER_DIRECT) return "Online Only";
      return "";
    case Column::User: {
      const std::string name = EventListUserText(event, m_mode);
      // The string is gone once the function returns, so the name is copied into the member buffer
      // and cut to fit.
      CopyTextCut(m_text, sizeof m_text, name.c_str());
      return m_text;
    }
    case Column::Time: return event->m_time.FormatTime(m_text, sizeof m_text, ZONE_LOCAL);
    case Column::Date: return event->m_time.FormatDate(m_text, sizeof m_text, ZONE_LOCAL);
    case Column::Info: event->GetSummary(m_text, sizeof m_text); return m_text;
  }
  return m_text;
}

// Adds an image to column 1 of events waiting to be sent, which is the Delivery column in the
// outbox. The icon in column 0 was set when the row was added; -1 means no image.
int BCEventListCtrl::GetCellImage(LPARAM rowData, int column) {
  const auto* event = reinterpret_cast<const BCEventRecord*>(rowData);
  if (!event || column != 1) return -1;
  if (event->m_direction == EVENT_DIR_SEND_LATER_SERVER) return kOutboxServerImage;
  if (event->m_direction == EVENT_DIR_SEND_LATER_DIRECT) return kOutboxDirectImage;
  return -1;
}

void BCEventListCtrl::OnColumnClick(NMHDR* header, LRESULT* result) {
  SortByColumn(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
  *result = 0;
}

void BCEventListCtrl::OnRButtonDown(UINT, CPoint) {
  // The list's own handling comes first, so that the row under the cursor is selected before the
  // selection is read.
  Default();
  BCEventRecord* event = GetSelectedEvent();
  if (!event) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  ShowEventPopupMenu(GetParent(), cursor.x, cursor.y, event);
}

LRESULT BCEventListCtrl::OnKeyUp(WPARAM wParam, LPARAM) {
  // The default handling runs first, and its answer is returned whatever else the key does.
  const LRESULT answer = Default();
  const auto key = static_cast<UINT>(wParam);
  if (key == VK_DELETE || key == kKeypadDelete) {
    // Posted rather than sent, so this handler is finished before the parent acts on the key,
    // which may remove rows.
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_PRESS_DELETE, 0, 0);
  } else if (key == 'A' && ControlDown()) {
    for (int row = 0, n = GetItemCount(); row < n; ++row) SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  return answer;
}

void BCEventListCtrl::OnDestroy() {
  // Cleared while the window still exists, so the rows are gone before the reminder records behind
  // them are freed.
  Clear();
  Default();
}
