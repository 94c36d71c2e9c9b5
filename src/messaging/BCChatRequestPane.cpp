/*
 * Puts one incoming chat request in front of the owner and turns his choice into a reply to the
 * sender. Loading an event fills in the texts and opens the buttons only while the request is
 * unanswered. Accepting, adding to a session, declining and committing the page all send through
 * Answer and then record a state, 0 for accepted or 1 for refused. Those paths check that state
 * first, which keeps a second reply from going out. The session menu and its command handler share
 * m_ports, where a port's position gives its command id.
 */
#include "messaging/BCChatRequestPane.h"

#include <string>

#include "core/BCContactList.h"
#include "core/BCIncomingEvents.h"
#include "core/BCIncomingRequests.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "messaging/BCRequestPaneMenus.h"
#include "messaging/BCSendChatDialog.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/menu/WinMenus.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr DWORD kChatPaneHelp = 81;
constexpr int kNoFreePort = -2;

bool FreeForChat() { return g_CurrentOwner && (g_CurrentOwner->m_statusFlags & STATUS_FREE_FOR_CHAT); }

}  // namespace

BEGIN_MESSAGE_MAP(BCChatRequestPane, BCDecliningPane)
  ON_COMMAND(IDC_CHAT_PANE_ACCEPT, OnAccept)
  ON_COMMAND(IDC_CHAT_PANE_ADD, OnAddToSessionMenu)
  ON_COMMAND(IDC_CHAT_PANE_DECLINE, OnDeclineMenu)
  ON_COMMAND_RANGE(kFirstJoinSessionCommand, kLastJoinSessionCommand, OnAddToSession)
END_MESSAGE_MAP()

BCChatRequestPane::BCChatRequestPane(BCContact* context, CWnd* parent)
    : BCDecliningPane(context, IDD_CHAT_REQUEST_PANE, kChatPaneHelp, parent) {}

// Null when no event is loaded or the event is of another class, so callers test the result before
// use.
BCChatRequestEvent* BCChatRequestPane::Request() const { return dynamic_cast<BCChatRequestEvent*>(m_event); }

// A chat text that is neither null nor empty marks an invitation into a session that already
// exists; anything else is a plain request for a new chat.
bool BCChatRequestPane::IsInvitation() const {
  const BCChatRequestEvent* chat = Request();
  return chat && chat->m_chatText && *chat->m_chatText;
}

void BCChatRequestPane::OnLoadEvent(BCEventRecord* event) {
  SetDlgItemText(IDC_CHAT_PANE_SUBJECT, event->m_text ? event->m_text : "");
  // The buttons start out disabled, so a request answered earlier returns below with no way to
  // answer it again.
  DisableAnswerButtons();
  if (GetRequestState() != REQUEST_UNANSWERED) {
    PostRequestState(GetRequestState());
    return;
  }
  const BCContact* sender = m_context;
  if (IsInvitation()) {
    SetDlgItemText(IDC_CHAT_PANE_LABEL, "Chat Session Join Reason:");
  } else {
    SetDlgItemText(IDC_CHAT_PANE_LABEL, "Chat Reason:");
    // Add needs something to offer: the owner's own room when he is free for chat, or at least one
    // session this sender can join. For an invitation it stays disabled.
    Enable(IDC_CHAT_PANE_ADD, FreeForChat() || (sender && CountJoinableChatSessions(sender->m_number) != 0));
  }
  Enable(IDC_CHAT_PANE_ACCEPT, true);
  Enable(IDC_CHAT_PANE_DECLINE, true);
}

void BCChatRequestPane::DisableAnswerButtons() {
  for (int id : {IDC_CHAT_PANE_ACCEPT, IDC_CHAT_PANE_ADD, IDC_CHAT_PANE_DECLINE}) Enable(id, false);
}

void BCChatRequestPane::Answer(const char* text, const char* session, DWORD status, int port) {
  if (!m_context || !m_event) return;
  ReplyChatRequest(m_context->m_number, text, session, status, static_cast<short>(m_event->m_requestId), port);
}

void BCChatRequestPane::OnAccept() {
  BCChatRequestEvent* chat = Request();
  if (!chat || !m_context || GetRequestState() != REQUEST_UNANSWERED) return;
  int result = 0;
  int port = 0;
  if (IsInvitation()) {
    // Returning here sends nothing and records no state, so the request can still be declined.
    if (!CanConnectDirectly(m_context)) {
      ShowErrorBox(RESULT_OLD_VERSION, m_hWnd);
      return;
    }
    result = OpenJoinChatWindow(m_context, chat->m_port, chat->m_reply2);
  } else {
    // Hosting fills in the port that the reply carries; the join path above leaves it at 0.
    OpenHostChatWindow(m_context, &result, &port, 0);
  }
  // A result of 0 or below means no chat window opened: the sender gets a refusal, and -2 selects
  // the message about ports.
  if (result > 0) {
    Answer("", "", PEER_STATUS_ACCEPTED, port);
    SetRequestState(0);
  } else {
    Answer("", "", PEER_STATUS_REFUSED, 0);
    SetRequestState(1);
    MessageBoxById(result == kNoFreePort ? IDS_NO_FREE_PORT : IDS_CHAT_NOT_OPENED, 0, MB_OK | MB_ICONSTOP, m_hWnd);
  }
  RequestSettled();
}

void BCChatRequestPane::OnAddToSessionMenu() {
  if (!m_context) return;
  // Rebuilt each time the menu opens and kept after it is destroyed, because OnAddToSession looks
  // the chosen port up here.
  m_ports.clear();
  HMENU menu = CreatePopupMenu();
  if (BuildJoinChatMenu(menu, kFirstJoinSessionCommand, m_context->m_number, &m_ports) > 0)
    TrackMenuUnderButton(this, IDC_CHAT_PANE_ADD, menu);
  DestroyMenu(menu);
}

void BCChatRequestPane::OnAddToSession(UINT id) {
  // The first command id gives index 0. The subtraction is unsigned, so an id below the range
  // would become a huge index and fail the size check.
  const size_t i = id - kFirstJoinSessionCommand;
  if (i >= m_ports.size() || GetRequestState() != REQUEST_UNANSWERED) return;
  if (m_ports[i] == 0) {
    // The owner's own room, opened now.
    if (!FreeForChat()) return;
    // Set before OnAccept, so the flag is already in place when the host window opens.
    g_HostOwnChatRoom = 1;
    OnAccept();
    return;
  }
  char name[256];
  // When no session has this port any more, nothing is sent and the request stays open.
  if (!FindChatNameByPort(m_ports[i], name, sizeof name)) return;
  DisableAnswerButtons();
  Answer("", name, PEER_STATUS_ACCEPTED, m_ports[i]);
  SetRequestState(0);
  Settle();
}

void BCChatRequestPane::OnDeclineMenu() { ShowDeclineMenu(this, IDC_CHAT_PANE_DECLINE); }

void BCChatRequestPane::Decline(const char* text, DWORD status) {
  if (GetRequestState() != REQUEST_UNANSWERED) return;
  Answer(text, "", status, 0);
  SetRequestState(1);
  RequestSettled();
}

void BCChatRequestPane::RefuseIfUnanswered() {
  if (GetRequestState() != REQUEST_UNANSWERED) return;
  Answer("", "", PEER_STATUS_REFUSED, 0);
  SetRequestState(1);
}

LRESULT BCChatRequestPane::CommitPage() {
  RefuseIfUnanswered();
  return 0;
}
