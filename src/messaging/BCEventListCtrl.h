#pragma once
// BCEventListCtrl: a report list of events, in three modes: the owner's
// events by type (with the pending reminders as rows of their own), a
// contact's events by direction, and the outbox. A row's data is its event;
// the reminder rows are events the list made for them and owns, each
// keyed by its reminder.
#include <memory>
#include <vector>

#include "ui/BCReportListCtrl.h"

class BCContact;
class BCEventRecord;
class BCPtrVector;
class BCReminder;

constexpr int EVENT_LIST_BY_TYPE = 0;
constexpr int EVENT_LIST_BY_DIRECTION = 1;
constexpr int EVENT_LIST_OUTBOX = 2;
// Filters: in by-type mode a type, or 0 for all but the pager and e-mail
// notices; in by-direction mode the direction class.
constexpr int EVENT_FILTER_ALL = 0;
constexpr int EVENT_FILTER_SENT = 1;
constexpr int EVENT_FILTER_REMINDERS = 24;

// The name of the user of an event's number: a listed contact's, else an
// address-book contact's, else the number.
std::string EventUserName(DWORD number);
// The user column's text of a row in that mode.
std::string EventListUserText(const BCEventRecord* event, int mode);

class BCEventListCtrl : public BCReportListCtrl {
 public:
  BCEventListCtrl();
  ~BCEventListCtrl() override;
  BCEventListCtrl(const BCEventListCtrl&) = delete;
  BCEventListCtrl& operator=(const BCEventListCtrl&) = delete;

  void SetupColumns(int mode, int filter);
  void Fill(BCContact* record, int newestFirst);
  // A row for the event at the top (newest first) or the end, unsorted.
  int AddEvent(BCEventRecord* event);
  // The event's row goes; a reminder row's event is then the caller's.
  void RemoveEvent(BCEventRecord* event);
  void SetNewestFirst(int newestFirst);
  int GetNewestFirst() const { return m_newestFirst; }
  BCEventRecord* GetSelectedEvent() const;
  void CollectSelected(BCPtrVector* events) const;
  BCEventRecord* EventAt(int row) const;
  int FindRow(const BCEventRecord* event) const;
  void SortByColumn(int column);
  // The reminder a reminder row stands for (null for other rows).
  BCReminder* ReminderOf(const BCEventRecord* event) const;
  // Whether the row is a reminder row whose reminder is no longer pending.
  bool IsFiredReminder(const BCEventRecord* event) const;
  // The reminder rows whose reminder is no longer pending leave the list.
  int DropFiredReminders();
  void ClearCurrentRow() { m_currentRow = -1; }
  // Every row goes (and the reminder rows' events).
  void Clear();

  int GetMode() const { return m_mode; }
  int GetFilter() const { return m_filter; }

  const char* GetCellText(LPARAM rowData, int column) override;
  int GetCellImage(LPARAM rowData, int column) override;

  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();

 private:
  struct ReminderRow {
    std::unique_ptr<BCEventRecord> event;
    BCReminder* reminder;
  };
  void AddReminderRows();
  bool Shows(const BCEventRecord* event) const;

  int m_mode = EVENT_LIST_BY_DIRECTION;
  int m_filter = EVENT_FILTER_ALL;
  int m_newestFirst = 1;
  std::vector<ReminderRow> m_reminderRows;
  char m_text[kMaxCellText + 1] = "";

  DECLARE_MESSAGE_MAP()
};
