#include "messaging/BCSendChatDialog.h"

#include "core/BCIncomingRequests.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "messaging/BCEventSendDialogs.h"
#include "messaging/BCRequestPaneMenus.h"
#include "messaging/BCSendMessages.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/menu/WinMenus.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr DWORD kChatHelp = 31;
constexpr int kNoFreePort = -2;

void SayStopById(HWND window, UINT id) { ::MessageBox(window, ResourceText(id), "", MB_OK | MB_ICONSTOP); }

}  // namespace

BEGIN_MESSAGE_MAP(BCSendChatDialog, BCSendDialog)
  ON_COMMAND(IDC_SEND, OnSend)
  ON_COMMAND(IDC_CHAT_JOIN, OnJoinSessionMenu)
  ON_COMMAND_RANGE(kFirstJoinSessionCommand, kLastJoinSessionCommand, OnJoinSession)
END_MESSAGE_MAP()

BCSendChatDialog::BCSendChatDialog(BCContact* contact, const char* subject, CWnd* parent)
    : BCSendDialog(contact, EVT_CHAT_REQUEST, 1, IDD_SEND_CHAT, kChatHelp, nullptr, parent),
      m_autoSend(subject != nullptr),
      m_subject(subject ? subject : "") {}

BCSendChatDialog::BCSendChatDialog(BCContact* contact, int port, const char* chatName, CWnd* parent)
    : BCSendDialog(contact, EVT_CHAT_REQUEST, 1, IDD_SEND_CHAT, kChatHelp, nullptr, parent),
      m_port(port),
      m_chatName(chatName ? chatName : ""),
      m_autoSend(1) {}

BOOL BCSendChatDialog::OnInitDialog() {
  BCSendDialog::OnInitDialog();
  SendDlgItemMessage(IDC_SEND_TEXT, EM_LIMITTEXT, kRequestTextLimit, 0);
  SetStatusLine(IDS_SEND_READY);
  if (m_autoSend) {
    SetDlgItemText(IDC_SEND_TEXT, m_subject.substr(0, kRequestTextLimit).c_str());
    EnableItem(IDC_CHAT_JOIN, FALSE);
    m_eventText = m_subject.substr(0, kRequestTextLimit);
    Send(Contact(), ROUTE_ONLINE, DELIVERY_NORMAL);
    return TRUE;
  }
  const BCContact* contact = Contact();
  const bool freeForChat = g_CurrentOwner && (g_CurrentOwner->m_statusFlags & STATUS_FREE_FOR_CHAT);
  EnableItem(IDC_CHAT_JOIN, freeForChat || (contact && CountJoinableChatSessions(contact->m_number) > 0));
  return TRUE;
}

bool ReadRequestText(BCSendDialog* dialog, const char* fieldName, std::string* text) {
  CString typed;
  dialog->GetDlgItemText(IDC_SEND_TEXT, typed);
  std::string kept = WithoutLeadingBlanks(static_cast<const char*>(typed));
  if (!CheckFieldText(kept.c_str(), fieldName, 0, 0, dialog->m_hWnd)) return false;
  *text = kept.substr(0, kRequestTextLimit);
  return true;
}

bool BCSendChatDialog::Validate() { return ReadRequestText(this, "Chat Request", &m_eventText); }

void BCSendChatDialog::EnableControls(int on) {
  BCSendDialog::EnableControls(on);
  EnableItem(IDC_CHAT_JOIN, on && !m_autoSend);
}

void BCSendChatDialog::Send(BCContact* contact, int route, DWORD flags) {
  BCSendDialog::Send(contact, route, flags);
  m_requestId = static_cast<short>(
      SendChatRequest(contact, m_eventText.c_str(), m_port, m_port ? m_chatName.c_str() : "", flags, this));
}

BCEventRecord* BCSendChatDialog::MakeQueuedEvent() {
  BCContact* target = QueueTarget();
  return target ? new BCChatRequestEvent(target->m_number, m_eventText.c_str()) : nullptr;
}

void BCSendChatDialog::OnSend() {
  m_port = 0;
  m_chatName.clear();
  if (!Validate()) return;
  m_sendLaterMode = GetSendLaterMode();
  if (!CheckReachable(true)) return;
  SendOrQueue();
}

void BCSendChatDialog::OnJoinSessionMenu() {
  BCContact* contact = Contact();
  if (!contact || !Validate()) return;
  m_ports.clear();
  HMENU menu = CreatePopupMenu();
  const int added = BuildJoinChatMenu(menu, kFirstJoinSessionCommand, contact->m_number, &m_ports);
  if (added > 0) TrackMenuUnderButton(this, IDC_CHAT_JOIN, menu);
  DestroyMenu(menu);
}

void BCSendChatDialog::OnJoinSession(UINT id) {
  BCContact* contact = Contact();
  if (!contact) return;
  EnableItem(IDC_SEND_INFO, FALSE);
  const size_t i = id - kFirstJoinSessionCommand;
  if (i >= m_ports.size()) return;
  m_sendLaterMode = SEND_NOW;
  if (m_ports[i] == 0) {
    // The owner's own room, opened on acceptance.
    m_port = 0;
    m_chatName = g_CurrentOwner && g_CurrentOwner->m_chatRoomName ? g_CurrentOwner->m_chatRoomName : "";
    if (!CheckReachable(true)) return;
    g_HostOwnChatRoom = 1;
    SendOrQueue();
    return;
  }
  char name[256];
  FindChatNameByPort(m_ports[i], name, sizeof name);
  m_chatName = name;
  m_port = m_ports[i];
  if (contact->GetListKind() != KIND_LISTED_ONLINE) {
    m_waiting = 1;
    EnableControls(0);
    PostMessage(WM_SEND_RESULT, static_cast<WPARAM>(RESULT_LOCAL_FAILURE), m_requestId);
    return;
  }
  if (CheckReachable(false)) Send(contact, ROUTE_ONLINE, DELIVERY_NORMAL);
}

void BCSendChatDialog::OnRequestAccepted(BCEventRecord* reply) {
  auto* chat = dynamic_cast<BCChatRequestEvent*>(reply);
  if (m_port != 0 || !chat) return;
  RestoreIfIconic();
  const int result = OpenJoinChatWindow(Contact(), chat->m_port, chat->m_reply2);
  if (result <= 0) SayStopById(m_hWnd, result == kNoFreePort ? IDS_NO_FREE_PORT : IDS_CHAT_NOT_OPENED);
}
