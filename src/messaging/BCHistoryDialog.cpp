/*
 * Shows events in tabbed lists: a contact's incoming and outgoing events and his message log, or
 * the owner's system, pager, postrune, outbox and reminder events. The rows hold pointers to
 * records kept elsewhere, so the deleting methods take the rows out before they have the records
 * deleted. The viewer, reminder, find and fetch dialogs run modally on the stack of this window's
 * methods; m_viewer, m_eventViewer and m_find point to them only meanwhile. A close therefore goes
 * to the open dialog first and is posted again to this window once that dialog has returned.
 */
#include "messaging/BCHistoryDialog.h"

#include <cstring>

#include "core/BCContactList.h"
#include "core/BCOutbox.h"
#include "core/BCResults.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCReminder.h"
#include "data/BCSeams.h"
#include "data/BCUtil.h"
#include "messaging/BCEventViewerDialog.h"
#include "messaging/BCHistoryMessages.h"
#include "messaging/BCReminderDialogs.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/ctl/WinListView.h"
#include "platform/shell/ShellOpen.h"
#include "platform/shell/WinShell.h"
#include "platform/system/WinClipboard.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCFetchUserDialog.h"

namespace {

constexpr int kHistoryIcon = 19;
constexpr DWORD kHistoryHelp = 110;
constexpr DWORD kPagerHelp = 501;
constexpr DWORD kMailHelp = 502;
constexpr int kListInsetX = 3;
constexpr int kListInsetY = 5;
constexpr int kMinimumHeight = 150;
// The event kind a reminder shown from the history carries.
constexpr int kReminderShownKind = 20;
constexpr char kCaptionPrefix[] = "History Events Of : ";

// MeasureLayout stores one entry of m_bottom for each id here, by the same index, so m_bottom must
// have room for as many entries.
const int kBottomIds[] = {IDC_HISTORY_EXPORT, IDC_HISTORY_DELETE_ALL, IDC_HISTORY_FIND, IDCANCEL,
                          IDOK,               IDC_HISTORY_NEWEST_FIRST, IDC_HISTORY_SEND_NOW};
// These controls all lie in the same place inside the tab control; ShowTab shows one of them and
// hides the rest.
const int kListIds[] = {IDC_HISTORY_FIRST, IDC_HISTORY_SECOND, IDC_HISTORY_THIRD, IDC_HISTORY_OUTBOX,
                        IDC_HISTORY_REMINDERS, IDC_HISTORY_LOG};

RECT ChildRect(HWND parent, int id) {
  RECT r{};
  HWND child = ::GetDlgItem(parent, id);
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool IsSendLater(const BCEventRecord* event) {
  return event->m_direction == EVENT_DIR_SEND_LATER_SERVER || event->m_direction == EVENT_DIR_SEND_LATER_DIRECT;
}

int SendLaterCount() { return g_SendLaterEvents ? g_SendLaterEvents->GetCount() : 0; }

// A reminder leaves the pending list and the owner's store.
void DropReminder(BCReminder* reminder) {
  // The pointer is compared before it is used, so a reminder that is not pending is left alone.
  // The store gets to see it before it is deleted, and the loop ends at once because RemoveAt
  // shifts the indexes.
  for (int i = 0; i < g_Reminders.GetCount(); ++i)
    if (g_Reminders.GetReminder(i) == reminder) {
      g_ReminderStore.Remove(reminder, -1, 1);
      g_Reminders.RemoveAt(i);
      delete reminder;
      return;
    }
}

// The text after the sender's basic-info fields, never past its end.
std::string TextAfterBasicInfo(const char* text) {
  if (!text) return "";
  const std::size_t length = std::strlen(text);
  const int info = BasicInfoLength(text);
  // The extra 1 skips the character after the fields: a length of 5 starts the text at index 6. A
  // negative length means no fields were found and keeps the whole text, and a start at or past
  // the end gives an empty one.
  const std::size_t start = info < 0 ? 0 : static_cast<std::size_t>(info) + 1;
  return start >= length ? std::string() : std::string(text + start);
}

void CopyToClipboard(HWND owner, const std::string& text) {
  // An empty text returns before EmptyClipboard, so what the user copied earlier stays.
  if (text.empty() || !OpenClipboard(owner)) return;
  EmptyClipboard();
  // The clipboard wants movable memory, and CF_TEXT must end with a zero, hence the extra byte.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (memory) {
    if (auto* bytes = static_cast<char*>(GlobalLock(memory))) {
      std::memcpy(bytes, text.c_str(), text.size() + 1);
      GlobalUnlock(memory);
      // Once this succeeds the system owns the memory, so it is not freed here.
      SetClipboardData(CF_TEXT, memory);
    }
  }
  CloseClipboard();
}

}  // namespace

BEGIN_MESSAGE_MAP(BCHistoryDialog, BCDialog)
  ON_WM_HELPINFO()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
  ON_MESSAGE(WM_MEASUREITEM, OnMeasureItem)
  ON_NOTIFY(TCN_SELCHANGE, IDC_HISTORY_TABS, OnTabChanged)
  ON_NOTIFY(NM_DBLCLK, IDC_HISTORY_FIRST, OnListDoubleClick)
  ON_NOTIFY(NM_DBLCLK, IDC_HISTORY_SECOND, OnListDoubleClick)
  ON_NOTIFY(NM_DBLCLK, IDC_HISTORY_THIRD, OnListDoubleClick)
  ON_NOTIFY(NM_DBLCLK, IDC_HISTORY_OUTBOX, OnListDoubleClick)
  ON_NOTIFY(NM_DBLCLK, IDC_HISTORY_REMINDERS, OnReminderDoubleClick)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_HISTORY_FIRST, OnListItemChanged)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_HISTORY_SECOND, OnListItemChanged)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_HISTORY_THIRD, OnListItemChanged)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_HISTORY_OUTBOX, OnListItemChanged)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_HISTORY_REMINDERS, OnListItemChanged)
  ON_CONTROL(LBN_DBLCLK, IDC_HISTORY_LOG, OnLogDoubleClick)
  ON_CONTROL(LBN_SELCHANGE, IDC_HISTORY_LOG, OnLogSelChange)
  ON_MESSAGE(WM_HISTORY_HAS_NEXT, OnHasNext)
  ON_MESSAGE(WM_HISTORY_HAS_PREV, OnHasPrevious)
  ON_MESSAGE(WM_HISTORY_SHOW_NEXT, OnShowNext)
  ON_MESSAGE(WM_HISTORY_SHOW_PREV, OnShowPrevious)
  ON_MESSAGE(WM_HISTORY_FIND, OnFindRequest)
  ON_MESSAGE(WM_HISTORY_LOG_SELECTED, OnLogSelected)
  ON_MESSAGE(WM_PRESS_DELETE, OnPressDelete)
  ON_COMMAND(IDC_HISTORY_DELETE_ALL, OnDeleteAll)
  ON_COMMAND(IDC_HISTORY_EXPORT, OnExport)
  ON_COMMAND(IDC_HISTORY_FIND, OnFind)
  ON_COMMAND(IDC_HISTORY_NEWEST_FIRST, OnNewestFirst)
  ON_COMMAND(IDC_HISTORY_SEND_NOW, OnSendNow)
  ON_COMMAND(ID_REPLY, OnReply)
  ON_COMMAND(ID_REPLY_TO_ALL, OnForward)
  ON_COMMAND(ID_COPY, OnCopy)
  ON_COMMAND(ID_VIEW_URL, OnViewUrl)
  ON_COMMAND(ID_ADD_TO_BOOKMARK, OnAddToBookmark)
  ON_COMMAND(ID_SHOW_SAVED_DIRECTORY, OnShowSavedDirectory)
  ON_COMMAND(ID_ADD_TO_CONTACT_LIST, OnAddToContactList)
  ON_COMMAND(ID_ROW_ADD_TO_ADDRESS_BOOK, OnAddToAddressBook)
  ON_COMMAND(ID_REMIND_NOW, OnRemindNow)
