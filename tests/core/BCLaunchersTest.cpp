// The launchers with recording makers: which window each makes, with what,
// where it is registered and how it is shown; the preference flags of the
// one-shot notes; the notes a fetch gives instead; a maker that is not
// installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCOwners.h"
#include "core/BCRequests.h"
#include "core/BCServerConfig.h"
#include "core/BCLoginFlow.h"
#include "core/seams/BCAccountLaunchers.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "core/seams/BCIntegrationLaunchers.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCPeerSeam.h"
#include "core/seams/BCPhoneBookLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListOfData.h"
#include "data/BCExternalApp.h"
#include "data/BCNumberedRecords.h"
#include "data/BCPacket.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/afx/AfxWnd.h"
#include "platform/gdi/WinGdi.h"
#include "platform/wm/WinPaint.h"
#include "support/PrivateHome.h"
#include "support/CoreTables.h"
#include "support/ScopedOps.h"

namespace {

// One made window: what made it and with which numbers.
struct Made {
  // The tests' own label for a maker, compared as exact text. Renaming one in RecordingMakers()
  // means renaming it in the expected rows too, because nothing else ties the two together.
  std::string maker;
  std::vector<int> args;
  // Compares the label and the whole argument list in order, so a row passes only if the launcher
  // handed over exactly these numbers. It also lets EXPECT_EQ compare whole vectors of Made, which
  // proves that nothing else was made in between.
  bool operator==(const Made&) const = default;
};

// The log of makers in call order. It is a global because the recording lambdas capture nothing
// and can reach no fixture member. SetUp() clears it, and a test that loops over rows must clear
// it again per row, since the rows compare the whole vector.
std::vector<Made> g_made;
// RunModal adds its template here as well, so a modal window shows up in the same sequence as the
// modeless ones. An application request followed by its modal note, for example, gives {173,
// 1562}.
std::vector<UINT> g_created;  // the templates CreateModeless was asked for
// Set to FALSE, it makes CreateModeless fail after the maker has already run. Such a launch
// therefore still leaves an entry in g_made, and only the registry shows that nothing opened.
BOOL g_createAnswer = TRUE;
// Because every window has this one address, comparing a registry entry's m_window with it proves
// that the made window was registered, but cannot tell two windows apart. Tests that need to know
// whether a second one was made count g_made instead.
CWnd g_window;                // handed out by every maker; never created
// Not cleared by SetUp(), so a test has to launch something before it reads this. The recorders
// write "(null)" for a null pointer, which keeps a null text distinguishable from an empty one.
std::string g_text;           // the text of the last text dialog
std::vector<std::string> g_files;  // the list the last file-list window got
// The user and queued event of the launchers' rows (the fixture's), so that
// a row is a plain function.
BCContact* g_user = nullptr;
// These point to objects that belong to the running test, so a test whose rows use them must
// assign them before it starts its loop.
BCEventRecord* g_event = nullptr;

// Answers a window that is not null, so the launcher carries on as after a successful make and
// goes on to create, show and register it.
CWnd* Record(const char* maker, std::vector<int> args) {
  g_made.push_back({maker, std::move(args)});
  return &g_window;
}

// Null becomes -1 instead of being dereferenced. The older-version note relies on this: its
// expected numbers {-1, 0, 61416, 61418, -1} begin with the -1 that says the launcher passed no
// contact.
int Uin(BCContact* c) { return c ? static_cast<int>(c->m_number) : -1; }

// Starts from the table without makers, so a maker that is not replaced below counts as not
// installed. The recorders keep the order of the maker's parameters; pointers are reduced to a
// number or a 0/1 flag, go to g_text or g_files, or are left out when no test looks at them.
CoreTables RecordingMakers() {
  CoreTables m = CoreTables::NoMakers();
  // Logs the template before it answers, so a failed creation is recorded too.
  m.uiDialogs.CreateModeless = [](CWnd*, UINT id) {
    g_created.push_back(id);
    return g_createAnswer;
  };
  m.uiDialogs.MakeAboutDialog = [] { return Record("about", {}); };
  m.uiDialogs.MakeTipsDialog = [] { return Record("tips", {}); };
  // The first number is that of the contact the note is made for. For the notes of the owner this
  // is the owner's own number, so the invisible-mode note is recorded as {1001, 2041, 61483,
  // 61484, 61}.
  m.uiDialogs.MakeOneShotNote = [](BCContact* c, int notice, int caption, int text, int picture) {
    return Record("note", {Uin(c), notice, caption, text, picture});
  };
  m.uiDialogs.MakeTextDialog = [](BCContact* c, int limit, int caption, int label, const char* text, int picture) {
    g_text = text ? text : "(null)";
    return Record("text", {Uin(c), limit, caption, label, picture});
  };
  m.uiDialogs.MakeFetchUserDialog = [](BCContact* c, int kind) { return Record("fetch", {Uin(c), kind}); };
  m.uiDialogs.MakeMenuConfigDialog = [](BCOwner* o, int picture) {
    return Record("menu config", {static_cast<int>(o->m_number), picture});
  };
  m.uiDialogs.MakeModeChoiceDialog = [](BCOwner* o) { return Record("mode choice", {static_cast<int>(o->m_number)}); };
  // The answer differs from the 0 and 1 that launchers otherwise return, so a test can see that a
  // modal launcher hands back the window's own answer and not just a success flag.
  m.uiDialogs.RunModal = [](CWnd*, UINT id) {
    g_created.push_back(id);
    return 22;
  };
  m.messaging.MakeSendMessageDialog = [](BCContact* c, BCEventRecord*) { return Record("message", {Uin(c)}); };
  m.messaging.MakeSendChatDialog = [](BCContact* c, const char* text) {
    g_text = text ? text : "(null)";
    return Record("chat", {Uin(c)});
  };
  // The drop handle is reduced to whether there is one. The sends in these tests pass none, so
  // their expected numbers are {2001, 0}; the text is how a queued request is recognised.
  m.messaging.MakeSendFileDialog = [](BCContact* c, HDROP files, const char* text, BCFileList*) {
    g_text = text ? text : "(null)";
    return Record("file", {Uin(c), files ? 1 : 0});
  };
  m.messaging.MakeSendUrlDialog = [](BCContact* c, const char* url) {
    g_text = url ? url : "(null)";
    return Record("url", {Uin(c)});
  };
  // The kind is the one number recorded beside the contact, since it is chosen at run time: the
  // test compares it with the kind under which the launcher registered the window.
  m.messaging.MakeSendExternalAppDialog = [](BCContact* c, BCEventRecord*, BCExternalApp*, int kind) {
    return Record("external", {Uin(c), kind});
  };
  m.messaging.MakeHistoryDialog = [](int flag, BCContact* c, int selection, int tab) {
    return Record("history", {flag, Uin(c), selection, tab});
  };
  m.messaging.MakeReminderEventDialog = [](BCContact* c, BCEventRecord*) { return Record("reminder", {Uin(c)}); };
  m.phoneBook.MakeDialingDialog = [](BCContact* c, BCEventRecord*) { return Record("dialing", {Uin(c)}); };
  m.messaging.MakeContactNoticeDialog = [](BCContact* c, int code, HWND) { return Record("notice", {Uin(c), code}); };
  m.messaging.MakeAnnouncementsDialog = [](int value) { return Record("announcements", {value}); };
  m.directory.MakeSearchWizard = [](int force) { return Record("search wizard", {force}); };
  m.directory.MakeDirectorySearchDialog = [] { return Record("directory search", {}); };
  m.messaging.MakeStatusMessageDialog = [](int kind) { return Record("status message", {kind}); };
  m.messaging.MakeFreeChatDialog = [] { return Record("free chat", {}); };
  m.account.MakePrefsDialog = [](int page) { return Record("preferences", {page}); };
  m.account.MakeRegistrationWizard = [](BCOwner* o, int mode) {
    return Record("registration", {static_cast<int>(o->m_number), mode});
  };
  // Joins the texts in a fixed order of its own: host, path, description, site, current version,
  // new version. This is not the order in which they stand in the packet, so a launcher that mixes
  // up two fields changes the string.
  m.integration.MakePatchDownloadDialog = [](const BCUpdateOffer& offer) {
    g_text = std::string(offer.host) + "|" + offer.path + "|" + offer.description + "|" + offer.site + "|" +
             offer.version + "|" + offer.newVersion;
    return Record("update", {offer.size, offer.mandatory});
  };
  m.messaging.MakeQuotedReplyDialog = [](const char* text) {
    g_text = text ? text : "(null)";
    return Record("quoted reply", {});
  };
  m.messaging.MakeSendContactsDialog = [](BCContact* c, BCEventRecord*) { return Record("contacts", {Uin(c)}); };
  m.messaging.MakeSendPhoneDialog = [](BCContact* c) { return Record("phone", {Uin(c)}); };
  m.account.MakeUserInfoDialog = [](BCContact* c, int fetch) { return Record("details", {Uin(c), fetch}); };
  m.phoneBook.MakePhoneDetailsDialog = [](BCContact* c, HWND) { return Record("phone details", {Uin(c)}); };
  m.account.MakeUserSoundDialog = [](BCContact* c) { return Record("sounds", {Uin(c)}); };
  m.messaging.MakeConfirmRemoveDialog = [](BCContact* c, int caption, int text, int box, int kind, int value) {
    return Record("confirm", {Uin(c), caption, text, box, kind, value});
  };
  m.directory.MakeNotifyWizard = [](int mode) { return Record("notify wizard", {mode}); };
  m.integration.MakeSendPagerAddressDialog = [] { return Record("pager address", {}); };
  m.account.MakeUnregisterWizard = [](DWORD uin) { return Record("unregister", {static_cast<int>(uin)}); };
  m.directory.MakeSecurityDialog = [] { return Record("security", {}); };
  m.directory.MakeRandomChatDialog = [] { return Record("random chat", {}); };
  m.messaging.MakeSendUrlPrefilledDialog = [](const char* url, const char* description) {
    g_text = std::string(url ? url : "(null)") + "|" + (description ? description : "(null)");
    return Record("URL to several", {});
  };
  m.integration.MakeInviteByMailDialog = [](BCContact* c, const char* text) {
    g_text = text ? text : "(null)";
    return Record("invitation", {Uin(c)});
  };
  // The first name is read only when the count is above zero, because an empty list has no element
  // 0 to look at.
  m.directory.MakeOtherDirectoriesDialog = [](const char* const* names, int count) {
    g_text = count > 0 ? names[0] : "";
    return Record("other directories", {count});
  };
  m.uiDialogs.MakeMissingAppDialog = [](BCContact* c, BCExternalApp*, int kind) {
    return Record("missing app", {Uin(c), kind});
  };
  m.messaging.MakeChatInviteDialog = [](BCContact* c, int port, const char* room) {
    g_text = room ? room : "(null)";
    return Record("chat invitation", {Uin(c), port});
  };
  // Takes the list by value and moves it into g_files, so the test can look at what the window got
  // after the caller's own list has been changed or destroyed.
  m.messaging.MakeSendFileListDialog = [](BCContact* c, std::vector<std::string> files) {
    g_files = std::move(files);
    return Record("file list", {Uin(c)});
  };
  // The password goes into g_text so that a test can check that it reaches the window. The parent
  // is reduced to 1 or 0, for a handle or none.
  m.account.MakeMailCheckDialog = [](const char* server, const char* user, const char* password, int headers,
                                     HWND parent) {
    g_text = std::string(server ? server : "(null)") + "|" + (user ? user : "(null)") + "|" +
             (password ? password : "(null)");
    return Record("mail check", {headers, parent ? 1 : 0});
  };
  // Compares the address with that of g_Contacts and not the contents, so a launcher that passed a
  // copy of the contact list would be recorded with 0 and fail.
  m.phoneBook.MakeAddressBookWindow = [](BCPtrVector* contacts, int large) {
    return Record("address book", {contacts == &g_Contacts ? 1 : 0, large});
  };
  m.directory.MakeAddFindDialog = [] { return Record("add find", {}); };
  return m;
}

class LaunchersTest : public ::testing::Test {
 protected:
  // Googletest builds a new fixture for each test, but the globals of this file and of the core
  // live on, so they are put back here. The launchers look for the current owner's registry,
  // preferences and number through g_CurrentOwner, so it must point to this test's owner before
  // the first launch.
  void SetUp() override {
    g_made.clear();
    g_created.clear();
    g_createAnswer = TRUE;
    g_CurrentOwner = &m_owner;
    g_ReconnectAttempt = 0;
  }
  // g_CurrentOwner must not keep pointing to m_owner, which is destroyed with the fixture. The
  // connection state and the mandatory flag are reset because the registration and update tests
  // leave them set, for example at 3 and 1.
  void TearDown() override {
    g_CurrentOwner = nullptr;
    g_ReconnectAttempt = 0;
    g_ConnectState = 0;
    g_UpdateMandatory = 0;
  }
  // Owner 1001 and user 2001 have different numbers on purpose of the checks: the recorded number
  // alone tells whose record a launcher passed on.
  BCOwner m_owner{1001};
  BCContact m_user{KIND_LISTED_ONLINE, 2001, "Ann"};
  // Declared after the owner and the user, so it is destroyed before them: the recording makers
  // are gone before the records they were called with.
  ScopedCoreTables m_makers{RecordingMakers()};
};

}  // namespace

