#pragma once
// BCIncomingEventDialog: the window in which the owner reads the events
// that wait in one user's queue (or in his own), one at a time. A header
// names the sender with the date and time; in the middle a pane chosen by
// the event's type shows the event and offers its answers. Next goes on to
// the following event, Close leaves the rest queued; the window closes by
// itself once a pane's business is done and nothing else waits.
#include "ui/BCButtons.h"
#include "ui/BCDialog.h"

class BCEventRecord;
class BCIncomingPane;

class BCIncomingEventDialog : public BCDialog {
 public:
  BCIncomingEventDialog(BCContact* context, CWnd* parent = nullptr);
  ~BCIncomingEventDialog() override;

  // Shows the event (it stays its queue's).
  void ShowEvent(BCEventRecord* event);

  BOOL OnInitDialog() override;
  void SetContext(BCContact* record) override;
  int CanClose() override;

  // For the tests' eyes only: what the window shows.
  BCIncomingPane* GetPane() const { return m_pane; }
  int GetPaneType() const { return m_paneType; }
  BCContact* GetSender() const { return m_sender; }

 protected:
  void OnOK() override {}

  afx_msg void OnClose();
  afx_msg void OnNext();
  afx_msg void OnSenderDetails();
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg LRESULT OnMoreEvents(WPARAM count, LPARAM lParam);
  afx_msg LRESULT OnRequestSettled(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPeerReply(WPARAM code, LPARAM lParam);
  afx_msg LRESULT ShowMoreEventsNote(WPARAM wParam, LPARAM lParam);

 private:
  void ChooseSender(BCEventRecord* event);
  void MakePane(BCEventRecord* event);
  void ShowHeader(BCEventRecord* event);
  void ShowSenderFields(const BCContact* sender);
  void UpdateCaption(const char* kindName);
  void AddShownTime();
  // Runs a modal follow-up; true when a close came meanwhile (it is then
  // carried out).
  bool RunFollowUp(BCDialog& dialog);

  int m_shownAt = 0;
  int m_eventType = 0;
  int m_events = 1;
  BCContact* m_sender = nullptr;
  CWnd* m_userInfo = nullptr;
  BCDialog* m_followUp = nullptr;
  BCIncomingPane* m_pane = nullptr;
  bool m_senderTemporary = false;
  bool m_moreEventsNotePending = true;
  int m_paneType = -1;
  BCToggleButton m_details;

  DECLARE_MESSAGE_MAP()
};
