// The main window's commands, sent as WM_COMMAND to a main window made as
// the program makes it: by command and selection, the windows the
// launchers make (recorded by the makers), the boxes, help topics and
// pages asked for, and what changes in the owner's and the contact's
// settings. Pages and mail reach a recording stand-in for the desktop's
// opener; the sleep mode starts a stand-in agent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "core/BCLoginFlow.h"
#include "core/CoreFixture.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListOfData.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/shell/ShellOpen.h"
#include "support/CoreTables.h"
#include "support/ScopedOps.h"
#include "core/BCFloatingWindows.h"
#include "ui/BCFloatingWnd.h"
#include "ui/BCMainCommands.h"
#include "ui/BCMainWnd.h"
#include "ui/BCMenuItems.h"
#include "ui/BCSharedGdi.h"

namespace {

std::vector<std::string> g_seen;
int g_browser = 0;
int g_warningAnswer = IDOK;
int g_warningChecked = 0;

void Saw(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Saw(const char* format, ...) {
  char text[300];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_seen.push_back(text);
}

unsigned Uin(const BCContact* c) { return c ? static_cast<unsigned>(c->m_number) : 0u; }
CWnd* Made() { return coretest::CoreFixture::MadeWindow(); }

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : "; ") + item;
  return out;
}

// Every window the launchers ask for is seen and made, but never created,
// so that nothing stays registered and each command makes its own.
CoreTables RecordingMakers(CoreTables makers) {
  makers.uiDialogs.CreateModeless = [](CWnd*, UINT templateId) { return templateId == 167 ? TRUE : FALSE; };
  makers.messaging.MakeSendMessageDialog = [](BCContact* c, BCEventRecord*) {
    return Saw("message %u", Uin(c)), Made();
  };
  makers.messaging.MakeSendUrlDialog = [](BCContact* c, const char*) { return Saw("url %u", Uin(c)), Made(); };
  makers.messaging.MakeSendFileDialog = [](BCContact* c, HDROP, const char*, BCFileList*) {
    return Saw("file %u", Uin(c)), Made();
  };
  makers.messaging.MakeSendChatDialog = [](BCContact* c, const char*) { return Saw("chat %u", Uin(c)), Made(); };
  makers.messaging.MakeSendContactsDialog = [](BCContact* c, BCEventRecord*) {
    return Saw("contacts %u", Uin(c)), Made();
  };
  makers.account.MakeUserInfoDialog = [](BCContact* c, int) { return Saw("info %u", Uin(c)), Made(); };
  makers.messaging.MakeHistoryDialog = [](int, BCContact* c, int entry, int tab) {
    return Saw("history %u entry %d tab %d", Uin(c), entry, tab), Made();
  };
  makers.uiDialogs.MakeFetchUserDialog = [](BCContact* c, int kind) {
    return Saw("fetch %u %d", Uin(c), kind), Made();
  };
  makers.integration.MakeInviteByMailDialog = [](BCContact* c, const char* text) {
    return Saw("send program %u '%s'", Uin(c), text ? text : ""), Made();
  };
  makers.messaging.MakeConfirmRemoveDialog = [](BCContact* c, int caption, int text, int box, int kind, int value) {
    return Saw("confirm %u %d %d %d %d %d", Uin(c), caption, text, box, kind, value), Made();
  };
  makers.messaging.MakeContactNoticeDialog = [](BCContact* c, int code, HWND) {
    return Saw("notice %u %d", Uin(c), code), Made();
  };
  makers.uiDialogs.RunModal = [](CWnd*, UINT templateId) { return Saw("modal %u", templateId), 0; };
  makers.messaging.MakeSendPhoneDialog = [](BCContact* c) { return Saw("phone request %u", Uin(c)), Made(); };
  makers.phoneBook.MakePhoneDetailsDialog = [](BCContact* c, HWND) { return Saw("phone details %u", Uin(c)), Made(); };
  makers.account.MakeUserSoundDialog = [](BCContact* c) { return Saw("sounds %u", Uin(c)), Made(); };
  makers.phoneBook.MakeDialingDialog = [](BCContact* c, BCEventRecord*) { return Saw("dialing %u", Uin(c)), Made(); };
  makers.account.MakePrefsDialog = [](int page) { return Saw("preferences %d", page), Made(); };
  makers.directory.MakeNotifyWizard = [](int mode) { return Saw("notify wizard %d", mode), Made(); };
  makers.directory.MakeSecurityDialog = [] { return Saw("security"), Made(); };
  makers.account.MakeUnregisterWizard = [](DWORD uin) {
    return Saw("unregister %u", static_cast<unsigned>(uin)), Made();
  };
  makers.integration.MakeSendPagerAddressDialog = [] { return Saw("pager address"), Made(); };
  makers.directory.MakeRandomChatDialog = [] { return Saw("random chat"), Made(); };
  makers.uiDialogs.MakeAboutDialog = [] { return Saw("about"), Made(); };
  makers.uiDialogs.MakeTipsDialog = [] { return Saw("tips"), Made(); };
  makers.messaging.MakeAnnouncementsDialog = [](int) { return Saw("announcements"), Made(); };
  makers.uiDialogs.MakeModeChoiceDialog = [](BCOwner*) { return Saw("work mode"), Made(); };
  makers.directory.MakeSearchWizard = [](int) { return Saw("search wizard"), Made(); };
  makers.directory.MakeDirectorySearchDialog = [] { return Saw("directory search"), Made(); };
  makers.directory.MakeOtherDirectoriesDialog = [](const char* const*, int) {
    return Saw("other directories"), Made();
  };
  makers.messaging.MakeStatusMessageDialog = [](int kind) { return Saw("status message %d", kind), Made(); };
  makers.uiDialogs.MakeOneShotNote = [](BCContact*, int kind, int, int, int) { return Saw("note %d", kind), Made(); };
  makers.account.MakeRegistrationWizard = [](BCOwner*, int mode) { return Saw("registration %d", mode), Made(); };
  return makers;
}

