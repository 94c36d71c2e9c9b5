// Owners in the registry, saving an owner's parts, the floating windows kept
// as "Dropped Users", removing an owner and checking his password.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCOwners.h"
#include "core/CoreFixture.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinRegistry.h"

using coretest::CoreFixture;

namespace {

// Leaves the new key without values, so ReadOwners finds no Name under it. The ASSERT ends just
// this helper: on a failure the calling test is marked failed but still runs on.
void MakeKey(const std::string& sub) {
  BCRegKey key;
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, (std::string(OwnersKeyPath()) + "\\" + sub).c_str()));
}

// Numbers come out in list order, so comparing with an expected vector checks the order of
// g_Owners as well as its members.
std::vector<DWORD> OwnerNumbers() {
  std::vector<DWORD> out;
  for (int i = 0; i < g_Owners.GetCount(); ++i) out.push_back(static_cast<BCOwner*>(g_Owners.GetAt(i))->m_number);
  return out;
}

// Looks under whatever g_OwnerKeyPath holds at the time of the call, so the path must be set
// first. The bytes read are thrown away; the answer alone counts.
bool HasValue(const char* sub, const char* name) {
  BYTE buffer[2048];
  DWORD size = sizeof buffer;
  return RegReadBinaryAt(HKEY_CURRENT_USER, g_OwnerKeyPath, sub, name, buffer, &size) != 0;
}

}  // namespace

class OwnersTest : public CoreFixture {};

// One registry layout and what ReadOwners must make of it. The owners field is in the order
// expected in g_Owners, which need not be the order the keys were made in: "TopNumber" creates
// 2147483646 before 1 and expects 1 first.
struct ReadCase {
  const char* name;
  std::vector<std::string> subkeys;
  long lastOwner;  // -1: no value
  std::vector<DWORD> owners;
  DWORD chosen;  // 0: none
};

class ReadOwnersTest : public OwnersTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadOwnersTest, TakesOnlyKeysNamedByAnOwnerNumber) {
  const ReadCase& c = GetParam();
  for (const std::string& sub : c.subkeys) MakeKey(sub);
  // With -1 the value stays unwritten, so ReadOwners has to choose without it.
  if (c.lastOwner >= 0) RegWriteDwordAt(HKEY_CURRENT_USER, OwnersKeyPath(), "", "LastOwner", c.lastOwner);
  BCOwner* chosen = ReadOwners(OwnersKeyPath());
  EXPECT_EQ(OwnerNumbers(), c.owners);
  // A null answer is compared as 0. That cannot hide a real owner, because the "NoNumbers" case
  // shows that a key named 0 is not taken.
  EXPECT_EQ(chosen ? chosen->m_number : 0u, c.chosen);
  for (int i = 0; i < g_Owners.GetCount(); ++i) {
    auto* owner = static_cast<BCOwner*>(g_Owners.GetAt(i));
    EXPECT_EQ(std::string(owner->m_alias), std::to_string(owner->m_number)) << "a key without Name shows its number";
  }
}

