/*
 * Checks the queues on both ends of the session's numbering directly, with no thread, socket or
 * server. The receive queue holds packets back until the numbers before them have come; the
 * acknowledgement queue keeps packets until their number is acknowledged. Ownership runs through
 * the tests: an accepted packet belongs to the queue until it is delivered or removed, while a
 * refused one stays with the caller, who deletes it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/BCPacket.h"
#include "net/BCAckQueue.h"
#include "net/BCReceiveQueue.h"
#include "platform/kernel/WinClock.h"

namespace {

BCPacket* Numbered(WORD sequence, WORD command = 1110) { return new BCPacket(command, sequence); }

// Callback for DeliverInOrder: it owns the packet it is given, so it notes the number and frees
// it. The cast is unchecked; data must point to a vector of WORD.
void Collect(BCPacket* packet, void* data) {
  static_cast<std::vector<WORD>*>(data)->push_back(packet->m_sequence);
  delete packet;
}

TEST(ReceiveQueueTest, ReleasesInOrderAndRefusesOldNumbers) {
  BCReceiveQueue queue;
  std::vector<WORD> delivered;
  ASSERT_EQ(queue.Insert(Numbered(0)), 1);
  queue.DeliverInOrder(Collect, &delivered);
  // 3, 1, 2: 1 at once, then 2 and 3 together; a second 2 is old.
  EXPECT_EQ(queue.Insert(Numbered(3)), 1);
  // Number 3 is accepted but waits for 1 and 2, so nothing is released. Once 2 is in, the same
  // call returns 2, for 2 and 3.
  EXPECT_EQ(queue.DeliverInOrder(Collect, &delivered), 0);
  EXPECT_EQ(queue.Insert(Numbered(1)), 1);
  EXPECT_EQ(queue.DeliverInOrder(Collect, &delivered), 1);
  EXPECT_EQ(queue.Insert(Numbered(2)), 1);
  EXPECT_EQ(queue.DeliverInOrder(Collect, &delivered), 2);
  BCPacket* again = Numbered(2);
  EXPECT_EQ(queue.Insert(again), 0);
  delete again;
  EXPECT_EQ(delivered, (std::vector<WORD>{0, 1, 2, 3}));
}

TEST(ReceiveQueueTest, QueuedNumberIsNotNewAndMaximumIsRefused) {
  BCReceiveQueue queue;
  ASSERT_EQ(queue.Insert(Numbered(5)), 1);
  EXPECT_FALSE(queue.IsNew(5));
  // 4 is lower than the queued 5 but neither delivered nor queued, so it still counts as new.
  EXPECT_TRUE(queue.IsNew(4));
  BCPacket* same = Numbered(5);
  EXPECT_EQ(queue.Insert(same), 0);
  delete same;
  // IsNew does not filter out the maximum; only Insert does, with -1 instead of the 0 for a known
  // number.
  EXPECT_TRUE(queue.IsNew(SESSION_MAX_SEQUENCE));
  BCPacket* last = Numbered(SESSION_MAX_SEQUENCE);
  EXPECT_EQ(queue.Insert(last), -1);
  delete last;
}

TEST(ReceiveQueueTest, ResetWantsNumberZeroFirst) {
  BCReceiveQueue queue;
  std::vector<WORD> delivered;
  queue.Insert(Numbered(0));
  queue.DeliverInOrder(Collect, &delivered);
  // 4 is still waiting for 1 to 3 when Reset drops it.
  queue.Insert(Numbered(4));
  queue.Reset();
  EXPECT_EQ(queue.GetLastDelivered(), -1);
  EXPECT_EQ(queue.GetCount(), 0);
  EXPECT_TRUE(queue.IsNew(0));
}

TEST(AckQueueTest, RemovesTheFirstPacketWithTheAcknowledgedNumber) {
  BCAckQueue queue;
  const WORD first = queue.NextSequence();
  const WORD second = queue.NextSequence();
  EXPECT_EQ(second, static_cast<WORD>(first + 1));
  BCPacket* a = Numbered(first);
  BCPacket* b = Numbered(second);
  queue.Add(a);
  queue.Add(b);
  // Acknowledgements may come out of order: the later packet leaves first and passes to the
  // caller, while a stays with the queue.
  EXPECT_EQ(queue.RemoveAcked(second), b);
  EXPECT_EQ(queue.RemoveAcked(second), nullptr);
  EXPECT_EQ(queue.GetCount(), 1);
  delete b;
}

TEST(AckQueueTest, FirstNumberIsDrawnBelowSixteenThousand) {
  // The start is drawn anew by the constructor and by Reset, so 20 rounds check 40 draws.
  for (int i = 0; i < 20; ++i) {
    BCAckQueue queue;
    EXPECT_LT(queue.GetSequence(), 16000);
    queue.Reset();
    EXPECT_LT(queue.GetSequence(), 16000);
  }
}

TEST(AckQueueTest, ResetNeverFreesTheSparedTemplate) {
  // On the stack and declared before the queue, so it outlives the queue's destructor.
  BCPacket keepAlive(1070, 0);
  BCAckQueue queue;
  queue.Spare(&keepAlive);
  queue.Add(Numbered(1));
  queue.Add(&keepAlive);
  queue.Add(Numbered(2));
  queue.Reset();  // under the sanitizer a free of the template would fail here
  EXPECT_EQ(queue.GetCount(), 0);
  // Added again after Reset without a new Spare, so the mark has to survive the reset.
  queue.Add(&keepAlive);
}  // and at destruction

}  // namespace
