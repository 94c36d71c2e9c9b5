#pragma once
// The registration's network work (page 118): on-line without a log-in,
// the direct-connection listener, the server probe, then a new number or
// the check of an existing one, the log-in and the owner's own
// information. A connection step that fails is tried again in up to four
// further configurations (the other socket library, server port 53). The
// page is the waiting window of every request it makes.
#include "account/BCRegisterPages.h"

class BCServerEntry;

class BCRegisterProgressPage : public BCAccountPage {
 public:
  explicit BCRegisterProgressPage(BCContact* context) : BCAccountPage(context, IDD_REG_PROGRESS, 135) {}
  ~BCRegisterProgressPage() override;

  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override;
  LRESULT QueryPage() override;
  LRESULT CanGoBack() override { return m_failed; }

  void StartRegistration(int existing);
  // The next connection configuration after a failed step: 1 when one was
  // started (or queued), 0 when there is none left.
  int TryNextConfiguration(UINT message, WPARAM wParam, LPARAM lParam);
  // The current server entry's port: 53 for a trial (the default server
  // port when it already is 53), or with restore the port it had when the
  // run began.
  void SetTrialPort(int restore);
  void ShowFailure(int code);
  void ShowFailureText(const char* text, int details);

  WORD m_requestId = 0;
  int m_existing = 0;
  int m_failed = 0;
  int m_busy = 0;
  int m_success = 0;
  UINT_PTR m_timer = 0;
  int m_waiting = 0;
  int m_attempt = 0;
  CString m_numberText;
  // The server entry's port when the run began (-1: none noted).
  int m_entryPort = -1;

 protected:
  afx_msg LRESULT OnConnectResult(WPARAM code, LPARAM);
  afx_msg LRESULT OnListenerReady(WPARAM, LPARAM);
  afx_msg LRESULT OnRequestDone(WPARAM code, LPARAM);
  afx_msg LRESULT OnRequestFailed(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnNewUinReply(WPARAM code, LPARAM refused);
  afx_msg LRESULT OnVerifyReply(WPARAM code, LPARAM refused);
  afx_msg LRESULT OnLoginReply(WPARAM code, LPARAM answer);
  afx_msg LRESULT OnUserInfoReply(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnUserDetailsReply(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnRegistrationStart(WPARAM, LPARAM);
  afx_msg LRESULT OnRegistrationTimer(WPARAM, LPARAM);
  afx_msg LRESULT OnAbort(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnRetry();
  afx_msg void OnHelp();
  afx_msg void OnFirewall();

  DECLARE_MESSAGE_MAP()

 private:
  BCServerEntry* CurrentServer() const;
  void Begin();
  void SendRegistrationRequest();
  void ConnectionStepFailed(int code);
  void ShowSuccess();
  void ShowButtons(bool retry, bool firewall);
  void StopTimer();
  void SetStatus(UINT textId);
};
