#include "core/BCPeerSide.h"

#include "core/BCLoginFlow.h"
#include "data/BCPacket.h"
#include "platform/kernel/WinMessages.h"

namespace {
HWND g_relay = nullptr;
short g_nextId = -1;

short NextPeerId() {
  short id = g_nextId;
  g_nextId = g_nextId == -32767 ? -1 : static_cast<short>(g_nextId - 1);
  return id;
}
}  // namespace

int PeerSideStart(HWND relayWindow) {
  g_relay = relayWindow;
  return 1;
}

void PeerSideStop() { g_relay = nullptr; }

WORD PeerSideConfigure(DWORD, DWORD, DWORD, int, int, BYTE, int, int, int, int, DWORD, BYTE, BYTE, const char*,
                       const char*) {
  short id = NextPeerId();
  auto* answer = new BCPacket(0, 0);
  answer->WriteShort(id);
  answer->WriteInt(0);
  if (!g_relay || !PostMessage(g_relay, WM_PEER_EVENT, PEER_EVENT_LISTENING, reinterpret_cast<LPARAM>(answer)))
    delete answer;
  return static_cast<WORD>(id);
}

void PeerSideCloseAll() {}
void CloseUserConnections(DWORD) {}
short PeerSideSendEvent(BCContact*, int, const char*, DWORD) { return 0; }

bool PeerEventCarriesPacket(WPARAM code) { return code != 105; }
