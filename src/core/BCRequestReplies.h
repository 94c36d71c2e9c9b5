#pragma once
// The answers to requests: a sent command that the server acknowledged, that
// failed or was not sent, the server's replies that complete a request
// (searches, user information, saved settings, the random partner), and the
// result of a sent user event, through the server or directly. Each reaches
// the window waiting in g_PendingRequests under (kind, request number) as
// (message, result code, request number) and removes the entry; a reply
// whose request is no longer pending reaches no one.
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCPacket;

// Route marks of a sent user event.
constexpr int ROUTE_MARK_DIRECT = 0;
constexpr int ROUTE_MARK_SERVER = 2;

// The message a sent command's waiting window gets, or 0.
UINT ReplyCodeToMessage(WORD command);
// When (0, the packet's request number) is pending, posts a copy of the
// packet (the receiver owns it) as lParam; with remove the entry goes in
// any case.
void CompleteWithPacketCopy(BCPacket* packet, UINT message, WPARAM wParam, int remove);
// A sent command that failed (110) or was not sent (126).
void RouteServerReply(BCPacket* sent, int code);
// A sent command that the server acknowledged.
void OnServerAck(BCPacket* sent);
// The result of a sent user event (route mark 2 through the server, 0 direct).
void RouteEventReply(BCPacket* sent, int code, int routeMark);
// The record of an event the owner sent: filed in the contact's history
// (through the server) or kept in g_PendingPeerRequests for the peer's reply
// (direct).
void BuildPeerEvent(BCContact* contact, WORD type, BCPacket* sent, int routeMark);
// A failed authorization event (6, 7, 8) goes back into the outbox.
void RequeueThroughServer(DWORD uin, int type, BCPacket* sent);
// A received server packet that answers a request (commands 30, 140, 160,
// 280, 290, 300, 310, 320, 340, 460 to 510 and 590): true when it was one.
// The packet stays the caller's.
bool RouteRequestReply(BCPacket* packet);
