/*
 * Routes the server's answers to whichever wizard page is waiting for them and does the work that
 * belongs to a change of page. Requests name the wizard as their receiver, so each answer arrives
 * here first and is passed on according to the current page. Users found while the progress page
 * is shown are held in m_results and handed to the results page when it follows. Mail and
 * invitations hang on leaving the progress page: the base class settles the mail state first, then
 * the derived wizard sends the invitations. The two wizards differ in their pages and in whether
 * they list users after the first.
 */
#include "account/BCSearchWizard.h"

#include "account/BCSearchWizardMessages.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "resources/ids.h"

namespace {

constexpr int kSearchIcon = 13;
constexpr int kNotifyIcon = 22;
constexpr DWORD kNotifyHelpId = 221;
constexpr int kStandardChoice = 20;
constexpr const char* kNotifyCaption = "ZEL Global Directory - \"Future Users Watch\"  Wizard";

}  // namespace

// ---- what both wizards share ---------------------------------------------------------

BEGIN_MESSAGE_MAP(BCSearchWizardBase, BCWizardDialog)
  ON_MESSAGE(WM_SEARCH_RESULT, OnFound)
  ON_MESSAGE(WM_REQUEST_DONE, OnSearchDone)
  ON_MESSAGE(WM_REQUEST_FAILED, OnRequestFailed)
  ON_MESSAGE(WM_START_SEARCH, OnStartSearch)
  ON_MESSAGE(WM_WIZARD_SET_NEXT_TEXT, OnSetNextText)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

BCSearchWizardBase::BCSearchWizardBase(int flag, HICON icon, const char* windowName, DWORD helpId, CWnd* parent)
    : BCWizardDialog(nullptr, IDD_SEARCH_WIZARD, icon, IDB_SEARCH_SIDE, windowName, helpId, parent),
      m_openedWithFlag(flag) {}

BCSearchWizardBase::~BCSearchWizardBase() = default;

// These accessors cast without a check, so a page added under one of the ids must be of the
// matching class or derived from it. The future-users wizard adds no criteria page.
BCSearchCriteriaPage* BCSearchWizardBase::Criteria() const {
  return static_cast<BCSearchCriteriaPage*>(FindPage(PAGE_SEARCH_CRITERIA));
}
BCSearchProgressPage* BCSearchWizardBase::Progress() const {
  return static_cast<BCSearchProgressPage*>(FindPage(PAGE_SEARCH_PROGRESS));
}
BCSearchResultsPage* BCSearchWizardBase::Results() const {
  return static_cast<BCSearchResultsPage*>(FindPage(PAGE_SEARCH_RESULTS));
}
BCSearchNotFoundPage* BCSearchWizardBase::NotFound() const {
  return static_cast<BCSearchNotFoundPage*>(FindPage(PAGE_SEARCH_NOT_FOUND));
}

// The message carries ownership of the record. Taking it into a unique_ptr at once frees it on
// each path that does not pass it on, such as a later user in the future-users wizard.
LRESULT BCSearchWizardBase::OnFound(WPARAM, LPARAM record) {
  std::unique_ptr<BCContact> found(reinterpret_cast<BCContact*>(record));
  if (!found) return 0;
  const int current = GetCurrentPageId();
  if (current == PAGE_SEARCH_PROGRESS) {
    m_results.push_back(std::move(found));
    // The first user found moves on to the list at once, unless a
    // confirming search wants all its answers first.
    if (!ListsLaterUsers() || Progress()->m_sourcePage == PAGE_SEARCH_CRITERIA)
      Progress()->SendMessage(WM_REQUEST_DONE, RESULT_DONE, 1);
  } else if (current == PAGE_SEARCH_RESULTS && ListsLaterUsers()) {
    // The 1 tells the results page to add to its list instead of starting it afresh.
    Results()->SendMessage(WM_SEARCH_RESULT, 1, reinterpret_cast<LPARAM>(found.release()));
  }
  return 0;
}

// A confirming search is the one started from the invitation page to see whether the address has
// registered meanwhile. Only when it ends well with nobody found does the mail step run. When that
// step answers false, the wizard either waits for the mail's result or has been sent back, so the
// progress page is not told that the search is done.
LRESULT BCSearchWizardBase::OnSearchDone(WPARAM result, LPARAM more) {
  const int current = GetCurrentPageId();
  if (current == PAGE_SEARCH_PROGRESS) {
    const bool confirming = Progress()->m_sourcePage == PAGE_SEARCH_NOT_FOUND;
    if (confirming && m_results.empty() && static_cast<int>(result) == RESULT_DONE && !NotFound()->MailStep())
      return 0;
    // The page is read again after the mail step, so the count reaches the progress page only
    // while that is still the current one.
    if (GetCurrentPageId() == PAGE_SEARCH_PROGRESS)
      Progress()->SendMessage(WM_REQUEST_DONE, result, static_cast<LPARAM>(m_results.size()));
  } else if (current == PAGE_SEARCH_RESULTS) {
    Results()->SendMessage(WM_REQUEST_DONE, result, more);
  }
  return 0;
}

