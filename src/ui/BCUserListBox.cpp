/*
 * Keeps the rows of a grouped contact list in step with the entries that stand for them. A record
 * comes in through InsertEntry, which first brings back its group's heading if that is hidden, and
 * leaves through RemoveEntry, which hides the heading again when the group's last record goes. Row
 * places come from CompareItem, while the maps by item and by group let records be found and
 * counted without reading each row. Row numbers shift with insertions and deletions, so
 * InsertEntry and RemoveEntry end a running rename first.
 */
#include "ui/BCUserListBox.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/BCContactList.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "platform/ctl/WinControls.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/gdi/WinText.h"
#include "platform/kernel/WinClock.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinUpdateArea.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCSharedGdi.h"

namespace {

constexpr DWORD kTypeAheadPause = 500;
constexpr int kRenameIndent = 18;
constexpr int kBlinkStrip = 17;

BCRowEntry* EntryOf(DWORD_PTR data) { return reinterpret_cast<BCRowEntry*>(data); }

int EntryKeyDiffers(const BCListItem* item, int group) { return item->m_group == group ? 0 : 1; }

// Case-blind on ASCII letters; other bytes compare as they are.
int CompareBlind(const char* a, const char* b, size_t limit) {
  // A limit of the typed text's length makes this a prefix test: "Anna" against "an" with limit 2
  // gives 0. With no real limit the terminating zero decides, so "ann" comes before "anna".
  for (size_t i = 0; i < limit; ++i) {
    int x = std::tolower(static_cast<unsigned char>(a[i]));
    int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
  return 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(BCUserListBox, CListBox)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_CTLCOLOR_REFLECT()
  ON_CONTROL(EN_KILLFOCUS, kRenameEditId, CommitRename)
END_MESSAGE_MAP()

BCUserListBox::BCUserListBox(int entryTag) : m_entryTag(entryTag) {}

BCUserListBox::~BCUserListBox() {
  // The rows point at the entries: the window goes first.
  if (m_hWnd) DestroyWindow();
  for (BCPtrVector* items : {&m_separators, &m_buttons}) {
    for (int i = 0; i < items->GetCount(); ++i) {
      auto* entry = static_cast<BCRowEntry*>(items->GetAt(i));
      delete entry->item;
      delete entry;
    }
  }
  m_entries.DeleteAll<BCRowEntry>();
}

int BCUserListBox::OnCreate(LPCREATESTRUCT cs) {
  if (CListBox::OnCreate(cs) == -1) return -1;
  if (!m_renameEdit.Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, RECT{0, 0, 10, 10}, this, kRenameEditId)) return -1;
  return 0;
}

BCListItem* BCUserListBox::ItemAt(int row) const {
  // GetCurSel's -1 for no selection lands here too, so callers can pass it on unchecked.
  if (row < 0 || row >= GetCount()) return nullptr;
  BCRowEntry* entry = EntryOf(GetItemData(row));
  return entry ? entry->item : nullptr;
}

bool BCUserListBox::IsUserItem(const BCListItem* item) { return item && item->m_tag == TAG_USER; }

bool BCUserListBox::IsUserRow(int row) const { return IsUserItem(ItemAt(row)); }

// A sorted list's row goes where the list box itself would put it (after
// the rows that do not come after it), found here with the list's own
// comparison: the list box would ask for each comparison through its parent,
// two messages each, and a start inserts thousands of rows. The list's rows
// are walked once from their tree's root, not looked up by position a probe.
int BCUserListBox::AddRow(BCRowEntry* entry) {
  if (!m_hWnd || !(::GetWindowLong(m_hWnd, GWL_STYLE) & LBS_SORT)) return AddString(reinterpret_cast<LPCSTR>(entry));
  struct Sorting {
    BCUserListBox* list;
    UINT id;
  } sorting{this, static_cast<UINT>(::GetDlgCtrlID(m_hWnd))};
  auto before = [](void* context, ULONG_PTR a, ULONG_PTR b) {
    auto* s = static_cast<Sorting*>(context);
    COMPAREITEMSTRUCT c{ODT_LISTBOX, s->id, s->list->m_hWnd, static_cast<UINT>(-1), a, 0, b, 0};
    return s->list->CompareItem(&c) < 0;
  };
  const LRESULT at =
      platform::ctl::ListBoxSortedRow(m_hWnd, reinterpret_cast<ULONG_PTR>(entry), before, &sorting);
  return InsertString(at == LB_ERR ? -1 : static_cast<int>(at), reinterpret_cast<LPCSTR>(entry));
}

void BCUserListBox::DeleteRowOf(const BCRowEntry* entry) {
  // Looked up afresh after each deletion, since the rows below have moved up and the entry may
  // have another row.
  for (int row = RowOf(entry); row >= 0; row = RowOf(entry)) DeleteString(static_cast<UINT>(row));
}

int BCUserListBox::RowOf(const BCRowEntry* entry) const {
  if (!m_hWnd) return -1;
  const LRESULT row = ::SendMessage(m_hWnd, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry));
  return row == LB_ERR ? -1 : static_cast<int>(row);
}

void BCUserListBox::Remember(BCRowEntry* entry) { m_entriesOf[entry->item].push_back(entry); }

// Reads entry->item, so it must run while the entry is still alive. An item leaves the map with
// its last entry.
void BCUserListBox::Forget(const BCRowEntry* entry) {
  auto it = m_entriesOf.find(entry->item);
  if (it == m_entriesOf.end()) return;
  std::vector<BCRowEntry*>& entries = it->second;
  entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
  if (entries.empty()) m_entriesOf.erase(it);
}

void BCUserListBox::KeepRecordEntry(BCRowEntry* entry) {
  m_entries.Add(entry);
  Remember(entry);
  // The group is noted as it is now, because the record's own m_group may have changed by the time
  // the entry is dropped, and the count must fall where it rose.
  m_groupOf[entry] = entry->item->m_group;
  ++m_groupEntries[entry->item->m_group];
}

// False when the entry is not among the records' entries, with nothing changed. A group's count is
// erased at zero, since RemoveEntry takes the mere presence of a count to mean that records
// remain.
bool BCUserListBox::DropRecordEntry(BCRowEntry* entry) {
  if (!m_entries.RemoveLastOf(entry)) return false;
  Forget(entry);
  auto group = m_groupOf.find(entry);
  if (group == m_groupOf.end()) return true;
  auto count = m_groupEntries.find(group->second);
  if (count != m_groupEntries.end() && --count->second <= 0) m_groupEntries.erase(count);
  m_groupOf.erase(group);
  return true;
}

// Empties the bookkeeping but not the list box: callers clear the rows with ResetContent before
// it, or rows would point at entries no longer kept.
std::vector<BCRowEntry*> BCUserListBox::TakeRecordEntries() {
  std::vector<BCRowEntry*> entries;
  for (int i = 0; i < m_entries.GetCount(); ++i) entries.push_back(static_cast<BCRowEntry*>(m_entries.GetAt(i)));
  while (m_entries.GetCount()) m_entries.RemoveAt(m_entries.GetCount() - 1);
  for (BCRowEntry* entry : entries) Forget(entry);
  m_groupOf.clear();
  m_groupEntries.clear();
  return entries;
}

// The row comes from the insertion itself: looking it up afterwards would
// walk the whole list for every contact added.
int BCUserListBox::AddRecord(BCListItem* record) { return InsertEntry(new BCRowEntry{record, m_entryTag}); }

// Null also when the group has no heading at all. Taking the heading off the hidden list is what
// marks it as shown, so the caller must add its row.
BCRowEntry* BCUserListBox::ShowSeparatorOf(int group) {
  for (int i = m_hiddenSeparators.GetCount() - 1; i >= 0; --i) {
    auto* separator = static_cast<BCRowEntry*>(m_hiddenSeparators.GetAt(i));
    if (separator->item->m_group != group) continue;
    m_hiddenSeparators.RemoveAt(i);
    return separator;
  }
  return nullptr;
}

int BCUserListBox::InsertEntry(BCRowEntry* entry) {
  EndRename();
  // The heading goes in before the record: put in later, above the record, it would make the
  // returned row one too small.
  if (BCRowEntry* separator = ShowSeparatorOf(entry->item->m_group)) AddRow(separator);
  const int row = AddRow(entry);
  KeepRecordEntry(entry);
  return row;
}

void BCUserListBox::AddSeparator(BCSeparatorItem* separator) {
  auto* entry = new BCRowEntry{separator, 0};
  m_separators.Add(entry);
  Remember(entry);
  // Starts hidden even if records of its group have rows already; the next InsertEntry for the
  // group shows it.
  m_hiddenSeparators.Add(entry);
}

void BCUserListBox::AddButton(BCButtonItem* button) {
  auto* entry = new BCRowEntry{button, 0};
  m_buttons.Add(entry);
  Remember(entry);
  if (m_buttonsShown) AddRow(entry);
}

BCRowEntry* BCUserListBox::RemoveEntry(BCListItem* record) {
  EndRename();
  int row = FindRow(record);
  if (row < 0) return nullptr;
  BCRowEntry* entry = EntryOf(GetItemData(row));
  // The count must fall before it is tested below. With two records in group 3 the first removal
  // leaves a count of 1 and the heading stays; the second erases the count and the heading's row
  // goes.
  DropRecordEntry(entry);
  DeleteString(static_cast<UINT>(row));
  const int group = record->m_group;
  if (m_groupEntries.count(group)) return entry;
  for (int i = 0; i < m_separators.GetCount(); ++i) {
    auto* separator = static_cast<BCRowEntry*>(m_separators.GetAt(i));
    if (separator->item->m_group != group) continue;
    DeleteRowOf(separator);
    m_hiddenSeparators.RemoveLastOf(separator);
    m_hiddenSeparators.Add(separator);
  }
  return entry;
}

int BCUserListBox::RemoveRecord(BCListItem* record) {
  BCRowEntry* entry = RemoveEntry(record);
  if (!entry) return -1;
  delete entry;
  return 1;
}

int BCUserListBox::RedrawRecord(BCListItem* record) {
  int row = FindRow(record);
  if (row < 0) return -1;
  RECT r{};
  GetItemRect(row, &r);
  if (!platform::ClientAreaDue(m_hWnd, r)) ::InvalidateRect(m_hWnd, &r, FALSE);
  return row;
}

int BCUserListBox::FindRow(const BCListItem* record) const {
  auto it = record ? m_entriesOf.find(record) : m_entriesOf.end();
  if (it == m_entriesOf.end()) return -1;
  int first = -1;
  // A record may have several entries, each with a row; the topmost counts, and entries without a
  // row are passed over.
  for (const BCRowEntry* entry : it->second) {
    const int row = RowOf(entry);
    if (row >= 0 && (first < 0 || row < first)) first = row;
  }
  return first;
}

// The rows are read straight from the list: a message or two a row made the
// mode button's look-up at start walk thousands of contacts' rows by message.
BCListItem* BCUserListBox::FindItem(BCItemPredicate predicate, int value) const {
  if (!m_hWnd) return nullptr;
  struct Search {
    BCItemPredicate predicate;
    int value;
  } search{predicate, value};
  auto match = [](void* context, ULONG_PTR data) {
    auto* s = static_cast<Search*>(context);
    const BCRowEntry* entry = EntryOf(data);
    return entry && entry->item && s->predicate(entry->item, s->value) == 0;
  };
  const LRESULT row = platform::ctl::ListBoxFirstRowOf(m_hWnd, match, &search);
  return row == LB_ERR ? nullptr : ItemAt(static_cast<int>(row));
}

BCListItem* BCUserListBox::FindItemByGroup(int group) const { return FindItem(EntryKeyDiffers, group); }

BCContact* BCUserListBox::GetSelectedContact() const {
  BCListItem* item = ItemAt(GetCurSel());
  return IsUserItem(item) ? static_cast<BCContact*>(item) : nullptr;
}

int BCUserListBox::SelectRecord(BCListItem* record) {
  EndRename();
  int row = FindRow(record);
  if (row < 0) return 0;
  SetCurSel(row);
  return 1;
}

void BCUserListBox::MoveRecordToGroup(BCListItem* record, int listKind) {
  const bool selected = record && ItemAt(GetCurSel()) == record;
  // The order matters: RemoveEntry uses the record's old group to decide on the old heading, and
  // InsertEntry its new one. The list kind therefore changes between the two, and it changes even
  // for a record without a row.
  BCRowEntry* entry = RemoveEntry(record);
  record->SetListKind(listKind);
  if (!entry) return;
  InsertEntry(entry);
  if (selected) SelectRecord(record);
}

void BCUserListBox::MoveRecordToGroupTop(BCListItem* record) {
  int row = FindRow(record);
  if (row < 0) return;
  // The row under the edit is about to change places.
  EndRename();
  // With no heading shown the top of the whole list is the target; with the heading at row 4 it is
  // row 5.
  int target = 0;
  for (int i = 0; i < m_separators.GetCount(); ++i) {
    auto* separator = static_cast<BCRowEntry*>(m_separators.GetAt(i));
    if (separator->item->m_group != record->m_group) continue;
    int at = FindRow(separator->item);
    if (at >= 0) target = at + 1;
    break;
  }
  const bool selected = GetCurSel() == row;
  if (row == target) {
    // At the top already (the sender of one event after another): nothing
    // moves, and no row but its own is to repaint.
    if (selected) SetCurSel(target);
    return;
  }
  // The rows below the one that left keep their places (the same rows
  // are above them); the deletion and the insertion each asked to repaint
  // down to the list's end, which is taken back where nothing was due.
  const int topBefore = GetTopIndex();
  RECT below{};
  const bool belowClean = AreaBelowRow(row, &below) && !AnyDue(below);
  BCRowEntry* entry = EntryOf(GetItemData(row));
  DeleteString(static_cast<UINT>(row));
  if (row < target) --target;
  // InsertString takes the place as given, even in a sorted list, so the record can stand above
  // others that would sort before it.
  InsertString(target, reinterpret_cast<LPCSTR>(entry));
  // If the list scrolled meanwhile, the area below shows other rows and must be painted, so it is
  // validated only with the same top row.
  if (belowClean && GetTopIndex() == topBefore) ::ValidateRect(m_hWnd, &below);
  if (selected) SetCurSel(target);
}

bool BCUserListBox::AreaBelowRow(int row, RECT* area) const {
  RECT r{}, client{};
  if (GetItemRect(row, &r) == LB_ERR) return false;
  GetClientRect(&client);
  *area = RECT{client.left, std::max(r.bottom, client.top), client.right, client.bottom};
  return area->top < area->bottom;
}

bool BCUserListBox::AnyDue(const RECT& area) const {
  RECT due{};
  // GetUpdateRect gives the bounding box of what is due, so the answer can be true for an area
  // that is itself clean, which only costs a repaint. Areas that merely touch do not count: 0 to
  // 40 due leaves 40 to 100 clean.
  if (!::GetUpdateRect(m_hWnd, &due, FALSE)) return false;
  return due.left < area.right && area.left < due.right && due.top < area.bottom && area.top < due.bottom;
}

// Only the hidden list is refilled; rows already shown stay, so callers empty the list box first.
void BCUserListBox::HideAllSeparators() {
  while (m_hiddenSeparators.GetCount()) m_hiddenSeparators.RemoveAt(m_hiddenSeparators.GetCount() - 1);
  for (int i = 0; i < m_separators.GetCount(); ++i) m_hiddenSeparators.Add(m_separators.GetAt(i));
}

void BCUserListBox::AddButtonRows() {
  for (int i = 0; i < m_buttons.GetCount(); ++i) AddRow(static_cast<BCRowEntry*>(m_buttons.GetAt(i)));
}

void BCUserListBox::DeleteButtonRows() {
  for (int i = 0; i < m_buttons.GetCount(); ++i) DeleteRowOf(static_cast<BCRowEntry*>(m_buttons.GetAt(i)));
}

void BCUserListBox::RebuildRows() {
  // The edit's row goes with the others.
  EndRename();
  ResetContent();
  HideAllSeparators();
  for (BCRowEntry* entry : TakeRecordEntries()) delete entry;
  AddButtonRows();
  m_buttonsShown = 1;
  m_sortByName = 0;
}

void BCUserListBox::SetButtonRowsHidden(int hide) {
  const int shown = hide ? 0 : 1;
  if (shown == m_buttonsShown) return;
  if (shown) {
    AddButtonRows();
  } else {
    DeleteButtonRows();
  }
  m_buttonsShown = shown;
}

void BCUserListBox::SetSorted(int flag) {
  const int was = m_sortByName;
  m_sortByName = flag;
  // Only turning the order on moves rows; turning it off leaves them as they stand, and later
  // records go to the front of their groups.
  if (!was && flag) Resort();
}

// The rows the records' insertions one by one would give, in the order
// they would come, sorted once by the list's own order and put in at the
// end: a sorted insertion after the rows that do not come after it is a
// stable sort.
void BCUserListBox::Resort() {
  if (m_entries.GetCount() <= 1) return;
  if (!m_sortByName) {
    // Unsorted, each row goes before its group's others: no order to sort by.
    ResetContent();
    HideAllSeparators();
    for (BCRowEntry* entry : TakeRecordEntries()) InsertEntry(entry);
    if (m_buttonsShown) AddButtonRows();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return;
  }
  EndRename();
  // The selection goes with the rows and is not restored here.
  ResetContent();
  HideAllSeparators();
  std::vector<BCRowEntry*> rows;
  for (BCRowEntry* entry : TakeRecordEntries()) {
    // A heading is answered once per group, with the group's first record. Entries Bob, Ann of one
    // group give heading, Bob, Ann here, and heading, Ann, Bob after the sort.
    if (BCRowEntry* separator = ShowSeparatorOf(entry->item->m_group)) rows.push_back(separator);
    rows.push_back(entry);
    KeepRecordEntry(entry);
  }
  if (m_buttonsShown)
    for (int i = 0; i < m_buttons.GetCount(); ++i) rows.push_back(static_cast<BCRowEntry*>(m_buttons.GetAt(i)));
  const UINT id = static_cast<UINT>(::GetDlgCtrlID(m_hWnd));
  // The sort needs a consistent order, which CompareNames gives only while sorting by name; hence
  // the separate path above.
  std::stable_sort(rows.begin(), rows.end(), [&](const BCRowEntry* a, const BCRowEntry* b) {
    COMPAREITEMSTRUCT c{ODT_LISTBOX, id, m_hWnd, static_cast<UINT>(-1), reinterpret_cast<ULONG_PTR>(a), 0,
                        reinterpret_cast<ULONG_PTR>(b), 0};
    return CompareItem(&c) < 0;
  });
  // At -1 InsertString appends without comparing, so the order just made is kept.
  for (BCRowEntry* row : rows) InsertString(-1, reinterpret_cast<LPCSTR>(row));
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void BCUserListBox::PlaceRenameEdit() {
  RECT r{};
  // With no rename running this does nothing, so OnSize can call it each time.
  if (m_renameRow < 0 || GetItemRect(m_renameRow, &r) == LB_ERR) return;
  m_renameEdit.MoveWindow(r.left + kRenameIndent, r.top, r.right - r.left - kRenameIndent, r.bottom - r.top);
  // The name stands in the middle of the row, its accents clear of the top.
  RECT client{};
  m_renameEdit.GetClientRect(&client);
  TEXTMETRIC tm{};
  HDC dc = ::GetDC(m_renameEdit.m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(m_renameEdit.SendMessage(WM_GETFONT)));
  ::GetTextMetrics(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_renameEdit.m_hWnd, dc);
  // A client 20 high and text 14 high give a top of 3; text taller than the client gives 0.
  client.top = std::max<LONG>(0, (client.bottom - tm.tmHeight) / 2);
  m_renameEdit.SendMessage(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&client));
}

int BCUserListBox::StartRename() {
  const int row = GetCurSel();
  BCListItem* item = ItemAt(row);
  if (!item) return -1;
  m_renameRow = row;
  PlaceRenameEdit();
  m_renameEdit.SetWindowText(item->GetName());
  ::EnableWindow(m_renameEdit.m_hWnd, TRUE);
  m_renameEdit.ShowWindow(SW_SHOW);
  ::SetFocus(m_renameEdit.m_hWnd);
  return row;
}

void BCUserListBox::CommitRename() {
  if (m_renameRow < 0) return;
  BCListItem* item = ItemAt(m_renameRow);
  char name[BCRenameEdit::kRenameLimit + 1] = {};
  m_renameEdit.GetWindowText(name, sizeof name);
  if (IsUserItem(item)) {
    // A contact's shown name is his alias.
    auto* contact = static_cast<BCContact*>(item);
    contact->SetAlias(name);
    SaveContact(contact, 1);
  } else if (item) {
    item->SetName(name);
  }
  if (item) RedrawRecord(item);
  EndRename();
}

void BCUserListBox::EndRename() {
  if (m_renameRow < 0) return;
  // Cleared before the edit is hidden and disabled, because losing the focus there can send
  // EN_KILLFOCUS and so call CommitRename, which would store the name of a rename being given up.
  // Called alone, EndRename throws away what was typed.
  m_renameRow = -1;
  m_renameEdit.ShowWindow(SW_HIDE);
  ::EnableWindow(m_renameEdit.m_hWnd, FALSE);
}

int BCUserListBox::GetSelectionScreenRect(RECT* rect) const {
  const int row = GetCurSel();
  if (row < 0 || GetItemRect(row, rect) == LB_ERR) return 0;
  POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  for (POINT& p : corners) ::ClientToScreen(m_hWnd, &p);
  *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  return 1;
}

void BCUserListBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
  BCRowEntry* entry = EntryOf(item->itemData);
  item->itemHeight = static_cast<UINT>(GetRowHeight(entry ? entry->item : nullptr));
}

