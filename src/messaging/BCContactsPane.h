#pragma once
// The pane of a received contact list: the users it names, each as a row
// that can be looked up, written to or added to the owner's list. The rows'
// records belong to the list; one handed to the contact list is copied
// there, so a row that goes is freed with the list.
#include "messaging/BCIncomingPane.h"
#include "ui/BCReportListCtrl.h"

class BCContactsPane : public BCIncomingPane {
 public:
  BCContactsPane(BCContact* context, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BCContactSelectList& GetList() { return m_list; }

 protected:
  void OnLoadEvent(BCEventRecord* event) override;

  afx_msg void OnSelectionChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnUserInfo();
  afx_msg void OnAddUser();
  afx_msg void OnSendMessage();
  afx_msg LRESULT OnMeasureItem(WPARAM wParam, LPARAM lParam);

 private:
  void UpdateButtons();

  BCContactSelectList m_list;
  CWnd* m_userInfo = nullptr;
  CWnd* m_messageWindow = nullptr;

  DECLARE_MESSAGE_MAP()
};
