#pragma once
// The codes the send windows speak: the results a send can end with beyond
// the core's, the peer's reply statuses they tell apart, the delivery flags
// of a send and the marks of the multi-recipient windows' rows.
#include "platform/kernel/WinTypes.h"

// Results (wParam of WM_SEND_RESULT) that only the send windows look at.
constexpr int RESULT_LOCAL_FAILURE = 113;   // the recipient went off-line before the send
constexpr int RESULT_NOT_SENT = 122;        // no direct connection could be made
constexpr int RESULT_UNREACHABLE = 144;     // both sides behind firewalls
constexpr int RESULT_DIRECT_DISABLED = 152;  // direct talk with older clients is switched off

// A peer's reply statuses the core does not name yet.
constexpr int PEER_STATUS_WAIT = 13;

// Delivery flags of one send.
constexpr DWORD DELIVERY_NORMAL = 0x100000;
constexpr DWORD DELIVERY_TO_LIST = 0x200000;
constexpr DWORD DELIVERY_URGENT = 0x400000;

// Routes of a send: directly when the peer can be reached, else through the
// server's on-line command; or through the server, which keeps it.
constexpr int ROUTE_ONLINE = 0;
constexpr int ROUTE_OFFLINE = 2;

// Send-later modes: now, through the server whenever, directly once on-line.
constexpr int SEND_NOW = 0;
constexpr int SEND_LATER_ANYHOW = 2;
constexpr int SEND_LATER_ONLINE = 3;

// Marks of a recipient row; a settled outcome carries RCPT_DONE too.
constexpr DWORD RCPT_DONE = 0x01;
constexpr DWORD RCPT_CHOSEN = 0x02;
constexpr DWORD RCPT_NOT_CHOSEN = 0x04;
constexpr DWORD RCPT_SENDING = 0x08;
constexpr DWORD RCPT_DELIVERED = 0x10;
constexpr DWORD RCPT_FAILED = 0x20;
constexpr DWORD RCPT_AWAY = 0x80;
constexpr DWORD RCPT_QUEUED = 0x100;
constexpr DWORD RCPT_NA = 0x200;
