#pragma once
// BCHistoryDialog: the events kept for one record, modeless, one per
// record. Contact mode shows a contact's received and sent events and the
// log of the messages exchanged with him; system mode (the owner and the
// web-message pseudo-contact) the system events, the pager and e-mail
// notices, the outbox and the pending reminders. It shows what the
// launcher loaded into the record's stored events, deletes through the
// record and frees the loaded events when its window goes.
#include <string>

#include "messaging/BCEventListCtrl.h"
#include "platform/afx/AfxControlsEx.h"
#include "ui/BCDialog.h"
#include "ui/BCMessageLogListBox.h"

class BCEventRecord;
class BCEventViewerDialog;

constexpr int HISTORY_SYSTEM_MODE = 0;
constexpr int HISTORY_CONTACT_MODE = 1;

// The tabs: contact mode has the first three, system mode all five.
constexpr int HISTORY_TAB_FIRST = 0;   // Incoming / System
constexpr int HISTORY_TAB_SECOND = 1;  // Outgoing / pager notices
constexpr int HISTORY_TAB_THIRD = 2;   // the message log / e-mail notices
constexpr int HISTORY_TAB_OUTBOX = 3;
constexpr int HISTORY_TAB_REMINDERS = 4;

class BCHistoryDialog : public BCDialog {
 public:
  // initialTab: the tab the opening chooses (its newest row current);
  // shownTab: the tab shown afterwards (-1: that one).
  BCHistoryDialog(int mode, BCContact* record, int initialTab, int shownTab = -1);
  ~BCHistoryDialog() override;

  BOOL OnInitDialog() override;
  int CanClose() override;
  void SetContext(BCContact* record) override;

  void SelectTab(int tab);
  void ShowTab();
  void OnEventAdded(BCEventRecord* event);
  void OnEventRemoved(BCEventRecord* event);
  void OpenViewer(BCEventRecord* event);
  BCEventRecord* ShowNext();
  BCEventRecord* ShowPrevious();
  int HasNext();
  int HasPrevious();

  int GetMode() const { return m_mode; }
  int GetCurrentTab() const;
  BCEventListCtrl* ListOfTab(int tab);
  BCMessageLogListBox& GetLog() { return m_log; }
  CDialog* GetOpenViewer() const { return m_viewer; }

  // The export's pieces, shown for the tests.
  static std::size_t BreakLine(int width, const char* text, std::string* piece);
  static void WriteColumn(std::string* out, const char* text, int indent, int width);
  void WriteExportHeader(std::string* out, const char* title);
  void WriteListRows(BCEventListCtrl& list, std::string* out);
  void WriteLogRows(std::string* out);
  // Writes the current tab's log to the file: 1 when it was written.
  int ExportTo(const char* path);

 protected:
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  afx_msg void OnDestroy();
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnGetMinMaxInfo(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnMeasureItem(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTabChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnReminderDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnLogDoubleClick();
  afx_msg void OnLogSelChange();
  afx_msg LRESULT OnHasNext(WPARAM, LPARAM);
  afx_msg LRESULT OnHasPrevious(WPARAM, LPARAM);
  afx_msg LRESULT OnShowNext(WPARAM, LPARAM);
  afx_msg LRESULT OnShowPrevious(WPARAM, LPARAM);
  afx_msg LRESULT OnFindRequest(WPARAM, LPARAM lParam);
  afx_msg LRESULT OnLogSelected(WPARAM, LPARAM);
  afx_msg LRESULT OnPressDelete(WPARAM, LPARAM);
  afx_msg void OnDeleteSelected();
  afx_msg void OnDeleteAll();
  afx_msg void OnExport();
  afx_msg void OnFind();
  afx_msg void OnNewestFirst();
  afx_msg void OnSendNow();
  afx_msg void OnReply();
  afx_msg void OnForward();
  afx_msg void OnCopy();
  afx_msg void OnViewUrl();
  afx_msg void OnAddToBookmark();
  afx_msg void OnShowSavedDirectory();
  afx_msg void OnAddToContactList();
  afx_msg void OnAddToAddressBook();
  afx_msg void OnRemindNow();
  void OnEditReminder();

  DECLARE_MESSAGE_MAP()

 private:
  struct Margins {
    int left, top, right, bottom;
  };
  struct BottomControl {
    int id, left, fromBottom, width, height;
  };

  bool IsLogTab(int tab) const { return m_mode == HISTORY_CONTACT_MODE && tab == HISTORY_TAB_THIRD; }
  int RowCount(int tab);
  bool HasSelection(int tab);
  void Enable(int id, bool enable);
  void EnableByRows(int tab);
  void PlaceList(CWnd& list);
  void MeasureLayout();
  void ChooseInitialRow();
  int CurrentRow(int tab);
  BCEventRecord* StepTo(int tab, int row);
  void TellViewer(int tab);
  void CloseViewerOn(const BCEventRecord* event);
  void AfterSubDialog();
  void CloseWhenEmpty();
  bool AskYesNo(UINT textId, UINT captionId, const char* name = nullptr);
  int DeleteSelectedRows(BCEventListCtrl& list);
  int DeleteSelectedOutboxRows();
  int DeleteSelectedLogRows();
  void DeleteAllOf(BCEventListCtrl& list, int which);
  void DeleteAllMessages();
  void ClearOutbox();
  void RemoveFromLists(BCEventRecord* event);
  void RemoveReminder(BCEventListCtrl& list, BCEventRecord* row);
  BCEventRecord* ListEvent();
  BCEventRecord* TabEvent();
  BCEventRecord* ReplyEvent();
  BCContact* TemporaryUserOfSelection();
  void WriteRowsOfTab(int tab, std::string* out, const char** title);

  int m_mode;
  int m_initialTab;
  int m_shownTab;
  int m_newestFirst = 1;
  CTabCtrl m_tabs;
  BCEventListCtrl m_first;      // 1022
  BCEventListCtrl m_second;     // 1024
  BCEventListCtrl m_third;      // 1025
  BCEventListCtrl m_outbox;     // 111
  BCEventListCtrl m_reminders;  // 1027
  BCMessageLogListBox m_log;    // 1002
  // The modal window open over this one (the viewer, a reminder shown, a
  // user's details fetched) and the find dialog; null when none.
  CDialog* m_viewer = nullptr;
  BCEventViewerDialog* m_eventViewer = nullptr;
  const BCEventRecord* m_reminderShown = nullptr;
  CDialog* m_find = nullptr;
  RECT m_startRect{};
  bool m_measured = false;
  Margins m_listMargins{};
  Margins m_tabMargins{};
  BottomControl m_bottom[7]{};
  DWORD m_lastHelp = 110;
};
