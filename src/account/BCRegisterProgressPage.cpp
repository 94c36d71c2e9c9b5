/*
 * Runs a registration as a chain of window messages: connection result, listener ready, server
 * probe, then the request for a new number or the check of an existing one, which goes on through
 * log-in, user information and details. Each handler starts the next step, and the chain ends in
 * ShowSuccess or ShowFailureText. m_busy is set while a run is on, and the handlers ignore replies
 * that arrive without it. m_waiting marks the connection steps, whose failure leads to another
 * configuration, while a failed registration request ends the run. The first server entry's port
 * may be changed during a run and is noted at its start.
 */
#include "account/BCRegisterProgressPage.h"

#include <memory>

#include "account/BCAccountMessages.h"
#include "account/BCFirewallPages.h"
#include "core/BCController.h"
#include "core/BCDesktopStarts.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/BCServerConfig.h"
#include "data/BCControllerState.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinAnimate.h"
#include "ui/BCDialogText.h"
#include "ui/BCFetchUserDialog.h"
#include "ui/BCTextDialog.h"

namespace {

// Attempt 0 is the first try, so the further ones count from 1 to 4. The number also indexes
// kAttemptTexts, which must keep an entry for each.
constexpr int kLastAttempt = 4;
constexpr int kTrialPort = 53;
constexpr UINT_PTR kResendTimer = 12341;
constexpr UINT kResendMs = 30000;
constexpr std::size_t kTextSize = 256;
constexpr int kUrlLimit = 260;
constexpr int kLongestWireText = -1;

const UINT kAttemptTexts[] = {IDS_REG_REGISTERING, IDS_REG_CONFIG_2, IDS_REG_CONFIG_3, IDS_REG_CONFIG_4,
                              IDS_REG_REGISTERING};

// Takes over the buffer from ReadString and releases it with free on leaving; the text is cut to
// fit 256 bytes.
std::string ReadText(BCPacket* packet) {
  std::unique_ptr<char, decltype(&std::free)> text(packet->ReadString(kLongestWireText), &std::free);
  char cut[kTextSize];
  CopyTextCut(cut, sizeof cut, text.get());
  return cut;
}

// The owner's details from a 290 reply, read whole before any is stored.
struct OwnerDetails {
  // These defaults are stored as they stand when the server has no details: empty texts, -1 for
  // country, age and zip, 0 for time zone and gender.
  std::string city, state, phone, homepage, about;
  int country = -1, age = -1, zip = -1;
  int timeZone = 0;
  BYTE gender = 0;

  // The fields have no tags, so the reads must keep the order of the reply. A short packet throws
  // and gives false; what was read by then stays in this object and does not reach the owner.
  bool Read(BCPacket* packet) {
    try {
      packet->Seek(0);
      packet->ReadInt();  // the number
      city = ReadText(packet);
      // Widened without a sign, so 0xFFFF is read as 65535 and not as -1, the default for no
      // country. The age is read alike.
      country = static_cast<std::uint16_t>(packet->ReadShort());
      // The zone is signed: a byte of 0xFB becomes -5.
      timeZone = static_cast<signed char>(packet->ReadByte());
      state = ReadText(packet);
      age = static_cast<std::uint16_t>(packet->ReadShort());
      gender = packet->ReadByte();
      phone = ReadText(packet);
      homepage = ReadText(packet);
      about = ReadText(packet);
      zip = packet->ReadInt();
    } catch (const ZCException&) {
      return false;
    }
    return true;
  }

  void Store(BCOwner* owner) const {
    owner->SetCity(city.c_str());
    owner->m_country = country;
    owner->m_timeZone = static_cast<signed char>(timeZone);
    owner->SetState(state.c_str());
    owner->m_age = age;
    owner->m_gender = gender;
    owner->SetPhone(phone.c_str());
    owner->SetHomepage(homepage.c_str());
    owner->SetAbout(about.c_str());
    owner->m_zip = zip;
  }
};

}  // namespace

