/*
 * Asks a contact to start an external application together and, once he accepts, starts this
 * side's part. Each way of sending first settles a BCExternalSendChoice from the server combo and
 * the stored values, and both the request and the outbox event are built from it. OnSend goes
 * through Validate and the base's send-or-queue step, while an answer window can send straight
 * from OnInitDialog. The reply comes back to OnRequestAccepted, where LaunchForReply picks the
 * address or server to launch with. The window owns its argument list, and message boxes or
 * follow-up dialogs can outlive it, so handlers check that it still exists before touching
 * members.
 */
#include "messaging/BCSendExternalAppDialog.h"

#include <memory>

#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCAccountSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCExternalLaunch.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "messaging/BCEventSendDialogs.h"
#include "messaging/BCSendChatDialog.h"
#include "messaging/BCSendMessages.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr DWORD kExternalHelp = 34;
constexpr int kNoIconImage = 26;
constexpr int kStandardMode = 6;
constexpr int kDirectConnection = 4;
constexpr int kPeerHasNoProgram = 2;
const char kClientEntry[] = "I Am The Client";
const char kServerEntry[] = "I Am The Server";

bool HasServers(int kind) { return kind == 4 || kind == 6 || kind == 8; }
bool HasParams(int kind) { return kind == 6 || kind == 8; }

// Makes a new object for each argument and appends it, so source and target can be freed
// independently. A null source adds nothing.
void CopyArgs(const BCPtrVector* from, BCPtrVector* to) {
  for (int i = 0; from && i < from->GetCount(); ++i)
    to->Add(new BCExternalArg(*static_cast<const BCExternalArg*>(from->GetAt(i))));
}

}  // namespace

// For kind 4 the entry's position decides: entry 0 gives side 0 and entry 1 gives side 1, both
// with the stored server. Entry 3, or -1 when nothing in the list is selected, gives the combo's
// text, cut to 100 characters, and side 1. Kinds 6 and 8 take the text whatever the entry is, and
// only they carry arguments. Other kinds pass the stored values through.
BCExternalSendChoice ExternalSendChoice(int kind, int entry, const std::string& comboText,
                                        const std::string& storedServer, int storedSide) {
  BCExternalSendChoice choice;
  if (kind == 4) {
    if (entry == 0 || entry == 1) {
      choice.server = storedServer;
      choice.side = entry;
    } else {
      choice.server = comboText.substr(0, kServerTextLimit);
      choice.side = 1;
    }
  } else if (HasParams(kind)) {
    choice.server = comboText.substr(0, kServerTextLimit);
    choice.side = 1;
    choice.withArguments = true;
  } else {
    choice.server = storedServer;
    choice.side = storedSide;
  }
  return choice;
}

// Kinds 4 and 6 need at least version 2 and kind 8 at least version 3; other kinds have no limit.
// Version 2 therefore takes kind 6 but not kind 8.
bool ContactTakesExternalKind(int kind, int protocolVersion) {
  if (kind == 4 || kind == 6) return protocolVersion >= 2;
  if (kind == 8) return protocolVersion > 2;
  return true;
}

// The base's OnClose and OnSend are not virtual, so these entries are what make this class's
// versions run. IDCANCEL leads to OnClose too, which gives Escape the same cancel question as the
// close box.
BEGIN_MESSAGE_MAP(BCSendExternalAppDialog, BCSendDialog)
  ON_WM_CLOSE()
  ON_COMMAND(IDCANCEL, OnClose)
  ON_COMMAND(IDC_SEND, OnSend)
  ON_COMMAND(IDC_EXT_MORE_OPTIONS, OnMoreOptions)
END_MESSAGE_MAP()

BCSendExternalAppDialog::BCSendExternalAppDialog(BCContact* contact, const BCExternalApp* app, int dynamicKind,
                                                 CWnd* parent)
    : BCSendDialog(contact, EVT_EXTERNAL_REQUEST, 1, IDD_SEND_EXTERNAL, kExternalHelp, nullptr, parent),
      m_app(*app),
      m_dynamicKind(dynamicKind),
      m_answer(0) {
  // The list from CopyParams belongs to this constructor, so its elements and then the list itself
  // are freed once m_args has its own copies.
  if (BCPtrVector* params = HasParams(m_app.m_kind) ? m_app.CopyParams() : nullptr) {
    CopyArgs(params, &m_args);
    params->DeleteAll<BCExternalArg>();
    delete params;
  }
}