END_MESSAGE_MAP()

BCHistoryDialog::BCHistoryDialog(int mode, BCContact* record, int initialTab, int shownTab)
    : BCDialog(record, IDD_HISTORY, GetSharedIcon(kHistoryIcon), "History", kHistoryHelp),
      m_mode(mode ? HISTORY_CONTACT_MODE : HISTORY_SYSTEM_MODE),
      m_initialTab(initialTab),
      m_shownTab(shownTab) {}

BCHistoryDialog::~BCHistoryDialog() = default;

// ---- opening and the tabs -----------------------------------------------------------

BOOL BCHistoryDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  const BCOwner* owner = g_CurrentOwner;
  m_newestFirst = owner && owner->m_historyLastFirst ? 1 : 0;
  CheckDlgButton(IDC_HISTORY_NEWEST_FIRST, m_newestFirst ? BST_CHECKED : BST_UNCHECKED);
  m_tabs.SubclassDlgItem(IDC_HISTORY_TABS, this);
  m_tabs.ShowWindow(SW_SHOW);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_HISTORY_FIND), m_mode == HISTORY_CONTACT_MODE ? SW_SHOW : SW_HIDE);
  const bool contact = m_mode == HISTORY_CONTACT_MODE;
  m_tabs.InsertItem(0, contact ? "Incoming" : "System");
  m_tabs.InsertItem(1, contact ? "Outgoing" : "Farlink");
  m_tabs.InsertItem(2, contact ? "MessageDialog" : "Postrune");
  struct ListRow {
    BCEventListCtrl* list;
    int id, mode, filter;
  };
  const ListRow first[] = {
      {&m_first, IDC_HISTORY_FIRST, contact ? EVENT_LIST_BY_DIRECTION : EVENT_LIST_BY_TYPE, EVENT_FILTER_ALL},
      {&m_second, IDC_HISTORY_SECOND, contact ? EVENT_LIST_BY_DIRECTION : EVENT_LIST_BY_TYPE,
       contact ? EVENT_FILTER_SENT : EVT_PAGER_MESSAGE}};
  const ListRow system[] = {{&m_reminders, IDC_HISTORY_REMINDERS, EVENT_LIST_BY_TYPE, EVENT_FILTER_REMINDERS},
                            {&m_outbox, IDC_HISTORY_OUTBOX, EVENT_LIST_OUTBOX, 0},
                            {&m_third, IDC_HISTORY_THIRD, EVENT_LIST_BY_TYPE, EVT_POSTRUNE_MESSAGE}};
  // Each list is attached to its control first, since placing it, making its columns and filling
  // it all need the window.
  auto setUp = [this](const ListRow& row) {
    row.list->SubclassDlgItem(row.id, this);
    PlaceList(*row.list);
    row.list->SetupColumns(row.mode, row.filter);
    row.list->Fill(m_context, m_newestFirst);
  };
  for (const ListRow& row : first) setUp(row);
  if (contact) {
    m_log.SubclassDlgItem(IDC_HISTORY_LOG, this);
    PlaceList(m_log);
    std::string caption = kCaptionPrefix;
    caption += m_context ? m_context->GetDisplayName() : "";
    SetWindowText(caption.c_str());
    m_log.Fill(m_context, m_newestFirst);
  } else {
    // Both go in at the same index, so the second insert pushes the first to the right: the tabs
    // end with OutBox and then Reminder.
    m_tabs.InsertItem(HISTORY_TAB_OUTBOX, "Reminder");
    m_tabs.InsertItem(HISTORY_TAB_OUTBOX, "OutBox");
    for (const ListRow& row : system) setUp(row);
  }
  // The margins are measured from the lists as they were just placed, so this cannot run earlier;
  // until it has run, OnSize leaves the controls alone.
  MeasureLayout();
  ChooseInitialRow();
  ShowTab();
  // A negative tab keeps what ChooseInitialRow selected; any other wins over it.
  if (m_shownTab >= 0) SelectTab(m_shownTab);
  return TRUE;
}

void BCHistoryDialog::PlaceList(CWnd& list) {
  RECT area = ChildRect(m_hWnd, IDC_HISTORY_TABS);
  // AdjustRect turns the tab control's rectangle into the area below its tabs, which is why the
  // first tabs are inserted before a list is placed. An area of 400 by 300 gives a list of 394 by
  // 290.
  m_tabs.AdjustRect(FALSE, &area);
  list.MoveWindow(area.left + kListInsetX, area.top + kListInsetY, area.right - area.left - 2 * kListInsetX,
                  area.bottom - area.top - 2 * kListInsetY);
}

void BCHistoryDialog::MeasureLayout() {
  RECT client{};
  GetClientRect(&client);
  auto margins = [&](int id) {
    const RECT r = ChildRect(m_hWnd, id);
    return Margins{r.left, r.top, client.right - r.right, client.bottom - r.bottom};
  };
  // One set of margins serves all lists, because PlaceList gave them the same rectangle.
  m_listMargins = margins(IDC_HISTORY_FIRST);
  m_tabMargins = margins(IDC_HISTORY_TABS);
  for (std::size_t i = 0; i < std::size(kBottomIds); ++i) {
    const RECT r = ChildRect(m_hWnd, kBottomIds[i]);
    // A bottom control keeps its size and its distance from the lower edge: with a client height
    // of 400 and its top at 370 it stores 30, and at a height of 500 OnSize puts it at 470.
    m_bottom[i] = {kBottomIds[i], r.left, client.bottom - r.top, r.right - r.left, r.bottom - r.top};
  }
  GetWindowRect(&m_startRect);
  m_measured = true;
}

