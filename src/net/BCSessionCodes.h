#pragma once
// The numbers of the server session: window messages, the requests the
// Session Window takes, the events it posts to the user interface, the
// client-to-server commands and the disconnect reasons.
#include "platform/kernel/WinTypes.h"

// Both go by the same number: requests to the Session Window, events from it.
constexpr UINT WM_SESSION_REQUEST = WM_USER + 82;
constexpr UINT WM_SESSION_EVENT = WM_USER + 82;
constexpr UINT WM_HOST_RESOLVED = WM_USER + 71;
constexpr UINT WM_PROXY_HOST_RESOLVED = WM_USER + 72;
constexpr UINT WM_LOCAL_HOST_RESOLVED = WM_USER + 73;
// Posted to the session window: it posts the same message, with the same
// lParam, to the window in wParam once it has served everything posted to
// it before. A caller uses it as a barrier.
constexpr UINT WM_SESSION_ECHO = WM_USER + 90;

constexpr UINT SESSION_TIMER_ID = 12344;

// Requests (wParam of WM_SESSION_REQUEST to the Session Window).
enum SessionRequest : WPARAM {
  SESSION_REQ_SOCKS_AUTH_FAILED = 0,
  SESSION_REQ_PROXY_FAILED = 9,
  SESSION_REQ_PROXY_REFUSED = 12,
  SESSION_REQ_START = 15,
  SESSION_REQ_QUIT = 16,
  SESSION_REQ_CONNECT = 101,
  SESSION_REQ_RELAY_READY = 103,
  SESSION_REQ_DISCONNECT = 104,
  SESSION_REQ_SEND = 107,
  SESSION_REQ_KEEPALIVE = 108,
  SESSION_REQ_PERIODIC = 109,
  SESSION_REQ_RECEIVED_ACKED = 115,
  SESSION_REQ_RECEIVED_ACKED_NOMATCH = 116,
  SESSION_REQ_SET_UIN = 124,
  SESSION_REQ_SOCKS_CLOSED = 145,
  SESSION_REQ_LOGIN = 150,
  SESSION_REQ_RECEIVED = 151,
};

// Events (wParam of WM_SESSION_EVENT to the user-interface window).
enum SessionEvent : WPARAM {
  SESSION_EVT_SOCKS_AUTH_FAILED = 0,
  SESSION_EVT_CONNECT_FAILED = 102,
  SESSION_EVT_READY = 103,
  SESSION_EVT_COMMAND_FAILED = 110,
  SESSION_EVT_COMMAND_ACKED = 111,
  SESSION_EVT_CONNECTION_LOST = 112,
  SESSION_EVT_PACKET = 115,
  SESSION_EVT_NOT_CONNECTED = 126,
  SESSION_EVT_MAX_SERIAL = 131,
  SESSION_EVT_SOCKS4_FAILED = 138,
  SESSION_EVT_SOCKS5_FAILED = 139,
  SESSION_EVT_PROXY_ADDRESS = 141,
};

// What lParam carries, one rule for the window that handles the message and
// for any code that drains it unread: true when it is a packet the receiver
// owns and frees; otherwise a value, a handle or a packet its sender keeps
// (the keep-alive and periodic templates), none of which is freed. Every
// code of the two enumerations above is named by the rule; an unknown code
// carries a value.
bool SessionEventOwnsPacket(WPARAM code);
bool SessionRequestOwnsPacket(WPARAM code);
// Takes the requests still queued to the calling thread's windows, freeing
// the packets they own (the session thread does at its end).
void DiscardSessionRequests();

// Client-to-server commands.
enum ClientToServerCommand : WORD {
  CMD_ACK = 10,
  CMD_SEND_THROUGH_SERVER = 270,
  CMD_CLIENT_RELAY_REQUEST = 350,
  CMD_CLIENT_RELAY_REFUSAL = 360,
  CMD_LOGIN = 1000,
  CMD_EXISTING_USER = 1010,
  CMD_NEW_USER = 1020,
  CMD_CONTACT_LIST = 1030,
  CMD_SEARCH_BY_UIN = 1050,
  CMD_SEARCH_BY_NAME = 1060,
  CMD_KEEPALIVE = 1070,
  CMD_DISCONNECT_REASON = 1080,
  CMD_STORED_EVENTS_ACK = 1090,
  CMD_STORED_EVENTS_REQUEST = 1100,
  CMD_USER_EVENT = 1110,
  CMD_USER_INFO_REQUEST = 1120,
  CMD_USER_DETAILS_REQUEST = 1130,
  CMD_WATCH_FUTURE_USER = 1140,
  CMD_OWNER_NOTICE = 1150,
  CMD_EMAIL_INVITATION = 1170,
  CMD_SET_PASSWORD = 1180,
  CMD_OWNER_BASIC_INFO = 1190,
  CMD_OWNER_DETAILS = 1200,
  CMD_SERVER_LIST_VERSION = 1210,
  CMD_EXTERNAL_APPS_VERSION = 1220,
  CMD_SERVER_TEXTS_VERSION = 1230,
  CMD_SET_STATUS = 1240,
  CMD_PAGER_ADDRESS_MAIL = 1250,
  CMD_SERVER_PROBE = 1260,
  CMD_ANNOUNCEMENT_SERIAL = 1270,
  CMD_REMOVE_USER = 1280,
  CMD_BASIC_INFO = 1290,
  CMD_SECURITY_OPTIONS = 1300,
  CMD_PERIODIC = 1310,
  CMD_USAGE_STATISTICS = 1330,
  CMD_CONTACT_ADDED = 1340,
  CMD_SET_RANDOM_GROUP = 1380,
  CMD_RANDOM_PARTNER_REQUEST = 1390,
  CMD_RANDOM_GROUPS_VERSION = 1600,
  CMD_INVISIBLE_LIST = 1700,
  CMD_VISIBLE_LIST = 1710,
  CMD_VISIBILITY_CHANGE = 1720,
};

// Server-to-client commands the session thread looks at itself.
enum ServerSessionCommand : WORD {
  SRV_ACK = 10,
  SRV_ERROR = 30,
  SRV_LOGIN_REPLY = 90,
  SRV_MULTI_PACKET = 530,
};

// Reasons sent with CMD_DISCONNECT_REASON.
enum DisconnectReason : int {
  B_CONNECT_FAILED = 0,
  B_ERROR_WRITING_SOCKET = 1,
  B_MAX_SERIAL = 2,
  B_KEEPALIVE_ACK = 3,
  B_MESSAGE_ACK = 4,
  B_USER_DISCONNECTED = 5,
  B_SC_DISCONNECTED = 6,
  B_SC_NOT_REGISTERD = 7,
  B_SOCKS_CLOSE = 8,
};

// The lParam of SESSION_REQ_DISCONNECT: what becomes of the commands still
// awaiting their acknowledgement.
enum DisconnectMode : LPARAM {
  DISCONNECT_RETURN = 0,   // each goes back to the user interface as failed
  DISCONNECT_DISCARD = 1,  // dropped unannounced
  DISCONNECT_KEEP = 2,     // kept, and sent again after the next log-in
};

// The text of a reason, null for 0 and unknown numbers.
const char* DisconnectReasonText(int reason);