// Covers launchers that take no contact. Each must make one window from one template and enter it
// in the owner's registry without a key. The choice of menu button is called with 1 here, which
// opens it whatever its preference flag says.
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
    // The registry is not emptied between these rows, so the position of an entry depends on the
    // rows before it and has to be looked up by kind. The ASSERT on the next line ends the test
    // before a negative position could be used as an index.
    int at = m_owner.m_windows.IndexOfKind(row.kind);
    ASSERT_GE(at, 0) << row.name;
    EXPECT_EQ(m_owner.m_windows.GetEntry(at)->m_key, KEY_NONE) << row.name;
    EXPECT_EQ(m_owner.m_windows.GetEntry(at)->m_window, &g_window) << row.name;
    // A second launch finds it: nothing is made.
    EXPECT_EQ(row.launch(), 1) << row.name;
    EXPECT_EQ(g_made.size(), 1u) << row.name;
  }
}

// One table for the notes that share ShowOneShotNote(). With its flag at 0 a note answers 0 and
// makes nothing; with the flag at 1 it is made for the owner and registered under its kind.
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
    // Without this an entry of the same kind would be brought forward instead of made, and the
    // comparison with g_made would fail.
    m_owner.m_windows.Clear();
    g_made.clear();
    // The invisible-mode note has no flag and carries -1, which must not be used as an index into
    // m_warnings. That note is expected to open unconditionally.
    if (row.warning >= 0) {
      m_owner.m_warnings[row.warning] = 0;
      EXPECT_EQ(ShowOneShotNote(row.kind), 0) << row.kind;
      EXPECT_TRUE(g_made.empty()) << row.kind << " opens only with its flag";
      m_owner.m_warnings[row.warning] = 1;
    }
    EXPECT_EQ(ShowOneShotNote(row.kind), 1) << row.kind;
    // Puts the expected numbers together in the recorder's order: owner, kind, then caption, text
    // and picture. The dial note, for instance, becomes {1001, WK_DIAL_USER_NOTE, 61697, 61694,
    // 26}.
    std::vector<int> args{1001, row.kind};
    args.insert(args.end(), row.numbers.begin(), row.numbers.end());
    EXPECT_EQ(g_made, (std::vector<Made>{{"note", args}})) << row.kind;
    EXPECT_TRUE(m_owner.m_windows.HasKind(row.kind)) << row.kind;
  }
  // ShowAlreadyRunningNote() is a launcher of its own, so it is checked separately to obey the
  // same flag. The registry is emptied first, as the loop above has left notes in it.
  m_owner.m_warnings[WARN_RUN_TWICE] = 0;
  m_owner.m_windows.Clear();
  EXPECT_EQ(ShowAlreadyRunningNote(), 0);
  m_owner.m_warnings[WARN_RUN_TWICE] = 1;
  EXPECT_EQ(ShowAlreadyRunningNote(), 1);
}

// With the argument 0 the flag alone decides. The forced case, argument 1, is a row of the first
// test in this file.
TEST_F(LaunchersTest, TheMenuButtonChoiceOpensOnlyWithItsFlagOrWhenForced) {
  m_owner.m_warnings[WARN_LEFT_BUTTON] = 0;
  EXPECT_EQ(OpenMenuButtonChoice(0), 0);
  EXPECT_TRUE(g_made.empty());
  m_owner.m_warnings[WARN_LEFT_BUTTON] = 1;
  EXPECT_EQ(OpenMenuButtonChoice(0), 1);
  EXPECT_EQ(g_made.size(), 1u);
}

// The argument selects opening (1) or closing (0), and closing answers 0 although it succeeded.
// Attempt 1 suppresses the note even with its flag set, while attempt 2 lets it open. The final
// count of one shows that closing made no window.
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

// Two conditions lead to the note: protocol version 1, or connection value 6 whatever the version.
// Versions 2 and 7 with connection 4 get the real fetch window. The note still answers 1, so the
// return value does not tell the caller which of the two was opened.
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
    // A new contact per row gives each one an empty registry, so the counts below are 0 or 1 with
    // nothing carried over.
    BCContact user(KIND_LISTED_ONLINE, 2001, nullptr);
    user.m_protocolVersion = row.version;
    user.m_connection = row.connection;
    g_made.clear();
    g_created.clear();
    EXPECT_EQ(OpenFetchWindow(WK_FETCH_NA, &user), 1) << row.name;
    EXPECT_EQ(g_made, std::vector<Made>{row.made}) << row.name;
    bool fetch = row.made.maker == "fetch";
    // The template follows from the maker: 164 for the fetch window, 181 for the text note. Since
    // the note is not registered, a second request cannot find it and makes another.
    EXPECT_EQ(g_created, std::vector<UINT>{fetch ? 164u : 181u}) << row.name;
    EXPECT_EQ(user.m_windows.GetCount(), fetch ? 1 : 0) << row.name;
    EXPECT_EQ(user.m_windows.HasKind(WK_FETCH_NA), fetch) << row.name;
  }
}

// The kind alone is not enough to find this window again: its entry carries the user's number,
// 2001, as its key where most launchers tested here use KEY_NONE. The second launch has to look
// for the same key, or it would make a second window.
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
  // Installed over the fixture's recording table and destroyed at the end of the test body, before
  // the fixture's own members go.
  ScopedCoreTables none{CoreTables::NoMakers()};
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenTipOfTheDay(), 0);
  EXPECT_EQ(ShowInvisibleModeNote(), 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "zel: tip of the day not opened\nzel: invisible-mode note not opened\n");
  EXPECT_EQ(m_owner.m_windows.GetCount(), 0);
}

// The maker succeeds here and the creation from the template fails. The launcher must not leave an
// entry for a window that does not exist, and its message names the template, 100, to tell this
// case from a maker that is not installed.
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
  // The output is captured only to keep it out of the test log; what is said without an owner is
  // not checked here.
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenAbout(), 0);
  EXPECT_EQ(ShowConnectionLostNote(1), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(g_made.empty());
}


