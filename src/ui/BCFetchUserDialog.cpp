#include "ui/BCFetchUserDialog.h"

#include <memory>
#include <string>

#include "core/BCContactList.h"
#include "core/BCLoginFlow.h"
#include "core/BCSharedIcons.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCPacket.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinAnimate.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCStatusNoticeDialog.h"

namespace {

constexpr BCStatusNoticeRow kNoticeRows[] = {
    {FETCH_AWAY, 24, IDS_FETCH_AWAY_LABEL, IDS_AWAY_REPLY_LABEL, IDS_LEAVE_MESSAGE, 0, IDS_USER_AWAY_CAPTION},
    {FETCH_NA, 91, IDS_FETCH_NA_LABEL, IDS_NA_REPLY_LABEL, IDS_LEAVE_MESSAGE, 0, IDS_USER_NA_CAPTION},
    {FETCH_DND, 87, IDS_FETCH_DND_LABEL, IDS_DND_REPLY_LABEL, IDS_SEND_TO_CONTACT_LIST, IDS_URGENT,
     IDS_USER_DND_CAPTION},
    {FETCH_FREE_FOR_CHAT, 81, IDS_FETCH_CHAT_LABEL, IDS_CHAT_REPLY_LABEL, IDS_SEND_TO_CONTACT_LIST, IDS_URGENT,
     IDS_USER_CHAT_CAPTION},
    {FETCH_OCCUPIED, 59, IDS_FETCH_OCCUPIED_LABEL, IDS_OCCUPIED_REPLY_LABEL, IDS_SEND_TO_CONTACT_LIST, IDS_URGENT,
     IDS_USER_OCCUPIED_CAPTION},
};

int IconFor(int kind) {
  switch (kind) {
    case FETCH_AWAY: return 24;
    case FETCH_OCCUPIED: return 59;
    case FETCH_NA: return 91;
    case FETCH_DND: return 87;
    case FETCH_FREE_FOR_CHAT: return 81;
    default: return 26;
  }
}

// The texts of the details are cut here; longer ones come whole off the wire.
constexpr std::size_t kDetailSize = 256;
constexpr int kLongestWireText = -1;

std::string ReadCut(BCPacket* packet) {
  std::unique_ptr<char, decltype(&std::free)> text(packet->ReadString(kLongestWireText), &std::free);
  char cut[kDetailSize];
  CopyTextCut(cut, sizeof cut, text.get());
  return cut;
}

}  // namespace

const BCStatusNoticeRow& StatusNoticeRowFor(int kind) {
  for (const BCStatusNoticeRow& row : kNoticeRows)
    if (row.kind == kind) return row;
  return kNoticeRows[4];
}

bool ReadFetchedDetails(BCPacket* packet, BCContact* contact) {
  std::string nick, first, last, email;
  BYTE authorization = 0;
  try {
    packet->Seek(0);
    packet->ReadInt();  // the user's number
    nick = ReadCut(packet);
    first = ReadCut(packet);
    last = ReadCut(packet);
    email = ReadCut(packet);
    authorization = packet->ReadByte();
  } catch (const ZCException&) {
    return false;
  }
  contact->SetNick(nick.c_str());
  contact->SetFirstName(first.c_str());
  contact->SetLastName(last.c_str());
  contact->SetEmail(email.c_str());
  contact->SetAuthorization(authorization);
  return true;
}

BEGIN_MESSAGE_MAP(BCFetchUserDialog, BCDialog)
  ON_MESSAGE(WM_SEND_RESULT, OnSendResult)
  ON_MESSAGE(WM_PEER_REPLY, OnPeerReply)
  ON_MESSAGE(WM_USER_INFO_REPLY, OnUserInfoReply)
  ON_MESSAGE(WM_REQUEST_FAILED, OnRequestFailed)
END_MESSAGE_MAP()

BCFetchUserDialog::BCFetchUserDialog(BCContact* contact, int kind, CWnd* parent)
    : BCDialog(contact, IDD_FETCH_USER, GetSharedIcon(IconFor(kind)), "FetchUser", 0, parent),
      m_kind(kind),
      m_unlisted(contact && contact->GetListKind() == KIND_NOT_IN_LIST) {}