CoreTables RecordingWindowOps(CoreTables ops) {
  ops.uiDialogs.MessageBoxById = [](int text, int caption, UINT) { return Saw("box %d %d", text, caption), IDOK; };
  ops.uiDialogs.RunWarningDialog = [](int caption, int text, int withBox, int* dontShowAgain) {
    Saw("warning %d %d box %d", caption, text, withBox);
    if (dontShowAgain) *dontShowAgain = withBox ? g_warningChecked : 0;
    return g_warningAnswer;
  };
  ops.messaging.OpenIncomingEventWindow = [](BCContact* c) {
    return Saw("incoming %u", Uin(c)), static_cast<CWnd*>(nullptr);
  };
  return ops;
}

BCDesktopOps RecordingServiceOps(BCDesktopOps ops) {
  ops.HasBrowser = [] { return g_browser; };
  return ops;
}

// A program that appends its arguments, one line per start (each followed
// by the byte 0x1E), to a record.
void WriteRecorder(const std::string& path, const std::string& record) {
  std::ofstream out(path);
  out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\036' \"$a\"; done >> '" << record << "'\necho >> '" << record
      << "'\n";
  out.close();
  chmod(path.c_str(), 0700);
}

std::vector<std::string> ReadRecord(const std::string& record) {
  EXPECT_TRUE(platform::WaitStartedPrograms(10000));
  std::vector<std::string> lines;
  std::ifstream in(record);
  std::string line;
  while (std::getline(in, line)) {
    for (char& c : line)
      if (c == '\036') c = '|';
    lines.push_back(line);
  }
  return lines;
}

class MainCommandsTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    g_seen.clear();
    g_browser = 0;
    g_warningAnswer = IDOK;
    g_warningChecked = 0;
    ASSERT_TRUE(CreateSharedGdi());
    InitMenuItems();
    m_previousTables = CoreTables();
    RecordingWindowOps(RecordingMakers(CoreTables())).Install();
    InstallDesktopOps(RecordingServiceOps(DesktopOps()));
    m_owner = MakeOwner(1001);
    m_ann = AddListed(5001, 2, "Ann");
    m_ann->m_protocolVersion = 8;
    ASSERT_TRUE(m_main.CreateMain());
    g_MainWnd = &m_main;
    m_bin = Home() + "/bin";
    std::filesystem::create_directories(m_bin);
    m_opened = Home() + "/opened";
    WriteRecorder(m_bin + "/xdg-open", m_opened);
    const char* path = std::getenv("PATH");
    m_oldPath = path ? path : "";
    setenv("PATH", (m_bin + ":" + m_oldPath).c_str(), 1);
    g_seen.clear();
  }
  void TearDown() override {
    setenv("PATH", m_oldPath.c_str(), 1);
    platform::SetMessageBoxHandler({});
    g_MainWnd = nullptr;
    if (m_main.m_hWnd) m_main.DestroyWindow();
    m_desktop.Pump();
    m_previousTables.Install();
    FreeMenuItems();
    DeleteSharedGdi();
    CoreFixture::TearDown();
  }

  // The contact, listed in the window's lists first, becomes the selected
  // one as a click would make him; null selects nothing.
  void Select(BCContact* contact) {
    if (contact && !m_main.IsListed(contact)) m_main.AddContact(contact);
    mainwnd::SelectContact(contact);
  }

  // The command as the menus send it; what it asked for since the last.
  std::string Run(UINT command) {
    g_seen.clear();
    m_main.SendMessage(WM_COMMAND, command, 0);
    Pump();
    // What it started has ended, so that the record keeps the order.
    EXPECT_TRUE(platform::WaitStartedPrograms(10000));
    return Joined(g_seen);
  }
  std::vector<std::string> Opened() const { return ReadRecord(m_opened); }

  platform::HeadlessDesktop m_desktop;
  BCMainWnd m_main;
  BCOwner* m_owner = nullptr;
  BCContact* m_ann = nullptr;
  std::string m_bin, m_opened, m_oldPath;
  CoreTables m_previousTables;
};

struct CommandRow {
  UINT command;
  const char* selected;  // the list's selection: "" none, else the contact's number
  const char* seen;
};

}  // namespace

// The contact commands act on the selected contact and do nothing without
// one; the dial commands dial with or without him.
TEST_F(MainCommandsTest, ContactCommandsBySelection) {
  const CommandRow rows[] = {
      {61204, "5001", "message 5001"},
      {61204, "", ""},
      {61205, "5001", "url 5001"},
      {61208, "5001", "file 5001"},
      {61214, "5001", "chat 5001"},
      {61597, "5001", "contacts 5001"},
      {61210, "5001", "info 5001"},
      {61399, "5001", "fetch 5001 1000"},
      {61436, "5001", "fetch 5001 1001"},
      {61664, "5001", "fetch 5001 1002"},
      {61663, "5001", "fetch 5001 1003"},
      {61711, "5001", "fetch 5001 1004"},
      {61711, "", ""},
      {61298, "5001", "send program 5001 'ann@example.org'"},
      {61212, "5001", "confirm 5001 61363 61364 61398 2014 -1"},
      {61212, "12", "confirm 12 61363 61364 61398 2014 0"},
      {61212, "", ""},
      {61222, "5001", "notice 5001 16"},
      {32900, "5001", "dialing 5001"},
      {32901, "5001", "phone request 5001"},
      {32905, "5001", "phone details 5001"},
      {32926, "5001", "sounds 5001"},
      {32926, "", ""},
      {33568, "5001", "note 2048"},
      {33578, "", ""},
  };
  m_ann->SetEmail("ann@example.org");
  AddListed(12, KIND_WEB_MESSAGE, "Mail");
  m_owner->m_warnings[WARN_DIAL] = 1;
  for (const CommandRow& r : rows) {
    Select(*r.selected ? FindAnyUser(static_cast<DWORD>(std::atoi(r.selected))) : nullptr);
    EXPECT_EQ(Run(r.command), r.seen) << r.command << " with '" << r.selected << "'";
  }
}

// The history of a contact opens on its messages' tab; the owner's on the
// tab of the pseudo-contact selected.
TEST_F(MainCommandsTest, HistoriesOpenOnTheirTabs) {
  AddListed(11, KIND_WEB_MESSAGE, "Pager");
  AddListed(12, KIND_WEB_MESSAGE, "Mail");
  m_ann->AddStoredEvent(new BCEventRecord(EVT_MESSAGE, 5001, "old"));
  m_owner->AddStoredEvent(new BCEventRecord(EVT_MESSAGE, 1001, "mine"));
  const CommandRow rows[] = {
      {61221, "5001", "history 5001 entry -1 tab 2"},
      {61226, "11", "history 1001 entry -1 tab 1"},
      {61226, "12", "history 1001 entry -1 tab 2"},
      {61226, "5001", "history 1001 entry -1 tab 0"},
      {61226, "", "history 1001 entry -1 tab 0"},
  };
  for (const CommandRow& r : rows) {
    Select(*r.selected ? FindAnyUser(static_cast<DWORD>(std::atoi(r.selected))) : nullptr);
    EXPECT_EQ(Run(r.command), r.seen) << r.command << " with '" << r.selected << "'";
  }
}

