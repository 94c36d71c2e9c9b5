/*
 * Takes the owner on-line and off-line, restores lost connections and hands incoming server, peer
 * and client-window events to their handlers. GoOnline opens the session; its ready packet is
 * answered with WM_CONNECT_RESULT, StartPeerListener then asks for a port, and LogInAfterListener
 * sends the log-in. The answer goes out as WM_LOGIN_REPLY, and after an accepted one
 * SendOnlineRequests fetches what the server holds. The stages share the globals below, and
 * request numbers tie each answer to its stage, so a late answer to an abandoned attempt is
 * dropped. Packets that come with an event are freed here unless a handler takes them over.
 */
#include "core/BCLoginFlow.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCDesktopStarts.h"
#include "core/BCOutbox.h"
#include "core/BCOwners.h"
#include "core/BCPeerEvents.h"
#include "core/BCPeerSide.h"
#include "core/BCPresence.h"
#include "core/BCRequestFailures.h"
#include "core/BCRequestReplies.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/BCSessionEvents.h"
#include "core/BCServerConfig.h"
#include "core/BCTimers.h"
#include "core/seams/BCIntegrationLaunchers.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCUiLaunchers.h"
#include "net/BCPeerCodes.h"
#include "data/BCContact.h"
#include "data/BCSeams.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPacket.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "platform/afx/AfxWnd.h"
#include "platform/kernel/WinClock.h"
#include "platform/system/WinRand.h"
#include "platform/system/WinTrace.h"

// 0 off-line, 1 logged in, 2 connecting, 3 registration.
int g_ConnectState = 0;
// The number Connect gave for the current attempt, 0 when there is none. OnSessionReady compares
// it, so zeroing it in GoOffline is what makes a late ready packet harmless.
WORD g_LoginRequestId = 0;
WORD g_ListenerRequestId = 0;
int g_QuietReconnect = 0;
// Set by an accepted log-in and cleared only by a full stop. It survives the partial stop before a
// retry, which is how GoOnline knows that the next attempt is a reconnection.
int g_WasOnline = 0;
// Changes its unit: the log-in reply gives seconds, or a negative number as the bound of a random
// wait; OnConnectionEvent turns it into milliseconds, which CheckMailAndNetwork counts down to 0.
int g_ReconnectDelay = 0;
int g_PasswordConfirmed = 0;
// Busy answers in a row, kept across attempts; an accepted or refused log-in starts the count
// again.
int g_LoginRetries = 0;
int g_UpdateMandatory = 0;
int g_Redirected = 0;
int g_TwelveHourMs = 0;
int g_RequestTimeout = 120;
int g_PendingListReplies = 0;
int g_PeerManagerStarted = 0;
// The log-in command still waiting for its answer, 0 once it is answered. OnServerBusy finds the
// waiting request by it alone.
WORD g_LoginCommandId = 0;
int g_DialupWatchMs = 0;

namespace {

constexpr WORD CMD_GO_AWAY = 40;
// Set while a session the server no longer knows is left: its commands
// wait for the next log-in instead of failing.
bool s_keepCommands = false;
constexpr WORD CMD_LOGIN_ACCEPTED = 90;
constexpr WORD CMD_LOGIN_REFUSED = 100;
constexpr WORD CMD_SERVER_CONFIG = 130;
constexpr WORD CMD_CONNECTION_ENDED = 240;
constexpr WORD CMD_SERVER_BUSY = 250;
constexpr WORD CMD_UPDATE_OFFER = 330;
constexpr WORD CMD_REDIRECT = 370;
constexpr WORD CMD_ANNOUNCEMENT = 450;
constexpr int kDefaultRequestTimeout = 120;

void ForEachContact(void (*visit)(BCContact*)) {
  for (int i = 0; i < g_Contacts.GetCount(); ++i) visit(static_cast<BCContact*>(g_Contacts.GetAt(i)));
}

void CloseOwnerWindows(std::initializer_list<int> kinds) {
  if (!g_CurrentOwner) return;
  for (int kind : kinds) g_CurrentOwner->m_windows.CloseKind(kind);
}

int StatusClassOf(DWORD flags) { return GetStatusClass(flags); }

// Lets a reader treat the fields at the end of a packet as optional instead of running into the
// exception.
bool HasMore(BCPacket* packet) { return packet->Tell() < packet->GetSize(); }

// The modal counter has to go down exactly as often as it went up, so nothing may return between
// the two calls.
void ShowErrorBoxOver(int code) {
  mainwnd::ChangeModalCounter(1);
  ShowErrorBox(code);
  mainwnd::ChangeModalCounter(-1);
}

// The link-text box whose link is the network-status page kept under the
// product's Bookmarks key.
void ShowNetworkStatusBox(int captionId, int textId) {
  char key[160];
  std::snprintf(key, sizeof key, "%sBookmarks", kProductKey);
  char link[512] = "";
  if (!RegReadStringAt(HKEY_CURRENT_USER, key, "", "Соединение", link, sizeof link))
    link[0] = '\0';
  mainwnd::ChangeModalCounter(1);
  RunLinkTextDialog(captionId, textId, "View Network Status", link);
  mainwnd::ChangeModalCounter(-1);
}

// While a server is left to try, or the owner had been on-line, the
// attempt goes on quietly at the next server. False when it ends here.
bool TryNextServer() {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return false;
  // Having tried every server ends the search only for an owner who was not on-line before; one
  // who was goes on through the list.
  if (owner->AllServersTried() && !g_WasOnline) return false;
  // While this flag is set GoOnline ignores the server list, so the step to the next server would
  // have no effect.
  g_Redirected = 0;
  owner->NextServer();
  g_QuietReconnect = 1;
  ShowConnectionError(RESULT_CONNECTION_LOST);
  return true;
}

void ShowOfflineState() {
  g_ConnectState = 0;
  mainwnd::ShowStatus(0);
  CloseOwnerWindows({WK_INVISIBLE_NOTE});
}

bool DialupLost() { return g_ConnectionType == CONNECTION_DYNAMIC && GetDialupState() == DIALUP_LOST; }

// The callers have just had an answer from the server. A dial-up probe that still reports anything
// but connected contradicts that, so it is unloaded and not asked again.
void DropDialupProbe() {
  if (g_ConnectionType != CONNECTION_DYNAMIC || GetDialupState() == DIALUP_CONNECTED) return;
  UnloadDialupLibrary();
  DisableDialupProbe();
}

// The server refused the password: the owner is asked again and, with a
// password, a new connection begins.
void OnPasswordRefused() {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  BCPasswordAnswer answer;
  answer.savePassword = owner->m_savePassword;
  GoOffline(1, 0, 0);
  // GoOffline returns early when nothing is active and then leaves this flag alone. Set, it keeps
  // the timer from connecting while the password dialog is open, and after Cancel too.
  g_StayOffline = 1;
  mainwnd::ChangeModalCounter(1);
  int choice = RunPasswordDialog(owner, 0, &answer);
  mainwnd::ChangeModalCounter(-1);
  if (choice != IDOK) return;
  // Has to follow GoOffline, which clears it. It spares the owner a second password dialog in
  // LogInAfterListener.
  g_PasswordConfirmed = 1;
  owner->SetLoginPassword(answer.password);
  owner->m_savePasswordAsEntered = answer.savePassword;
  std::memset(answer.password, 0, sizeof answer.password);
  // A full start, but without the status reset, so the status the owner had chosen is kept.
  GoOnline(g_MainWnd, 1, 0);
}

// The server is busy: a quiet retry, until the fourth answer in a row.
void OnBusyAnswer() {
  if (++g_LoginRetries < kMaxBusyAnswers) {
    // The quiet flag is only lent for the call. For a log-in that was not quiet it is taken back
    // and the attempt count returns to 0, so GoOnline does not take the retry for the silent first
    // one and shows the connecting status.
    int wasQuiet = g_QuietReconnect;
    g_QuietReconnect = 1;
    ShowConnectionError(RESULT_CONNECTION_LOST);
    if (!wasQuiet) {
      g_QuietReconnect = 0;
      g_ReconnectAttempt = 0;
    }
    return;
  }
  g_LoginRetries = 0;
  ShowConnectionError(RESULT_REGISTER_FAILED);
  // ShowConnectionError clears this flag after its error box, so it must be set after the call to
  // keep the timer from trying again.
  g_StayOffline = 1;
}

}  // namespace

