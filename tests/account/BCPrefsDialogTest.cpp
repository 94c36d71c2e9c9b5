// The preferences dialog on the headless desktop, opened by its launcher:
// each general page's controls reach the owner and the registry on OK (read
// back by a new process), Cancel writes nothing, an invalid page is shown
// and nothing is written, restore defaults, stored values out of range,
// the lists the server updates relayed to their pages, and the random-chat
// group the server is told.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "account/BCAccountInstall.h"
#include "account/BCFilesPrefsPage.h"
#include "account/BCListPrefsPage.h"
#include "account/BCPrefsDialog.h"
#include "account/BCPrefsMessages.h"
#include "account/BCPrefsPages.h"
#include "core/BCContactList.h"
#include "core/CoreFixture.h"
#include "core/BCServerConfig.h"
#include "core/seams/BCAccountLaunchers.h"
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCPhoneBookSeam.h"
#include "data/BCControllerState.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinChooseDialogs.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinRegistry.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "support/ChildProcess.h"
#include "support/PrivateHome.h"
#include "support/ScopedOps.h"
#include "ui/AppDialogsFixture.h"
#include "ui/BCAppBarDialog.h"

namespace {

using Fields = std::map<std::string, std::string>;

// Every value under the key and its subkeys, as "path\name=type:bytes".
void DumpKey(HKEY key, const std::string& path, std::vector<std::string>* out) {
  // Values come first, then the subkeys by recursion, so the entries keep the order of
  // enumeration. A key without values leaves no entry.
  for (DWORD i = 0;; ++i) {
    char name[512];
    // Both lengths are input and output: the call replaces the buffer size with the length it
    // found. They are set again for each value, or the next name would have only the previous
    // one's length to fit in.
    DWORD nameLength = sizeof name, type = 0;
    BYTE data[4096];
    DWORD size = sizeof data;
    if (RegEnumValue(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    // The usage statistics count the window's opening, whatever it writes.
    if (std::string(name) == "Stats") continue;
    // The type is part of the entry, so a value rewritten with the same bytes as another type also
    // counts as a change.
    out->push_back(path + "\\" + name + "=" + std::to_string(type) + ":" +
                   std::string(reinterpret_cast<char*>(data), size));
  }
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD nameLength = sizeof name;
    if (RegEnumKeyEx(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    // Where a window last stood is kept whenever it closes, and is no
    // preference.
    if (std::string(name) == "Windows") continue;
    if (RegOpenKeyEx(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    DumpKey(sub, path + "\\" + name, out);
    RegCloseKey(sub);
  }
}

// Tests take this before and after an action and compare the two lists whole, which catches a
// write to any key and not just to the preferences they know of.
std::vector<std::string> RegistryDump() {
  std::vector<std::string> out;
  DumpKey(HKEY_CURRENT_USER, "", &out);
  return out;
}

// Null and empty count as the same text here, so a text never set in the owner can be compared
// with an empty one printed by the child.
const char* Or(const char* text) { return text ? text : ""; }

// A value on one line of the child's output and back.
std::string Escaped(const std::string& text) {
  std::string out;
  // A line break inside a value would split its line and end it early for the reader, so CR and LF
  // are written as a backslash and a letter.
  for (char c : text) out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
  return out;
}

// What a new process reads back for the owner: "name value" per line.
Fields OwnerFields(const BCOwner& o) {
  Fields f;
  // The same map serves two uses: the child prints it, and the Cancel test compares the owner in
  // memory before and after. A preference missing here is missed by both, so a new one needs a
  // line here as well as a row for its page.
  auto put = [&f](const std::string& name, const std::string& value) { f[name] = value; };
  auto num = [&put](const std::string& name, long value) { put(name, std::to_string(value)); };
  num("Sort Lists", o.m_sortLists);
  num("FloatTop", o.m_floatTop);
  num("Blink In Tray", o.m_blinkInTray);
  num("Show Online List", o.m_showOnlineList);
  num("All Options", o.m_allOptions);
  num("Auto Hide", o.m_autoHide);
  num("Auto Hide Time", o.m_autoHideTime);
  num("Remove AddFriend", o.m_removeAddFriend);
  num("Menu Left Click", o.m_menuLeftClick);
  num("Use Contact List Color", o.m_useContactListColor);
  // These indexes are the owner's: 0 on-line, 1 not in the list, 9 the background, 10 the last
  // status. The list page numbers its colour buttons differently.
  num("Online Color", static_cast<long>(o.GetListColor(0)));
  num("Unlisted Color", static_cast<long>(o.GetListColor(1)));
  num("Contact List Color", static_cast<long>(o.GetListColor(9)));
  num("LastStatus Color", static_cast<long>(o.GetListColor(10)));
  num("Auto Away", o.m_autoAway);
  num("Disable Online Alert", o.m_disableOnlineAlert);
  num("Accept Urgent In Busy", o.m_acceptUrgentInBusy);
  num("Blink Tray In AwayBusy", o.m_blinkTrayInAwayBusy);
  num("MoveToOut", o.m_moveToNa);
  num("MoveToOutDelay", o.m_naDelay);
  num("MoveToAway", o.m_moveToAway);
  num("MoveToAwayDelay", o.m_awayDelay);
  // The first index is the mode, 0 for Away and 2 for Occupied. The presets below add the preset's
  // index, so [2][3] is Occupied's preset 3.
  put("Away Message", Or(o.m_savedReply[0]));
  put("Busy Message", Or(o.m_savedReply[2]));
  num("Away PreNum", o.m_presetNumber[0]);
  num("Busy PreNum", o.m_presetNumber[2]);
  put("AwayMsg Presets 1", Or(o.m_presetMessages[0][1]));
  put("BusyMsg Presets 3", Or(o.m_presetMessages[2][3]));
  put("Away PresetsMsg 1", Or(o.m_presetCaptions[0][1]));
  put("Default File Dir", Or(o.m_defaultFileDir));
  num("Save User File", o.m_saveUserFile);
  num("Auto Update", o.m_autoUpdate);
  num("Log History Events", o.m_logHistoryEvents);
  num("Random Available", o.m_randomAvailable);
  num("RandomGroupName", o.m_randomGroupNumber);
  put("Random Name", Or(o.m_randomName));
  put("Random Comment", Or(o.m_randomComment));
  num("PhoneApproval", o.m_phoneApproval);
  return f;
}

// The owner as a new process on the same home reads him.
Fields ReadBackInNewProcess() {
  // Starts this same test program again, limited to the one disabled test that prints the owner.
  // Values that exist only in this process's memory can't reach it, so what comes back was really
  // stored.
  testsupport::Child child({platform::RunningProgram(), "--gtest_also_run_disabled_tests",
                            "--gtest_filter=PrefsChild.DISABLED_PrintsTheOwnersPreferences"});
  Fields fields;
  // Reading stops at "end", or at an empty line if the child gives no more. Lines without a tab,
  // such as the test runner's own, are passed over.
  for (std::string line = child.Line(); !line.empty() && line != "end"; line = child.Line()) {
    const auto tab = line.find('\t');
    // Splits at the first tab, so a tab inside the value stays part of it.
    if (tab != std::string::npos) fields[line.substr(0, tab)] = line.substr(tab + 1);
  }
  for (auto& [name, value] : fields) {
    std::string plain;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Turns the child's escapes back into characters: a backslash followed by n gives one LF, by
      // r one CR. The index moves past the letter as well, so it isn't copied.
      if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == 'n' || value[i + 1] == 'r')) {
        plain += value[++i] == 'n' ? '\n' : '\r';
      } else {
        plain += value[i];
      }
    }
    value = plain;
  }
  // An exit code of 0 means the child's own assertions held too, such as the one for its home
  // folder.
  EXPECT_EQ(child.Wait(), 0);
  return fields;
}

// Run by the tests above as a new process on the same home.
TEST(PrefsChild, DISABLED_PrintsTheOwnersPreferences) {
  // The home comes from the environment the child was started with. Without it there would be no
  // stored owner to read, so the test stops here.
  const char* home = std::getenv("ZEL_HOME");
  ASSERT_NE(home, nullptr);
  // The order matters: the file roots decide where the registry is opened from, and the owner's
  // key path must be set before ReadPrefs looks for his values.
  platform::SetFileRoots(platform::RootsUnder(home));
  platform::ReopenRegistry();
  SetOwnerKeyPath(1001);
  BCOwner owner(1001);
  owner.ReadPrefs();
  // One line for each preference, name and value separated by a tab, in the form
  // ReadBackInNewProcess splits.
  for (const auto& [name, value] : OwnerFields(owner)) std::printf("%s\t%s\n", name.c_str(), Escaped(value).c_str());
  // The marker ends the reader's loop before the test runner prints its closing lines.
  std::printf("end\n");
  std::fflush(stdout);
}

// Tests open the dialog with Open and then work its pages by tab number through the helpers, which
// send the pages the messages a user's action would cause. The helpers use m_dialog, so Open must
// have succeeded first.
class PrefsDialog : public appdialogstest::Fixture {
 public:
  void SetUp() override {
    appdialogstest::Fixture::SetUp();
    m_owner->m_registrationState = 1;
    m_owner->SetNick("Ann");
    // Builds the displayed name from the new nick; the caption test expects "Ann" there.
    m_owner->UpdateDisplayName();
    const std::string db = testsupport::PrivateHomePath() + "/prefs-db";
    mkdir(db.c_str(), 0700);
    std::snprintf(g_DatabaseFolder, sizeof g_DatabaseFolder, "%s", db.c_str());
    // The main window's docking options are read and written through this pointer, so the tests
    // can look for them in m_bar.
    g_MainWnd = &m_bar;
    // The install call returns the operations it replaces. They are kept and put back in TearDown.
    m_accountOps = InstallAccountOps(BCAccountOps{});
    InstallAccountWindows();
  }
  void TearDown() override {
    // Cleared first because m_bar belongs to the fixture and is destroyed with it.
    g_MainWnd = nullptr;
    appdialogstest::Fixture::TearDown();
    InstallAccountOps(m_accountOps);
  }

  BCPrefsDialog* Open(int page = 0) {
    EXPECT_EQ(OpenPreferences(page), 1);
    m_desktop->Pump();
    // The launcher returns only a number, so the dialog is looked up in the owner's window list.
    // If none is there the result is null, which the callers check before they use a page.
    m_dialog = dynamic_cast<BCPrefsDialog*>(m_owner->m_windows.FindByKind(WK_PREFERENCES));
    return m_dialog;
  }
  // Works for tabs that aren't shown too, since the dialog creates the windows of all its pages
  // when it opens.
  HWND Page(int tab) const { return m_dialog->GetPage(tab)->m_hWnd; }
  void Check(int tab, int id, bool on) {
    // CheckDlgButton changes the box without telling its parent. The click notification is sent
    // after it, so the page reacts as to a real click, for instance by enabling the field beside
    // the box.
    CheckDlgButton(Page(tab), id, on ? BST_CHECKED : BST_UNCHECKED);
    SendMessage(Page(tab), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(Page(tab), id)));
  }
  void Type(int tab, int id, const char* text) { SetDlgItemText(Page(tab), id, text); }
  void Choose(int tab, int id, int item) {
    HWND combo = GetDlgItem(Page(tab), id);
    // CB_SETCURSEL doesn't notify the parent either, so the selection change is sent by hand.
    // Without it the status page would not switch to the chosen mode or preset.
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessage(Page(tab), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }
  bool Checked(int tab, int id) const { return IsDlgButtonChecked(Page(tab), id) == BST_CHECKED; }
  std::string Text(int tab, int id) const {
    char text[600] = {};
    GetDlgItemText(Page(tab), id, text, sizeof text);
    return text;
  }
  // The command is sent and handled before this returns, including any message box it opens. An
  // answer to such a box must therefore be arranged before the call. Most callers pump afterwards
  // to let the closing finish.
  void Press(int id) { SendMessage(m_dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Asks the owner's list and not m_dialog, which keeps its old address after the dialog has
  // closed.
  bool IsOpen() const { return m_owner->m_windows.FindByKind(WK_PREFERENCES) != nullptr; }

  BCAppBarDialog m_bar;
  // Not owned. It is valid from Open until the dialog closes, and the next Open replaces it.
  BCPrefsDialog* m_dialog = nullptr;
  BCAccountOps m_accountOps;
};

// Opens on a tab other than the first, so showing the asked page can't be confused with the
// dialog's starting state.
TEST_F(PrefsDialog, ElevenTabsInOrderWithTheOwnersNameInTheCaptionAndTheAskedPageShown) {
  ASSERT_NE(Open(PREFS_TAB_RANDOM_CHAT), nullptr);
  HWND w = m_dialog->m_hWnd;
  char caption[128] = {};
  GetWindowText(w, caption, sizeof caption);
  EXPECT_STREQ(caption, "Owner Prefs For: Ann");
  ASSERT_EQ(m_dialog->GetPageCount(), kPrefsTabCount);
  HWND tabs = GetDlgItem(w, IDC_TAB);
  EXPECT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), kPrefsTabCount);
  EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), PREFS_TAB_RANDOM_CHAT);
  EXPECT_TRUE(IsWindowVisible(Page(PREFS_TAB_RANDOM_CHAT)));
  EXPECT_FALSE(IsWindowVisible(Page(PREFS_TAB_LIST)));
  // The general pages on their templates; the other tabs' pages bring their own.
  const std::map<int, UINT> templates = {{PREFS_TAB_LIST, IDD_PREFS_LIST},
                                         {PREFS_TAB_STATUS, IDD_PREFS_STATUS},
                                         {PREFS_TAB_FILES, IDD_PREFS_FILES},
                                         {PREFS_TAB_RANDOM_CHAT, IDD_PREFS_RANDOM}};
  RECT area{};
  GetClientRect(tabs, &area);
  for (int tab = 0; tab < kPrefsTabCount; ++tab) {
    const auto mine = templates.find(tab);
    if (mine != templates.end()) {
      EXPECT_EQ(m_dialog->GetPage(tab)->m_nIDTemplate, mine->second) << tab;
    }
    // Every page has its window from the start, not only the one shown. OK relies on this to check
    // and store pages the user never looked at.
    EXPECT_NE(m_dialog->GetPage(tab)->m_hWnd, nullptr) << tab;
    RECT item{};
    SendMessage(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
    // Items in a second row, or cut off at the side, would end beyond the client area's right edge
    // or start over; the right edge is compared for each tab.
    EXPECT_LE(item.right, area.right) << "tab " << tab << " fits in one row";
  }
  EXPECT_STREQ(PrefsTabCaption(PREFS_TAB_EVENTS), "Events");
  EXPECT_STREQ(PrefsTabCaption(PREFS_TAB_RANDOM_CHAT), "Random Chat");
  // The second launch also answers 1, so the result alone doesn't tell the cases apart; the window
  // count of 1 does.
  EXPECT_EQ(OpenPreferences(0), 1) << "a second launch brings the open one forward";
  EXPECT_EQ(m_owner->m_windows.GetCount(), 1);
  Press(IDCANCEL);
  m_desktop->Pump();
  EXPECT_FALSE(IsOpen());
}

TEST_F(PrefsDialog, ThePhoneTabIsThePhoneBooksPageWhenItHasOne) {
  struct PhonePage : BCDialogPage {
    explicit PhonePage(BCOwner* owner) : BCDialogPage(owner, IDD_PREFS_BLANK, 20) {}
  };
  // Static so that the lambda below can count without capturing anything. It is set to 0
  // separately because a static keeps its value if the test is repeated in one process.
  static int made;
  made = 0;
  BCPhoneBookOps phone;
  phone.MakePhoneLocationsPage = [](BCOwner* owner) -> CWnd* {
    ++made;
    return new PhonePage(owner);
  };
  ScopedOps<BCPhoneBookOps, InstallPhoneBookOps> installed(phone);
  BCDialogPage* page = MakePrefsPage(PREFS_TAB_PHONE, m_owner);
  EXPECT_EQ(made, 1);
  EXPECT_NE(dynamic_cast<PhonePage*>(page), nullptr);
  EXPECT_EQ(page->m_helpId, 20u);
  // The page was never put into a dialog, so the test has to delete it itself.
  delete page;
  // Empty operations stand for a program without the phone book. MakePrefsPage must then still
  // return a page, or the tab would have none.
  InstallPhoneBookOps(BCPhoneBookOps{});
  page = MakePrefsPage(PREFS_TAB_PHONE, m_owner);
  EXPECT_NE(dynamic_cast<BCBlankPrefsPage*>(page), nullptr) << "without the phone book, a blank page";
  delete page;
  // A tab number one past the last gives null, not a blank page.
  EXPECT_EQ(MakePrefsPage(kPrefsTabCount, m_owner), nullptr);
}

// A page's control changes and what a new process then reads for the owner.
struct PageRow {
  const char* what;
  // All rows are applied one after the other to one open dialog, so a row must not undo what an
  // earlier one expects.
  std::function<void(PrefsDialog*)> change;
  // The names are those OwnerFields uses. A name it doesn't print fails the lookup in the test.
  Fields expected;
};

// The cast isn't checked; it holds because tab 0 is the list page, as the test of the eleven tabs
// confirms by its template.
BCListPrefsPage* ListPage(BCPrefsDialog* dialog) { return static_cast<BCListPrefsPage*>(dialog->GetPage(0)); }

// Sets the button's colour directly, without the colour chooser. The number is the page's own:
// button 1 is stored as the owner's colour 0, button 0 as 10, button 5 as 1 and button 6 as 9.
void SetColor(PrefsDialog*, BCPrefsDialog* dialog, int button, COLORREF color) {
  ListPage(dialog)->m_colors[button].SetColor(color);
}

std::vector<PageRow> EveryPagesRows(const std::string& folder) {
  // The row for moving a sender to the top expects 6: bit 0x08 is cleared while 0x02 and 0x04 stay
  // set. A page that wrote the whole value from its one box would lose those two.
  return {
      {"list: sort off", [](PrefsDialog* t) { t->Check(0, IDC_LP_SORT, false); }, {{"Sort Lists", "0"}}},
      {"list: on-line only", [](PrefsDialog* t) { t->Check(0, IDC_LP_ONLINE_ONLY, true); }, {{"Show Online List", "1"}}},
      {"list: sender to the top off (bit 0x08, the others kept)",
       [](PrefsDialog* t) { t->Check(0, IDC_LP_MOVE_TOP, false); }, {{"All Options", "6"}}},
      {"list: hide after 45 s",
       [](PrefsDialog* t) {
         t->Check(0, IDC_LP_AUTO_HIDE, true);
         t->Type(0, IDC_LP_HIDE_TIME, "45");
       },
       {{"Auto Hide", "1"}, {"Auto Hide Time", "45"}}},
      {"list: floating windows not on top", [](PrefsDialog* t) { t->Check(0, IDC_LP_FLOAT_TOP, false); },
       {{"FloatTop", "0"}}},
      {"list: blink in the taskbar", [](PrefsDialog* t) { t->Check(0, IDC_LP_BLINK, true); }, {{"Blink In Tray", "1"}}},
      {"list: no add-user buttons", [](PrefsDialog* t) { t->Check(0, IDC_LP_NO_ADD_FRIEND, true); },
       {{"Remove AddFriend", "1"}}},
      {"list: menus on the right button", [](PrefsDialog* t) { t->Check(0, IDC_LP_MENU_LEFT, false); },
       {{"Menu Left Click", "0"}}},
      {"list: a background colour",
       [](PrefsDialog* t) {
         t->Check(0, IDC_LP_USE_COLOR, true);
         SetColor(t, t->m_dialog, 6, 0x123456);
       },
       {{"Use Contact List Color", "1"}, {"Contact List Color", std::to_string(0x123456)}}},
      {"list: group colours",
       [](PrefsDialog* t) {
         SetColor(t, t->m_dialog, 1, 0x00AA00);  // on-line
         SetColor(t, t->m_dialog, 0, 0x0000AA);  // last status
         SetColor(t, t->m_dialog, 5, 0x00BBCC);  // not in the list
       },
       {{"Online Color", std::to_string(0x00AA00)}, {"LastStatus Color", std::to_string(0x0000AA)},
        {"Unlisted Color", std::to_string(0x00BBCC)}}},
      {"status: no Away with the screen saver, alerts, urgent or tray",
       [](PrefsDialog* t) {
         t->Check(2, IDC_SP_AUTO_AWAY, false);
         t->Check(2, IDC_SP_NO_ALERT, false);
         t->Check(2, IDC_SP_URGENT, false);
         t->Check(2, IDC_SP_TRAY, false);
       },
       {{"Auto Away", "0"}, {"Disable Online Alert", "0"}, {"Accept Urgent In Busy", "0"},
        {"Blink Tray In AwayBusy", "0"}}},
      {"status: N/A after 33 minutes, no automatic Away",
       [](PrefsDialog* t) {
         t->Check(2, IDC_SP_MOVE_NA, true);
         t->Type(2, IDC_SP_NA_DELAY, "33");
         t->Check(2, IDC_SP_MOVE_AWAY, false);
         // 999999 is far out of range, so OK would be refused if the field were checked. The
         // stored delay must remain 10.
         t->Type(2, IDC_SP_AWAY_DELAY, "999999");  // not read while unchecked
       },
       {{"MoveToOut", "1"}, {"MoveToOutDelay", "33"}, {"MoveToAway", "0"}, {"MoveToAwayDelay", "10"}}},
      {"status: Occupied's preset 3 edited and left",
       [](PrefsDialog* t) {
         // The mode comes before the preset, because each mode has its own list of presets and its
         // own text. Choosing in the other order would edit a preset of the mode shown before.
         t->Choose(2, IDC_SP_MODE, 2);
         t->Choose(2, IDC_SP_PRESET, 3);
         t->Type(2, IDC_SP_TEXT, "In a meeting");
         // Leaving the edit is what hands the typed text to the preset. It is sent here because
         // the next row switches to another mode, which replaces the text in the field.
         SendMessage(t->Page(2), WM_COMMAND, MAKEWPARAM(IDC_SP_TEXT, EN_KILLFOCUS), 0);
       },
       {{"Busy Message", "In a meeting"}, {"Busy PreNum", "3"}, {"BusyMsg Presets 3", "In a meeting"}}},
      {"status: Away's preset 1 typed, OK with the focus in the edit",
       [](PrefsDialog* t) {
         t->Choose(2, IDC_SP_MODE, 0);
         t->Choose(2, IDC_SP_PRESET, 1);
         // No loss of focus is sent this time, so OK itself has to take over the text that is
         // still in the edit.
         t->Type(2, IDC_SP_TEXT, "Gone fishing");
       },
       {{"Away Message", "Gone fishing"}, {"Away PreNum", "1"}, {"AwayMsg Presets 1", "Gone fishing"}}},
      {"files: a folder with shell characters in its name, made as it stands",
       [folder](PrefsDialog* t) { t->Type(3, IDC_FP_FOLDER, folder.c_str()); }, {{"Default File Dir", folder}}},
      {"files: no folder per sender, no updates, no history",
       [](PrefsDialog* t) {
         t->Check(3, IDC_FP_SAVE_USER, false);
         t->Check(3, IDC_FP_AUTO_UPDATE, false);
         t->Check(3, IDC_FP_NO_LOG, true);
       },
       {{"Save User File", "0"}, {"Auto Update", "0"}, {"Log History Events", "0"}}},
      {"random: available in the second group as Annie",
       [](PrefsDialog* t) {
         t->Check(9, IDC_RP_AVAILABLE, true);
         // Item 1 is the second entry of the list, group 9. This holds only because the tests
         // using these rows add groups 7 and 9 to the owner before they open the dialog.
         t->Choose(9, IDC_RP_GROUP, 1);
         t->Type(9, IDC_RP_NAME, "Annie");
         t->Type(9, IDC_RP_INFO, "English, books");
       },
       {{"Random Available", "1"}, {"RandomGroupName", "9"}, {"Random Name", "Annie"},
        {"Random Comment", "English, books"}}},
      {"nothing on the pages changes the phone approval", [](PrefsDialog*) {}, {{"PhoneApproval", "1"}}},
  };
}

// Every row is applied before a single OK, so the pages must also not overwrite each other's
// values. The results are looked for in three places: the owner, the main window's docking state,
// and a new process reading the stored record.
TEST_F(PrefsDialog, EachPagesControlsReachTheOwnerAndANewProcessReadsThemBack) {
  m_owner->m_randomGroups.Add(new BCRandomGroup(7, "General"));
  m_owner->m_randomGroups.Add(new BCRandomGroup(9, "Romance"));
  m_owner->m_phoneApproval = 1;
  const std::string home = testsupport::PrivateHomePath();
  // If the name reached a shell, the semicolon would end the command after "received" and run the
  // rest, leaving a folder with the short name and a file called shell-ran. Both are looked for
  // after OK.
  const std::string folder = home + "/received; touch shell-ran";
  ASSERT_NE(Open(), nullptr);
  const auto rows = EveryPagesRows(folder);
  for (const PageRow& row : rows) row.change(this);
  // These two boxes have no row because their results aren't among the fields the child prints;
  // they are checked in the owner and the bar below.
  Check(0, IDC_LP_POPUP, true);
  Check(0, IDC_LP_ON_TOP, true);
  Press(IDOK);
  m_desktop->Pump();
  EXPECT_FALSE(IsOpen()) << "OK closes the window";
  EXPECT_EQ(m_owner->m_contactListPopup, 1) << "the owner's own open-on-event option";
  EXPECT_EQ(m_bar.GetState().alwaysOnTop, 1u) << "the main window's docking option";
  // Set by the row that turns on hiding after 45 seconds: that box also controls the main window.
  EXPECT_EQ(m_bar.GetState().autoHide, 1u);
  struct stat st {};
  EXPECT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_NE(stat((home + "/received").c_str(), &st), 0) << "no shell cut the name";
  EXPECT_NE(stat("shell-ran", &st), 0);
  const Fields read = ReadBackInNewProcess();
  // The row's description is part of the message, so a wrong value names the control that should
  // have caused it.
  for (const PageRow& row : rows)
    for (const auto& [name, value] : row.expected) {
      auto it = read.find(name);
      ASSERT_NE(it, read.end()) << name;
      EXPECT_EQ(it->second, value) << row.what << ": " << name;
    }
}

// Makes the same changes as the test of OK, so each control known to be stored by OK is also shown
// to be dropped here. It runs once with the Cancel button and once with the close box.
TEST_F(PrefsDialog, CancelAndTheCloseBoxWriteNothingAndTellEveryPage) {
  m_owner->m_randomGroups.Add(new BCRandomGroup(7, "General"));
  m_owner->m_randomGroups.Add(new BCRandomGroup(9, "Romance"));
  // Stores the full record first. Otherwise the dump taken next could lack values, and the
  // comparison would not show whether the dialog wrote defaults.
  m_owner->WritePrefs();
  const Fields before = OwnerFields(*m_owner);
  const std::vector<std::string> stored = RegistryDump();
  for (const bool closeBox : {false, true}) {
    ASSERT_NE(Open(), nullptr);
    for (const PageRow& row : EveryPagesRows(testsupport::PrivateHomePath() + "/never-made")) row.change(this);
    if (closeBox) SendMessage(m_dialog->m_hWnd, WM_CLOSE, 0, 0);
    else Press(IDCANCEL);
    m_desktop->Pump();
    EXPECT_FALSE(IsOpen()) << closeBox;
    EXPECT_EQ(RegistryDump(), stored) << closeBox;
    EXPECT_EQ(OwnerFields(*m_owner), before) << closeBox;
  }
  struct stat st {};
  // The files page makes the received-files folder only on OK, so merely typing a name must leave
  // nothing on the disk.
  EXPECT_NE(stat((testsupport::PrivateHomePath() + "/never-made").c_str(), &st), 0);
}

// A page that counts what the dialog tells it.
int g_cancelledTold = 0;
// Takes the place of the phone tab's page, the one tab whose page can be supplied from outside.
class CountingPage : public BCDialogPage {
 public:
  explicit CountingPage(BCOwner* owner) : BCDialogPage(owner, IDD_PREFS_BLANK, 20) {}
  afx_msg LRESULT OnCancelled(WPARAM, LPARAM) {
    ++g_cancelledTold;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CountingPage, BCDialogPage)
  ON_MESSAGE(WM_PREFS_CANCELLED, OnCancelled)
END_MESSAGE_MAP()

TEST_F(PrefsDialog, ClosingWithoutOkTellsThePagesAndOkDoesNot) {
  // Only one page of the dialog counts, so 1 means the dialog told that page exactly once, and 0
  // after OK means it wasn't told at all.
  BCPhoneBookOps phone;
  phone.MakePhoneLocationsPage = [](BCOwner* owner) -> CWnd* { return new CountingPage(owner); };
  ScopedOps<BCPhoneBookOps, InstallPhoneBookOps> installed(phone);
  struct Row {
    const char* what;
    std::function<void(PrefsDialog*)> close;
    int told;
  };
  // For Esc the command goes to page 0 and not to the dialog, so the page has to pass it on to
  // close the whole window.
  const Row rows[] = {
      {"Cancel", [](PrefsDialog* t) { t->Press(IDCANCEL); }, 1},
      {"the close box", [](PrefsDialog* t) { SendMessage(t->m_dialog->m_hWnd, WM_CLOSE, 0, 0); }, 1},
      {"Esc in a page", [](PrefsDialog* t) { SendMessage(t->Page(0), WM_COMMAND, IDCANCEL, 0); }, 1},
      {"OK", [](PrefsDialog* t) { t->Press(IDOK); }, 0},
  };
  for (const Row& row : rows) {
    // The counter is global and the rows share it, so it starts again from 0 for each.
    g_cancelledTold = 0;
    ASSERT_NE(Open(), nullptr) << row.what;
    row.close(this);
    m_desktop->Pump();
    EXPECT_FALSE(IsOpen()) << row.what;
    EXPECT_EQ(g_cancelledTold, row.told) << row.what;
  }
}

struct InvalidRow {
  const char* what;
  // The page that must be in front after the refusal.
  int tab;
  std::function<void(PrefsDialog*)> change;
  // A part of the message, enough to tell which check refused.
  const char* said;
};

// OK must check all pages before it stores any. Each row therefore pairs one bad page with a valid
// change on the list page, and neither the owner nor the registry may show that change.
TEST_F(PrefsDialog, OkWithAnInvalidPageShowsItsMessageSelectsItAndWritesNothing) {
  const std::string home = testsupport::PrivateHomePath();
  const std::string aFile = home + "/a-file";
  // Makes an ordinary file, so that its path exists but can't serve as a folder.
  FILE* file = std::fopen(aFile.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  const InvalidRow rows[] = {
      {"Hide Time 1", 0,
       [](PrefsDialog* t) {
         t->Check(0, IDC_LP_AUTO_HIDE, true);
         t->Type(0, IDC_LP_HIDE_TIME, "1");
       },
       "Hide Time"},
      {"N/A after 1001 minutes", 2,
       [](PrefsDialog* t) {
         t->Check(2, IDC_SP_MOVE_NA, true);
         t->Type(2, IDC_SP_NA_DELAY, "1001");
       },
       "out of range"},
      {"Away after abc minutes", 2,
       [](PrefsDialog* t) {
         t->Check(2, IDC_SP_MOVE_AWAY, true);
         t->Type(2, IDC_SP_AWAY_DELAY, "abc");
       },
       "not a valid integer"},
      {"a folder on a path that cannot be made", 3,
       [](PrefsDialog* t) { t->Type(3, IDC_FP_FOLDER, "/proc/no-such-place/received"); }, "no usable folder"},
      {"a received-files folder that is a file", 3,
       [aFile](PrefsDialog* t) { t->Type(3, IDC_FP_FOLDER, aFile.c_str()); }, "no usable folder"},
      {"an empty folder", 3, [](PrefsDialog* t) { t->Type(3, IDC_FP_FOLDER, "   "); }, "no usable folder"},
      {"a random-chat name of blanks", 9, [](PrefsDialog* t) { t->Type(9, IDC_RP_NAME, "   "); }, "random chat"},
  };
  m_owner->WritePrefs();
  const std::vector<std::string> stored = RegistryDump();
  for (const InvalidRow& row : rows) {
    // Opens on a tab that none of the rows expects, so that reaching the right one proves OK
    // switched to it.
    ASSERT_NE(Open(PREFS_TAB_PHONE), nullptr) << row.what;
    Check(0, IDC_LP_SORT, false);  // valid, and never written
    row.change(this);
    std::string seen;
    // Arranged before OK is pressed, because the box opens and closes inside that call.
    AnswerNextBox(&seen);
    Press(IDOK);
    m_desktop->Pump();
    EXPECT_NE(seen.find(row.said), std::string::npos) << row.what << ": " << seen;
    ASSERT_TRUE(IsOpen()) << row.what;
    // The dialog's own idea of the current page and the selection of the tab control are separate,
    // so both are compared.
    EXPECT_EQ(m_dialog->GetCurrentPage(), row.tab) << row.what;
    EXPECT_EQ(SendMessage(GetDlgItem(m_dialog->m_hWnd, IDC_TAB), TCM_GETCURSEL, 0, 0), row.tab) << row.what;
    EXPECT_EQ(m_owner->m_sortLists, 1) << row.what;
    EXPECT_EQ(RegistryDump(), stored) << row.what;
    // Closes the refused dialog without storing, so the next row opens a new one from the
    // unchanged owner.
    Press(IDCANCEL);
    m_desktop->Pump();
  }
  EXPECT_FALSE(IsOpen());
}

// The owner starts with values unlike the defaults, so each restored one is a visible change. Yes
// changes the owner at once, while the dialog is still open; closing then stores it. That is why
// Cancel is disabled afterwards, and why the close box applies the defaults here although it
// writes nothing otherwise.
TEST_F(PrefsDialog, RestoreDefaultsGivesTheDefaultsKeepsPhoneApprovalAndAnyCloseThenAppliesThem) {
  BCOwner& o = *m_owner;
  o.m_sortLists = 0;
  o.m_autoHideTime = 99;
  o.SetAwayMessage("Out");
  o.m_presetNumber[0] = 3;
  o.m_moveToNa = 0;
  o.m_floatTop = 0;
  o.m_logHistoryEvents = 0;
  o.SetListColor(0, 1);
  o.m_phoneApproval = 1;
  o.WritePrefs();
  ASSERT_NE(Open(), nullptr);
  {
    std::string seen;
    // The first round answers No: the owner keeps his values and Cancel stays enabled, since there
    // is nothing yet that closing must store.
    AnswerNextBox(&seen, IDNO);
    Press(IDC_PREFS_DEFAULTS);
    m_desktop->Pump();
    EXPECT_NE(seen.find("default settings"), std::string::npos) << seen;
    EXPECT_EQ(o.m_sortLists, 0) << "No changes nothing";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(m_dialog->m_hWnd, IDCANCEL)));
  }
  AnswerNextBox(nullptr, IDYES);
  Press(IDC_PREFS_DEFAULTS);
  m_desktop->Pump();
  // The expected values are taken from a fresh record, so most of these checks follow a change of
  // the defaults without an edit.
  BCPrefs defaults;
  defaults.SetDefaults();
  EXPECT_EQ(o.m_sortLists, defaults.m_sortLists);
  EXPECT_EQ(o.m_autoHideTime, defaults.m_autoHideTime);
  EXPECT_STREQ(o.m_savedReply[0], defaults.m_savedReply[0]);
  EXPECT_EQ(o.m_presetNumber[0], 0);
  EXPECT_EQ(o.m_moveToNa, defaults.m_moveToNa);
  EXPECT_EQ(o.m_floatTop, defaults.m_floatTop);
  EXPECT_EQ(o.m_logHistoryEvents, defaults.m_logHistoryEvents);
  EXPECT_EQ(o.GetListColor(0), defaults.GetListColor(0));
  // The owner had set this to 1 before. Restoring leaves it alone, and the new process must read 1
  // again after the close.
  EXPECT_EQ(o.m_phoneApproval, 1) << "the owner's approval of phone requests is kept";
  EXPECT_EQ(m_bar.GetState().alwaysOnTop, 1u);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_dialog->m_hWnd, IDCANCEL)));
  // The pages show the defaults.
  EXPECT_TRUE(Checked(0, IDC_LP_SORT));
  // The pages were loaded with the old values, 99 here, so they must be filled again for the
  // defaults to show.
  EXPECT_EQ(Text(0, IDC_LP_HIDE_TIME), "30");
  EXPECT_EQ(SendDlgItemMessage(Page(2), IDC_SP_MODE, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Text(2, IDC_SP_TEXT), Or(defaults.m_presetMessages[0][0]));
  EXPECT_FALSE(Checked(3, IDC_FP_NO_LOG));
  // The close box (Cancel is disabled) applies the defaults.
  SendMessage(m_dialog->m_hWnd, WM_CLOSE, 0, 0);
  m_desktop->Pump();
  EXPECT_FALSE(IsOpen());
  // The close box has run by now, so this shows that it stored the restored values and not those
  // written before the dialog opened.
  const Fields read = ReadBackInNewProcess();
  EXPECT_EQ(read.at("Sort Lists"), "1");
  EXPECT_EQ(read.at("Auto Hide Time"), "30");
  EXPECT_EQ(read.at("Away Message"), Or(defaults.m_savedReply[0]));
  EXPECT_EQ(read.at("FloatTop"), "1");
  EXPECT_EQ(read.at("Log History Events"), "1");
  EXPECT_EQ(read.at("PhoneApproval"), "1");
}

