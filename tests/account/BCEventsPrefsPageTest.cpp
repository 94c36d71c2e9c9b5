// The events page of the preferences in a tabbed dialog: what the user's
// clicks leave in the owner's "All Options", option words and flags after
// OK (and in the registry read back), the enabling rules of the sub-pages,
// stored values no window wrote, the combo box that picks the sub-page,
// "Configure", and the page's layout at 96 and 192 dots per inch.
#include "account/BCEventsPrefsPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/BCSharedIcons.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "platform/ctl/WinControls.h"
#include "platform/gdi/WinGdi.h"
#include "platform/shell/ShellOpen.h"
#include "platform/system/WinRegistry.h"
#include "resources/ids.h"
#include "support/PrivateHome.h"
#include "ui/BCTabDialog.h"
#include "ui/DialogFixture.h"

namespace {

namespace fs = std::filesystem;
using uitest::DialogFixture;

// A tabbed dialog with the events page as its single page. The page works on the owner passed in,
// and the clicks reach that owner when OK runs AcceptPages.
class EventsTabs : public BCTabDialog {
 public:
  explicit EventsTabs(BCOwner* owner) : BCTabDialog(nullptr, IDD_TEST_EVENTS_TABS, nullptr, nullptr, 0), m_owner(owner) {}
  BOOL OnInitDialog() override {
    BCTabDialog::OnInitDialog();
    AddPage(new BCEventsPrefsPage(m_owner), IDD_PREFS_EVENTS, "Events");
    LayoutPages();
    return TRUE;
  }
  void OnOK() override { AcceptPages(); }
  // Usable only once OnInitDialog has added the page. The static cast holds because page 0 is the
  // one added there.
  BCEventsPrefsPage* Page() const { return static_cast<BCEventsPrefsPage*>(GetPage(0)); }
  BCOwner* m_owner;
};

// The combo box items and the sub-page each shows.
enum Item { kChat = 0, kUrl = 1, kFile = 2, kGames = 3 };

bool Checked(HWND window, int id) { return IsDlgButtonChecked(window, id) == BST_CHECKED; }
// Reads the control's own state, not its parent's; a control that is not there counts as disabled.
bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }

class EventsPrefsPage : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    // The image list has to exist before a dialog is made, and it is deleted before the base
    // fixture shuts down.
    ASSERT_TRUE(CreateSharedImageList());
  }
  void TearDown() override {
    DeleteSharedImageList();
    DialogFixture::TearDown();
  }

  // Runs the dialog modal: act on the page, then OK (or Escape).
  void Run(const std::function<void(BCEventsPrefsPage& page)>& act, bool ok = true) {
    EventsTabs tabs(&m_owner);
    // The callback is registered first because DoModal does not return until the dialog ends. It
    // runs inside that call, so capturing the local dialog and the parameters by reference is
    // sound, and its last action is what ends the dialog.
    m_desktop->OnModal(IDD_TEST_EVENTS_TABS, [&](HWND dialog) {
      m_desktop->Pump();
      // The page exists by now: OnInitDialog has run when the callback is called.
      act(*tabs.Page());
      if (ok) m_desktop->Click(Inside(dialog, IDOK));
      else m_desktop->Key(VK_ESCAPE);
    });
    tabs.DoModal();
  }
  // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would cause
  // is sent by hand. Without it the combo box would change and the sub-page would not.
  void Choose(BCEventsPrefsPage& page, int item) {
    HWND combo = GetDlgItem(page.m_hWnd, IDC_EVT_KIND);
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessage(page.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_EVT_KIND, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    m_desktop->Pump();
  }
  // A click on a control of the page, or of the sub-page of an item (shown
  // first, as a user would).
  void Click(BCEventsPrefsPage& page, int id) {
    // A mouse click at a point inside the control, so it takes the way a user's click takes,
    // through the desktop.
    m_desktop->Click(Inside(page.m_hWnd, id));
    m_desktop->Pump();
  }
  void ClickOn(BCEventsPrefsPage& page, int item, int id) {
    // The sub-page has to be showing before it can be clicked; if it already is, the combo box is
    // left alone.
    if (page.GetSelection() != item) Choose(page, item);
    m_desktop->Click(Inside(page.SubPage(item)->m_hWnd, id));
    m_desktop->Pump();
  }
  static HWND Sub(BCEventsPrefsPage& page, int item) { return page.SubPage(item)->m_hWnd; }

  // The same number is given to the second owner in the registry test, so both mean the same
  // user's settings.
  BCOwner m_owner{1001};
};