// A quiet attempt counts as connected, so the callers see no gap while a lost connection is being
// restored.
int SessionIsConnected() {
  return g_Session != nullptr && (g_Session->GetLoginState() == 1 || g_Session->IsQuietAttempt());
}

int IsOnlineOrConnecting() {
  return g_Session != nullptr &&
         (g_Session->IsSessionReply(g_LoginRequestId) || g_Session->IsRegistrationReply(g_LoginRequestId));
}

// Starts one connection attempt and returns its request number, or 0 when none was started.
// fullStart marks a fresh start rather than a timed retry: it overrides g_StayOffline and begins a
// new round of servers. statusReset also clears the owner's status flags.
WORD GoOnline(CWnd* window, int fullStart, int statusReset) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !g_Session) return 0;
  // Going on-line by choice is a status chosen: automatic away ends.
  if (fullStart && statusReset) EndAutoAway();
  // Never opens a second connection beside a live or pending one. A full start with status reset
  // on a connected session only clears the status and tells the server.
  if (IsOnlineOrConnecting() || (g_LoginRequestId != 0 && g_ConnectState == 2)) {
    if (fullStart && statusReset && SessionIsConnected()) {
      owner->SetStatusFlags(0);
      g_Session->SendStatus(owner->GetServerStatus());
      g_AwaySince = 0;
      g_ConnectState = 1;
      mainwnd::ShowStatus(1);
      CloseOwnerWindows({2026, 2019, 2041});
    }
    return 0;
  }
  g_ReconnectDelay = 0;
  if (fullStart) {
    g_AwaySince = 0;
    // Marks the server this round begins with. Retries leave the mark alone, so they belong to the
    // same round.
    owner->m_attemptStartIndex = owner->m_serverIndex;
    // -1 becomes 1 first, so the next test holds for both values and the report flag is cleared
    // for either.
    if (g_MailCheckState == -1) g_MailCheckState = 1;
    if (g_MailCheckState == 1) g_MailReported = 0;
    g_ReconnectAttempt = 0;
  }
  if (g_StayOffline && !fullStart) return 0;
  // 3 is the off-line class; GoOffline accounts the way back with the same number.
  owner->AccountStatusChange(3, StatusClassOf(owner->m_statusFlags));
  if (fullStart && statusReset) owner->SetStatusFlags(0);
  g_ReconnectCountdown = -1;
  g_StayOffline = 0;
  g_TwelveHourMs = 0;
  // Reads the quiet flag before the next line sets it. The note therefore appears at the first
  // automatic attempt after a loss and is not repeated at the following ones.
  if (!g_QuietReconnect && !fullStart && g_WasOnline) ShowConnectionLostNote(1);
  g_QuietReconnect = g_WasOnline;
  g_UpdateMandatory = 0;
  // The default address serves when the owner has no server entry and after a redirect, when the
  // list is passed over.
  const char* host = g_DefaultServerHost;
  int port = g_DefaultServerPort;
  if (!g_Redirected) {
    if (BCServerEntry* server = owner->GetCurrentServer()) {
      host = server->m_host;
      port = server->m_port;
    }
  }
  // The first quiet attempt leaves the status display as it was, so a short interruption is not
  // shown; later attempts show the connecting state.
  int firstQuiet = g_QuietReconnect && g_ReconnectAttempt == 1;
  g_ConnectState = 2;
  if (!firstQuiet) mainwnd::ShowStatus(2);
  // The values for a direct connection: mode 4, no time-out of its own (-1) and empty SOCKS
  // fields. The firewall branches below replace what they need.
  int mode = 4;
  int timeout = -1;
  int socksPort = 0;
  const char* socksServer = "";
  int socksVersion = 0, auth = 0;
  const char* user = "";
  const char* password = "";
  if (!g_FirewallOn) {
    owner->m_connection = 4;
  } else if (g_SocksOn) {
    owner->m_connection = 2;
    mode = 2;
    // Stands after the choice of server, so with SOCKS version 4 the configured address wins over
    // both the server list and a redirect.
    if (g_SocksVersion == 4 && g_ProxySocks4On && g_ProxySocks4Host) {
      host = g_ProxySocks4Host;
      port = g_ProxySocks4Port;
    }
    socksPort = g_SocksPort;
    socksServer = g_SocksServer ? g_SocksServer : "";
    socksVersion = g_SocksVersion;
    auth = g_SocksAuthentication;
    user = g_SocksUser ? g_SocksUser : "";
    password = g_SocksPassword ? g_SocksPassword : "";
    timeout = g_FirewallTimeoutOn ? g_FirewallTimeout : -1;
  } else {
    // Behind a firewall without SOCKS the owner counts as directly reachable (4) only with a port
    // range and a known own port. With the range on and m_port 0 the result is 1; once a listening
    // port is noted in m_port, the same settings give 4.
    owner->m_connection = (g_FirewallRangeOn && owner->m_port) ? 4 : 1;
    mode = owner->m_connection;
    timeout = g_FirewallTimeoutOn ? g_FirewallTimeout : -1;
  }
  TRACE("connect to %s:%d\n", host ? host : "", port);
  g_LoginRequestId = g_Session->Connect(firstQuiet ? 1 : 0, host ? host : "", port, mode, timeout, socksPort,
                                        socksServer, socksVersion, auth, user, password);
  // Enters the window that gets WM_CONNECT_RESULT for this number; without a window the result is
  // reported to nobody.
  if (window) g_PendingRequests.Add(window, 0, g_LoginRequestId, 0);
  return g_LoginRequestId;
}

