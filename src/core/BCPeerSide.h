#pragma once
// The controller's one way to the direct-connection side: start and stop the
// sockets thread, configure its listener, close connections, send a direct
// event. Until the peer manager is built these are the least forms below:
// no thread, no listener (the configure request is answered at once with
// port 0, as a sockets thread that opened nothing would answer), nothing to
// close, and a direct send answers 0 (not sent).
#include "platform/kernel/WinTypes.h"

class BCContact;

// The peer event that reports the listener's port.
constexpr WPARAM PEER_EVENT_LISTENING = 103;

int PeerSideStart(HWND relayWindow);
void PeerSideStop();
WORD PeerSideConfigure(DWORD uin, DWORD ip, DWORD realIp, int preferredPort, int useGivenIp, BYTE connection,
                       int firewallTimeout, int firstFirewallPort, int lastFirewallPort, int socksPort,
                       DWORD proxyAddress, BYTE socksVersion, BYTE socksAuthentication, const char* socksUser,
                       const char* socksPassword);
void PeerSideCloseAll();
void CloseUserConnections(DWORD uin);
short PeerSideSendEvent(BCContact* contact, int type, const char* text, DWORD flags);
// Whether a peer event's lParam is a packet the receiver deletes.
bool PeerEventCarriesPacket(WPARAM code);