TEST_F(PrefsDialog, StoredValuesOutOfRangeLoadAsTheFallBackOrAreRefusedOnOk) {
  // The values are written past the owner, as a damaged or foreign record would hold them, and
  // then read in. 99 is beyond the presets, and 0xFFFFFFFD is -3 once it is taken as a signed
  // number, so both ends of the index are covered.
  ASSERT_TRUE(RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Away PreNum", 99));
  ASSERT_TRUE(RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Busy PreNum", 0xFFFFFFFDu));
  // Group 5 is none of the two groups added below, so the page has nothing to match it with and
  // falls back to the first.
  ASSERT_TRUE(RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "RandomGroupName", 5));
  ASSERT_TRUE(RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Auto Hide Time", 0));
  // With hiding switched on the time of 0 is checked on OK. With it off the field would not be
  // read.
  ASSERT_TRUE(RegWriteBoolAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Auto Hide", 1));
  m_owner->ReadPrefs();
  m_owner->m_randomGroups.Add(new BCRandomGroup(7, "General"));
  m_owner->m_randomGroups.Add(new BCRandomGroup(9, "Romance"));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(SendDlgItemMessage(Page(2), IDC_SP_PRESET, CB_GETCURSEL, 0, 0), 0) << "Away's preset 99 shows the first";
  EXPECT_EQ(Text(2, IDC_SP_TEXT), Or(m_owner->m_presetMessages[0][0]));
  Choose(2, IDC_SP_MODE, 2);
  EXPECT_EQ(SendDlgItemMessage(Page(2), IDC_SP_PRESET, CB_GETCURSEL, 0, 0), 0) << "Occupied's preset -3 too";
  EXPECT_EQ(SendDlgItemMessage(Page(9), IDC_RP_GROUP, CB_GETCURSEL, 0, 0), 0) << "an unknown group: the first";
  EXPECT_EQ(Text(0, IDC_LP_HIDE_TIME), "0") << "shown as stored";
  std::string seen;
  AnswerNextBox(&seen);
  Press(IDOK);
  m_desktop->Pump();
  EXPECT_NE(seen.find("Hide Time"), std::string::npos) << seen;
  ASSERT_TRUE(IsOpen()) << "refused on OK";
  // Only the hide time needs the user's correction; the presets and the group already stand on
  // usable choices.
  Type(0, IDC_LP_HIDE_TIME, "30");
  Press(IDOK);
  m_desktop->Pump();
  EXPECT_FALSE(IsOpen());
  // OK stores what the pages showed, so the fallbacks replace the bad values: both presets become
  // 0, the group becomes 7, the first in the list, and the time the 30 just typed.
  EXPECT_EQ(StoredNumber("Away PreNum"), 0);
  EXPECT_EQ(StoredNumber("Busy PreNum"), 0);
  EXPECT_EQ(StoredNumber("RandomGroupName"), 7);
  EXPECT_EQ(StoredNumber("Auto Hide Time"), 30);
}

TEST_F(PrefsDialog, TheBackgroundColourButtonFollowsItsBoxAndTheHideTimeItsOwn) {
  ASSERT_NE(Open(), nullptr);
  HWND page = Page(0);
  // Goes on, off and on again, so the button must follow every click, whatever state the page
  // opened in.
  Check(0, IDC_LP_USE_COLOR, true);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_LP_LIST_COLOR)));
  Check(0, IDC_LP_USE_COLOR, false);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_LP_LIST_COLOR)));
  Check(0, IDC_LP_USE_COLOR, true);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_LP_LIST_COLOR)));
  Check(0, IDC_LP_AUTO_HIDE, false);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_LP_HIDE_TIME)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_LP_HIDE_SPIN)));
  Check(0, IDC_LP_AUTO_HIDE, true);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_LP_HIDE_TIME)));
  Check(2, IDC_SP_MOVE_NA, false);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Page(2), IDC_SP_NA_DELAY)));
  Check(2, IDC_SP_MOVE_AWAY, true);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Page(2), IDC_SP_AWAY_DELAY)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Page(3), IDC_FP_SYS_FOLDER))) << "no system folder in this version";
  Press(IDCANCEL);
}

