/*
 * Puts stored events into a contact's or the owner's record, opens the history window on them and
 * works it with real mouse clicks. SetUp lays the history windows over the incoming fixture's
 * table, so it has to run after that fixture's own setup. Tests usually store events, open the
 * history and then read cells or click rows. The click helpers ask the control for a rectangle,
 * turn its middle into screen coordinates and pump the desktop, so the window has reacted when
 * they return.
 */
#include "HistoryFixture.h"

#include <ctime>

#include "core/BCRequests.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCEventRecord.h"
#include "data/BCWindowRegistry.h"
#include "messaging/BCHistoryInstall.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/ctl/WinListView.h"
#include "platform/gdi/WinGdi.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"

namespace historytest {

void HistoryFixture::SetUp() {
  IncomingFixture::SetUp();
  UseRealWindows();
  // Starts from the table now in place and fills in the history entries, so the windows that
  // UseRealWindows installed are kept.
  BCMessagingOps ops = MessagingOps();
  FillHistoryWindows(&ops);
  InstallMessagingOps(ops);
}

void HistoryFixture::TearDown() { IncomingFixture::TearDown(); }

int HistoryFixture::Seconds(int dayOffset, int second) {
  std::tm day{};
  day.tm_year = 2026 - 1900;
  day.tm_mon = 2;
  // mktime carries a day outside the month over, so an offset of -20 gives day -5 of March, which
  // is 23 February. Months count from 0, and -1 for tm_isdst lets the library work out summer
  // time. The seconds are added to local midnight: offset -1 and second 60 mean 00:01 on 14 March.
  day.tm_mday = 15 + dayOffset;
  day.tm_isdst = -1;
  return static_cast<int>(std::mktime(&day)) + second;
}

BCEventRecord* HistoryFixture::Store(BCContact* record, int type, int direction, const char* text, int dayOffset,
                                     int second) {
  BCEventRecord* event = MakeStoredEvent(type);
  event->m_kind = static_cast<short>(type);
  // Events on the owner's own record carry the number 10 instead of the owner's number.
  event->m_number = record == m_owner ? 10 : record->m_number;
  event->SetText(text);
  event->m_direction = direction;
  event->m_time.SetSeconds(Seconds(dayOffset, second));
  // Added last, when the event's fields are all set.
  record->AddStoredEvent(event);
  return event;
}

BCHistoryDialog* HistoryFixture::HistoryOf(BCContact* record) {
  return dynamic_cast<BCHistoryDialog*>(record->m_windows.FindByKind(WK_HISTORY));
}

BCHistoryDialog* HistoryFixture::OpenHistory(BCContact* record, int tab, int shown) {
  OpenEventHistory(record, tab, shown);
  m_desktop.Pump();
  BCHistoryDialog* history = HistoryOf(record);
  // Remembered so that the base fixture's TearDown closes the window.
  if (history) m_opened.push_back(history->m_hWnd);
  return history;
}

void HistoryFixture::ClickTab(BCHistoryDialog* history, int tab) {
  HWND tabs = GetDlgItem(history->m_hWnd, IDC_HISTORY_TABS);
  RECT r{};
  SendMessage(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&r));
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(tabs, &at);
  m_desktop.Click(at);
  m_desktop.Pump();
}

std::string HistoryFixture::Cell(BCEventListCtrl& list, int row, int column) {
  // The row's item data, not its index, is what GetCellText takes to identify the entry.
  const char* text = list.GetCellText(static_cast<LPARAM>(list.GetItemData(row)), column);
  return text ? text : "";
}

std::vector<std::string> HistoryFixture::Row(BCEventListCtrl& list, int row) {
  std::vector<std::string> cells;
  for (int column = 0; column < list.GetColumnCount(); ++column) cells.push_back(Cell(list, row, column));
  return cells;
}

namespace {

POINT RowPoint(HWND list, RECT r) {
  // Aims 8 pixels in from the left edge at half the row's height, which stays inside a row wider
  // than the view.
  POINT at{r.left + 8, (r.top + r.bottom) / 2};
  ClientToScreen(list, &at);
  return at;
}

}  // namespace

void HistoryFixture::ClickRow(BCEventListCtrl& list, int row) {
  RECT r{};
  // The message reads the wanted kind of rectangle from r.left before it overwrites the structure,
  // so this must be set first.
  r.left = LVIR_BOUNDS;
  SendMessage(list.m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  m_desktop.Click(RowPoint(list.m_hWnd, r));
  m_desktop.Pump();
}

void HistoryFixture::DoubleClickRow(BCEventListCtrl& list, int row) {
  RECT r{};
  r.left = LVIR_BOUNDS;
  SendMessage(list.m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  m_desktop.DoubleClick(RowPoint(list.m_hWnd, r));
  m_desktop.Pump();
}

void HistoryFixture::ClickLogRow(BCMessageLogListBox& log, int row) {
  RECT r{};
  log.GetItemRect(row, &r);
  m_desktop.Click(RowPoint(log.m_hWnd, r));
  m_desktop.Pump();
}

ScopedDpi::ScopedDpi(int dpi) { platform::SetDisplayDpi(dpi); }
// Sets 96 whatever the resolution was before, so an inner scope does not bring back an outer one's
// value.
ScopedDpi::~ScopedDpi() { platform::SetDisplayDpi(96); }

}  // namespace historytest
