/*
 * Runs the steps of a user search: criteria, waiting, the list of users found, the invitation when
 * nobody is found, and the closing question. A page's CommitPage does its work and names the page
 * to show next, or PAGE_STAY to remain. Requests are made in the wizard's name, and the wizard
 * sends the answers back to the page concerned. Pages that open a modal window keep its pointer in
 * m_subDialog; if a close was asked for meanwhile, m_closing makes them post WM_CLOSE once it has
 * returned. The invitation page also tracks how its mail is being sent, in m_mailState.
 */
#include "account/BCSearchWizardPages.h"

#include "account/BCSearchChecks.h"
#include "account/BCSearchWizardMessages.h"
#include "core/BCContactList.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/dlg/WinMessageBox.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kNumberLimit = 10;
constexpr int kEmailLimit = 60;
constexpr int kNameLimit = 20;
constexpr DWORD kNotifyHelpId = 221;
constexpr const char* kNoActionQuestion = "You didnt set any action\nare you sure";

// Finds the wizard's existing object from the page's parent window; null when no permanent object
// belongs to that handle.
CWnd* WizardOf(const CWnd* page) { return CWnd::FromHandlePermanent(::GetParent(page->m_hWnd)); }

// Used on leaving a page that waits for answers, since requests are registered under the wizard
// and late answers would otherwise arrive on another page.
void DropWizardRequests(const CWnd* page) {
  if (CWnd* wizard = WizardOf(page)) g_PendingRequests.Unregister(wizard);
}

bool IsOwner(const BCContact* user) { return g_CurrentOwner && user && user->m_number == g_CurrentOwner->m_number; }

// Not on the list (nor the owner himself).
bool Addable(const BCContact* user) { return user && !FindUserExceptKind(user->m_number, KIND_NOT_IN_LIST); }

}  // namespace

// ---- criteria ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCSearchCriteriaPage, BCAccountPage)
  ON_COMMAND(IDC_SW_BY_EMAIL, OnChooseType)
  ON_COMMAND(IDC_SW_BY_NAME, OnChooseType)
  ON_COMMAND(IDC_SW_BY_NUMBER, OnChooseType)
  ON_MESSAGE(WM_START_SEARCH, OnStartSearch)
END_MESSAGE_MAP()

BOOL BCSearchCriteriaPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  Limit(IDC_SW_NUMBER, kNumberLimit);
  Limit(IDC_SW_EMAIL, kEmailLimit);
  for (int id : {IDC_SW_NICK, IDC_SW_FIRST, IDC_SW_LAST_NAME}) Limit(id, kNameLimit);
  // The button and m_searchType are set together, because Send goes by m_searchType and does not
  // look at the buttons.
  Check(IDC_SW_BY_EMAIL, true);
  EnableFor(kByEmail);
  return TRUE;
}

// Leaves just the fields of one search type enabled and records that type for Send.
void BCSearchCriteriaPage::EnableFor(int type) {
  m_searchType = type;
  Enable(IDC_SW_EMAIL, type == kByEmail);
  for (int id : {IDC_SW_NICK, IDC_SW_FIRST, IDC_SW_LAST_NAME}) Enable(id, type == kByName);
  Enable(IDC_SW_NUMBER, type == kByNumber);
}

void BCSearchCriteriaPage::OnChooseType() {
  const int type = Checked(IDC_SW_BY_NAME) ? kByName : Checked(IDC_SW_BY_NUMBER) ? kByNumber : kByEmail;
  // Enabling comes before the focus, as a disabled field cannot take it.
  EnableFor(type);
  const int first = type == kByName ? IDC_SW_NICK : type == kByNumber ? IDC_SW_NUMBER : IDC_SW_EMAIL;
  ::SetFocus(::GetDlgItem(m_hWnd, first));
}

