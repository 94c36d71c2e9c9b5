// Started by BCOwnerStoresIntegrationTest with ZEL_HOME naming the home in
// which it saved an owner: opens the owner's stores in this new process and
// finds every record.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "platform/system/WinFiles.h"
#include "OwnerStoresRecords.h"

namespace {

using namespace ownerstores;

TEST(OwnerStoresChild, OpensTheOwnersStoresAndFindsEveryRecord) {
  const std::string home = platform::ConfigDir();
  ASSERT_FALSE(home.empty()) << "started without ZEL_HOME";
  // A new process starts with none of the saving process's globals, so the folder and the key path
  // are set again before a store is opened.
  std::snprintf(g_DatabaseFolder, sizeof g_DatabaseFolder, "%s/db", home.c_str());
  SetOwnerKeyPath(kOwner);

  g_OwnerDatabase.Open(MainBase().c_str(), kOwner, 1, 5);
  ASSERT_EQ(g_OwnerDatabase.LoadIndex(), 1);
  ASSERT_EQ(g_OwnerDatabase.BeginRead(), 1);
  std::unique_ptr<BCOwner> owner;
  std::vector<std::unique_ptr<BCContact>> contacts;
  // The entry without a successor ends the list and is not loaded as a record.
  for (BCIndexEntry* entry = g_OwnerDatabase.m_index.GetFirst(); entry != nullptr && entry->m_next != nullptr;
       entry = entry->m_next) {
    // The owner shares the index with his contacts and is told apart by his number as the key;
    // every other entry is loaded as a contact.
    if (entry->m_key == static_cast<int>(kOwner)) {
      owner = std::make_unique<BCOwner>();
      ASSERT_EQ(g_OwnerDatabase.LoadObject(entry, owner.get()), 1);
    } else {
      auto contact = std::make_unique<BCContact>();
      ASSERT_EQ(g_OwnerDatabase.LoadObject(entry, contact.get()), 1);
      contacts.push_back(std::move(contact));
    }
  }
  g_OwnerDatabase.EndRead();

  ASSERT_NE(owner, nullptr);
  EXPECT_STREQ(owner->GetDisplayName(), "owner");
  EXPECT_STREQ(owner->m_storedPassword, "pw");
  // Stops here on a wrong count, since the loop below indexes contacts up to kContacts.
  ASSERT_EQ(static_cast<int>(contacts.size()), kContacts);
  int events = 0;
  for (int i = 0; i < kContacts; ++i) {
    // Relies on the index giving the contacts in the order of their numbering, i from 0 up.
    BCContact& c = *contacts[static_cast<size_t>(i)];
    EXPECT_EQ(c.m_number, ContactNumber(i));
    EXPECT_EQ(std::string(c.m_nick), "nick" + std::to_string(i));
    // The events are asked for separately, after the database read has ended.
    c.LoadStoredEvents();
    ASSERT_NE(c.m_storedEvents, nullptr) << i;
    events += c.m_storedEvents->GetCount();
  }
  // Only the sum is compared, so events filed under the wrong contact would not show here.
  EXPECT_EQ(events, kContacts * kEventsPerContact);
  // A different number for each list, so that one list read in place of another is noticed.
  EXPECT_TRUE(IsIgnored(7));
  EXPECT_TRUE(owner->IsInInvisibleList(8));
  EXPECT_TRUE(owner->IsInVisibleList(9));
  ASSERT_EQ(g_Reminders.GetCount(), 1);
  EXPECT_STREQ(g_Reminders.GetReminder(0)->m_text, "remember");
  ASSERT_NE(g_SendLaterEvents, nullptr);
  ASSERT_EQ(g_SendLaterEvents->GetCount(), 1);
  EXPECT_STREQ(static_cast<BCEventRecord*>(g_SendLaterEvents->GetAt(0))->m_text, "later");
  ASSERT_NE(g_SavedUnreadEvents, nullptr);
  ASSERT_EQ(g_SavedUnreadEvents->GetCount(), 1);
  // The list hands out untyped pointers, hence the cast; for this record only the kind is checked.
  EXPECT_EQ(static_cast<BCEventRecord*>(g_SavedUnreadEvents->GetAt(0))->m_kind, EVT_URL);
  g_SavedUnreadEvents->DeleteAll<BCEventRecord>();
  g_Reminders.DeleteAll<BCReminder>();
  // The contacts and the owner are destroyed while the stores are still open; closing comes last.
  contacts.clear();
  owner.reset();
  CloseAllStores();
}


}  // namespace