BEGIN_MESSAGE_MAP(BCRegisterProgressPage, BCAccountPage)
  ON_MESSAGE(WM_CONNECT_RESULT, OnConnectResult)
  ON_MESSAGE(WM_LISTENER_READY, OnListenerReady)
  ON_MESSAGE(WM_REQUEST_DONE, OnRequestDone)
  ON_MESSAGE(WM_REQUEST_FAILED, OnRequestFailed)
  ON_MESSAGE(WM_NEW_UIN_REPLY, OnNewUinReply)
  ON_MESSAGE(WM_VERIFY_UIN_REPLY, OnVerifyReply)
  ON_MESSAGE(WM_LOGIN_REPLY, OnLoginReply)
  ON_MESSAGE(WM_USER_INFO_REPLY, OnUserInfoReply)
  ON_MESSAGE(WM_USER_EXT_INFO_REPLY, OnUserDetailsReply)
  ON_MESSAGE(WM_REGISTRATION_START, OnRegistrationStart)
  ON_MESSAGE(WM_REGISTRATION_TIMER, OnRegistrationTimer)
  ON_MESSAGE(WM_REGISTRATION_ABORT, OnAbort)
  ON_WM_TIMER()
  ON_COMMAND(IDC_REG_RETRY, OnRetry)
  ON_COMMAND(IDC_REG_HELP, OnHelp)
  ON_COMMAND(IDC_REG_FIREWALL, OnFirewall)
END_MESSAGE_MAP()

BCRegisterProgressPage::~BCRegisterProgressPage() { g_PendingRequests.Unregister(this); }

BOOL BCRegisterProgressPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  // With no module given, the animation control looks for the clip in the module that created it.
  SendDlgItemMessage(IDC_REG_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_WAITING));
  return TRUE;
}

// The entry that the wizard's server button edits as well. Null when there is no owner or his list
// is empty, so callers must test it.
BCServerEntry* BCRegisterProgressPage::CurrentServer() const {
  BCOwner* owner = Owner();
  return owner && owner->m_servers.GetCount() > 0 ? owner->m_servers.GetEntry(0) : nullptr;
}

void BCRegisterProgressPage::SetStatus(UINT textId) {
  SetDlgItemText(IDC_REG_STATUS, textId ? ResourceText(textId) : CString());
}

void BCRegisterProgressPage::ShowButtons(bool retry, bool firewall) {
  for (int id : {IDC_REG_RETRY, IDC_REG_RETRY_NOTE, IDC_REG_HELP}) Show(id, retry);
  for (int id : {IDC_REG_FIREWALL, IDC_REG_FIREWALL_NOTE}) Show(id, firewall);
}

// Clearing the id makes a second call harmless, which matters because several ways out of a run
// pass through here.
void BCRegisterProgressPage::StopTimer() {
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
}

// ---- the run ---------------------------------------------------------------------

void BCRegisterProgressPage::Begin() {
  // Set before anything is started, since the handlers drop results that find the page idle.
  m_busy = 1;
  ::SendMessage(Wizard(), WM_WIZARD_CAPTION_CANCEL, 0, 0);
  m_failed = 0;
  m_attempt = 0;
  BCServerEntry* server = CurrentServer();
  // Noted so that a failure, an abort or Back can undo a trial port; -1 says that there was no
  // entry to note.
  m_entryPort = server ? server->m_port : -1;
  m_waiting = 1;
  if (!GoOnline(this, 1, 0)) {
    m_waiting = 0;
    // Posted and not called directly: the failure is handled after this method has set its status
    // text and hidden the buttons, which would otherwise wipe out the failure's own.
    PostMessage(WM_CONNECT_RESULT, RESULT_NO_SESSION, 0);
  }
  Play(IDC_REG_ANIMATION);
  SetStatus(IDS_REG_REGISTERING);
  ShowButtons(false, false);
}

void BCRegisterProgressPage::StartRegistration(int existing) {
  m_existing = existing;
  BCOwner* owner = Owner();
  m_numberText = owner && owner->m_numberText ? owner->m_numberText : "";
  m_success = 0;
  Begin();
  ::SendMessage(Wizard(), WM_PAGE_CAN_BACK, 0, 0);
}