// As in an up-down control placed beside a number, a delta of -1 raises the value and +1 lowers
// it: 10 becomes 11 or 9. At 2 and 1000 a further step changes nothing but is still valid. Text
// that isn't a number within the range gives 2 and valid false, so "1001" doesn't become 1000.
TEST(PrefsSpin, TheArrowsStepWithin2To1000AndAnythingElseBecomes2) {
  struct Row {
    const char* text;
    int delta;
    int value;
    bool valid;
  };
  const Row rows[] = {
      {"10", -1, 11, true},  {"10", 1, 9, true},   {"2", 1, 2, true},     {"1000", -1, 1000, true},
      {"1", -1, 2, false},   {"1001", 1, 2, false}, {"abc", -1, 2, false}, {"", -1, 2, false},
      {"99999999999", 1, 2, false}, {"-5", 1, 2, false},
  };
  for (const Row& row : rows) {
    // Preset to the wrong answer, so a function that never wrote it would fail every row.
    bool valid = !row.valid;
    EXPECT_EQ(PrefsSpinValue(row.text, row.delta, &valid), row.value) << row.text << " " << row.delta;
    EXPECT_EQ(valid, row.valid) << row.text;
  }
}

TEST_F(PrefsDialog, TheSpinsStepTheirEditsAndLetTheirOwnChangeGoOnlyForABadText) {
  ASSERT_NE(Open(), nullptr);
  struct Row {
    int tab, edit, spin;
    const char* text;
    int delta;
    const char* shown;
    // What the page returns to the spin's notification. 1 forbids the control's own change, since
    // the page has already written the new number; 0 lets it go on, which happens for the text
    // "x", replaced by 2.
    LRESULT answer;
  };
  const Row rows[] = {
      {0, IDC_LP_HIDE_TIME, IDC_LP_HIDE_SPIN, "30", -1, "31", 1},
      {2, IDC_SP_NA_DELAY, IDC_SP_NA_SPIN, "1000", -1, "1000", 1},
      {2, IDC_SP_AWAY_DELAY, IDC_SP_AWAY_SPIN, "x", -1, "2", 0},
  };
  for (const Row& row : rows) {
    Type(row.tab, row.edit, row.text);
    // The notification is built by hand, as the up-down control would send it before a step, so no
    // mouse is needed and the delta is exact.
    NMUPDOWN note{};
    note.hdr.hwndFrom = GetDlgItem(Page(row.tab), row.spin);
    note.hdr.idFrom = static_cast<UINT_PTR>(row.spin);
    note.hdr.code = UDN_DELTAPOS;
    note.iDelta = row.delta;
    EXPECT_EQ(SendMessage(Page(row.tab), WM_NOTIFY, static_cast<WPARAM>(row.spin), reinterpret_cast<LPARAM>(&note)),
              row.answer)
        << row.text;
    EXPECT_EQ(Text(row.tab, row.edit), row.shown) << row.text;
  }
  Press(IDCANCEL);
}

