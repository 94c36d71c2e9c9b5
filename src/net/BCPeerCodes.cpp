#include "net/BCPeerCodes.h"

#include "net/BCConnectionManagerWnd.h"

// The switch names every code, so that a new one is a warning until it is
// given its kind here. A code the Sockets Window does not post (none does
// carry a value but the failed connection's) is taken to carry a packet, as
// its handler has always freed one.
bool PeerEventOwnsPacket(WPARAM code) {
  switch (static_cast<PeerEvent>(code)) {
    case PEER_EVT_CONNECTION_FAILED: return false;
    case PEER_EVT_LISTENING:
    case PEER_EVT_PACKET:
    case PEER_EVT_REPLIED:
    case PEER_EVT_REPLY_FAILED:
    case PEER_EVT_NOT_SENT:
    case PEER_EVT_SENT:
    case PEER_EVT_UNREACHABLE:
    case PEER_EVT_DIRECT_DISABLED: return true;
  }
  return true;
}

bool ClientRegistryOwnsPacket(WPARAM code) { return code != B_MANAGER_CLOSED; }
