// The controller's log-in, owner switches and registrations.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "core/BCPresence.h"
#include "core/BCServerConfig.h"
#include "core/CoreFixture.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "net/BCSessionCodes.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinSync.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinRegistry.h"
#include "support/RecordingWindow.h"

using coretest::CoreFixture;

namespace {

// A record that stops short: read into a contact it fails.
class ShortRecord : public BCSerializable {
 public:
  // After the base part comes a single byte, so a contact reading this record runs out of data in
  // its own fields.
  void Serialize(BCStream* stream, DWORD tag) override {
    BCSerializable::Serialize(stream, tag);
    stream->WriteByte(7);
  }
};

// The recording lambdas capture nothing, so what they record lives outside the fixture. SetUp has
// to clear it, or the counts of one test would carry into the next in the same process.
int g_exits = 0;
std::vector<std::string> g_captions;

}  // namespace

// Replaces the main window's operations with ones that count exits and collect captions. A test
// can then reach the end of the program and still look at the state that led there.
class ControllerTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    g_exits = 0;
    g_captions.clear();
    BCMainWindowOps ops;
    ops.ExitProgram = [] { ++g_exits; };
    ops.SetCaption = [](const char* text) { g_captions.push_back(text ? text : ""); };
    // The install call hands back the set it replaces. TearDown has to put that one back, or later
    // fixtures would go on counting into this file's globals.
    m_previousMain = InstallMainWindowOps(ops);
  }
  void TearDown() override {
    // A test may have pointed this at a CWnd on its own stack, which is gone by now. It is cleared
    // before the base class tears down, so nothing run there can reach the dead object.
    g_MainWnd = nullptr;
    InstallMainWindowOps(m_previousMain);
    CoreFixture::TearDown();
  }
  // Forgets the in-memory state, as at the next start of the program.
  void Restart() {
    // The owners come back from the registry key, so whatever a test sees after this call was
    // really saved and is not left over from MakeOwner or AddListed. Owner and contact pointers
    // obtained earlier should not be used after it.
    FreeControllerGlobals();
    ReadInstallFolders();
    ReadOwners(OwnersKeyPath());
  }
  BCMainWindowOps m_previousMain;
};

TEST_F(ControllerTest, LogInLoadsTheOwnerAndHisContacts) {
  MakeOwner(1001);
  AddListed(2001);
  AddListed(2002);
  Restart();
  LogInOwner(1001, 0, nullptr);
  ASSERT_NE(g_CurrentOwner, nullptr);
  EXPECT_EQ(g_CurrentOwner->m_number, 1001u);
  EXPECT_EQ(g_Contacts.GetCount(), 2);
  // Only the last caption counts; the log-in may set others on its way.
  EXPECT_EQ(g_captions.back(), "1001");
}

TEST_F(ControllerTest, ContactThatDoesNotReadIsSkippedAndCounted) {
  MakeOwner(1001);
  AddListed(2001);
  ShortRecord broken;
  // The short record is saved under a contact's number, between two good contacts, so the load
  // meets it as one of the owner's contacts.
  g_OwnerDatabase.Save(1, 2002, &broken);
  // The entry must not keep pointing at an object here: the broken record is a local of this test
  // and ends with it.
  g_OwnerDatabase.FirstOfKey(2002)->m_object = nullptr;
  AddListed(2003);
  Restart();
  testing::internal::CaptureStderr();
  LogInOwner(1001, 0, nullptr);
  std::string said = testing::internal::GetCapturedStderr();
  // Three records are stored and one fails, which leaves two contacts and one counted failure.
  EXPECT_EQ(g_Contacts.GetCount(), 2);
  EXPECT_NE(FindContact(2003), nullptr) << "the walk goes on after a failed record";
  EXPECT_EQ(LastLoadFailures(), 1);
  EXPECT_NE(said.find("1 contact records"), std::string::npos);
}