LRESULT BCRegisterProgressPage::OnConnectResult(WPARAM code, LPARAM) {
  if (!m_busy) return 0;
  if (static_cast<int>(code) != RESULT_DONE) {
    ConnectionStepFailed(static_cast<int>(code));
    return 0;
  }
  m_waiting = 0;
  StartPeerListener(this);
  return 0;
}

LRESULT BCRegisterProgressPage::OnListenerReady(WPARAM, LPARAM) {
  if (!m_busy) return 0;
  // Marks the probe as a connection step again, so that its failure leads to another configuration
  // instead of ending the run.
  m_waiting = 1;
  if (!SendServerProbe(this)) ConnectionStepFailed(RESULT_NO_SESSION);
  return 0;
}

// Receives the probe's result, and also failures posted here by OnRequestFailed and
// TryNextConfiguration. Clearing m_waiting on success is what turns a later WM_REQUEST_FAILED into
// a failure of the registration itself.
LRESULT BCRegisterProgressPage::OnRequestDone(WPARAM code, LPARAM) {
  if (!m_busy) return 0;
  if (static_cast<int>(code) != RESULT_DONE) {
    ConnectionStepFailed(static_cast<int>(code));
    return 0;
  }
  m_waiting = 0;
  SendRegistrationRequest();
  return 0;
}

void BCRegisterProgressPage::SendRegistrationRequest() {
  BCOwner* owner = Owner();
  if (m_existing) {
    m_requestId = RequestExistingUser(owner->m_number, owner->m_storedPassword, this);
  } else {
    // The wizard draws this number once, so a resend or a retry from the same wizard carries the
    // same one.
    DWORD random = static_cast<DWORD>(::SendMessage(Wizard(), WM_WIZARD_GET_RANDOM_NUMBER, 0, 0));
    m_requestId = RequestNewUser(random, this);
  }
  // An id of 0 means that no request went out, so no reply would ever end the run.
  if (!m_requestId) ShowFailure(RESULT_NO_SESSION);
}

LRESULT BCRegisterProgressPage::OnRequestFailed(WPARAM code, LPARAM lParam) {
  if (!m_busy) return 0;
  if (m_waiting)
    PostMessage(WM_REQUEST_DONE, code, lParam);
  else
    ShowFailure(static_cast<int>(code));
  return 0;
}

// Hands on WM_REQUEST_DONE with the failing code, so that a configuration that cannot be started
// comes back through OnRequestDone and uses up one more attempt.
void BCRegisterProgressPage::ConnectionStepFailed(int code) {
  m_waiting = 0;
  EnterRegisterState();
  if (!TryNextConfiguration(WM_REQUEST_DONE, code, 0)) ShowFailure(code);
}

// Changes library at each attempt and the port once. If GetOldSockets answers 0, attempts 1 to 4
// ask for libraries 1, 0, 1 and 0; the port is switched at attempt 2, when its library starts, and
// stays so for 3 and 4.
int BCRegisterProgressPage::TryNextConfiguration(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_attempt >= kLastAttempt) return 0;
  ++m_attempt;
  int setting = GetOldSockets(0);
  int library = m_attempt % 2 ? !setting : setting;
  if (StartNetworking(library, 0)) {
    m_waiting = 1;
    if (m_attempt == 2) SetTrialPort(0);
    SetStatus(kAttemptTexts[m_attempt]);
    // Even this immediate failure returns 1: the posted result leads to the next attempt or, after
    // the fourth, to the failure text.
    if (!GoOnline(this, 1, 0)) PostMessage(WM_CONNECT_RESULT, RESULT_NO_SESSION, 0);
    return 1;
  }
  // The chosen library did not start, so the configured one is started again. Before the last
  // attempt the failed step's message is queued once more, which brings control back here with the
  // next number; at the last, 0 lets the caller show the failure.
  StartNetworking(setting, 0);
  if (m_attempt == kLastAttempt) return 0;
  PostMessage(message, wParam, lParam);
  return 1;
}

