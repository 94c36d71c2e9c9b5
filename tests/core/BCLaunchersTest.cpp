// The launchers with recording makers: which window each makes, with what,
// where it is registered and how it is shown; the preference flags of the
// one-shot notes; the notes a fetch gives instead; a maker that is not
// installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCLaunchers.h"
#include "core/BCLoginFlow.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCWindowRegistry.h"
#include "platform/afx/AfxWnd.h"
#include "support/PrivateHome.h"
#include "support/ScopedOps.h"

namespace {

// One made window: what made it and with which numbers.
struct Made {
  std::string maker;
  std::vector<int> args;
  bool operator==(const Made&) const = default;
};

std::vector<Made> g_made;
std::vector<UINT> g_created;  // the templates CreateModeless was asked for
BOOL g_createAnswer = TRUE;
CWnd g_window;                // handed out by every maker; never created
std::string g_text;           // the text of the last text dialog

CWnd* Record(const char* maker, std::vector<int> args) {
  g_made.push_back({maker, std::move(args)});
  return &g_window;
}

int Uin(BCContact* c) { return c ? static_cast<int>(c->m_number) : -1; }

BCWindowMakers RecordingMakers() {
  BCWindowMakers m;
  m.CreateModeless = [](CWnd*, UINT id) {
    g_created.push_back(id);
    return g_createAnswer;
  };
  m.MakeAboutDialog = [] { return Record("about", {}); };
  m.MakeTipsDialog = [] { return Record("tips", {}); };
  m.MakeOneShotNote = [](BCContact* c, int notice, int caption, int text, int picture) {
    return Record("note", {Uin(c), notice, caption, text, picture});
  };
  m.MakeTextDialog = [](BCContact* c, int limit, int caption, int label, const char* text, int picture) {
    g_text = text ? text : "(null)";
    return Record("text", {Uin(c), limit, caption, label, picture});
  };
  m.MakeFetchUserDialog = [](BCContact* c, int kind) { return Record("fetch", {Uin(c), kind}); };
  m.MakeMenuConfigDialog = [](BCOwner* o, int picture) {
    return Record("menu config", {static_cast<int>(o->m_number), picture});
  };
  m.MakeModeChoiceDialog = [](BCOwner* o) { return Record("mode choice", {static_cast<int>(o->m_number)}); };
  return m;
}

class LaunchersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_made.clear();
    g_created.clear();
    g_createAnswer = TRUE;
    g_CurrentOwner = &m_owner;
    g_ReconnectAttempt = 0;
  }
  void TearDown() override {
    g_CurrentOwner = nullptr;
    g_ReconnectAttempt = 0;
  }
  BCOwner m_owner{1001};
  ScopedOps<BCWindowMakers, InstallWindowMakers> m_makers{RecordingMakers()};
};

}  // namespace

TEST_F(LaunchersTest, EachLauncherMakesItsWindowInItsRegistryFromItsTemplate) {
  struct Row {
    const char* name;
    int (*launch)();
    Made made;
    int kind;
    UINT templateId;
  };
  const Row rows[] = {
      {"about", [] { return OpenAbout(); }, {"about", {}}, WK_ABOUT, 100},
      {"tips", [] { return OpenTipOfTheDay(); }, {"tips", {}}, WK_TIP, 1545},
      {"menu-button choice forced", [] { return OpenMenuButtonChoice(1); }, {"menu config", {1001, 26}},
       WK_MOUSE_CHOICE, 1641},
      {"work mode", [] { return OpenWorkModeChoice(); }, {"mode choice", {1001}}, WK_WORK_MODE, 1644},
      {"invisible-mode note", [] { return ShowInvisibleModeNote(); }, {"note", {1001, 2041, 61483, 61484, 61}},
       WK_INVISIBLE_NOTE, 1562},
  };
  for (const Row& row : rows) {
    g_made.clear();
    g_created.clear();
    EXPECT_EQ(row.launch(), 1) << row.name;
    EXPECT_EQ(g_made, std::vector<Made>{row.made}) << row.name;
    EXPECT_EQ(g_created, std::vector<UINT>{row.templateId}) << row.name;
    int at = m_owner.m_windows.IndexOfKind(row.kind);
    ASSERT_GE(at, 0) << row.name;
    EXPECT_EQ(m_owner.m_windows.GetEntry(at)->m_key, KEY_NONE) << row.name;
    EXPECT_EQ(m_owner.m_windows.GetEntry(at)->m_window, &g_window) << row.name;
    // A second launch finds it: nothing is made.
    EXPECT_EQ(row.launch(), 1) << row.name;
    EXPECT_EQ(g_made.size(), 1u) << row.name;
  }
}