// A full stop also closes the peer connections, fails what waits, forgets that the owner was
// on-line and forbids automatic attempts. A partial one only leaves the server session so that a
// retry can follow. quiet is handed to the session's Logout, and keepDisplay leaves the state and
// the status display to the caller.
void GoOffline(int fullStop, int quiet, int keepDisplay) {
  bool active = g_ConnectState == 1 || g_ConnectState == 2 || g_QuietReconnect || IsOnlineOrConnecting() ||
                g_LoginRequestId != 0;
  // Nothing below runs when there is no connection or attempt to end, so callers that depend on
  // g_StayOffline or the display set them themselves.
  if (!active) return;
  g_PasswordConfirmed = 0;
  if (fullStop) g_WasOnline = 0;
  g_ReconnectDelay = 0;
  // Stored events held without their end were not acknowledged: the server
  // sends them again at the next log-in.
  CollectUserListReply(nullptr, 0);
  if (!keepDisplay) {
    g_ConnectState = 0;
    mainwnd::ShowStatus(0);
    CloseOwnerWindows({2026, 2027, 2019, 2041});
  }
  if (fullStop) PeerSideCloseAll();
  if (g_Session) {
    // Set only while LogInAgainKeepingCommands runs; the pending requests are then not failed
    // further down either.
    if (s_keepCommands)
      g_Session->LogoutKeepingCommands();
    else
      g_Session->Logout(quiet);
    g_Session->SetConnected(0, 0);
    g_Session->SetLoginState(-1);
    g_Session->ClearQuietAttempt();
  }
  // From here on a ready or listening report that carries an old number matches nothing and is
  // ignored.
  g_LoginRequestId = 0;
  g_ListenerRequestId = 0;
  if (fullStop) {
    if (g_CurrentOwner) ResetAfterDisconnect();
    g_ReconnectAttempt = 0;
    g_StayOffline = 1;
  } else {
    // After a partial stop the on-line contacts keep their kind and their queued requests, since
    // the connection may be back shortly; requests to other contacts are failed at once.
    for (int i = 0; i < g_Contacts.GetCount(); ++i) {
      BCContact* contact = static_cast<BCContact*>(g_Contacts.GetAt(i));
      if (contact->GetListKind() == KIND_LISTED_ONLINE)
        contact->m_lastAlertTime = static_cast<int>(PlatformTime());
      else
        FailQueuedPeerRequests(contact, 1);
    }
    if (!s_keepCommands) FailPendingServerRequests();
  }
  if (g_CurrentOwner) g_CurrentOwner->AccountStatusChange(StatusClassOf(g_CurrentOwner->m_statusFlags), 3);
  // A contact file waiting for the log-in is read now that none comes.
  ReadPendingUinFile();
}

// Brings contacts and requests to the state of a connection that is over: on-line contacts become
// off-line, and whatever still waits for an answer is failed rather than left waiting.
void ResetAfterDisconnect() {
  PeerSideCloseAll();
  g_QuietReconnect = 0;
  ShowConnectionLostNote(0);
  for (int i = 0; i < g_Contacts.GetCount(); ++i) {
    BCContact* contact = static_cast<BCContact*>(g_Contacts.GetAt(i));
    if (contact->GetListKind() == KIND_LISTED_ONLINE) SetContactKind(contact, KIND_LISTED_OFFLINE);
  }
  ForEachContact([](BCContact* c) { FailQueuedPeerRequests(c, 1); });
  FailAllPendingRequests();
  g_PendingPeerRequests.DeleteAll<BCEventRecord>();
}

// Goes by the result of the connection attempt. Success does not log in yet: the peer listener is
// started first, so that the owner's port is known by then.
void OnNetworkResult(CWnd* window, int code) {
  // Repeats the display and the flags after GoOffline because that does nothing when no attempt is
  // active any more.
  auto fullOffline = [] {
    GoOffline(1, 1, 0);
    g_ReconnectCountdown = 0;
    g_StayOffline = 1;
    g_ConnectState = 0;
    mainwnd::ShowStatus(0);
  };
  switch (code) {
    case RESULT_DONE:
      StartPeerListener(window);
      break;
    case RESULT_SOCKS_AUTH_FAILED:
    case 139:
      fullOffline();
      ShowErrorBoxOver(code);
      break;
    case 138:
      // Only bars further automatic attempts; unlike the cases above, the session is not left
      // here.
      g_StayOffline = 1;
      ShowErrorBoxOver(code);
      break;
    case RESULT_NO_NETWORK:
      // The box with the status link appears only when no further server is tried.
      if (TryNextServer()) break;
      fullOffline();
      ShowNetworkStatusBox(61296, 61297);
      break;
    default:
      break;
  }
}