// The broad table of launchers: each row names the window expected, the registry it belongs to,
// its kind, key and template. The loop then launches every row twice, so that a launcher that
// forgets to register its window, or registers it under another key, makes a second one and fails.
TEST_F(LaunchersTest, EachRowOpensItsKindInItsRegistryAndASecondLaunchBringsItForward) {
  struct Row {
    const char* name;
    int (*launch)();
    Made made;
    // Chooses the contact's registry (true) or the owner's (false). The loop also checks that the
    // other registry stays empty.
    bool userRegistry;
    int kind;
    // Matters where two windows share a kind. The search wizard and the directory search are both
    // kind 2002; the first has no key and the second has 61217, so neither is mistaken for the
    // other.
    int key;
    UINT templateId;
  };
  // The search rows show how a choice is read: OpenUserSearch(10, 0) gives the wizard and
  // OpenUserSearch(20, 0) the directory search. In OpenSearchByChoice(20, 1) the second argument
  // wins over the 20 and opens the notify wizard, while OpenSearchByChoice(20, 0) falls back to
  // the directory search.
  const Row rows[] = {
      {"message", [] { return OpenMessageSend(g_user); }, {"message", {2001}}, true, 1, KEY_NONE, 143},
      {"chat request", [] { return OpenChatRequestSend(g_user, "talk?"); }, {"chat", {2001}}, true, 2, KEY_NONE, 150},
      {"file send", [] { return OpenFileSend(g_user, nullptr); }, {"file", {2001, 0}}, true, 3, KEY_NONE, 151},
      {"URL send", [] { return OpenUrlSend(g_user, "http://a.example/"); }, {"url", {2001}}, true, 4, KEY_NONE, 152},
      {"dialing", [] { return OpenDialingWindow(g_user, nullptr); }, {"dialing", {2001}}, true, 2037, KEY_NONE, 1616},
      {"reminder", [] { return OpenReminderEvent(g_user, nullptr); }, {"reminder", {2001}}, true, 2059, KEY_NONE,
       1622},
      {"announcements", [] { return OpenAnnouncements(); }, {"announcements", {0}}, false, 2025, KEY_NONE, 1640},
      {"announcements closing by themselves", [] { return OpenAnnouncements(1); }, {"announcements", {1}}, false,
       2025, KEY_NONE, 1640},
      {"away message", [] { return OpenStatusMessage(2019); }, {"status message", {2019}}, false, 2019, KEY_NONE,
       1546},
      {"occupied message", [] { return OpenStatusMessage(2026); }, {"status message", {2026}}, false, 2026,
       KEY_NONE, 1546},
      {"DND message", [] { return OpenStatusMessage(2027); }, {"status message", {2027}}, false, 2027, KEY_NONE,
       1546},
      {"N/A message", [] { return OpenStatusMessage(2028); }, {"status message", {2028}}, false, 2028, KEY_NONE,
       1546},
      {"chat-mode message", [] { return OpenChatModeMessage(); }, {"free chat", {}}, false, 2020, KEY_NONE, 1631},
      {"preferences", [] { return OpenPreferences(3); }, {"preferences", {3}}, false, 2011, KEY_NONE, 1541},
      {"search wizard", [] { return OpenUserSearch(10, 0); }, {"search wizard", {0}}, false, 2002, KEY_NONE, 1550},
      {"directory search", [] { return OpenUserSearch(20, 0); }, {"directory search", {}}, false, 2002, 61217, 106},
      {"added users' search", [] { return OpenAddUsersSearch(1); }, {"search wizard", {1}}, false, 2002, KEY_NONE,
       1550},
      {"registration", [] { return OpenRegistrationWizard(2); }, {"registration", {1001, 2}}, false, 2005, KEY_NONE,
       167},
      {"contacts send", [] { return OpenContactListSend(g_user, nullptr); }, {"contacts", {2001}}, true, 19, KEY_NONE,
       1590},
      {"phone request", [] { return OpenPhoneRequest(g_user); }, {"phone", {2001}}, true, 20, KEY_NONE, 1610},
      {"user details", [] { return OpenUserInfo(g_user); }, {"details", {2001, 0}}, true, 2007, KEY_NONE, 178},
      {"phone details", [] { return OpenPhoneDetails(g_user, nullptr); }, {"phone details", {2001}}, true, 2036,
       KEY_NONE, 1621},
      {"sounds", [] { return OpenSoundSettings(g_user); }, {"sounds", {2001}}, true, 2054, KEY_NONE, 1642},
      {"confirmation", [] { return OpenConfirmDialog(g_user, 1, 2, 3, 2014, 5); }, {"confirm", {2001, 1, 2, 3, 2014, 5}},
       true, 2014, KEY_NONE, 185},
      {"future-users wizard", [] { return OpenNotifyWizard(0); }, {"notify wizard", {0}}, false, 2004, KEY_NONE, 1550},
      {"wizard by choice", [] { return OpenSearchByChoice(20, 1); }, {"notify wizard", {1}}, false, 2004, KEY_NONE,
       1550},
      {"search by choice", [] { return OpenSearchByChoice(20, 0); }, {"directory search", {}}, false, 2002, 61217,
       106},
      {"pager address", [] { return OpenSendPagerAddress(); }, {"pager address", {}}, false, 2022, KEY_NONE, 1556},
      {"unregistering", [] { return OpenUnregisterWizard(); }, {"unregister", {0}}, false, 2030, KEY_NONE, 257},
      {"security", [] { return OpenSecurityOptions(); }, {"security", {}}, false, 2040, KEY_NONE, 1566},
      {"random chat", [] { return OpenRandomChatSearch(); }, {"random chat", {}}, false, 2045, KEY_NONE, 102},
      {"invitation", [] { return OpenSendProgram(g_user, "come"); }, {"invitation", {2001}}, true, 2012, KEY_NONE,
       1543},
      {"dialing for no reminder", [] { return OpenDialing(g_user); }, {"dialing", {2001}}, true, 1007, KEY_NONE, 1616},
      {"mail check", [] { return OpenMailCheckProgress("pop.example", "ann", "secret", 1, nullptr); },
       {"mail check", {1, 0}}, false, 2003, KEY_NONE, 1564},
      {"add/find users", [] { return OpenAddFindUser(); }, {"add find", {}}, false, 2038, KEY_NONE, 263},
  };
  // Contacts and phone requests to a user of an older version give an unregistered text note
  // instead of their window. Version 7 keeps those two rows on the normal path.
  m_user.m_protocolVersion = 7;
  g_user = &m_user;
  // With this flag set the chat-mode launcher would run its warning dialog as well, which this
  // table does not expect. The warning has its own test further down.
  m_owner.m_warnings[WARN_CHAT] = 0;
  for (const Row& row : rows) {
    m_owner.m_windows.Clear();
    m_user.m_windows.Clear();
    g_made.clear();
    g_created.clear();
    BCWindowRegistry& registry = row.userRegistry ? m_user.m_windows : m_owner.m_windows;
    EXPECT_EQ(row.launch(), 1) << row.name;
    EXPECT_EQ(g_made, std::vector<Made>{row.made}) << row.name;
    EXPECT_EQ(g_created, std::vector<UINT>{row.templateId}) << row.name;
    // An ASSERT, because the checks below read entry 0 and need it to exist.
    ASSERT_EQ(registry.GetCount(), 1) << row.name;
    EXPECT_EQ(registry.GetEntry(0)->m_kind, row.kind) << row.name;
    EXPECT_EQ(registry.GetEntry(0)->m_key, row.key) << row.name;
    EXPECT_EQ(registry.GetEntry(0)->m_window, &g_window) << row.name;
    // Picks the registry the row does not name, so a window entered in both places is caught too.
    EXPECT_EQ((row.userRegistry ? m_owner.m_windows : m_user.m_windows).GetCount(), 0) << row.name;
    EXPECT_EQ(row.launch(), 1) << row.name;
    EXPECT_EQ(g_made.size(), 1u) << row.name << ": a second launch brings the open one forward";
    EXPECT_EQ(registry.GetCount(), 1) << row.name;
  }
}

// The tables above compare only the recorded numbers, so the texts these two launchers pass on are
// checked here.
TEST_F(LaunchersTest, TheSendWindowsGetTheirTexts) {
  OpenChatRequestSend(&m_user, "talk?");
  EXPECT_EQ(g_text, "talk?");
  OpenUrlSend(&m_user, "http://a.example/");
  EXPECT_EQ(g_text, "http://a.example/");
}

