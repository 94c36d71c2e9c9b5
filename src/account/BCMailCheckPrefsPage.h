#pragma once
// The preferences' mail-check page (1559): the POP3 server, account and
// password (masked), the periodic check and what new mail does, and a
// check at once in the mail check window. An account or password that
// would not fit the mail server's command line is refused on the page.
#include "account/BCAccountPage.h"
#include "platform/afx/AfxString.h"

class BCOwner;

constexpr int kMinMailMinutes = 5;
constexpr int kMaxMailMinutes = 1000;
// "USER " or "PASS " and CR LF take 7 of a command line's 100 bytes.
constexpr int kMaxMailCredential = 93;

class BCMailCheckPrefsPage : public BCAccountPage {
 public:
  explicit BCMailCheckPrefsPage(BCOwner* owner);
  ~BCMailCheckPrefsPage() override;

  BOOL OnInitDialog() override;
  LRESULT QueryPage() override;
  LRESULT CommitPage() override;

  // The minutes the arrows give for a text: the text's number minus the
  // step within 5..1000, or 5 for a text that is no number in that range.
  static int SpinMinutes(const char* text, int delta, bool* valid);

  CString m_server;
  CString m_user;
  CString m_password;
  CString m_minutes;
  int m_enablingRan = 0;

 protected:
  afx_msg LRESULT OnPageLoad(WPARAM, LPARAM);
  afx_msg void OnPeriodic();
  afx_msg void OnSound();
  afx_msg void OnSoundSettings();
  afx_msg void OnSpin(NMHDR* header, LRESULT* result);
  afx_msg void OnCheckNow();

  DECLARE_MESSAGE_MAP()

 private:
  void Load();
  // Refuses, with a message, an account or password too long to send.
  bool CredentialsFit();
};