// Renaming is the exception to the rule that Cancel writes nothing: the new caption is stored when
// the rename window closes, so a new process still finds it after Cancel.
TEST_F(PrefsDialog, ARenamedPresetIsStoredAtOnceAndSurvivesCancel) {
  ASSERT_NE(Open(PREFS_TAB_STATUS), nullptr);
  Choose(2, IDC_SP_PRESET, 1);
  // Registered before the command is sent, because the rename window is modal and the send doesn't
  // return until it has closed.
  m_desktop->OnModal(IDD_RENAME, [](HWND rename) {
    SetDlgItemText(rename, IDC_RENAME_NAME, "Lunch");
    SendMessage(rename, WM_COMMAND, IDOK, 0);
  });
  SendMessage(Page(2), WM_COMMAND, MAKEWPARAM(IDC_SP_RENAME, BN_CLICKED), 0);
  m_desktop->Pump();
  char name[32] = {};
  // The list must show the new name in the same place, item 1, and keep it selected, since the
  // text below still belongs to that preset.
  SendDlgItemMessage(Page(2), IDC_SP_PRESET, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(name));
  EXPECT_STREQ(name, "Lunch");
  EXPECT_EQ(SendDlgItemMessage(Page(2), IDC_SP_PRESET, CB_GETCURSEL, 0, 0), 1);
  Press(IDCANCEL);
  m_desktop->Pump();
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(ReadBackInNewProcess().at("Away PresetsMsg 1"), "Lunch");
}