void BCHistoryDialog::ChooseInitialRow() {
  if (m_mode == HISTORY_SYSTEM_MODE) {
    // The owner's window accepts its first three tabs as a start and selects the newest row, which
    // is row 0 or the last one depending on the order.
    if (m_initialTab < HISTORY_TAB_FIRST || m_initialTab > HISTORY_TAB_THIRD) return;
    m_tabs.SetCurSel(m_initialTab);
    BCEventListCtrl* list = ListOfTab(m_initialTab);
    if (list && list->GetItemCount() > 0) list->SetCurrentItem(m_newestFirst ? 0 : list->GetItemCount() - 1);
    return;
  }
  // A contact's window opens on its message log or on the tab control's own first choice; other
  // starting tabs are ignored.
  if (m_initialTab != HISTORY_TAB_THIRD) return;
  m_tabs.SetCurSel(HISTORY_TAB_THIRD);
  if (m_log.GetCount() > 0) {
    const int newest = m_newestFirst ? 0 : m_log.GetCount() - 1;
    m_log.SetCurrent(newest);
    m_log.SetTopIndex(newest);
  }
}

int BCHistoryDialog::GetCurrentTab() const { return m_tabs.m_hWnd ? m_tabs.GetCurSel() : 0; }

BCEventListCtrl* BCHistoryDialog::ListOfTab(int tab) {
  switch (tab) {
    case HISTORY_TAB_FIRST: return &m_first;
    case HISTORY_TAB_SECOND: return &m_second;
    // A contact's third tab is the log, a list box and not a BCEventListCtrl, so callers test
    // IsLogTab before they ask for a list. The two tabs after it exist only in the owner's window.
    case HISTORY_TAB_THIRD: return m_mode == HISTORY_CONTACT_MODE ? nullptr : &m_third;
    case HISTORY_TAB_OUTBOX: return m_mode == HISTORY_CONTACT_MODE ? nullptr : &m_outbox;
    case HISTORY_TAB_REMINDERS: return m_mode == HISTORY_CONTACT_MODE ? nullptr : &m_reminders;
    default: return nullptr;
  }
}

void BCHistoryDialog::SelectTab(int tab) {
  // The count depends on the mode, three tabs for a contact and five for the owner, so a tab the
  // window lacks is ignored.
  if (tab < 0 || tab >= m_tabs.GetItemCount()) return;
  m_tabs.SetCurSel(tab);
  ShowTab();
}

int BCHistoryDialog::RowCount(int tab) {
  if (IsLogTab(tab)) return m_log.GetCount();
  BCEventListCtrl* list = ListOfTab(tab);
  // A list without a window belongs to the other mode and counts as empty.
  return list && list->m_hWnd ? list->GetItemCount() : 0;
}

bool BCHistoryDialog::HasSelection(int tab) {
  if (IsLogTab(tab)) return m_log.GetSelCount() > 0;
  BCEventListCtrl* list = ListOfTab(tab);
  return list && list->m_hWnd && list->GetNextItem(-1, LVNI_SELECTED) >= 0;
}

void BCHistoryDialog::Enable(int id, bool enable) { ::EnableWindow(::GetDlgItem(m_hWnd, id), enable ? TRUE : FALSE); }

void BCHistoryDialog::EnableByRows(int tab) {
  // The buttons are shared by all tabs, so a change on a tab that is not showing must not touch
  // them.
  if (tab != GetCurrentTab()) return;
  const bool rows = RowCount(tab) > 0;
  Enable(IDC_HISTORY_DELETE_ALL, rows);
  Enable(IDC_HISTORY_EXPORT, rows);
  // IDCANCEL is the Delete button, which needs a selected row and not just any row.
  Enable(IDCANCEL, HasSelection(tab));
  Enable(IDC_HISTORY_FIND, IsLogTab(tab) && rows);
  if (tab == HISTORY_TAB_OUTBOX && m_mode == HISTORY_SYSTEM_MODE) Enable(IDC_HISTORY_SEND_NOW, rows);
}

void BCHistoryDialog::ShowTab() {
  const int tab = GetCurrentTab();
  // A tab without an attached list gives 0, which matches none of the ids and hides them all.
  const int shown = IsLogTab(tab) ? IDC_HISTORY_LOG : (ListOfTab(tab) && ListOfTab(tab)->m_hWnd ? ::GetDlgCtrlID(ListOfTab(tab)->m_hWnd) : 0);
  for (int id : kListIds) ::ShowWindow(::GetDlgItem(m_hWnd, id), id == shown ? SW_SHOW : SW_HIDE);
  const bool outbox = m_mode == HISTORY_SYSTEM_MODE && tab == HISTORY_TAB_OUTBOX;
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_HISTORY_SEND_NOW), outbox ? SW_SHOW : SW_HIDE);
  EnableByRows(tab);
}

void BCHistoryDialog::OnTabChanged(NMHDR*, LRESULT* result) {
  ShowTab();
  *result = 0;
}

// ---- events coming and going ------------------------------------------------------

void BCHistoryDialog::TellViewer(int tab) {
  // The viewer steps through the rows of the current tab, so a new row elsewhere changes nothing
  // for it.
  if (tab != GetCurrentTab()) return;
  EnableByRows(tab);
  if (m_eventViewer) m_eventViewer->PostMessage(WM_EVENT_QUEUED);
}

void BCHistoryDialog::OnEventAdded(BCEventRecord* event) {
  if (!event || !m_hWnd) return;
  if (m_mode == HISTORY_CONTACT_MODE) {
    // A contact's event goes to the list of its direction, and a message also gets a row in the
    // log. Deleting has to undo both, as RemoveFromLists does.
    const bool sent = event->m_direction == EVENT_DIR_SENT;
    (sent ? m_second : m_first).AddEvent(event);
    TellViewer(sent ? HISTORY_TAB_SECOND : HISTORY_TAB_FIRST);
    if (event->m_kind == EVT_MESSAGE) {
      m_log.AddEvent(event);
      TellViewer(HISTORY_TAB_THIRD);
    }
    return;
  }
  // The direction is tested before the kind, so a pager message still waiting to be sent lands in
  // the outbox and not on the pager tab.
  if (IsSendLater(event)) {
    m_outbox.AddEvent(event);
    TellViewer(HISTORY_TAB_OUTBOX);
  } else if (event->m_kind == EVT_PAGER_MESSAGE) {
    m_second.AddEvent(event);
    TellViewer(HISTORY_TAB_SECOND);
  } else if (event->m_kind == EVT_POSTRUNE_MESSAGE) {
    m_third.AddEvent(event);
    TellViewer(HISTORY_TAB_THIRD);
  } else {
    m_first.AddEvent(event);
    TellViewer(HISTORY_TAB_FIRST);
  }
}