// Each row: what the owner holds, what the user clicks, and what OK leaves.
struct Stored {
  // The rows below fill these by position, so the order of the ten fields must not change. In the
  // option words 1 is decline, 2 accept (bookmark for URLs, receive for files), 4 show, and 8
  // minimize for chat and files.
  int all, chat, url, file, ext;
  int join, openUrl, refuseNotListed, overwrite, thruServer;
};

struct Press {
  // Otherwise one of the Item values, and the click goes to that sub-page.
  int item;  // -1: a control of the page itself
  int id;
};

struct Case {
  const char* name;
  Stored before;
  std::vector<Press> clicks;
  Stored after;
};

// Sets all ten fields, so nothing an earlier row left in the shared owner can reach the next one.
void Give(BCOwner& owner, const Stored& s) {
  owner.m_allOptions = s.all, owner.m_chatOptions = s.chat, owner.m_urlOptions = s.url;
  owner.m_fileOptions = s.file, owner.m_extOptions = s.ext, owner.m_joinChat = s.join;
  owner.m_openUrlBrowser = s.openUrl, owner.m_refuseFileNotInList = s.refuseNotListed;
  owner.m_overwriteExistFile = s.overwrite, owner.m_thruServer = s.thruServer;
}

// Takes the base type, so it serves for the owner of the dialog and for one freshly read back.
// Each message names the option, since the numbers alone would not tell which failed.
void ExpectHolds(const BCPrefs& owner, const Stored& s) {
  EXPECT_EQ(owner.m_allOptions, s.all) << "All Options";
  EXPECT_EQ(owner.m_chatOptions, s.chat) << "Chat Options";
  EXPECT_EQ(owner.m_urlOptions, s.url) << "URL Options";
  EXPECT_EQ(owner.m_fileOptions, s.file) << "File Options";
  EXPECT_EQ(owner.m_extOptions, s.ext) << "EXT Options";
  EXPECT_EQ(owner.m_joinChat, s.join) << "Join Chat";
  EXPECT_EQ(owner.m_openUrlBrowser, s.openUrl) << "Open URL Browser";
  EXPECT_EQ(owner.m_refuseFileNotInList, s.refuseNotListed) << "Refuse File NotInList";
  EXPECT_EQ(owner.m_overwriteExistFile, s.overwrite) << "Overwrite ExistFile";
  EXPECT_EQ(owner.m_thruServer, s.thruServer) << "Thru Server";
}

// 14 is 2 + 4 + 8: jump and sounds on, pop up (1) off, and the bit 8 that the page has no box for.
// Each 4 means show.
constexpr Stored kDefaults{14, 4, 4, 4, 4, 0, 0, 0, 0, 0};