// The reason goes out as the result of a finished request: the progress page shows it as an error
// and offers Retry, while the results page just ends its waiting, as more is 0.
LRESULT BCSearchWizardBase::OnRequestFailed(WPARAM reason, LPARAM) {
  const int current = GetCurrentPageId();
  if (current == PAGE_SEARCH_PROGRESS)
    Progress()->SendMessage(WM_REQUEST_DONE, reason, ListsLaterUsers() ? static_cast<LPARAM>(m_results.size()) : 0);
  else if (current == PAGE_SEARCH_RESULTS && ListsLaterUsers())
    Results()->SendMessage(WM_REQUEST_DONE, reason, 0);
  return 0;
}

LRESULT BCSearchWizardBase::OnStartSearch(WPARAM, LPARAM sourcePage) {
  // Users from the failed attempt must not be counted or listed together with those of the new
  // one.
  m_results.clear();
  if (BCDialogPage* source = FindPage(static_cast<int>(sourcePage))) source->SendMessage(WM_START_SEARCH);
  return 0;
}

LRESULT BCSearchWizardBase::OnSetNextText(WPARAM, LPARAM text) {
  if (text) SetDlgItemText(IDC_WIZARD_NEXT, reinterpret_cast<const char*>(text));
  return 0;
}

// The derived wizards call this before their own steps. Leaving the progress page resets the mail
// state here, and the invitations sent afterwards depend on what that leaves behind.
void BCSearchWizardBase::OnPageChanged(int oldPageId, int newPageId) {
  if (newPageId == PAGE_SEARCH_PROGRESS && oldPageId != PAGE_SEARCH_PROGRESS)
    Progress()->Enter(ListsLaterUsers() ? oldPageId : PAGE_SEARCH_NOT_FOUND);
  // This covers going back as well as forward, so a mail still under way is aborted when the owner
  // leaves.
  if (oldPageId == PAGE_SEARCH_PROGRESS && newPageId != PAGE_SEARCH_PROGRESS) NotFound()->ResetMail();
  if (oldPageId == PAGE_SEARCH_PROGRESS && newPageId == PAGE_SEARCH_RESULTS) HandOverResults();
  if (newPageId == PAGE_SEARCH_NOT_FOUND) NotFound()->Entered();
}

// Passes the users on in reverse order. With A, B and C received, C goes first with more 0, then B
// and A with 1. Each release() gives the record up to the results page, so m_results holds only
// nulls when it is cleared.
void BCSearchWizardBase::HandOverResults() {
  BCSearchResultsPage* results = Results();
  const BCSearchCriteriaPage* criteria = Criteria();
  // Only a search by number selects its single hit by itself. The test for null is for the wizard
  // without a criteria page.
  results->m_autoSelectSingle = criteria && criteria->m_searchType == BCSearchCriteriaPage::kByNumber;
  // The last received goes first: it starts the list afresh.
  WPARAM more = 0;
  for (auto it = m_results.rbegin(); it != m_results.rend(); ++it, more = 1)
    results->SendMessage(WM_SEARCH_RESULT, more, reinterpret_cast<LPARAM>(it->release()));
  m_results.clear();
}

void BCSearchWizardBase::OnClose() {
  // A refused close is not lost: the pages post WM_CLOSE again when m_closing is set and their own
  // window has returned.
  if (!CanClose()) return;
  // The steps after this still use the wizard's members and a virtual call, so the base close must
  // leave the object alive.
  BCWizardDialog::OnClose();
  // Gone from the owner's windows now, so that a search opened next is a
  // new window rather than this one brought forward.
  if (g_CurrentOwner) g_CurrentOwner->m_windows.Unregister(this);
  OnClosed();
}

// ---- the search wizard -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCSearchWizard, BCSearchWizardBase)
  ON_COMMAND(IDC_SW_STANDARD_MODE, OnStandardMode)
END_MESSAGE_MAP()

BCSearchWizard::BCSearchWizard(int flag, CWnd* parent)
    : BCSearchWizardBase(flag, GetSharedIcon(kSearchIcon), "SearchWiz", 0, parent) {}

