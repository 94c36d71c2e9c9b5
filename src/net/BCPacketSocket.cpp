#include "net/BCPacketSocket.h"

#include <cstring>

#include "platform/kernel/WinMessages.h"

namespace {
constexpr int kReceiveReserve = 2060;
constexpr int kLongestFrame = 0xFFFF;
}  // namespace

BCPacketSocket::BCPacketSocket(UINT message, HWND owner, BCConnectionSettings* settings, BCPeerAddress* peer)
    : BCAsyncSocket(owner), m_message(message), m_settings(settings), m_peer(peer) {
  m_receive.Reserve(kReceiveReserve);
}

BCPacketSocket::~BCPacketSocket() { delete m_peer; }

BCPeerAddress* BCPacketSocket::TakePeer() {
  BCPeerAddress* peer = m_peer;
  m_peer = nullptr;
  return peer;
}

LRESULT BCPacketSocket::Report(WPARAM code, LPARAM argument) { return SendMessage(m_window, m_message, code, argument); }

void BCPacketSocket::OnSend(int error) { SendPending(error); }

bool BCPacketSocket::SendHead(const Entry& head) {
  if (head.framed && m_prefixProgress == 0) {
    // Length and body in one send: apart, a small frame waits in the stack
    // for the acknowledgement of its length.
    std::vector<BYTE> frame(static_cast<size_t>(head.length) + 2);
    frame[0] = static_cast<BYTE>(head.length & 0xFF);
    frame[1] = static_cast<BYTE>(head.length >> 8);
    if (head.length > 0) std::memcpy(frame.data() + 2, m_send.GetBuffer(), static_cast<size_t>(head.length));
    int r = Send(frame.data(), static_cast<int>(frame.size()), 0);
    if (r <= 0) return false;
    m_prefixProgress = r < 2 ? r : 2;
    m_bodySent = r - m_prefixProgress;
    return m_bodySent == head.length;
  }
  if (head.framed && m_prefixProgress < 2) {
    BYTE prefix[2] = {static_cast<BYTE>(head.length & 0xFF), static_cast<BYTE>(head.length >> 8)};
    int r = Send(prefix + m_prefixProgress, 2 - m_prefixProgress, 0);
    if (r <= 0) return false;
    m_prefixProgress += r;
    if (m_prefixProgress < 2) return false;
  }
  int left = head.length - m_bodySent;
  if (left > 0) {
    int r = Send(m_send.GetBuffer() + m_bodySent, left, 0);
    if (r <= 0) return false;
    m_bodySent += r;
    if (r < left) return false;  // the next FD_WRITE sends the rest
  }
  return true;
}

void BCPacketSocket::SendPending(int error) {
  if (error) {
    if (!m_queue.empty()) OnSent(m_queue.front().tag, error);
    return;
  }
  if (m_queue.empty()) return;
  Entry head = m_queue.front();
  if (!SendHead(head)) return;
  m_prefixProgress = 0;
  m_bodySent = 0;
  m_queue.erase(m_queue.begin());
  m_queuedMark -= head.length;
  if (!m_queue.empty()) {
    m_send.DiscardFront(head.length);
    PostWriteEvent();
  } else {
    m_send.Seek(0);
  }
  OnSent(head.tag, 0);
}

int BCPacketSocket::QueuePacket(DWORD tag, int framed) {
  int position = m_send.Tell();
  int length = position - m_queuedMark;
  if (framed && length > kLongestFrame) {
    m_send.Seek(m_queuedMark);
    return 0;
  }
  bool wasEmpty = m_queue.empty();
  m_queuedMark = position;
  m_queue.push_back({wasEmpty ? position : length, framed != 0, tag});
  if (wasEmpty) OnSend(0);
  return 1;
}

int BCPacketSocket::QueueDatagram() {
  const int position = m_send.Tell();
  const bool wasEmpty = m_queue.empty();
  m_queue.push_back({position - m_queuedMark, false, 0});
  m_queuedMark = position;
  return wasEmpty ? SendDatagrams() : 1;
}

int BCPacketSocket::SendDatagrams() {
  int result = 1;
  while (!m_queue.empty()) {
    const Entry head = m_queue.front();
    if (Send(m_send.GetBuffer(), head.length, 0) < 0) {
      if (g_SocketApi.WSAGetLastError() == WSAEWOULDBLOCK) return result;
      // Refused for good: dropped; the protocol above resends what counts.
      result = 0;
    }
    m_queue.erase(m_queue.begin());
    m_queuedMark -= head.length;
    m_send.DiscardFront(head.length);
  }
  m_send.Seek(0);
  return result;
}

void BCPacketSocket::Reset() {
  Close();
  m_queuedMark = 0;
  m_expected = 0;
  m_prefixProgress = 0;
  m_bodySent = 0;
  m_state = SOCKET_STATE_IDLE;
  m_send.Seek(0);
  m_receive.Seek(0);
  m_queue.clear();
}