// The per-contact options flip and are stored; the on-line alert takes the
// opposite of what it answers now.
TEST_F(MainCommandsTest, ContactOptionsFlipAndAreStored) {
  struct Row {
    UINT command;
    int BCUserSettings::*option;
  } rows[] = {
      {32874, &BCUserSettings::m_awayToUser},       {32887, &BCUserSettings::m_contactListPopup},
      {32847, &BCUserSettings::m_accessFileServer}, {32848, &BCUserSettings::m_autoAcceptChat},
      {32849, &BCUserSettings::m_autoAddUrl},       {32850, &BCUserSettings::m_autoReceiveFile},
      {32888, &BCUserSettings::m_acceptInDnd},      {32906, &BCUserSettings::m_acceptInOccupied},
      {32889, &BCUserSettings::m_acceptInAway},     {33133, &BCUserSettings::m_acceptInNa},
  };
  Select(m_ann);
  for (const Row& r : rows) {
    const int before = m_ann->*r.option;
    Run(r.command);
    EXPECT_EQ(m_ann->*r.option, !before) << r.command;
    Run(r.command);
    EXPECT_EQ(m_ann->*r.option, before) << r.command;
  }
  const int alert = m_ann->ShouldAlertOnline(1);
  Run(32846);
  EXPECT_EQ(m_ann->ShouldAlertOnline(1), !alert);
}

// Invisible and visible to one user: on the list with the note and the
// server told, then off again.
TEST_F(MainCommandsTest, VisibilityListsFlip) {
  m_owner->m_warnings[WARN_INVISIBLE_PU] = 1;
  m_owner->m_warnings[WARN_VISIBLE] = 1;
  Select(m_ann);
  struct Row {
    UINT command;
    bool (BCOwner::*listed)(DWORD) const;
    const char* on;
    const char* off;
  } rows[] = {{32899, &BCOwner::IsInInvisibleList, "note 2050; notice 5001 27; modal 110", "notice 5001 33; modal 110"},
              {32903, &BCOwner::IsInVisibleList, "note 2051; notice 5001 30; modal 110", "notice 5001 34; modal 110"}};
  SetConnected(true);
  for (const Row& r : rows) {
    const std::size_t told = Commands(CMD_VISIBILITY_CHANGE).size();
    EXPECT_EQ(Run(r.command), r.on) << r.command;
    EXPECT_TRUE((m_owner->*r.listed)(5001)) << r.command;
    EXPECT_EQ(Run(r.command), r.off) << r.command;
    EXPECT_FALSE((m_owner->*r.listed)(5001)) << r.command;
    EXPECT_EQ(Commands(CMD_VISIBILITY_CHANGE).size(), told + 2) << r.command << ": the server is told each time";
  }
}

// The owner's own commands, the owner's windows and the program's.
TEST_F(MainCommandsTest, OwnerAndProgramCommands) {
  const CommandRow rows[] = {
      {61750, "", "info 1001"},
      {61227, "", "send program 1001 ''"},
      {61301, "", "pager address"},
      {61572, "", "security"},
      {61752, "", "unregister 0"},
      {61218, "", "preferences 0"},
      {61749, "", "preferences 9; note 2053"},
      {61251, "", "notify wizard 0"},
      {61774, "", "random chat"},
      {61598, "", "random chat"},
      {61725, "", "work mode"},
      {61817, "", "work mode"},
      {32871, "", "about"},
      {32873, "", "tips"},
      {32924, "", "announcements"},
      {61424, "", "status message 2019"},
  };
  m_owner->m_warnings[WARN_RANDOM] = 1;
  for (const CommandRow& r : rows) EXPECT_EQ(Run(r.command), r.seen) << r.command;
}

