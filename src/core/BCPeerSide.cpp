/*
 * Keeps one peer manager in g_PeerConnections and passes the controller's calls on to it.
 * PeerSideStart makes the manager if there is none and starts it with fresh settings; PeerSideStop
 * deletes it. The calls between those two test the pointer first, so without a manager they do
 * nothing, or answer 0 where they return a value.
 */
#include "core/BCPeerSide.h"

#include "data/BCConnectionSettings.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnections.h"

BCPeerConnections* g_PeerConnections = nullptr;

int PeerSideStart(HWND relayWindow) {
  // A manager left by PeerSideStop with remake, or by an earlier start, is used again rather than
  // replaced.
  if (!g_PeerConnections) g_PeerConnections = new BCPeerConnections;
  auto* settings = new BCConnectionSettings;
  settings->m_address.m_connection = 5;
  settings->m_address.m_protocolVersion = 4;
  settings->m_address.m_protocolVersion2 = 0;
  // The answer is the listening port, -1 when mode 5 opens none, 0 when the
  // thread could not be made.
  return g_PeerConnections->Start(relayWindow, settings) != 0;
}

// With remake the pointer is non-null again afterwards, so the calls below reach the new manager
// even before PeerSideStart has run on it.
void PeerSideStop(int remake) {
  delete g_PeerConnections;
  g_PeerConnections = remake ? new BCPeerConnections : nullptr;
}

WORD PeerSideConfigure(DWORD uin, DWORD ip, DWORD realIp, int preferredPort, int useGivenIp, BYTE connection,
                       int firewallTimeout, int firstFirewallPort, int lastFirewallPort, int socksPort,
                       DWORD proxyAddress, BYTE socksVersion, BYTE socksAuthentication, const char* socksUser,
                       const char* socksPassword) {
  if (!g_PeerConnections) return 0;
  // Only the low 16 bits of the manager's answer are kept.
  return static_cast<WORD>(g_PeerConnections->Configure(uin, ip, realIp, preferredPort, useGivenIp, connection,
                                                        firewallTimeout, firstFirewallPort, lastFirewallPort,
                                                        socksPort, proxyAddress, socksVersion, socksAuthentication,
                                                        socksUser, socksPassword));
}

void PeerSideCloseAll() {
  if (g_PeerConnections) g_PeerConnections->CloseAll();
}

void CloseUserConnections(const BCContact* contact) {
  if (g_PeerConnections && contact) g_PeerConnections->CloseUserConnections(contact);
}

short PeerSideSendEvent(BCContact* contact, int type, const char* text, DWORD flags) {
  return g_PeerConnections ? g_PeerConnections->SendEvent(contact, type, text, flags) : 0;
}

short PeerSideSendEventReply(DWORD peerUin, int type, const char* text, DWORD status, short requestId) {
  return g_PeerConnections ? g_PeerConnections->SendEventReply(peerUin, type, text, status, requestId) : 0;
}

void PeerSideSetOwnUin() {
  if (g_PeerConnections) g_PeerConnections->SetOwnUin();
}