// Reads the fields afresh, so Retry can use it as well as Next. m_email is kept for the invitation
// page, which the wizard fills with it; the name and number searches clear it so that no earlier
// address turns up there.
bool BCSearchCriteriaPage::Send() {
  CWnd* wizard = WizardOf(this);
  if (m_searchType == kByName) {
    m_email.clear();
    return search::ByNames(search::Trimmed(m_hWnd, IDC_SW_NICK), search::Trimmed(m_hWnd, IDC_SW_FIRST),
                           search::Trimmed(m_hWnd, IDC_SW_LAST_NAME), wizard, m_hWnd);
  }
  if (m_searchType == kByNumber) {
    m_email.clear();
    return search::ByNumber(search::Trimmed(m_hWnd, IDC_SW_NUMBER), wizard, m_hWnd);
  }
  m_email = search::Trimmed(m_hWnd, IDC_SW_EMAIL);
  return search::ByEmail(m_email, wizard, m_hWnd);
}

// The request is made before the progress page appears; refused criteria keep the owner on this
// page.
LRESULT BCSearchCriteriaPage::CommitPage() { return Send() ? PAGE_SEARCH_PROGRESS : PAGE_STAY; }

LRESULT BCSearchCriteriaPage::OnStartSearch(WPARAM, LPARAM) {
  Send();
  return 0;
}

// Empties the texts only; the chosen type and m_email stay as they are.
void BCSearchCriteriaPage::ClearFields() {
  for (int id : {IDC_SW_EMAIL, IDC_SW_NICK, IDC_SW_FIRST, IDC_SW_LAST_NAME, IDC_SW_NUMBER}) SetDlgItemText(id, "");
}

// ---- searching -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCSearchProgressPage, BCAccountPage)
  ON_MESSAGE(WM_REQUEST_DONE, OnSearchDone)
  ON_COMMAND(IDC_SW_RETRY, OnRetry)
END_MESSAGE_MAP()

BOOL BCSearchProgressPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  SendDlgItemMessage(IDC_SW_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  Enable(IDC_SW_RETRY, false);
  return TRUE;
}

// Called by the wizard each time the page comes up. The -1 in m_result means no answer yet, 0
// nobody found, and a higher value the number of users found.
void BCSearchProgressPage::Enter(int fromPage) {
  m_result = -1;
  m_sourcePage = fromPage;
  Enable(IDC_SW_RETRY, false);
  Play(IDC_SW_ANIMATION);
}

// With m_result at 2 the results page follows. With 0 the source page decides: a search from the
// criteria leads to the invitation page, while a confirming search is finished and goes to the
// last page.
LRESULT BCSearchProgressPage::CommitPage() {
  if (m_result < 0) return PAGE_STAY;
  if (m_result > 0) return PAGE_SEARCH_RESULTS;
  if (m_sourcePage == PAGE_SEARCH_CRITERIA) return PAGE_SEARCH_NOT_FOUND;
  ::SendMessage(Wizard(), WM_WIZARD_CAPTION_DONE, 0, 0);
  return PAGE_SEARCH_LAST;
}

LRESULT BCSearchProgressPage::PreviousPage() {
  // The search is given up before going back, so that its answers do not come in on the page that
  // started it.
  DropWizardRequests(this);
  Stop(IDC_SW_ANIMATION);
  return m_sourcePage;
}

LRESULT BCSearchProgressPage::OnSearchDone(WPARAM result, LPARAM collected) {
  Stop(IDC_SW_ANIMATION);
  if (static_cast<int>(result) == RESULT_DONE) {
    // The count must be stored before WM_PAGE_NEXT is sent, because CommitPage chooses the next
    // page from it.
    m_result = static_cast<int>(collected);
    ::SendMessage(Wizard(), WM_PAGE_NEXT, 0, 0);
    return 0;
  }
  // After a failure m_result stays at -1, so Next does not leave the page; the owner can retry or
  // go back.
  ShowErrorBox(static_cast<int>(result), m_hWnd);
  Enable(IDC_SW_RETRY, true);
  return 0;
}