void BCHistoryDialog::CloseViewerOn(const BCEventRecord* event) {
  // The close is sent and not posted, so the viewer has dealt with it before the caller goes on to
  // remove the event it shows.
  if (m_eventViewer && m_eventViewer->GetEvent() == event) m_eventViewer->SendMessage(WM_CLOSE_DIALOG);
}

// An event left the outbox, or a reminder fired: whatever the tab, its row
// goes, and a window showing it closes.
void BCHistoryDialog::OnEventRemoved(BCEventRecord* event) {
  if (!event || !m_hWnd || m_mode == HISTORY_CONTACT_MODE) return;
  CloseViewerOn(event);
  m_outbox.RemoveEvent(event);
  // This looks up the shown row and must run before DropFiredReminders takes fired rows out of the
  // list.
  if (m_viewer && m_reminderShown && m_reminders.IsFiredReminder(m_reminderShown))
    m_viewer->SendMessage(WM_CLOSE_DIALOG);
  // FindRow only compares the pointer with the rows that are left; when its row has gone, the
  // pointer is cleared so that nothing uses it again.
  if (m_reminders.DropFiredReminders() > 0 && m_reminderShown && m_reminders.FindRow(m_reminderShown) < 0)
    m_reminderShown = nullptr;
  EnableByRows(GetCurrentTab());
}

int BCHistoryDialog::CanClose() {
  // While a dialog opened from here is running, its DoModal is still on the stack of one of this
  // window's methods, so this window must not go first. The answer 0 delays the close, and
  // AfterSubDialog or OnFind posts it again when m_closing is set.
  CDialog* open = m_viewer ? m_viewer : m_find;
  if (!open) return 1;
  open->SendMessage(WM_CLOSE_DIALOG);
  if (m_find && open != m_find) m_find->SendMessage(WM_CLOSE_DIALOG);
  return 0;
}

void BCHistoryDialog::SetContext(BCContact* record) {
  BCDialog::SetContext(record);
  // An open dialog holds the contact record too and has to change to the new one together with
  // this window.
  if (m_viewer) SetWindowContext(m_viewer, record);
  if (m_find) SetWindowContext(m_find, record);
}

void BCHistoryDialog::AfterSubDialog() {
  if (m_closing) PostMessage(WM_CLOSE_DIALOG);
  else ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// ---- the viewer and its steps ------------------------------------------------------

void BCHistoryDialog::OpenViewer(BCEventRecord* event) {
  if (!event) return;
  BCEventViewerDialog viewer(m_mode, m_context, event, this);
  // m_viewer stands for whichever dialog has to close before this window; m_eventViewer is set
  // only for an event viewer, which also wants to hear of new events. Both point at a local object
  // and are cleared as soon as DoModal returns.
  m_viewer = &viewer;
  m_eventViewer = &viewer;
  viewer.DoModal();
  m_viewer = nullptr;
  m_eventViewer = nullptr;
  AfterSubDialog();
}

int BCHistoryDialog::CurrentRow(int tab) {
  if (IsLogTab(tab)) return m_log.GetCurrent();
  BCEventListCtrl* list = ListOfTab(tab);
  if (!list) return -1;
  // The row last stepped to goes before the selection; without either the result is -1.
  return list->GetCurrentItem() != -1 ? list->GetCurrentItem() : list->GetNextItem(-1, LVNI_SELECTED);
}

BCEventRecord* BCHistoryDialog::StepTo(int tab, int row) {
  if (IsLogTab(tab)) {
    // The list moves along with the viewer, so the next step starts from this row and the user
    // sees where he is.
    m_log.SetCurrent(row);
    m_log.SetTopIndex(row);
    return reinterpret_cast<BCEventRecord*>(m_log.GetItemData(row));
  }
  BCEventListCtrl* list = ListOfTab(tab);
  if (!list) return nullptr;
  list->SetCurrentItem(row);
  list->EnsureVisible(row, FALSE);
  return list->EventAt(row);
}

BCEventRecord* BCHistoryDialog::ShowNext() {
  const int tab = GetCurrentTab();
  // With no current row this is 0, so the first step shows the first row. With 5 rows and row 4
  // current, next is 5 and there is nothing more to show.
  const int next = CurrentRow(tab) + 1;
  if (next >= RowCount(tab)) return nullptr;
  return StepTo(tab, next);
}

BCEventRecord* BCHistoryDialog::ShowPrevious() {
  const int tab = GetCurrentTab();
  const int current = CurrentRow(tab);
  // Both the first row and the -1 for no current row have nothing before them.
  if (current <= 0) return nullptr;
  return StepTo(tab, current - 1);
}

int BCHistoryDialog::HasNext() {
  const int tab = GetCurrentTab();
  // The same sum as in ShowNext, so the viewer's button is on exactly when a step would find a
  // row.
  return CurrentRow(tab) + 1 < RowCount(tab) ? 1 : 0;
}

int BCHistoryDialog::HasPrevious() { return CurrentRow(GetCurrentTab()) > 0 ? 1 : 0; }

LRESULT BCHistoryDialog::OnHasNext(WPARAM, LPARAM) { return HasNext(); }
LRESULT BCHistoryDialog::OnHasPrevious(WPARAM, LPARAM) { return HasPrevious(); }
// The record's pointer travels back as the message's result, and 0 tells the viewer that there is
// no further row.
LRESULT BCHistoryDialog::OnShowNext(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(ShowNext()); }
LRESULT BCHistoryDialog::OnShowPrevious(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(ShowPrevious()); }

void BCHistoryDialog::OnListDoubleClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  // The permanent map holds only windows attached to an object of the program, so the cast can
  // find the list; a temporary wrapper would not have the list's type.
  auto* list = dynamic_cast<BCEventListCtrl*>(CWnd::FromHandlePermanent(header->hwndFrom));
  if (!list) return;
  OpenViewer(list->GetSelectedEvent());
  // The window may have been destroyed by the time the modal viewer returns, so its handle is
  // tested before the button is touched.
  if (m_hWnd) Enable(IDCANCEL, HasSelection(GetCurrentTab()));
}

void BCHistoryDialog::OnReminderDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  OnEditReminder();
}

