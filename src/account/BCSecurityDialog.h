#pragma once
// The security dialog: the options page and the ignore, invisible and
// visible lists on four tabs. Save commits every page; while the options
// page waits for the server the whole dialog is disabled. The core's list
// operations reach the list pages through it while it is open.
#include "ui/BCTabDialog.h"

class BCSecurityOptionsPage;
class BCIgnoreListPage;
class BCInvisibleListPage;
class BCVisibleListPage;

class BCSecurityDialog : public BCTabDialog {
 public:
  enum Page { kOptions = 0, kIgnore = 1, kInvisible = 2, kVisible = 3 };

  explicit BCSecurityDialog(CWnd* parent = nullptr);
  ~BCSecurityDialog() override;

  BOOL OnInitDialog() override;

  BCSecurityOptionsPage* OptionsPage() const;
  int m_waiting = 0;

 protected:
  void OnOK() override;
  afx_msg void OnGuide();
  afx_msg LRESULT OnRequestDone(WPARAM success, LPARAM);
  // Each relays its message to the page it is for and answers the page's
  // answer.
  afx_msg LRESULT OnListAdd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListRemove(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIgnoreFound(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInvisibleFound(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInvisibleContact(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVisibleFound(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVisibleContact(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  LRESULT Relay(int page, UINT message, WPARAM wParam, LPARAM lParam);
  void EnableAll(BOOL enable);
  void ShowDone();
};
