#pragma once
// The pages of the search wizard and of the future-users wizard. Both
// wizards stand on one frame (1550) and share most pages; a page is told
// which wizard it serves when it is made.
#include <string>

#include "account/BCAccountPage.h"
#include "resources/ids.h"
#include "ui/BCReportListCtrl.h"

class BCSearchWizardBase;

// The page ids are the templates' numbers (the last page of the
// future-users wizard, 1549, also goes by 127).
constexpr int PAGE_SEARCH_CRITERIA = IDD_SW_CRITERIA;
constexpr int PAGE_SEARCH_PROGRESS = IDD_SW_PROGRESS;
constexpr int PAGE_SEARCH_RESULTS = IDD_SW_RESULTS;
constexpr int PAGE_SEARCH_NOT_FOUND = IDD_SW_NOT_FOUND;
constexpr int PAGE_SEARCH_LAST = IDD_SW_LAST;

// By e-mail, by nick and names, or by number.
class BCSearchCriteriaPage : public BCAccountPage {
 public:
  enum Type { kByEmail = 1, kByNumber = 2, kByName = 3 };

  BCSearchCriteriaPage() : BCAccountPage(nullptr, IDD_SW_CRITERIA, 0) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override { return PAGE_STAY; }
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 0; }
  void ClearFields();

  int m_searchType = kByEmail;
  // The e-mail searched for (empty after a search by names or number).
  std::string m_email;

 protected:
  afx_msg void OnChooseType();
  afx_msg LRESULT OnStartSearch(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  bool Send();
  void EnableFor(int type);
};

// Waits for the search's answers; Retry asks again.
class BCSearchProgressPage : public BCAccountPage {
 public:
  BCSearchProgressPage() : BCAccountPage(nullptr, IDD_SW_PROGRESS, 0) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override;
  LRESULT QueryPage() override { return 0; }
  LRESULT CanGoBack() override { return 1; }
  // The wizard has just shown the page for a search from the page given.
  void Enter(int fromPage);

  // -1 waiting, else the number of users collected.
  int m_result = -1;
  int m_sourcePage = PAGE_SEARCH_CRITERIA;

 protected:
  afx_msg LRESULT OnSearchDone(WPARAM result, LPARAM collected);
  afx_msg void OnRetry();
  DECLARE_MESSAGE_MAP()
};

// The users found; Next adds the chosen one.
class BCSearchResultsPage : public BCAccountPage {
 public:
  BCSearchResultsPage() : BCAccountPage(nullptr, IDD_SW_RESULTS, 0) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override;
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 1; }

  int m_autoSelectSingle = 0;
  BCContactSelectList m_list;

 protected:
  virtual int BackPage() const { return PAGE_SEARCH_CRITERIA; }
  afx_msg LRESULT OnFound(WPARAM more, LPARAM record);
  afx_msg LRESULT OnSearchDone(WPARAM result, LPARAM more);
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnDetails();
  afx_msg void OnMessage();
  afx_msg LRESULT OnMeasureItem(WPARAM, LPARAM item);
  DECLARE_MESSAGE_MAP()

 private:
  void EnableForSelection();
  void AfterSubDialog(HWND self);
};

class BCNotifyResultsPage : public BCSearchResultsPage {
 protected:
  int BackPage() const override { return PAGE_SEARCH_NOT_FOUND; }
};

// Nobody has the address: invite him, watch for his registration, ask to
// be added once he registers.
class BCSearchNotFoundPage : public BCAccountPage {
 public:
  enum MailState { kNothingSent = -1, kMailing = 0, kThroughServer = 1 };

  BCSearchNotFoundPage(DWORD helpId = 0) : BCAccountPage(nullptr, IDD_SW_NOT_FOUND, helpId) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override;
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 1; }
  LRESULT OnWizardClose() override;

  // The page is shown: the Next caption by the invitation box.
  void Entered();
  void SetAddress(const std::string& email);
  // Before the progress page reports nobody found: false when it must wait
  // (a mail is being sent) or give up (back to this page).
  bool MailStep();
  // Leaving the progress page: a direct mail is no longer awaited.
  void ResetMail();
  // On entering the last page from the progress page.
  void SendInvitations();

  std::string m_personalMessage;
  int m_mailState = kNothingSent;
  CWnd* m_mailer = nullptr;

 protected:
  afx_msg void OnInviteCheck();
  afx_msg void OnPersonalMessage();
  afx_msg void OnOtherDirectories();
  afx_msg LRESULT OnStartSearch(WPARAM, LPARAM);
  afx_msg LRESULT OnMailResult(WPARAM result, LPARAM value);
  DECLARE_MESSAGE_MAP()

 private:
  void SetNextText(const char* text);
  void CloseIfAsked();

  std::string m_address;
};

// The future-users wizard's first page: the address to watch.
class BCNotifyEntryPage : public BCSearchNotFoundPage {
 public:
  BCNotifyEntryPage();
  BOOL OnInitDialog() override;
  LRESULT PreviousPage() override { return PAGE_STAY; }
  LRESULT CanGoBack() override { return 0; }
};

// Add another user? Yes goes back to the start, no closes the wizard.
class BCSearchLastPage : public BCAccountPage {
 public:
  BCSearchLastPage(UINT templateId = IDD_SW_LAST, int yes = IDC_SW_YES, int startPage = PAGE_SEARCH_CRITERIA)
      : BCAccountPage(nullptr, templateId, 0), m_yes(yes), m_startPage(startPage) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override { return PAGE_STAY; }
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 0; }

 private:
  int m_yes;
  int m_startPage;
};

class BCNotifyLastPage : public BCSearchLastPage {
 public:
  BCNotifyLastPage() : BCSearchLastPage(IDD_NW_LAST, IDC_NW_YES, PAGE_SEARCH_NOT_FOUND) {}
};
