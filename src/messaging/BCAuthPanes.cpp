/*
 * Handles two kinds of incoming notice: a request the owner allows, denies or ignores, and a
 * notice whose sender can be added. OnLoadEvent sets the buttons for the event, and the handlers
 * answer through SendUserEvent or the contact list functions and record the outcome with
 * SetRequestState. In the request pane the enabled buttons are themselves the record of what is
 * still open: Settle waits until both the answer and the adding are done. CommitPage decides what
 * leaving the page means for a notice without an answer.
 */
#include "messaging/BCAuthPanes.h"

#include <string>

#include "core/BCContactList.h"
#include "core/BCRequests.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCUtil.h"
#include "messaging/BCPaneTexts.h"
#include "resources/ids.h"
#include "ui/BCTextDialog.h"

namespace {

constexpr int kServerRoute = 1;
constexpr int kReasonLimit = 180;

// A null sender counts as not listed, and KIND_NOT_IN_LIST is passed as the kind to leave out, so
// such an entry does not count either.
bool IsListed(const BCContact* sender) {
  return sender && FindUserExceptKind(sender->m_number, KIND_NOT_IN_LIST) != nullptr;
}

}  // namespace

// ---- BCAuthRequestPane ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCAuthRequestPane, BCIncomingPane)
  ON_COMMAND(IDC_AUTH_ALLOW, OnAllow)
  ON_COMMAND(IDC_AUTH_DENY, OnDeny)
  ON_COMMAND(IDC_AUTH_ADD, OnAddUser)
  ON_COMMAND(IDC_AUTH_IGNORE, OnIgnore)
END_MESSAGE_MAP()

BCAuthRequestPane::BCAuthRequestPane(BCContact* context, CWnd* parent)
    : BCIncomingPane(context, IDD_AUTH_REQUEST_PANE, 85, parent) {}

void BCAuthRequestPane::OnLoadEvent(BCEventRecord* event) {
  SetDlgItemText(IDC_AUTH_REASON, TextAfterBasicInfo(event->m_text));
  Enable(IDC_AUTH_ALLOW, true);
  Enable(IDC_AUTH_DENY, true);
  Enable(IDC_AUTH_IGNORE, true);
  // Adding is offered only for a sender who is not listed yet; for a listed one the button starts
  // off, and a single answer settles the request.
  Enable(IDC_AUTH_ADD, !IsListed(m_context));
}

void BCAuthRequestPane::AnsweredOnce() {
  Enable(IDC_AUTH_ALLOW, false);
  Enable(IDC_AUTH_DENY, false);
  // With Add still enabled the pane stays open, so the owner can allow the request first and add
  // the user afterwards. OnAddUser makes the mirrored check on Deny, so either order ends in
  // Settle.
  if (!IsEnabled(IDC_AUTH_ADD)) Settle();
}

void BCAuthRequestPane::OnAllow() {
  if (!m_context) return;
  SetRequestState(REQUEST_ACCEPTED);
  SendUserEvent(m_context, EVT_AUTH_GRANTED, "", kServerRoute, EVF_NORMAL, nullptr);
  AnsweredOnce();
}

void BCAuthRequestPane::OnDeny() {
  if (!m_context) return;
  BCTextDialog reason(m_context, kReasonLimit, IDS_DENY_CAPTION, IDS_DENY_PROMPT, "", -1, this);
  const INT_PTR answer = RunSubDialog(reason);
  // Tested before the answer: when the close is passed on, the handler stops without recording or
  // sending a refusal.
  if (PassCloseToWindow()) return;
  // Cancelled: the request stays unanswered and nothing is sent.
  if (answer != IDOK) return;
  SetRequestState(REQUEST_REFUSED);
  const std::string text = static_cast<const char*>(reason.m_text);
  SendUserEvent(m_context, EVT_AUTH_DENIED, text.c_str(), kServerRoute, EVF_NORMAL, nullptr);
  AnsweredOnce();
}

void BCAuthRequestPane::OnAddUser() {
  if (!m_context) return;
  AddUserFromSearch(m_context, m_hWnd, &m_subDialog, 0);
  // The pointer was lent to the call for the dialog it runs; it is cleared before anything else so
  // that no stale dialog is left in it.
  m_subDialog = nullptr;
  if (PassCloseToWindow()) return;
  // Turned off whatever the call returned, so adding is offered once per loaded event.
  Enable(IDC_AUTH_ADD, false);
  if (!IsEnabled(IDC_AUTH_DENY)) Settle();
}

