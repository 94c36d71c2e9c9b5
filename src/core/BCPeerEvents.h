#pragma once
// What the direct connections report: the peers' answers to the owner's
// direct requests (final and interim), their withdrawals, the owner's sent
// answers, and the table of client windows (the connection managers of chats
// and file transfers, and the Sockets Window itself under id 0) with the
// relayed requests to connect to a peer in the opposite direction.
//
// A packet is read from its start; one cut short, carrying an over-long
// text, or speaking for another user than its connection's changes nothing.
// Packets stay the caller's.
#include "platform/kernel/WinTypes.h"

class BCEventRecord;
class BCPacket;

// Requests to a client window (WM_CONNECTION_CONTROL).
constexpr WPARAM CLIENT_CONNECT = 7;
constexpr WPARAM CLIENT_GIVE_UP = 12;

// Status of an answer that asks the owner whether to send anyway.
constexpr int PEER_STATUS_OCCUPIED_REFUSED = 9;
constexpr int PEER_STATUS_DND_REFUSED = 10;
constexpr int EVENT_WITHDRAWN = 7;
constexpr int EVENT_ANSWERED = 8;
constexpr int RESULT_CANCELLED = 120;

// ---- peer packets (PEER_EVT_PACKET) ------------------------------------------------
void OnPeerPacket(BCPacket* packet);
void OnPeerReply(BCPacket* packet);         // 2010
void OnPeerHoldReply(BCPacket* packet);     // 2060
void OnPeerRequestCancel(BCPacket* packet); // 2000
void RouteAutoResponseReply(BCPacket* packet, DWORD uin);

// ---- the owner's direct requests waiting for their answer ----------------------------
int FindPendingPeerRequest(DWORD uin, int requestId, int type);
BCEventRecord* TakePendingPeerRequest(DWORD uin, int requestId, int type);
// PEER_EVT_REPLIED (120) and PEER_EVT_REPLY_FAILED (121).
void SettlePendingPeerRequest(BCPacket* sentReply, int code);
// PEER_EVT_NOT_SENT of a handshake answer (2020): the relay is refused.
// False for any other packet.
bool ForwardUnsentHandshake(BCPacket* packet);

// ---- client windows (WM_CLIENT_REGISTRY) ------------------------------------------------
void RegisterClientWindow(BCPacket* packet);   // 4
void UnregisterClientWindow(DWORD clientId);   // 3
void OnReverseConnectRequest(BCPacket* packet); // 11
void OnClientConnectFailed(BCPacket* packet);  // 12 and any other code
HWND FindClientWindow(DWORD clientId);
int ClientIdDiffers(const void* entry, DWORD clientId);
// Server commands 350 and 360, and a sent 350 that failed.
void RouteRequestToClient(BCPacket* packet);
void RouteReplyToClient(BCPacket* packet);
void RouteAckToClient(BCPacket* sent);
void ForwardClientCommand(DWORD uin, DWORD first, DWORD second);
