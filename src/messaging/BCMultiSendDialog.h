#pragma once
// The send windows that can take one event to several recipients in turn
// (message, URL, contact list). The all-recipients toggle opens the
// recipient panel, where the owner ticks his contacts; each one is sent to
// after the other and his row shows the outcome. A pass with failures ends
// with Retry, which takes only the failed ones. While the panel is hidden
// the window is a plain send window.
#include <vector>

#include "messaging/BCRecipientListBox.h"
#include "messaging/BCSendDialog.h"

class BCMultiSendDialog : public BCSendDialog {
 public:
  // contact: the first recipient; the owner (or null) for a window without
  // one, where the user must choose.
  BCMultiSendDialog(BCContact* contact, int eventType, UINT dialogId, DWORD helpId, BCEventRecord* answered,
                    CWnd* parent);

  BOOL OnInitDialog() override;
  void UpdateTitle() override;
  int GetSendLaterMode() override;
  void EnableSendLater(int on) override;
  void EnableControls(int on) override;

  int IsPanelShown() const { return m_panelShown; }
  int Failures() const { return m_failures; }
  BCRecipientListBox& Recipients() { return m_recipients; }

 protected:
  afx_msg void OnSend();
  afx_msg void OnRecipientMenu();
  afx_msg void OnAllRecipientsClicked();
  afx_msg void OnRetry();
  afx_msg LRESULT OnAck(WPARAM code, LPARAM requestId);
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM reply);
  afx_msg LRESULT OnConnectionLost(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnContactKindChanged(WPARAM oldKind, LPARAM contact);
  afx_msg LRESULT OnAddRecipient(WPARAM, LPARAM contact);
  afx_msg LRESULT OnRemoveRecipient(WPARAM, LPARAM contact);

  // The all-recipients toggle's work, for the windows that add to it.
  void ApplyAllRecipients();
  void StartPass();
  void SendToNextRecipient(DWORD mark, bool first);
  void SettleCurrent(DWORD mark);
  void FinishPass();
  void ShowRetryState();
  void ShowPanel();
  void HidePanel();
  void FillRecipients();
  void MoveToRegistry(BCContact* from, BCContact* to);
  void Resize(int dx, int dy);
  void FollowSendLater();
  DWORD CurrentUin() const { return m_queue.empty() ? 0 : m_queue.front(); }

  int m_failures = 0;
  std::vector<DWORD> m_queue;
  int m_listNotFilled = 1;
  BCContact* m_firstRecipient;
  int m_optionHeight = 0;
  int m_panelWidth = 0;
  int m_retry = 0;
  int m_panelShown = 0;
  int m_optionsShown = 0;
  // Contact lists not sent in this pass: the peer's program is too old.
  int m_tooOld = 0;
  BCToggleButton m_moreButton;
  BCRecipientListBox m_recipients;

  DECLARE_MESSAGE_MAP()
};
