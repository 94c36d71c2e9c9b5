/*
 * Holds packets until a matching sequence number or pointer takes them out; Reset and the
 * destructor delete those still queued. Numbering starts at a random point.
 */
#include "net/BCAckQueue.h"

#include "data/BCPacket.h"
#include "platform/kernel/WinClock.h"
#include "platform/system/WinRand.h"

BCAckQueue::BCAckQueue() { RandomizeSequence(); }

BCAckQueue::~BCAckQueue() { FreeAll(); }

WORD BCAckQueue::NextSequence() { return ++m_sequence; }

void BCAckQueue::Add(BCPacket* packet) { m_packets.Add(packet); }

// The packet found passes to the caller undeleted; null means no queued packet has that number.
BCPacket* BCAckQueue::RemoveAcked(WORD sequence) {
  for (std::int32_t i = 0; i < GetCount(); ++i)
    if (GetAt(i)->m_sequence == sequence) return RemoveAt(i);
  return nullptr;
}

bool BCAckQueue::Remove(BCPacket* packet) {
  for (std::int32_t i = 0; i < GetCount(); ++i)
    if (GetAt(i) == packet) {
      RemoveAt(i);
      return true;
    }
  return false;
}

void BCAckQueue::Reset() {
  FreeAll();
  RandomizeSequence();
}

void BCAckQueue::RandomizeSequence() {
  platform::SRand(static_cast<unsigned>(PlatformTime()));
  const unsigned draw = static_cast<unsigned>(platform::Rand()) * static_cast<unsigned>(GetTickCount());
  // The start lies in 0 to 15999; NextSequence counts on from there and wraps from 65535 to 0.
  m_sequence = static_cast<WORD>(draw % 16000u);
}

void BCAckQueue::FreeAll() {
  while (GetCount() > 0) {
    BCPacket* packet = RemoveAt(GetCount() - 1);
    // The spared packet leaves the queue too, but is not deleted.
    if (packet != m_spared) delete packet;
  }
}
