#pragma once
// The search wizard (the wizard form of user search) and the future-users
// wizard (an address watched until its owner registers). Both stand on
// frame 1550; the frame routes the server's answers to the page that waits
// for them and keeps the users found while the progress page is shown.
#include <memory>
#include <vector>

#include "account/BCSearchWizardPages.h"
#include "data/BCContact.h"
#include "ui/BCWizardDialog.h"

class BCSearchWizardBase : public BCWizardDialog {
 public:
  BCSearchWizardBase(int flag, HICON icon, const char* windowName, DWORD helpId, CWnd* parent);
  ~BCSearchWizardBase() override;

  void OnPageChanged(int oldPageId, int newPageId) override;

  BCSearchCriteriaPage* Criteria() const;
  BCSearchProgressPage* Progress() const;
  BCSearchResultsPage* Results() const;
  BCSearchNotFoundPage* NotFound() const;
  // Users that come after the first are not listed (future users).
  virtual bool ListsLaterUsers() const = 0;

  int m_openedWithFlag;
  // The users found while the progress page is shown, in their order.
  std::vector<std::unique_ptr<BCContact>> m_results;

 protected:
  afx_msg LRESULT OnFound(WPARAM id, LPARAM record);
  afx_msg LRESULT OnSearchDone(WPARAM result, LPARAM more);
  afx_msg LRESULT OnRequestFailed(WPARAM reason, LPARAM);
  afx_msg LRESULT OnStartSearch(WPARAM, LPARAM sourcePage);
  afx_msg LRESULT OnSetNextText(WPARAM, LPARAM text);
  // Closes once no page holds a window open; then OnClosed.
  afx_msg void OnClose();
  virtual void OnClosed() {}
  DECLARE_MESSAGE_MAP()

 private:
  void HandOverResults();
};

class BCSearchWizard : public BCSearchWizardBase {
 public:
  explicit BCSearchWizard(int flag, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnPageChanged(int oldPageId, int newPageId) override;
  bool ListsLaterUsers() const override { return true; }

  // The choice handed to the user search when the wizard closes (20 after
  // the standard-mode button).
  int m_nextSearchChoice = 0;

 protected:
  afx_msg void OnStandardMode();
  // The user search the owner asked for, or after a registration the
  // future-users wizard.
  void OnClosed() override;
  DECLARE_MESSAGE_MAP()
};

class BCNotifyWizard : public BCSearchWizardBase {
 public:
  explicit BCNotifyWizard(int flag, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnPageChanged(int oldPageId, int newPageId) override;
  bool ListsLaterUsers() const override { return false; }
};