// A missing maker must not fail silently: each launcher here says on stderr which window did not
// open, answers 0 and registers nothing.
TEST_F(LaunchersTest, WithoutItsMakerEachLauncherSaysNotOpenedAndAnswersZero) {
  struct Row {
    const char* name;
    int (*launch)();
    // The part between "zel: " and the line end; the loop adds both. The whole output is compared,
    // so a second message from the same launcher would fail the row.
    const char* said;
  };
  // Two rows differ from the plain wording. A notice names its code and the contact, as in "notice
  // 16 for 2001 not opened", and a modal one without a window is reported as closed without a
  // choice, since its caller waits for an answer.
  const Row rows[] = {
      {"message", [] { return OpenMessageSend(g_user); }, "message window not opened"},
      {"chat request", [] { return OpenChatRequestSend(g_user, nullptr); }, "chat request window not opened"},
      {"file send", [] { return OpenFileSend(g_user, nullptr); }, "file send window not opened"},
      {"URL send", [] { return OpenUrlSend(g_user, nullptr); }, "URL send window not opened"},
      {"queued chat", [] { return OpenQueuedChatRequest(g_user, g_event); }, "queued chat request window not opened"},
      {"queued file", [] { return OpenQueuedFileRequest(g_user, g_event); }, "queued file request window not opened"},
      {"history", [] { return OpenEventHistory(g_user, 0, -1); }, "history not opened"},
      {"dialing", [] { return OpenDialingWindow(g_user, nullptr); }, "dialing window not opened"},
      {"reminder", [] { return OpenReminderEvent(g_user, nullptr); }, "reminder window not opened"},
      {"notice", [] { return ShowContactNotice(g_user, 16, 0); }, "notice 16 for 2001 not opened"},
      {"modal notice", [] { return ShowContactNotice(g_user, 18, 1); }, "notice 18 for 2001 closed without a choice"},
      {"announcements", [] { return OpenAnnouncements(); }, "announcements not opened"},
      {"status message", [] { return OpenStatusMessage(2019); }, "status message window not opened"},
      {"chat-mode message", [] { return OpenChatModeMessage(); }, "chat-mode message window not opened"},
      {"preferences", [] { return OpenPreferences(0); }, "preferences not opened"},
      {"search wizard", [] { return OpenUserSearch(10, 0); }, "search wizard not opened"},
      {"directory search", [] { return OpenUserSearch(20, 0); }, "directory search not opened"},
      {"quoted reply", [] { return OpenQuotedReply(g_user, "x", 0); }, "quoted reply not opened"},
      {"contacts send", [] { return OpenContactListSend(g_user, nullptr); }, "contacts send window not opened"},
      {"phone request", [] { return OpenPhoneRequest(g_user); }, "phone request window not opened"},
      {"user details", [] { return OpenUserInfo(g_user); }, "user details not opened"},
      {"phone details", [] { return OpenPhoneDetails(g_user, nullptr); }, "phone details not opened"},
      {"sounds", [] { return OpenSoundSettings(g_user); }, "sound settings not opened"},
      {"confirmation", [] { return OpenConfirmDialog(g_user, 1, 2, 0, 2014, 0); }, "confirmation not opened"},
      {"future-users wizard", [] { return OpenNotifyWizard(0); }, "future-users wizard not opened"},
      {"pager address", [] { return OpenSendPagerAddress(); }, "pager address not opened"},
      {"unregistering", [] { return OpenUnregisterWizard(); }, "unregistering wizard not opened"},
      {"security", [] { return OpenSecurityOptions(); }, "security options not opened"},
      {"random chat", [] { return OpenRandomChatSearch(); }, "random chat search not opened"},
      {"invitation", [] { return OpenSendProgram(g_user, nullptr); }, "invitation by mail not opened"},
      {"URL to several", [] { return OpenUrlSendPrefilled(g_user, "u", "d"); }, "URL send to several users not opened"},
      {"dialing for no reminder", [] { return OpenDialing(g_user); }, "dialing window not opened"},
      {"mail check", [] { return OpenMailCheckProgress("pop.example", "ann", "secret", 0, nullptr); },
       "mail check not opened"},
      {"address book", [] { return OpenAddressBook(); }, "address book not opened"},
      {"add/find users", [] { return OpenAddFindUser(); }, "add/find users window not opened"},
  };
  m_user.m_protocolVersion = 7;
  BCEventRecord event(EVT_CHAT_REQUEST, 2001, "queued");
  g_user = &m_user;
  g_event = &event;
  // The history row needs a stored event. Without one OpenEventHistory() answers 0 before it comes
  // to the maker, and the expected message would not appear.
  m_user.AddStoredEvent(new BCEventRecord(EVT_MESSAGE, 2001, "kept"));
  // Replaces the recorders for the rest of the test. The loop starts only after this, so no row
  // can open a window.
  ScopedCoreTables none{CoreTables::NoMakers()};
  for (const Row& row : rows) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(row.launch(), 0) << row.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("zel: ") + row.said + "\n") << row.name;
  }
  EXPECT_EQ(m_owner.m_windows.GetCount(), 0);
  EXPECT_EQ(m_user.m_windows.GetCount(), 0);
}

