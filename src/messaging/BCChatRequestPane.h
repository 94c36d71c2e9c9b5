#pragma once
// BCChatRequestPane: answers a contact's chat request. Accept hosts a new
// chat (or joins the session the contact invites into); Add to Session
// tells him to join one of the owner's open sessions; the decline menu
// refuses with a reason. Leaving the request unanswered refuses it.
#include <vector>

#include "messaging/BCRequestPaneMenus.h"

class BCChatRequestEvent;

class BCChatRequestPane : public BCDecliningPane {
 public:
  BCChatRequestPane(BCContact* context, CWnd* parent = nullptr);

  void DisableAnswerButtons() override;
  const std::vector<int>& Ports() const { return m_ports; }

 protected:
  void OnLoadEvent(BCEventRecord* event) override;
  LRESULT CommitPage() override;
  void RefuseIfUnanswered();

  afx_msg void OnAccept();
  afx_msg void OnAddToSessionMenu();
  afx_msg void OnAddToSession(UINT id);
  afx_msg void OnDeclineMenu();

 private:
  BCChatRequestEvent* Request() const;
  bool IsInvitation() const;
  void Answer(const char* text, const char* session, DWORD status, int port);
  void Decline(const char* text, DWORD status) override;

  std::vector<int> m_ports;

  DECLARE_MESSAGE_MAP()
};