void StartPeerListener(CWnd* window) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  int timeout = g_FirewallOn && g_FirewallTimeoutOn ? g_FirewallTimeout : -1;
  // The port range counts only behind a firewall without SOCKS; otherwise both ends go as -1. With
  // ports 2000 to 2010 set and SOCKS on, the listener gets -1 and -1.
  bool range = g_FirewallOn && !g_SocksOn && g_FirewallRangeOn;
  g_ListenerRequestId = PeerSideConfigure(owner->m_number, owner->m_ip, owner->m_realIp, owner->m_port, g_UseGivenIP,
                                          owner->m_connection, timeout, range ? g_FirewallFromPort : -1,
                                          range ? g_FirewallToPort : -1, g_SocksPort, g_SocksProxyAddress,
                                          g_SocksVersion, g_SocksAuthentication, g_SocksUser, g_SocksPassword);
  if (window) g_PendingRequests.Add(window, 0, static_cast<short>(g_ListenerRequestId), 0);
}

void LogInAfterListener() {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  // No dialog for a quiet reconnection, for a saved password or for one entered a moment ago after
  // a refusal.
  if (g_QuietReconnect || owner->m_savePassword || g_PasswordConfirmed) {
    RequestLogin(g_MainWnd);
  } else {
    BCPasswordAnswer answer;
    mainwnd::ChangeModalCounter(1);
    int choice = RunPasswordDialog(owner, 0, &answer);
    mainwnd::ChangeModalCounter(-1);
    if (choice == IDOK) {
      owner->SetLoginPassword(answer.password);
      owner->m_savePasswordAsEntered = answer.savePassword;
      std::memset(answer.password, 0, sizeof answer.password);
      RequestLogin(g_MainWnd);
    } else {
      std::fputs("zel: no password given: staying off-line\n", stderr);
      GoOffline(1, 0, 0);
      g_ConnectState = 0;
      mainwnd::ShowStatus(0);
    }
  }
  // Holds for one log-in only; the next one asks again unless the password is saved.
  g_PasswordConfirmed = 0;
}

// Takes the outcome of the log-in. With RESULT_DONE the value is the server's answer as the packet
// handlers post it: 0 accepted, 1 refused, 2 busy. Any other code is a failure of the connection.
void OnConnectionEvent(int code, LPARAM value) {
  if (code == RESULT_DONE && value == 1) {
    OnPasswordRefused();
    return;
  }
  if (code == RESULT_DONE && value != 0) {
    OnBusyAnswer();
    return;
  }
  if (code == RESULT_DONE) {
    g_LoginRetries = 0;
    // While an update is mandatory the session gets none of the usual requests.
    if (g_UpdateMandatory) return;
    // A negative delay is a bound, not a time: -5 gives a remainder by 6, so 0 to 5 seconds, say
    // 3, which becomes 3000 below. Clients that log in together thus do not all send their
    // requests at once.
    if (g_ReconnectDelay < 0) {
      platform::SRand(static_cast<unsigned>(PlatformTime()));
      g_ReconnectDelay = platform::Rand() % (-g_ReconnectDelay + 1);
    }
    if (g_ReconnectDelay == 0)
      SendOnlineRequests();
    else
      g_ReconnectDelay *= 1000;
    // Comes after SendOnlineRequests, which reads the flag to leave out the version requests when
    // it is called at once.
    if (g_QuietReconnect) {
      g_QuietReconnect = 0;
      ShowConnectionLostNote(0);
    }
    // The contact file given at start-up is read once the log-in is accepted.
    ReadPendingUinFile();
    return;
  }
  // A failure that arrives after the session was left ends nothing more;
  // nor does 104, which only says that the client itself went off-line (a
  // new attempt may already be under way when it arrives).
  if (!IsOnlineOrConnecting() || code == RESULT_OFFLINE) return;
  if (TryNextServer()) return;
  // During a quiet reconnection a failure counts as one more lost connection and opens no box
  // here.
  if (g_QuietReconnect) {
    ShowConnectionError(RESULT_CONNECTION_LOST);
    return;
  }
  GoOffline(0, 0, 0);
  // A partial stop does not set this flag; without it the timer could start a new attempt behind
  // the open box.
  g_StayOffline = 1;
  if (code == RESULT_DATABASE_ERROR)
    ShowNetworkStatusBox(61242, 61241);
  else if (code == 106)
    ShowNetworkStatusBox(61464, 61465);
  else
    ShowNetworkStatusBox(61296, 61297);
}