int BCUserListBox::CompareGroupAndKind(const BCRowEntry* first, const BCRowEntry* second) {
  const BCListItem* a = first->item;
  const BCListItem* b = second->item;
  if (a->m_group != b->m_group) return CompareGroupOrder(a->m_group, b->m_group);
  if (a->m_tag != b->m_tag) {
    if (a->m_tag == TAG_SEPR) return -1;
    if (b->m_tag == TAG_SEPR) return 1;
  }
  return 0;
}

int BCUserListBox::CompareNames(const BCRowEntry* first, const BCRowEntry* second) const {
  // Without sorting the answer is -1 whichever way round the two are given, so a new row goes
  // before its group's others: Ann added, then Bob, shows Bob, Ann.
  if (!m_sortByName) return -1;
  const char* a = first->item->GetName();
  const char* b = second->item->GetName();
  return CompareBlind(a ? a : "", b ? b : "", static_cast<size_t>(-1));
}

int BCUserListBox::CompareItem(LPCOMPAREITEMSTRUCT item) {
  const BCRowEntry* first = EntryOf(item->itemData1);
  const BCRowEntry* second = EntryOf(item->itemData2);
  if (int order = CompareGroupAndKind(first, second)) return order;
  return CompareNames(first, second);
}

int BCUserListBox::VKeyToItem(UINT key, UINT caret) {
  // -1 leaves the key to the list box; -2 says that the selection was dealt with here.
  if (key != VK_UP && key != VK_DOWN) return -1;
  const int step = key == VK_UP ? -1 : 1;
  // From row 3, with a heading at 4 and a contact at 5, Down selects 5. With no contact further on
  // the selection stays.
  for (int row = static_cast<int>(caret) + step; row >= 0 && row < GetCount(); row += step) {
    if (!IsUserRow(row)) continue;
    SetCurSel(row);
    break;
  }
  return -2;
}