void BCRegisterProgressPage::SetTrialPort(int restore) {
  BCServerEntry* server = CurrentServer();
  if (!server) return;
  if (restore) {
    if (m_entryPort >= 0) server->m_port = m_entryPort;
    return;
  }
  server->m_port = server->m_port == kTrialPort ? g_DefaultServerPort : kTrialPort;
}

// ---- replies ------------------------------------------------------------------------

LRESULT BCRegisterProgressPage::OnNewUinReply(WPARAM code, LPARAM refused) {
  // A reply of the other kind of registration is ignored; OnVerifyReply and OnLoginReply make the
  // opposite test.
  if (!m_busy || m_existing) return 0;
  if (static_cast<int>(code) != RESULT_DONE) {
    ShowFailure(static_cast<int>(code));
  } else if (refused == 1) {
    ShowFailureText("Failure", 1);
  } else {
    // The number is not set here. ShowSuccess shows the owner's number text, so that must be in
    // place before this message is handled.
    Owner()->m_registrationState = 1;
    ShowSuccess();
  }
  return 0;
}

// A confirmed password is not the end for an existing number: the log-in, the user information and
// the details still follow before ShowSuccess. A refused one fails without the support dialog.
LRESULT BCRegisterProgressPage::OnVerifyReply(WPARAM code, LPARAM refused) {
  if (!m_busy || !m_existing) return 0;
  if (static_cast<int>(code) != RESULT_DONE)
    ShowFailure(static_cast<int>(code));
  else if (refused == 1)
    ShowFailureText("Password Error", 0);
  else if (!RequestLogin(this))
    ShowFailure(RESULT_NO_SESSION);
  return 0;
}

// Only an accepted log-in goes on; a failed or unknown answer is a failure.
LRESULT BCRegisterProgressPage::OnLoginReply(WPARAM code, LPARAM answer) {
  if (!m_busy || !m_existing) return 0;
  if (static_cast<int>(code) != RESULT_DONE)
    ShowFailure(static_cast<int>(code));
  else if (answer == 1)
    ShowFailureText("Password Error", 0);
  else if (answer == 2)
    ShowFailureText("Already Exists", 0);
  else if (answer != 0)
    ShowFailureText("Failure", 1);
  else if (!RequestUserInfo(Owner()->m_number, this))
    ShowFailure(RESULT_NO_SESSION);
  return 0;
}

LRESULT BCRegisterProgressPage::OnUserInfoReply(WPARAM code, LPARAM lParam) {
  // With RESULT_DONE the packet belongs to this handler. It is wrapped before the busy test so
  // that a late reply is freed too; with another code lParam is not taken for a packet.
  std::unique_ptr<BCPacket> packet(static_cast<int>(code) == RESULT_DONE ? reinterpret_cast<BCPacket*>(lParam)
                                                                          : nullptr);
  if (!m_busy) return 0;
  int result = static_cast<int>(code);
  if (result == RESULT_NETWORK_ERROR || result == RESULT_NO_SUCH_USER) {
    ShowFailureText("Failure", 1);
    return 0;
  }
  if (result != RESULT_DONE) {
    ShowFailure(result);
    return 0;
  }
  BCOwner* owner = Owner();
  if (!packet || !ReadFetchedDetails(packet.get(), owner)) {
    ShowFailureText("Failure", 1);
    return 0;
  }
  // Reads on from where ReadFetchedDetails stopped, so nothing may move the packet's position in
  // between.
  try {
    owner->m_webAware = packet->ReadByte();
  } catch (const ZCException&) {
    // An older reply ends before the web-aware byte: the owner's choice stays.
  }
  if (!RequestUserDetails(owner->m_number, this)) ShowFailure(RESULT_NO_SESSION);
  return 0;
}