BCSendExternalAppDialog::BCSendExternalAppDialog(BCContact* contact, BCEventRecord* request, const BCExternalApp* app,
                                                 int dynamicKind, CWnd* parent)
    : BCSendDialog(contact, EVT_EXTERNAL_REQUEST, 1, IDD_SEND_EXTERNAL, kExternalHelp, nullptr, parent),
      m_app(*app),
      m_dynamicKind(dynamicKind),
      m_answer(1) {
  // An event of another class, or a null one, fails the cast; side, server and arguments then keep
  // their defaults, and only a text that is present is taken over.
  auto* external = dynamic_cast<BCExternalRequestEvent*>(request);
  if (request && request->m_text) m_eventText = request->m_text;
  if (external) {
    m_side = external->m_storedValue;
    m_server = external->m_paramText ? external->m_paramText : "";
    CopyArgs(external->m_args, &m_args);
  }
}

// The vector holds plain pointers, so the copied arguments have to be deleted here.
BCSendExternalAppDialog::~BCSendExternalAppDialog() { m_args.DeleteAll<BCExternalArg>(); }

BOOL BCSendExternalAppDialog::OnInitDialog() {
  BCSendDialog::OnInitDialog();
  SendDlgItemMessage(IDC_EXT_SERVERS, CB_LIMITTEXT, kServerTextLimit, 0);
  SendDlgItemMessage(IDC_SEND_TEXT, EM_LIMITTEXT, kRequestTextLimit, 0);
  SetDlgItemText(IDC_EXT_NAME, m_app.m_name ? m_app.m_name : "");
  if (m_app.m_icon)
    SendDlgItemMessage(IDC_EXT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(GetSharedIcon(kNoIconImage)), 0);
  else
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_EXT_ICON), SW_HIDE);
  const bool options = HasParams(m_app.m_kind) && m_args.GetCount() > 0;
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_EXT_MORE_OPTIONS), options ? SW_SHOW : SW_HIDE);
  FillServers();
  SetStatusLine(IDS_SEND_READY);
  if (!m_answer) return TRUE;
  SetDlgItemText(IDC_SEND_TEXT, m_eventText.substr(0, kRequestTextLimit).c_str());
  BCContact* contact = Contact();
  // When the contact fails either test, the window stays open with the text filled in and the user
  // can still send by hand.
  if (contact && contact->m_connection != kStandardMode &&
      ContactTakesExternalKind(m_app.m_kind, contact->m_protocolVersion)) {
    // This path does not run Validate, so the choice has to be set here before Send reads it.
    m_choice = ChosenServer();
    Send(contact, ROUTE_ONLINE, DELIVERY_NORMAL);
  }
  return TRUE;
}