// The accepted range is 1 to 2147483646: "NoNumbers" holds 0, 00, signs, trailing letters and
// 2147483647, all refused, while "TopNumber" takes 2147483646. A LastOwner of 200 picks 200 from
// {100, 200}; 999 matches nobody, so the first owner, 100, is chosen.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadOwnersTest,
    ::testing::Values(ReadCase{"OneOwnerAndALastOwnerKey", {"4242", "LastOwner"}, -1, {4242}, 4242},
                      ReadCase{"NoNumbers", {"0", "abc", "2147483647", "-5", "+7", "12x", "00"}, -1, {}, 0},
                      ReadCase{"TopNumber", {"2147483646", "1"}, -1, {1, 2147483646}, 1},
                      ReadCase{"LastOwnerChosen", {"100", "200"}, 200, {100, 200}, 200},
                      ReadCase{"LastOwnerGoneTakesFirst", {"100", "200"}, 999, {100, 200}, 100},
                      ReadCase{"NoKeyAtAll", {}, -1, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OwnersTest, NamedOwnerShowsItsName) {
  MakeKey("77");
  // The name has to be stored before ReadOwners runs, since the alias is filled in while the keys
  // are read.
  RegWriteStringAt(HKEY_CURRENT_USER, OwnersKeyPath(), "\\77", "Name", "Ann");
  ASSERT_NE(ReadOwners(OwnersKeyPath()), nullptr);
  EXPECT_STREQ(static_cast<BCOwner*>(g_Owners.GetAt(0))->m_alias, "Ann");
}

// Goes through the two stages of an unfinished registration: an owner without a number, then one
// with a number whose state is still 0. Codes 11 to 24 are the same range that SavePartTest
// expects to work for a registered owner.
TEST_F(OwnersTest, NoPartIsSavedDuringARegistration) {
  auto* fresh = new BCOwner;  // no number yet
  g_CurrentOwner = fresh;
  for (int code = 11; code <= 24; ++code) EXPECT_EQ(SaveOwnerPart(code), 0) << code;
  fresh->m_number = 5000;
  // Points the key path at this owner, so that a part saved by mistake would land where HasValue
  // looks below.
  SetOwnerKeyPath(5000);
  for (int code = 11; code <= 24; ++code) EXPECT_EQ(SaveOwnerPart(code), 0) << "state 0, code " << code;
  EXPECT_FALSE(HasValue("Prefs", "State Flags"));
  // The global is cleared before the delete so that the fixture's teardown does not meet a
  // dangling owner.
  g_CurrentOwner = nullptr;
  delete fresh;
}

struct PartCase {
  int code;
  int saves;  // 1: answers nonzero for a registered owner
};

class SavePartTest : public OwnersTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(SavePartTest, RegisteredOwnerSavesEachPart) {
  MakeOwner(6001);
  // Both sides are reduced to true or false, because any nonzero answer counts as saved.
  EXPECT_EQ(SaveOwnerPart(GetParam().code) != 0, GetParam().saves == 1) << GetParam().code;
}

// Codes 15 and 17 answer 0 even for a registered owner; the other twelve answer nonzero.
INSTANTIATE_TEST_SUITE_P(Codes, SavePartTest,
                         ::testing::Values(PartCase{11, 1}, PartCase{12, 1}, PartCase{13, 1}, PartCase{14, 1},
                                           PartCase{15, 0}, PartCase{16, 1}, PartCase{17, 0}, PartCase{18, 1},
                                           PartCase{19, 1}, PartCase{20, 1}, PartCase{21, 1}, PartCase{22, 1},
                                           PartCase{23, 1}, PartCase{24, 1}),
                         [](const auto& info) { return "Code" + std::to_string(info.param.code); });

TEST_F(OwnersTest, NamePartWritesNameAndNotDuringTheWizard) {
  BCOwner* owner = MakeOwner(6002);
  owner->SetNick("Zed");
  EXPECT_NE(SaveOwnerPart(PART_NAME), 0);
  char name[64] = "";
  RegReadStringAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "", "Name", name, sizeof name);
  EXPECT_STREQ(name, "Zed");
  CWnd wizard;
  // The window's presence in the owner's list under WK_REGISTRATION is what turns the second save
  // down; nothing else about the owner but his nick has changed.
  owner->m_windows.Add(&wizard, WK_REGISTRATION, KEY_NONE, 0);
  owner->SetNick("Other");
  EXPECT_EQ(SaveOwnerPart(PART_NAME), 0);
  // The list holds a pointer to a window on this test's stack, while the owner outlives the test
  // body, so the entry must go before the window does.
  owner->m_windows.Clear();
}

namespace {
// Holds contact number, x and y for each call of the fake, in call order. It lives at namespace
// scope because the fake captures nothing and could not reach a fixture member.
std::vector<std::array<int, 3>> g_opened;
}

// The restore opens each saved window through the floating windows' table;
// the fake records where and opens none, so that the saved list is all there
// is.
class FloatingTest : public OwnersTest {
 protected:
  void SetUp() override {
    OwnersTest::SetUp();
    g_opened.clear();
    // Starts from the current table, so the entries other than OpenFloatingWindow keep their
    // behaviour.
    BCFloatingOps windows = FloatingOps();
    windows.OpenFloatingWindow = [](BCContact* user, int, int x, int y, CWnd*) {
      g_opened.push_back({static_cast<int>(user->m_number), x, y});
      return static_cast<CWnd*>(nullptr);
    };
    m_previous = InstallFloatingOps(windows);
  }
  void TearDown() override {
    // The list holds plain pointers into m_windows, so it is emptied before the windows are
    // destroyed. The previous table goes back before the base teardown runs.
    g_FloatingWindows.Clear();
    m_windows.clear();
    InstallFloatingOps(m_previous);
    OwnersTest::TearDown();
  }
  // A listed contact's floating window at that place.
  void Float(DWORD uin, int left, int top) {
    if (!FindListedContact(uin)) AddListed(uin);
    auto window = std::make_unique<CWnd>();
    // The size of 40 by 20 matters to the tests: the window's centre is at left + 20, top + 10.
    ASSERT_TRUE(window->CreateEx(0, nullptr, nullptr, WS_POPUP, left, top, 40, 20, nullptr, nullptr));
    g_FloatingWindows.Add(window.get(), static_cast<int>(uin), 1, 0);
    // Moving the unique_ptr does not move the window itself, so the pointer just given to
    // g_FloatingWindows stays valid until m_windows is cleared.
    m_windows.push_back(std::move(window));
  }
  // The windows are gone (the next run) and the saved list is read again.
  void Restore() {
    g_FloatingWindows.Clear();
    m_windows.clear();
    RestoreFloatingWindows();
  }
  BCFloatingOps m_previous;
  std::vector<std::unique_ptr<CWnd>> m_windows;
};