LRESULT BCRegisterProgressPage::OnUserDetailsReply(WPARAM code, LPARAM lParam) {
  std::unique_ptr<BCPacket> packet(static_cast<int>(code) == RESULT_DONE ? reinterpret_cast<BCPacket*>(lParam)
                                                                          : nullptr);
  if (!m_busy) return 0;
  int result = static_cast<int>(code);
  BCOwner* owner = Owner();
  // In OnUserInfoReply these codes end the run. Here the basic information is already stored, so
  // the registration still succeeds without details.
  if (result == RESULT_NETWORK_ERROR || result == RESULT_NO_SUCH_USER) {
    OwnerDetails none;  // no details on the server: the owner's are cleared
    none.gender = 0;
    none.Store(owner);
  } else if (result != RESULT_DONE) {
    ShowFailure(result);
    return 0;
  } else {
    OwnerDetails details;
    if (!packet || !details.Read(packet.get())) {
      ShowFailureText("Failure", 1);
      return 0;
    }
    details.Store(owner);
  }
  owner->m_registrationState = 3;
  ShowSuccess();
  return 0;
}

LRESULT BCRegisterProgressPage::OnRegistrationStart(WPARAM, LPARAM) {
  if (m_busy) SendRegistrationRequest();
  return 0;
}

LRESULT BCRegisterProgressPage::OnRegistrationTimer(WPARAM, LPARAM) {
  StopTimer();
  // One resend for each WM_REGISTRATION_TIMER, 30 seconds later: OnTimer stops the timer before it
  // sends.
  m_timer = SetTimer(kResendTimer, kResendMs, nullptr);
  return 0;
}

void BCRegisterProgressPage::OnTimer(UINT_PTR id) {
  if (id != kResendTimer) return;
  StopTimer();
  if (!m_busy || !m_requestId) return;
  BCOwner* owner = Owner();
  WORD again = m_existing ? ResendExistingUser(owner->m_number, owner->m_storedPassword, m_requestId)
                          : ResendNewUser(static_cast<DWORD>(::SendMessage(Wizard(), WM_WIZARD_GET_RANDOM_NUMBER, 0, 0)),
                                          m_requestId);
  // A resend that gives 0 keeps the former id, so a later timer can still try again.
  if (again) m_requestId = again;
}

// ---- outcomes --------------------------------------------------------------------------

void BCRegisterProgressPage::ShowSuccess() {
  m_success = 1;
  m_busy = 0;
  StopTimer();
  Stop(IDC_REG_ANIMATION);
  SetDlgItemText(IDC_REG_STATUS, "Registration Completed Successfully");
  BCOwner* owner = Owner();
  SetDlgItemText(IDC_REG_NUMBER_TEXT, owner->m_numberText ? owner->m_numberText : "");
  for (int id : {IDC_REG_NUMBER_TEXT, IDC_REG_DONE_FRAME, IDC_REG_DONE_TEXT}) Show(id, true);
  ::SendMessage(Wizard(), WM_PAGE_CAN_NEXT, 0, 0);
  // The port is not put back first: a run that got through on port 53 passes 53 on with the host.
  if (BCServerEntry* server = CurrentServer()) WriteDefaultServer(server->m_port, server->m_host);
}

void BCRegisterProgressPage::ShowFailure(int code) {
  UINT text = code == RESULT_DATABASE_ERROR ? IDS_FW_FAIL_DATABASE : ConnectionFailureText(code);
  ShowFailureText(text ? static_cast<const char*>(ResourceText(text)) : "", 1);
}