// The help and web topics open the address kept for their topic in the
// browser.
TEST_F(MainCommandsTest, HelpTopicsOpenTheirAddresses) {
  struct TopicRow {
    UINT command;
    const char* topic;
  };
  const TopicRow rows[] = {
      {61812, "OtherDirectories"},
      {61813, "Main Page"},
      {61775, "WhitePages"},
      {61777, "Users Lists"},
      {61776, "Chat Rooms"},
      {61814, "White Pages Update"},
      {61815, "Web Directories Update"},
      {61781, "FLK Help"},
      {61780, "Postrune Help"},
      {61228, "Kestrovan Homepage"},
      {61229, "ZEL Homepage"},
      {32864, "ZEL Homepage"},
      {61230, "Message Board"},
      {61541, "Network Status"},
      {33137, "Phone Help"},
      {33134, "User To User Help"},
      {32896, "Customer Support"},
      {32895, "ZEL FAQ"},
      {33136, "ZEL Book"},
  };
  g_browser = 1;
  BCDesktopOps browser = DesktopOps();
  browser.OpenUrl = [](const char* url) { return Saw("browser %s", url), 1; };
  InstallDesktopOps(browser);
  for (const TopicRow& r : rows) {
    const std::string address = std::string("https://help.test/") + std::to_string(r.command);
    RegWriteStringAt(HKEY_CURRENT_USER, kProductKey, "Bookmarks", r.topic, address.c_str());
    EXPECT_EQ(Run(r.command), "browser " + address) << r.topic;
  }
}

// The owner's switches: sounds (saved at once), the contact-list popup
// (stored with his record) and "show as a dialog" (bit 0x01).
TEST_F(MainCommandsTest, OwnerSwitchesFlip) {
  m_owner->m_allOptions = 0;
  Run(61555);
  EXPECT_EQ(m_owner->m_allOptions, 0x04);
  Run(61788);
  EXPECT_EQ(m_owner->m_allOptions, 0x05);
  Run(61555);
  EXPECT_EQ(m_owner->m_allOptions, 0x01);
  const int popup = m_owner->m_contactListPopup;
  Run(61428);
  EXPECT_EQ(m_owner->m_contactListPopup, !popup);
  m_owner->m_warnings[WARN_SLEEP] = 0;
  m_owner->SetAllWarnings(0);
  Run(32890);
  EXPECT_EQ(m_owner->m_warnings[WARN_SLEEP], 1) << "every warning is on again";
}

// Auto-hide flipped twice is as it was, and stored so.
TEST_F(MainCommandsTest, AutoHideTwiceIsAsItWas) {
  for (int start : {0, 1}) {
    m_owner->SaveAutoHide(start);
    m_main.ApplyAutoHide();
    Run(61429);
    EXPECT_EQ(m_owner->m_autoHide, !start) << "one flip";
    EXPECT_EQ(m_main.GetState().autoHide != 0, !start) << "and the window follows";
    m_owner->m_autoHide = start;
    m_owner->ReadPrefs();
    EXPECT_EQ(m_owner->m_autoHide, !start) << "stored at once";
    Run(61429);
    EXPECT_EQ(m_owner->m_autoHide, start);
    m_owner->m_autoHide = !start;
    m_owner->ReadPrefs();
    EXPECT_EQ(m_owner->m_autoHide, start) << "stored";
  }
}

// The tray's double click: a waiting event opens (the oldest) and that
// ends it; without one, a shown window that is off-line goes on-line.
TEST_F(MainCommandsTest, TheTraysDoubleClick) {
  auto* event = new BCEventRecord(EVT_MESSAGE, 5001, "hi");
  m_ann->QueueUnreadEvent(event);
  g_PendingEvents.Add(event);
  m_main.ShowWindow(SW_SHOW);
  EXPECT_EQ(Run(106), "incoming 5001");
  EXPECT_FALSE(IsOnlineOrConnecting()) << "a waiting event does not go on-line";
  g_PendingEvents.RemoveLastOf(event);
  Run(106);
  EXPECT_TRUE(IsOnlineOrConnecting());
  Run(61423);
  EXPECT_FALSE(IsOnlineOrConnecting());
}