TEST_F(ControllerTest, UnknownNumberWithNoOwnerStartsARegistration) {
  LogInOwner(4711, 0, nullptr);
  EXPECT_EQ(s_wizardOpened, 1);
  EXPECT_FALSE(g_OwnerDatabase.IsOpen());
  // The missing index file shows that the log-in did not create a database for a number it does
  // not know.
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(g_DatabaseFolder) + "/4711.idx"));
}

TEST_F(ControllerTest, AbandonedRegistrationReturnsToThePreviousOwner) {
  MakeOwner(1001);
  StartNewOwner(0, 1);
  EXPECT_EQ(s_wizardOpened, 1);
  ASSERT_NE(g_CurrentOwner, nullptr);
  // The owner being registered is current already, with number 0 and one server in his list. As
  // the number is still 0 when FinishRegistration runs, the registration counts as abandoned and
  // 1001 comes back.
  EXPECT_EQ(g_CurrentOwner->m_number, 0u);
  ASSERT_EQ(g_CurrentOwner->m_servers.GetCount(), 1);
  FinishRegistration();
  ASSERT_NE(g_CurrentOwner, nullptr);
  EXPECT_EQ(g_CurrentOwner->m_number, 1001u);
  EXPECT_EQ(g_exits, 0);
}

TEST_F(ControllerTest, AbandonedFirstRegistrationEndsTheProgram) {
  StartNewOwner(0, 1);
  testing::internal::CaptureStderr();
  // The same call as after an abandoned second registration, but here there is no earlier owner to
  // return to, so the current owner ends as null and the exit operation runs once.
  FinishRegistration();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_CurrentOwner, nullptr);
  EXPECT_EQ(g_exits, 1);
  EXPECT_NE(said.find("no owner is registered"), std::string::npos);
}

TEST_F(ControllerTest, OwnerBehindAPasswordWaitsForIt) {
  MakeOwner(1001, "pw", 30);
  AddListed(2001);
  Restart();
  testplatform::RecordingWindow main;
  CWnd mainWnd;
  mainWnd.Attach(main.Handle());
  g_MainWnd = &mainWnd;
  LogInOwner(1001, 0, nullptr);
  // Until the password is given the caption hides the number, and contact 2001 stays unloaded
  // although it is stored.
  EXPECT_EQ(g_captions.back(), "XXXXXX");
  EXPECT_EQ(g_StayOffline, 1);
  EXPECT_EQ(g_Contacts.GetCount(), 0);
  // The password request reaches the window through the message queue, so it can be looked for
  // only after pumping.
  testplatform::Pump();
  bool asked = false;
  for (const auto& seen : main.Messages()) asked = asked || seen.message == WM_ASK_OWNER_PASSWORD;
  EXPECT_TRUE(asked);
  ChangeOwner();  // the dialog's least form: cancelled
  EXPECT_EQ(g_exits, 1);
  // The handle belongs to the recording window. An MFC CWnd destroys a window still attached to it
  // when it ends, so the two are parted first.
  mainWnd.Detach();
  g_MainWnd = nullptr;
}

TEST_F(ControllerTest, OwnerOpenElsewhereTakesTheOpenFailurePath) {
  MakeOwner(1001);
  MakeOwner(1002);
  Restart();
  // Holding the owner's mutex plays the part of another running copy. The name must match the one
  // the log-in tries, number included, or the log-in would simply succeed.
  HANDLE elsewhere = CreateMutex(nullptr, TRUE, "Local\\Kestrovan ZEL Owner 1002");
  testing::internal::CaptureStderr();
  LogInOwner(1002, 0, nullptr);
  std::string said = testing::internal::GetCapturedStderr();
  CloseHandle(elsewhere);
  EXPECT_NE(said.find("open in another copy"), std::string::npos);
  // The owner leaves the list and the wizard opens, though 1001 is still registered.
  EXPECT_EQ(FindOwner(1002), nullptr);
  EXPECT_EQ(s_wizardOpened, 1);
  EXPECT_TRUE(std::filesystem::exists(platform::HostPath(g_DatabaseFolder) + "/1002.dat")) << "files stay";
}