void BCRegisterProgressPage::ShowFailureText(const char* text, int details) {
  std::string status = text ? text : "";  // a text of the string table is a temporary
  m_attempt = 0;
  SetTrialPort(1);
  m_waiting = 0;
  StopTimer();
  // Set before the wizard gets WM_PAGE_CAN_BACK, because CanGoBack answers with this flag.
  m_failed = 1;
  g_PendingRequests.Unregister(this);
  ::SendMessage(Wizard(), WM_PAGE_CAN_BACK, 0, 0);
  EnterRegisterState();
  // Cleared before the modal dialog below, whose message loop may still deliver replies to this
  // page.
  m_busy = 0;
  ::SendMessage(Wizard(), WM_WIZARD_CAPTION_CLOSE, 0, 0);
  Stop(IDC_REG_ANIMATION);
  SetDlgItemText(IDC_REG_STATUS, status.c_str());
  // A refused password (details 0) offers no firewall button, as the server was reached.
  ShowButtons(true, details && g_FirewallOn);
  if (!details) return;
  char url[kUrlLimit + 1] = "";
  RegReadStringAt(HKEY_CURRENT_USER, kProductKey, "Bookmarks", "Customer Support", url, sizeof url);
  BCLinkTextDialog dialog(m_context, "Error",
                          ResourceText(g_ConnectionType == CONNECTION_DYNAMIC ? IDS_REG_FAILED_DIALUP
                                                                                : IDS_REG_FAILED_LAN),
                          "Customer Support", url, -1, 0, this);
  // Points to a dialog on this method's stack, so it must be cleared as soon as DoModal returns.
  m_subDialog = &dialog;
  dialog.DoModal();
  m_subDialog = nullptr;
  // A close asked for while the dialog was open is passed on now, and posted so that this method
  // returns before the wizard goes.
  if (m_closing) ::PostMessage(Wizard(), WM_CLOSE_DIALOG, 0, 0);
}

// ---- buttons and the page protocol ---------------------------------------------------

void BCRegisterProgressPage::OnRetry() {
  BCOwner* owner = Owner();
  owner->m_registrationState = 0;
  // A new registration asks for a number afresh. An existing one keeps its number, which the next
  // check sends.
  if (!m_existing) owner->SetNumber(0);
  SetTrialPort(1);
  Begin();
  ::SendMessage(Wizard(), WM_PAGE_CAN_BACK, 0, 0);
}

void BCRegisterProgressPage::OnHelp() { OpenHelpTopic("Fail Register"); }

// Acts as Next: with m_success still 0, CommitPage answers with the proxy type page, and the
// wizard then makes the firewall pages lead back here.
void BCRegisterProgressPage::OnFirewall() { ::SendMessage(Wizard(), WM_PAGE_NEXT, 0, 0); }

// The answer tells the wizard's OnCancel what to do: 1 when nothing was running and it may close,
// 0 when a run was stopped and the window stays, with Retry shown.
LRESULT BCRegisterProgressPage::OnAbort(WPARAM, LPARAM) {
  if (!m_busy) return 1;
  g_PendingRequests.Unregister(this);
  EnterRegisterState();
  Stop(IDC_REG_ANIMATION);
  ShowButtons(true, g_FirewallOn != 0);
  m_attempt = 0;
  SetTrialPort(1);
  SetDlgItemText(IDC_REG_STATUS, "Registration Aborted");
  ::SendMessage(Wizard(), WM_WIZARD_CAPTION_CLOSE, 0, 0);
  m_busy = 0;
  m_waiting = 0;
  m_failed = 1;
  ::SendMessage(Wizard(), WM_PAGE_CAN_BACK, 0, 0);
  StopTimer();
  return 0;
}

LRESULT BCRegisterProgressPage::CommitPage() {
  g_PendingRequests.Unregister(this);
  if (!m_success) return PAGE_PROXY_TYPE;
  m_failed = 0;
  return PAGE_SMTP;
}

LRESULT BCRegisterProgressPage::PreviousPage() {
  StopTimer();
  m_failed = 0;
  m_attempt = 0;
  SetTrialPort(1);
  SetStatus(kAttemptTexts[0]);
  g_PendingRequests.Unregister(this);
  m_busy = 0;
  m_waiting = 0;
  GoOffline(1, 0, 0);
  ::SendMessage(Wizard(), WM_WIZARD_CAPTION_CANCEL, 0, 0);
  return m_existing ? PAGE_EXISTING : PAGE_PASSWORD;
}

LRESULT BCRegisterProgressPage::QueryPage() {
  BCOwner* owner = Owner();
  // True after a success, which leaves 1 for a new number or 3 for an existing one; OnRetry sets
  // it back to 0.
  return owner && owner->m_registrationState != 0;
}