// A web link of the menu-data library opens its own item: the first id
// item 0.
TEST_F(MainCommandsTest, WebLinksOpenTheirItems) {
  ASSERT_GT(BCMenuConectedToURL::GetNumberOfMenus(), 1);
  std::vector<std::string> expected;
  for (int i : {0, 1}) {
    Run(GetMenuSystemStart() + static_cast<UINT>(i));
    expected.push_back(std::string(BCMenuConectedToURL::GetDirWWW(i)) + "|");
  }
  EXPECT_EQ(Opened(), expected);
}

// Home pages open only as web pages; mail goes out as an escaped mailto:
// address; the pager notice and the web pager need the deployment's
// addresses and do nothing without them.
TEST_F(MainCommandsTest, PagesAndMailLeaveCheckedOrNotAtAll) {
  struct Row {
    const char* homepage;
    const char* email;
    const char* pagerDomain;  // null: not set
    UINT command;
    const char* opened;       // "" nothing
  } rows[] = {
      {"http://ann.example.org/", nullptr, nullptr, 61207, "http://ann.example.org/|"},
      {"ann.example.org", nullptr, nullptr, 61207, "http://ann.example.org|"},
      {"file:///etc/passwd", nullptr, nullptr, 61207, ""},
      {"javascript:alert(1)", nullptr, nullptr, 61207, ""},
      {nullptr, "ann@example.org", nullptr, 32907, "mailto:ann@example.org|"},
      {nullptr, "ann@example.org?body=x", nullptr, 32907, "mailto:ann@example.org|"},
      {nullptr, "a n<n>@example.org", nullptr, 32907, "mailto:a%20n%3Cn%3E@example.org|"},
      {nullptr, "ann@example.org", nullptr, 32908, ""},
      {nullptr, "ann@example.org", "pager.example.org", 32908, "mailto:ann@example.org;5001@pager.example.org|"},
      {nullptr, nullptr, "pager.example.org", 32908, ""},
  };
  m_owner->m_defaultMailer = 1;
  Select(m_ann);
  for (const Row& r : rows) {
    std::filesystem::remove(m_opened);
    m_ann->SetHomepage(r.homepage);
    m_ann->SetEmail(r.email);
    if (r.pagerDomain)
      RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Pager Mail Domain", r.pagerDomain);
    else
      RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Pager Mail Domain", "");
    Run(r.command);
    const std::vector<std::string> opened = Opened();
    EXPECT_EQ(Joined(opened), r.opened) << r.command << " " << (r.homepage ? r.homepage : r.email ? r.email : "");
  }
  std::filesystem::remove(m_opened);
  Run(61393);
  EXPECT_TRUE(Opened().empty()) << "no web pager address: nothing";
  RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Web Pager Address", "http://pager.example.org/?to=");
  Run(61393);
  EXPECT_EQ(Joined(Opened()), "http://pager.example.org/?to=1001|");
}

// The owner's own mail program takes the address in its command line.
TEST_F(MainCommandsTest, MailGoesToTheOwnersMailProgram) {
  const std::string record = Home() + "/mailer-record";
  WriteRecorder(m_bin + "/mailer", record);
  m_owner->m_defaultMailer = 0;
  m_owner->SetMailProgramPath((m_bin + "/mailer").c_str());
  m_owner->SetMailCommandLine("-compose \"to=%e\"");
  m_ann->SetEmail("ann@example.org");
  Select(m_ann);
  Run(32907);
  EXPECT_EQ(Joined(ReadRecord(record)), "-compose|to=ann@example.org|");
  EXPECT_TRUE(Opened().empty());
}

// The owner limit: 7 owners, or 1000 with "OwnersNoLimit"; past it the
// box and the unregistering wizard, in each command's order.
TEST_F(MainCommandsTest, OwnerLimits) {
  struct Row {
    int owners;
    bool noLimit;
    UINT command;
    const char* seen;
  } rows[] = {
      {6, false, 61755, "registration 20"},
      {6, false, 61751, "registration 10"},
      {7, false, 61755, "box 61659 61660; unregister 0"},
      {7, false, 61751, "unregister 0; box 61659 61660"},
      {7, true, 61755, "registration 20"},
      {999, true, 61751, "registration 10"},
      {1000, true, 61755, "box 61659 61660; unregister 0"},
  };
  for (const Row& r : rows) {
    while (g_Owners.GetCount() < r.owners) g_Owners.Add(new BCOwner(static_cast<DWORD>(20000 + g_Owners.GetCount())));
    while (g_Owners.GetCount() > r.owners) delete static_cast<BCOwner*>(g_Owners.RemoveAt(g_Owners.GetCount() - 1));
    RegWriteBoolAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "OwnersNoLimit", r.noLimit ? 1 : 0);
    EXPECT_EQ(Run(r.command), r.seen) << r.owners << " owners, " << r.command;
    if (g_CurrentOwner != m_owner) {
      delete g_CurrentOwner;
      g_CurrentOwner = m_owner;
    }
  }
}

