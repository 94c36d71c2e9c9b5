#include "messaging/BCSendDialog.h"

#include <memory>

#include "core/BCContactList.h"
#include "core/BCIncomingEvents.h"
#include "core/BCLoginFlow.h"
#include "core/BCOutbox.h"
#include "core/BCPeerEvents.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/BCSharedIcons.h"
#include "core/BCNotify.h"
#include "core/seams/BCAccountLaunchers.h"
#include "core/seams/BCIntegrationLaunchers.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCSeams.h"
#include "data/BCWindowRegistry.h"
#include "messaging/BCSendMessages.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/kernel/WinClock.h"
#include "resources/ids.h"
#include "ui/BCChoiceDialog.h"
#include "ui/BCDialogText.h"
#include "ui/BCStatusNoticeDialog.h"
#include "ui/BCWarningDialog.h"

namespace {

constexpr int kInfoImage = 7;

struct BCFailureTextRow {
  int code;
  UINT textId;
};
constexpr BCFailureTextRow kFailureTexts[] = {
    {RESULT_CONNECTION_LOST, IDS_SEND_CONNECTION_LOST}, {RESULT_LOCAL_FAILURE, IDS_SEND_RECIPIENT_OFFLINE},
    {RESULT_NOT_SENT, IDS_SEND_NO_DIRECT_CONNECTION},   {RESULT_DATABASE_ERROR, IDS_SEND_NO_DATABASE},
    {RESULT_NO_SESSION, IDS_SEND_NOT_CONNECTED},        {RESULT_UNREACHABLE, IDS_SEND_BOTH_FIREWALLED},
    {RESULT_DIRECT_DISABLED, IDS_SEND_OLD_CLIENTS_OFF},
};

// The suffixes of an on-line caption, first match wins.
struct BCTitleSuffix {
  DWORD status;
  UINT textId;
};
constexpr BCTitleSuffix kTitleSuffixes[] = {{STATUS_OCCUPIED, IDS_SEND_SUFFIX_OCCUPIED},
                                            {STATUS_AWAY, IDS_SEND_SUFFIX_AWAY},
                                            {STATUS_DND, IDS_SEND_SUFFIX_DND},
                                            {STATUS_NA, IDS_SEND_SUFFIX_NA}};

// The notices of a peer's status reply.
struct BCNoticeRow {
  int status;
  int icon;
  UINT text;
  UINT label;
  UINT caption;
};
constexpr BCNoticeRow kAwayNotice{PEER_STATUS_AWAY, 24, IDS_SEND_AWAY_NOTE, IDS_AWAY_REPLY_LABEL,
                                  IDS_USER_AWAY_CAPTION};
constexpr BCNoticeRow kNaNotice{PEER_STATUS_NA, 91, IDS_SEND_NA_NOTE, IDS_NA_REPLY_LABEL, IDS_USER_NA_CAPTION};
constexpr BCNoticeRow kOccupiedNotice{PEER_STATUS_OCCUPIED_REFUSED, 59, IDS_SEND_OCCUPIED_NOTE,
                                      IDS_OCCUPIED_REPLY_LABEL, IDS_USER_OCCUPIED_CAPTION};
constexpr BCNoticeRow kDndNotice{PEER_STATUS_DND_REFUSED, 87, IDS_SEND_DND_NOTE, IDS_DND_REPLY_LABEL_SEND,
                                 IDS_USER_DND_CAPTION_SEND};

const char* Shown(const char* text) {
  if (!text) return "N\\A";
  return *text ? text : "Not Entered";
}

bool HasText(const char* text) { return text && *text; }

BCPrefs* Prefs() { return g_CurrentOwner; }

}  // namespace

BCFailureButtons FailureButtonsFor(int code, int canGoThroughServer, int directOnly) {
  if (canGoThroughServer) {
    if (code == RESULT_DIRECT_DISABLED) return {{"Send Thru Server", nullptr, nullptr, "Cancel"}};
    if (directOnly) return {{"Send Thru Server", "Retry", "Cancel", nullptr}};
    return {{"Send Thru Server", "Send Later", "Retry", "Cancel"}};
  }
  if (code == RESULT_DIRECT_DISABLED) return {{nullptr, "Cancel", nullptr, nullptr}};
  return {{directOnly ? nullptr : "Auto-Send Later", "Retry", "Cancel", nullptr}};
}