TEST_F(ControllerTest, ShutdownWritesTheLastOwner) {
  MakeOwner(1001);
  MakeOwner(1002);
  ShutdownController();
  DWORD last = 0;
  ASSERT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, OwnersKeyPath(), "", "LastOwner", &last));
  // MakeOwner leaves the owner it made as the current one, hence 1002 and not 1001.
  EXPECT_EQ(last, 1002u);
  EXPECT_EQ(g_StayOffline, 1);
}

TEST_F(ControllerTest, StatusDisplayFollowsTheFlags) {
  // The paired flags show which one wins: 0x04 with 0x02 gives 10 although 0x02 alone gives 8, and
  // 0x20 with 0x01 gives 9 although 0x01 alone gives 5.
  EXPECT_EQ(StatusDisplayCode(0), 1);
  EXPECT_EQ(StatusDisplayCode(0x100 | 0x10), 6);
  EXPECT_EQ(StatusDisplayCode(0x10 | 0x04), 7);
  EXPECT_EQ(StatusDisplayCode(0x04 | 0x02), 10);
  EXPECT_EQ(StatusDisplayCode(0x02), 8);
  EXPECT_EQ(StatusDisplayCode(0x20 | 0x01), 9);
  EXPECT_EQ(StatusDisplayCode(0x01), 5);
}

TEST_F(ControllerTest, OwnerWithoutASavedPasswordStaysOffLineAndSaysWhy) {
  BCOwner* owner = MakeOwner(1001);
  owner->m_savePassword = 0;
  SetConnected(false);
  testing::internal::CaptureStderr();
  LogInAfterListener();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("no password given"), std::string::npos) << said;
  EXPECT_TRUE(Commands(1000).empty());
  EXPECT_EQ(g_ConnectState, 0);
}

TEST_F(ControllerTest, SavedPasswordGoesStraightToTheLogIn) {
  MakeOwner(1001, "pw");
  SetConnected(true);
  LogInAfterListener();
  auto logins = Commands(1000);
  ASSERT_EQ(logins.size(), 1u);
  // The password is searched for anywhere in the command's bytes, so the test does not depend on
  // the packet's layout.
  std::string text(logins[0].data.begin(), logins[0].data.end());
  EXPECT_NE(text.find("pw"), std::string::npos);
}

TEST_F(ControllerTest, CommandLineFileIsReadOnceTheLogInIsAccepted) {
  MakeOwner(1001);
  std::string file = Home() + "/friend.uin";
  FILE* out = std::fopen(file.c_str(), "w");
  std::fputs("[ZEL User]\nUIN=12345\n", out);
  std::fclose(out);
  SetPendingUinFile(file.c_str());
  EXPECT_EQ(FindAddressBookContact(12345), nullptr) << "not before the log-in's answer";
  OnConnectionEvent(RESULT_DONE, 0);
  EXPECT_NE(FindAddressBookContact(12345), nullptr);
  EXPECT_EQ(PendingUinFile(), nullptr) << "read once";
}

TEST_F(ControllerTest, CommandLineFileIsReadWhenTheOwnerGoesOffLineFirst) {
  MakeOwner(1001);
  std::string file = Home() + "/friend.uin";
  FILE* out = std::fopen(file.c_str(), "w");
  std::fputs("[ZEL User]\nUIN=12346\n", out);
  std::fclose(out);
  SetPendingUinFile(file.c_str());
  g_ConnectState = 2;  // connecting
  // No answer to the log-in will come after this, so going off-line is the other moment at which
  // the pending file is read.
  GoOffline(1, 1, 0);
  EXPECT_NE(FindAddressBookContact(12346), nullptr);
}