// The request goes out once the window exists: the pending-request table
// keeps the handle the window has when it is registered.
void BCFetchUserDialog::SendRequest() {
  BCContact* contact = m_context;
  if (!contact) return;
  if (m_kind == FETCH_USER_DETAILS) {
    RequestUserInfo(contact->m_number, this);
    return;
  }
  int type = (m_kind == FETCH_AWAY || m_kind == FETCH_NA || m_kind == FETCH_DND || m_kind == FETCH_FREE_FOR_CHAT)
                 ? m_kind
                 : FETCH_OCCUPIED;
  SendUserEvent(contact, type, "", 0, 0x100000, this);
}

BOOL BCFetchUserDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SendDlgItemMessage(IDC_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  SendDlgItemMessage(IDC_ANIMATION, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
  if (m_kind == FETCH_AWAY) {
    SetWindowText(ResourceText(IDS_FETCH_AWAY_CAPTION));
    SetDlgItemText(IDC_FETCH_TEXT, ResourceText(IDS_FETCH_AWAY_TEXT));
  } else if (m_kind == FETCH_OCCUPIED) {
    SetWindowText(ResourceText(IDS_FETCH_OCCUPIED_CAPTION));
    SetDlgItemText(IDC_FETCH_TEXT, ResourceText(IDS_FETCH_OCCUPIED_TEXT));
  }
  SendRequest();
  return TRUE;
}

void BCFetchUserDialog::StopAnimation() { SendDlgItemMessage(IDC_ANIMATION, ACM_STOP, 0, 0); }

LRESULT BCFetchUserDialog::OnSendResult(WPARAM code, LPARAM) {
  if (IsIconic()) ShowWindow(SW_RESTORE);
  if (static_cast<int>(code) == RESULT_DONE) return 0;
  StopAnimation();
  ShowErrorBox(static_cast<int>(code), m_hWnd);
  PostMessage(WM_CLOSE, 0, 0);
  return 0;
}

LRESULT BCFetchUserDialog::OnPeerReply(WPARAM, LPARAM lParam) {
  std::unique_ptr<BCEventRecord> reply(reinterpret_cast<BCEventRecord*>(lParam));
  if (IsIconic()) ShowWindow(SW_RESTORE);
  StopAnimation();
  const BCStatusNoticeRow& row = StatusNoticeRowFor(m_kind);
  HWND self = m_hWnd;
  {
    BCStatusNoticeDialog notice(m_context, reply ? reply->m_text : "", row.icon, row.notice, row.label, row.button1,
                                row.button3, row.caption, 0, 0, this);
    ShowWindow(SW_HIDE);
    m_statusDialog = &notice;
    notice.DoModal();
  }
  // The window may have gone while the notice was up.
  if (!::IsWindow(self)) return 0;
  m_statusDialog = nullptr;
  ::PostMessage(self, m_closing ? WM_CLOSE_DIALOG : WM_CLOSE, 0, 0);
  return 0;
}

LRESULT BCFetchUserDialog::OnUserInfoReply(WPARAM code, LPARAM lParam) {
  StopAnimation();
  if (static_cast<int>(code) != RESULT_DONE) {
    ShowErrorBox(static_cast<int>(code), m_hWnd);
    PostMessage(WM_CLOSE, 0, 0);
    return 0;
  }
  std::unique_ptr<BCPacket> packet(reinterpret_cast<BCPacket*>(lParam));
  if (!packet || !m_context || !ReadFetchedDetails(packet.get(), m_context)) {
    ShowErrorBox(RESULT_NETWORK_ERROR, m_hWnd);
    PostMessage(WM_CLOSE, 0, 0);
    return 0;
  }
  SaveContact(m_context, 1);
  OnOK();
  return 0;
}

LRESULT BCFetchUserDialog::OnRequestFailed(WPARAM code, LPARAM) {
  StopAnimation();
  ShowErrorBox(static_cast<int>(code), m_hWnd);
  PostMessage(WM_CLOSE, 0, 0);
  return 0;
}

void BCFetchUserDialog::OnOK() {
  if (m_modal) {
    EndDialog(IDOK);
    return;
  }
  ShowWindow(SW_HIDE);
  if (!m_context) {
    PostMessage(WM_CLOSE_DIALOG, 0, 0);
    return;
  }
  AddUserToList(m_context, m_unlisted);
  CloseUserWindow(m_context, this);
}

int BCFetchUserDialog::CanClose() {
  if (!m_statusDialog) return 1;
  m_statusDialog->PostMessage(WM_CLOSE_DIALOG, 0, 0);
  return 0;
}