// The registration is the exception among the launchers without a maker: it cannot just stay
// closed, because an owner without a number is already current. It ends the registration, leaving
// no current owner and the connection state at 0.
TEST_F(LaunchersTest, WithoutItsWizardTheRegistrationEndsWithoutANumber) {
  ScopedCoreTables none{CoreTables::NoMakers()};
  // A separate owner on the heap is used because this path removes the current owner; the
  // fixture's m_owner is a member and must not be the one that goes.
  g_CurrentOwner = new BCOwner;  // a registration not finished: it goes
  g_PreviousOwnerUin = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenRegistrationWizard(0), 0);
  std::string said = testing::internal::GetCapturedStderr();
  // Searches for the line instead of comparing the whole output, so other messages printed while
  // the registration is wound up do not matter.
  EXPECT_NE(said.find("zel: registration wizard not available: the registration ends without a number\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(g_CurrentOwner, nullptr);
  EXPECT_EQ(g_ConnectState, 0);
}

TEST_F(LaunchersTest, TheRegistrationWizardShowsTheRegistrationState) {
  // Static because the lambda below captures nothing and so cannot reach an ordinary local
  // variable. It keeps its contents for the life of the program, hence the clear on the next line.
  static std::vector<int> shown;
  shown.clear();
  BCMainWindowOps main;
  main.ShowStatus = [](int code) { shown.push_back(code); };
  ScopedOps<BCMainWindowOps, InstallMainWindowOps> scoped(main);
  EXPECT_EQ(OpenRegistrationWizard(1), 1);
  EXPECT_EQ(g_ConnectState, 3);
  EXPECT_EQ(shown, std::vector<int>{3});
}

// Notices are not brought forward: codes 16 and 17 give two entries of the same kind in the
// contact's registry. The modal notice returns the 22 from RunModal, hands its window out through
// the slot and is not registered, though it uses the same template, 110.
TEST_F(LaunchersTest, ANoticeIsANewWindowEachTimeAndAModalOneAnswers) {
  EXPECT_EQ(ShowContactNotice(&m_user, 16, 0), 1);
  EXPECT_EQ(ShowContactNotice(&m_user, 17, 0), 1);
  EXPECT_EQ(g_made, (std::vector<Made>{{"notice", {2001, 16}}, {"notice", {2001, 17}}}));
  EXPECT_EQ(m_user.m_windows.GetCount(), 2);
  EXPECT_EQ(m_user.m_windows.GetEntry(1)->m_kind, WK_USER_NOTICE);
  CWnd* slot = nullptr;
  EXPECT_EQ(ShowContactNotice(&m_user, 18, 1, nullptr, &slot), 22) << "the window's answer";
  EXPECT_EQ(slot, &g_window);
  EXPECT_EQ(m_user.m_windows.GetCount(), 2) << "a modal notice is not registered";
  EXPECT_EQ(g_created, (std::vector<UINT>{110, 110, 110}));
}

// The two queued kinds behave differently. A chat request is refused with 0 while the contact has
// a chat window, including one opened by an earlier request. A file request opens a new window
// each time, so one contact can have several.
TEST_F(LaunchersTest, AQueuedChatRequestOpensOnlyWithoutAChatWindowAndTheOtherQueuedOnesAlwaysOpen) {
  BCEventRecord chat(EVT_CHAT_REQUEST, 2001, "chat text");
  BCEventRecord file(EVT_FILE_REQUEST, 2001, "file text");
  // The entry has no window at all. It is enough to block the request, which shows that the
  // launcher goes by the kind in the registry and not by the window behind it.
  m_user.m_windows.Add(nullptr, WK_CHAT_REQUEST, KEY_NONE, 0);
  EXPECT_EQ(OpenQueuedChatRequest(&m_user, &chat), 0);
  EXPECT_TRUE(g_made.empty());
  m_user.m_windows.Clear();
  EXPECT_EQ(OpenQueuedChatRequest(&m_user, &chat), 1);
  EXPECT_EQ(g_text, "chat text");
  EXPECT_EQ(OpenQueuedChatRequest(&m_user, &chat), 0) << "its own window is one";
  EXPECT_EQ(OpenQueuedFileRequest(&m_user, &file), 1);
  EXPECT_EQ(g_text, "file text");
  EXPECT_EQ(OpenQueuedFileRequest(&m_user, &file), 1);
  EXPECT_EQ(g_made, (std::vector<Made>{{"chat", {2001}}, {"file", {2001, 0}}, {"file", {2001, 0}}}));
  EXPECT_EQ(g_created, (std::vector<UINT>{150, 151, 151}));
}

// The answer 1 here does not mean that a window opened; g_made and the registry stay empty. It is
// given both for a request that names no application and for one whose application is listed but
// has no icon, the mark of an installed one.
TEST_F(LaunchersTest, AQueuedExternalRequestWithoutItsInstalledApplicationOpensNothingAndLeavesTheQueue) {
  BCExternalRequestEvent request;
  request.m_externalKind = 10;
  EXPECT_EQ(OpenQueuedExternalRequest(&m_user, &request), 1) << "no application named";
  BCExternalApp app(10, "Board", "board.exe", "board.exe", "", "", "", "", 1);
  m_owner.m_externalApps.Add(&app);
  request.m_appName = strdup("board");
  EXPECT_EQ(OpenQueuedExternalRequest(&m_user, &request), 1) << "not installed";
  // The owner's list holds a pointer to the local app, and m_owner lives longer than this
  // function's locals, so the entry has to be taken out before the test ends.
  m_owner.m_externalApps.RemoveLastOf(&app);
  EXPECT_TRUE(g_made.empty());
  EXPECT_EQ(m_user.m_windows.GetCount(), 0);
}

// Without stored events the launcher answers 0 and resets the mark. With them, note the order:
// OpenEventHistory takes the tab before the selection, while the maker gets the selection first.
// The call (&m_user, 2, 5) is therefore recorded as {1, 2001, 5, 2}. The leading flag is 1 for a
// contact and 0 for the owner's own history.
TEST_F(LaunchersTest, TheHistoryOpensOnlyWithStoredEventsAndKnowsTheOwnersOwn) {
  m_user.m_storedEventMark = 1;
  EXPECT_EQ(OpenEventHistory(&m_user, 1, -1), 0);
  EXPECT_EQ(m_user.m_storedEventMark, 0);
  EXPECT_TRUE(g_made.empty());
  m_user.AddStoredEvent(new BCEventRecord(EVT_MESSAGE, 2001, "kept"));
  EXPECT_EQ(OpenEventHistory(&m_user, 2, 5), 1);
  m_owner.AddStoredEvent(new BCEventRecord(EVT_MESSAGE, 1001, "mine"));
  EXPECT_EQ(OpenEventHistory(&m_owner, 0, -1), 1);
  EXPECT_EQ(g_made, (std::vector<Made>{{"history", {1, 2001, 5, 2}}, {"history", {0, 1001, -1, 0}}}));
  EXPECT_TRUE(m_user.m_windows.HasKind(WK_HISTORY));
  // A new event, tab and selection do not lead to a second window: the user's history is already
  // registered, so the count stays at the two made before.
  m_user.AddStoredEvent(new BCEventRecord(EVT_MESSAGE, 2001, "kept again"));
  EXPECT_EQ(OpenEventHistory(&m_user, 0, -1), 1);
  EXPECT_EQ(g_made.size(), 2u);
}

TEST_F(LaunchersTest, TheAnnouncementsStayClosedWhileTheSplashFlagIsSet) {
  m_owner.m_splashOpen = 1;
  EXPECT_EQ(OpenAnnouncements(), 0);
  EXPECT_TRUE(g_made.empty());
}

// The first argument is a choice: 20 stores 0 (directory search), 10 stores 1 (wizard), and 0 uses
// what is stored. The second argument forces the wizard for one call and leaves the stored choice
// alone. So after 20, the call (0, 0) opens the directory search and (0, 1) the wizard, with
// m_searchWizard still 0.
TEST_F(LaunchersTest, TheUserSearchKeepsTheOwnersChoice) {
  m_owner.m_searchWizard = 1;
  EXPECT_EQ(OpenUserSearch(20, 0), 1);
  EXPECT_EQ(m_owner.m_searchWizard, 0) << "the choice is stored";
  EXPECT_EQ(m_owner.m_windows.GetEntry(0)->m_key, 61217);
  // Emptied between the calls so that a search window left open by the previous one cannot be
  // brought forward in place of the one under test.
  m_owner.m_windows.Clear();
  EXPECT_EQ(OpenUserSearch(0, 0), 1);
  m_owner.m_windows.Clear();
  EXPECT_EQ(OpenUserSearch(0, 1), 1) << "forced: the wizard whatever the choice";
  EXPECT_EQ(m_owner.m_searchWizard, 0);
  m_owner.m_windows.Clear();
  EXPECT_EQ(OpenUserSearch(10, 0), 1);
  EXPECT_EQ(m_owner.m_searchWizard, 1);
  EXPECT_EQ(g_made, (std::vector<Made>{{"directory search", {}},
                                       {"directory search", {}},
                                       {"search wizard", {1}},
                                       {"search wizard", {0}}}));
}

TEST_F(LaunchersTest, TheChatModeWarningSavesTheOppositeOfItsBox) {
  // Copies the table now installed, so the recorders of the fixture stay in place and only the
  // warning is replaced.
  BCUiDialogOps ops = UiDialogOps();
  // Ticks the "don't show again" box and answers OK. The launcher stores the opposite: a ticked
  // box, 1, turns m_warnings[WARN_CHAT] into 0.
  ops.RunWarningDialog = [](int caption, int text, int withBox, int* dontShowAgain) {
    g_made.push_back({"warning", {caption, text, withBox}});
    *dontShowAgain = 1;
    return static_cast<int>(IDOK);
  };
  ScopedOps<BCUiDialogOps, InstallUiDialogOps> scoped(ops);
  m_owner.m_warnings[WARN_CHAT] = 1;
  EXPECT_EQ(OpenChatModeMessage(), 1);
  // The order shows that the chat-mode window is made first and the warning follows it. The second
  // launch adds only another window, which brings the total to three.
  EXPECT_EQ(g_made, (std::vector<Made>{{"free chat", {}}, {"warning", {61721, 61722, 1}}}));
  EXPECT_EQ(m_owner.m_warnings[WARN_CHAT], 0);
  m_owner.m_windows.Clear();
  EXPECT_EQ(OpenChatModeMessage(), 1);
  EXPECT_EQ(g_made.size(), 3u) << "no warning once it is off";
}

namespace {

// An update offer as server command 330 brings it.
void WriteOffer(BCPacket* packet, int mandatory) {
  // The order of these writes is the layout the launcher reads: path, host, size, mandatory byte,
  // new version, description, site. Strings have no labels, so swapping two writes would put a
  // text in the wrong field without any error.
  packet->WriteString("/pub/zel-2.exe");
  packet->WriteString("update.example");
  packet->WriteInt(123456);
  packet->WriteByte(static_cast<BYTE>(mandatory));
  packet->WriteString("2.0");
  packet->WriteString("A better one");
  packet->WriteString("http://update.example/");
}

}  // namespace

TEST_F(LaunchersTest, TheUpdateOfferOpensItsWindowWithTheOffersFields) {
  BCPacket offer(330, 0);
  WriteOffer(&offer, 0);
  EXPECT_EQ(OpenUpdateDownload(&offer), 1);
  EXPECT_EQ(g_made, (std::vector<Made>{{"update", {123456, 0}}}));
  // Five of the six texts come from the packet. The current version is the program's own
  // g_VersionText, placed before the offered "2.0".
  EXPECT_EQ(g_text, std::string("update.example|/pub/zel-2.exe|A better one|http://update.example/|") +
                        g_VersionText + "|2.0");
  EXPECT_EQ(g_created, std::vector<UINT>{227});
  EXPECT_TRUE(m_owner.m_windows.HasKind(WK_UPDATE_DOWNLOAD));
}

// An entry for the registration is enough to drop the offer. The mandatory flag has to be taken
// from it nevertheless, since the offer is not kept for later and the fact would be lost with it.
TEST_F(LaunchersTest, AnUpdateOfferDuringTheRegistrationIsDroppedButSetsTheMandatoryFlag) {
  m_owner.m_windows.Add(nullptr, WK_REGISTRATION, KEY_NONE, 0);
  BCPacket offer(330, 0);
  WriteOffer(&offer, 1);
  EXPECT_EQ(OpenUpdateDownload(&offer), 0);
  EXPECT_TRUE(g_made.empty());
  EXPECT_EQ(g_UpdateMandatory, 1);
}

// With the window open, a further offer makes no second one. An optional offer leaves the
// connection state at 1; a mandatory one sets it to 0 and raises g_UpdateMandatory, yet the answer
// is 1 in both cases.
TEST_F(LaunchersTest, ASecondMandatoryOfferWhileTheWindowIsOpenTakesTheOwnerOffLine) {
  BCPacket first(330, 0);
  WriteOffer(&first, 0);
  EXPECT_EQ(OpenUpdateDownload(&first), 1);
  g_ConnectState = 1;
  BCPacket plain(330, 0);
  WriteOffer(&plain, 0);
  EXPECT_EQ(OpenUpdateDownload(&plain), 1);
  EXPECT_EQ(g_ConnectState, 1) << "an optional one only brings the window forward";
  BCPacket mandatory(330, 0);
  WriteOffer(&mandatory, 1);
  EXPECT_EQ(OpenUpdateDownload(&mandatory), 1);
  EXPECT_EQ(g_ConnectState, 0);
  EXPECT_EQ(g_UpdateMandatory, 1);
  EXPECT_EQ(g_made.size(), 1u);
}

TEST_F(LaunchersTest, AnUpdateOfferCutShortIsDropped) {
  BCPacket whole(330, 0);
  WriteOffer(&whole, 1);
  BCPacket cut(330, 0);
  // Twenty bytes cannot hold the path and the host, which have 14 characters each, so the offer
  // ends before its size and its mandatory byte. Although the whole offer was mandatory, the flag
  // must stay 0: nothing is taken from an offer that cannot be read to its end.
  cut.WriteBytes(whole.GetBuffer(), 20);
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenUpdateDownload(&cut), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zel: update offer cut short: dropped\n");
  EXPECT_TRUE(g_made.empty());
  EXPECT_EQ(g_UpdateMandatory, 0);
}

TEST_F(LaunchersTest, AnOlderUserGetsTheOlderVersionNoteForContactsAndPhoneAndAFirstVersionOneForFetchesToo) {
  struct Row {
    WORD version;
    bool fetchOpens;
  };
  // Version 2 is too old for contacts and phone requests but can be fetched; version 1 gets the
  // note for all of them.
  for (const Row row : {Row{2, true}, Row{1, false}}) {
    BCContact user(KIND_LISTED_ONLINE, 2002, nullptr);
    user.m_protocolVersion = row.version;
    g_made.clear();
    EXPECT_EQ(OpenContactListSend(&user, nullptr), 1) << row.version;
    EXPECT_EQ(OpenPhoneRequest(&user), 1) << row.version;
    EXPECT_EQ(OpenPhoneRequest(&user), 1) << row.version << ": a new note each time";
    EXPECT_EQ(OpenFetchWindow(WK_FETCH_AWAY, &user), 1) << row.version;
    const Made note{"text", {-1, 0, 61416, 61418, -1}};
    const Made fetch{"fetch", {2002, WK_FETCH_AWAY}};
    // Contacts, two phone requests and the fetch give four windows in this order. For version 2
    // the last is the fetch window, the only one registered; for version 1 it is a fourth note and
    // the registry stays empty.
    EXPECT_EQ(g_made, (std::vector<Made>{note, note, note, row.fetchOpens ? fetch : note})) << row.version;
    EXPECT_EQ(user.m_windows.GetCount(), row.fetchOpens ? 1 : 0) << row.version;
  }
}

// The details window is told to fetch (1) when two things hold together: the contact is of kind
// KIND_NOT_IN_LIST, KIND_RANDOM or KIND_WEB_MESSAGE, and its authorization is AUTH_NOT_GIVEN. The
// last row has the right kind but another authorization and gets 0; a found or listed user gets 0
// as well.
TEST_F(LaunchersTest, TheDetailsOfANewSpecialListEntryAreFetched) {
  struct Row {
    int kind;
    BYTE authorization;
    int fetch;
  };
  const Row rows[] = {
      {KIND_LISTED_ONLINE, AUTH_NOT_GIVEN, 0},
      {KIND_FOUND, AUTH_NOT_GIVEN, 0},
      {KIND_NOT_IN_LIST, AUTH_NOT_GIVEN, 1},
      {KIND_RANDOM, AUTH_NOT_GIVEN, 1},
      {KIND_WEB_MESSAGE, AUTH_NOT_GIVEN, 1},
      {KIND_NOT_IN_LIST, 1, 0},
  };
  for (const Row& row : rows) {
    BCContact user(row.kind, 2003, nullptr);
    user.m_authorization = row.authorization;
    g_made.clear();
    EXPECT_EQ(OpenUserInfo(&user), 1) << row.kind;
    EXPECT_EQ(g_made, (std::vector<Made>{{"details", {2003, row.fetch}}})) << row.kind;
  }
}

// The last argument decides about the heading: 0 puts the name and "Wrote:" above the text, 1
// passes the text as it is. Each call makes a new window, and all of them are registered with the
// owner and not with the contact who is quoted.
TEST_F(LaunchersTest, TheQuotedReplyQuotesUnderTheNameWithinItsLength) {
  BCContact user(KIND_LISTED_ONLINE, 2001, "Ann");
  m_user.m_windows.Add(nullptr, WK_MESSAGE_SEND, KEY_NONE, 0);
  EXPECT_EQ(OpenQuotedReply(&user, "hello", 0), 1);
  EXPECT_EQ(g_text, "Ann Wrote:\r\nhello");
  EXPECT_EQ(OpenQuotedReply(&user, "hello", 1), 1) << "never one brought forward";
  EXPECT_EQ(g_text, "hello");
  EXPECT_EQ(OpenQuotedReply(&user, std::string(500, 'q').c_str(), 0), 1);
  // The limit of 449 characters covers the heading too. "Ann Wrote:" and its line end take 12,
  // which leaves 437 of the 500 characters; a longer name would leave fewer.
  EXPECT_EQ(g_text, "Ann Wrote:\r\n" + std::string(449 - 12, 'q'));
  EXPECT_EQ(m_owner.m_windows.GetCount(), 3);
  EXPECT_EQ(user.m_windows.GetCount(), 0);
}

// A menu command stands for a position in g_Owners: 33348 plus the index for switching, 33458 plus
// the index for unregistering. So 33349 and 33459 both mean owner 1, number 1002. Switching to the
// current owner is refused, unregistering him is not.
TEST_F(LaunchersTest, TheOwnersConfirmationsAreKeptUnderTheirNumbers) {
  BCOwner other(1002);
  g_Owners.Add(&m_owner);
  g_Owners.Add(&other);
  EXPECT_EQ(ConfirmOwnerSwitch(33348), 0) << "not to the current owner";
  EXPECT_EQ(ConfirmOwnerSwitch(33350), 0) << "no owner 2";
  EXPECT_TRUE(g_made.empty());
  EXPECT_EQ(ConfirmOwnerSwitch(33349), 1);
  EXPECT_EQ(ConfirmOwnerSwitch(33349), 1);
  EXPECT_EQ(OpenUnregisterOwner(33459), 1);
  EXPECT_EQ(OpenUnregisterOwner(33459), 1);
  EXPECT_EQ(OpenUnregisterOwner(33458), 1);
  EXPECT_EQ(OpenUnregisterOwner(33460), 0);
  // g_Owners is global and holds pointers to a local and a fixture member, so both are taken out
  // before they are destroyed.
  g_Owners.RemoveLastOf(&other);
  g_Owners.RemoveLastOf(&m_owner);
  // Five successful calls made three windows: the repeated ones found their entry by kind and key.
  // The key is the number of the owner concerned, which lets two unregistering wizards be open
  // side by side, for 1002 and for 1001.
  EXPECT_EQ(g_made, (std::vector<Made>{{"confirm", {1002, 61365, 61366, 0, 2015, 0}},
                                       {"unregister", {1002}},
                                       {"unregister", {1001}}}));
  EXPECT_EQ(other.m_windows.GetCount(), 0) << "in the current owner's registry";
  ASSERT_EQ(m_owner.m_windows.GetCount(), 3);
  EXPECT_EQ(m_owner.m_windows.GetEntry(0)->m_key, 1002);
  EXPECT_EQ(m_owner.m_windows.GetEntry(1)->m_key, 1002);
  EXPECT_EQ(m_owner.m_windows.GetEntry(2)->m_key, 1001);
}

namespace {

// The constructor takes the country after the area and the number, unlike this helper, so the
// arguments change places here. The location is allocated with new and given to a list; the tests
// empty those lists with DeleteLocations().
BCPhoneLocation* Location(const char* country, const char* area, const char* number, int current) {
  return new BCPhoneLocation("place", area, number, country, nullptr, nullptr, nullptr, current, 0, nullptr);
}

}  // namespace

// The user's location is compared with the owner's current one. Same country and area: the local
// prefix and the number. Same country, other area: the long-distance prefix, area and number.
// Other country: the international prefix, country code, area without its leading zero, and
// number, so France, 01 gives 00-33-1-555123. A prefix that is empty or blank is left out together
// with its dash.
TEST_F(LaunchersTest, TheDialTextDependsOnCountryAreaAndPrefixes) {
  struct Row {
    const char* name;
    const char* country;
    const char* area;
    const char* local;
    const char* longDistance;
    const char* international;
    const char* dial;
  };
  const Row rows[] = {
      {"same area, no local prefix", "Germany", "030", "", "0", "00", "555123"},
      {"same area, a blank local prefix", "Germany", "030", " ", "0", "00", "555123"},
      {"same area, local prefix", "Germany", "030", "9", "0", "00", "9-555123"},
      {"other area", "Germany", "089", "9", "0", "00", "0-089-555123"},
      {"other area, no long-distance prefix", "Germany", "089", "9", " ", "00", "089-555123"},
      {"abroad", "France", "01", "9", "0", "00", "00-33-1-555123"},
      {"abroad, no international prefix", "France", "01", "9", "0", " ", "33-1-555123"},
  };
  for (const Row& row : rows) {
    // Both lists are emptied for every row, so that index 0 is this row's location and the owner
    // has exactly one current place.
    m_owner.m_phoneLocationList.DeleteLocations();
    m_owner.m_phoneLocationList.Add(Location("Germany", "030", "111", 1));
    m_user.m_phoneLocations.DeleteLocations();
    m_user.m_phoneLocations.Add(Location(row.country, row.area, "555123", 0));
    m_owner.SetLocalDialPrefix(row.local);
    m_owner.SetLongDistancePrefix(row.longDistance);
    m_owner.SetInternationalPrefix(row.international);
    // Starts with a text in it so that the comparison cannot pass on a buffer that was empty
    // anyway.
    char dial[256] = "x";
    EXPECT_TRUE(BuildDialString(&m_user, 0, dial)) << row.name;
    EXPECT_STREQ(dial, row.dial) << row.name;
    // The user has one location, so index 1 is out of range. A failed call must empty the buffer,
    // or the caller could dial the text left from the call before.
    EXPECT_FALSE(BuildDialString(&m_user, 1, dial)) << row.name << ": no location 1";
    EXPECT_STREQ(dial, "") << row.name;
  }
  // With the owner's own place unknown there is nothing to compare with, so neither prefix nor
  // area is added.
  m_owner.m_phoneLocationList.DeleteLocations();
  char dial[256];
  EXPECT_TRUE(BuildDialString(&m_user, 0, dial));
  EXPECT_STREQ(dial, "555123") << "without a current location only the number";
  m_user.m_phoneLocations.DeleteLocations();
  // 256 digits and the terminating zero need 257 bytes, one more than the 256 of the dial area.
  // The text is refused as a whole and not cut, since a shortened number would reach someone else.
  m_user.m_phoneLocations.Add(Location("Germany", "030", std::string(256, '1').c_str(), 0));
  EXPECT_FALSE(BuildDialString(&m_user, 0, dial)) << "too long for the dial area";
  m_user.m_phoneLocations.DeleteLocations();
}

// Neither a kind nor the passed contact limits this window: two calls leave two entries, both with
// the owner.
TEST_F(LaunchersTest, ThePrefilledUrlSendIsANewWindowOfTheOwnersEachTime) {
  EXPECT_EQ(OpenUrlSendPrefilled(&m_user, "http://a.example/", "a page"), 1);
  EXPECT_EQ(g_text, "http://a.example/|a page");
  EXPECT_EQ(OpenUrlSendPrefilled(&m_user, "http://b.example/", "another"), 1);
  EXPECT_EQ(g_made.size(), 2u);
  EXPECT_EQ(m_owner.m_windows.GetCount(), 2);
  EXPECT_EQ(m_user.m_windows.GetCount(), 0) << "the user is not used";
}

// The command is 33138 plus the index in the owner's list, so 33138 is the board, 33139 the game,
// and 33137 and 33140 lie outside and answer 0. An application without an icon gives the window
// that says it is missing; that still answers 1 and is registered.
TEST_F(LaunchersTest, AnExternalApplicationOpensANewWindowUnderADynamicKindOrSaysItIsMissing) {
  BCExternalApp board(10, "Board", "board.exe", "board.exe", "", "", "", "", 1);
  BCExternalApp game(11, "Game", "game.exe", "game.exe", "", "", "", "", 1);
  game.m_icon = reinterpret_cast<HICON>(1);  // installed
  m_owner.m_externalApps.Add(&board);
  m_owner.m_externalApps.Add(&game);
  // Turns off the note that otherwise follows an application window, so that the first part sees
  // only the windows themselves. It is turned on again further down.
  m_owner.m_warnings[WARN_EXT] = 0;
  EXPECT_EQ(OpenExternalAppRequest(&m_user, 33140), 0) << "no application 2";
  EXPECT_EQ(OpenExternalAppRequest(&m_user, 33137), 0);
  EXPECT_TRUE(g_made.empty());
  EXPECT_EQ(OpenExternalAppRequest(&m_user, 33138), 1);
  EXPECT_EQ(OpenExternalAppRequest(&m_user, 33139), 1);
  EXPECT_EQ(OpenExternalAppRequest(&m_user, 33139), 1) << "each call a new window";
  ASSERT_EQ(m_user.m_windows.GetCount(), 3);
  std::vector<int> kinds;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m_user.m_windows.GetEntry(i)->m_key, 0);
    kinds.push_back(m_user.m_windows.GetEntry(i)->m_kind);
  }
  // Kinds are handed out at run time from 2060 upwards. Being different, they let several requests
  // to the same user stay registered side by side, and the maker is told the very kind its entry
  // has.
  EXPECT_GE(kinds[0], 2060);
  EXPECT_NE(kinds[0], kinds[1]);
  EXPECT_NE(kinds[1], kinds[2]);
  EXPECT_EQ(g_made, (std::vector<Made>{{"missing app", {2001, kinds[0]}},
                                       {"external", {2001, kinds[1]}},
                                       {"external", {2001, kinds[2]}}}));
  EXPECT_EQ(g_created, (std::vector<UINT>{208, 173, 173}));
  g_made.clear();
  g_created.clear();
  m_owner.m_warnings[WARN_EXT] = 1;
  EXPECT_EQ(OpenExternalAppRequest(&m_user, 33139), 1);
  // The application window comes first and the note second. The note's kind is the fixed 2060, and
  // it runs through RunModal, so it appears in g_created but not in the owner's registry.
  ASSERT_EQ(g_made.size(), 2u);
  EXPECT_EQ(g_made[1], (Made{"note", {1001, 2060, 61723, 61724, 26}}));
  EXPECT_EQ(g_created, (std::vector<UINT>{173, 1562})) << "the note runs modal";
  EXPECT_EQ(m_owner.m_windows.GetCount(), 0) << "the modal note is not registered";
  // The list holds pointers to the two local applications, so they are taken out before they go.
  m_owner.m_externalApps.RemoveLastOf(&game);
  m_owner.m_externalApps.RemoveLastOf(&board);
  // The value set above is no real icon handle, so it is removed before the destructor of the
  // application runs.
  game.m_icon = nullptr;
}