TEST_F(FloatingTest, KeepsAtMostAHundredWindows) {
  MakeOwner(6100);
  // A restore has to come first: without one, SaveFloatingWindows leaves the stored list as it was
  // and nothing of this test would be written.
  RestoreFloatingWindows();
  for (int i = 0; i < 150; ++i) Float(7000 + i, 10 * i, 5);
  SaveFloatingWindows();
  BYTE bytes[1000];
  DWORD size = sizeof bytes;
  ASSERT_TRUE(RegReadBinaryAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Dropped Users", bytes, &size));
  // A four-byte count is followed by eight bytes per window, so 100 windows take 804 bytes and fit
  // the 1000-byte buffer. All 150 would have needed 1204.
  EXPECT_EQ(size, 4u + 8u * 100u);
  EXPECT_EQ(bytes[0], 100);
  Restore();
  ASSERT_EQ(g_opened.size(), 100u);
  // The saved place is the centre, not the corner: the first window has left 0 and top 5, which
  // gives 0 + 20 = 20 and 5 + 10 = 15.
  EXPECT_EQ(g_opened[0], (std::array<int, 3>{7000, 20, 15}));
}

TEST_F(FloatingTest, WindowLeftOfTheScreenReopensAtZero) {
  MakeOwner(6101);
  RestoreFloatingWindows();
  Float(7001, -60, 30);  // centre at x = -40
  SaveFloatingWindows();
  g_opened.clear();
  Restore();
  ASSERT_EQ(g_opened.size(), 1u);
  // The centre's x of -60 + 20 = -40 is raised to 0, while y keeps its 30 + 10 = 40.
  EXPECT_EQ(g_opened[0][1], 0);
  EXPECT_EQ(g_opened[0][2], 40);
}

TEST_F(FloatingTest, ListIsKeptWhenTheWindowsWereNotRestored) {
  MakeOwner(6102);
  RestoreFloatingWindows();
  Float(7002, 100, 100);
  SaveFloatingWindows();
  g_FloatingWindows.Clear();
  ResetFloatingWindowsRestored();  // a run in which the owner never got his windows back
  // No window is open now, so a save that went through would store an empty list. Finding one
  // window in the restore below shows that the earlier list survived.
  SaveFloatingWindows();
  g_opened.clear();
  Restore();
  EXPECT_EQ(g_opened.size(), 1u);
}

TEST_F(FloatingTest, RecordCutShortEndsTheRestore) {
  MakeOwner(6103);
  AddListed(10000);
  // The count claims 3 records but the bytes hold one: 0x2710 is contact 10000, followed by x = 5
  // and y = 6 in two bytes each. The restore must open that one and stop at the end of the data.
  BYTE bytes[12] = {3, 0, 0, 0, 0x10, 0x27, 0, 0, 5, 0, 6, 0};
  RegWriteBinaryAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Dropped Users", bytes, sizeof bytes);
  RestoreFloatingWindows();
  EXPECT_EQ(g_opened.size(), 1u);
}

TEST_F(OwnersTest, RemovingTheCurrentOwnerDeletesEveryFileAndLogsInTheNext) {
  BCOwner* first = MakeOwner(8001);
  (void)first;
  // The owner made last becomes the current one, so 8002 is the one removed while in use and 8001
  // is left to take over.
  MakeOwner(8002);
  AddListed(9001);
  g_MessageStore.Save(1, 9001, g_CurrentOwner);  // something in a store
  std::string uinDir = Home() + "/uin";
  std::filesystem::create_directories(uinDir);
  // The folder must be known before PART_NAME is saved, because that save writes 8002.uin into it.
  RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "UIN Dir", uinDir.c_str());
  ASSERT_NE(SaveOwnerPart(PART_NAME), 0);
  // The files are proved to exist first; otherwise finding them gone after the removal would show
  // nothing.
  ASSERT_TRUE(std::filesystem::exists(uinDir + "/8002.uin"));
  std::string db = platform::HostPath(g_DatabaseFolder);
  ASSERT_TRUE(std::filesystem::exists(db + "/8002.dat"));
  RemoveOwner(8002);
  // Matches by the start of the name, so files of 8002 with other endings than .dat are caught
  // too.
  for (const auto& entry : std::filesystem::directory_iterator(db))
    EXPECT_EQ(entry.path().filename().string().rfind("8002", 0), std::string::npos) << entry.path();
  EXPECT_FALSE(std::filesystem::exists(uinDir + "/8002.uin"));
  ASSERT_NE(g_CurrentOwner, nullptr);
  EXPECT_EQ(g_CurrentOwner->m_number, 8001u);
  EXPECT_EQ(FindOwner(8002), nullptr);
}