// The dialog passes the server's list changes on to the page concerned. wParam is 1 for an added
// entry and 0 for a removed one, and lParam is a new object that the receiver has to free, which
// is why the test deletes none of them.
TEST_F(PrefsDialog, TheServersUpdatesReachTheirPagesWhichTakeWhatTheyAreHanded) {
  m_owner->m_randomGroups.Add(new BCRandomGroup(7, "General"));
  // Group 11 isn't in the list when the dialog opens. The page has to remember the owner's choice,
  // so that it can select it when the server adds that group.
  m_owner->m_randomGroupNumber = 11;
  ASSERT_NE(Open(), nullptr);
  HWND combo = GetDlgItem(Page(PREFS_TAB_RANDOM_CHAT), IDC_RP_GROUP);
  m_owner->m_windows.SendToKind(WK_PREFERENCES, WM_RANDOM_GROUP_CHANGED, 1,
                                reinterpret_cast<LPARAM>(new BCRandomGroup(11, "Games")));
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1) << "the owner's group is chosen when it comes";
  EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 1, 0), 11);
  // The removed group is a different object from the one in the owner's list, so the page must
  // find it by its number, 7, and not by its address.
  m_owner->m_windows.SendToKind(WK_PREFERENCES, WM_RANDOM_GROUP_CHANGED, 0,
                                reinterpret_cast<LPARAM>(new BCRandomGroup(7, "General")));
  ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 0, 0), 11);
  // Removed entries go to the pages, which own them (the sanitizer sees
  // any that is lost).
  m_owner->m_windows.SendToKind(WK_PREFERENCES, WM_SERVER_LIST_CHANGED, 0,
                                reinterpret_cast<LPARAM>(new BCServerEntry("host", 4000)));
  m_owner->m_windows.SendToKind(WK_PREFERENCES, WM_EXTERNAL_APP_CHANGED, 0,
                                reinterpret_cast<LPARAM>(new BCExternalApp(10)));
  Press(IDCANCEL);
  m_desktop->Pump();
  EXPECT_FALSE(IsOpen());
}

