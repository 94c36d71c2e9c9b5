#pragma once
// BCAckQueue: the commands the session has sent and the server has not yet
// acknowledged, in the order sent, with the outgoing sequence counter.
#include "data/BCPtrVector.h"
#include "platform/kernel/WinTypes.h"

class BCPacket;

class BCAckQueue {
 public:
  BCAckQueue();
  virtual ~BCAckQueue();
  BCAckQueue(const BCAckQueue&) = delete;
  BCAckQueue& operator=(const BCAckQueue&) = delete;

  WORD NextSequence();
  void Add(BCPacket* packet);
  // The first queued packet with the acknowledgement's sequence number, taken
  // out of the queue; null when none.
  BCPacket* RemoveAcked(WORD sequence);
  // Takes the packet out without freeing it; false when it was not queued.
  bool Remove(BCPacket* packet);
  // Frees every packet (except the spared one) and draws a new counter.
  virtual void Reset();
  void RandomizeSequence();

  // A packet the queue never frees: the window's keep-alive template, which
  // it puts in the queue like any command but owns itself.
  void Spare(BCPacket* packet) { m_spared = packet; }

  std::int32_t GetCount() const { return m_packets.GetCount(); }
  BCPacket* GetAt(std::int32_t index) const { return static_cast<BCPacket*>(m_packets.GetAt(index)); }
  BCPacket* RemoveAt(std::int32_t index) { return static_cast<BCPacket*>(m_packets.RemoveAt(index)); }
  WORD GetSequence() const { return m_sequence; }

 private:
  void FreeAll();

  BCPtrVector m_packets;
  WORD m_sequence = 0;
  BCPacket* m_spared = nullptr;
};
