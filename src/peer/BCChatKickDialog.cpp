/*
 * Runs one vote on removing a participant, from the owner's double-click to the notice with the
 * result. Start confirms the choice, sends the request and fills the set of awaited voters; Count
 * takes each answer out of that set, and Decide ends the vote when the set is empty or the timer
 * fires. Both the confirmation and the result are shown in a modal loop, during which votes,
 * departures and close requests still arrive, so the flags for a started, decided or closing
 * dialog guard every way in. A dialog holds one vote at most.
 */
#include "peer/BCChatKickDialog.h"

#include <cstdio>

#include "core/BCSharedIcons.h"
#include "peer/BCChatCodes.h"
#include "peer/BCChatSession.h"
#include "platform/afx/AfxControls.h"
#include "resources/ids.h"

namespace {
std::string Counts(const char* format, const char* name, int votesFor, int votesAgainst) {
  // The format must take a string and two ints in this order; a text longer than 255 characters is
  // cut.
  char text[256];
  std::snprintf(text, sizeof text, format, name, votesFor, votesAgainst);
  return text;
}
}  // namespace

BCChatKickDialog::BCChatKickDialog(BCChatSession* session, CWnd* chatWindow)
    : BCModelessDialog(IDD_CHAT_KICK, GetSharedIcon(0), chatWindow), m_session(session), m_chatWindow(chatWindow) {}

BOOL BCChatKickDialog::OnInitDialog() {
  BCModelessDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, IDC_CHAT_KICK_LIST);
  for (BCChatParticipant* p : m_session->Members()) {
    int row = static_cast<int>(::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p->GetName())));
    // Each row carries the member's number, so later lookups depend neither on the row's position
    // nor on the name, which two members may share.
    if (row >= 0) ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(p->GetUin()));
  }
  ShowCounts();
  return TRUE;
}

void BCChatKickDialog::ShowCounts() {
  SetDlgItemText(IDC_CHAT_KICK_FOR, std::to_string(m_for).c_str());
  SetDlgItemText(IDC_CHAT_KICK_AGAINST, std::to_string(m_against).c_str());
  SetDlgItemText(IDC_CHAT_KICK_LEFT, std::to_string(m_waiting.size()).c_str());
}

bool BCChatKickDialog::Ask(const std::string& text, const char* caption) {
  BCChatNoticeDialog notice(text.c_str(), caption, true, this);
  // The notice lives on this stack frame, so the pointer is set only while its modal loop runs; a
  // non-null m_notice tells the other methods that Ask has not returned yet.
  m_notice = &notice;
  INT_PTR answer = notice.DoModal();
  m_notice = nullptr;
  return answer == IDOK;
}

void BCChatKickDialog::CloseWhenFree() {
  if (m_notice) {
    // Closing now would destroy the dialog under the Ask that is still running. The notice is
    // asked to end instead, and the method that called Ask closes the dialog once it returns.
    m_closeAsked = true;
    m_notice->PostMessage(WM_CLOSE_WINDOW);
    return;
  }
  Close();
}

void BCChatKickDialog::Start(DWORD target) {
  if (m_started) return;
  BCChatParticipant* p = m_session->FindMember(target);
  if (!p) return;
  // Lets DropVoter end the question if this very member leaves while it is shown.
  m_confirming = target;
  std::string text = std::string("Are you sure you want to kick\nuser ") + p->GetName() + " ?";
  bool yes = Ask(text, "Kick User?");
  m_confirming = 0;
  if (m_closeAsked || !::IsWindow(m_hWnd)) {
    Close();
    return;
  }
  // The member may have left during the question, so it is looked up again and the earlier pointer
  // is not used any more.
  if (!yes || !m_session->FindMember(target)) return;
  m_started = true;
  m_target = target;
  m_session->SendKickRequest(target);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CHAT_KICK_LIST), FALSE);
  // The target has no vote to wait for. With members A, B and C and target C, the set holds A and
  // B while the counts start at 1 to 1.
  for (BCChatParticipant* member : m_session->Members())
    if (member->GetUin() != target) m_waiting.insert(member->GetUin());
  SetDlgItemText(IDC_CHAT_KICK_STATE, "Sent Request,Waiting For Reply.");
  m_for = 1;
  m_against = 1;
  ShowCounts();
  SetTimer(CHAT_KICK_TIMER, CHAT_KICK_WAIT_MS);
}

