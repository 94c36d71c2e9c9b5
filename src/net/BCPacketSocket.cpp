/*
 * Sends queued messages in order, each entry describing the next run of bytes at the front of one
 * send stream. QueuePacket closes the run written since m_queuedMark and starts a send only if the
 * queue was empty; after that, write events drive OnSend and SendPending. Entries stay queued
 * until their run has gone whole, with partial progress kept in m_bodySent or m_gatheredSent. Only
 * then are the entries and their bytes removed and OnSent called.
 */
#include "net/BCPacketSocket.h"

#include <cstring>

#include "platform/kernel/WinMessages.h"

namespace {
constexpr int kReceiveReserve = 2060;
constexpr int kLongestFrame = 0xFFFF;
constexpr int kPrefixLength = 2;
// What one gathered send may carry.
constexpr size_t kGatherBytes = size_t{256} << 10;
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

void BCPacketSocket::ReleaseSends() {
  // Both flags are cleared before OnSend, so a message queued from inside it isn't held back
  // again.
  m_holding = false;
  if (!m_heldBack) return;
  m_heldBack = false;
  OnSend(0);
}

void BCPacketSocket::Close() {
  ReleaseSends();
  BCAsyncSocket::Close();
}

// Needs a non-empty queue. A run goes on only past entries with tag 0, so tags 0, 0, 7, 0 on small
// frames in place give 3: the tagged frame ends the run.
size_t BCPacketSocket::StraightCount() const {
  size_t count = 1, bytes = static_cast<size_t>(m_queue.front().length);
  if (m_queue.front().framing != FRAMED_IN_PLACE) return count;
  for (; count < m_queue.size() && m_queue[count - 1].tag == 0; ++count) {
    const Entry& e = m_queue[count];
    if (e.framing != FRAMED_IN_PLACE || bytes + static_cast<size_t>(e.length) > kGatherBytes) break;
    bytes += static_cast<size_t>(e.length);
  }
  return count;
}

bool BCPacketSocket::SendFront(int length) {
  int left = length - m_bodySent;
  if (left > 0) {
    int r = CountedSend(m_send.GetBuffer() + m_bodySent, left);
    if (r <= 0) return false;
    m_bodySent += r;
    if (r < left) return false;  // the next FD_WRITE sends the rest
  }
  return true;
}

int BCPacketSocket::CountedSend(const void* bytes, int length) {
  ++m_sendCalls;
  return Send(bytes, length, 0);
}

void BCPacketSocket::DropGathered() {
  m_gathered.clear();
  m_gatheredCount = 0;
  m_gatheredSent = 0;
}

// The limit is 262144 bytes, prefixes included. Three bodies of 65535 take 196611; a fourth would
// make 262148, so it waits for the next run.
size_t BCPacketSocket::GatherCount() const {
  size_t count = 0, bytes = 0;
  for (const Entry& e : m_queue) {
    if (e.framing != FRAMED || bytes + static_cast<size_t>(e.length) + kPrefixLength > kGatherBytes) break;
    bytes += static_cast<size_t>(e.length) + kPrefixLength;
    ++count;
    // Only the last of a run may have a tag: its OnSent comes after all.
    if (e.tag != 0) break;
  }
  return count;
}

bool BCPacketSocket::SendGathered() {
  // A count above zero means an earlier send stopped part way. The copied run is then resumed
  // unchanged, and frames queued since wait for the next one.
  if (m_gatheredCount == 0) {
    m_gatheredCount = GatherCount();
    if (m_gatheredCount == 0) return false;
    // Lengths and bodies in one send: apart, a small frame waits in the
    // stack for the acknowledgement of its length.
    m_gathered.clear();
    const BYTE* body = m_send.GetBuffer();
    for (size_t i = 0; i < m_gatheredCount; ++i) {
      const int length = m_queue[i].length;
      BYTE prefix[kPrefixLength];
      PutLength(prefix, length);
      m_gathered.insert(m_gathered.end(), prefix, prefix + kPrefixLength);
      m_gathered.insert(m_gathered.end(), body, body + length);
      body += length;
    }
    m_gatheredSent = 0;
  }
  while (m_gatheredSent < m_gathered.size()) {
    int r = CountedSend(m_gathered.data() + m_gatheredSent, static_cast<int>(m_gathered.size() - m_gatheredSent));
    if (r <= 0) return false;
    m_gatheredSent += static_cast<size_t>(r);
    if (m_gatheredSent < m_gathered.size()) return false;  // the next FD_WRITE sends the rest
  }
  return true;
}

void BCPacketSocket::SendPending(int error) {
  if (error) {
    // The failed entry stays at the head of the queue; only its tag is reported.
    if (!m_queue.empty()) OnSent(m_queue.front().tag, error);
    return;
  }
  if (m_queue.empty()) return;
  size_t done = 1;
  if (m_gatheredCount > 0 || GatherCount() > 0) {
    if (!SendGathered()) return;
    done = m_gatheredCount;
    m_gatheredCount = 0;
    m_gatheredSent = 0;
  } else {
    // Counted afresh on each try: frames queued since a partial send may join the run, because
    // m_bodySent is an offset from the front of the stream.
    done = StraightCount();
    if (!SendFront(BytesOf(done))) return;
    m_bodySent = 0;
  }
  const int length = BytesOf(done);
  const DWORD lastTag = m_queue[done - 1].tag;
  m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(done));
  m_queuedMark -= length;
  if (!m_queue.empty()) {
    m_send.DiscardFront(length);
    // Winsock raises FD_WRITE again only after a send would have blocked, so after a whole send
    // the rest of the queue needs an event of its own.
    PostWriteEvent();
  } else {
    m_send.Seek(0);
  }
  // The others of a gathered run have no tag.
  for (size_t i = 1; i < done; ++i) OnSent(0, 0);
  // Queue, mark and stream are settled by now, so a handler can queue another message from inside
  // OnSent.
  OnSent(lastTag, 0);
}

