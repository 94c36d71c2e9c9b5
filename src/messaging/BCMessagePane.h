#pragma once
// The pane of messages and of the system's notes (message, authorization
// denied or granted, system message): the text with Reply, Chat, a quoted
// reply and the sender's history. Each event sets the buttons its row
// names; a button a row leaves alone keeps its state from the event before.
#include "messaging/BCIncomingPane.h"

class BCMessagePane : public BCIncomingPane {
 public:
  BCMessagePane(BCContact* context, CWnd* parent = nullptr);

 protected:
  void OnLoadEvent(BCEventRecord* event) override;
  LRESULT CommitPage() override;

  afx_msg void OnReply();
  afx_msg void OnQuoteToAll();
  afx_msg void OnDialog();
  afx_msg void OnChatRequest();

  DECLARE_MESSAGE_MAP()
};

// The buttons a message pane shows for an event from this sender.
struct BCMessageButtons {
  int chat;    // 1 on, 0 off, -1 unchanged
  int reply;
  int dialog;
  int quote;
};
BCMessageButtons MessagePaneButtons(int senderKind, DWORD senderUin, int eventType, bool multiRecipient);
