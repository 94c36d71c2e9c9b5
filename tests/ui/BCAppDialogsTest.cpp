// The small application dialogs on the headless desktop: the network-
// detection offer, the connection-lost question, the on-line alert, the
// missing application, the work-mode choice, the menus' mouse button, the
// one-shot notes, a contact's status text and the about box. Each is opened
// as the program opens it (the core's entry or launcher), driven through
// the desktop, and judged by its controls, its answer and the registry.
#include <gtest/gtest.h>

#include <string>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCExternalApp.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"
#include "support/ScopedOps.h"
#include "ui/BCAppDialogs.h"
#include "ui/BCOneShotNoteDialog.h"
#include "ui/BCStatusNoticeDialog.h"
#include "AppDialogsFixture.h"

namespace {

using appdialogstest::Fixture;

// The fakes in these tests are lambdas without captures, so whatever they count, record or answer
// has to live at namespace scope or in a static local.
int g_modeRefreshes = 0;
int g_browser = 0;
int g_browserAnswer = 1;
std::string g_opened;

// Takes the current desktop operations and replaces the two browser entries, so the rest keep
// working as the fixture set them. Clearing g_opened matters to tests that call this once per row:
// an address left from the row before could otherwise satisfy the next comparison.
void InstallBrowser(int present, int answer) {
  g_browser = present;
  g_browserAnswer = answer;
  g_opened.clear();
  BCDesktopOps services = DesktopOps();
  services.HasBrowser = [] { return g_browser; };
  services.OpenUrl = [](const char* url) {
    // A std::string must not be built from a null pointer, so a null address is recorded as empty.
    // The address is recorded before the answer is given, so a failing browser still shows what it
    // was asked to open.
    g_opened = url ? url : "";
    return g_browserAnswer;
  };
  InstallDesktopOps(services);
}

// Adds two fakes to the shared fixture: a working browser and a counter in place of the main
// window's mode-item refresh. The base is set up first and torn down last, so these replacements
// lie within its lifetime.
class AppDialogs : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    InstallBrowser(1, 1);
    g_modeRefreshes = 0;
    BCMainWindowOps main = MainWindowOps();
    main.UpdateModeItems = [] { ++g_modeRefreshes; };
    // What the install call returns is kept, because TearDown installs it again; without that the
    // counting lambda would stay in place after the test.
    m_main = InstallMainWindowOps(main);
  }
  void TearDown() override {
    InstallMainWindowOps(m_main);
    Fixture::TearDown();
  }
  // Searches the owner's registry and gives null when no window of that kind is open, so callers
  // assert before using the handle. Windows that belong to a contact are not found here; the
  // on-line alert test looks in the contact's own registry.
  HWND Open(int kind) {
    CWnd* window = m_owner->m_windows.FindByKind(kind);
    return window ? window->m_hWnd : nullptr;
  }
  BCMainWindowOps m_main;
};

// ---- the network-detection offer ------------------------------------------------

struct NetMonitorRow {
  const char* name;
  int button;
  bool dontAsk;
  int result;
  // Expected both in g_LaunchBrowser and in the stored "Launch Browser" value.
  int launchBrowser;
  int launchWarning;  // stored afterwards (-1: not written)
};

// The box and the button are independent: "no and never again" expects launch 0 and also a stored
// warning of 0, so the tick counts even when the offer is refused. Without the tick the warning
// must not be written at all.
const NetMonitorRow kNetMonitorRows[] = {
    {"yes", IDOK, false, IDOK, 1, -1},
    {"no", IDCANCEL, false, IDCANCEL, 0, -1},
    {"yes and never again", IDOK, true, IDOK, 1, 0},
    {"no and never again", IDCANCEL, true, IDCANCEL, 0, 0},
};