TEST_F(OwnersTest, RemovingTheOnlyOwnerStartsARegistration) {
  MakeOwner(8101);
  RemoveOwner(8101);
  EXPECT_EQ(s_wizardOpened, 1);
  ASSERT_NE(g_CurrentOwner, nullptr);
  // The new current owner has no number yet and is not in g_Owners, whose count is 0.
  EXPECT_EQ(g_CurrentOwner->m_number, 0u);
  EXPECT_EQ(g_Owners.GetCount(), 0);
}

TEST_F(OwnersTest, RemovingAnotherOwnerKeepsTheCurrentOne) {
  MakeOwner(8201);
  MakeOwner(8202);
  RemoveOwner(8201);
  EXPECT_EQ(g_CurrentOwner->m_number, 8202u);
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(g_DatabaseFolder) + "/8201.dat"));
}

// When current is false a second owner is made after 8300, so the password is checked for an owner
// who is no longer the current one.
struct PasswordCase {
  const char* name;
  const char* stored;
  int level;
  bool current;
  const char* typed;
  int lenient;
  int answer;
};

class PasswordTest : public OwnersTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordTest, Answers) {
  const PasswordCase& c = GetParam();
  MakeOwner(8300, c.stored, c.level);
  if (!c.current) MakeOwner(8301, "other", 10);
  EXPECT_EQ(CheckOwnerPassword(8300, c.typed, c.lenient), c.answer);
}

// Leniency depends on the level: at 20 a lenient check accepts "anything", at 30 it still refuses
// a wrong password. In a strict check an empty stored password answers 0 even when the typed one
// is empty too, for the current owner and for another.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordTest,
    ::testing::Values(PasswordCase{"CurrentRight", "pw", 10, true, "pw", 0, 1},
                      PasswordCase{"CurrentWrong", "pw", 10, true, "px", 0, 0},
                      PasswordCase{"CurrentEmptyStored", "", 10, true, "", 0, 0},
                      PasswordCase{"OtherRight", "pw", 30, false, "pw", 0, 1},
                      PasswordCase{"OtherWrong", "pw", 30, false, "px", 1, 0},
                      PasswordCase{"OtherLenientLowLevel", "pw", 20, false, "anything", 1, 1},
                      PasswordCase{"OtherEmptyStoredStrict", "", 10, false, "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OwnersTest, CheckingAnotherOwnerLeavesTheCurrentStores) {
  MakeOwner(8400, "a");
  MakeOwner(8401, "b");
  // Kept as a string of its own, so the later comparison is between texts and not between two
  // pointers.
  std::string before = g_MessageStore.GetDataPath();
  EXPECT_EQ(CheckOwnerPassword(8400, "a", 0), 1);
  EXPECT_EQ(std::string(g_MessageStore.GetDataPath()), before);
}

// Whether a kind is accepted depends on both arguments: 1 passes with 4 but not with 3, while 2
// passes with 3.
TEST_F(OwnersTest, KindsThatTakeAnAction) {
  EXPECT_TRUE(IsKindAccepted(7, 4));
  EXPECT_TRUE(IsKindAccepted(1, 4));
  EXPECT_FALSE(IsKindAccepted(1, 3));
  EXPECT_TRUE(IsKindAccepted(2, 3));
  EXPECT_FALSE(IsKindAccepted(5, 4));
}

TEST_F(OwnersTest, NoOwnerRegisteredAndStartupSound) {
  EXPECT_EQ(NoOwnerRegistered(), 1);
  EXPECT_NE(LastOwnerStartupSound(), 0);
  MakeOwner(8500);
  // Records who the last owner was, so that LastOwnerStartupSound has an owner whose Prefs it can
  // look up.
  WriteLastOwner();
  EXPECT_EQ(NoOwnerRegistered(), 0);
  RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "All Options", 4);
  EXPECT_NE(LastOwnerStartupSound(), 0);
  // Only the registry changes between the two checks, so the different answer shows that the
  // option is read from there on each call.
  RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "All Options", 2);
  EXPECT_EQ(LastOwnerStartupSound(), 0);
}