// The waiting state is restored before the search is started. The wizard then clears the users
// collected and has the source page send its request again.
void BCSearchProgressPage::OnRetry() {
  m_result = -1;
  Play(IDC_SW_ANIMATION);
  Enable(IDC_SW_RETRY, false);
  ::SendMessage(Wizard(), WM_START_SEARCH, 0, m_sourcePage);
}

// ---- the users found -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCSearchResultsPage, BCAccountPage)
  ON_MESSAGE(WM_SEARCH_RESULT, OnFound)
  ON_MESSAGE(WM_REQUEST_DONE, OnSearchDone)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_SW_RESULTS, OnItemChanged)
  ON_COMMAND(IDC_SW_DETAILS, OnDetails)
  ON_COMMAND(IDC_SW_MESSAGE, OnMessage)
  ON_MESSAGE(WM_MEASUREITEM, OnMeasureItem)
END_MESSAGE_MAP()

BOOL BCSearchResultsPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  // The control has to be attached to m_list before columns can be added through it.
  m_list.SubclassDlgItem(IDC_SW_RESULTS, this);
  m_list.InsertColumns();
  SendDlgItemMessage(IDC_SW_RESULTS_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  return TRUE;
}

// A more of 0 marks the first user of a new search: the old list is cleared, adding is ticked
// again and the buttons stay off until a user is selected. Other values just add to the list, and
// the count shown is updated each time.
LRESULT BCSearchResultsPage::OnFound(WPARAM more, LPARAM record) {
  auto* found = reinterpret_cast<BCContact*>(record);
  if (!found) return 0;
  if (more == 0) {
    ClearListView(&m_list);
    Check(IDC_SW_ADD, true);
    for (int id : {IDC_SW_DETAILS, IDC_SW_ADD, IDC_SW_ADD_LABEL, IDC_SW_MESSAGE}) Enable(id, false);
    Play(IDC_SW_RESULTS_ANIMATION);
  }
  m_list.AddContact(found);
  CString count;
  count.Format("Found %d User(s).", m_list.GetItemCount());
  SetDlgItemText(IDC_SW_COUNT, count);
  return 0;
}

LRESULT BCSearchResultsPage::OnSearchDone(WPARAM result, LPARAM more) {
  Stop(IDC_SW_RESULTS_ANIMATION);
  // A single hit is selected without a click only after a search by number, where it is the user
  // asked for; the buttons are then updated directly.
  if (m_autoSelectSingle && m_list.GetItemCount() == 1) {
    m_list.SetCurrentItem(0);
    EnableForSelection();
  }
  // The notice about too many users needs a search that ended well; a failure passed on by the
  // wizard comes with more 0.
  if (static_cast<int>(result) == RESULT_DONE && more)
    MessageBoxById(IDS_SEARCH_TOO_MANY, IDS_SEARCH_TOO_MANY_CAPTION, MB_OK | MB_ICONEXCLAMATION, m_hWnd);
  return 0;
}

void BCSearchResultsPage::OnItemChanged(NMHDR*, LRESULT* result) {
  EnableForSelection();
  *result = 0;
}

// Without a selection all of them are off. A user already on the list can be viewed and written to
// but not added, and the owner himself cannot be written to.
void BCSearchResultsPage::EnableForSelection() {
  BCContact* chosen = m_list.GetSelectedContact();
  Enable(IDC_SW_DETAILS, chosen != nullptr);
  Enable(IDC_SW_ADD, Addable(chosen));
  Enable(IDC_SW_ADD_LABEL, Addable(chosen));
  Enable(IDC_SW_MESSAGE, chosen && !IsOwner(chosen));
}

// The page may have been destroyed while the modal window ran. The handle is therefore passed in
// and tested before a member is touched.
void BCSearchResultsPage::AfterSubDialog(HWND self) {
  if (!::IsWindow(self)) return;
  m_subDialog = nullptr;
  if (m_closing) ::PostMessage(Wizard(), WM_CLOSE, 0, 0);
}