// Sleep mode: the warning when the owner keeps it or events wait, then the
// agent of the App Paths setting, started as a program (a name with blanks
// and a ';' stays one program), and the client ends; without an agent the
// box says so and the client stays.
TEST_F(MainCommandsTest, SleepModeStartsTheAgent) {
  const std::string record = Home() + "/agent-record";
  const std::string agent = m_bin + "/the agent; touch pwned";
  WriteRecorder(agent, record);
  std::vector<std::string> boxes;
  static std::vector<std::string>* s_boxes = &boxes;
  platform::SetMessageBoxHandler([](const char* text, const char*, UINT type) {
    s_boxes->push_back(std::string(text) + ((type & MB_ICONSTOP) == MB_ICONSTOP ? " (stop)" : ""));
    return IDOK;
  });
  const char* appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZEL.exe";
  struct Row {
    const char* what;
    int warning;
    bool waiting;
    int answer;
    int checked;
    const char* agent;  // null: none set
    const char* seen;
    int warningAfter;
    bool started;
  } rows[] = {
      {"no warning, nothing waits: at once", 0, false, IDOK, 0, "", "", 0, true},
      {"warning off, events wait: the box-less warning, OK stores it on", 0, true, IDOK, 0, "",
       "warning 61252 61514 box 0", 1, true},
      {"warning on: cancelled, nothing starts", 1, false, IDCANCEL, 0, "", "warning 61252 61253 box 1", 1, false},
      {"warning on, not again", 1, false, IDOK, 1, "", "warning 61252 61253 box 1", 0, true},
      {"no agent: the box", 0, false, IDOK, 0, nullptr, "", 0, false},
  };
  BCEventRecord waiting(EVT_MESSAGE, 5001, "hi");
  for (const Row& r : rows) {
    boxes.clear();
    std::filesystem::remove(record);
    m_owner->m_warnings[WARN_SLEEP] = r.warning;
    g_warningAnswer = r.answer;
    g_warningChecked = r.checked;
    if (r.waiting) g_PendingEvents.Add(&waiting);
    RegWriteStringAt(HKEY_LOCAL_MACHINE, appPaths, "", "Agent", r.agent ? agent.c_str() : "");
    // A window of its own each time: the agent's start ends the program.
    BCMainWnd wnd;
    ASSERT_TRUE(wnd.CreateMain());
    g_MainWnd = &wnd;
    g_seen.clear();
    wnd.SendMessage(WM_COMMAND, 61249, 0);
    EXPECT_EQ(Joined(g_seen), r.seen) << r.what;
    g_PendingEvents.RemoveLastOf(&waiting);
    EXPECT_EQ(m_owner->m_warnings[WARN_SLEEP], r.warningAfter) << r.what;
    EXPECT_EQ(wnd.m_modalCounter, 0) << r.what;
    EXPECT_EQ(ReadRecord(record).size(), r.started ? 1u : 0u) << r.what;
    EXPECT_EQ(wnd.m_exited, r.started ? 1 : 0) << r.what;
    if (wnd.m_hWnd) wnd.DestroyWindow();
    Pump();
    g_MainWnd = &m_main;
    const bool said = r.agent == nullptr;
    EXPECT_EQ(Joined(boxes), said ? "Can't launch ZEL Vastrel agent (stop)" : "") << r.what;
  }
  EXPECT_FALSE(std::filesystem::exists(Home() + "/pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// The relay window's commands run for the participant it keeps, who is
// forgotten after each; without one nothing happens.
TEST_F(MainCommandsTest, ParticipantCommandsRunForTheKeptRecord) {
  BCMainRelayWnd* relay = m_main.GetRelay();
  ASSERT_NE(relay, nullptr);
  BCContact stranger(KIND_NOT_IN_LIST, 7007, "Guest");
  stranger.m_protocolVersion = 8;
  const CommandRow rows[] = {
      {61210, "7007", "info 7007"},         {61204, "7007", "message 7007"},
      {61205, "7007", "url 7007"},          {61208, "7007", "file 7007"},
      {61214, "7007", "chat 7007"},         {61597, "7007", "contacts 7007"},
      {32900, "7007", "dialing 7007"},      {32901, "7007", "phone request 7007"},
      {32905, "7007", "phone details 7007"}, {61210, "", ""},
  };
  for (const CommandRow& r : rows) {
    relay->m_participant = *r.selected ? &stranger : nullptr;
    g_seen.clear();
    EXPECT_TRUE(RunParticipantCommand(*relay, r.command)) << r.command;
    EXPECT_EQ(Joined(g_seen), r.seen) << r.command;
    EXPECT_EQ(relay->m_participant, nullptr) << r.command;
  }
  relay->m_participant = &stranger;
  EXPECT_FALSE(RunParticipantCommand(*relay, 61218)) << "not a participant command";
  EXPECT_EQ(relay->m_participant, &stranger) << "kept for its own command";
  RunParticipantCommand(*relay, 61215);
  EXPECT_NE(FindAnyUser(7007), nullptr) << "added from the record";
}

// The folder of received files and, with a browser, the folder of received
// links (then the note about it) open in the desktop.
TEST_F(MainCommandsTest, TheOwnersFoldersOpenInTheDesktop) {
  m_owner->SetDefaultFileDir(Home().c_str());
  Run(61394);
  EXPECT_EQ(Joined(Opened()), Home() + "|");
  std::filesystem::remove(m_opened);
  RegWriteStringAt(HKEY_CURRENT_USER, kProductKey, "Bookmarks", "Dest", Home().c_str());
  m_owner->m_warnings[WARN_BOOKMARK] = 1;
  EXPECT_EQ(Run(61238), "") << "no browser: nothing";
  EXPECT_TRUE(Opened().empty());
  g_browser = 1;
  EXPECT_EQ(Run(61238), "note 2052");
  EXPECT_EQ(Joined(Opened()), "file://" + Home() + "|");
}

// A contact's floating window runs the same contact commands for its
// contact.
TEST_F(MainCommandsTest, TheFloatingWindowRunsTheSameContactCommands) {
  InstallFloatingWindows();
  m_ann->AddStoredEvent(new BCEventRecord(EVT_MESSAGE, 5001, "old"));
  ShowFloatingWindow(5001, 200, 300);
  Pump();
  ASSERT_NE(m_ann->m_floatingWindow, nullptr);
  const HWND floating = m_ann->m_floatingWindow->m_hWnd;
  for (const CommandRow& r : {CommandRow{61204, "", "message 5001"}, CommandRow{61221, "", "history 5001 entry -1 tab 2"},
                              CommandRow{61399, "", "fetch 5001 1000"}}) {
    g_seen.clear();
    ::SendMessage(floating, WM_COMMAND, r.command, 0);
    EXPECT_EQ(Joined(g_seen), r.seen) << r.command;
  }
  CloseFloatingWindow(nullptr, FLOATING_ALL);
  Pump();
}

// Floating a contact and the owner from the main window, and stopping.
TEST_F(MainCommandsTest, FloatingWindowsFromTheMainWindow) {
  InstallFloatingWindows();
  struct Row {
    UINT command;
    BCContact* selected;
    BCContact* who;
    bool floating;
  } rows[] = {
      {61388, m_ann, m_ann, true},
      {61383, m_ann, m_ann, false},
      {61388, nullptr, m_ann, false},
      {61482, nullptr, m_owner, true},
      {61549, nullptr, m_owner, false},
  };
  for (const Row& r : rows) {
    Select(r.selected);
    Run(r.command);
    EXPECT_EQ(r.who->m_floatingWindow != nullptr, r.floating) << r.command;
  }
  Run(61482);
  ASSERT_NE(m_owner->m_floatingWindow, nullptr);
  Run(61463);
  EXPECT_EQ(m_owner->m_floatingWindow, nullptr) << "closed by its WM_CLOSE";
  CloseFloatingWindow(nullptr, FLOATING_ALL);
  Pump();
}
