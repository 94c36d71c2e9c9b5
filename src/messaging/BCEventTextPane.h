#pragma once
// The pane of an event that has no pane of its own here (the peer
// applications' requests, phone requests and replies, and kinds the window
// does not know): its history text, read-only. Leaving an unanswered
// request refuses it, so that the peer is not left waiting.
#include "messaging/BCIncomingPane.h"

class BCEventTextPane : public BCIncomingPane {
 public:
  BCEventTextPane(BCContact* context, CWnd* parent = nullptr);

 protected:
  void OnLoadEvent(BCEventRecord* event) override;
  LRESULT CommitPage() override;
};
