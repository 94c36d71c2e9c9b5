#pragma once
// The panes of what a user asks of the owner through the server: an
// authorization request (Allow, Deny with a reason, Add, Ignore) and the
// notices that a user added the owner, asks to be added, or (a watched
// future user) has registered. They answer the server, not a peer.
#include "messaging/BCIncomingPane.h"

class BCAuthRequestPane : public BCIncomingPane {
 public:
  BCAuthRequestPane(BCContact* context, CWnd* parent = nullptr);

 protected:
  void OnLoadEvent(BCEventRecord* event) override;
  // Leaving an unanswered request asks first: 1 keeps the window.
  LRESULT CommitPage() override;

  afx_msg void OnAllow();
  afx_msg void OnDeny();
  afx_msg void OnAddUser();
  afx_msg void OnIgnore();

 private:
  void AnsweredOnce();

  DECLARE_MESSAGE_MAP()
};

class BCAddedYouPane : public BCIncomingPane {
 public:
  BCAddedYouPane(BCContact* context, CWnd* parent = nullptr);

 protected:
  void OnLoadEvent(BCEventRecord* event) override;
  LRESULT CommitPage() override;

  afx_msg void OnAddUser();
  afx_msg void OnDetails();

  DECLARE_MESSAGE_MAP()
};

// The notice text and help id of the added-you pane for an event type.
const char* AddedYouText(int eventType, DWORD* helpId);
