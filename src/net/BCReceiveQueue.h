#pragma once
// BCReceiveQueue: received server packets waiting for their turn, released
// strictly in sequence order, each number once.
#include "data/BCPtrVector.h"
#include "platform/kernel/WinTypes.h"

class BCPacket;

// The number that ends a connection when a server sends it.
constexpr WORD SESSION_MAX_SEQUENCE = 0xFFFF;

class BCReceiveQueue {
 public:
  using DeliverFn = void (*)(BCPacket* packet, void* data);

  BCReceiveQueue() = default;
  virtual ~BCReceiveQueue();
  BCReceiveQueue(const BCReceiveQueue&) = delete;
  BCReceiveQueue& operator=(const BCReceiveQueue&) = delete;

  int IsNew(WORD sequence) const;
  // 1 taken, 0 old or already queued (the caller frees the packet), -1 for
  // the sequence number 0xFFFF.
  int Insert(BCPacket* packet);
  // Hands every packet now in order to the callback, which takes it over.
  // The result is the number handed over.
  int DeliverInOrder(DeliverFn callback, void* data);
  virtual void Reset();

  std::int32_t GetLastDelivered() const { return m_lastDelivered; }
  std::int32_t GetCount() const { return m_packets.GetCount(); }

 private:
  BCPacket* GetAt(std::int32_t index) const { return static_cast<BCPacket*>(m_packets.GetAt(index)); }
  bool IsQueued(WORD sequence) const;

  BCPtrVector m_packets;
  std::int32_t m_lastDelivered = -1;
};