// Sends what follows an accepted log-in, at once or when the delay the server asked for has run
// out. While the registration window is open only the stored registration data is sent.
void SendOnlineRequests() {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !g_Session) return;
  bool wizard = owner->m_windows.HasKind(WK_REGISTRATION);
  // Every log-in asks for what the server stored meanwhile, a quiet one
  // after a lost connection too: else it would wait for the twelve-hour
  // request. What was confirmed is not handed out again.
  if (!wizard) g_Session->RequestStoredMessages();
  if (!g_QuietReconnect && !wizard) {
    // This and the version tests below compare the owner's numbers with those from the log-in
    // reply, so the server is asked only for what is newer there.
    if (owner->m_serverMsgVersion < g_AnnouncementSerial) {
      // Limits the backlog to ten: with serial 50 at the server and 12 here, the owner's number is
      // raised to 40 before it is sent.
      if (owner->m_serverMsgVersion < g_AnnouncementSerial - 10) owner->m_serverMsgVersion = g_AnnouncementSerial - 10;
      g_Session->SendAnnouncementSerial(static_cast<DWORD>(owner->m_serverMsgVersion));
    }
    if (owner->m_autoUpdate) {
      if (owner->m_randomGroupsVersion < g_ServerRandomGroupsVersion)
        g_Session->SendRandomGroupsVersion(100, static_cast<DWORD>(owner->m_randomGroupsVersion));
      if (g_TipVersion < g_ServerTextsVersion) g_Session->SendServerTextsVersion(static_cast<DWORD>(g_TipVersion));
      if (owner->m_externalsVersion < g_ServerExternalsVersion)
        g_Session->SendExternalAppsVersion(static_cast<DWORD>(owner->m_externalsVersion));
      if (owner->m_serversVersion < g_ServerListVersion)
        g_Session->SendServerListVersion(static_cast<DWORD>(owner->m_serversVersion));
    }
    if (owner->StatsPeriodElapsed()) g_Session->SendUsageStatistics();
  }
  // Stands before the wizard return because registration data still to be sent must go out with
  // the window open as well.
  if (owner->m_registrationState == 1) g_Session->SendOwnerBasicInfo();
  if (owner->m_registrationState == 2) g_Session->SendOwnerDetails();
  if (wizard) return;
  if (owner->m_randomAvailable && owner->m_randomGroups.GetCount() > 0) RequestSetRandomGroup(owner->m_randomGroupNumber);
  g_PendingListReplies = g_Session->SendContactList();
  // A partial stop leaves contacts shown as on-line. The mark singles out those whose state dates
  // from before the answer to the new list.
  for (int i = 0; i < g_Contacts.GetCount(); ++i) {
    BCContact* contact = static_cast<BCContact*>(g_Contacts.GetAt(i));
    if (contact->GetListKind() == KIND_LISTED_ONLINE) contact->m_refreshMark = 1;
  }
  g_Session->SendInvisibleList();
  g_Session->SendVisibleList();
}

// Ends the current connection and decides what follows: for a lost connection a quiet retry while
// NextReconnectAttempt allows it, then the owner's choice in a dialog; for any other code an error
// box. A lost dial-up line skips both, as a retry cannot succeed without it. Does nothing when no
// session or attempt exists.
void ShowConnectionError(int code) {
  if (!IsOnlineOrConnecting()) return;
  // Leaves the display alone, because a first quiet retry must not show the owner off-line; the
  // other paths that end off-line call ShowOfflineState themselves.
  GoOffline(0, 0, 1);
  const bool dialupLost = DialupLost();
  bool quiet = false;
  int answer = 0;
  if (!dialupLost) {
    if (code != RESULT_CONNECTION_LOST) {
      ShowOfflineState();
      CloseOwnerWindows({WK_AWAY_MESSAGE, WK_OCCUPIED_MESSAGE, WK_DND_MESSAGE});
      // Messages and timers go on while the box is open; the flag keeps CheckMailAndNetwork from
      // connecting until it is closed.
      g_StayOffline = 1;
      ResetAfterDisconnect();
      ShowErrorBoxOver(code);
      g_StayOffline = 0;
    } else if (NextReconnectAttempt()) {
      quiet = true;
    } else {
      ShowOfflineState();
      ResetAfterDisconnect();
      // -1 stands for automatic retries switched off, so the dialog's box starts from that, and
      // ResetReconnectCounter gets what the owner left in it.
      int autoRetry = g_ReconnectAttempt != -1;
      g_StayOffline = 1;
      mainwnd::ChangeModalCounter(1);
      answer = RunConnectionLostDialog(&autoRetry);
      mainwnd::ChangeModalCounter(-1);
      g_StayOffline = 0;
      ResetReconnectCounter(autoRetry);
    }
    // The main window may have been closed while the box was up.
    if (!g_MainWnd) return;
  }
  if (answer == 1) {
    GoOnline(g_MainWnd, 0, 0);
    return;
  }
  // Answer 3 asks for a later try: 300000 milliseconds are five minutes.
  if (answer == 3) g_ReconnectCountdown = 300000;
  if (quiet) {
    // The first retry is due at the next timer tick and returns before the off-line display; later
    // ones wait for the delay set below and are shown as off-line.
    if (g_ReconnectAttempt == 1) {
      g_ReconnectCountdown = 1;
      return;
    }
    SetReconnectDelay();
  }
  if (dialupLost && g_CurrentOwner && g_CurrentOwner->m_autoSleepMode) {
    if (g_MainWnd) g_MainWnd->PostMessage(WM_AUTO_SLEEP, 0, 0);
    g_StayOffline = 1;
  }
  ShowOfflineState();
}

// Hands over to the agent program and ends this one. The owner is asked first when the warning is
// on or events still wait; the warning setting is stored only when it was on to begin with.
void EnterSleepMode() {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  mainwnd::ChangeModalCounter(1);
  const int warning = owner->m_warnings[WARN_AUTO_SLEEP];
  const bool waiting = g_PendingEvents.GetCount() > 0;
  bool go = true;
  if (warning || waiting) {
    int dontShowAgain = 0;
    int choice = RunWarningDialog(61515, waiting ? 61516 : 61517, warning, &dontShowAgain);
    if (choice != IDOK) {
      // The senders of WM_AUTO_SLEEP set this flag; refusing to sleep has to lift it, or the timer
      // would not connect again.
      g_StayOffline = 0;
      go = false;
    } else if (warning) {
      owner->SaveAutoSleepWarning(!dontShowAgain);
    }
  }
  if (go) {
    char agent[MAX_PATH] = "";
    // The program exits only when the agent really started; results up to 32 are failures by the
    // convention of the Windows start calls.
    if (GetAgentPathSetting(agent, sizeof agent) && agent[0] && StartAgentProgram(agent) > 32) mainwnd::ExitProgram();
  }
  mainwnd::ChangeModalCounter(-1);
}

void EnterRegisterState() {
  // Off-line first, so that its display does not cover the registration's.
  GoOffline(0, 0, 0);
  g_ConnectState = 3;
  mainwnd::ShowStatus(3);
  g_ReconnectCountdown = 0;
  g_StayOffline = 1;
}

