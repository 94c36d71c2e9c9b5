#pragma once
// The panes of the notices that come through gateways and the server: a
// pager or e-mail-feature message, the e-mail waiting notice with the
// mailbox's headers, and the broadcast with its link. None of them answers
// the sender; the owner leaves them with Next or Close.
#include <memory>
#include <string>
#include <vector>

#include "messaging/BCIncomingPane.h"
#include "net/BCMailHeader.h"
#include "ui/BCReportListCtrl.h"

class BCPagerMailPane : public BCIncomingPane {
 public:
  BCPagerMailPane(BCContact* context, CWnd* parent = nullptr);

 protected:
  void OnLoadEvent(BCEventRecord* event) override;

  afx_msg void OnSendMail();
  afx_msg void OnHistory();
  afx_msg void OnInvite();
  afx_msg void OnSearchEmail();
  afx_msg void OnCheckMail();

 private:
  // The sender's address as the event's text names it.
  std::string m_email;

  DECLARE_MESSAGE_MAP()
};

class BCMailWaitingPane : public BCIncomingPane {
 public:
  BCMailWaitingPane(BCContact* context, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BCMailHeaderList& GetList() { return m_list; }

 protected:
  // The list shows the mailbox as the last check left it when the pane was
  // made; later notices leave it as it is.
  void OnLoadEvent(BCEventRecord*) override {}

  afx_msg void OnStartMail();
  afx_msg void OnSendProgram();
  afx_msg void OnDontCheck();
  afx_msg void OnSelectionChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnDestroy();

 private:
  BCMailHeaderList m_list;
  // The pane's own copies of the headers the list shows.
  std::vector<std::unique_ptr<BCMailHeader>> m_headers;

  DECLARE_MESSAGE_MAP()
};

class BCWebNoticePane : public BCIncomingPane {
 public:
  BCWebNoticePane(BCContact* context, CWnd* parent = nullptr);

 protected:
  void OnLoadEvent(BCEventRecord* event) override;

  afx_msg void OnOpenLink();

 private:
  std::string m_url;

  DECLARE_MESSAGE_MAP()
};

// Hands a peer's mail address to the owner's mail program (his own, or the
// desktop's with "Default Mailer"): only a valid address, as one argument.
// False when nothing was started.
bool SendMailToSender(const std::string& address);