BCFailureAction FailureActionFor(int choice, int canGoThroughServer, int directOnly) {
  if (canGoThroughServer) {
    switch (choice) {
      case 1: return BCFailureAction::ThruServer;
      case 2: return directOnly ? BCFailureAction::Retry : BCFailureAction::Outbox;
      case 3: return directOnly ? BCFailureAction::Cancel : BCFailureAction::Retry;
      default: return BCFailureAction::Cancel;
    }
  }
  switch (choice) {
    case 1: return BCFailureAction::Outbox;
    case 2: return BCFailureAction::Retry;
    default: return BCFailureAction::Cancel;
  }
}

CString FailureText(int code, const char* kindName) {
  for (const BCFailureTextRow& row : kFailureTexts)
    if (row.code == code) return ResourceText(row.textId);
  int textId = 0;
  int captionId = 0;
  if (ErrorBoxTexts(code, &textId, &captionId)) {
    CString text = ResourceText(static_cast<UINT>(textId));
    if (!text.IsEmpty()) return text;
  }
  return FormatWithName(ResourceText(IDS_SEND_FAILED), kindName, 512);
}

BEGIN_MESSAGE_MAP(BCSendDialog, BCDialog)
  ON_WM_CLOSE()
  ON_COMMAND(IDCANCEL, OnClose)
  ON_COMMAND(IDC_SEND_INFO, OnUserInfo)
  ON_COMMAND(IDC_SEND, OnSend)
  ON_COMMAND(IDC_SEND_LATER, OnSendLaterClicked)
  ON_MESSAGE(WM_SEND_RESULT, OnAck)
  ON_MESSAGE(WM_REQUEST_FAILED, OnConnectionLost)
  ON_MESSAGE(WM_PEER_REPLY, OnReply)
END_MESSAGE_MAP()

BCSendDialog::BCSendDialog(BCContact* contact, int eventType, int request, UINT dialogId, DWORD helpId,
                           BCEventRecord* answered, CWnd* parent)
    : BCDialog(contact, dialogId, GetSharedIcon(GetEventTypeIcon(eventType)), GetEventKindName(eventType), helpId,
               parent),
      m_route(contact && contact->GetListKind() == KIND_LISTED_ONLINE ? ROUTE_ONLINE : ROUTE_OFFLINE),
      m_statusAtOpening(contact ? contact->m_statusFlags : 0),
      m_answered(answered),
      m_request(request),
      m_eventType(eventType),
      m_randomPartner(contact && contact->GetListKind() == KIND_RANDOM) {
  if (m_randomPartner) {
    m_route = ROUTE_ONLINE;
    m_statusAtOpening |= STATUS_RANDOM_PARTNER;
  }
  if (contact && contact->m_directOnly) m_request = 1;
}

bool BCSendDialog::IsDirectOnly() const { return m_randomPartner || (m_context && m_context->m_directOnly); }

INT_PTR BCSendDialog::DoModal() {
  m_openingTime = static_cast<int>(PlatformTime());
  if (Prefs()) Prefs()->CountEventSent(m_eventType);
  return BCDialog::DoModal();
}

BOOL BCSendDialog::CreateModeless(UINT templateId) {
  m_openingTime = static_cast<int>(PlatformTime());
  if (Prefs()) Prefs()->CountEventSent(m_eventType);
  return BCDialog::CreateModeless(templateId);
}

void BCSendDialog::DoDataExchange(CDataExchange* dx) { BCDialog::DoDataExchange(dx); }