void CloseOwnerWindowKind(int kind) {
  if (g_CurrentOwner) g_CurrentOwner->m_windows.CloseKind(kind);
}

void CloseChatModeWindow() { CloseOwnerWindowKind(WK_FFC_MESSAGE); }

// The timer's step, with the milliseconds since the last one. It watches the dial-up line,
// releases the delayed on-line requests and starts reconnections that are due.
void CheckMailAndNetwork(int tickMs) {
  // Runs before the off-line test because the mail check does not depend on the server session.
  CheckMailTimer(tickMs);
  if (g_StayOffline || !g_CurrentOwner) return;
  const bool dynamic = g_ConnectionType == CONNECTION_DYNAMIC;
  bool watchDue = false;
  if (dynamic) {
    // The dial-up state is asked for only every ten seconds: with ticks of 1000 the tenth one
    // makes watchDue true.
    g_DialupWatchMs += tickMs;
    if (g_DialupWatchMs >= 10000) {
      g_DialupWatchMs = 0;
      watchDue = true;
    }
  }
  if (IsOnlineOrConnecting()) {
    if (watchDue && GetDialupState() == DIALUP_LOST) {
      GoOffline(1, 1, 0);
      if (g_CurrentOwner->m_autoSleepMode) {
        g_StayOffline = 1;
        if (g_MainWnd) g_MainWnd->PostMessage(WM_AUTO_SLEEP, 0, 0);
      } else {
        // The full stop above has set the flag. It is cleared so that the branch at the end of
        // this function can connect once the line is back.
        g_StayOffline = 0;
      }
      return;
    }
    if (g_ReconnectDelay > 0) {
      g_ReconnectDelay -= tickMs;
      if (g_ReconnectDelay <= 0) {
        g_ReconnectDelay = 0;
        SendOnlineRequests();
      }
    }
    return;
  }
  // A countdown that ends while the line is lost is used up without an attempt; the watch below
  // starts a full one when dial-up returns.
  if (CountDownReconnectDelay(tickMs)) {
    if (!DialupLost()) GoOnline(g_MainWnd, 0, 0);
  } else if (watchDue && GetDialupState() == DIALUP_CONNECTED) {
    GoOnline(g_MainWnd, 1, 0);
  }
}

void OnLoginRefused(BCPacket* packet) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !g_Session) return;
  g_LoginRetries = 0;
  // Even a refusal proves that this server answers, so it moves to the front of the list.
  owner->MoveCurrentServerTop();
  DropDialupProbe();
  if (g_Session->IsSessionReply(g_LoginRequestId)) g_ReconnectAttempt = 0;
  int key = static_cast<short>(packet->m_requestId);
  // Stops here when no log-in waits under that number, so a repeated answer is not reported twice.
  if (!g_PendingRequests.Contains(0, key)) return;
  g_PendingRequests.PostTo(0, key, WM_LOGIN_REPLY, RESULT_DONE, 1);
  g_PendingRequests.Drop(0, key);
  if (packet->m_requestId == g_LoginCommandId) g_LoginCommandId = 0;
  g_Session->SetLoginState(-1);
  g_Session->ClearQuietAttempt();
  if (owner->m_windows.HasKind(WK_REGISTRATION)) {
    // During registration a refused log-in goes back to the registration state, not to off-line.
    g_ConnectState = 3;
    mainwnd::ShowStatus(3);
  }
}

void OnServerBusy(BCPacket*) {
  // Only the log-in in flight waits for this answer; the request number
  // the server gives is not trusted to find it.
  int key = static_cast<short>(g_LoginCommandId);
  if (g_LoginCommandId == 0 || !g_PendingRequests.Contains(0, key)) return;
  g_PendingRequests.PostTo(0, key, WM_LOGIN_REPLY, RESULT_DONE, 2);
  g_PendingRequests.Drop(0, key);
  g_LoginCommandId = 0;
}

void CompleteServerRequest(WORD requestId, UINT message, WPARAM wParam) {
  // The table's key is the number as a signed 16-bit value, 40000 becoming -25536, while the
  // message carries the unsigned number. The entry is dropped after posting, since it names the
  // window to post to.
  int key = static_cast<short>(requestId);
  g_PendingRequests.PostTo(0, key, message, wParam, static_cast<LPARAM>(requestId));
  g_PendingRequests.Drop(0, key);
}