// Switching owners closes every window with the authorizations applied: a
// granted authorization still waiting in a queue takes its user on the list
// and tells him so, as when the queue is read.
TEST_F(ControllerTest, AnOwnerSwitchAppliesAGrantedAuthorizationWaitingInAQueue) {
  MakeOwner(1001);
  MakeOwner(1002);
  Restart();
  LogInOwner(1001, 0, nullptr);
  SetConnected(true);
  BCContact* waiting = AddListed(2001, KIND_AWAITING_AUTH, "waits");
  waiting->m_authorization = 0;
  auto* granted = new BCEventRecord(EVT_AUTH_GRANTED, 2001, "");
  waiting->AddUnreadEvent(granted);
  waiting->QueueUnreadEvent(granted);
  // Drops the commands sent so far, so that the count below covers the owner switch alone.
  m_sink.commands.clear();

  LogInOwner(1002, 0, nullptr);
  int told = 0;
  for (const auto& c : Commands(CMD_SEND_THROUGH_SERVER))
    told += c.Dword(0) == 2001 && (c.Word(4) & 0x7FFF) == EVT_ADDED_YOU;
  EXPECT_EQ(told, 1) << "the user learns that he was added";

  // Switching back loads the contact again, which proves that the new list kind and the
  // authorization were stored and not just changed in memory.
  LogInOwner(1001, 0, nullptr);
  BCContact* again = FindListedContact(2001);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetListKind(), KIND_LISTED_OFFLINE);
  EXPECT_EQ(again->m_authorization, 1);
}

// After the log-in the core opens the announcements by itself: without
// their window nothing is wrong, so nothing is said of them.
TEST_F(ControllerTest, TheAnnouncementsAfterTheLogInSayNothingWithoutTheirWindow) {
  BCOwner* owner = MakeOwner(1001);
  owner->m_tipStartup = 0;
  owner->m_popCheck = 0;
  // The premise of the test: with a maker installed the window could open, and the silence would
  // prove nothing.
  ASSERT_EQ(MessagingOps().MakeAnnouncementsDialog, nullptr);
  testing::internal::CaptureStderr();
  RunAfterLogIn(0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("announcements"), std::string::npos) << said;
  EXPECT_FALSE(owner->m_windows.HasKind(WK_ANNOUNCEMENTS));
}

// The statistics the log-in counts are written at the main timer's next
// tick, not on the way to the contact list's first paint.
TEST_F(ControllerTest, TheLogInWritesItsStatisticsAtTheNextTick) {
  MakeOwner(1001);
  AddListed(2001);
  Restart();
  SetOwnerKeyPath(1001);
  // One byte cannot be mistaken for a full statistics block, so the stored size alone tells
  // whether the block has been written.
  const BYTE marker = 0x5A;
  ASSERT_TRUE(RegWriteBinaryAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Stats", &marker, 1));
  auto storedSize = [] {
    BYTE block[1024];
    DWORD size = sizeof block;
    return RegReadBinaryAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Stats", block, &size) ? size : 0u;
  };
  LogInOwner(1001, 0, nullptr);
  ASSERT_NE(g_CurrentOwner, nullptr);
  EXPECT_EQ(storedSize(), 1u);
  CheckLongTimers(500);
  EXPECT_EQ(storedSize(), static_cast<DWORD>(STATS_BLOCK_SIZE));
}

// The owner's settings are read in one look at the registry, not one
// transaction per setting.
TEST_F(ControllerTest, TheLogInReadsTheOwnersSettingsInOneRegistryTransaction) {
  MakeOwner(1001);
  Restart();
  const std::uint64_t calls = platform::RegistryTransactionCount();
  const std::uint64_t transactions = platform::RegistryDatabaseTransactionCount();
  LogInOwner(1001, 0, nullptr);
  ASSERT_NE(g_CurrentOwner, nullptr);
  const std::uint64_t callsMade = platform::RegistryTransactionCount() - calls;
  const std::uint64_t transactionsRun = platform::RegistryDatabaseTransactionCount() - transactions;
  // Some 240 calls, of which the settings are nearly all.
  EXPECT_GT(callsMade, 100u);
  // At least ten calls must share each transaction: 240 calls allow 24 at most. The lower bound on
  // the calls keeps this from passing on a log-in that reads almost nothing.
  EXPECT_LE(transactionsRun * 10, callsMade);
}