void BCAuthRequestPane::OnIgnore() {
  if (!m_context) return;
  m_context->SetListKind(KIND_NOT_IN_LIST);
  AddToIgnoreList(m_context, m_hWnd, &m_subDialog);
  m_subDialog = nullptr;
  Enable(IDC_AUTH_ADD, false);
  Enable(IDC_AUTH_IGNORE, false);
  Enable(IDC_AUTH_ALLOW, false);
  PassCloseToWindow();
}

LRESULT BCAuthRequestPane::CommitPage() {
  // AnsweredOnce turns Deny off, so an enabled Deny stands for a request without an answer. OK in
  // the question returns 0 and lets the page go.
  if (!m_event || !IsEnabled(IDC_AUTH_DENY)) return 0;
  return MessageBoxById(IDS_IGNORE_REQUEST_TEXT, IDS_IGNORE_REQUEST_CAPTION, MB_OKCANCEL | MB_ICONQUESTION,
                        WindowHandle()) == IDOK
             ? 0
             : 1;
}

// ---- BCAddedYouPane ------------------------------------------------------------------------

const char* AddedYouText(int eventType, DWORD* helpId) {
  // Text and help id are chosen together, and OnLoadEvent passes m_helpId, so the pane's help
  // follows the notice shown. The default branch serves the registered future user and also
  // catches every other kind.
  switch (eventType) {
    case EVT_ADDED_YOU:
      *helpId = 91;
      return "The user added you to his/her contact list";
    case EVT_ASKED_TO_BE_ADDED:
      *helpId = 90;
      return "The user requested to be added to your contact list";
    default:
      *helpId = 84;
      return "This user,who was on your \"Future Users Watch List\" has registered to the ZEL";
  }
}

BEGIN_MESSAGE_MAP(BCAddedYouPane, BCIncomingPane)
  ON_COMMAND(IDC_ADDED_ADD, OnAddUser)
  ON_COMMAND(IDC_ADDED_INFO, OnDetails)
END_MESSAGE_MAP()

BCAddedYouPane::BCAddedYouPane(BCContact* context, CWnd* parent)
    : BCIncomingPane(context, IDD_ADDED_YOU_PANE, 91, parent) {}

void BCAddedYouPane::OnLoadEvent(BCEventRecord* event) {
  SetDlgItemText(IDC_ADDED_TEXT, AddedYouText(event->m_kind, &m_helpId));
  // For a registered future user Add is offered even when he is already listed.
  Enable(IDC_ADDED_ADD, event->m_kind == EVT_FUTURE_USER_REGISTERED || !IsListed(m_context));
}

void BCAddedYouPane::OnAddUser() {
  if (!m_context || !m_event) return;
  // The last argument is 1 only when the user asked to be added; the other notices pass 0, as the
  // request pane does.
  const bool added =
      AddUserFromSearch(m_context, m_hWnd, &m_subDialog, m_event->m_kind == EVT_ASKED_TO_BE_ADDED ? 1 : 0);
  m_subDialog = nullptr;
  if (PassCloseToWindow()) return;
  if (added) {
    SetRequestState(REQUEST_ACCEPTED);
    Settle();
    return;
  }
  // A failed or cancelled add records no state, so the notice is still unanswered when CommitPage
  // runs.
  Enable(IDC_ADDED_ADD, false);
}

// Posted to the window, so the details command is handled after this handler has returned.
void BCAddedYouPane::OnDetails() { ::PostMessage(WindowHandle(), WM_COMMAND, IDC_SENDER_DETAILS, 0); }

// A watched future user who registered is added when his notice is left
// unanswered; the other notices count as seen.
LRESULT BCAddedYouPane::CommitPage() {
  // A notice accepted in OnAddUser stops here and is not added a second time. Every path returns
  // 0, so this pane never holds the window back.
  if (!m_event || GetRequestState() != REQUEST_UNANSWERED) return 0;
  if (m_event->m_kind != EVT_FUTURE_USER_REGISTERED) {
    SetRequestState(REQUEST_REFUSED);
    return 0;
  }
  if (m_context && AddUserFromSearch(m_context, m_hWnd, &m_subDialog, 0)) {
    SetRequestState(REQUEST_ACCEPTED);
    m_subDialog = nullptr;
    PassCloseToWindow();
  }
  m_subDialog = nullptr;
  return 0;
}
