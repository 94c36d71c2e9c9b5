#pragma once
// BCSendingPhoneReplyDialog: sends the owner's reply to a phone request and
// waits for it to arrive. A failed send offers "Send Later" (the reply goes
// to the outbox), "Retry" and "Cancel" ("Cancel" alone when direct talk
// with older clients is switched off).
#include <string>

#include "ui/BCDialog.h"

class BCEventRecord;

// The failure choice's answers, by button.
enum class BCPhoneReplyFailure { SendLater = 1, Retry = 2, Cancel = 3 };

// The buttons the failure choice offers for a result code (a null text is
// no button), and the failure's text.
struct BCPhoneReplyChoice {
  const char* buttons[4];
};
BCPhoneReplyChoice PhoneReplyFailureButtons(int code);
std::string PhoneReplyFailureText(int code);
std::string PhoneReplyFailureCaption();

class BCSendingPhoneReplyDialog : public BCDialog {
 public:
  BCSendingPhoneReplyDialog(BCContact* user, DWORD peer, short sequence, const std::string& reply,
                            CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  // Not while the failure choice is open: it is closed first.
  int CanClose() override;

  WORD RequestNumber() const { return m_requestId; }
  const std::string& Reply() const { return m_reply; }

 protected:
  afx_msg LRESULT OnSendResult(WPARAM code, LPARAM requestId);
  afx_msg LRESULT OnPeerAnswer(WPARAM wParam, LPARAM reply);

 private:
  void Send();
  void Finish();
  void QueueForLater();

  BCContact* m_user;
  DWORD m_peer;
  short m_sequence;
  std::string m_reply;
  WORD m_requestId = 0;
  BCDialog* m_failure = nullptr;

  DECLARE_MESSAGE_MAP()
};