namespace {

void OnLoginAccepted(BCPacket* packet) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !g_Session) return;
  // Set before the checks below, so it holds even when the rest of the reply is passed over.
  g_WasOnline = 1;
  owner->MoveCurrentServerTop();
  DropDialupProbe();
  if (!g_Session->IsSessionReply(g_LoginRequestId)) return;
  g_ReconnectAttempt = 0;
  if (packet->m_uin != owner->m_number) return;
  int key = static_cast<short>(packet->m_requestId);
  if (!g_PendingRequests.Contains(0, key)) return;
  // Posted, not called: OnConnectionEvent runs only after the versions and the delay have been
  // read from this packet below.
  g_PendingRequests.PostTo(0, key, WM_LOGIN_REPLY, RESULT_DONE, 0);
  g_PendingRequests.Drop(0, key);
  g_LoginCommandId = 0;
  // The password and the wish to save it are stored only now that the server has accepted them; a
  // quiet log-in changes neither.
  if (!g_QuietReconnect) {
    bool choiceChanged = owner->m_savePasswordAsEntered != owner->m_savePassword;
    bool passwordChanged = CompareStrings(owner->m_loginPassword, owner->m_storedPassword) != 0;
    if (choiceChanged || passwordChanged) {
      owner->m_savePassword = owner->m_savePasswordAsEntered;
      ReplaceString(&owner->m_storedPassword, StrDupOrNull(owner->m_loginPassword));
      SaveOwnerPart(PART_NAME);
    }
  }
  DWORD ownIp = 0;
  try {
    packet->Seek(0);
    // The fields have no names in the packet, so this order is the format. If it ends early, the
    // versions not reached keep their earlier values and the address stays 0.
    ownIp = static_cast<DWORD>(packet->ReadInt());
    g_ServerListVersion = static_cast<WORD>(packet->ReadShort());
    g_AnnouncementSerial = static_cast<WORD>(packet->ReadShort());
    g_ServerExternalsVersion = static_cast<WORD>(packet->ReadShort());
    g_ServerTextsVersion = static_cast<WORD>(packet->ReadShort());
    // A time-out the server cannot mean (0, or beyond an hour) keeps the
    // client's own.
    int timeout = static_cast<WORD>(packet->ReadShort());
    g_RequestTimeout = timeout >= 1 && timeout <= 3600 ? timeout : kDefaultRequestTimeout;
    // Read as signed, unlike its neighbours, because a negative delay has its own meaning in
    // OnConnectionEvent.
    g_ReconnectDelay = packet->ReadShort();
    // Four unused fields, read only to reach the ones behind them.
    for (int i = 0; i < 4; ++i) packet->ReadShort();
    g_ServerRandomGroupsVersion = HasMore(packet) ? static_cast<WORD>(packet->ReadShort()) : 0;
    // The last byte asks for the browser to be run at the next start
    // unless it carries 200.
    if (HasMore(packet) && packet->ReadByte() != 200)
      RegWriteBoolAt(HKEY_CURRENT_USER, kAgentKey, "", "Run Browser", 1);
  } catch (const ZCException&) {
    // A reply cut short keeps what it gave.
  }
  g_ConnectState = 1;
  ReleaseHeldLaterEvents(0);
  mainwnd::ShowStatus(StatusDisplayCode(owner->m_statusFlags));
  // Behind a SOCKS proxy the owner's address is the proxy's, which SESSION_EVT_PROXY_ADDRESS has
  // left in the global.
  owner->m_ip = owner->m_connection == 2 ? g_SocksProxyAddress : ownIp;
  if (owner->m_realIp == 0) owner->m_realIp = ownIp;
  g_Session->SetLoginState(1);
  g_Session->ClearQuietAttempt();
  // Written at the main timer's next tick, after the list shows the owner on-line.
  owner->NoteStatusChange(3, StatusClassOf(owner->m_statusFlags));
  std::fprintf(stderr, "zel: %u on-line\n", owner->m_number);
}

void OnSessionReady(BCPacket* packet) {
  WORD id = 0;
  DWORD address = 0;
  try {
    packet->Seek(0);
    id = static_cast<WORD>(packet->ReadShort());
    address = static_cast<DWORD>(packet->ReadInt());
  } catch (const ZCException&) {
    return;
  }
  // A ready packet of an attempt given up meanwhile must not mark the present one as connected.
  if (id != g_LoginRequestId || !g_Session) return;
  g_Session->SetConnected(1, 0);
  if (g_CurrentOwner) g_CurrentOwner->m_realIp = address;
  CompleteServerRequest(g_LoginRequestId, WM_CONNECT_RESULT, RESULT_DONE);
}

// The server does not know the session (it was started again, or gave the
// session up): a quiet new log-in at once, after which what was sent
// meanwhile goes again. Only a logged-in session is left so: a quiet
// attempt's command that went ahead of its log-in brings this answer too,
// and that log-in's own answer decides.
void LogInAgainKeepingCommands() {
  if (!g_Session || g_Session->GetLoginState() != 1) return;
  // Read by GoOffline inside the next call and cleared straight after, so that other log-outs fail
  // their commands as usual.
  s_keepCommands = true;
  ShowConnectionError(RESULT_CONNECTION_LOST);
  s_keepCommands = false;
}

// Received server packets by their command word: true when the handler took
// the packet over.
bool DispatchServerPacket(BCPacket* packet) {
  switch (packet->m_command) {
    case CMD_LOGIN_ACCEPTED:
      OnLoginAccepted(packet);
      break;
    // -- connection and server configuration --
    case CMD_LOGIN_REFUSED: OnLoginRefused(packet); break;
    case CMD_SERVER_BUSY: OnServerBusy(packet); break;
    case CMD_GO_AWAY:
      if (g_CurrentOwner && packet->m_uin == g_CurrentOwner->m_number) LogInAgainKeepingCommands();
      break;
    case CMD_CONNECTION_ENDED: ShowConnectionError(RESULT_CONNECTION_LOST); break;
    case CMD_SERVER_CONFIG: OnServerConfigEvent(packet); break;
    case CMD_UPDATE_OFFER: OpenUpdateDownload(packet); break;
    case CMD_REDIRECT: OnServerRedirect(packet); break;
    case CMD_ANNOUNCEMENT: OnAnnouncement(packet); break;
    // -- session events --
    case 50: OnVerifyUinReply(packet, 0); break;
    case 60: OnVerifyUinReply(packet, 1); break;
    case 70: OnNewUinReply(packet, 0); break;
    case 80: OnNewUinReply(packet, 1); break;
    case 110: OnUserOnline(packet); break;
    case 120: OnUserOffline(packet); break;
    case 180: OnBasicInfoAccepted(packet); break;
    case 200: OnDetailsAccepted(packet); break;
    case 210: OnDetailsRefused(packet); break;
    // This event and 980 return true because their handlers take the packet over; for the other
    // commands OnServerEvent frees it.
    case 220: OnStoredEvent(packet); return true;
    case 230: OnStoredEventsEnd(); break;
    case 260: case 270: case 930: case 2040: OnIncomingEvent(packet, 0); break;
    case 350: RouteRequestToClient(packet); break;
    case 360: RouteReplyToClient(packet); break;
    case 420: OnUserStatusEvent(packet); break;
    case 440: OnAuthorizationAsked(packet); break;
    case 520: OnStoredEventNow(packet); break;
    case 540: FinishOnlineRefresh(); break;
    case 970: OnUserOnlineLast(packet); break;
    case 980: OnStoredEventAlone(packet); return true;
    default:
      RouteRequestReply(packet);
      break;
  }
  return false;
}

}  // namespace