TEST_F(LaunchersTest, TheBasicStepsHelpIsItsTopic) {
  static std::string opened;
  BCDesktopOps ops;
  ops.HasBrowser = [] { return 1; };
  ops.OpenUrl = [](const char* url) {
    opened = url;
    return 1;
  };
  ScopedOps<BCDesktopOps, InstallDesktopOps> scoped(ops);
  // The address of the topic is looked up in the registry, under the product key's "Bookmarks",
  // and not built into the launcher. The test writes its own value and deletes the whole key again
  // at the end.
  ASSERT_TRUE(RegWriteStringAt(HKEY_CURRENT_USER, kProductKey, "Bookmarks", "Basics Steps", "http://help.example/basics"));
  EXPECT_EQ(ShowBasicStepsHelp(), 1);
  EXPECT_EQ(opened, "http://help.example/basics");
  RegDeleteKeyTree(HKEY_CURRENT_USER, (std::string(kProductKey) + "Bookmarks").c_str());
}

namespace {

// An entry after the end marker shows that reading really stops there: "Three" must not appear in
// the result.
const char* const kDirectories[] = {"One", "Two", "END", "Three"};
// Answers the marker for an index outside the four entries too, so a reader that ran past it would
// not leave the array.
const char* ReadDirectory(int i) { return i >= 0 && i < 4 ? kDirectories[i] : "END"; }
const char* ReadNoDirectory(int) { return "END"; }
// Never gives the marker, which forces the reader to stop at its own limit.
const char* ReadEndless(int) { return "Same"; }

}  // namespace

