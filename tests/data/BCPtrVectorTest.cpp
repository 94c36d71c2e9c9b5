/*
 * Checks a growable array of pointers: its growth steps, insertion and removal, and whether the
 * items themselves are deleted. Count and capacity are checked apart, since RemoveAt and DeleteAll
 * lower the count but keep the storage, while FreeStorage gives the storage back and leaves the
 * items alone.
 */
#include "data/BCPtrVector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Offset by one so that P(0) is not null. The pointers are compared, never followed.
void* P(int i) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(i + 1)); }

// A step is an eighth of the count, but at least 4: 40 / 8 = 5 gives 45, and 50 / 8 = 6 gives 56.
TEST(BCPtrVector, AdaptiveGrowthSequence) {
  // Capacity after each growth step while adding one item at a time.
  const std::vector<int> expected = {4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63, 70, 78};
  BCPtrVector v;
  std::vector<int> seen;
  for (int i = 0; seen.size() < expected.size(); ++i) {
    int before = v.GetCapacity();
    EXPECT_EQ(v.Add(P(i)), i);
    if (v.GetCapacity() != before) seen.push_back(v.GetCapacity());
  }
  EXPECT_EQ(seen, expected);
}

TEST(BCPtrVector, StepIsCappedAt1024) {
  struct Case { int count; int step; };
  const Case cases[] = {{0, 4}, {31, 4}, {32, 4}, {40, 5}, {8184, 1023}, {8192, 1024}, {20000, 1024}};
  for (const Case& c : cases) {
    BCPtrVector v;
    v.SetCapacity(c.count);
    for (int i = 0; i < c.count; ++i) v.Add(P(i));
    int before = v.GetCapacity();
    // -1 asks for one growth step. 8184 items give 1023 and 8192 give 1024; 20000 would give 2500
    // but stops at 1024.
    v.SetCapacity(-1);
    EXPECT_EQ(v.GetCapacity() - before, c.step) << "count " << c.count;
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(v[i], P(i));
  }
}

TEST(BCPtrVector, FirstAddAllocatesFourSlots) {
  BCPtrVector v;
  EXPECT_EQ(v.GetItems(), nullptr);
  // Null is an item like any other and takes slot 0.
  EXPECT_EQ(v.Add(nullptr), 0);
  EXPECT_EQ(v.GetCapacity(), 4);
  EXPECT_EQ(v.GetCount(), 1);
}

TEST(BCPtrVector, FixedStepIsUsedWhenSet) {
  BCPtrVector v;
  v.SetGrowBy(10);
  v.Add(P(0));
  EXPECT_EQ(v.GetCapacity(), 10);
}

TEST(BCPtrVector, RemoveAtMovesTailAndKeepsCapacity) {
  BCPtrVector v;
  for (int i = 0; i < 5; ++i) v.Add(P(i));
  EXPECT_EQ(v.RemoveAt(4), P(4));
  EXPECT_EQ(v.RemoveAt(1), P(1));
  ASSERT_EQ(v.GetCount(), 3);
  EXPECT_EQ(v[0], P(0));
  EXPECT_EQ(v[1], P(2));
  EXPECT_EQ(v[2], P(3));
  // The fifth item took the capacity from 4 to 8, and removal does not bring it back.
  EXPECT_EQ(v.GetCapacity(), 8);
}

TEST(BCPtrVector, InsertAtFrontOfFullArrayGrowsAndShifts) {
  BCPtrVector v;
  for (int i = 0; i < 4; ++i) v.Add(P(i));
  v.InsertAt(0, P(99));
  EXPECT_EQ(v.GetCapacity(), 8);
  ASSERT_EQ(v.GetCount(), 5);
  EXPECT_EQ(v[0], P(99));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i + 1], P(i));
  v.InsertAt(v.GetCount(), P(7));
  EXPECT_EQ(v[5], P(7));
}

struct Counted {
  // The log belongs to the test and must outlive the object, since the destructor writes to it.
  explicit Counted(std::vector<int>* log, int id) : m_log(log), m_id(id) {}
  virtual ~Counted() { m_log->push_back(m_id); }
  std::vector<int>* m_log;
  int m_id;
};

TEST(BCPtrVector, DeleteAllDeletesLastFirstAndSkipsNulls) {
  std::vector<int> log;
  BCPtrVector v;
  v.DeleteAll<Counted>();
  EXPECT_EQ(v.GetCount(), 0);
  v.Add(new Counted(&log, 1));
  v.Add(nullptr);
  v.Add(new Counted(&log, 3));
  int capacity = v.GetCapacity();
  v.DeleteAll<Counted>();
  EXPECT_EQ(log, (std::vector<int>{3, 1}));
  EXPECT_EQ(v.GetCount(), 0);
  EXPECT_EQ(v.GetCapacity(), capacity);
}

TEST(BCPtrVector, FreeStorageEmptiesWithoutDeleting) {
  std::vector<int> log;
  // A local, which the array must not delete. Its own destructor logs only after the check below.
  Counted keep(&log, 1);
  BCPtrVector v;
  v.Add(&keep);
  v.FreeStorage();
  EXPECT_EQ(v.GetItems(), nullptr);
  EXPECT_EQ(v.GetCount(), 0);
  EXPECT_EQ(v.GetCapacity(), 0);
  EXPECT_TRUE(log.empty());
}

}  // namespace

TEST(BCPtrVector, RemoveLastOfTakesTheLastSlotOnly) {
  int a = 0, b = 0;
  BCPtrVector v;
  v.Add(&a);
  v.Add(&b);
  v.Add(&a);
  EXPECT_TRUE(v.RemoveLastOf(&a));
  ASSERT_EQ(v.GetCount(), 2);
  EXPECT_EQ(v.GetAt(0), &a);
  EXPECT_EQ(v.GetAt(1), &b);
  // The address of v was never added, so nothing is removed.
  EXPECT_FALSE(v.RemoveLastOf(&v));
  EXPECT_EQ(v.GetCount(), 2);
}