void OnServerEvent(WORD code, LPARAM value) {
  // Freed at the end unless a handler takes it over.
  BCPacket* packet = SessionEventOwnsPacket(code) ? reinterpret_cast<BCPacket*>(value) : nullptr;
  switch (code) {
    case SESSION_EVT_SOCKS_AUTH_FAILED:
    case SESSION_EVT_CONNECT_FAILED:
    case SESSION_EVT_SOCKS4_FAILED:
    case SESSION_EVT_SOCKS5_FAILED:
      CompleteServerRequest(static_cast<WORD>(value), WM_CONNECT_RESULT, code);
      return;
    case SESSION_EVT_PROXY_ADDRESS:
      g_SocksProxyAddress = static_cast<DWORD>(value);
      return;
    case SESSION_EVT_CONNECTION_LOST:
      // A log-in in flight learns of it through its own command.
      if (!g_Session || g_Session->GetLoginState() == 0) return;
      // A connection lost during registration starts neither a retry nor a dialog here.
      if (g_CurrentOwner && g_CurrentOwner->m_windows.HasKind(WK_REGISTRATION)) return;
      ShowConnectionError(RESULT_CONNECTION_LOST);
      return;
    case SESSION_EVT_MAX_SERIAL:
      ShowConnectionError(RESULT_CONNECTION_LOST);
      return;
    case SESSION_EVT_READY:
      if (packet) OnSessionReady(packet);
      break;
    case SESSION_EVT_PACKET:
      // A packet taken over is forgotten here, so the delete at the end has nothing to free.
      if (packet && DispatchServerPacket(packet)) packet = nullptr;
      break;
    case SESSION_EVT_COMMAND_FAILED:
    case SESSION_EVT_NOT_CONNECTED:
      if (packet) RouteServerReply(packet, static_cast<int>(code));
      break;
    case SESSION_EVT_COMMAND_ACKED:
      if (packet) OnServerAck(packet);
      break;
    default:
      break;
  }
  delete packet;
}

// Settles what the peer side reports. The handlers only borrow the packet: every path through the
// function frees it once, including the early return for a listening report cut short.
void OnPeerEvent(WPARAM code, LPARAM value) {
  auto* packet = PeerEventOwnsPacket(code) ? reinterpret_cast<BCPacket*>(value) : nullptr;
  if (code == PEER_EVT_LISTENING && packet) {
    WORD id = 0;
    DWORD port = 0;
    try {
      packet->Seek(0);
      id = static_cast<WORD>(packet->ReadShort());
      port = static_cast<DWORD>(packet->ReadInt());
    } catch (const ZCException&) {
      delete packet;
      return;
    }
    // The test for 0 matters after GoOffline, when no listener is awaited and a report numbered 0
    // would otherwise match.
    if (id == g_ListenerRequestId && g_ListenerRequestId != 0) {
      // The port noted here lets the next GoOnline choose mode 4 behind a firewall with a port
      // range.
      if (g_CurrentOwner) g_CurrentOwner->m_port = static_cast<int>(port);
      g_PeerManagerStarted = 1;
      CompleteServerRequest(id, WM_LISTENER_READY, RESULT_DONE);
    }
  }
  // -- peer events --
  switch (code) {
    case PEER_EVT_CONNECTION_FAILED: FailContactRequests(static_cast<DWORD>(value)); break;
    case PEER_EVT_PACKET: if (packet) OnPeerPacket(packet); break;
    case PEER_EVT_REPLIED:
    case PEER_EVT_REPLY_FAILED: if (packet) SettlePendingPeerRequest(packet, static_cast<int>(code)); break;
    case PEER_EVT_NOT_SENT:
      // An unsent handshake gets a chance to be forwarded first; only when that is declined does
      // its event count as failed.
      if (packet && !ForwardUnsentHandshake(packet)) RouteEventReply(packet, static_cast<int>(code), ROUTE_MARK_DIRECT);
      break;
    case PEER_EVT_SENT:
      // A handshake acknowledgement belongs to no event of the owner, so sending it settles
      // nothing.
      if (packet && packet->m_command != PEER_HANDSHAKE_ACK) RouteEventReply(packet, RESULT_DONE, ROUTE_MARK_DIRECT);
      break;
    case PEER_EVT_UNREACHABLE:
    case PEER_EVT_DIRECT_DISABLED: if (packet) RouteEventReply(packet, static_cast<int>(code), ROUTE_MARK_DIRECT); break;
    default: break;
  }
  delete packet;
}

// ---- client windows ------------------------------------------------------------

void OnClientWindowMessage(WPARAM code, LPARAM value) {
  // Without a packet the value is a plain number, and code 3 uses it to take a client window off
  // the register.
  if (!ClientRegistryOwnsPacket(code)) {
    if (code == 3) UnregisterClientWindow(static_cast<DWORD>(value));
    return;
  }
  auto* packet = reinterpret_cast<BCPacket*>(value);
  if (!packet) return;
  switch (code) {
    case 4: RegisterClientWindow(packet); break;
    case 11: OnReverseConnectRequest(packet); break;
    default: OnClientConnectFailed(packet); break;
  }
  delete packet;
}

// ---- shutdown ---------------------------------------------------------------------

void DiscardNetworkMessages() {
  MSG msg;
  // Only the posted range: a window that waits to be painted keeps its
  // WM_PAINT in the queue however often it is taken.
  while (PeekMessage(&msg, nullptr, WM_USER, 0x7FFF, PM_REMOVE)) {
    // The messages are removed without their handlers, so the packets they carry would be lost.
    // Each kind asks its own test first, since other codes carry numbers that must not be deleted
    // as pointers.
    const bool owned = (msg.message == WM_SESSION_EVENT && SessionEventOwnsPacket(msg.wParam)) ||
                       (msg.message == WM_PEER_EVENT && PeerEventOwnsPacket(msg.wParam)) ||
                       (msg.message == WM_CLIENT_REGISTRY && ClientRegistryOwnsPacket(msg.wParam)) ||
                       (msg.message == WM_MAIL_CHECK_RESULT);
    if (owned) delete reinterpret_cast<BCPacket*>(msg.lParam);
  }
}
