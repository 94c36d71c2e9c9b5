/*
 * Checks that one FireDue call handles every due reminder, taking it off the list and moving its
 * stored record from key 5 to KEY_DEAD. The virtual clock is set before any due time is computed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/BCOwnerStores.h"
#include "data/BCReminder.h"
#include "data/BCUtil.h"
#include "platform/kernel/WinClock.h"
#include "support/TempHome.h"

namespace {

TEST(BCReminderList, DueNeighboursFireInOneCall) {
  testsupport::TempHome home;
  platform::UseVirtualClock(1800000000);
  std::string base = home.Path() + "/5slr";
  g_ReminderStore.Open(base.c_str(), 5, 1, 5);
  ASSERT_TRUE(g_ReminderStore.LoadIndex());
  BCReminderList list;
  // The first two are both due, so a loop that steps on after a removal would miss one.
  const int dueIn[] = {-10, 0, 60, -5};
  for (int seconds : dueIn) {
    auto* r = new BCReminder();
    r->m_contact = 1000 + seconds;
    r->SetText(StrDupOrNull("ring"));
    r->SetDueIn(seconds);
    ASSERT_NE(g_ReminderStore.Save(0, 5, r), nullptr);
    list.Add(r);
  }
  list.FireDue();
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetReminder(0)->m_contact, 1060);
  EXPECT_EQ(g_ReminderStore.CountKey(5), 1);
  EXPECT_EQ(g_ReminderStore.CountKey(KEY_DEAD), 3);
  // 61 seconds carry the 60-second reminder past its time.
  platform::AdvanceClock(61000);
  list.FireDue();
  EXPECT_EQ(list.GetCount(), 0);
  g_ReminderStore.Close();
  platform::UseRealClock();
}

}  // namespace