TEST_F(PrefsDialog, TheStatusPageOpensOnTheOwnersModeAndItsPreset) {
  struct Row {
    DWORD status;
    int mode;
  };
  // With both N/A and Occupied set the page opens on mode 1, so N/A is tested before Occupied. No
  // flags at all give mode 0, Away.
  const Row rows[] = {{0, 0}, {STATUS_NA | STATUS_OCCUPIED, 1}, {STATUS_OCCUPIED, 2}, {STATUS_DND, 3},
                      {STATUS_FREE_FOR_CHAT, 4}};
  for (const Row& row : rows) {
    m_owner->m_statusFlags = row.status;
    // The preset is changed from its start only in the row's own mode, so item 2 and its text show
    // that the page read the preset of the right mode.
    m_owner->m_presetNumber[row.mode] = 2;
    ASSERT_NE(Open(PREFS_TAB_STATUS), nullptr);
    EXPECT_EQ(SendDlgItemMessage(Page(2), IDC_SP_MODE, CB_GETCURSEL, 0, 0), row.mode) << row.status;
    EXPECT_EQ(SendDlgItemMessage(Page(2), IDC_SP_PRESET, CB_GETCURSEL, 0, 0), 2) << row.status;
    EXPECT_EQ(Text(2, IDC_SP_TEXT), Or(m_owner->m_presetMessages[row.mode][2])) << row.status;
    Press(IDCANCEL);
    m_desktop->Pump();
  }
}