TEST_F(LaunchersTest, TheOtherDirectoriesAreNamedUpToTheEndMarker) {
  EXPECT_EQ(SearchDirectoryNames(&ReadDirectory, "END"), (std::vector<std::string>{"One", "Two"}));
  EXPECT_TRUE(SearchDirectoryNames(&ReadNoDirectory, "END").empty()) << "a list that begins with the end marker";
  // Without an end marker the names stop at 1016, so a damaged list cannot keep the launcher
  // reading forever.
  EXPECT_EQ(SearchDirectoryNames(&ReadEndless, "END").size(), 1016u);
  // Reads the program's own list in the way the launcher is expected to, so the expected count
  // follows the list and need not be changed with it.
  const std::vector<std::string> names =
      SearchDirectoryNames(&BCListOfData::ReadSearchDirList, BCListOfData::GetEndListName());
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(OpenOtherDirectories(), 1);
  EXPECT_EQ(g_made, (std::vector<Made>{{"other directories", {static_cast<int>(names.size())}}}));
  EXPECT_EQ(g_text, names[0]);
  EXPECT_EQ(g_created, std::vector<UINT>{297});
  EXPECT_EQ(OpenOtherDirectories(), 1);
  EXPECT_EQ(g_made.size(), 1u) << "the open one is brought forward";
}

// ---- the launchers for a listed user by his number -------------------------------

namespace {

int g_roomPort = 0;  // the port of the one open chat room (0: none)
std::vector<std::string> g_dialled;
int g_menuButtonResets = 0;

BCPeerOps ChatRoom() {
  BCPeerOps ops;
  ops.FindChatNameByPort = [](int port, char* name, int size) {
    // The first condition keeps port 0 from matching when no room is open, as both values would
    // then be 0.
    if (!g_roomPort || port != g_roomPort) return 0;
    std::snprintf(name, static_cast<std::size_t>(size), "%s", "Lounge");
    return 1;
  };
  return ops;
}

// Keeps the phone book functions installed at that moment and replaces the dialing alone, so that
// no test reaches a real modem or sound device. The text is copied, because the pointer is only
// good for the call.
BCPhoneBookOps Dialing() {
  BCPhoneBookOps ops = PhoneBookOps();
  ops.StartToneDialing = [](const char* dial) {
    g_dialled.emplace_back(dial);
    return 1;
  };
  return ops;
}

// The fixture's user listed in g_Contacts for one test.
class ListedLaunchersTest : public LaunchersTest {
 protected:
  // The base part comes first: it sets the current owner and clears the shared logs. Only then is
  // the user listed, which is what makes him findable by number.
  void SetUp() override {
    LaunchersTest::SetUp();
    g_Contacts.Add(&m_user);
    g_roomPort = 0;
    g_dialled.clear();
    g_files.clear();
    g_menuButtonResets = 0;
  }
  // The reverse order: the user leaves the global contact list before the fixture, and he with it,
  // is destroyed.
  void TearDown() override {
    g_Contacts.RemoveLastOf(&m_user);
    m_user.m_phoneLocations.DeleteLocations();
    m_owner.m_phoneLocationList.DeleteLocations();
    LaunchersTest::TearDown();
  }
  ScopedOps<BCPeerOps, InstallPeerOps> m_rooms{ChatRoom()};
  // Built after the base fixture, so Dialing() copies a table that already has the recording
  // makers in it. The table must therefore not be installed earlier than m_makers.
  ScopedOps<BCPhoneBookOps, InstallPhoneBookOps> m_dialing{Dialing()};
};

}  // namespace

// Three conditions must hold together: the number is in the contact list, the contact is listed as
// on-line, and a room is open on the given port. The rows break one at a time; room port 4200, for
// example, does not match the 4100 that is asked for.
TEST_F(ListedLaunchersTest, TheChatInvitationOpensOnlyForAListedOnlineUserToAnOpenRoom) {
  struct Row {
    const char* name;
    int listKind;
    int roomPort;
    DWORD uin;
    int answer;
  };
  const Row rows[] = {
      {"on-line, the room open", KIND_LISTED_ONLINE, 4100, 2001, 1},
      {"off-line", KIND_LISTED_OFFLINE, 4100, 2001, 0},
      {"awaiting authorization", KIND_AWAITING_AUTH, 4100, 2001, 0},
      {"no room on the port", KIND_LISTED_ONLINE, 4200, 2001, 0},
      {"no room at all", KIND_LISTED_ONLINE, 0, 2001, 0},
      {"not listed", KIND_LISTED_ONLINE, 4100, 2002, 0},
  };
  for (const Row& row : rows) {
    m_user.m_windows.Clear();
    g_made.clear();
    g_created.clear();
    m_user.SetListKind(row.listKind);
    g_roomPort = row.roomPort;
    EXPECT_EQ(OpenChatInviteSend(4100, row.uin), row.answer) << row.name;
    if (!row.answer) {
      EXPECT_TRUE(g_made.empty()) << row.name;
      continue;
    }
    EXPECT_EQ(g_made, (std::vector<Made>{{"chat invitation", {2001, 4100}}})) << row.name;
    EXPECT_EQ(g_text, "Lounge") << row.name;
    EXPECT_EQ(g_created, std::vector<UINT>{150}) << row.name;
    // The invitation is registered under the same kind as an ordinary chat request, so the two
    // share one place per contact and an open one is brought forward.
    EXPECT_TRUE(m_user.m_windows.HasKind(WK_CHAT_REQUEST)) << row.name;
    EXPECT_EQ(OpenChatInviteSend(4100, row.uin), 1) << row.name;
    EXPECT_EQ(g_made.size(), 1u) << row.name << ": the open chat window is brought forward";
  }
}

