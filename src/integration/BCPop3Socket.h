#pragma once
// BCPop3Socket: the POP3 mail checker, a connection on the sockets thread
// that the Sockets Window makes for a mail check and keeps for the next. It
// connects to the mail server and reports to its owner window as
// WM_MAIL_CHECK (code, value): RESULT_NO_NETWORK (102, sent) when the
// connection cannot be made, RESULT_NETWORK_ERROR (112, the state) when it
// ends before the check is done. Quit sends "QUIT" and ends the check.
// The mailbox dialogue itself runs in the states below.
#include "net/BCMailChecker.h"

constexpr WPARAM RESULT_NO_NETWORK = 102;
constexpr WPARAM RESULT_NETWORK_ERROR = 112;

class BCPop3Socket : public BCMailChecker {
 public:
  enum State { kGreeting = 1, kUser = 2, kPass = 3, kStat = 4, kTop = 5, kUidl = 6, kDone = 7, kFailed = 8 };

  BCPop3Socket(const char* user, const char* password, UINT message, HWND owner, BCConnectionSettings* settings,
               BCPeerAddress* server, int option);

  void SetUser(const char* text) override;
  void SetPassword(const char* text) override;
  const char* GetUser() const override;
  const char* GetPassword() const override;
  void SetOption(int option) override { m_option = option; }
  void Quit() override;

  void OnConnected(int code) override;
  void OnClosed(int error) override;
  void OnSent(DWORD tag, int error) override;
  void OnPacket(int error) override;
  int ReadFrames(int error) override;
  void Reset() override;

  int GetCheckState() const { return m_checkState; }
  int GetOption() const { return m_option; }

 private:
  int m_checkState = kGreeting;
  int m_option = 0;
};

// Installs the mail checker in the Sockets Window's table.
void InstallMailChecker();