void BCHistoryDialog::OnListItemChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  Enable(IDCANCEL, HasSelection(GetCurrentTab()));
}

void BCHistoryDialog::OnLogDoubleClick() {
  OpenViewer(m_log.GetSelectedEvent());
  if (m_hWnd) Enable(IDCANCEL, HasSelection(GetCurrentTab()));
}

void BCHistoryDialog::OnLogSelChange() { Enable(IDCANCEL, m_log.GetSelCount() > 0); }

LRESULT BCHistoryDialog::OnLogSelected(WPARAM, LPARAM) {
  Enable(IDCANCEL, m_log.GetSelCount() > 0);
  return 0;
}

LRESULT BCHistoryDialog::OnPressDelete(WPARAM, LPARAM) {
  HWND button = ::GetDlgItem(m_hWnd, IDCANCEL);
  // A disabled Delete button means that nothing is selected, so the request is dropped.
  if (!::IsWindowEnabled(button)) return 0;
  ::SetFocus(button);
  // This takes the same way as a click: the command reaches OnCancel, which goes on to
  // OnDeleteSelected with its question.
  SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return 0;
}

LRESULT BCHistoryDialog::OnFindRequest(WPARAM, LPARAM lParam) {
  const auto* request = reinterpret_cast<const BCFindRequest*>(lParam);
  // Only a contact's window has a filled log to search; otherwise the answer is -1.
  if (!request || m_mode != HISTORY_CONTACT_MODE) return -1;
  return m_log.Find(request->pattern, request->matchCase, request->down);
}

// ---- deleting ---------------------------------------------------------------------