BOOL BCSendDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  if (HasItem(IDC_SEND_TEXT)) {
    m_text.SubclassDlgItem(IDC_SEND_TEXT, this);
    m_text.m_buttonId = IDC_SEND;
  }
  if (HasItem(IDC_SEND_INFO)) {
    m_infoButton.SubclassDlgItem(IDC_SEND_INFO, this);
    m_infoButton.UseImageList(0, GetSharedImageList(), kInfoImage);
  }
  ShowRecipientHeader();
  SendDlgItemMessage(IDC_SEND_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  if (HasItem(IDC_SEND_LATER)) {
    if (IsDirectOnly()) {
      EnableItem(IDC_SEND_LATER, FALSE);
    } else if ((!m_modal || m_request || !IsConnected()) && m_route == ROUTE_OFFLINE) {
      // Such an event can only go to the outbox.
      CheckDlgButton(IDC_SEND_LATER, BST_CHECKED);
      EnableItem(IDC_SEND_LATER, FALSE);
    }
  }
  UpdateTitle();
  if (HasItem(IDC_SEND_TEXT)) PlaceAnimation(IDC_SEND_TEXT);
  return TRUE;
}

void BCSendDialog::ShowRecipientHeader() {
  BCContact* contact = Contact();
  if (!contact) return;
  if (m_statusAtOpening & STATUS_RANDOM_PARTNER) {
    EnableItem(IDC_SEND_INFO, FALSE);
    SetDlgItemText(IDC_SEND_NUMBER, "N/A");
    SetDlgItemText(IDC_SEND_EMAIL, "Random User");
    SetDlgItemText(IDC_SEND_NICK, contact->GetName());
    return;
  }
  SetDlgItemText(IDC_SEND_NUMBER, Shown(contact->m_numberText));
  SetDlgItemText(IDC_SEND_EMAIL, Shown(contact->m_email));
  SetDlgItemText(IDC_SEND_NICK, Shown(contact->m_nick));
}