TEST_F(AppDialogs, TheNetworkDetectionOfferStoresItsAnswer) {
  for (const NetMonitorRow& row : kNetMonitorRows) {
    SCOPED_TRACE(row.name);
    // The value is removed first because an earlier row may have written it; a leftover 0 would
    // hide the difference between "not written" and "written as 0".
    Forget(kAgentKey, "", "Launch Warning");
    // Minus one is neither answer, so the check below fails if the dialog leaves the global alone.
    g_LaunchBrowser = -1;
    // The handler is registered before the dialog runs, since the modal call does not return until
    // something inside it has pressed a button.
    m_desktop->OnModal(IDD_NET_MONITOR, [&](HWND d) {
      if (row.result == IDOK && !row.dontAsk) Snapshot(d, "net-monitor");
      if (row.dontAsk) ClickControl(d, IDC_DONT_SHOW);
      ClickControl(d, row.button);
    });
    EXPECT_EQ(RunNetMonitorDialog(), row.result);
    EXPECT_EQ(g_LaunchBrowser, row.launchBrowser);
    int browser = -1, warning = -1;
    EXPECT_TRUE(RegReadBoolAt(HKEY_CURRENT_USER, kAgentKey, "\\Apps", "Launch Browser", &browser));
    EXPECT_EQ(browser, row.launchBrowser);
    // The result of this read is not asserted, because in the rows without the tick the value is
    // absent and warning has to keep its starting -1.
    RegReadBoolAt(HKEY_CURRENT_USER, kAgentKey, "", "Launch Warning", &warning);
    EXPECT_EQ(warning, row.launchWarning);
  }
}

// ---- the connection lost ------------------------------------------------------------

struct ConnectionLostRow {
  const char* name;
  int attempt;   // g_ReconnectAttempt before
  bool toggle;   // the box is clicked
  int button;
  int result;
  int autoRetry;  // what the caller reads
};

// An attempt of -1 opens with the box clear, the other values with it ticked. So attempt 2 plus
// one click gives a cleared box and autoRetry 0, while -1 plus one click gives 1. In the cancel
// row the click clears the box too, but cancelling discards it and the caller still reads the
// initial 1.
const ConnectionLostRow kConnectionLostRows[] = {
    {"connect now, counter running", 0, false, IDC_CONNECT_NOW, 1, 1},
    {"later, counter stopped", -1, false, IDC_CONNECT_LATER, 3, 0},
    {"later, box ticked", -1, true, IDC_CONNECT_LATER, 3, 1},
    {"connect, box cleared", 2, true, IDC_CONNECT_NOW, 1, 0},
    {"cancel keeps what it started with", 0, true, IDCANCEL, 0, 1},
};

TEST_F(AppDialogs, TheConnectionLostQuestionAnswersOneThreeOrZero) {
  for (const ConnectionLostRow& row : kConnectionLostRows) {
    SCOPED_TRACE(row.name);
    g_ReconnectAttempt = row.attempt;
    bool startedChecked = false;
    m_desktop->OnModal(IDD_CONNECTION_LOST, [&](HWND d) {
      // Read before the toggle, so it shows the state the dialog chose for itself from
      // g_ReconnectAttempt.
      startedChecked = IsDlgButtonChecked(d, IDC_RECONNECT) == BST_CHECKED;
      if (row.button == IDC_CONNECT_NOW && row.attempt == 0) Snapshot(d, "connection-lost");
      if (row.toggle) ClickControl(d, IDC_RECONNECT);
      ClickControl(d, row.button);
    });
    // No row expects -5, so a dialog that never writes its output is caught.
    int autoRetry = -5;
    EXPECT_EQ(RunConnectionLostDialog(&autoRetry), row.result);
    EXPECT_EQ(startedChecked, row.attempt != -1);
    EXPECT_EQ(autoRetry, row.autoRetry);
  }
  // The counter is a global that outlives the fixture object, so it is put back for the tests that
  // follow.
  g_ReconnectAttempt = 0;
}

// The address comes from the "Network Status" bookmark written first. Pressing the button must
// leave the question open whether or not the browser starts; the later Cancel is what ends it with
// 0. A browser answer of 0 must add exactly one message box, an answer of 1 none.
TEST_F(AppDialogs, TheNetworkStatusButtonOpensTheHelpTopicOrSaysTheBrowserFailed) {
  ASSERT_TRUE(RegWriteStringAt(HKEY_CURRENT_USER, kProductKey, "Bookmarks", "Network Status",
                               "http://help.example/network"));
  for (int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    InstallBrowser(1, answer);
    std::string box;
    if (!answer) AnswerNextBox(&box);
    // Static so that the captureless lambda can count in it. A static is initialised once, hence
    // the separate reset on each pass.
    static int boxes;
    boxes = 0;
    BCUiDialogOps windows = UiDialogOps();
    windows.MessageBoxById = [](int text, int caption, UINT type) {
      EXPECT_EQ(text, 61263);
      EXPECT_EQ(caption, 0);
      // Masking keeps the button flags out of the comparison, so the check depends on the icon
      // bits alone.
      EXPECT_EQ(type & MB_ICONSTOP, static_cast<UINT>(MB_ICONSTOP));
      ++boxes;
      return static_cast<int>(IDOK);
    };
    ScopedOps<BCUiDialogOps, InstallUiDialogOps> boxesSeen(windows);
    m_desktop->OnModal(IDD_CONNECTION_LOST, [&](HWND d) {
      ClickControl(d, IDC_NETWORK_STATUS);
      EXPECT_TRUE(IsWindowVisible(d));
      ClickControl(d, IDCANCEL);
    });
    int autoRetry = 0;
    EXPECT_EQ(RunConnectionLostDialog(&autoRetry), 0);
    EXPECT_EQ(g_opened, "http://help.example/network");
    EXPECT_EQ(boxes, answer ? 0 : 1);
  }
}