BOOL BCSearchWizard::OnInitDialog() {
  BCSearchWizardBase::OnInitDialog();
  AddPage(PAGE_SEARCH_CRITERIA, IDD_SW_CRITERIA, new BCSearchCriteriaPage);
  AddPage(PAGE_SEARCH_PROGRESS, IDD_SW_PROGRESS, new BCSearchProgressPage);
  AddPage(PAGE_SEARCH_RESULTS, IDD_SW_RESULTS, new BCSearchResultsPage);
  AddPage(PAGE_SEARCH_NOT_FOUND, IDD_SW_NOT_FOUND, new BCSearchNotFoundPage);
  AddPage(PAGE_SEARCH_LAST, IDD_SW_LAST, new BCSearchLastPage);
  for (int id : {PAGE_SEARCH_CRITERIA, PAGE_SEARCH_PROGRESS, PAGE_SEARCH_RESULTS, PAGE_SEARCH_NOT_FOUND, PAGE_SEARCH_LAST})
    NamePage(this, id);
  // The button leading to the standard search is offered only when the wizard was opened with flag
  // 0.
  if (HWND standard = ::GetDlgItem(m_hWnd, IDC_SW_STANDARD_MODE))
    ::ShowWindow(standard, m_openedWithFlag ? SW_HIDE : SW_SHOW);
  ShowPage(PAGE_SEARCH_CRITERIA);
  return TRUE;
}

void BCSearchWizard::OnPageChanged(int oldPageId, int newPageId) {
  BCSearchWizardBase::OnPageChanged(oldPageId, newPageId);
  // What follows concerns only leaving the progress page or reaching the last one.
  if (oldPageId != PAGE_SEARCH_PROGRESS && newPageId != PAGE_SEARCH_LAST) return;
  // The invitation starts with the address searched for; after a search by name or number m_email
  // is empty, and so is the field.
  if (oldPageId == PAGE_SEARCH_PROGRESS && newPageId == PAGE_SEARCH_NOT_FOUND) NotFound()->SetAddress(Criteria()->m_email);
  if (oldPageId == PAGE_SEARCH_PROGRESS && newPageId == PAGE_SEARCH_CRITERIA) m_results.clear();
  if (newPageId == PAGE_SEARCH_LAST) {
    Criteria()->ClearFields();
    // Only the way from the progress page, with nobody found, leads to invitations. Coming from
    // the results page, or from the invitation page with no action chosen, sends none.
    if (oldPageId == PAGE_SEARCH_PROGRESS) NotFound()->SendInvitations();
  }
}

void BCSearchWizard::OnStandardMode() {
  // The choice is stored before the close is posted, because OnClosed reads it. It survives a
  // close that is refused at first.
  m_nextSearchChoice = kStandardChoice;
  PostMessage(WM_CLOSE);
}

void BCSearchWizard::OnClosed() { OpenSearchByChoice(m_nextSearchChoice, m_openedWithFlag); }

// ---- the future-users wizard -------------------------------------------------------------

BCNotifyWizard::BCNotifyWizard(int flag, CWnd* parent)
    : BCSearchWizardBase(flag, GetSharedIcon(kNotifyIcon), "NotifyWiz", kNotifyHelpId, parent) {}

BOOL BCNotifyWizard::OnInitDialog() {
  BCSearchWizardBase::OnInitDialog();
  SetWindowText(kNotifyCaption);
  if (HWND standard = ::GetDlgItem(m_hWnd, IDC_SW_STANDARD_MODE)) ::ShowWindow(standard, SW_HIDE);
  // The pages take the same ids as in the search wizard, so the base's routing works unchanged
  // with these variants.
  AddPage(PAGE_SEARCH_PROGRESS, IDD_SW_PROGRESS, new BCSearchProgressPage);
  AddPage(PAGE_SEARCH_RESULTS, IDD_SW_RESULTS, new BCNotifyResultsPage);
  AddPage(PAGE_SEARCH_NOT_FOUND, IDD_SW_NOT_FOUND, new BCNotifyEntryPage);
  AddPage(PAGE_SEARCH_LAST, IDD_NW_LAST, new BCNotifyLastPage);
  for (int id : {PAGE_SEARCH_PROGRESS, PAGE_SEARCH_RESULTS, PAGE_SEARCH_NOT_FOUND, PAGE_SEARCH_LAST}) NamePage(this, id);
  // There is no criteria page to return to, so going back and Retry both lead to the entry page.
  Progress()->m_sourcePage = PAGE_SEARCH_NOT_FOUND;
  ShowPage(PAGE_SEARCH_NOT_FOUND);
  NotFound()->Entered();
  return TRUE;
}

void BCNotifyWizard::OnPageChanged(int oldPageId, int newPageId) {
  BCSearchWizardBase::OnPageChanged(oldPageId, newPageId);
  if (newPageId != PAGE_SEARCH_LAST) return;
  if (oldPageId == PAGE_SEARCH_PROGRESS) NotFound()->SendInvitations();
  // This must follow SendInvitations, because SetAddress also clears the personal message that
  // goes out with the invitation.
  NotFound()->SetAddress("");
}
