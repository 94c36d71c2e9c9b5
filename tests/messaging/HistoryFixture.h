#pragma once
// What the history windows' suites share: the incoming windows' fixture
// (owner 1001 on the headless desktop, the real stores in a private home)
// with the history, reminder and announcement windows of the messaging
// table installed, events stored the way the core stores them, and the
// history opened through its launcher.
#include <string>
#include <vector>

#include "IncomingFixture.h"
#include "messaging/BCHistoryDialog.h"

namespace historytest {

class HistoryFixture : public incomingtest::IncomingFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An event stored for the record (saved in the message store), at that
  // many seconds of the local day of 2026-03-15 (negative: days before).
  BCEventRecord* Store(BCContact* record, int type, int direction, const char* text, int dayOffset, int second);
  // The record's history opened as the launcher opens it.
  BCHistoryDialog* OpenHistory(BCContact* record, int tab, int shown = -1);
  BCHistoryDialog* HistoryOf(BCContact* record);
  // A click on a tab of the window's tab control.
  void ClickTab(BCHistoryDialog* history, int tab);
  // The cell texts of a list view row.
  std::vector<std::string> Row(BCEventListCtrl& list, int row);
  std::string Cell(BCEventListCtrl& list, int row, int column);
  void ClickRow(BCEventListCtrl& list, int row);
  void DoubleClickRow(BCEventListCtrl& list, int row);
  void ClickLogRow(BCMessageLogListBox& log, int row);
  // Seconds of the moment, a local time on 2026-03-15 or days around it.
  static int Seconds(int dayOffset, int second);
};

// Sets the display's resolution for one scope.
class ScopedDpi {
 public:
  explicit ScopedDpi(int dpi);
  ~ScopedDpi();
};

}  // namespace historytest