TEST_F(LaunchersTest, OneShotNotesOpenOnlyWhileTheirFlagIsSet) {
  struct Row {
    int kind;
    int warning;  // -1: none
    std::vector<int> numbers;  // caption, text, picture
  };
  const Row rows[] = {
      {WK_INVISIBLE_NOTE, -1, {61483, 61484, 61}},
      {WK_ALREADY_RUNNING_NOTE, WARN_RUN_TWICE, {61531, 61532, 26}},
      {WK_CONNECTION_LOST_NOTE, WARN_LAST_STATUS, {61533, 61534, 26}},
      {WK_DIAL_USER_NOTE, WARN_DIAL, {61697, 61694, 26}},
      {WK_INVISIBLE_TO_USER_NOTE, WARN_INVISIBLE_PU, {61757, 61760, 61}},
      {WK_VISIBLE_TO_USER_NOTE, WARN_VISIBLE, {61758, 61761, 61}},
      {WK_BOOKMARKS_NOTE, WARN_BOOKMARK, {61762, 61763, 73}},
      {WK_RANDOM_USER_NOTE, WARN_RANDOM, {61759, 61811, 78}},
      {WK_ADD_BOOKMARK_NOTE, WARN_ADD_TO_BOOKMARK, {61784, 61785, 26}},
      {WK_ADD_REMINDER_NOTE, WARN_ADD_TO_REMINDER, {61787, 61786, 26}},
  };
  for (const Row& row : rows) {
    m_owner.m_windows.Clear();
    g_made.clear();
    if (row.warning >= 0) {
      m_owner.m_warnings[row.warning] = 0;
      EXPECT_EQ(ShowOneShotNote(row.kind), 0) << row.kind;
      EXPECT_TRUE(g_made.empty()) << row.kind << " opens only with its flag";
      m_owner.m_warnings[row.warning] = 1;
    }
    EXPECT_EQ(ShowOneShotNote(row.kind), 1) << row.kind;
    std::vector<int> args{1001, row.kind};
    args.insert(args.end(), row.numbers.begin(), row.numbers.end());
    EXPECT_EQ(g_made, (std::vector<Made>{{"note", args}})) << row.kind;
    EXPECT_TRUE(m_owner.m_windows.HasKind(row.kind)) << row.kind;
  }
  m_owner.m_warnings[WARN_RUN_TWICE] = 0;
  m_owner.m_windows.Clear();
  EXPECT_EQ(ShowAlreadyRunningNote(), 0);
  m_owner.m_warnings[WARN_RUN_TWICE] = 1;
  EXPECT_EQ(ShowAlreadyRunningNote(), 1);
}

TEST_F(LaunchersTest, TheMenuButtonChoiceOpensOnlyWithItsFlagOrWhenForced) {
  m_owner.m_warnings[WARN_LEFT_BUTTON] = 0;
  EXPECT_EQ(OpenMenuButtonChoice(0), 0);
  EXPECT_TRUE(g_made.empty());
  m_owner.m_warnings[WARN_LEFT_BUTTON] = 1;
  EXPECT_EQ(OpenMenuButtonChoice(0), 1);
  EXPECT_EQ(g_made.size(), 1u);
}

