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
#include "OwnerStoresRecords.h"
#include "OwnerTestHome.h"

namespace {

using namespace ownerstores;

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
      // Parity alternates the direction: event 0 gets 0, event 1 gets 1, so both values are among
      // the stored records.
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
  // AddUnreadEvent also put the pointer into g_SavedUnreadEvents. Taking it out before the delete
  // keeps that global list from pointing at freed memory.
  g_SavedUnreadEvents->RemoveAt(0);
  delete unread;
  // The stores are closed before the second process starts, so that it opens them with no other
  // user and finds what was really written out.
  CloseAllStores();
}

TEST(OwnerStores, SavedOwnerIsFoundWholeByANewProcess) {
  recordtest::OwnerTestHome home(kOwner);
  SaveEverything();
  // A fatal failure in SaveEverything ends only that function. Without this return the child would
  // be started against incomplete stores.
  if (::testing::Test::HasFatalFailure()) return;

  // The helper program finds the home in ZEL_HOME and fails when a record is missing.
  std::vector<std::string> environment = testsupport::ChildEnvironment(home.Path());
  std::vector<char*> envp = testsupport::ChildEnvp(environment);
  // Path, arguments and environment are all built before the fork, which leaves the child nothing
  // to do but execve and _exit.
  char exe[] = OWNER_STORES_CHILD;
  char* argv[] = {exe, nullptr};
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execve(exe, argv, envp.data());
    // Reached only if execve fails. _exit ends the copied process without running the test
    // program's exit handlers, and 127 makes the parent's comparison with 0 fail.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // An exit code exists only after a normal exit, so a child ended by a signal stops the test
  // here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