// ---- the on-line alert --------------------------------------------------------------

TEST_F(AppDialogs, TheOnlineAlertOpensOncePerContactWithHisNameCutToTheLimit) {
  struct Row {
    const char* name;
    std::string nick;
    std::string shown;
  };
  // "User " and 253 letters reach byte 258; the two-byte letter after them
  // would end past the 259 bytes the text may hold.
  std::string longName(300, 'x');
  // Two bytes replace two, so the name stays 300 bytes long and the letter occupies offsets 253
  // and 254. With the five bytes of "User " it would end at 260, so the expected text stops before
  // it at 258 bytes, and the " is Online" ending is lost as well.
  longName.replace(253, 2, "\xC3\xA9");
  const Row rows[] = {
      {"a plain name", "Alice", "User Alice is Online"},
      {"a long name is cut at a character", longName, "User " + longName.substr(0, 253)},
  };
  DWORD uin = 5000;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh contact with its own number per row, starting at 5001, so no row meets an alert
    // opened for an earlier one.
    BCContact contact(KIND_LISTED_ONLINE, ++uin, row.nick.c_str());
    EXPECT_EQ(OpenOnlineAlert(&contact), 1);
    // The alert is registered with the contact, not with the owner, which is why Open() is not
    // used here.
    CWnd* alert = contact.m_windows.FindByKind(WK_ONLINE_ALERT);
    ASSERT_NE(alert, nullptr);
    m_desktop->Pump();
    std::string text = m_desktop->Control(alert->m_hWnd, IDC_ALERT_TEXT).text;
    EXPECT_LE(text.size(), 259u);
    EXPECT_EQ(text.rfind("User ", 0), 0u);
    EXPECT_EQ(text, row.shown);
    if (row.nick == "Alice") Snapshot(alert->m_hWnd, "online-alert");
    // The alert has to be closed within the pass: the contact and its registry are locals that go
    // away at the end of it.
    ClickControl(alert->m_hWnd, IDOK);
    m_desktop->Pump();
    EXPECT_FALSE(contact.m_windows.HasKind(WK_ONLINE_ALERT)) << "OK closes it through his registry";
  }
}

// ---- the missing application ----------------------------------------------------