void BCSendDialog::PlaceAnimation(int controlId) {
  HWND animation = ::GetDlgItem(m_hWnd, IDC_SEND_ANIMATION);
  HWND edit = ::GetDlgItem(m_hWnd, controlId);
  HWND send = ::GetDlgItem(m_hWnd, IDC_SEND);
  if (!animation || !edit || !send) return;
  RECT a{}, e{}, s{};
  ::GetWindowRect(animation, &a);
  ::GetWindowRect(edit, &e);
  ::GetWindowRect(send, &s);
  POINT topLeft{e.right - (a.right - a.left), s.bottom - (a.bottom - a.top)};
  ::ScreenToClient(m_hWnd, &topLeft);
  ::SetWindowPos(animation, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CString BCSendDialog::KindName() const { return GetEventKindName(m_eventType); }

void BCSendDialog::UpdateTitle() {
  UINT format = IsChecked(IDC_SEND_LATER)
                    ? IDS_SEND_LATER_BUTTON
                    : (m_route == ROUTE_ONLINE ? IDS_SEND_ONLINE_BUTTON : IDS_SEND_OFFLINE_BUTTON);
  CString title = FormatWithName(ResourceText(format), KindName(), 256);
  if (!IsChecked(IDC_SEND_LATER) && m_route == ROUTE_ONLINE) {
    for (const BCTitleSuffix& suffix : kTitleSuffixes) {
      if (!(m_statusAtOpening & suffix.status)) continue;
      title += ResourceText(suffix.textId);
      break;
    }
  }
  SetWindowText(title);
}

int BCSendDialog::GetSendLaterMode() { return IsChecked(IDC_SEND_LATER) ? SEND_LATER_ONLINE : SEND_NOW; }

void BCSendDialog::EnableSendLater(int on) { EnableItem(IDC_SEND_LATER, on); }

void BCSendDialog::OnRequestAccepted(BCEventRecord*) {}

void BCSendDialog::EnableControls(int on) {
  EnableItem(IDC_SEND, on);
  EnableItem(IDC_SEND_INFO, on && !(m_statusAtOpening & STATUS_RANDOM_PARTNER));
  EnableItem(IDC_SEND_TEXT, on);
  EnableSendLater(on);
}

std::string BCSendDialog::GetEventText() {
  CString text;
  GetDlgItemText(IDC_SEND_TEXT, text);
  return static_cast<const char*>(text);
}

BCEventRecord* BCSendDialog::MakeQueuedEvent() { return nullptr; }

void BCSendDialog::CloseWindow() {
  m_waiting = 0;
  PostMessage(WM_CLOSE, 0, 0);
}

void BCSendDialog::SetContext(BCContact* record) {
  if (m_userInfo && m_userInfo->m_hWnd) SetWindowContext(m_userInfo, record);
  if (m_followUp && m_followUp->m_hWnd) SetWindowContext(m_followUp, record);
  BCDialog::SetContext(record);
}

int BCSendDialog::CanClose() {
  CWnd* open = m_followUp ? m_followUp : m_userInfo;
  if (open && open->m_hWnd) {
    open->PostMessage(WM_CLOSE_DIALOG, 0, 0);
    return 0;
  }
  // The cancel question carries the close out once it is answered.
  return m_cancelQuestion ? 0 : 1;
}

// ---- helpers -------------------------------------------------------------------

bool BCSendDialog::HasItem(int id) const { return ::GetDlgItem(m_hWnd, id) != nullptr; }

bool BCSendDialog::IsChecked(int id) const { return HasItem(id) && IsDlgButtonChecked(id) == BST_CHECKED; }

void BCSendDialog::EnableItem(int id, BOOL on) {
  if (HWND item = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(item, on);
}

void BCSendDialog::RestoreIfIconic() {
  if (IsIconic()) ShowWindow(SW_RESTORE);
}

void BCSendDialog::StartAnimation() {
  SendDlgItemMessage(IDC_SEND_ANIMATION, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
}

void BCSendDialog::StopAnimation() { SendDlgItemMessage(IDC_SEND_ANIMATION, ACM_STOP, 0, 0); }

void BCSendDialog::SetStatusLine(UINT textId) {
  if (HasItem(IDC_SEND_STATUS)) SetDlgItemText(IDC_SEND_STATUS, ResourceText(textId));
}

bool BCSendDialog::CarryOutPendingClose() {
  if (!m_closing) return false;
  PostMessage(WM_CLOSE_DIALOG, 0, 0);
  return true;
}

// ---- sending --------------------------------------------------------------------

void BCSendDialog::OnSend() {
  if (!Validate()) return;
  m_sendLaterMode = GetSendLaterMode();
  SendOrQueue();
}

void BCSendDialog::QueueAndClose(int mode) {
  EnableControls(0);
  if (BCEventRecord* event = MakeQueuedEvent()) AddSendLaterEvent(event, QueueTarget(), mode);
  PostMessage(WM_CLOSE, 0, 0);
}

void BCSendDialog::SendOrQueue() {
  BCContact* contact = Contact();
  if (!contact) return;
  if (m_sendLaterMode != SEND_NOW) {
    if (m_request && !ConfirmSendLater(m_sendLaterMode)) return;
    QueueAndClose(m_sendLaterMode);
    return;
  }
  const int kind = contact->GetListKind();
  const bool stillThere = kind == KIND_LISTED_ONLINE || (m_randomPartner && kind == KIND_RANDOM);
  if ((m_route == ROUTE_ONLINE || m_request) && !stillThere) {
    m_waiting = 1;
    EnableControls(0);
    PostMessage(WM_SEND_RESULT, static_cast<WPARAM>(RESULT_LOCAL_FAILURE), m_requestId);
    return;
  }
  const char* busyText = nullptr;
  if ((m_statusAtOpening & STATUS_OCCUPIED) && HasText(contact->m_occupiedReply))
    busyText = contact->m_occupiedReply;
  else if ((m_statusAtOpening & STATUS_DND) && HasText(contact->m_dndReply))
    busyText = contact->m_dndReply;
  if (busyText) {
    std::string text = busyText;
    if (ShowBusyNotice(text.c_str(), contact->m_lastReplyKind) == 0 && m_hWnd && !m_closing)
      PostMessage(WM_CLOSE, 0, 0);
    return;
  }
  Send(contact, m_route, m_randomPartner ? STATUS_RANDOM_PARTNER : DELIVERY_NORMAL);
}

void BCSendDialog::BeginSend(int route, DWORD flags) {
  const bool changed = route != m_route || flags != m_flags;
  m_route = route;
  m_flags = flags;
  if (changed) UpdateTitle();
  EnableControls(0);
  StartAnimation();
  m_waiting = 1;
}

void BCSendDialog::Send(BCContact*, int route, DWORD flags) {
  BeginSend(route, flags);
  if (m_request) SetStatusLine(IDS_SEND_CONNECTING);
}

void BCSendDialog::SendToOneOfMany(BCContact*, int route, DWORD flags) { BeginSend(route, flags); }

void BCSendDialog::OnSendLaterClicked() { UpdateTitle(); }

// ---- answers ----------------------------------------------------------------------

LRESULT BCSendDialog::OnAck(WPARAM wParam, LPARAM lParam) {
  const int code = static_cast<int>(wParam);
  if (!m_waiting || static_cast<short>(lParam) != m_requestId) return 0;
  BCContact* contact = Contact();
  if (code == RESULT_DONE) {
    if (!(m_request && m_route == ROUTE_OFFLINE) && Prefs()) Prefs()->CountEventDelivered(m_eventType);
    if (m_route == ROUTE_OFFLINE || (contact && contact->m_connection == 6)) {
      StopAnimation();
      m_waiting = 0;
      PostMessage(WM_CLOSE, 0, 0);
    } else if (m_request) {
      SetStatusLine(IDS_SEND_WAITING);
    }
    return 0;
  }
  RestoreIfIconic();
  StopAnimation();
  m_waiting = 0;
  const int canGoThroughServer = m_route == ROUTE_ONLINE && !m_request;
  if (m_followUp && m_followUp->m_hWnd) m_followUp->SendMessage(WM_CLOSE_DIALOG, 0, 0);
  HWND self = m_hWnd;
  const int choice = AskOnFailure(code, canGoThroughServer);
  if (!::IsWindow(self) || CarryOutPendingClose()) return 0;
  switch (FailureActionFor(choice, canGoThroughServer, IsDirectOnly())) {
    case BCFailureAction::ThruServer: Send(contact, ROUTE_OFFLINE, DELIVERY_NORMAL); break;
    case BCFailureAction::Outbox:
      QueueAndClose(canGoThroughServer || m_route != ROUTE_OFFLINE ? SEND_LATER_ONLINE : SEND_LATER_ANYHOW);
      break;
    case BCFailureAction::Retry: Send(contact, m_route, m_flags); break;
    case BCFailureAction::Cancel: EnableControls(1); break;
  }
  return 0;
}

int BCSendDialog::AskOnFailure(int code, int canGoThroughServer) {
  if (Prefs() && Prefs()->m_thruServer && !m_request) return 1;
  CString caption = m_request ? FormatWithName("Can't Send %s", KindName(), 256)
                              : CString("Can't Send ") + (m_route == ROUTE_OFFLINE ? "Offline " : "Online ") +
                                    KindName();
  CString text = FailureText(code, KindName());
  BCFailureButtons buttons = FailureButtonsFor(code, canGoThroughServer, IsDirectOnly());
  // The choice dialog drops the second answer for a random partner's
  // record; this window has chosen its answers for him already.
  BCChoiceDialog choice(m_randomPartner ? nullptr : Contact(), caption, text, buttons.text[0], buttons.text[1],
                        buttons.text[2], buttons.text[3], this);
  INT_PTR answer = 0;
  if (!RunFollowUp(choice, &answer)) return 4;
  if (code == RESULT_DIRECT_DISABLED && !canGoThroughServer) return 4;
  return static_cast<int>(answer);
}

LRESULT BCSendDialog::OnConnectionLost(WPARAM, LPARAM) {
  if (!m_waiting || IsChecked(IDC_SEND_LATER)) return 0;
  StopAnimation();
  PostMessage(WM_SEND_RESULT, static_cast<WPARAM>(RESULT_LOCAL_FAILURE), m_requestId);
  return 0;
}

void BCSendDialog::AddReplyStatus(DWORD status, int showNotice, int noticeStatus, const char* text) {
  RestoreIfIconic();
  if (m_answered) return;
  BCContact* contact = Contact();
  contact->SetStatusFlags(contact->m_statusFlags | status);
  if (showNotice) ShowAwayNotice(text, noticeStatus);
}

LRESULT BCSendDialog::OnReply(WPARAM, LPARAM lParam) {
  std::unique_ptr<BCEventRecord> reply(reinterpret_cast<BCEventRecord*>(lParam));
  if (!reply || !Contact()) return 0;
  HWND self = m_hWnd;
  if (m_request) SetStatusLine(IDS_SEND_READY);
  const int status = reply->m_result;
  const char* text = reply->m_text ? reply->m_text : "";
  int result = 0;
  if (status == PEER_STATUS_WAIT) {
    RestoreIfIconic();
    result = ShowHoldNotice(text);
  } else {
    m_requestId = 0;
    m_waiting = 0;
    StopAnimation();
    BCContact* contact = Contact();
    switch (status) {
      case static_cast<int>(PEER_STATUS_AWAY):
        AddReplyStatus(STATUS_AWAY, contact->m_showAwayNotice, PEER_STATUS_AWAY, text);
        break;
      case static_cast<int>(PEER_STATUS_NA):
        AddReplyStatus(STATUS_NA, contact->m_showNaNotice, PEER_STATUS_NA, text);
        break;
      case static_cast<int>(PEER_STATUS_REFUSED):
        RestoreIfIconic();
        ::MessageBox(m_hWnd, *text ? text : static_cast<const char*>(ResourceText(IDS_SEND_NO_REASON)),
                     ResourceText(IDS_SEND_DECLINED), MB_OK | MB_ICONEXCLAMATION);
        break;
      case PEER_STATUS_OCCUPIED_REFUSED:
      case PEER_STATUS_DND_REFUSED: {
        RestoreIfIconic();
        if (status == PEER_STATUS_OCCUPIED_REFUSED)
          contact->SetChatReply(text);
        else
          contact->SetChatMessage(text);
        contact->m_lastReplyKind = status;
        std::string kept = text;
        result = ShowBusyNotice(kept.c_str(), status);
        break;
      }
      case static_cast<int>(PEER_STATUS_QUEUED): break;
      default: OnRequestAccepted(reply.get()); break;
    }
  }
  if (!::IsWindow(self)) return 0;
  if (result == 0 && !m_closing) PostMessage(WM_CLOSE, 0, 0);
  return 0;
}

// ---- notices ---------------------------------------------------------------------------

int BCSendDialog::ShowHoldNotice(const char* text) {
  if (m_holdOpen && m_followUp && m_followUp->m_hWnd) {
    ::SetDlgItemText(m_followUp->m_hWnd, IDC_CHOICE_TEXT, text);
    return 1;
  }
  BCChoiceDialog hold(Contact(), "Hold", text, "Wait", nullptr, "Cancel", nullptr, this);
  m_holdOpen = 1;
  INT_PTR answer = 0;
  const bool alive = RunFollowUp(hold, &answer);
  if (!alive) return 1;
  m_holdOpen = 0;
  if (CarryOutPendingClose()) return 1;
  return answer == 1 ? 1 : 0;
}

int BCSendDialog::ShowAwayNotice(const char* text, int status) {
  const BCNoticeRow& row = status == PEER_STATUS_NA ? kNaNotice : kAwayNotice;
  const int leaveMessage = m_eventType != EVT_MESSAGE && m_eventType != EVT_URL;
  BCStatusNoticeDialog notice(Contact(), text, row.icon, row.text, row.label, IDS_LEAVE_MESSAGE, 0, row.caption,
                              leaveMessage, 1, this);
  INT_PTR answer = 0;
  if (!RunFollowUp(notice, &answer)) return 0;
  BCContact* contact = Contact();
  if (status == PEER_STATUS_NA)
    contact->m_showNaNotice = !notice.m_dontShow;
  else
    contact->m_showAwayNotice = !notice.m_dontShow;
  if (CarryOutPendingClose()) return 0;
  if (answer == 1) OpenMessageSend(contact);
  return 0;
}

int BCSendDialog::ShowBusyNotice(const char* text, int status) {
  const bool dnd = status == PEER_STATUS_DND_REFUSED;
  const BCNoticeRow& row = dnd ? kDndNotice : kOccupiedNotice;
  BCStatusNoticeDialog notice(Contact(), text, row.icon, row.text, row.label, IDS_SEND_TO_CONTACT_LIST, IDS_URGENT,
                              row.caption, 1, dnd ? 0 : 1, this);
  INT_PTR answer = 0;
  if (!RunFollowUp(notice, &answer)) return 0;
  if (CarryOutPendingClose()) return static_cast<int>(answer);
  if (answer == 1) {
    Send(Contact(), ROUTE_ONLINE, DELIVERY_TO_LIST);
    return 1;
  }
  if (answer == 3) {
    Send(Contact(), ROUTE_ONLINE, DELIVERY_URGENT);
    return 3;
  }
  return 0;
}

int BCSendDialog::ConfirmSendLater(int mode) {
  if (m_sendLaterWarningShown) return 1;
  m_sendLaterWarningShown = 1;
  const int online = mode == SEND_LATER_ONLINE && m_request;
  BCPrefs* prefs = Prefs();
  if (!prefs || !prefs->m_warnings[online ? WARN_SEND_LATER_ON : WARN_SEND_LATER_OFF]) return 1;
  BCWarningDialog warning(Contact(), online ? IDS_LATER_ONLINE : IDS_LATER_ANYHOW,
                          online ? IDS_LATER_ONLINE_TEXT : IDS_LATER_ANYHOW_TEXT, -1, 0, FALSE, online ? FALSE : TRUE,
                          this);
  INT_PTR answer = 0;
  if (!RunFollowUp(warning, &answer)) return 0;
  if (answer != IDOK) {
    CarryOutPendingClose();
    return 0;
  }
  if (warning.m_dontShowAgain) prefs->SaveSendLaterWarning(online, 0);
  return 1;
}

bool BCSendDialog::CheckReachable(bool needsDirect) {
  BCContact* contact = Contact();
  if (!contact) return false;
  if (needsDirect && m_sendLaterMode == SEND_NOW && !CanConnectDirectly(contact)) {
    ShowErrorBox(RESULT_OLD_VERSION, m_hWnd);
    return false;
  }
  if (m_sendLaterMode == SEND_NOW && contact->m_connection == 6) {
    ShowErrorBox(RESULT_STANDARD_MODE, m_hWnd);
    return false;
  }
  return true;
}

void BCSendDialog::OnUserInfo() {
  if (BCContact* contact = Contact()) OpenUserInfo(contact);
}

// ---- closing ------------------------------------------------------------------------------

void BCSendDialog::OnClose() {
  if (m_waiting && !m_cancelQuestion) {
    m_cancelQuestion = 1;
    HWND self = m_hWnd;
    CString question = FormatWithName(ResourceText(IDS_SEND_CONFIRM_CANCEL), KindName(), 256);
    int answer = ::MessageBox(m_hWnd, question, "Warning", MB_YESNO | MB_ICONQUESTION);
    if (!::IsWindow(self)) return;
    m_cancelQuestion = 0;
    // A close asked for while the question was up is carried out.
    if (answer != IDYES && !m_closing) return;
  }
  if (!m_hWnd || m_closed) return;
  m_closed = 1;
  const int wasWaiting = m_waiting;
  m_waiting = 0;
  if (wasWaiting && m_route == ROUTE_ONLINE && Contact()) CancelPeerRequest(Contact(), m_requestId, m_eventType);
  if (Prefs()) Prefs()->AddEventTime(m_eventType, m_openingTime);
  if (m_closing)
    PostMessage(WM_CLOSE_DIALOG, 0, 0);
  else
    BCDialog::OnClose();
}
