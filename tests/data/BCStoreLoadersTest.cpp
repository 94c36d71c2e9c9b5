// The loaders of the owner's stores and of the contacts' kept events: a
// record that fails its check is skipped, stays in its file untouched, is
// reported once, and hides none of the records after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCUtil.h"
#include "data/StoreTestFiles.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/system/WinFiles.h"
#include "OwnerTestHome.h"

namespace {

constexpr DWORD kOwner = 4242;

class StoreLoaders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler keeps a pointer to this fixture, so TearDown has to remove it before the object
    // goes away.
    platform::SetMessageBoxHandler([this](const char* text, const char*, UINT) {
      m_notices.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    platform::SetMessageBoxHandler({});
    // The list and the stores are global and outlive the fixture; without this, one test's
    // reminders would show up in the next.
    g_Reminders.DeleteAll<BCReminder>();
    for (BCRecordStore* s : {&g_MessageStore, &g_IgnoreStore, &g_InvisibleStore, &g_ReminderStore, &g_VisibleStore,
                             &g_SendLaterStore, &g_UnreadEventStore})
      s->Close();
  }
  // Flips one byte inside the record of an entry.
  static void Damage(BCRecordStore& store, BCIndexEntry* entry) {
    std::string data = platform::HostPath(store.GetDataPath());
    storetest::Bytes bytes = storetest::ReadFile(data);
    // Changing a bit in place keeps the file's length, so the offsets in the index still point at
    // the right records. The at() call throws if the offset lies outside the file.
    bytes.at(static_cast<std::size_t>(entry->m_offset) + 3) ^= 0x20;
    storetest::WriteFile(data, bytes);
  }
  // Counts from 0 along the linked entries; n must be below the number of entries.
  static BCIndexEntry* Nth(BCRecordStore& store, int n) {
    BCIndexEntry* e = store.GetIndex().GetFirst();
    while (n-- > 0) e = e->m_next;
    return e;
  }
  // Writes to the store alone. The text reaches g_Reminders only when the stores are opened again.
  static void SaveReminder(const char* text) {
    BCReminder reminder;
    reminder.m_contact = 77;
    reminder.SetText(StrDupOrNull(text));
    ASSERT_NE(g_ReminderStore.Save(1, reminder.m_contact, &reminder), nullptr);
  }
  static std::vector<std::string> ReminderTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < g_Reminders.GetCount(); ++i) texts.push_back(g_Reminders.GetReminder(i)->m_text);
    return texts;
  }
  void Reopen(BCOwner& owner) {
    // Emptied first so that the list afterwards shows just what this load has read.
    g_Reminders.DeleteAll<BCReminder>();
    owner.OpenStores();
  }

  recordtest::OwnerTestHome m_home{kOwner};
  std::vector<std::string> m_notices;
};

TEST_F(StoreLoaders, OneDamagedReminderHidesNoneOfTheOthers) {
  BCOwner owner(kOwner);
  owner.OpenStores();
  for (const char* text : {"first", "second", "third"}) SaveReminder(text);
  BCIndexEntry* second = Nth(g_ReminderStore, 1);
  Damage(g_ReminderStore, second);
  // Taken after the damage, to prove that loading neither repairs nor removes the bad record.
  storetest::Bytes damaged = storetest::ReadFile(platform::HostPath(g_ReminderStore.GetDataPath()));
  Reopen(owner);
  EXPECT_EQ(ReminderTexts(), (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(m_notices.size(), 1u);
  // Left as it was; later records load after it.
  EXPECT_EQ(storetest::ReadFile(platform::HostPath(g_ReminderStore.GetDataPath())), damaged);
  // Saving after a load that skipped a record must still work, and the new record must be found
  // behind the damaged one.
  SaveReminder("fourth");
  Reopen(owner);
  EXPECT_EQ(ReminderTexts(), (std::vector<std::string>{"first", "third", "fourth"}));
}

TEST_F(StoreLoaders, OneDamagedKeptEventHidesNoneOfTheOthers) {
  BCOwner owner(kOwner);
  owner.OpenStores();
  BCContact contact(KIND_LISTED_OFFLINE, 77u);
  for (const char* text : {"one", "two", "three"}) contact.AddStoredEvent(new BCEventRecord(EVT_MESSAGE, 77, text));
  // Index 1 is the second event saved, so there is a good record on either side of the damaged
  // one.
  Damage(g_MessageStore, Nth(g_MessageStore, 1));
  contact.LoadStoredEvents();
  ASSERT_NE(contact.m_storedEvents, nullptr);
  EXPECT_EQ(contact.m_storedEvents->GetCount(), 2);
  EXPECT_EQ(m_notices.size(), 1u);
  // Loaded again in the same session, the same record is not reported again.
  contact.LoadStoredEvents();
  EXPECT_EQ(m_notices.size(), 1u);
  contact.AddStoredEvent(new BCEventRecord(EVT_MESSAGE, 77, "four"));
  Reopen(owner);
  contact.LoadStoredEvents();
  ASSERT_NE(contact.m_storedEvents, nullptr);
  // "one", "three" and "four" remain; the damaged "two" is still left out after the stores were
  // reopened.
  EXPECT_EQ(contact.m_storedEvents->GetCount(), 3);
  // The newest event stands first, although it was saved last.
  EXPECT_STREQ(static_cast<BCEventRecord*>(contact.m_storedEvents->GetAt(0))->m_text, "four");
}

// Here the index is damaged and not a single record, so nothing in the store can be loaded. The
// file is set aside under the suffix ".unreadable", and the one notice mentions that name.
TEST_F(StoreLoaders, AStoreThatCannotBeReadIsKeptAsideAndTheUserTold) {
  BCOwner owner(kOwner);
  owner.OpenStores();
  SaveReminder("kept");
  std::string index = platform::HostPath(g_ReminderStore.GetIndexPath());
  storetest::Bytes bytes = storetest::ReadFile(index);
  bytes.at(7) ^= 1;  // the stamp copy
  storetest::WriteFile(index, bytes);
  Reopen(owner);
  EXPECT_EQ(g_Reminders.GetCount(), 0);
  ASSERT_EQ(m_notices.size(), 1u);
  EXPECT_NE(m_notices[0].find(".unreadable"), std::string::npos);
  // A new reminder starts a new store beside the kept one.
  SaveReminder("new");
  // The kept copy still equals the damaged bytes after a new store has been started under the old
  // name.
  EXPECT_EQ(storetest::ReadFile(index + ".unreadable"), bytes);
  Reopen(owner);
  EXPECT_EQ(ReminderTexts(), (std::vector<std::string>{"new"}));
}

}  // namespace