TEST_F(AppDialogs, TheMissingApplicationOffersItsPageOnlyWithABrowserAndAnAddress) {
  // The web button needs both a browser and an address; lacking either, it is disabled and the
  // test leaves by the keyboard instead.
  struct Row {
    const char* name;
    int browser;
    const char* url;
    bool enabled;
  };
  const Row rows[] = {
      {"browser and address", 1, "https://apps.example/phone", true},
      {"no browser", 0, "https://apps.example/phone", false},
      {"no address", 1, "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InstallBrowser(row.browser, 1);
    BCExternalApp app(10, "Phone Ünïcode", "phone.exe", "", "", "", "", "", 1);
    app.m_url = StrDupOrNull(row.url);
    // This dialog has no fixed window kind. It borrows one, is registered under it before the
    // window is created, and must give it back when it closes.
    int kind = AllocWindowKind();
    auto* dialog = new BCMissingAppDialog(m_owner, app, kind);
    m_owner->m_windows.Add(dialog, kind, 0, 0);
    ASSERT_TRUE(dialog->CreateModeless(IDD_MISSING_APP));
    // The handle is taken while the dialog object is certainly alive. After the close the test
    // asks only about the handle and the registry and does not touch the object again.
    HWND hwnd = dialog->m_hWnd;
    m_desktop->Pump();
    EXPECT_TRUE(IsWindowVisible(hwnd)) << "its template makes it visible";
    EXPECT_EQ(m_desktop->Control(hwnd, IDC_APP_NAME).text, "Phone Ünïcode");
    EXPECT_EQ(m_desktop->Control(hwnd, IDC_WEB).enabled, row.enabled);
    if (row.enabled) {
      Snapshot(hwnd, "missing-app");
      // Opening the page also ends the dialog: the checks after the branch expect the window gone
      // in both cases.
      ClickControl(hwnd, IDC_WEB);
      EXPECT_EQ(g_opened, row.url);
    } else {
      m_desktop->Key(VK_RETURN);  // Enter is Cancel here
    }
    m_desktop->Pump();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(m_owner->m_windows.HasKind(kind));
    // Getting the same number again shows that closing released it. The check itself takes the
    // kind, so it is released once more to leave the allocator as the next row expects it.
    EXPECT_EQ(AllocWindowKind(), kind) << "its dynamic kind is free again";
    ReleaseWindowKind(kind);
  }
}

// ---- the work-mode choice -----------------------------------------------------------

struct ModeRow {
  const char* name;
  int novice;
  int reminder;
  int press;  // a control id, 0 for none
  int novice_after;
  long noviceCounter;  // stored afterwards (-1: not written)
  long menuCounter;
  int reminderStored;
  bool closes;
};

// Switching to simple stores 0 in both counters; switching to advanced resets the novice counter
// and leaves the menu counter unwritten. Turning the reminder off stores 0 for it and resets the
// novice counter, while turning it on stores just the 1. A mode switch closes the window, a
// reminder click does not.
const ModeRow kModeRows[] = {
    {"advanced to simple", 0, 1, IDC_SIMPLE_MODE, 1, 0, 0, -1, true},
    {"simple to advanced", 1, 1, IDC_ADVANCED_MODE, 0, 0, -1, -1, true},
    {"reminder off", 1, 1, IDC_NOVICE_REMINDER, 1, 0, -1, 0, false},
    {"reminder on", 1, 0, IDC_NOVICE_REMINDER, 1, -1, -1, 1, false},
};

TEST_F(AppDialogs, TheModeChoiceWritesItsPreferences) {
  for (const ModeRow& row : kModeRows) {
    SCOPED_TRACE(row.name);
    // Removing the four values makes "not written" visible as -1 in the checks below, whatever the
    // previous row stored.
    for (const char* name : {"Novice", "Novice Counter", "Menu Counter", "Novice Reminder"})
      Forget(g_OwnerKeyPath, "Prefs", name);
    m_owner->m_novice = row.novice;
    m_owner->m_noviceReminder = row.reminder;
    // Both counters start away from zero, so a stored 0 must come from a reset and cannot be the
    // current value written out.
    m_owner->m_noviceCounter = 7;
    m_owner->m_menuCounter = 9;
    g_modeRefreshes = 0;
    ASSERT_EQ(OpenWorkModeChoice(), 1);
    HWND hwnd = Open(WK_WORK_MODE);
    ASSERT_NE(hwnd, nullptr);
    m_desktop->Pump();
    EXPECT_EQ(OpenWorkModeChoice(), 1) << "a second launch brings it forward";
    EXPECT_EQ(m_owner->m_windows.GetCount(), 1);
    // The button for the mode already in force is disabled, and the reminder can be changed only
    // in the simple mode. With novice 1, for example, Simple is off while Advanced and the
    // reminder are on.
    EXPECT_EQ(m_desktop->Control(hwnd, IDC_SIMPLE_MODE).enabled, !row.novice);
    EXPECT_EQ(m_desktop->Control(hwnd, IDC_ADVANCED_MODE).enabled, !!row.novice);
    EXPECT_EQ(m_desktop->Control(hwnd, IDC_NOVICE_REMINDER).enabled, !!row.novice);
    EXPECT_EQ(m_desktop->Control(hwnd, IDC_MODE_STATUS).text,
              row.novice ? "You are working in the simple mode." : "You are working in the advanced mode.");
    if (row.press == IDC_SIMPLE_MODE) Snapshot(hwnd, "mode-choice");
    ClickControl(hwnd, row.press);
    m_desktop->Pump();
    EXPECT_EQ(m_owner->m_novice, row.novice_after);
    // The reminder rows must not store the mode, since it did not change; they expect -1 here and
    // no refresh of the main window's mode items.
    EXPECT_EQ(StoredFlag("Novice"), row.closes ? row.novice_after : -1);
    EXPECT_EQ(StoredNumber("Novice Counter"), row.noviceCounter);
    EXPECT_EQ(StoredNumber("Menu Counter"), row.menuCounter);
    EXPECT_EQ(StoredFlag("Novice Reminder"), row.reminderStored);
    EXPECT_EQ(g_modeRefreshes, row.closes ? 1 : 0);
    EXPECT_EQ(IsWindow(hwnd) != FALSE, !row.closes);
    // The reminder rows leave the window open. It must be closed before the next pass, or the
    // launcher would bring this one forward with the old row's controls.
    if (IsWindow(hwnd)) {
      ClickControl(hwnd, IDOK);
      m_desktop->Pump();
      EXPECT_FALSE(IsWindow(hwnd));
    }
  }
}

TEST_F(AppDialogs, TheModeChoicesStatusLineIsRedOnTheButtonFace) {
  ASSERT_EQ(OpenWorkModeChoice(), 1);
  HWND hwnd = Open(WK_WORK_MODE);
  HWND line = GetDlgItem(hwnd, IDC_MODE_STATUS);
  HDC dc = GetDC(line);
  // Windows asks a static control's parent for its colours with this message, passing the device
  // context and the control. Sending it by hand lets the test read the dialog's choice back from
  // the context without waiting for a paint.
  SendMessage(hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(line));
  EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
  ReleaseDC(line, dc);
}

// ---- the menus' mouse button -------------------------------------------------------

struct MenuRow {
  const char* name;
  int leftClick;
  int warning;
  int pressRadio;  // 0: none
  bool toggleBox;
  int leftAfter;
  int warningAfter;
};

// The box means the opposite of the stored warning: warning 1 shows it clear, and ticking it
// stores 0. In "left chosen, never again" the button goes from 0 to 1 and the warning from 1 to 0.
// The last row presses nothing before OK, and both values must come through unchanged.
const MenuRow kMenuRows[] = {
    {"left kept, box shown unticked", 1, 1, 0, false, 1, 1},
    {"right chosen", 1, 1, IDC_MENU_RIGHT, false, 0, 1},
    {"left chosen, never again", 0, 1, IDC_MENU_LEFT, true, 1, 0},
    {"a cleared warning shows the box ticked", 0, 0, 0, false, 0, 0},
};

TEST_F(AppDialogs, TheMenuButtonChoiceWritesItsPreferences) {
  for (const MenuRow& row : kMenuRows) {
    SCOPED_TRACE(row.name);
    m_owner->m_menuLeftClick = row.leftClick;
    m_owner->m_warnings[WARN_LEFT_BUTTON] = row.warning;
    // The argument 1 forces the window open; the last row depends on it, because its warning is
    // already 0.
    EXPECT_EQ(OpenMenuButtonChoice(1), 1);
    HWND hwnd = Open(WK_MOUSE_CHOICE);
    ASSERT_NE(hwnd, nullptr);
    m_desktop->Pump();
    EXPECT_EQ(IsDlgButtonChecked(hwnd, IDC_MENU_LEFT) == BST_CHECKED, !!row.leftClick);
    EXPECT_EQ(IsDlgButtonChecked(hwnd, IDC_MENU_RIGHT) == BST_CHECKED, !row.leftClick);
    EXPECT_EQ(IsDlgButtonChecked(hwnd, IDC_MENU_NO_WARNING) == BST_CHECKED, !row.warning);
    if (row.pressRadio == IDC_MENU_RIGHT) Snapshot(hwnd, "menu-config");
    if (row.pressRadio) ClickControl(hwnd, row.pressRadio);
    if (row.toggleBox) ClickControl(hwnd, IDC_MENU_NO_WARNING);
    ClickControl(hwnd, IDOK);
    m_desktop->Pump();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(m_owner->m_menuLeftClick, row.leftAfter);
    EXPECT_EQ(StoredFlag("Menu Left Click"), row.leftAfter);
    EXPECT_EQ(StoredFlag("LeftButton Warning"), row.warningAfter);
  }
}

TEST_F(AppDialogs, TheModeChoicesMouseButtonOpensTheMenuButtonChoiceEvenWithItsWarningOff) {
  m_owner->m_warnings[WARN_LEFT_BUTTON] = 0;
  EXPECT_EQ(OpenMenuButtonChoice(0), 0) << "without the force flag it stays shut";
  ASSERT_EQ(OpenWorkModeChoice(), 1);
  // The warning is still 0 at this point, so the window can appear only if the mode choice's
  // button launches it past that check.
  ClickControl(Open(WK_WORK_MODE), IDC_MOUSE_SETTINGS);
  m_desktop->Pump();
  EXPECT_NE(Open(WK_MOUSE_CHOICE), nullptr);
}

// ---- the one-shot notes -----------------------------------------------------------

struct NoteRow {
  const char* name;
  int (*launch)();
  int kind;
  const char* preference;
  const char* caption;
};

// These wrappers give the three launchers one signature, so the table can hold plain function
// pointers; the connection-lost note also gets its argument fixed at 1.
int InvisibleNote() { return ShowInvisibleModeNote(); }
int RunningNote() { return ShowAlreadyRunningNote(); }
int LostNote() { return ShowConnectionLostNote(1); }

const NoteRow kNoteRows[] = {
    {"invisible mode", InvisibleNote, WK_INVISIBLE_NOTE, "Invisible Warning", "Invisible Mode"},
    {"already running", RunningNote, WK_ALREADY_RUNNING_NOTE, "RunTwice Warning", "ZEL Is Already Running"},
    {"connection lost", LostNote, WK_CONNECTION_LOST_NOTE, "LastStatus Warning", "Connection Lost"},
};

TEST_F(AppDialogs, EachOneShotNoteOpensOnceAndItsBoxClearsItsPreference) {
  for (bool dontShow : {false, true}) {
    for (const NoteRow& row : kNoteRows) {
      SCOPED_TRACE(std::string(row.name) + (dontShow ? ", never again" : ""));
      // A "never again" pass clears a warning, and a cleared warning can keep a note shut, so all
      // are set again before each launch.
      m_owner->SetAllWarnings(1);
      g_ReconnectAttempt = 0;
      ASSERT_EQ(row.launch(), 1);
      HWND hwnd = Open(row.kind);
      ASSERT_NE(hwnd, nullptr);
      m_desktop->Pump();
      EXPECT_EQ(row.launch(), 1) << "a second launch brings it forward";
      EXPECT_EQ(m_owner->m_windows.GetCount(), 1);
      char caption[128] = "";
      GetWindowText(hwnd, caption, sizeof caption);
      EXPECT_STREQ(caption, row.caption);
      EXPECT_FALSE(m_desktop->Control(hwnd, IDCANCEL).visible) << "OK alone";
      EXPECT_TRUE(m_desktop->Control(hwnd, IDC_DONT_SHOW).visible);
      if (!dontShow && row.kind == WK_INVISIBLE_NOTE) Snapshot(hwnd, "one-shot-note");
      if (dontShow) ClickControl(hwnd, IDC_DONT_SHOW);
      ClickControl(hwnd, IDOK);
      m_desktop->Pump();
      EXPECT_FALSE(IsWindow(hwnd));
      // OK stores the preference in both cases: 1 when the box was left alone, 0 when it was
      // ticked.
      EXPECT_EQ(StoredFlag(row.preference), dontShow ? 0 : 1);
    }
  }
}

TEST_F(AppDialogs, ANoteWhosePreferenceIsClearedStaysShutExceptTheInvisibleOne) {
  m_owner->SetAllWarnings(0);
  g_ReconnectAttempt = 0;
  EXPECT_EQ(ShowAlreadyRunningNote(), 0);
  EXPECT_EQ(ShowConnectionLostNote(1), 0);
  EXPECT_EQ(ShowInvisibleModeNote(), 1) << "the invisible-mode note has no preference that stops it";
}

TEST_F(AppDialogs, ANoteOfAKindOutsideTheTableSetsTheInvisibleWarning) {
  struct Row {
    int kind;
    BCWarning warning;
  };
  // Kinds 2041, 2045 and 2099 all end at the invisible warning, the last two by falling through to
  // the default. The other four have warnings of their own, which shows that the fallback does not
  // swallow them.
  const Row rows[] = {{2041, WARN_INVISIBLE}, {2045, WARN_INVISIBLE}, {2099, WARN_INVISIBLE}, {2049, WARN_REMINDER},
                      {2058, WARN_RETRIEVE_LOCATIONS}, {2060, WARN_EXT}, {2042, WARN_LEFT_BUTTON}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    m_owner->SetAllWarnings(1);
    // Built directly instead of through a launcher, because a launcher would fix the kind. It
    // lives on the stack and runs modally, so it is still valid when the handler clicks in it.
    BCOneShotNoteDialog note(m_owner, row.kind, 61483, 61484, 61);
    m_desktop->OnModal(IDD_WARNING, [&](HWND d) {
      ClickControl(d, IDC_DONT_SHOW);
      ClickControl(d, IDOK);
    });
    note.DoModal();
    // The tick has to reach both the owner's copy in memory and the stored value whose name stands
    // at the same index.
    EXPECT_EQ(m_owner->m_warnings[row.warning], 0);
    EXPECT_EQ(StoredFlag(kWarningNames[row.warning]), 0);
  }
}

// ---- a contact's status text -------------------------------------------------------

struct StatusRow {
  const char* name;
  // Zero means there is no third button; the don't-show box is offered in its place.
  UINT button3;
  int button1Enabled;
  int button3Enabled;
  int press;
  int result;
  int dontShow;
};

// The results are not control ids throughout: OK gives IDOK, the third button gives 3 and Cancel
// gives 0. The second row closes with Cancel and still expects dontShow 1, so the tick survives a
// cancelled notice.
const StatusRow kStatusRows[] = {
    {"two buttons, OK", 0, 1, 1, IDOK, IDOK, 0},
    {"two buttons, the box ticked and closed", 0, 1, 1, IDCANCEL, 0, 1},
    {"three buttons, the third", 61445, 1, 1, IDC_STATUS_THIRD, 3, 0},
    {"three buttons, cancel", 61445, 0, 0, IDCANCEL, 0, 0},
};

TEST_F(AppDialogs, TheStatusTextOffersTheCallersChoices) {
  BCContact contact(KIND_LISTED_ONLINE, 7001, "Bob");
  for (const StatusRow& row : kStatusRows) {
    SCOPED_TRACE(row.name);
    BCStatusNoticeDialog notice(&contact, "Gone fishing", 24, 61461, 61442, 61441, row.button3, 61444,
                                row.button1Enabled, row.button3Enabled, nullptr);
    m_desktop->OnModal(IDD_STATUS_NOTICE, [&](HWND d) {
      char caption[128] = "";
      GetWindowText(d, caption, sizeof caption);
      EXPECT_STREQ(caption, "User Bob is Away");
      EXPECT_EQ(m_desktop->Control(d, IDC_STATUS_TEXT).text, "Gone fishing");
      EXPECT_EQ(m_desktop->Control(d, IDC_NOTICE).text, "The user is away and left this message:");
      EXPECT_EQ(m_desktop->Control(d, IDC_NOTICE_LABEL).text, "Away message:");
      EXPECT_EQ(m_desktop->Control(d, IDOK).text, "Leave a Message");
      EXPECT_EQ(m_desktop->Control(d, IDOK).enabled, !!row.button1Enabled);
      EXPECT_EQ(m_desktop->Control(d, IDC_STATUS_THIRD).visible, row.button3 != 0);
      EXPECT_EQ(m_desktop->Control(d, IDC_DONT_SHOW_STATUS).visible, row.button3 == 0);
      EXPECT_EQ(m_desktop->Control(d, IDCANCEL).text, row.button3 ? "Cancel" : "OK");
      // The third button and the don't-show box exclude each other, and button3Enabled governs
      // whichever of the two is on show.
      int optional = row.button3 ? IDC_STATUS_THIRD : IDC_DONT_SHOW_STATUS;
      EXPECT_EQ(m_desktop->Control(d, optional).enabled, !!row.button3Enabled);
      if (row.press == IDOK && !row.button3) Snapshot(d, "status-notice");
      if (row.dontShow) ClickControl(d, IDC_DONT_SHOW_STATUS);
      // A disabled button takes no click, so in that case the command is sent straight to the
      // dialog with the control's id, as the button itself would send it.
      if (m_desktop->Control(d, row.press).enabled) ClickControl(d, row.press);
      else SendMessage(d, WM_COMMAND, row.press, 0);
    });
    EXPECT_EQ(notice.DoModal(), row.result);
    // The tick is read from the dialog object after the window has closed; the caller gets it from
    // there, apart from the result.
    EXPECT_EQ(notice.m_dontShow, row.dontShow);
  }
}

// ---- the about box ------------------------------------------------------------------

TEST_F(AppDialogs, TheAboutBoxShowsTheVersionAndOpensTheWebPage) {
  struct Row {
    const char* name;
    int browser;
    int answer;
    bool enabled;
    bool box;
  };
  const Row rows[] = {
      {"the page opens", 1, 1, true, false},
      {"the browser fails", 1, 0, true, true},
      {"no browser", 0, 1, false, false},
  };
  // Set before the box is opened, since the version control is expected to show this text. The
  // accented letters check that it arrives byte for byte.
  std::snprintf(g_VersionText, sizeof g_VersionText, "%s", "ZEL 1.60 Ünïcode");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InstallBrowser(row.browser, row.answer);
    static int boxes;
    boxes = 0;
    BCUiDialogOps windows = UiDialogOps();
    windows.MessageBoxById = [](int text, int, UINT) {
      EXPECT_EQ(text, 61263);
      ++boxes;
      return static_cast<int>(IDOK);
    };
    ScopedOps<BCUiDialogOps, InstallUiDialogOps> boxesSeen(windows);
    ASSERT_EQ(OpenAbout(), 1);
    HWND hwnd = Open(WK_ABOUT);
    ASSERT_NE(hwnd, nullptr);
    m_desktop->Pump();
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // Minimised on purpose: bringing the box forward must also restore it, which a window in its
    // normal state could not show.
    ShowWindow(hwnd, SW_MINIMIZE);
    m_desktop->Pump();
    EXPECT_EQ(OpenAbout(), 1) << "a second launch brings it forward";
    EXPECT_FALSE(IsIconic(hwnd)) << "restored";
    EXPECT_EQ(m_owner->m_windows.GetCount(), 1);
    EXPECT_EQ(m_desktop->Control(hwnd, IDC_VERSION).text, "ZEL 1.60 Ünïcode");
    // The control's text doubles as the address, so it is kept here and compared with what the
    // browser fake receives after the click.
    platform::ControlInfo web = m_desktop->Control(hwnd, IDC_WEB);
    EXPECT_EQ(web.enabled, row.enabled);
    if (row.enabled && !row.box) Snapshot(hwnd, "about-box");
    if (row.enabled) {
      ClickControl(hwnd, IDC_WEB);
      EXPECT_EQ(g_opened, web.text);
    }
    // A failing browser gives one message box, while a missing browser gives none because the
    // control is disabled from the start. The about box stays open either way until OK.
    EXPECT_EQ(boxes, row.box ? 1 : 0);
    ClickControl(hwnd, IDOK);
    m_desktop->Pump();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(m_owner->m_windows.HasKind(WK_ABOUT));
  }
}