// Fills the combo and selects the entry that matches the stored server or side. Kinds without
// servers get it hidden and left empty.
void BCSendExternalAppDialog::FillServers() {
  const bool shown = HasServers(m_app.m_kind);
  for (int id : {IDC_EXT_SERVERS, IDC_EXT_SERVERS_LABEL}) ::ShowWindow(::GetDlgItem(m_hWnd, id), shown ? SW_SHOW : SW_HIDE);
  if (!shown) return;
  auto add = [this](const char* text) { SendDlgItemMessage(IDC_EXT_SERVERS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); };
  if (m_app.m_kind == 4) {
    // The two sides must be added first, because ExternalSendChoice recognises them by their
    // positions 0 and 1.
    add(kClientEntry);
    add(kServerEntry);
  }
  for (const std::string& server : m_app.m_servers) add(server.c_str());
  int chosen = -1;
  // An exact match is tried first, then an entry that merely begins with the stored server, so a
  // longer entry cannot win over the exact one.
  if (!m_server.empty()) {
    chosen = static_cast<int>(SendDlgItemMessage(IDC_EXT_SERVERS, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(m_server.c_str())));
    if (chosen < 0)
      chosen = static_cast<int>(SendDlgItemMessage(IDC_EXT_SERVERS, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(m_server.c_str())));
  }
  // With no match, kind 4 falls back to its stored side: m_side 1 selects entry 1, which
  // ChosenServer reads back as side 1 with the stored server intact. Other kinds start at entry 0.
  if (chosen < 0) chosen = m_side && m_app.m_kind == 4 ? 1 : 0;
  SendDlgItemMessage(IDC_EXT_SERVERS, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

BCExternalSendChoice BCSendExternalAppDialog::ChosenServer() {
  const int entry = static_cast<int>(SendDlgItemMessage(IDC_EXT_SERVERS, CB_GETCURSEL, 0, 0));
  CString text;
  GetDlgItemText(IDC_EXT_SERVERS, text);
  return ExternalSendChoice(m_app.m_kind, entry, static_cast<const char*>(text), m_server, m_side);
}

// Text and choice are read into locals and stored only after both checks pass, so a refused input
// leaves the previous values in place.
bool BCSendExternalAppDialog::Validate() {
  std::string text;
  if (!ReadRequestText(this, "External Application Request", &text)) return false;
  BCExternalSendChoice choice = ChosenServer();
  if (!CheckFieldText(choice.server.c_str(), "Server", 0, 0, m_hWnd)) return false;
  m_eventText = text;
  m_choice = choice;
  return true;
}

void BCSendExternalAppDialog::EnableControls(int on) {
  BCSendDialog::EnableControls(on);
  EnableItem(IDC_EXT_SERVERS, on);
  EnableItem(IDC_EXT_MORE_OPTIONS, on);
}

// The base's common start runs before the request goes out. The returned id is kept because
// OnClose needs it to cancel a request that is still waiting.
void BCSendExternalAppDialog::Send(BCContact* contact, int route, DWORD flags) {
  BCSendDialog::Send(contact, route, flags);
  m_requestId = static_cast<short>(SendExternalAppRequest(contact, m_eventText.c_str(), &m_app,
                                                          m_choice.withArguments ? &m_args : nullptr, m_dynamicKind,
                                                          flags, m_choice.server.c_str(), m_choice.side,
                                                          EVT_EXTERNAL_REQUEST, this));
}

// Uses the same text and choice as Send, so a queued request carries what a direct one would.
// Without a recipient there is no event.
BCEventRecord* BCSendExternalAppDialog::MakeQueuedEvent() {
  BCContact* target = QueueTarget();
  if (!target) return nullptr;
  return new BCExternalRequestEvent(target->m_number, m_eventText.c_str(), &m_app,
                                    m_choice.withArguments ? &m_args : nullptr, m_choice.server.c_str(), m_choice.side,
                                    m_app.m_kind);
}

void BCSendExternalAppDialog::OnSend() {
  if (!Validate()) return;
  m_sendLaterMode = GetSendLaterMode();
  BCContact* contact = Contact();
  if (!contact) return;
  // The version matters only when sending now; an outbox event may be queued for a contact whose
  // version is too old.
  if (m_sendLaterMode == SEND_NOW && !ContactTakesExternalKind(m_app.m_kind, contact->m_protocolVersion)) {
    ShowErrorBox(RESULT_OLD_VERSION, m_hWnd);
    return;
  }
  if (!CheckReachable(false)) return;
  SendOrQueue();
}

// The request's arguments, every one the owner's to choose.
void BCSendExternalAppDialog::OnMoreOptions() {
  auto* make = AccountOps().MakeExternalParamsDialog;
  // The pointer owns the window from here on, so it is also freed when the cast below fails.
  std::unique_ptr<CWnd> made(make ? make(Contact(), &m_app, 1, &m_args, this) : nullptr);
  auto* dialog = dynamic_cast<BCDialog*>(made.get());
  if (!dialog) {
    least::Say(0, "parameters window not opened");
    return;
  }
  INT_PTR answer = 0;
  // A false result means this window is gone, so no member may be touched after it.
  if (RunFollowUp(*dialog, &answer)) CarryOutPendingClose();
}

bool BCSendExternalAppDialog::LaunchForReply(const BCExternalRequestEvent* reply) {
  BCContact* contact = Contact();
  const BCOwner* owner = g_CurrentOwner;
  if (!contact || !owner) return false;
  // The addresses come from the reply where it has them, otherwise from the contact. The
  // connection kind follows the sender's address, so the two are taken from the same source.
  const DWORD ip = reply->m_senderIp ? reply->m_senderIp : contact->m_ip;
  const DWORD realIp = reply->m_senderRealIp ? reply->m_senderRealIp : contact->m_realIp;
  const BYTE connection = reply->m_senderIp ? reply->m_senderConnection : contact->m_connection;
  // A peer with the owner's own outer address is reached by his real address instead.
  const bool sameAddress = ip == owner->m_ip;
  const DWORD address = sameAddress ? realIp : ip;
  const char* server = reply->m_paramText ? reply->m_paramText : "";
  switch (m_app.m_kind) {
    case 6:
    case 8:
      return LaunchExternalProgram(contact, m_app.m_commandLine, m_app.m_kind == 6 ? m_app.m_extension : m_app.m_path,
                                   server, m_app.ParamValues(&m_args), m_app.m_kind);
    case 4: {
      // Without a server the two programs meet directly, and the flag is the chosen side reversed:
      // side 0 passes 1, side 1 passes 0.
      if (!*server) return m_app.LaunchForPeer(contact, address, !m_choice.side);
      // The server text comes from the peer's reply, so it must pass the address check first; an
      // empty result means no launch.
      const std::string checked = CheckedServerAddress(server);
      return !checked.empty() && m_app.Launch(contact, checked.c_str(), 1);
    }
    default: return m_app.LaunchForPeer(contact, address, sameAddress ? 1 : connection == kDirectConnection);
  }
}

void BCSendExternalAppDialog::OnRequestAccepted(BCEventRecord* reply) {
  RestoreIfIconic();
  if (reply->m_result == kPeerHasNoProgram) {
    ::MessageBox(m_hWnd, "User doesn't have that program", "User Answer:", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  auto* external = dynamic_cast<BCExternalRequestEvent*>(reply);
  // Stands in for a reply of another class, so that LaunchForReply can read its argument without a
  // null test.
  BCExternalRequestEvent plain;
  if (!LaunchForReply(external ? external : &plain))
    ::MessageBox(m_hWnd, "Can't launch external application", "", MB_OK | MB_ICONSTOP);
}

void BCSendExternalAppDialog::OnClose() {
  // The question box keeps dispatching messages, so a second close can arrive while it is open.
  // That one finds m_cancelQuestion set, skips the question and closes at once.
  if (m_waiting && !m_cancelQuestion) {
    m_cancelQuestion = 1;
    HWND self = m_hWnd;
    CString question = FormatWithName(ResourceText(IDS_SEND_CONFIRM_CANCEL), KindName(), 256);
    const int answer = ::MessageBox(m_hWnd, question, "Warning", MB_YESNO | MB_ICONQUESTION);
    // A close during the question may have destroyed the window, so this test uses the saved
    // handle and comes before any member is read.
    if (!::IsWindow(self)) return;
    m_cancelQuestion = 0;
    // A No keeps the window open, unless it is already being closed for another reason.
    if (answer != IDYES && !m_closing) return;
  }
  // Everything below runs once only, however many close requests arrive.
  if (m_closedOnce) return;
  m_closedOnce = 1;
  if (m_modal) {
    EndDialog(IDCANCEL);
    return;
  }
  BCContact* contact = Contact();
  // Only a request still waiting is cancelled towards the peer.
  if (m_waiting && contact) CancelPeerRequest(contact, m_requestId, EVT_EXTERNAL_REQUEST);
  m_waiting = 0;
  if (contact) CloseDynamicWindow(contact, m_dynamicKind);
}