TEST_F(ListedLaunchersTest, AFileSendByNumberGetsACopyOfTheListThatOutlivesTheCallersOne) {
  {
    std::vector<std::string> files{"/home/ann/a.txt", "/home/ann/b c.png"};
    EXPECT_EQ(OpenFileSendByUin(2001, files), 1);
    // Overwrites the caller's list after the launch, and the block then destroys it. Had the
    // window been given a reference or pointers into it, the comparison below would fail.
    files.assign(2, "changed by the caller");
  }
  EXPECT_EQ(g_files, (std::vector<std::string>{"/home/ann/a.txt", "/home/ann/b c.png"}));
  EXPECT_EQ(g_made, (std::vector<Made>{{"file list", {2001}}}));
  EXPECT_EQ(g_created, std::vector<UINT>{151});
  EXPECT_TRUE(m_user.m_windows.HasKind(WK_FILE));
  EXPECT_EQ(OpenFileSendByUin(2001, {"/other"}), 1);
  EXPECT_EQ(g_made.size(), 1u) << "the open file window is brought forward";
  EXPECT_EQ(OpenFileSendByUin(2002, {"/other"}), 0) << "not a listed contact";
  EXPECT_EQ(g_made.size(), 1u);
}

// The command is 33568 plus the index of the location, so 33571 is one past the three added here.
// The texts probe the limit: 255 digits in the owner's own area need no prefix and just fit with
// their terminating zero, while "0-089-" adds 6 to 250 digits and makes 256, one too many.
TEST_F(ListedLaunchersTest, AQuickDialDialsTheLocationsTextAndNothingOutsideTheLocationsOrTheDialArea) {
  m_owner.m_phoneLocationList.Add(Location("Germany", "030", "111", 1));
  m_user.m_phoneLocations.Add(Location("Germany", "089", "555123", 0));
  m_user.m_phoneLocations.Add(Location("Germany", "030", std::string(255, '1').c_str(), 0));
  m_user.m_phoneLocations.Add(Location("Germany", "089", std::string(250, '2').c_str(), 0));
  m_owner.SetLocalDialPrefix("");
  m_owner.SetLongDistancePrefix("0");
  struct Row {
    const char* name;
    int command;
    bool withUser;
    std::vector<std::string> dialled;
  };
  const Row rows[] = {
      {"the first location", 33568, true, {"0-089-555123"}},
      {"255 bytes fill the dial area", 33569, true, {std::string(255, '1')}},
      {"the prefixes make it longer than 255 bytes", 33570, true, {}},
      {"one past the locations", 33571, true, {}},
      {"below the first command", 33567, true, {}},
      {"no user", 33568, false, {}},
  };
  for (const Row& row : rows) {
    g_dialled.clear();
    testing::internal::CaptureStderr();
    // The expected answer follows from the expected text: 1 when something is dialled, otherwise
    // 0.
    EXPECT_EQ(DialPhoneEntry(row.command, row.withUser ? &m_user : nullptr), row.dialled.empty() ? 0 : 1) << row.name;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_dialled, row.dialled) << row.name;
  }
  EXPECT_TRUE(g_made.empty()) << "dialling opens no window";
}

TEST_F(ListedLaunchersTest, WithoutToneDialingNothingIsDialledAndTheNumberIsNotSaid) {
  BCPhoneBookOps noDialing = PhoneBookOps();
  // Takes this one function from a newly built table, which removes the recorder and leaves the
  // other phone book functions as they were.
  noDialing.StartToneDialing = BCPhoneBookOps().StartToneDialing;
  ScopedOps<BCPhoneBookOps, InstallPhoneBookOps> none{noDialing};
  m_user.m_phoneLocations.Add(Location("Germany", "089", "555123", 0));
  testing::internal::CaptureStderr();
  EXPECT_EQ(DialPhoneEntry(33568, &m_user), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  // The whole output is compared, so the test also fails if the user's number is ever added to the
  // message.
  EXPECT_EQ(said, "zel: tone dialing not available: nothing dialled\n");
}

TEST_F(ListedLaunchersTest, TheMailCheckGetsTheOwnersAccountAndNeverSaysThePassword) {
  // The recorder only notes that there is a parent, so the handle does not need to belong to a
  // window.
  HWND parent = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(OpenMailCheckProgress("pop.example", "ann", "secret", 0, parent), 1);
  EXPECT_EQ(g_made, (std::vector<Made>{{"mail check", {0, 1}}}));
  EXPECT_EQ(g_text, "pop.example|ann|secret");
  // An open mail check would be brought forward without asking for a maker, and the failure below
  // would not be reached.
  m_owner.m_windows.Clear();
  ScopedCoreTables none{CoreTables::NoMakers()};
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenMailCheckProgress("pop.example", "ann", "secret", 0, parent), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("secret"), std::string::npos);
}

// The address book differs from the other windows: its maker creates and shows the frame, so no
// template is asked for and the launcher only registers the result. It also reports success on
// stderr.
TEST_F(ListedLaunchersTest, TheAddressBookRegistersTheFrameItMadeAndShowedOverTheListedContacts) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenAddressBook(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zel: address book opened\n");
  HDC screen = ::GetDC(nullptr);
  // The large layout is chosen at exactly 120 dots per inch. The expected flag is worked out in
  // the same way from the screen the test runs on, so the test holds at any setting.
  const int large = GetDeviceCaps(screen, LOGPIXELSX) == 120 ? 1 : 0;
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(g_made, (std::vector<Made>{{"address book", {1, large}}}));
  EXPECT_TRUE(g_created.empty()) << "the frame is made and shown by the address book itself";
  ASSERT_EQ(m_owner.m_windows.GetCount(), 1);
  EXPECT_EQ(m_owner.m_windows.GetEntry(0)->m_kind, WK_ADDRESS_BOOK);
  EXPECT_EQ(m_owner.m_windows.GetEntry(0)->m_key, KEY_NONE);
  EXPECT_EQ(m_owner.m_windows.GetEntry(0)->m_window, &g_window);
  EXPECT_EQ(OpenAddressBook(), 1);
  EXPECT_EQ(g_made.size(), 1u) << "the open one is brought forward";
}

// The reset of the menu button belongs to a newly shown window. It must not run when an open one
// is brought forward, nor when the creation fails, so the count stays at 1 through all three later
// steps.
TEST_F(ListedLaunchersTest, TheAddFindWindowReleasesTheMenuButtonOnceItShows) {
  BCMainWindowOps main;
  main.ResetMenuButton = [] { ++g_menuButtonResets; };
  ScopedOps<BCMainWindowOps, InstallMainWindowOps> scoped(main);
  EXPECT_EQ(OpenAddFindUser(), 1);
  EXPECT_EQ(g_menuButtonResets, 1);
  EXPECT_EQ(OpenAddFindUser(), 1);
  EXPECT_EQ(g_menuButtonResets, 1) << "an open one is only brought forward";
  m_owner.m_windows.Clear();
  g_createAnswer = FALSE;
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenAddFindUser(), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_menuButtonResets, 1) << "nothing opened";
}

TEST_F(LaunchersTest, AnUpdateOfferWithATextLongerThanItsFieldIsDroppedWhole) {
  for (int field = 0; field < 5; ++field) {
    SCOPED_TRACE(field);
    std::string texts[5] = {"/pub/zel-2.exe", "update.example", "2.0", "A better one", "http://update.example/"};
    // Makes one of the five texts 260 characters long and leaves the other four as they were, so
    // each field's limit is tested by itself. Together with its terminating zero such a text would
    // need 261 bytes.
    texts[field] = std::string(260, 'x');
    BCPacket offer(330, 0);
    offer.WriteString(texts[0].c_str());
    offer.WriteString(texts[1].c_str());
    offer.WriteInt(123456);
    // Marked as mandatory so that the flag can show whether part of a refused offer was used: it
    // must still be 0 after the call.
    offer.WriteByte(1);
    for (int i = 2; i < 5; ++i) offer.WriteString(texts[i].c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenUpdateDownload(&offer), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zel: update offer cut short: dropped\n");
    EXPECT_TRUE(g_made.empty());
    EXPECT_EQ(g_UpdateMandatory, 0);
  }
  BCPacket longest(330, 0);
  // The longest text accepted, one character less than in the loop above. All five fields have it
  // at once, so the launcher must have room for each in full, and the joined string proves that
  // none was cut.
  const std::string full(259, 'y');
  longest.WriteString(full.c_str());
  longest.WriteString(full.c_str());
  longest.WriteInt(1);
  longest.WriteByte(0);
  for (int i = 0; i < 3; ++i) longest.WriteString(full.c_str());
  EXPECT_EQ(OpenUpdateDownload(&longest), 1) << "259 characters fit";
  EXPECT_EQ(g_text, full + "|" + full + "|" + full + "|" + full + "|" + g_VersionText + "|" + full);
}

// The announcements the core opens by itself after the log-in are the
// menu's window, asked to close by itself (1); without it they say
// nothing, where the menu's command still says that it did not open.
TEST_F(LaunchersTest, TheStartUpAnnouncementsOpenAsTheMenusAndSayNothingWithoutTheirWindow) {
  EXPECT_EQ(OpenStartUpAnnouncements(), 1);
  EXPECT_EQ(g_made, (std::vector<Made>{{"announcements", {1}}}));
  EXPECT_EQ(g_created, std::vector<UINT>{1640});
  // Removes the entry of the first launch. If it stayed, the next call would bring that window
  // forward and answer 1 without needing a maker.
  m_owner.m_windows.Clear();
  ScopedCoreTables none{CoreTables::NoMakers()};
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenStartUpAnnouncements(), 0);
  // The empty output is the difference between the two launchers: the one nobody asked for stays
  // quiet, while the same failure after the menu command just below is reported.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenAnnouncements(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zel: announcements not opened\n");
  EXPECT_EQ(m_owner.m_windows.GetCount(), 0);
}
