#pragma once
// Bringing the current owner on-line and off-line: the connect request, the
// direct-connection listener, the log-in command and the server's answer,
// the requests that follow a log-in, and the clean-up when going off-line.
// Also the first server events that drive it (ready, log-in accepted).
#include "net/BCPeerCodes.h"
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCPacket;
class CWnd;

// Messages to the main window and to waiting windows.
enum : UINT {
  WM_CORE_QUERY = WM_USER + 8,
  WM_REQUEST_FAILED = WM_USER + 41,
  WM_LOGIN_REPLY = WM_USER + 57,
  WM_ASK_OWNER_PASSWORD = WM_USER + 89,
  // The direct-connection listener is up: wParam RESULT_DONE, lParam the
  // configure request's number (a value, never a packet).
  WM_LISTENER_READY = WM_USER + 94,
  // The connect request's outcome: wParam the result code, lParam the
  // request's number (a value, never a packet).
  WM_CONNECT_RESULT = WM_USER + 95,
};

constexpr int RESULT_DONE = 114;
constexpr int RESULT_OFFLINE = 104;
constexpr int RESULT_REGISTER_FAILED = 130;
constexpr int RESULT_CONNECTION_LOST = 110;

enum : UINT {
  WM_AUTO_SLEEP = WM_USER + 92,
};

// Owner windows that the connection steps open or close.
constexpr int WK_AWAY_MESSAGE = 2019;
constexpr int WK_FFC_MESSAGE = 2020;
constexpr int WK_OCCUPIED_MESSAGE = 2026;
constexpr int WK_DND_MESSAGE = 2027;
constexpr int WK_NA_MESSAGE = 2028;
constexpr int WK_INVISIBLE_NOTE = 2041;
constexpr int WK_CONNECTION_LOST_NOTE = 2044;

// Consecutive busy answers after which the log-in gives up.
constexpr int kMaxBusyAnswers = 4;

// Connection globals.
extern int g_ConnectState;  // 0 off-line, 1 on-line, 2 connecting, 3 registration
extern WORD g_LoginRequestId;
extern WORD g_ListenerRequestId;
extern int g_QuietReconnect;
extern int g_WasOnline;
extern int g_ReconnectDelay;
extern int g_PasswordConfirmed;
extern int g_LoginRetries;
extern int g_UpdateMandatory;
extern int g_Redirected;
extern int g_TwelveHourMs;
extern int g_RequestTimeout;
extern int g_PendingListReplies;
extern int g_PeerManagerStarted;
// The request number of the log-in command in flight (0: none); only its
// waiting window takes the server's busy answer.
extern WORD g_LoginCommandId;
// The time since the dial-up link was last looked at (a dynamic connection
// looks every 10 seconds of the main timer).
extern int g_DialupWatchMs;

int SessionIsConnected();
int IsOnlineOrConnecting();
WORD GoOnline(CWnd* window, int fullStart, int statusReset);
void GoOffline(int fullStop, int quiet, int keepDisplay);
void ResetAfterDisconnect();
void OnNetworkResult(CWnd* window, int code);
void StartPeerListener(CWnd* window);
void LogInAfterListener();
void OnConnectionEvent(int code, LPARAM value);
void SendOnlineRequests();
void ShowConnectionError(int code);
void EnterSleepMode();
void EnterRegisterState();
void CloseOwnerWindowKind(int kind);
void CloseChatModeWindow();
// The main window's periodic check: the mail check (core/BCTimers.h), the
// dial-up watch, the delayed log-in requests and the reconnection countdown.
void CheckMailAndNetwork(int tickMs);
// The server's log-in answers.
void OnLoginRefused(BCPacket* packet);
void OnServerBusy(BCPacket* packet);

// Session events and the pending-request completion.
void OnServerEvent(WORD code, LPARAM value);
void CompleteServerRequest(WORD requestId, UINT message, WPARAM wParam);
// Peer events (the listener's start).
void OnPeerEvent(WPARAM code, LPARAM value);

// Client windows registering with WM_CLIENT_REGISTRY.
void OnClientWindowMessage(WPARAM code, LPARAM value);

// After both network threads stopped and the windows are gone: frees the
// packets that the threads posted to the user interface and that nobody
// will take any more.
void DiscardNetworkMessages();
