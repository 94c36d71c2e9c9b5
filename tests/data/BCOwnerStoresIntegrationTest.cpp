// An owner with 1,000 contacts and 10,000 stored events is saved; a new
// process opens the owner's enciphered main store and the seven per-owner
// stores and finds every record.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCUtil.h"
#include "platform/system/WinRegistry.h"
#include "OwnerTestHome.h"

namespace {

constexpr DWORD kOwner = 4242;
constexpr int kContacts = 1000;
constexpr int kEventsPerContact = 10;
constexpr char kChildHome[] = "ZEL_OWNER_STORES_CHILD_HOME";

DWORD ContactNumber(int i) { return 100000 + static_cast<DWORD>(i); }

std::string MainBase() { return std::string(g_DatabaseFolder) + "/" + std::to_string(kOwner); }

void CloseAllStores() {
  for (BCRecordStore* s : {&g_OwnerDatabase, &g_MessageStore, &g_IgnoreStore, &g_InvisibleStore, &g_ReminderStore,
                           &g_VisibleStore, &g_SendLaterStore, &g_UnreadEventStore})
    s->Close();
}

void SaveEverything() {
  g_OwnerDatabase.Open(MainBase().c_str(), kOwner, 1, 5);
  ASSERT_EQ(g_OwnerDatabase.LoadIndex(), 1);
  BCOwner owner(kOwner);
  owner.SetNick("owner");
  owner.SetPassword("pw");
  owner.m_savePassword = 1;
  owner.OpenStores();
  ASSERT_NE(g_OwnerDatabase.Save(1, static_cast<int>(kOwner), &owner), nullptr);

  for (int i = 0; i < kContacts; ++i) {
    BCContact contact(KIND_LISTED_OFFLINE, ContactNumber(i));
    contact.SetNick(("nick" + std::to_string(i)).c_str());
    ASSERT_NE(g_OwnerDatabase.Save(1, static_cast<int>(contact.m_number), &contact), nullptr);
    for (int e = 0; e < kEventsPerContact; ++e) {
      auto* event = new BCEventRecord(EVT_MESSAGE, contact.m_number, ("event " + std::to_string(e)).c_str());
      event->m_direction = e % 2;
      contact.AddStoredEvent(event);
    }
  }
  BCContact ignored(KIND_IGNORE_COPY, 7u), invisible(KIND_INVISIBLE_COPY, 8u), visible(KIND_VISIBLE_COPY, 9u);
  g_IgnoreStore.Save(1, 7, &ignored);
  g_InvisibleStore.Save(1, 8, &invisible);
  g_VisibleStore.Save(1, 9, &visible);
  BCReminder reminder;
  reminder.m_contact = static_cast<std::int32_t>(ContactNumber(1));
  reminder.SetText(StrDupOrNull("remember"));
  g_ReminderStore.Save(1, reminder.m_contact, &reminder);
  BCContact target(KIND_LISTED_OFFLINE, ContactNumber(2));
  auto* later = new BCEventRecord(EVT_MESSAGE, target.m_number, "later");
  later->m_direction = EVENT_DIR_SEND_LATER_SERVER;
  target.QueueSendLater(later);
  BCContact sender(KIND_LISTED_OFFLINE, ContactNumber(3));
  auto* unread = new BCEventRecord(EVT_URL, sender.m_number, "desc\xFEhttp://x");
  sender.AddUnreadEvent(unread);
  g_SavedUnreadEvents->RemoveAt(0);
  delete unread;
  CloseAllStores();
}

TEST(OwnerStores, SavedOwnerIsFoundWholeByANewProcess) {
  recordtest::OwnerTestHome home(kOwner);
  SaveEverything();
  if (::testing::Test::HasFatalFailure()) return;

  std::vector<std::string> environment =
      testsupport::ChildEnvironment(home.Path(), {std::string(kChildHome) + "=" + home.Path()});
  std::vector<char*> envp = testsupport::ChildEnvp(environment);
  char exe[] = "/proc/self/exe";
  char name[] = "child";
  char filter[] = "--gtest_filter=OwnerStoresChild.*";
  char* argv[] = {name, filter, nullptr};
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execve(exe, argv, envp.data());
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(OwnerStoresChild, OpensTheOwnersStoresAndFindsEveryRecord) {
  const char* path = std::getenv(kChildHome);
  if (path == nullptr) GTEST_SKIP() << "runs in the process started by SavedOwnerIsFoundWholeByANewProcess";
  platform::SetFileRoots(platform::RootsUnder(path));
  platform::ReopenRegistry();
  std::snprintf(g_DatabaseFolder, sizeof g_DatabaseFolder, "%s/db", path);
  SetOwnerKeyPath(kOwner);

  g_OwnerDatabase.Open(MainBase().c_str(), kOwner, 1, 5);
  ASSERT_EQ(g_OwnerDatabase.LoadIndex(), 1);
  ASSERT_EQ(g_OwnerDatabase.BeginRead(), 1);
  std::unique_ptr<BCOwner> owner;
  std::vector<std::unique_ptr<BCContact>> contacts;
  for (BCIndexEntry* entry = g_OwnerDatabase.m_index.GetFirst(); entry != nullptr && entry->m_next != nullptr;
       entry = entry->m_next) {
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
  ASSERT_EQ(static_cast<int>(contacts.size()), kContacts);
  int events = 0;
  for (int i = 0; i < kContacts; ++i) {
    BCContact& c = *contacts[static_cast<size_t>(i)];
    EXPECT_EQ(c.m_number, ContactNumber(i));
    EXPECT_EQ(std::string(c.m_nick), "nick" + std::to_string(i));
    c.LoadStoredEvents();
    ASSERT_NE(c.m_storedEvents, nullptr) << i;
    events += c.m_storedEvents->GetCount();
  }
  EXPECT_EQ(events, kContacts * kEventsPerContact);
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
  EXPECT_EQ(static_cast<BCEventRecord*>(g_SavedUnreadEvents->GetAt(0))->m_kind, EVT_URL);
  g_SavedUnreadEvents->DeleteAll<BCEventRecord>();
  g_Reminders.DeleteAll<BCReminder>();
  contacts.clear();
  owner.reset();
  CloseAllStores();
}

}  // namespace