bool BCHistoryDialog::AskYesNo(UINT textId, UINT captionId, const char* name) {
  std::string text = static_cast<const char*>(ResourceText(textId));
  // The text is treated as a format only when a name is given; without one it is shown as it
  // stands.
  if (name) {
    char formatted[1024];
    text = FormatTextCut(formatted, sizeof formatted, text.c_str(), name);
  }
  const std::string caption = static_cast<const char*>(ResourceText(captionId));
  return ::MessageBox(m_hWnd, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The dialog is not ended here: the posted WM_CLOSE makes this button take the same way as the
// window's own close.
void BCHistoryDialog::OnOK() { PostMessage(WM_CLOSE); }

// The Delete button has Escape's command id: with Escape down it does
// nothing, so that Escape neither deletes nor closes the window.
void BCHistoryDialog::OnCancel() {
  // The result is negative while the key is held down, because its highest bit is set then.
  if (GetAsyncKeyState(VK_ESCAPE) < 0) return;
  OnDeleteSelected();
}

// Escape is taken before the dialog's keys make it the Delete button's
// command, so that it never asks to delete, whatever the key state says
// when the command arrives.
BOOL BCHistoryDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
  return BCDialog::PreTranslateMessage(msg);
}

void BCHistoryDialog::OnDeleteSelected() {
  const int tab = GetCurrentTab();
  int deleted = 0;
  // There are separate ways because the log is a list box and the outbox events are not among the
  // contact's stored events; reminders are told apart in DeleteSelectedRows.
  if (IsLogTab(tab)) deleted = DeleteSelectedLogRows();
  else if (m_mode == HISTORY_SYSTEM_MODE && tab == HISTORY_TAB_OUTBOX) deleted = DeleteSelectedOutboxRows();
  else if (BCEventListCtrl* list = ListOfTab(tab)) deleted = DeleteSelectedRows(*list);
  if (deleted > 0) CloseWhenEmpty();
}

void BCHistoryDialog::CloseWhenEmpty() {
  // Without a contact, or while he still has stored events, the window stays open. The owner's
  // window also stays while events wait in the outbox.
  if (!m_context || m_context->HasStoredEvents()) return;
  if (m_mode == HISTORY_SYSTEM_MODE && SendLaterCount() > 0) return;
  PostMessage(WM_CLOSE);
}

void BCHistoryDialog::RemoveFromLists(BCEventRecord* event) {
  // An event can have rows in several lists, as a message does, and they all must go before the
  // record is deleted. Lists of the other mode have no window and are passed over.
  for (BCEventListCtrl* list : {&m_first, &m_second, &m_third, &m_outbox})
    if (list->m_hWnd) list->RemoveEvent(event);
  if (m_log.m_hWnd)
    for (int row = m_log.FindEvent(event); row >= 0; row = m_log.FindEvent(event)) m_log.DeleteString(row);
}

void BCHistoryDialog::RemoveReminder(BCEventListCtrl& list, BCEventRecord* row) {
  BCReminder* reminder = list.ReminderOf(row);
  // Both questions are answered through the row, so they are asked before RemoveEvent takes it
  // away. A fired reminder is no longer pending, and only its row is removed.
  const bool pending = reminder && !list.IsFiredReminder(row);
  list.RemoveEvent(row);
  if (pending) DropReminder(reminder);
  if (m_reminderShown == row) m_reminderShown = nullptr;
  // The row's record is not among the contact's stored events, so it is deleted here, after the
  // last comparison with its pointer.
  delete row;
}

int BCHistoryDialog::DeleteSelectedRows(BCEventListCtrl& list) {
  if (list.GetNextItem(-1, LVNI_SELECTED) < 0) return 0;
  if (!AskYesNo(IDS_HISTORY_DELETE_SELECTED, IDS_HISTORY_DELETE_SEL_CAPTION)) return 0;
  // The events are collected before any row goes, because each removal shifts the rows and with
  // them the selection.
  BCPtrVector chosen;
  list.CollectSelected(&chosen);
  const int count = chosen.GetCount();
  if (&list == &m_reminders) {
    for (int i = 0; i < count; ++i) RemoveReminder(list, static_cast<BCEventRecord*>(chosen.GetAt(i)));
  } else {
    // The rows are removed while the records still exist; DeleteStoredEvents then gets all of them
    // in one call.
    for (int i = 0; i < count; ++i) RemoveFromLists(static_cast<BCEventRecord*>(chosen.GetAt(i)));
    if (m_context) m_context->DeleteStoredEvents(&chosen);
  }
  // The remembered row number would now stand for another event, or for none.
  list.ClearCurrentRow();
  Enable(IDCANCEL, false);
  EnableByRows(GetCurrentTab());
  return count;
}

int BCHistoryDialog::DeleteSelectedOutboxRows() {
  if (m_outbox.GetNextItem(-1, LVNI_SELECTED) < 0) return 0;
  if (!AskYesNo(IDS_HISTORY_DELETE_SELECTED, IDS_HISTORY_DELETE_SEL_CAPTION)) return 0;
  BCPtrVector chosen;
  m_outbox.CollectSelected(&chosen);
  const int count = chosen.GetCount();
  for (int i = 0; i < count; ++i) {
    auto* event = static_cast<BCEventRecord*>(chosen.GetAt(i));
    // A viewer showing this event is closed before the row and the record go.
    CloseViewerOn(event);
    m_outbox.RemoveEvent(event);
  }
  RemoveSendLaterEvents(&chosen);
  m_outbox.ClearCurrentRow();
  Enable(IDCANCEL, false);
  EnableByRows(GetCurrentTab());
  return count;
}

int BCHistoryDialog::DeleteSelectedLogRows() {
  if (m_log.GetSelCount() <= 0) return 0;
  if (!AskYesNo(IDS_HISTORY_DELETE_SELECTED, IDS_HISTORY_DELETE_SEL_CAPTION)) return 0;
  BCPtrVector chosen;
  m_log.CollectSelected(&chosen);
  // The chosen messages also have rows on the incoming or outgoing tab, so they are removed from
  // every list and not just from the log.
  for (int i = 0; i < chosen.GetCount(); ++i) RemoveFromLists(static_cast<BCEventRecord*>(chosen.GetAt(i)));
  if (m_context) m_context->DeleteStoredEvents(&chosen);
  m_log.SetCurrent(-1);
  Enable(IDCANCEL, false);
  EnableByRows(GetCurrentTab());
  return chosen.GetCount();
}

void BCHistoryDialog::OnDeleteAll() {
  // The tab is read before the question, so the deletion applies to the tab the user was asked
  // about.
  const int tab = GetCurrentTab();
  const bool asked = m_mode == HISTORY_CONTACT_MODE
                         ? AskYesNo(IDS_HISTORY_DELETE_ALL_OF, IDS_HISTORY_DELETE_CAPTION,
                                    m_context ? m_context->GetDisplayName() : "")
                         : AskYesNo(IDS_HISTORY_DELETE_SELECTED, IDS_HISTORY_DELETE_CAPTION);
  if (!asked) return;
  switch (tab) {
    case HISTORY_TAB_FIRST: DeleteAllOf(m_first, 0); break;
    // The second argument depends on the mode: for a contact 0 stands for the events that were not
    // sent and 1 for the sent ones, while the owner's window passes an event kind or the reminder
    // filter.
    case HISTORY_TAB_SECOND: DeleteAllOf(m_second, m_mode == HISTORY_CONTACT_MODE ? 1 : EVT_PAGER_MESSAGE); break;
    case HISTORY_TAB_THIRD:
      if (m_mode == HISTORY_CONTACT_MODE) DeleteAllMessages();
      else DeleteAllOf(m_third, EVT_POSTRUNE_MESSAGE);
      break;
    case HISTORY_TAB_OUTBOX: ClearOutbox(); break;
    case HISTORY_TAB_REMINDERS: DeleteAllOf(m_reminders, EVENT_FILTER_REMINDERS); break;
    default: return;
  }
  CloseWhenEmpty();
}

void BCHistoryDialog::DeleteAllOf(BCEventListCtrl& list, int which) {
  if (m_mode == HISTORY_CONTACT_MODE) {
    // The rows are visited from the last to the first, so that a deletion shifts only rows already
    // seen. This has to happen before RemoveStoredEvents, since the direction is read from the
    // records the rows point to.
    for (int row = m_log.GetCount() - 1; row >= 0; --row) {
      const auto* event = reinterpret_cast<const BCEventRecord*>(m_log.GetItemData(row));
      if (event && (event->m_direction == EVENT_DIR_SENT ? 1 : 0) == which) m_log.DeleteString(row);
    }
    list.Clear();
    if (m_context) m_context->RemoveStoredEvents(which);
  } else if (which == EVENT_FILTER_REMINDERS) {
    list.Clear();
    m_reminderShown = nullptr;
    // DropReminder removes the entry from g_Reminders, so counting down keeps the remaining
    // indexes valid.
    for (int i = g_Reminders.GetCount() - 1; i >= 0; --i) DropReminder(g_Reminders.GetReminder(i));
  } else {
    list.Clear();
    if (m_context) m_context->RemoveStoredEvents(which);
  }
  Enable(IDCANCEL, false);
  Enable(IDC_HISTORY_DELETE_ALL, false);
  Enable(IDC_HISTORY_EXPORT, false);
}

void BCHistoryDialog::DeleteAllMessages() {
  // Every row of the log is a message, so it is emptied at once; the loop then looks for the same
  // messages in the incoming and outgoing lists.
  m_log.ResetContent();
  BCPtrVector messages;
  if (m_context && m_context->m_storedEvents)
    for (int i = m_context->m_storedEvents->GetCount() - 1; i >= 0; --i) {
      auto* event = static_cast<BCEventRecord*>(m_context->m_storedEvents->GetAt(i));
      if (!event || event->m_kind != EVT_MESSAGE) continue;
      (event->m_direction == EVENT_DIR_SENT ? m_second : m_first).RemoveEvent(event);
      // Messages are only gathered here, as deleting them in the loop would change the array it
      // walks. Events of other kinds keep their rows.
      messages.Add(event);
    }
  if (m_context) m_context->DeleteStoredEvents(&messages);
  for (int id : {IDCANCEL, IDC_HISTORY_DELETE_ALL, IDC_HISTORY_FIND, IDC_HISTORY_EXPORT}) Enable(id, false);
}

void BCHistoryDialog::ClearOutbox() {
  // The viewer may be showing an event of another tab, so it closes only when its event is in the
  // outbox. FindRow needs the rows, hence the test before Clear.
  if (m_eventViewer && m_outbox.FindRow(m_eventViewer->GetEvent()) >= 0) m_eventViewer->SendMessage(WM_CLOSE_DIALOG);
  m_outbox.Clear();
  ClearSendLaterEvents();
  for (int id : {IDCANCEL, IDC_HISTORY_DELETE_ALL, IDC_HISTORY_EXPORT, IDC_HISTORY_SEND_NOW}) Enable(id, false);
}

// ---- the other buttons --------------------------------------------------------------

void BCHistoryDialog::OnNewestFirst() {
  m_newestFirst = IsDlgButtonChecked(IDC_HISTORY_NEWEST_FIRST) == BST_CHECKED ? 1 : 0;
  // The order is saved for the owner, and OnInitDialog starts the next history window with it.
  if (g_CurrentOwner) g_CurrentOwner->SaveHistoryLastFirst(m_newestFirst);
  m_first.SetNewestFirst(m_newestFirst);
  m_second.SetNewestFirst(m_newestFirst);
  // Only the lists of this mode were attached to controls, so only they are put in the new order.
  if (m_mode == HISTORY_CONTACT_MODE) {
    m_log.SetNewestFirst(m_newestFirst);
  } else {
    m_reminders.SetNewestFirst(m_newestFirst);
    m_outbox.SetNewestFirst(m_newestFirst);
    m_third.SetNewestFirst(m_newestFirst);
  }
}

void BCHistoryDialog::OnSendNow() {
  // Without a connection the events stay in the outbox and the user gets the error box instead.
  if (!IsConnected()) {
    ShowErrorBox(RESULT_NO_SESSION, m_hWnd);
    return;
  }
  FlushSendLaterEvents();
  // The handle is tested again because the window may be gone when the flush returns.
  if (m_hWnd) Enable(IDC_HISTORY_SEND_NOW, false);
}

void BCHistoryDialog::OnFind() {
  BCFindTextDialog find(m_context, WM_HISTORY_FIND, this);
  // While the dialog runs, each search comes back as WM_HISTORY_FIND and is answered by
  // OnFindRequest; m_find lets CanClose and SetContext reach the dialog.
  m_find = &find;
  find.DoModal();
  m_find = nullptr;
  if (m_closing) PostMessage(WM_CLOSE_DIALOG);
}

void BCHistoryDialog::OnEditReminder() {
  BCEventRecord* row = m_reminders.GetSelectedEvent();
  if (!row) return;
  BCAddReminderDialog shown(m_context, kReminderShownKind, row->m_text, row->m_time.GetSeconds(), this, 1);
  m_viewer = &shown;
  // With the row noted here, OnEventRemoved can close this dialog when the reminder fires while it
  // is open.
  m_reminderShown = row;
  shown.DoModal();
  m_viewer = nullptr;
  m_reminderShown = nullptr;
  AfterSubDialog();
  if (m_hWnd) Enable(IDCANCEL, HasSelection(GetCurrentTab()));
}

// ---- the event menu's commands ------------------------------------------------------

BCEventRecord* BCHistoryDialog::ListEvent() {
  BCEventListCtrl* list = ListOfTab(GetCurrentTab());
  // On a contact's log tab there is no list and the result is null, so the URL and folder commands
  // do nothing there.
  return list ? list->GetSelectedEvent() : nullptr;
}

BCEventRecord* BCHistoryDialog::TabEvent() {
  return IsLogTab(GetCurrentTab()) ? m_log.GetSelectedEvent() : ListEvent();
}

BCEventRecord* BCHistoryDialog::ReplyEvent() {
  const int tab = GetCurrentTab();
  if (IsLogTab(tab)) return m_log.GetSelectedEvent();
  if (tab == HISTORY_TAB_FIRST) return m_first.GetSelectedEvent();
  if (tab == HISTORY_TAB_SECOND) return m_second.GetSelectedEvent();
  // The owner's postrune, outbox and reminder tabs hold nothing to reply to.
  return nullptr;
}

void BCHistoryDialog::OnReply() {
  const BCEventRecord* event = ReplyEvent();
  if (event && event->m_kind == EVT_MESSAGE) OpenMessageSend(m_context);
}

void BCHistoryDialog::OnForward() {
  const BCEventRecord* event = ReplyEvent();
  if (event && event->m_kind == EVT_MESSAGE)
    OpenQuotedReply(m_context, event->m_text ? event->m_text : "", event->m_direction == EVENT_DIR_SENT ? 1 : 0);
}

void BCHistoryDialog::OnCopy() {
  const BCEventRecord* event = TabEvent();
  if (!event) return;
  std::string text;
  // Pager and postrune texts begin with the sender's basic info, which is cut off. Any other kind
  // leaves the text empty, and CopyToClipboard then keeps the clipboard as it is.
  if (event->m_kind == EVT_MESSAGE) text = event->m_text ? event->m_text : "";
  else if (event->m_kind == EVT_PAGER_MESSAGE || event->m_kind == EVT_POSTRUNE_MESSAGE)
    text = TextAfterBasicInfo(event->m_text);
  CopyToClipboard(m_hWnd, text);
}

void BCHistoryDialog::OnViewUrl() {
  const BCEventRecord* event = ListEvent();
  if (!event || event->m_kind != EVT_URL) return;
  // The address arrived with an event, so it is checked as coming from the network; an empty
  // result opens nothing.
  const std::string address = platform::CheckedAddress(UrlAddress(event->m_text), platform::AddressSource::Network);
  if (!address.empty()) OpenUrl(address.c_str());
}

void BCHistoryDialog::OnAddToBookmark() {
  const BCEventRecord* event = ListEvent();
  if (!event || event->m_kind != EVT_URL) return;
  // The description comes from the peer and becomes a file's name.
  char name[kUrlDescriptionLimit + 1];
  // The buffer holds 511 characters and the closing zero, the most that is used of a description.
  SanitizeFileName(UrlDescription(event->m_text).c_str(), name, sizeof name);
  const std::string address = platform::CheckedAddress(UrlAddress(event->m_text), platform::AddressSource::Network);
  if (!address.empty()) BookmarkUrl(m_context, name, address.c_str());
  ShowAddBookmarkNote();
}

void BCHistoryDialog::OnShowSavedDirectory() {
  // The cast gives null both for no selection and for an event that is no file request; without a
  // folder noted in the request there is nothing to open.
  auto* request = dynamic_cast<BCFileRequestEvent*>(ListEvent());
  if (!request || request->m_kind != EVT_FILE_REQUEST || !request->m_saveFolder || !*request->m_saveFolder) return;
  ShellExecute(m_hWnd, "open", request->m_saveFolder, nullptr, nullptr, SW_SHOWNORMAL);
}

BCContact* BCHistoryDialog::TemporaryUserOfSelection() {
  const BCEventRecord* event = m_first.GetSelectedEvent();
  if (!event) return nullptr;
  // The record is made anew from the number and basic info in the event, and the caller has to
  // delete it unless a list has taken it.
  auto* user = new BCContact(KIND_FOUND, event->m_number);
  user->ParseBasicInfo(event->m_text);
  return user;
}

void BCHistoryDialog::OnAddToContactList() {
  BCContact* user = TemporaryUserOfSelection();
  if (!user) return;
  CWnd* slot = nullptr;
  // A number already in the address book is added straight away; for an unknown one the details
  // are fetched first.
  if (FindAddressBookContact(user->m_number)) {
    AddUserFromSearch(user, m_hWnd, &slot, 0);
  } else {
    user->SetAuthorization(AUTH_NOT_GIVEN);
    BCFetchUserDialog fetch(user, WK_USER_INFO_FETCH, this);
    // The fetch dialog counts as the open dialog, so a close of this window reaches it. If that
    // happened, the user is not added even when the answer is IDOK.
    m_viewer = &fetch;
    const INT_PTR answer = fetch.DoModal();
    m_viewer = nullptr;
    if (answer == IDOK && !m_closing) AddUserFromSearch(user, m_hWnd, &slot, 0);
  }
  // The contact list keeps a copy of its own.
  if (!IsContactListed(user) && FindAnyUser(user->m_number) != user) delete user;
  if (m_closing) PostMessage(WM_CLOSE_DIALOG);
}

void BCHistoryDialog::OnAddToAddressBook() {
  BCContact* user = TemporaryUserOfSelection();
  if (!user) return;
  user->SetAuthorization(AUTH_NOT_GIVEN);
  CWnd* slot = nullptr;
  RemoveUserWithNotice(user, m_hWnd, &slot);
  // The record is deleted only if no list holds this very object. The pointers are compared
  // because another record with the same number may be known.
  if (!IsContactListed(user) && FindAnyUser(user->m_number) != user) delete user;
  if (m_closing) PostMessage(WM_CLOSE_DIALOG);
}

// The row's own reminder, never another due in the same second.
void BCHistoryDialog::OnRemindNow() {
  BCEventRecord* row = m_reminders.GetSelectedEvent();
  if (!row) return;
  BCReminder* reminder = m_reminders.ReminderOf(row);
  // The reminder is looked up while the row is still in the list, as the row is deleted below.
  const bool pending = reminder && !m_reminders.IsFiredReminder(row);
  m_reminders.RemoveEvent(row);
  if (m_reminderShown == row) m_reminderShown = nullptr;
  delete row;
  // The reminder is not shown from here: it becomes due now and stays in the pending list. A
  // reminder that has already fired only loses its row.
  if (pending) reminder->m_due.SetNow();
  EnableByRows(GetCurrentTab());
}

// ---- help and layout ----

// The owner's history has a topic per tab; the reminder tab keeps the one
// last used.
BOOL BCHistoryDialog::OnHelpInfo(HELPINFO* info) {
  const bool menuItem = info && info->iContextType == HELPINFO_MENUITEM;
  // Help for a menu item, and any help in a contact's window, is left to the base class.
  if (m_mode == HISTORY_CONTACT_MODE || menuItem) return BCDialog::OnHelpInfo(info);
  switch (GetCurrentTab()) {
    case HISTORY_TAB_SECOND: m_lastHelp = kPagerHelp; break;
    case HISTORY_TAB_THIRD: m_lastHelp = kMailHelp; break;
    case HISTORY_TAB_REMINDERS: break;
    default: m_lastHelp = kHistoryHelp; break;
  }
  ShowHelpTopic(m_hWnd, m_lastHelp);
  return TRUE;
}

// ---- layout -----------------------------------------------------------------------

void BCHistoryDialog::OnSize(UINT type, int cx, int cy) {
  Default();
  // Before the layout is measured there are no margins to apply, and a minimized window reports a
  // size of 0, which would give the controls negative sizes.
  if (!m_measured || type == SIZE_MINIMIZED) return;
  // The hidden lists are moved too, so they already fit when their tab is chosen.
  for (int id : kListIds) {
    HWND list = ::GetDlgItem(m_hWnd, id);
    ::MoveWindow(list, m_listMargins.left, m_listMargins.top, cx - m_listMargins.left - m_listMargins.right,
                 cy - m_listMargins.top - m_listMargins.bottom, FALSE);
  }
  ::MoveWindow(::GetDlgItem(m_hWnd, IDC_HISTORY_TABS), m_tabMargins.left, m_tabMargins.top,
               cx - m_tabMargins.left - m_tabMargins.right, cy - m_tabMargins.top - m_tabMargins.bottom, FALSE);
  // None of the moves repaints by itself; the one RedrawWindow at the end draws everything in its
  // new place.
  for (const BottomControl& control : m_bottom)
    ::MoveWindow(::GetDlgItem(m_hWnd, control.id), control.left, cy - control.fromBottom, control.width,
                 control.height, FALSE);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT BCHistoryDialog::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  const LRESULT answer = Default();
  // Windows sends this message already while the window is being created, before there is a start
  // size.
  if (!m_measured || !info) return answer;
  const int width = m_startRect.right - m_startRect.left;
  // Equal smallest and largest widths keep the window at its starting width, so only its height
  // can be changed.
  info->ptMinTrackSize.x = info->ptMaxTrackSize.x = width;
  info->ptMinTrackSize.y = kMinimumHeight;
  return 0;
}

LRESULT BCHistoryDialog::OnMeasureItem(WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
  if (!item) return FALSE;
  // For this message wParam is the control's id, from which the list is found whose text sets the
  // row height.
  if (item->CtlType == ODT_LISTVIEW) {
    MeasureTextItemHeight(CWnd::FromHandle(::GetDlgItem(m_hWnd, static_cast<int>(wParam))), item);
    return TRUE;
  }
  // The message can arrive while the dialog's controls are being created, before m_log is
  // attached; it is then left to the default handling.
  if (static_cast<int>(wParam) == IDC_HISTORY_LOG && m_log.m_hWnd) {
    m_log.MeasureItem(item);
    return TRUE;
  }
  return Default();
}

// The lists' headers tell of changed widths; with full-window dragging
// also while a divider moves.
BOOL BCHistoryDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    BOOL full = FALSE;
    // Tracking counts only when the system drags full windows; otherwise the list waits for the
    // end of the drag.
    const bool tracking = header->code == HDN_TRACK && SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &full, 0) && full;
    if (header->code == HDN_ENDTRACK || header->code == HDN_DIVIDERDBLCLICK || tracking) {
      // The header is a child of its list, so comparing its parent makes sure the notice concerns
      // the list now showing. The message goes on to the base class in any case.
      if (BCEventListCtrl* list = ListOfTab(GetCurrentTab()))
        if (list->m_hWnd && ::GetParent(header->hwndFrom) == list->m_hWnd) list->OnItemNotify(header, result);
    }
  }
  return BCDialog::OnWndMsg(message, wParam, lParam, result);
}

void BCHistoryDialog::OnDestroy() {
  // The lists point at the loaded events: they go first, then the events.
  for (BCEventListCtrl* list : {&m_first, &m_second, &m_third, &m_outbox, &m_reminders})
    if (list->m_hWnd) list->Clear();
  // The parent gets WM_DESTROY before its child windows are destroyed, so the controls can still
  // be emptied here.
  if (m_log.m_hWnd) m_log.ResetContent();
  if (m_context) m_context->DropStoredEvents();
  Default();
}
