#pragma once
// The pane of a received URL: its description and address, with View (the
// browser), Add Link (the bookmarks), Reply and Forward. A peer's address
// opens only when it is one a peer may send (http, https, ftp, mailto).
#include <string>

#include "messaging/BCIncomingPane.h"

class BCUrlPane : public BCIncomingPane {
 public:
  BCUrlPane(BCContact* context, CWnd* parent = nullptr);

 protected:
  void OnLoadEvent(BCEventRecord* event) override;
  LRESULT CommitPage() override;

  afx_msg void OnView();
  afx_msg void OnAddToFavorites();
  afx_msg void OnReply();
  afx_msg void OnForward();

 private:
  std::string m_description;
  std::string m_url;

  DECLARE_MESSAGE_MAP()
};