void BCSearchResultsPage::OnDetails() {
  // Copied to a local, because m_hWnd cannot be relied on after the modal window returns.
  HWND self = m_hWnd;
  if (BCContact* chosen = m_list.GetSelectedContact()) search::RunUserDetails(chosen, &m_subDialog);
  AfterSubDialog(self);
}

void BCSearchResultsPage::OnMessage() {
  HWND self = m_hWnd;
  if (BCContact* chosen = m_list.GetSelectedContact()) search::RunMessageWindow(chosen, &m_subDialog);
  AfterSubDialog(self);
}

LRESULT BCSearchResultsPage::CommitPage() {
  // The owner has made his choice, so users still on their way are no longer wanted.
  DropWizardRequests(this);
  Stop(IDC_SW_RESULTS_ANIMATION);
  HWND self = m_hWnd;
  if (BCContact* chosen = m_list.GetSelectedContact()) {
    // The order of the cases matters. A user who can be added is added if the box is ticked; the
    // owner himself gets his notice with or without the tick; what remains with the tick is a user
    // already listed. Without the tick, another user is passed over and the wizard moves on.
    const bool add = Checked(IDC_SW_ADD);
    if (add && Addable(chosen)) {
      AddUserFromSearch(chosen, m_hWnd, &m_subDialog, 0);
    } else if (IsOwner(chosen)) {
      ShowContactNotice(chosen, NOTICE_CANNOT_ADD, 1, m_hWnd, &m_subDialog);
    } else if (add) {
      ShowContactNotice(chosen, NOTICE_ALREADY_LISTED, 1, m_hWnd, &m_subDialog);
    }
    // Adding and the notices can run modal windows, so the page is tested before m_subDialog and
    // m_closing are used.
    if (!::IsWindow(self)) return PAGE_STAY;
    m_subDialog = nullptr;
    if (m_closing) {
      ::PostMessage(Wizard(), WM_CLOSE, 0, 0);
      // Staying keeps the wizard from changing pages while the posted close is waiting.
      return PAGE_STAY;
    }
  }
  ::SendMessage(Wizard(), WM_WIZARD_CAPTION_DONE, 0, 0);
  return PAGE_SEARCH_LAST;
}

LRESULT BCSearchResultsPage::PreviousPage() {
  DropWizardRequests(this);
  Stop(IDC_SW_RESULTS_ANIMATION);
  return BackPage();
}

LRESULT BCSearchResultsPage::OnMeasureItem(WPARAM, LPARAM item) {
  auto* measure = reinterpret_cast<LPMEASUREITEMSTRUCT>(item);
  // Answers only for the list view; other control types are reported as not handled.
  if (measure->CtlType != ODT_LISTVIEW) return FALSE;
  MeasureTextItemHeight(&m_list, measure);
  return TRUE;
}

// ---- nobody found: the invitation ----------------------------------------------------------

BEGIN_MESSAGE_MAP(BCSearchNotFoundPage, BCAccountPage)
  ON_COMMAND(IDC_SW_INVITE, OnInviteCheck)
  ON_COMMAND(IDC_SW_PERSONAL, OnPersonalMessage)
  ON_COMMAND(IDC_SW_OTHER, OnOtherDirectories)
  ON_MESSAGE(WM_START_SEARCH, OnStartSearch)
  ON_MESSAGE(WM_MAIL_SEND_RESULT, OnMailResult)
END_MESSAGE_MAP()

BOOL BCSearchNotFoundPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  Limit(IDC_SW_INVITE_EMAIL, kEmailLimit);
  for (int id : {IDC_SW_INVITE, IDC_SW_WATCH, IDC_SW_ASK_ADD}) Check(id, true);
  Show(IDC_SW_OTHER, search::HasOtherDirectories());
  // The mailer exists only when the integration part offers a maker, so ResetMail and
  // OnWizardClose test it for null.
  if (auto* make = IntegrationSeamOps().MakeTemplateMailSender) m_mailer = make(this, "ZELMailSubject", "ZELMailFile");
  return TRUE;
}

