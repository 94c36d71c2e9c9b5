/*
 * Settles which message codes carry a packet that its receiver must free, and gives a disconnect
 * reason the text sent to the server. The drain at the end of the session thread relies on the
 * same ownership rule as the session window, so that a request left unread frees its packet and no
 * other lParam.
 */
#include "net/BCSessionCodes.h"

#include "data/BCPacket.h"
#include "platform/kernel/WinMessages.h"

// The reason is the index, so the order of the texts must follow the DisconnectReason numbers: 4
// gives "B_MESSAGE_ACK", while 0 and 9 give null.
const char* DisconnectReasonText(int reason) {
  static const char* const kTexts[] = {nullptr,
                                       "B_ERROR_WRITING_SOCKET",
                                       "B_MAX_SERIAL",
                                       "B_KEEPALIVE_ACK",
                                       "B_MESSAGE_ACK",
                                       "B_USER_DISCONNECTED",
                                       "B_SC_DISCONNECTED",
                                       "B_SC_NOT_REGISTERD",
                                       "B_SOCKS_CLOSE"};
  return reason >= 1 && reason <= 8 ? kTexts[reason] : nullptr;
}

// The switches name every code, so that a new one is a warning until it is
// given its kind here.
bool SessionEventOwnsPacket(WPARAM code) {
  switch (static_cast<SessionEvent>(code)) {
    case SESSION_EVT_READY:
    case SESSION_EVT_COMMAND_FAILED:
    case SESSION_EVT_COMMAND_ACKED:
    case SESSION_EVT_PACKET:
    case SESSION_EVT_NOT_CONNECTED: return true;
    case SESSION_EVT_SOCKS_AUTH_FAILED:
    case SESSION_EVT_CONNECT_FAILED:
    case SESSION_EVT_CONNECTION_LOST:
    case SESSION_EVT_MAX_SERIAL:
    case SESSION_EVT_SOCKS4_FAILED:
    case SESSION_EVT_SOCKS5_FAILED:
    case SESSION_EVT_PROXY_ADDRESS: return false;
  }
  return false;
}

// The keep-alive and periodic requests answer false because their lParam points to templates that
// are members of the session window; deleting one would corrupt the heap.
bool SessionRequestOwnsPacket(WPARAM code) {
  switch (static_cast<SessionRequest>(code)) {
    case SESSION_REQ_CONNECT:
    case SESSION_REQ_SEND:
    case SESSION_REQ_LOGIN:
    case SESSION_REQ_RECEIVED:
    case SESSION_REQ_RECEIVED_ACKED:
    case SESSION_REQ_RECEIVED_ACKED_NOMATCH: return true;
    case SESSION_REQ_SOCKS_AUTH_FAILED:
    case SESSION_REQ_PROXY_FAILED:
    case SESSION_REQ_PROXY_REFUSED:
    case SESSION_REQ_START:
    case SESSION_REQ_QUIT:
    case SESSION_REQ_RELAY_READY:
    case SESSION_REQ_DISCONNECT:
    case SESSION_REQ_KEEPALIVE:
    case SESSION_REQ_PERIODIC:
    case SESSION_REQ_SET_UIN:
    case SESSION_REQ_SOCKS_CLOSED: return false;
  }
  return false;
}

void DiscardSessionRequests() {
  MSG msg;
  // The null window takes in each window of the calling thread, so this must run on the thread
  // that owns the queue.
  while (PeekMessage(&msg, nullptr, WM_SESSION_REQUEST, WM_SESSION_REQUEST, PM_REMOVE))
    if (SessionRequestOwnsPacket(msg.wParam)) delete reinterpret_cast<BCPacket*>(msg.lParam);
}
