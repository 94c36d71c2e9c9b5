#pragma once
// The numbers of the direct connections: window messages of the Sockets
// Window and of its user-interface window, the requests it takes, the events
// it posts, the connection events and the peer commands.
#include "platform/kernel/WinTypes.h"

// To the Sockets Window.
constexpr UINT WM_PEER_CONNECTION_EVENT = WM_USER + 32;  // wParam code, lParam connection or packet
constexpr UINT WM_PEER_REQUEST = WM_USER + 79;           // wParam request, lParam packet or value
constexpr UINT WM_MAIL_HOST_RESOLVED = WM_USER + 71;     // the mail server's lookup
constexpr UINT WM_MAIL_CHECK = WM_USER + 80;             // wParam code, lParam packet or value
constexpr UINT WM_MAIL_SOCKET_EVENT = WM_USER + 81;      // the mail checker's socket reports
// To the user-interface window given to Start.
constexpr UINT WM_CLIENT_REGISTRY = WM_USER + 4;
constexpr UINT WM_PEER_EVENT = WM_USER + 79;             // wParam event, lParam packet or UIN
constexpr UINT WM_MAIL_CHECK_RESULT = WM_USER + 80;      // wParam 0, lParam result packet

// Requests (wParam of WM_PEER_REQUEST).
enum PeerRequest : WPARAM {
  PEER_REQ_LISTEN = 101,
  PEER_REQ_STOP = 104,
  PEER_REQ_SEND = 118,
  PEER_REQ_SEND_EXISTING = 119,
  PEER_REQ_REPLY = 120,
  PEER_REQ_CANCEL = 121,
  PEER_REQ_SET_UIN = 124,
  PEER_REQ_CLOSE_UIN = 133,
  PEER_REQ_FIND = 147,  // sent; the answer is 1 when a connected connection exists, else 0
};

// Events (wParam of WM_PEER_EVENT); the packet passes to the receiver.
enum PeerEvent : WPARAM {
  PEER_EVT_LISTENING = 103,          // packet {configure request id 16, port 32}
  PEER_EVT_CONNECTION_FAILED = 105,  // lParam the peer's UIN
  PEER_EVT_PACKET = 115,             // the received packet; its m_uin is the connection's UIN
  PEER_EVT_REPLIED = 120,
  PEER_EVT_REPLY_FAILED = 121,
  PEER_EVT_NOT_SENT = 122,
  PEER_EVT_SENT = 123,
  PEER_EVT_UNREACHABLE = 144,
  PEER_EVT_DIRECT_DISABLED = 152,
};

// Whether lParam is a packet the receiver owns and frees, for the window that
// handles the message and for any code that drains it unread (as the rules
// of BCSessionCodes.h): a peer event's, every code (also one not named) but
// the failed connection's UIN; a client registry report's (WM_CLIENT_REGISTRY), every
// code but the closed manager's port.
bool PeerEventOwnsPacket(WPARAM code);
bool ClientRegistryOwnsPacket(WPARAM code);

// Connection events (wParam of WM_PEER_CONNECTION_EVENT).
enum PeerConnectionEvent : WPARAM {
  PEER_CONN_FAILED = 0,          // also 9 and 12, the connecting codes
  PEER_CONN_NEGOTIATION_CLOSED = 9,
  PEER_CONN_REFUSED = 12,
  PEER_CONN_CONNECTED = 103,
  PEER_CONN_CLOSED_HERE = 104,
  PEER_CONN_CLOSED = 105,        // by the other side, an error, or a packet that failed its test
  PEER_CONN_PACKET = 115,        // lParam the packet
};

// Mail-check codes (wParam of WM_MAIL_CHECK).
constexpr WPARAM MAIL_CHECK_START = 101;
constexpr WPARAM MAIL_CHECK_FAILED = 102;
constexpr WPARAM MAIL_CHECK_STOP = 104;

// Peer commands.
constexpr WORD PEER_CANCEL = 2000;
constexpr WORD PEER_ACK = 2010;
constexpr WORD PEER_HANDSHAKE_ACK = 2020;
constexpr WORD PEER_REQUEST = 2030;
constexpr WORD PEER_HELLO_V2 = 2050;
constexpr WORD PEER_REPLY_RECORD = 2060;

// Status bits of a request's flags word.
constexpr DWORD PEER_FLAG_INVISIBLE = 0x00800000;
constexpr DWORD PEER_FLAG_OCCUPIED = 0x02000000;
constexpr DWORD PEER_FLAG_AWAY = 0x01000000;
constexpr DWORD PEER_FLAG_NA = 0x08000000;
constexpr DWORD PEER_FLAG_DND = 0x10000000;
constexpr DWORD PEER_FLAG_CONTACT_SPECIAL = 0x04000000;

// Idle time after which the Sockets Window closes a connection, and the
// sweeps it lets pass before the first idle check.
constexpr DWORD PEER_IDLE_MS = 1800000;
constexpr int PEER_SWEEPS_BEFORE_IDLE_CHECK = 40;
