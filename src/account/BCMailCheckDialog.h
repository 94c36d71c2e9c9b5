#pragma once
// The mail check window (1564): one check of the POP3 mailbox through the
// sockets thread, followed on screen. New mail closes it and becomes the
// owner's new-mail event; a failure says what went wrong and opens the
// mail-check preferences. Its button cancels a running check.
#include "platform/afx/AfxString.h"
#include "ui/BCDialog.h"

class BCOwner;

// The preferences' tab of the mail check.
constexpr int kMailCheckPrefsPage = 5;

class BCMailCheckDialog : public BCDialog {
 public:
  BCMailCheckDialog(const char* server, const char* user, const char* password, int headers, HWND parent);
  ~BCMailCheckDialog() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  int IsRunning() const { return m_running; }

 protected:
  afx_msg LRESULT OnMailCheckReply(WPARAM code, LPARAM value);
  // However the window goes (its button, Esc, the close box, a close
  // request), a running check is stopped first.
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  void Stop();
  void ShowProgress(int count);
  void ShowChecked();
  void ShowFailure(int code, int value);

  CString m_server;
  CString m_user;
  CString m_password;
  int m_headers;
  int m_running = 1;
};

// The owner's new-mail event for count messages: queued unread on him and
// shown in a new incoming-event window.
void MakeMailEvent(BCOwner* owner, int count);
