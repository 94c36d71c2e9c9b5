#pragma once
// BCPhoneRequestPane: answers a contact's phone request in the incoming-
// event window: "I will call you" in some minutes, "Please call me" in
// some minutes at one of the owner's locations, or another text. Send and
// Dial User answer through the sending window (BCSendingPhoneReplyDialog);
// a request left without an answer gets the no-answer reply. An answer to
// call back later can become a reminder.
#include <string>

#include "messaging/BCIncomingPane.h"
#include "phone/BCPhoneReplyText.h"

class BCPhoneLocation;

class BCPhoneRequestPane : public BCRequestPane {
 public:
  BCPhoneRequestPane(BCContact* context, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  // Both phone panes keep their buttons when the request is settled.
  void DisableAnswerButtons() override {}

  // The reply the controls choose (kept as the pane's reply); the owner's
  // locations are filled again first, the chosen one kept by its name.
  std::string BuildPhoneReplyText();

  const std::string& Reply() const { return m_reply; }
  bool IsAnswered() const { return m_answered; }
  char RequestKind() const { return m_request.kind; }

 protected:
  void OnLoadEvent(BCEventRecord* event) override;
  LRESULT CommitPage() override;

  afx_msg void OnWillCall();
  afx_msg void OnCallMe();
  afx_msg void OnOther();
  afx_msg void OnWillCallWhen();
  afx_msg void OnSettings();
  afx_msg void OnSend();
  afx_msg void OnDialUser();
  afx_msg LRESULT OnSendResult(WPARAM code, LPARAM requestId);
  afx_msg LRESULT OnPeerAnswer(WPARAM wParam, LPARAM reply);

 private:
  void FillLocations(const std::string& chosen);
  const BCPhoneLocation* ChosenLocation() const;
  std::string ComboText(int id) const;
  void Choose(int radio);
  void UpdateReminderBox();
  // Opens the sending window with the reply, unless one is open (then
  // brought forward): whether it sent.
  bool SendReply();
  void AddReminderIfAsked();
  DWORD Requester() const;

  BCPhoneRequestText m_request;
  std::string m_reply;
  bool m_answered = false;
  bool m_noAnswer = false;
  bool m_callNow = false;
  bool m_committed = false;
  WORD m_noAnswerRequest = 0;

  DECLARE_MESSAGE_MAP()
};
