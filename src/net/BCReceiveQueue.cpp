/*
 * Keeps undelivered packets sorted by sequence number and releases the unbroken run that follows
 * the last delivered one, so a gap holds back what comes after it until Insert fills it.
 */
#include "net/BCReceiveQueue.h"

#include "data/BCPacket.h"

BCReceiveQueue::~BCReceiveQueue() { Reset(); }

bool BCReceiveQueue::IsQueued(WORD sequence) const {
  for (std::int32_t i = 0; i < GetCount(); ++i)
    if (GetAt(i)->m_sequence == sequence) return true;
  return false;
}

int BCReceiveQueue::IsNew(WORD sequence) const {
  if (sequence == SESSION_MAX_SEQUENCE) return 1;
  return sequence > m_lastDelivered && !IsQueued(sequence);
}

int BCReceiveQueue::Insert(BCPacket* packet) {
  const WORD sequence = packet->m_sequence;
  if (sequence == SESSION_MAX_SEQUENCE) return -1;
  if (sequence <= m_lastDelivered || IsQueued(sequence)) return 0;
  std::int32_t at = 0;
  while (at < GetCount() && GetAt(at)->m_sequence < sequence) ++at;
  m_packets.InsertAt(at, packet);
  return 1;
}

int BCReceiveQueue::DeliverInOrder(DeliverFn callback, void* data) {
  int delivered = 0;
  // With m_lastDelivered at -1 and 0, 1 and 3 queued, 0 and 1 go out and 3 waits. Queue and count
  // are updated first, so the callback sees them consistent.
  while (GetCount() > 0 && GetAt(0)->m_sequence == m_lastDelivered + 1) {
    BCPacket* packet = static_cast<BCPacket*>(m_packets.RemoveAt(0));
    ++m_lastDelivered;
    ++delivered;
    callback(packet, data);
  }
  return delivered;
}

void BCReceiveQueue::Reset() {
  while (GetCount() > 0) delete static_cast<BCPacket*>(m_packets.RemoveAt(GetCount() - 1));
  m_lastDelivered = -1;
}