void BCChatKickDialog::Count(DWORD voter, DWORD target, int* counter) {
  // The erase comes last, so a vote about another target does not use up the voter's turn. It
  // returns 0 for a number that is not awaited, so a second answer from the same voter counts
  // nothing.
  if (!m_started || m_decided || target != m_target || !m_waiting.erase(voter)) return;
  ++*counter;
  ShowCounts();
  Decide(false);
}

void BCChatKickDialog::VoteFor(DWORD voter, DWORD target) { Count(voter, target, &m_for); }
void BCChatKickDialog::VoteAgainst(DWORD voter, DWORD target) { Count(voter, target, &m_against); }

void BCChatKickDialog::DropVoter(DWORD uin) {
  // Once decided the dialog closes by itself when its notice has ended; the
  // target's link ending meanwhile changes nothing.
  if (m_decided) return;
  if (m_confirming == uin && m_notice) m_notice->PostMessage(WM_CLOSE_WINDOW);
  // Without its target the vote has no purpose: it ends with no result sent.
  if (m_started && uin == m_target) {
    CloseWhenFree();
    return;
  }
  HWND list = ::GetDlgItem(m_hWnd, IDC_CHAT_KICK_LIST);
  int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    if (static_cast<DWORD>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0)) != uin) continue;
    ::SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    // A voter who leaves counts for neither side, but may have been the last one awaited, so the
    // vote may be decided here.
    m_waiting.erase(uin);
    ShowCounts();
    if (m_started) Decide(false);
    return;
  }
}

void BCChatKickDialog::Decide(bool force) {
  if (m_decided || (!force && !m_waiting.empty())) return;
  // Set before anything is sent or shown: the messages handled while the notice is open could
  // otherwise decide the vote a second time.
  m_decided = true;
  KillTimer(CHAT_KICK_TIMER);
  BCChatParticipant* target = m_session->FindMember(m_target);
  // Copied now, so the texts below do not need the participant after the chat window has handled
  // its event; a target already gone is named by its number.
  std::string name = target ? target->GetName() : std::to_string(m_target);
  std::string text;
  const char* caption;
  // A tie keeps the user: with no answers the counts stay 1 to 1 and nobody is kicked, while a
  // single vote for makes it 2 to 1 and kicks.
  if (m_against < m_for) {
    m_session->SendKicked(m_target, m_for, m_against);
    if (m_chatWindow)
      ::SendMessage(m_chatWindow->m_hWnd, WM_CHAT_LINK_EVENT, CHAT_EVT_PARTICIPANT_TO_PENDING, static_cast<LPARAM>(m_target));
    text = Counts("User %s Kicked.      \nFor - %d\nAgainst - %d", name.c_str(), m_for, m_against);
    caption = "User Was Kicked";
  } else {
    m_session->SendNotKicked(m_target, m_for, m_against);
    text = Counts("User %s Not Kicked.      \nFor - %d\nAgainst - %d", name.c_str(), m_for, m_against);
    caption = "User Not Kicked";
  }
  SetDlgItemText(IDC_CHAT_KICK_STATE, text.c_str());
  Ask(text, caption);
  Close();
}

BOOL BCChatKickDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_CHAT_KICK_LIST && HIWORD(wParam) == LBN_DBLCLK) {
    HWND list = ::GetDlgItem(m_hWnd, IDC_CHAT_KICK_LIST);
    int row = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
    if (row >= 0) Start(static_cast<DWORD>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0)));
    return TRUE;
  }
  return BCModelessDialog::OnCommand(wParam, lParam);
}

BOOL BCChatKickDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_TIMER && wParam == CHAT_KICK_TIMER) {
    if (!m_decided) {
      // Time is up: the vote is decided on the answers so far, and those still awaited count for
      // neither side.
      Decide(true);
    } else {
      KillTimer(CHAT_KICK_TIMER);
    }
    *result = 0;
    return TRUE;
  }
  // While a notice is open a close request must not reach the base class, which would act on it at
  // once.
  if ((message == WM_CLOSE_WINDOW || message == WM_CLOSE) && m_notice) {
    CloseWhenFree();
    *result = 0;
    return TRUE;
  }
  return BCModelessDialog::OnWndMsg(message, wParam, lParam, result);
}

void BCChatKickDialog::PostNcDestroy() {
  // Told before the base class runs, since a modeless dialog commonly deletes itself in its
  // PostNcDestroy.
  if (m_chatWindow && ::IsWindow(m_chatWindow->m_hWnd))
    ::SendMessage(m_chatWindow->m_hWnd, WM_CHAT_LINK_EVENT, CHAT_EVT_VOTE_DIALOG_GONE, 0);
  BCModelessDialog::PostNcDestroy();
}