// Destroyed by its handle, the window leaves the owner's registry on its
// way: nothing reaches the freed object, and the next launch opens a new box.
TEST_F(AppDialogs, AnAboutBoxDestroyedByItsHandleLeavesTheRegistry) {
  ASSERT_EQ(OpenAbout(), 1);
  HWND hwnd = Open(WK_ABOUT);
  ASSERT_NE(hwnd, nullptr);
  // The entry must already know the handle; that link is what lets the registry be checked against
  // a window destroyed from outside.
  ASSERT_EQ(m_owner->m_windows.GetEntry(0)->Handle(), hwnd) << "the launcher's entry has the window's handle";
  DestroyWindow(hwnd);
  m_desktop->Pump();
  // Were the entry still there, activating it would reach a dialog that is gone; 0 says that
  // nothing was found to bring forward.
  EXPECT_EQ(m_owner->m_windows.ActivateKind(WK_ABOUT), 0);
  EXPECT_EQ(m_owner->m_windows.FindByKind(WK_ABOUT), nullptr);
  EXPECT_EQ(m_owner->m_windows.GetCount(), 0);
  ASSERT_EQ(OpenAbout(), 1);
  HWND again = Open(WK_ABOUT);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, hwnd);
  m_owner->m_windows.DestroyAll();
  EXPECT_FALSE(IsWindow(again)) << "an entry the launcher made is destroyed with the others";
  m_desktop->Pump();
}

TEST_F(AppDialogs, TheAboutBoxPaintsItsTwoPicturesAboveTheLine) {
  ASSERT_EQ(OpenAbout(), 1);
  HWND hwnd = Open(WK_ABOUT);
  m_desktop->Pump();
  // The top of this control is the lower edge of the picture band, so half of it is the band's
  // middle: a top of 80 would give y 40. The x of 65 lies 60 pixels inside the second picture.
  RECT line = m_desktop->Control(hwnd, IDC_ABOUT_PICTURES).rect;
  // The second picture stands at x 5, centred in the band above the line;
  // its placeholder art is blue on magenta, which the mask leaves out.
  POINT at{5 + 60, line.top / 2};
  // The point was worked out in the window's client coordinates, and the desktop's pixels are read
  // in screen coordinates.
  ClientToScreen(hwnd, &at);
  COLORREF c = m_desktop->Pixel(at.x, at.y);
  // Two checks are needed: the button-face colour would mean nothing was drawn at this point, and
  // magenta would mean the picture was drawn without its mask.
  EXPECT_NE(c, GetSysColor(COLOR_BTNFACE)) << "the picture is painted";
  EXPECT_NE(c, RGB(255, 0, 255)) << "its mask colour is not";
}

}  // namespace