TEST_F(PrefsDialog, OkTellsTheServerTheRandomChatGroupOrMinusOneWhenNotAvailable) {
  // Stands in for the server connection and records the commands the program sends, so that the
  // command on OK can be read back.
  coretest::SessionSink sink;
  ASSERT_TRUE(coretest::OpenSinkSession(sink));
  struct Row {
    const char* what;
    bool groups, available;
    int item;
    DWORD told;
  };
  // The number told is the group's own, 9 for item 1, and not its place in the list. Minus one,
  // 0xFFFFFFFF as sent, is used when the owner isn't available, and also when he is but the list
  // has no group to name.
  const Row rows[] = {
      {"available in the second group", true, true, 1, 9},
      {"not available", true, false, 1, 0xFFFFFFFFu},
      {"available, but the server listed no group", false, true, -1, 0xFFFFFFFFu},
  };
  for (const Row& row : rows) {
    // Each row starts from its own list, so groups of the row before are deleted first; the third
    // row leaves it empty.
    m_owner->m_randomGroups.DeleteAll<BCRandomGroup>();
    if (row.groups) {
      m_owner->m_randomGroups.Add(new BCRandomGroup(7, "General"));
      m_owner->m_randomGroups.Add(new BCRandomGroup(9, "Romance"));
    }
    // Forgets what earlier rows sent, so the commands compared below come from this dialog alone.
    sink.commands.clear();
    ASSERT_NE(Open(PREFS_TAB_RANDOM_CHAT), nullptr) << row.what;
    Check(9, IDC_RP_AVAILABLE, row.available);
    if (row.item >= 0) Choose(9, IDC_RP_GROUP, row.item);
    Press(IDOK);
    m_desktop->Pump();
    EXPECT_FALSE(IsOpen()) << row.what;
    std::vector<DWORD> told;
    for (const auto& seen : sink.commands)
      if (seen.command == CMD_SET_RANDOM_GROUP) told.push_back(seen.Dword(0));
    // Comparing the whole list also requires that the command is sent exactly once for each OK.
    EXPECT_EQ(told, std::vector<DWORD>{row.told}) << row.what;
  }
  coretest::CloseSinkSession(sink);
}