TEST_F(LaunchersTest, TheConnectionLostNoteClosesWithZeroAndSkipsTheFirstReconnectAttempt) {
  m_owner.m_warnings[WARN_LAST_STATUS] = 1;
  g_ReconnectAttempt = 1;
  EXPECT_EQ(ShowConnectionLostNote(1), 0);
  EXPECT_TRUE(g_made.empty()) << "not while the first reconnect attempt runs";
  g_ReconnectAttempt = 2;
  EXPECT_EQ(ShowConnectionLostNote(1), 1);
  EXPECT_TRUE(m_owner.m_windows.HasKind(WK_CONNECTION_LOST_NOTE));
  EXPECT_EQ(ShowConnectionLostNote(0), 0);
  EXPECT_FALSE(m_owner.m_windows.HasKind(WK_CONNECTION_LOST_NOTE));
  EXPECT_EQ(g_made.size(), 1u);
}

TEST_F(LaunchersTest, AFetchGivesAnOlderOrStandardModeUserANoteInsteadThatIsNotRegistered) {
  struct Row {
    const char* name;
    WORD version;
    BYTE connection;
    Made made;
  };
  const Row rows[] = {
      {"protocol 1", 1, 4, {"text", {-1, 0, 61416, 61418, -1}}},  // no context record: it closes by itself
      {"standard mode", 7, 6, {"text", {-1, 0, 61416, 61418, -1}}},
      {"protocol 2", 2, 4, {"fetch", {2001, 1002}}},
      {"protocol 7", 7, 4, {"fetch", {2001, 1002}}},
  };
  for (const Row& row : rows) {
    BCContact user(KIND_LISTED_ONLINE, 2001, nullptr);
    user.m_protocolVersion = row.version;
    user.m_connection = row.connection;
    g_made.clear();
    g_created.clear();
    EXPECT_EQ(OpenFetchWindow(WK_FETCH_NA, &user), 1) << row.name;
    EXPECT_EQ(g_made, std::vector<Made>{row.made}) << row.name;
    bool fetch = row.made.maker == "fetch";
    EXPECT_EQ(g_created, std::vector<UINT>{fetch ? 164u : 181u}) << row.name;
    EXPECT_EQ(user.m_windows.GetCount(), fetch ? 1 : 0) << row.name;
    EXPECT_EQ(user.m_windows.HasKind(WK_FETCH_NA), fetch) << row.name;
  }
}

TEST_F(LaunchersTest, TheDetailsFetchIsKeyedByTheUsersNumber) {
  BCContact user(KIND_LISTED_ONLINE, 2001, nullptr);
  EXPECT_EQ(OpenFetchUserDialog(&user), 1);
  EXPECT_EQ(g_made, (std::vector<Made>{{"fetch", {2001, WK_USER_INFO_FETCH}}}));
  ASSERT_EQ(user.m_windows.GetCount(), 1);
  EXPECT_EQ(user.m_windows.GetEntry(0)->m_kind, WK_USER_INFO_FETCH);
  EXPECT_EQ(user.m_windows.GetEntry(0)->m_key, 2001);
  EXPECT_EQ(OpenFetchUserDialog(&user), 1);
  EXPECT_EQ(g_made.size(), 1u);
}

TEST_F(LaunchersTest, WithoutAMakerTheLauncherSaysNotOpenedAndAnswersZero) {
  ScopedOps<BCWindowMakers, InstallWindowMakers> none{BCWindowMakers{}};
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenTipOfTheDay(), 0);
  EXPECT_EQ(ShowInvisibleModeNote(), 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "zel: tip of the day not opened\nzel: invisible-mode note not opened\n");
  EXPECT_EQ(m_owner.m_windows.GetCount(), 0);
}

TEST_F(LaunchersTest, AWindowThatCannotBeMadeLeavesNoEntry) {
  g_createAnswer = FALSE;
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenAbout(), 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "zel: about box not opened: window 100 not made\n");
  EXPECT_EQ(m_owner.m_windows.GetCount(), 0);
}

TEST_F(LaunchersTest, WithoutAnOwnerNothingOpens) {
  g_CurrentOwner = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenAbout(), 0);
  EXPECT_EQ(ShowConnectionLostNote(1), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(g_made.empty());
}
