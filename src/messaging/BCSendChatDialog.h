#pragma once
// BCSendChatDialog: asks a contact to chat. A new chat (session port 0) lets
// the peer host it; "Join Session" offers the sessions the contact could be
// added to, and the owner's own room while he is free for chat. Opened with
// a subject (a queued request) or as an invitation into an open session, it
// sends itself at once.
#include <string>
#include <vector>

#include "messaging/BCSendDialog.h"

// The longest request text of the chat, file and application windows.
constexpr int kRequestTextLimit = 180;

// The typed request text without its leading blanks, checked as the named
// field and cut to the limit; false (the check said why) when it cannot go.
bool ReadRequestText(BCSendDialog* dialog, const char* fieldName, std::string* text);

class BCSendChatDialog : public BCSendDialog {
 public:
  BCSendChatDialog(BCContact* contact, const char* subject, CWnd* parent = nullptr);
  // An invitation into the open session listening on the port.
  BCSendChatDialog(BCContact* contact, int port, const char* chatName, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  bool Validate() override;
  std::string GetEventText() override { return m_eventText; }
  void EnableControls(int on) override;
  void Send(BCContact* contact, int route, DWORD flags) override;
  BCEventRecord* MakeQueuedEvent() override;
  void OnRequestAccepted(BCEventRecord* reply) override;

  int SessionPort() const { return m_port; }
  const std::string& ChatName() const { return m_chatName; }
  const std::vector<int>& Ports() const { return m_ports; }

  afx_msg void OnSend();
  afx_msg void OnJoinSessionMenu();
  afx_msg void OnJoinSession(UINT id);

 protected:
  std::vector<int> m_ports;
  int m_port = 0;
  std::string m_chatName;
  int m_autoSend;
  std::string m_subject;
  std::string m_eventText;

  DECLARE_MESSAGE_MAP()
};

// The first command of the join menu's items.
constexpr UINT kFirstJoinSessionCommand = 33138;
constexpr UINT kLastJoinSessionCommand = 33338;