template <class Test>
int BCUserListBox::FindUserRowFrom(int start, Test test) const {
  const int count = GetCount();
  if (count <= 0) return -1;
  if (start < 0 || start >= count) start = 0;
  for (int n = 0; n < count; ++n) {
    // With 6 rows and start 4 the order is 4, 5, 0, 1, 2, 3. The test sees contacts only, which
    // the cast in CharToItem relies on.
    const int row = (start + n) % count;
    BCListItem* item = ItemAt(row);
    if (IsUserItem(item) && test(item)) return row;
  }
  return -1;
}

int BCUserListBox::SearchByName(int start) {
  const std::string& text = m_typeAhead.Str();
  return FindUserRowFrom(start, [&](BCListItem* item) {
    const char* name = item->GetName();
    return name && CompareBlind(name, text.c_str(), text.size()) == 0;
  });
}

int BCUserListBox::CharToItem(UINT key, UINT) {
  const int caret = GetCurSel();
  if (key == ' ') {
    // Space goes to the next contact with unread events; the search begins after the current row
    // and wraps, so that row is tried last. A space never becomes part of the typed text.
    int row = FindUserRowFrom(caret < 0 ? 0 : caret + 1,
                              [](BCListItem* item) { return static_cast<BCContact*>(item)->HasUnreadEvents(); });
    if (row < 0) return -1;
    SetCurSel(row);
    return -2;
  }
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps to 0. A key within 500 ms of the
  // last adds to the text, a later one starts it anew.
  const bool extended = m_typeAhead.GetLength() > 0 && now - m_typeAheadTick <= kTypeAheadPause;
  const std::string typed = platform::EncodeUtf8(static_cast<char32_t>(key));
  if (extended) {
    m_typeAhead += typed.c_str();
  } else {
    m_typeAhead = typed.c_str();
  }
  m_typeAheadTick = now;
  // A longer text may still fit the current row, so the search includes it; a new text starts one
  // row further, so that the same letter typed slowly steps through the names.
  int row = SearchByName(caret < 0 ? 0 : (extended ? caret : caret + 1));
  const std::string& text = m_typeAhead.Str();
  // One key pressed quickly again, with no name starting so: "aa" falls back to "a" and goes to
  // the next match. The text is compared in steps of the typed character's byte length, since one
  // character may take several bytes.
  if (row < 0 && text.size() >= typed.size() * 2 && text.size() % typed.size() == 0) {
    bool repeated = true;
    for (size_t i = typed.size(); i < text.size(); i += typed.size()) repeated = repeated && text.compare(i, typed.size(), typed) == 0;
    if (repeated) {
      m_typeAhead = typed.c_str();
      row = SearchByName(caret + 1);
    }
  }
  if (row < 0) return -1;
  SetCurSel(row);
  return -2;
}

void BCUserListBox::OnTimer(UINT_PTR id) {
  if (id != kBlinkTimerId) {
    Default();
    return;
  }
  if (!m_entries.GetCount()) return;
  RECT client{};
  GetClientRect(&client);
  // Only a strip 17 wide at the left is repainted, over the list's full height and without
  // erasing.
  client.right = client.left + kBlinkStrip;
  ::InvalidateRect(m_hWnd, &client, FALSE);
}

void BCUserListBox::OnSize(UINT, int, int) {
  Default();
  PlaceRenameEdit();
}

HBRUSH BCUserListBox::CtlColor(CDC* dc, UINT) {
  dc->SetBkColor(g_CurrentOwner ? g_CurrentOwner->GetContactListColor() : GetSysColor(COLOR_BTNFACE));
  CBrush* brush = GetSharedBrush();
  return brush ? static_cast<HBRUSH>(*brush) : nullptr;
}