int BCPacketSocket::BytesOf(size_t count) const {
  int length = 0;
  for (size_t i = 0; i < count; ++i) length += m_queue[i].length;
  return length;
}

void BCPacketSocket::ReserveLength() { m_send.WriteShort(0); }

void BCPacketSocket::PutLength(BYTE* at, int length) {
  // Low byte first: 300 (0x012C) becomes 2C 01.
  at[0] = static_cast<BYTE>(length & 0xFF);
  at[1] = static_cast<BYTE>(length >> 8);
}

int BCPacketSocket::QueuePacket(DWORD tag, int framed) {
  int position = m_send.Tell();
  int length = position - m_queuedMark;
  const int body = framed == FRAMED_IN_PLACE ? length - kPrefixLength : length;
  // A frame in place of 65537 bytes has a body of 65535 and still fits. One byte more and the
  // stream goes back to the mark, which drops this message but keeps those queued before it.
  if (framed && body > kLongestFrame) {
    m_send.Seek(m_queuedMark);
    return 0;
  }
  if (framed == FRAMED_IN_PLACE) PutLength(m_send.GetBuffer() + m_queuedMark, body);
  bool wasEmpty = m_queue.empty();
  m_queuedMark = position;
  m_queue.push_back({wasEmpty ? position : length, framed, tag});
  if (!wasEmpty) return 1;
  // Holding stops only a framed message that finds the queue empty; a raw one in that position
  // goes at once.
  if (m_holding && framed) {
    m_heldBack = true;
  } else {
    OnSend(0);
  }
  return 1;
}

int BCPacketSocket::QueueDatagram() {
  const int position = m_send.Tell();
  const bool wasEmpty = m_queue.empty();
  m_queue.push_back({position - m_queuedMark, false, 0});
  m_queuedMark = position;
  return wasEmpty ? SendDatagrams() : 1;
}

// A result of 0 means that at least one datagram was refused, even if those behind it went out.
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
  // Close must come first, since it may still send held frames from the queue that is cleared
  // below.
  Close();
  m_queuedMark = 0;
  m_expected = 0;
  m_bodySent = 0;
  DropGathered();
  m_state = SOCKET_STATE_IDLE;
  m_send.Seek(0);
  m_receive.Seek(0);
  m_queue.clear();
}