TEST_F(PrefsDialog, AColourButtonOpensTheColourChooserWithItsColourAndOnlyOkStoresIt) {
  m_owner->SetListColor(0, RGB(10, 20, 30));
  ASSERT_NE(Open(), nullptr);
  struct Row {
    const char* what;
    int answer;
    COLORREF shown;
  };
  const Row rows[] = {{"Cancel in the chooser", IDCANCEL, RGB(10, 20, 30)}, {"OK in the chooser", IDOK, RGB(1, 2, 3)}};
  // Both rows enter the same colour and differ only in the button that closes the chooser. After
  // Cancel the page must still hold the old colour, so the second row starts from 10 again.
  for (const Row& row : rows) {
    UINT red = 0;
    // Set before the button is pressed, since the chooser is modal and runs inside that call. The
    // red value is read before it is overwritten, to show which colour the chooser opened with.
    m_desktop->OnModal(0, [&red, &row](HWND chooser) {
      red = GetDlgItemInt(chooser, COLOR_RED, nullptr, FALSE);
      SetDlgItemText(chooser, COLOR_RED, "1");
      SetDlgItemText(chooser, COLOR_GREEN, "2");
      SetDlgItemText(chooser, COLOR_BLUE, "3");
      SendMessage(chooser, WM_COMMAND, MAKEWPARAM(row.answer, BN_CLICKED), 0);
    });
    SendMessage(Page(0), WM_COMMAND, MAKEWPARAM(IDC_LP_COLOR_ONLINE, BN_CLICKED), 0);
    m_desktop->Pump();
    EXPECT_EQ(red, 10u) << row.what << ": the chooser starts at the button's colour";
    // The on-line button is the page's number 1, while its colour is number 0 in the owner, so the
    // two lines compare the page's copy with the owner's.
    EXPECT_EQ(ListPage(m_dialog)->m_colors[1].GetColor(), row.shown) << row.what;
    EXPECT_EQ(m_owner->GetListColor(0), RGB(10, 20, 30)) << row.what << ": nothing stored before OK";
  }
  // Only this OK moves the page's colour to the owner and the registry.
  Press(IDOK);
  m_desktop->Pump();
  EXPECT_EQ(m_owner->GetListColor(0), RGB(1, 2, 3));
  EXPECT_EQ(StoredNumber("Online Color"), static_cast<long>(RGB(1, 2, 3)));
}

}  // namespace
