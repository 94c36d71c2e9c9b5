#pragma once
// The controller's way to the direct-connection side: the peer manager
// g_PeerConnections and its sockets thread.
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCPeerConnections;

extern BCPeerConnections* g_PeerConnections;

// Starts the sockets thread with the relay window as the receiver of its
// events and the connection record of mode 5, protocol word 4 and second
// word 0: nonzero when it started.
int PeerSideStart(HWND relayWindow);
// Stops the sockets thread and deletes the handle; with remake, a new idle
// one takes its place.
void PeerSideStop(int remake);
WORD PeerSideConfigure(DWORD uin, DWORD ip, DWORD realIp, int preferredPort, int useGivenIp, BYTE connection,
                       int firewallTimeout, int firstFirewallPort, int lastFirewallPort, int socksPort,
                       DWORD proxyAddress, BYTE socksVersion, BYTE socksAuthentication, const char* socksUser,
                       const char* socksPassword);
void PeerSideCloseAll();
void CloseUserConnections(const BCContact* contact);
short PeerSideSendEvent(BCContact* contact, int type, const char* text, DWORD flags);
short PeerSideSendEventReply(DWORD peerUin, int type, const char* text, DWORD status, short requestId);
// The peer manager takes the current owner's number.
void PeerSideSetOwnUin();