void BCSearchNotFoundPage::SetNextText(const char* text) {
  ::SendMessage(Wizard(), WM_WIZARD_SET_NEXT_TEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Brings the Next caption and the personal message button into line with the invite box. It runs
// when the page is shown and again on each click of that box.
void BCSearchNotFoundPage::Entered() {
  SetNextText(Checked(IDC_SW_INVITE) ? "Send Email" : "Next");
  Enable(IDC_SW_PERSONAL, Checked(IDC_SW_INVITE));
}

void BCSearchNotFoundPage::OnInviteCheck() { Entered(); }

// A new address starts without a personal message. m_address is untouched here; it changes only
// when the page is committed.
void BCSearchNotFoundPage::SetAddress(const std::string& email) {
  SetDlgItemText(IDC_SW_INVITE_EMAIL, email.c_str());
  m_personalMessage.clear();
}

// With no action ticked, a Yes to the question ends the wizard's round without a search. Otherwise
// the address is searched for once more before anything is sent, since its holder may have
// registered in the meantime.
LRESULT BCSearchNotFoundPage::CommitPage() {
  if (!Checked(IDC_SW_INVITE) && !Checked(IDC_SW_WATCH) && !Checked(IDC_SW_ASK_ADD)) {
    if (::MessageBox(m_hWnd, kNoActionQuestion, GetAppName(), MB_YESNO | MB_ICONQUESTION) != IDYES) return PAGE_STAY;
    ::SendMessage(Wizard(), WM_WIZARD_CAPTION_DONE, 0, 0);
    return PAGE_SEARCH_LAST;
  }
  const std::string email = search::Trimmed(m_hWnd, IDC_SW_INVITE_EMAIL);
  if (!search::InviteAddress(email, m_hWnd)) return PAGE_STAY;
  // Retry, the mail and the invitations use this stored address, not the field, which may be
  // refilled later.
  m_address = email;
  RequestSearchByName("", "", "", m_address.c_str(), WizardOf(this));
  return PAGE_SEARCH_PROGRESS;
}

LRESULT BCSearchNotFoundPage::PreviousPage() {
  // The caption may still read "Send Email", which would be wrong on the page returned to.
  SetNextText("Next");
  DropWizardRequests(this);
  return PAGE_SEARCH_CRITERIA;
}

LRESULT BCSearchNotFoundPage::OnStartSearch(WPARAM, LPARAM) {
  RequestSearchByName("", "", "", m_address.c_str(), WizardOf(this));
  return 0;
}

void BCSearchNotFoundPage::OnPersonalMessage() {
  // A false answer means that this page's window is gone, so nothing of the page may be used after
  // it.
  if (search::EditPersonalMessage(m_personalMessage, this, &m_subDialog)) CloseIfAsked();
}

void BCSearchNotFoundPage::OnOtherDirectories() { OpenOtherDirectories(); }

// Answers true when the wizard may go on and false when it must hold. A mail already dealt with,
// or no invitation wanted, lets it pass at once.
bool BCSearchNotFoundPage::MailStep() {
  if (m_mailState != kNothingSent || !Checked(IDC_SW_INVITE)) return true;
  const int sending =
      IntegrationSeamOps().SendTemplateMail(m_mailer, m_personalMessage.c_str(), m_address.c_str(), m_hWnd);
  // With 1 the mail is under way, and WM_MAIL_SEND_RESULT will continue the wizard. With 0 the
  // wizard goes back. Other values leave the invitation to the server.
  if (sending == 1) {
    m_mailState = kMailing;
    return false;
  }
  if (sending == 0) {
    ::SendMessage(Wizard(), WM_PAGE_BACK, 0, 0);
    return false;
  }
  m_mailState = kThroughServer;
  return true;
}

LRESULT BCSearchNotFoundPage::OnMailResult(WPARAM result, LPARAM value) {
  // Only a mail still being waited for counts; after ResetMail a late result is ignored.
  if (m_mailState != kMailing) return 0;
  SetNextText("Next");
  // Success posts a finished search to the wizard, whose OnSearchDone calls MailStep again. As the
  // state is no longer kNothingSent, that call answers true and the wizard reaches the last page
  // with nobody found.
  if (static_cast<int>(result) == RESULT_DONE) {
    ::PostMessage(Wizard(), WM_REQUEST_DONE, RESULT_DONE, 0);
  } else if (IntegrationSeamOps().ShowMailSendResult(static_cast<int>(value), m_hWnd)) {
    // The failed mail is replaced by an invitation through the server. The wizard then continues
    // as after a success, or closes if that was asked for while the mail was going out.
    m_mailState = kThroughServer;
    ::PostMessage(Wizard(), m_closing ? static_cast<UINT>(WM_CLOSE) : static_cast<UINT>(WM_REQUEST_DONE), RESULT_DONE, 0);
  } else {
    ::SendMessage(Wizard(), WM_PAGE_BACK, 0, 0);
  }
  return 0;
}

// Runs whenever the progress page is left. kThroughServer is kept because SendInvitations reads it
// right after; kMailing is dropped, so an invitation the mailer has handled is not sent again by
// the server.
void BCSearchNotFoundPage::ResetMail() {
  if (m_mailState == kThroughServer) return;
  if (m_mailState == kMailing && m_mailer) IntegrationSeamOps().AbortMailSend(m_mailer);
  m_mailState = kNothingSent;
}

void BCSearchNotFoundPage::SendInvitations() {
  HWND self = m_hWnd;
  // The server is asked to mail only if the mailer could not and the invite box is still ticked;
  // the watch and the request to add go out by their own boxes.
  const int throughServer = m_mailState == kThroughServer && Checked(IDC_SW_INVITE);
  InviteByEmail(m_address.c_str(), throughServer, Checked(IDC_SW_WATCH), Checked(IDC_SW_ASK_ADD),
                m_personalMessage.c_str(), this, &m_subDialog);
  // InviteByEmail may open a window through m_subDialog, so the page can be gone when it returns.
  if (!::IsWindow(self)) return;
  m_subDialog = nullptr;
  SetNextText("Next");
  CloseIfAsked();
}

void BCSearchNotFoundPage::CloseIfAsked() {
  if (m_closing) ::PostMessage(Wizard(), WM_CLOSE, 0, 0);
}

LRESULT BCSearchNotFoundPage::OnWizardClose() {
  // Aborts without looking at m_mailState, because the page will not be there to receive a result.
  if (m_mailer) IntegrationSeamOps().AbortMailSend(m_mailer);
  return 0;
}

BCNotifyEntryPage::BCNotifyEntryPage() : BCSearchNotFoundPage(kNotifyHelpId) {}

BOOL BCNotifyEntryPage::OnInitDialog() {
  // The base ticks the watch box, and hiding it below leaves it ticked. CommitPage therefore finds
  // an action chosen, and SendInvitations passes the watch on.
  BCSearchNotFoundPage::OnInitDialog();
  SetDlgItemText(IDC_SW_TITLE, ResourceText(IDS_NOTIFY_ENTRY_TITLE));
  SetDlgItemText(IDC_SW_TEXT, ResourceText(IDS_NOTIFY_ENTRY_TEXT));
  // The watch is what this wizard is for: always asked, never offered.
  Show(IDC_SW_WATCH, false);
  Show(IDC_SW_WATCH_LABEL, false);
  return TRUE;
}

// ---- the last page --------------------------------------------------------------------

BOOL BCSearchLastPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  Check(m_yes, true);
  return TRUE;
}

// Yes starts another round at m_startPage. Otherwise the close is posted, not sent, so that this
// call returns before the wizard goes away.
LRESULT BCSearchLastPage::CommitPage() {
  if (!Checked(m_yes)) {
    ::PostMessage(Wizard(), WM_CLOSE, 0, 0);
    return PAGE_STAY;
  }
  ::SendMessage(Wizard(), WM_WIZARD_CAPTION_CANCEL, 0, 0);
  return m_startPage;
}