// Follows each click into the stored bits. From 14, pop up adds 1 and sounds takes away 4, which
// leaves 0x0B; jump off turns 0x0F into 0x0D with bit 8 kept. Chat accept with minimize is 2 + 8,
// 0x0A. Some rows click nothing and still change: OK writes what the controls show, so a join
// without auto accept is dropped, and a word without a choice bit becomes 1.
TEST_F(EventsPrefsPage, ClicksLeaveTheOptionBitsAndFlagsAfterOk) {
  const Case cases[] = {
      {"nothing touched keeps the defaults", kDefaults, {}, kDefaults},
      {"pop up on, sounds off, the unread-first bit kept",
       kDefaults,
       {{-1, IDC_EVT_POPUP}, {-1, IDC_EVT_PLAY_SOUNDS}},
       {0x0B, 4, 4, 4, 4, 0, 0, 0, 0, 0}},
      {"bits other than the page's three are kept",
       {0x0F, 4, 4, 4, 4, 0, 0, 0, 0, 0},
       {{-1, IDC_EVT_JUMP}},
       {0x0D, 4, 4, 4, 4, 0, 0, 0, 0, 0}},
      {"through the server", kDefaults, {{-1, IDC_EVT_THRU_SERVER}}, {14, 4, 4, 4, 4, 0, 0, 0, 0, 1}},
      {"chat auto accept, minimize and join",
       kDefaults,
       {{kChat, IDC_EVT_CHAT_ACCEPT}, {kChat, IDC_EVT_CHAT_MINIMIZE}, {kChat, IDC_EVT_CHAT_JOIN}},
       {14, 0x0A, 4, 4, 4, 1, 0, 0, 0, 0}},
      {"join is cleared when auto accept goes",
       {14, 2, 4, 4, 4, 1, 0, 0, 0, 0},
       {{kChat, IDC_EVT_CHAT_DECLINE}},
       {14, 1, 4, 4, 4, 0, 0, 0, 0, 0}},
      {"join stored without auto accept is not kept", {14, 4, 4, 4, 4, 1, 0, 0, 0, 0}, {}, kDefaults},
      {"an option with no choice bit saves as decline",
       {14, 0, 0x08, 0, 0, 0, 0, 0, 0, 0},
       {},
       {14, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
      {"URL: add to bookmarks and open in the browser",
       kDefaults,
       {{kUrl, IDC_EVT_URL_BOOKMARK}, {kUrl, IDC_EVT_URL_BROWSER}},
       {14, 4, 2, 4, 4, 0, 1, 0, 0, 0}},
      {"URL: decline clears open in the browser",
       {14, 4, 4, 4, 4, 0, 1, 0, 0, 0},
       {{kUrl, IDC_EVT_URL_DECLINE}},
       {14, 4, 1, 4, 4, 0, 0, 0, 0, 0}},
      {"files: receive minimized, refuse the unlisted, overwrite",
       kDefaults,
       {{kFile, IDC_EVT_FILE_RECEIVE}, {kFile, IDC_EVT_FILE_MINIMIZE}, {kFile, IDC_EVT_FILE_NOT_LISTED},
        {kFile, IDC_EVT_FILE_OVERWRITE}},
       {14, 4, 4, 0x0A, 4, 0, 0, 1, 1, 0}},
      {"external applications: accept", kDefaults, {{kGames, IDC_EVT_GAMES_ACCEPT}}, {14, 4, 4, 4, 2, 0, 0, 0, 0, 0}},
      {"external applications: decline", kDefaults, {{kGames, IDC_EVT_GAMES_DECLINE}}, {14, 4, 4, 4, 1, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Give(m_owner, c.before);
    Run([&](BCEventsPrefsPage& page) {
      for (const Press& click : c.clicks) {
        // Both helpers pump afterwards, so the enabling rules of one click have taken effect
        // before the next.
        if (click.item < 0) Click(page, click.id);
        else ClickOn(page, click.item, click.id);
      }
    });
    ExpectHolds(m_owner, c.after);
  }
}

// Until OK the clicks live only in the controls. One is made on the page and one on a sub-page, as
// both must be discarded.
TEST_F(EventsPrefsPage, EscapeWritesNothing) {
  Give(m_owner, kDefaults);
  Run([&](BCEventsPrefsPage& page) {
    Click(page, IDC_EVT_POPUP);
    ClickOn(page, kChat, IDC_EVT_CHAT_DECLINE);
  }, false);
  ExpectHolds(m_owner, kDefaults);
}

// What OK left is what the registry gives back to the next log-in.
TEST_F(EventsPrefsPage, TheSavedOptionsComeBackFromTheRegistry) {
  Give(m_owner, kDefaults);
  Run([&](BCEventsPrefsPage& page) {
    Click(page, IDC_EVT_POPUP);
    ClickOn(page, kChat, IDC_EVT_CHAT_ACCEPT);
    ClickOn(page, kChat, IDC_EVT_CHAT_JOIN);
    ClickOn(page, kUrl, IDC_EVT_URL_DECLINE);
    ClickOn(page, kFile, IDC_EVT_FILE_OVERWRITE);
  });
  // The dialog changes only the owner in memory; this call puts it into the registry.
  m_owner.WritePrefs();
  BCOwner again(1001);
  again.ReadPrefs();
  // 14 with pop up is 15, chat accept is 2 and URL decline is 1; join and overwrite are set. The
  // file word stays 4 because overwrite is a flag of its own.
  ExpectHolds(again, {15, 2, 1, 4, 4, 1, 0, 0, 1, 0});
}

// 0x0A is 2 for auto accept plus 8 for minimize. Choosing show replaces the 2 by 4 but leaves the
// minimize box checked, though disabled, so 8 is still saved: 4 + 8 = 0x0C. Join is treated
// differently: it is unchecked as well, and is stored as 0.
TEST_F(EventsPrefsPage, AChatOptionOf0x0ALoadsAsAutoAcceptWithMinimizeAndShowThenGives0x0C) {
  m_owner.m_chatOptions = 0x0A;
  m_owner.m_joinChat = 1;
  Run([&](BCEventsPrefsPage& page) {
    HWND chat = Sub(page, kChat);
    EXPECT_TRUE(Checked(chat, IDC_EVT_CHAT_ACCEPT));
    EXPECT_FALSE(Checked(chat, IDC_EVT_CHAT_SHOW));
    EXPECT_FALSE(Checked(chat, IDC_EVT_CHAT_DECLINE));
    EXPECT_TRUE(Checked(chat, IDC_EVT_CHAT_MINIMIZE));
    EXPECT_TRUE(Enabled(chat, IDC_EVT_CHAT_MINIMIZE));
    EXPECT_TRUE(Enabled(chat, IDC_EVT_CHAT_JOIN));
    EXPECT_TRUE(Checked(chat, IDC_EVT_CHAT_JOIN));
    ClickOn(page, kChat, IDC_EVT_CHAT_SHOW);
    EXPECT_FALSE(Enabled(chat, IDC_EVT_CHAT_MINIMIZE)) << "disabled";
    EXPECT_TRUE(Checked(chat, IDC_EVT_CHAT_MINIMIZE)) << "but not cleared";
    EXPECT_FALSE(Enabled(chat, IDC_EVT_CHAT_JOIN));
    EXPECT_FALSE(Checked(chat, IDC_EVT_CHAT_JOIN)) << "join goes with auto accept";
  });
  EXPECT_EQ(m_owner.m_chatOptions, 0x0C);
  EXPECT_EQ(m_owner.m_joinChat, 0);
}

TEST_F(EventsPrefsPage, TheFileMinimizeBoxFollowsAutoReceive) {
  m_owner.m_fileOptions = 4;
  Run([&](BCEventsPrefsPage& page) {
    HWND file = Sub(page, kFile);
    EXPECT_FALSE(Enabled(file, IDC_EVT_FILE_MINIMIZE));
    ClickOn(page, kFile, IDC_EVT_FILE_RECEIVE);
    EXPECT_TRUE(Enabled(file, IDC_EVT_FILE_MINIMIZE));
    ClickOn(page, kFile, IDC_EVT_FILE_DECLINE);
    EXPECT_FALSE(Enabled(file, IDC_EVT_FILE_MINIMIZE));
  });
  // Decline alone: the minimize box was enabled for a while but never checked, so no 8 is added.
  EXPECT_EQ(m_owner.m_fileOptions, 1);
}

// Values no window of this program writes load as the defaults.
TEST_F(EventsPrefsPage, StoredValuesOutOfRangeLoadAsTheDefaults) {
  // The table has both what is stored and what OK should leave. The second also tells which boxes
  // must be checked right after loading.
  struct Bad {
    const char* name;
    Stored before;
    Stored after;
  } cases[] = {
      {"All Options 0xFF", {0xFF, 4, 4, 4, 4, 0, 0, 0, 0, 0}, kDefaults},
      {"option words out of range", {14, 0x33, 0x100, -1, 0x7FFFFFFF, 0, 0, 0, 0, 0}, kDefaults},
      {"several choice bits: show wins, then accept", {14, 7, 3, 6 | 8, 4, 0, 0, 0, 0, 0}, {14, 4, 2, 0x0C, 4, 0, 0, 0, 0, 0}},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    Give(m_owner, c.before);
    Run([&](BCEventsPrefsPage& page) {
      EXPECT_EQ(Checked(page.m_hWnd, IDC_EVT_POPUP), (c.after.all & 1) != 0);
      EXPECT_EQ(Checked(page.m_hWnd, IDC_EVT_JUMP), (c.after.all & 2) != 0);
      EXPECT_EQ(Checked(page.m_hWnd, IDC_EVT_PLAY_SOUNDS), (c.after.all & 4) != 0);
      int radios = 0;
      // Adds up the checked radios; a word with several choice bits must still check exactly one.
      for (int id : {IDC_EVT_CHAT_SHOW, IDC_EVT_CHAT_ACCEPT, IDC_EVT_CHAT_DECLINE}) radios += Checked(Sub(page, kChat), id);
      EXPECT_EQ(radios, 1) << "one choice shows";
    });
    ExpectHolds(m_owner, c.after);
  }
}

TEST_F(EventsPrefsPage, TheComboShowsOneSubPageAndItsPicture) {
  Run([&](BCEventsPrefsPage& page) {
    // Picture index by Item value. It is not the item's own number: the URL item, 1, shows picture
    // 3.
    const int icons[] = {0, 3, 2, 4};
    EXPECT_EQ(page.GetSelection(), kChat);
    EXPECT_TRUE(IsWindowVisible(Sub(page, kChat)));
    for (int item : {kUrl, kFile, kGames}) EXPECT_FALSE(IsWindowVisible(Sub(page, item))) << item;
    EXPECT_EQ(page.GetIconIndex(), 0);
    // Goes through the items out of order and picks the last one twice, since choosing the item
    // already shown must not hide its sub-page.
    for (int item : {kGames, kUrl, kFile, kGames, kGames}) {
      SCOPED_TRACE(item);
      Choose(page, item);
      EXPECT_EQ(page.GetSelection(), item);
      EXPECT_EQ(page.GetIconIndex(), icons[item]);
      for (int other = 0; other < 4; ++other) EXPECT_EQ(IsWindowVisible(Sub(page, other)) != FALSE, other == item) << other;
    }
    // Every sub-page sits in the frame of the lower group.
    RECT frame{};
    // Screen coordinates for both rectangles, so they compare directly. The comparisons are
    // strict: a sub-page touching the frame's line would fail.
    GetWindowRect(GetDlgItem(page.m_hWnd, IDC_EVT_FRAME), &frame);
    for (int item = 0; item < 4; ++item) {
      RECT r{};
      GetWindowRect(Sub(page, item), &r);
      EXPECT_GT(r.left, frame.left);
      EXPECT_GT(r.top, frame.top);
      EXPECT_LT(r.right, frame.right);
      EXPECT_LT(r.bottom, frame.bottom);
    }
  }, false);
}

TEST_F(EventsPrefsPage, APageLoadRefillsThePageAndEverySubPage) {
  Run([&](BCEventsPrefsPage& page) {
    // Puts the controls into a state that differs from the values set next, so the load has
    // something to overwrite.
    Click(page, IDC_EVT_POPUP);
    ClickOn(page, kGames, IDC_EVT_GAMES_DECLINE);
    m_owner.m_allOptions = 0x01;
    m_owner.m_extOptions = 2;
    m_owner.m_refuseFileNotInList = 1;
    // The owner was changed behind the page's back, and only this message makes the controls
    // follow. 0x01 means pop up alone, so sounds go off and Configure with them; the external word
    // 2 checks accept instead of the decline just clicked.
    SendMessage(page.m_hWnd, WM_PAGE_LOAD, 0, 0);
    EXPECT_TRUE(Checked(page.m_hWnd, IDC_EVT_POPUP));
    EXPECT_FALSE(Checked(page.m_hWnd, IDC_EVT_PLAY_SOUNDS));
    EXPECT_FALSE(Enabled(page.m_hWnd, IDC_EVT_SOUNDS_CONFIGURE));
    EXPECT_TRUE(Checked(Sub(page, kGames), IDC_EVT_GAMES_ACCEPT));
    EXPECT_FALSE(Checked(Sub(page, kGames), IDC_EVT_GAMES_DECLINE));
    EXPECT_TRUE(Checked(Sub(page, kFile), IDC_EVT_FILE_NOT_LISTED));
    EXPECT_EQ(SendMessage(page.m_hWnd, WM_PAGE_CAN_NEXT, 0, 0), 0) << "never invalid";
  }, false);
}

TEST_F(EventsPrefsPage, PlaySoundsEnablesConfigureWhichStartsTheSetProgramWithoutAShell) {
  const std::string folder = testsupport::PrivateHomePath() + "/events-configure";
  // A file left by an earlier run would satisfy the check at the end, so the folder starts empty.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // One argument with blanks, a semicolon and a substitution: a shell would
  // have split it and run the rest.
  const std::string made = folder + "/sound settings; $(id) & `id`";
  // Makes sure no command is set for the first click on Configure.
  RegDeleteKeyTree(HKEY_CURRENT_USER, kDefaultPrefsKey);
  Run([&](BCEventsPrefsPage& page) {
    EXPECT_TRUE(Enabled(page.m_hWnd, IDC_EVT_SOUNDS_CONFIGURE)) << "sounds play by default";
    Click(page, IDC_EVT_PLAY_SOUNDS);
    EXPECT_FALSE(Enabled(page.m_hWnd, IDC_EVT_SOUNDS_CONFIGURE));
    Click(page, IDC_EVT_PLAY_SOUNDS);
    EXPECT_TRUE(Enabled(page.m_hWnd, IDC_EVT_SOUNDS_CONFIGURE));
    Click(page, IDC_EVT_SOUNDS_CONFIGURE);  // none set: nothing starts
    // With nothing started there is nothing to wait for, and this returns true.
    EXPECT_TRUE(platform::WaitStartedPrograms(5000));
    // The path is in quotes within the command, so that it is one argument despite its blanks.
    RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", kSoundSettingsCommandValue,
                     ("/usr/bin/touch \"" + made + "\"").c_str());
    Click(page, IDC_EVT_SOUNDS_CONFIGURE);
    // The program runs on its own, so its end is awaited before the file is looked for.
    EXPECT_TRUE(platform::WaitStartedPrograms(5000));
  }, false);
  // Removed again, so later tests do not find this command.
  RegDeleteKeyTree(HKEY_CURRENT_USER, kDefaultPrefsKey);
  EXPECT_TRUE(fs::exists(made)) << made;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // One entry means the name stayed whole. Split at the blank, the command would have left a file
  // called "sound" here instead.
  EXPECT_EQ(names.size(), 1u);
}

// Every control shows whole inside its page, and each page inside the tab,
// at 96 and at 192 dots per inch; the pictures go beside the test output.
TEST_F(EventsPrefsPage, NothingIsCutAtEitherResolution) {
  const std::vector<int> pageControls = {IDC_EVT_POPUP, IDC_EVT_JUMP, IDC_EVT_PLAY_SOUNDS, IDC_EVT_SOUNDS_CONFIGURE,
                                         IDC_EVT_THRU_SERVER, IDC_EVT_KIND, IDC_EVT_ICON, IDC_EVT_FRAME};
  // In the order of the Item values, as the loop below uses one index for the sub-page, its
  // controls and its name.
  const std::vector<std::vector<int>> subControls = {
      {IDC_EVT_CHAT_SHOW, IDC_EVT_CHAT_ACCEPT, IDC_EVT_CHAT_DECLINE, IDC_EVT_CHAT_MINIMIZE, IDC_EVT_CHAT_JOIN},
      {IDC_EVT_URL_SHOW, IDC_EVT_URL_BOOKMARK, IDC_EVT_URL_DECLINE, IDC_EVT_URL_BROWSER},
      {IDC_EVT_FILE_SHOW, IDC_EVT_FILE_RECEIVE, IDC_EVT_FILE_DECLINE, IDC_EVT_FILE_MINIMIZE, IDC_EVT_FILE_NOT_LISTED,
       IDC_EVT_FILE_OVERWRITE},
      {IDC_EVT_GAMES_SHOW, IDC_EVT_GAMES_ACCEPT, IDC_EVT_GAMES_DECLINE}};
  const char* names[] = {"chat", "url", "file", "games"};
  // A control may touch the edge of its page but not pass it, so equal coordinates are accepted.
  auto inside = [](HWND outer, HWND control) {
    RECT o{}, r{};
    GetWindowRect(outer, &o);
    GetWindowRect(control, &r);
    EXPECT_GE(r.left, o.left);
    EXPECT_GE(r.top, o.top);
    EXPECT_LE(r.right, o.right);
    EXPECT_LE(r.bottom, o.bottom);
  };
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    // Set before the dialog is made, because the layout takes its scale from it.
    platform::SetDisplayDpi(dpi);
    Run([&](BCEventsPrefsPage& page) {
      for (int id : pageControls) inside(page.m_hWnd, GetDlgItem(page.m_hWnd, id));
      for (int item = 0; item < 4; ++item) {
        SCOPED_TRACE(names[item]);
        // Shows the sub-page before the picture is taken; otherwise the picture would hold the one
        // chosen before.
        Choose(page, item);
        for (int id : subControls[item]) inside(Sub(page, item), GetDlgItem(Sub(page, item), id));
        // The 96 picture has no suffix: chat gives prefs-events-chat.png and
        // prefs-events-chat-192.png.
        const std::string file = std::string("prefs-events-") + names[item] + (dpi == 96 ? "" : "-192") + ".png";
        m_desktop->Snapshot(GetParent(page.m_hWnd), SnapshotPath(file.c_str()));
      }
    }, false);
  }
  // The scale outlives this test, so it goes back to 96 for those that follow.
  platform::SetDisplayDpi(96);
}

}  // namespace
