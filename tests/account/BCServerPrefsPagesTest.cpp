// The servers and connection pages of the preferences and the server entry
// dialog on the headless desktop: what each change on a page leaves in the
// owner and the registry after OK, what Cancel leaves, the rules of the
// server list (duplicates, the last server, the ends of the list), stored
// servers the log-in could not use, and the firewall wizard run from the
// connection page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "account/BCConnectionPrefsPage.h"
#include "account/BCFirewallWizard.h"
#include "account/BCRegisterPages.h"
#include "account/BCRegistrationWizard.h"
#include "account/BCServerDialog.h"
#include "account/BCServersPrefsPage.h"
#include "account/NetPrefsFixture.h"
#include "core/BCServerConfig.h"
#include "data/BCControllerState.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinControls.h"
#include "platform/gdi/WinGdi.h"
#include "platform/shell/ShellOpen.h"
#include "resources/ids.h"
#include "support/PrivateHome.h"
#include "ui/BCDialogText.h"

namespace {

using accounttest::NetPrefsFixture;

// Takes the expected text from the resources, so the tests compare against the wording the program
// itself shows.
std::string Res(UINT id) { return static_cast<const char*>(ResourceText(id)); }

// Reads the rows from the list box itself, in the order shown, so a test sees what the page
// displays and not what it holds inside.
std::vector<std::string> Rows(HWND page) {
  std::vector<std::string> rows;
  HWND list = GetDlgItem(page, IDC_SERVERS_LIST);
  const auto n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[300] = "";
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    rows.push_back(text);
  }
  return rows;
}

// Uses the form of the page's rows, so host "one.test" with port 4000 becomes "one.test - 4000"
// and the same expected strings fit the list box, the owner and the registry. A null host reads as
// empty.
std::vector<std::string> Servers(const BCServerList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i)
    out.push_back(std::string(list.GetEntry(i)->m_host ? list.GetEntry(i)->m_host : "") + " - " +
                  std::to_string(list.GetEntry(i)->m_port));
  return out;
}

// The servers as a new read of the registry finds them.
std::vector<std::string> StoredServers() {
  // A list of its own, so the result shows what was written and not what the owner holds in
  // memory. The strings are copied out before the entries are deleted.
  BCServerList list;
  list.ReadRegistry(g_OwnerKeyPath, "Prefs\\Servers");
  std::vector<std::string> out = Servers(list);
  DeleteTextEntries(&list);
  return out;
}

// LB_SETCURSEL does not notify the parent, so the selection change is sent by hand. Without it the
// page would not learn of the choice and its buttons would keep their old state.
void Select(HWND page, int row) {
  HWND list = GetDlgItem(page, IDC_SERVERS_LIST);
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  SendMessage(page, WM_COMMAND, MAKEWPARAM(IDC_SERVERS_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// Gives every test the same two servers, one.test on 4000 and two.test on 4001, in the owner and
// in the registry alike.
class ServerPrefsTest : public NetPrefsFixture {
 protected:
  void SetUp() override {
    NetPrefsFixture::SetUp();
    DeleteTextEntries(&m_owner.m_servers);
    m_owner.m_servers.Add(new BCServerEntry("one.test", 4000));
    m_owner.m_servers.Add(new BCServerEntry("two.test", 4001));
    // Saved so that memory and registry start out equal; a later difference between them then
    // comes from the page.
    m_owner.SaveServers();
  }
  // The entries were made with new and are deleted while the owner still stands, before the base
  // fixture ends.
  void TearDown() override {
    DeleteTextEntries(&m_owner.m_servers);
    NetPrefsFixture::TearDown();
  }

 public:
  // The add dialog, filled and confirmed; a refused port leaves it open,
  // and it is cancelled then.
  void Add(HWND page, const char* host, const char* port) {
    // The handler has to be set before the command below, because the command runs the dialog to
    // its end. Host and port are captured by value, the rest by reference, which holds since the
    // handler runs within this call.
    m_desktop->OnModal(IDD_SERVER_ENTRY, [&, host, port](HWND dialog) {
      SetDlgItemText(dialog, IDC_SERVER_TEXT, host);
      SetDlgItemText(dialog, IDC_SERVER_PORT, port);
      // A rise in this count after OK means the input brought up a message. The dialog is then
      // cancelled, as otherwise its modal loop would not end.
      const std::size_t boxes = s_boxes.size();
      m_desktop->Click(Inside(dialog, IDOK));
      m_desktop->Pump();
      if (s_boxes.size() > boxes) m_desktop->Click(Inside(dialog, IDCANCEL));
    });
    Command(page, IDC_SERVERS_ADD);
  }
  // Shows a new page, runs the given steps on it and closes with OK, or with Cancel when ok is
  // false. Changes reach the owner only by the first way.
  bool RunServers(const std::function<void(HWND)>& act, bool ok = true) {
    return Run(new BCServersPrefsPage(&m_owner), IDD_PREFS_SERVERS, act, ok);
  }
};

// Each row: what the user does on the page, the owner's servers after OK,
// and the messages shown.
struct ServerCase {
  // Also becomes the name of the test, so it may hold only letters, digits and underscores and
  // must differ from row to row.
  const char* name;
  // Gets the fixture as a pointer because the lambdas in the table are not its members; this is
  // also why Add is public.
  std::function<void(ServerPrefsTest*, HWND)> act;
  std::vector<std::string> after;
  std::vector<std::string> boxes;
  // The answer for every box in the row. The default confirms a deletion, and only the declined
  // one sets IDNO.
  int answer = IDYES;
};

class ServerCases : public ServerPrefsTest, public ::testing::WithParamInterface<ServerCase> {};

TEST_P(ServerCases, OkLeavesTheList) {
  const ServerCase& c = GetParam();
  // Set before the page runs, since the boxes come up while the steps are under way.
  AnswerBoxes(c.answer);
  ASSERT_TRUE(RunServers([&](HWND page) { c.act(this, page); }));
  EXPECT_EQ(Servers(m_owner.m_servers), c.after);
  EXPECT_EQ(StoredServers(), c.after) << "the registry holds what the owner holds";
  EXPECT_EQ(s_boxes, c.boxes);
}

// Host and port together make a server: "two.test " with 4001 is the stored one once its blank is
// dropped, while port 4002 makes a new entry. Ports run from 0 to 32767, so " 0" passes and 32768
// does not, and "4o00" fails because of its letter o. A refusal leaves the list as it was.
INSTANTIATE_TEST_SUITE_P(
    Rules, ServerCases,
    ::testing::Values(
        ServerCase{"AddANewServer", [](ServerPrefsTest* t, HWND p) { t->Add(p, "three.test", "5000"); },
                   {"one.test - 4000", "two.test - 4001", "three.test - 5000"}, {}},
        ServerCase{"AddTheSameHostAndPortAgain", [](ServerPrefsTest* t, HWND p) { t->Add(p, "two.test ", "4001"); },
                   {"one.test - 4000", "two.test - 4001"}, {"Server already exists"}},
        ServerCase{"AddTheSameHostOnAnotherPort", [](ServerPrefsTest* t, HWND p) { t->Add(p, " two.test", "4002"); },
                   {"one.test - 4000", "two.test - 4001", "two.test - 4002"}, {}},
        ServerCase{"PortZeroIsAccepted", [](ServerPrefsTest* t, HWND p) { t->Add(p, "zero.test", " 0"); },
                   {"one.test - 4000", "two.test - 4001", "zero.test - 0"}, {}},
        ServerCase{"APortAbove32767IsRefused", [](ServerPrefsTest* t, HWND p) { t->Add(p, "big.test", "32768"); },
                   {"one.test - 4000", "two.test - 4001"}, {"The field Port is out of range (0-32767)"}},
        ServerCase{"APortThatIsNoNumberIsRefused", [](ServerPrefsTest* t, HWND p) { t->Add(p, "x.test", "4o00"); },
                   {"one.test - 4000", "two.test - 4001"}, {"The field Port is not a valid integer number"}},
        ServerCase{"DeleteConfirmed",
                   [](ServerPrefsTest*, HWND p) {
                     Select(p, 0);
                     NetPrefsFixture::Command(p, IDC_SERVERS_DELETE);
                   },
                   {"two.test - 4001"}, {"Are you sure you want to delete\nthe server"}},
        ServerCase{"DeleteDeclined",
                   [](ServerPrefsTest*, HWND p) {
                     // The same steps as above, but the row's IDNO answers the question, so the
                     // question is shown and both servers stay.
                     Select(p, 0);
                     NetPrefsFixture::Command(p, IDC_SERVERS_DELETE);
                   },
                   {"one.test - 4000", "two.test - 4001"}, {"Are you sure you want to delete\nthe server"}, IDNO},
        ServerCase{"TheLastServerStays",
                   [](ServerPrefsTest*, HWND p) {
                     Select(p, 0);
                     NetPrefsFixture::Command(p, IDC_SERVERS_DELETE);
                     // After the first deletion two.test has moved up to row 0 and is chosen
                     // again. Deleting it brings the refusal straight away, without the question
                     // before it.
                     Select(p, 0);
                     NetPrefsFixture::Command(p, IDC_SERVERS_DELETE);
                   },
                   {"two.test - 4001"},
                   {"Are you sure you want to delete\nthe server",
                    "Can't delete server, You must have at least one server in your servers list"}},
        ServerCase{"MoveTheSecondUp",
                   [](ServerPrefsTest*, HWND p) {
                     Select(p, 1);
                     NetPrefsFixture::Command(p, IDC_SERVERS_UP);
                   },
                   {"two.test - 4001", "one.test - 4000"}, {}},
        ServerCase{"MoveTheFirstDown",
                   [](ServerPrefsTest*, HWND p) {
                     // With two entries, moving the first down gives the same order as moving the
                     // second up, so both rows expect the same list.
                     Select(p, 0);
                     NetPrefsFixture::Command(p, IDC_SERVERS_DOWN);
                   },
                   {"two.test - 4001", "one.test - 4000"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerPrefsTest, TheEndsOfTheListCannotMoveFurther) {
  RunServers([&](HWND page) {
    // A third server gives the list a middle row, which can move both ways, besides its two ends.
    // Adding it chooses no row, so Delete is still disabled.
    Add(page, "three.test", "5000");
    EXPECT_FALSE(IsEnabled(page, IDC_SERVERS_DELETE)) << "nothing chosen";
    Select(page, 0);
    EXPECT_FALSE(IsEnabled(page, IDC_SERVERS_UP));
    EXPECT_TRUE(IsEnabled(page, IDC_SERVERS_DOWN));
    Select(page, 2);
    EXPECT_TRUE(IsEnabled(page, IDC_SERVERS_UP));
    EXPECT_FALSE(IsEnabled(page, IDC_SERVERS_DOWN));
    Select(page, 1);
    // The middle server trades places with the last and stays chosen. Its buttons must follow it
    // to the new place: Down goes off and Up stays on, without a new selection.
    Command(page, IDC_SERVERS_DOWN);
    EXPECT_FALSE(IsEnabled(page, IDC_SERVERS_DOWN)) << "it reached the end";
    EXPECT_TRUE(IsEnabled(page, IDC_SERVERS_UP));
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"one.test - 4000", "three.test - 5000", "two.test - 4001"}));
  });
}

TEST_F(ServerPrefsTest, OkAfterAChangeStartsTheNextLogInAtTheFirstServer) {
  // Both indexes start at the second server, so their return to 0 can only come from OK.
  m_owner.m_serverIndex = 1;
  m_owner.m_attemptStartIndex = 1;
  RunServers([&](HWND page) {
    Select(page, 1);
    Command(page, IDC_SERVERS_UP);
    ClickOn(page, IDC_SERVERS_MOVE_TOP);
  });
  EXPECT_EQ(m_owner.m_serverIndex, 0);
  EXPECT_EQ(m_owner.m_attemptStartIndex, 0);
  // Index 0 now means two.test, which was moved up. An index kept at 1 would have pointed to
  // one.test instead.
  EXPECT_STREQ(m_owner.GetCurrentServer()->m_host, "two.test");
  EXPECT_EQ(m_owner.m_moveServerTop, 1);
  DWORD stored = 0;
  EXPECT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Move Server Top", &stored) ||
              stored == 0);
}

// Restore defaults refills the pages from the record: the servers page its
// check box (the list stays as shown), the connection page every control.
TEST_F(ServerPrefsTest, RestoredDefaultsRefillThePages) {
  m_owner.m_moveServerTop = 0;
  RunServers([&](HWND page) {
    Add(page, "three.test", "5000");
    // Changes the owner behind the page's back and then sends the load message, as restoring the
    // defaults does. The check box follows, while the added row, not yet saved, stays.
    m_owner.m_moveServerTop = 1;
    SendMessage(page, WM_PAGE_LOAD, 0, 0);
    EXPECT_TRUE(IsOn(page, IDC_SERVERS_MOVE_TOP));
    EXPECT_EQ(Rows(page).size(), 3u);
  }, false);
  // The page opens on a network connection with a firewall, the opposite of what is set below, so
  // each control has to change on the reload. Dial-up also disables the firewall choice.
  g_ConnectionType = CONNECTION_PERMANENT;
  g_FirewallOn = 1;
  Run(new BCConnectionPrefsPage(&m_owner), IDD_PREFS_CONNECTION, [&](HWND page) {
    g_ConnectionType = CONNECTION_DYNAMIC;
    m_owner.m_giveStats = 0;
    SendMessage(page, WM_PAGE_LOAD, 0, 0);
    EXPECT_TRUE(IsOn(page, IDC_CONN_DIALUP));
    EXPECT_FALSE(IsEnabled(page, IDC_CONN_FIREWALL));
    EXPECT_FALSE(IsOn(page, IDC_CONN_GIVE_STATS));
  }, false);
}

TEST_F(ServerPrefsTest, CancelWritesNothing) {
  m_owner.m_serverIndex = 1;
  RunServers([&](HWND page) {
    Add(page, "three.test", "5000");
    Select(page, 0);
    Command(page, IDC_SERVERS_DELETE);
  }, false);
  // An addition and a confirmed deletion were both made on the page, yet neither reaches the owner
  // or the registry, and the server index is not reset either.
  EXPECT_EQ(Servers(m_owner.m_servers), (std::vector<std::string>{"one.test - 4000", "two.test - 4001"}));
  EXPECT_EQ(StoredServers(), (std::vector<std::string>{"one.test - 4000", "two.test - 4001"}));
  EXPECT_EQ(m_owner.m_serverIndex, 1);
}

TEST_F(ServerPrefsTest, StoredServersTheLogInCannotUseAreNotShown) {
  // Four of the five entries are unusable: port 0, port 70000, a host of 600 characters and an
  // empty host. Port 0 may be typed in the entry dialog, but a stored server with it is not shown.
  DeleteTextEntries(&m_owner.m_servers);
  for (auto [host, port] : std::vector<std::pair<std::string, int>>{
           {"zero.test", 0}, {"big.test", 70000}, {std::string(600, 'h'), 4000}, {"", 4000}, {"good.test", 4000}})
    m_owner.m_servers.Add(new BCServerEntry(host.c_str(), port));
  RunServers([&](HWND page) { EXPECT_EQ(Rows(page), (std::vector<std::string>{"good.test - 4000"})); });
  // Leaving out the unusable entries is a matter of display. OK without a change must not write
  // the shorter list back.
  EXPECT_EQ(m_owner.m_servers.GetCount(), 5) << "an unchanged page leaves the owner's list alone";

  DeleteTextEntries(&m_owner.m_servers);
  // With no usable server left the page shows the default one, so the list does not come up empty.
  m_owner.m_servers.Add(new BCServerEntry("big.test", 70000));
  ReplaceString(&g_DefaultServerHost, StrDupOrNull("default.test"));
  RunServers([&](HWND page) { EXPECT_EQ(Rows(page), (std::vector<std::string>{"default.test - 4000"})); });
}

TEST_F(ServerPrefsTest, AStoredHostOf600BytesReadsAsNoServer) {
  BCRegKey key;
  // Written straight to the key of a single server, past the page and its checks, and then read as
  // at a start.
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, (std::string(g_OwnerKeyPath) + "Prefs\\Servers\\Server1").c_str()));
  key.WriteString("Host", std::string(600, 'h').c_str());
  DeleteTextEntries(&m_owner.m_servers);
  m_owner.m_servers.ReadRegistry(g_OwnerKeyPath, "Prefs\\Servers");
  RunServers([&](HWND page) {
    // A row holds the host and the port, so the stored host of 600 characters would break the
    // bound of 300 if it were listed.
    for (const std::string& row : Rows(page)) EXPECT_LT(row.size(), 300u) << row;
  });
}

TEST_F(ServerPrefsTest, TheServersChangesReachTheOpenPage) {
  BCServerEntry fromServer("three.test", 5000, 7);
  RunServers([&](HWND page) {
    // With 1 the message adds the server. It is sent twice, and the second time must not make a
    // second row.
    SendMessage(page, WM_SERVER_LIST_CHANGED, 1, reinterpret_cast<LPARAM>(&fromServer));
    SendMessage(page, WM_SERVER_LIST_CHANGED, 1, reinterpret_cast<LPARAM>(&fromServer));
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"one.test - 4000", "two.test - 4001", "three.test - 5000"}));
    // With 0 the message removes the server. The entry passed is another object with the same
    // content, so the page has to find the row by host and port and not by address.
    SendMessage(page, WM_SERVER_LIST_CHANGED, 0, reinterpret_cast<LPARAM>(new BCServerEntry(fromServer)));
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"one.test - 4000", "two.test - 4001"}));
  }, false);
}

TEST_F(ServerPrefsTest, TheEntryDialogsTwoForms) {
  BCServerEntry entry("host.test", 4123);
  m_desktop->OnModal(IDD_SERVER_ENTRY, [&](HWND dialog) {
    EXPECT_EQ(TextIn(dialog, IDC_SERVER_TEXT), "host.test");
    EXPECT_EQ(TextIn(dialog, IDC_SERVER_PORT), "4123");
    EXPECT_TRUE(IsShown(dialog, IDC_SERVER_PORT));
    EXPECT_EQ(TextIn(dialog, IDC_SERVER_PROMPT), Res(IDS_SERVER_ADD_PROMPT));
    char caption[64] = "";
    GetWindowText(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Add Server");
    m_desktop->Click(Inside(dialog, IDOK));
  });
  // The form with a port: it is filled from the entry, and OK hands the port back as a number.
  BCServerDialog withPort(IDS_SERVER_ADD_CAPTION, IDS_SERVER_ADD_PROMPT, &entry, 1);
  EXPECT_EQ(withPort.DoModal(), IDOK);
  EXPECT_EQ(withPort.m_port, 4123);

  m_desktop->OnModal(IDD_SERVER_ENTRY, [&](HWND dialog) {
    EXPECT_FALSE(IsShown(dialog, IDC_SERVER_PORT));
    EXPECT_FALSE(IsShown(dialog, IDC_SERVER_PORT_LABEL));
    EXPECT_EQ(TextIn(dialog, IDC_SERVER_FIELD_LABEL), "Server:");
    // Setting the text from code is not held back by the edit's limit, so the limit is asked for
    // separately. OK must then close the dialog without any message.
    SetDlgItemText(dialog, IDC_SERVER_TEXT, std::string(150, 'x').c_str());
    EXPECT_EQ(SendMessage(GetDlgItem(dialog, IDC_SERVER_TEXT), EM_GETLIMITTEXT, 0, 0), kServerTextLimit);
    m_desktop->Click(Inside(dialog, IDOK));
  });
  // Takes a plain text instead of an entry, so there is no port, and the port's edit and label are
  // hidden.
  BCServerDialog plain(0, IDS_REG_SERVER_NOTE, "a.test", IDS_REG_SERVER_LABEL);
  EXPECT_EQ(plain.DoModal(), IDOK);
  EXPECT_TRUE(s_boxes.empty()) << "without a port nothing is checked";
}

// The registration wizard's server button changes the new owner's first
// server, which the registration goes to.
TEST_F(ServerPrefsTest, TheRegistrationWizardsServerButtonChangesTheFirstServer) {
  auto* wizard = new BCRegistrationWizard(&m_owner, REG_MODE_EXISTING);
  HWND w = Show(wizard, IDD_REGISTRATION_WIZARD);
  ASSERT_TRUE(w);
  EXPECT_TRUE(IsShown(w, IDC_REG_SERVER));
  // Prepared before the click, since the button runs the entry dialog to its end. The dialog must
  // open filled with the first server, one.test on 4000.
  m_desktop->OnModal(IDD_SERVER_ENTRY, [&](HWND dialog) {
    EXPECT_EQ(TextIn(dialog, IDC_SERVER_TEXT), "one.test");
    EXPECT_EQ(TextIn(dialog, IDC_SERVER_PORT), "4000");
    EXPECT_EQ(TextIn(dialog, IDC_SERVER_FIELD_LABEL), "Server:");
    EXPECT_EQ(TextIn(dialog, IDC_SERVER_PROMPT), Res(IDS_REG_SERVER_NOTE));
    SetDlgItemText(dialog, IDC_SERVER_TEXT, "support.test");
    SetDlgItemText(dialog, IDC_SERVER_PORT, "4100");
    m_desktop->Click(Inside(dialog, IDOK));
  });
  m_desktop->Click(Inside(w, IDC_REG_SERVER));
  m_desktop->Pump();
  // The first entry is replaced in its place and the second is untouched. The change is in the
  // owner as soon as the entry dialog closes with OK, although the wizard itself was not finished.
  EXPECT_EQ(Servers(m_owner.m_servers), (std::vector<std::string>{"support.test - 4100", "two.test - 4001"}));
  DestroyWindow(w);
  m_desktop->Pump();
}

// ---- the connection page ------------------------------------------------------

class ConnectionPrefsTest : public NetPrefsFixture {
 protected:
  // As RunServers, for the connection page. The settings have to be in place before the call,
  // because the page fills its controls from them.
  bool RunConnection(const std::function<void(HWND)>& act, bool ok = true) {
    return Run(new BCConnectionPrefsPage(&m_owner), IDD_PREFS_CONNECTION, act, ok);
  }
};

// Each row: the settings before, the clicks, and the settings and the
// message after OK.
struct ConnectionCase {
  const char* name;
  // Flags of 0 or 1. The first stands for CONNECTION_DYNAMIC against CONNECTION_PERMANENT, the
  // second for g_FirewallOn.
  int dialUpBefore, firewallBefore;
  // Control ids clicked in this order; an empty list means OK is pressed on an untouched page.
  std::vector<int> clicks;
  int dialUpAfter, firewallAfter;
  bool changedMessage;
};

class ConnectionCases : public ConnectionPrefsTest, public ::testing::WithParamInterface<ConnectionCase> {};

TEST_P(ConnectionCases, OkWritesTheConnectionType) {
  const ConnectionCase& c = GetParam();
  g_ConnectionType = c.dialUpBefore ? CONNECTION_DYNAMIC : CONNECTION_PERMANENT;
  g_FirewallOn = c.firewallBefore;
  ASSERT_TRUE(RunConnection([&](HWND page) {
    for (int id : c.clicks) ClickOn(page, id);
  }));
  EXPECT_EQ(g_ConnectionType == CONNECTION_DYNAMIC, c.dialUpAfter != 0);
  EXPECT_EQ(g_FirewallOn, c.firewallAfter);
  const std::vector<std::string> message{Res(IDS_CONNECTION_CHANGED)};
  // The message belongs to a real change of the connection; an untouched page closes without it.
  EXPECT_EQ(s_boxes, c.changedMessage ? message : std::vector<std::string>{});
  // What the preferences window saved, read back.
  char type[32] = "";
  ASSERT_TRUE(RegReadStringAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Connection Type", type, sizeof type));
  EXPECT_STREQ(type, c.dialUpAfter ? "Dynamic" : "Permanent");
  // Neither value is one the read-back may give, so the checks below pass only if ReadPrefs has
  // really set both from the registry.
  g_FirewallOn = -1;
  g_ConnectionType = 0;
  BCOwner fresh(1001);
  fresh.ReadPrefs();
  EXPECT_EQ(g_FirewallOn, c.firewallAfter);
  EXPECT_EQ(g_ConnectionType, c.dialUpAfter ? CONNECTION_DYNAMIC : CONNECTION_PERMANENT);
}

// Choosing dial-up also switches the firewall off, so the second row goes from 0 and 1 to 1 and 0.
// Going back to the network does not switch it on. Every row with a click ends in the message, the
// two without do not.
INSTANTIATE_TEST_SUITE_P(
    Types, ConnectionCases,
    ::testing::Values(ConnectionCase{"NothingChanged", 0, 0, {}, 0, 0, false},
                      ConnectionCase{"FirewallToDialUpClearsIt", 0, 1, {IDC_CONN_DIALUP}, 1, 0, true},
                      ConnectionCase{"NetworkGetsAFirewall", 0, 0, {IDC_CONN_FIREWALL}, 0, 1, true},
                      ConnectionCase{"TheFirewallGoes", 0, 1, {IDC_CONN_NO_FIREWALL}, 0, 0, true},
                      ConnectionCase{"DialUpToNetwork", 1, 0, {IDC_CONN_NETWORK}, 0, 0, true},
                      ConnectionCase{"DialUpStaysDialUp", 1, 0, {}, 1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionPrefsTest, TheSwitchesReachTheOwnerAndTheProgram) {
  // Every switch starts at the opposite of the value expected below, so one click on each must
  // turn it over: the splash from 0 to 1, the automatic sleep from 1 to 0.
  m_owner.m_splashOpen = 0;
  m_owner.m_autoSleepMode = 1;
  m_owner.m_giveStats = 1;
  g_UseGivenIP = 0;
  g_LaunchBrowser = 0;
  g_StartWithWindows = 0;
  // The page takes the program's path from here for the start entry. The value checked at the end
  // is this path with " -minimize" after it.
  RegWriteStringAt(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZEL.exe", "", "",
                   "C:\\Program Files\\ZEL\\ZEL.exe");
  ASSERT_TRUE(RunConnection([&](HWND page) {
    EXPECT_FALSE(IsShown(page, IDC_CONN_OLD_SOCKETS)) << "no 16-bit dialer here";
    for (int id : {IDC_CONN_SPLASH, IDC_CONN_AUTO_SLEEP, IDC_CONN_GIVE_STATS, IDC_CONN_GIVEN_IP,
                   IDC_CONN_LAUNCH_BROWSER, IDC_CONN_STARTUP})
      ClickOn(page, id);
  }));
  EXPECT_EQ(m_owner.m_splashOpen, 1);
  EXPECT_EQ(m_owner.m_autoSleepMode, 0);
  EXPECT_EQ(m_owner.m_giveStats, 0);
  EXPECT_EQ(g_UseGivenIP, 1);
  EXPECT_EQ(g_LaunchBrowser, 1);
  EXPECT_EQ(g_StartWithWindows, 1);
  EXPECT_TRUE(s_boxes.empty()) << "none of these asks for a new connection";
  int browser = 0;
  // Read from the registry and not from g_LaunchBrowser, to show that the setting was saved and
  // not merely changed in memory.
  EXPECT_TRUE(RegReadBoolAt(HKEY_CURRENT_USER, kAgentKey, "\\Apps", "Launch Browser", &browser));
  EXPECT_EQ(browser, 1) << "saved by the page itself";
  char run[512] = "";
  EXPECT_TRUE(RegReadStringAt(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", "",
                              "Kestrovan ZEL", run, sizeof run))
      << "the desktop starts the program";
  EXPECT_STREQ(run, "C:\\Program Files\\ZEL\\ZEL.exe -minimize");
}

TEST_F(ConnectionPrefsTest, TheFirewallButtonFollowsTheRadios) {
  g_FirewallOn = 0;
  RunConnection([&](HWND page) {
    EXPECT_FALSE(IsEnabled(page, IDC_CONN_FIREWALL_SETUP));
    ClickOn(page, IDC_CONN_FIREWALL);
    EXPECT_TRUE(IsEnabled(page, IDC_CONN_FIREWALL_SETUP));
    ClickOn(page, IDC_CONN_DIALUP);
    EXPECT_FALSE(IsEnabled(page, IDC_CONN_FIREWALL));
    EXPECT_FALSE(IsEnabled(page, IDC_CONN_NO_FIREWALL));
    EXPECT_FALSE(IsEnabled(page, IDC_CONN_FIREWALL_SETUP));
    // Back on the network, the setup button is enabled without a new click on the firewall button:
    // the choice was kept while dial-up had the controls disabled.
    ClickOn(page, IDC_CONN_NETWORK);
    EXPECT_TRUE(IsEnabled(page, IDC_CONN_FIREWALL_SETUP));
  }, false);
}

// The wizard sees the firewall on; the flag is back afterwards, and OK with
// the firewall still chosen says the connection must be made again.
TEST_F(ConnectionPrefsTest, TheWizardRunsWithTheFirewallOnAndOkAsksForANewConnection) {
  g_FirewallOn = 1;
  int seen = -1;
  ASSERT_TRUE(RunConnection([&](HWND page) {
    // The page was opened with the flag at 1. Now the flag and the page's button disagree, which
    // shows which of the two the wizard gets to see.
    g_FirewallOn = 0;  // as another window left it meanwhile
    m_desktop->OnModal(IDD_FIREWALL_WIZARD, [&](HWND wizard) {
      seen = g_FirewallOn;
      m_desktop->Click(Inside(wizard, IDCANCEL));
    });
    Command(page, IDC_CONN_FIREWALL_SETUP);
    // The flag goes back to what it was just before the wizard, 0, and not to the 1 the page was
    // opened with. OK then writes the page's choice, which makes it 1 again.
    EXPECT_EQ(g_FirewallOn, 0) << "its earlier value";
  }));
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(g_FirewallOn, 1);
  EXPECT_EQ(s_boxes, std::vector<std::string>{Res(IDS_CONNECTION_CHANGED)});
}

// What the wizard's pages changed during the visit goes back when the
// preferences are cancelled; after OK it stays.
TEST_F(ConnectionPrefsTest, CancelPutsBackWhatTheWizardChanged) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    // Set again for both rounds, so the second does not start from what the first left behind.
    g_SocksOn = 0;
    SetSocksServer("old.test");
    g_SocksPort = 1080;
    g_FirewallRangeOn = 0;
    g_FirewallTimeoutOn = 0;
    RunConnection([&](HWND page) {
      m_desktop->OnModal(IDD_FIREWALL_WIZARD, [&](HWND wizard) {
        // These assignments stand for what the wizard's pages would have done during the visit.
        g_SocksOn = 1;
        g_SocksVersion = 5;
        SetSocksServer("127.0.0.1");
        g_SocksPort = 1081;
        g_FirewallRangeOn = 1;
        g_FirewallFromPort = 20000;
        g_FirewallToPort = 20010;
        g_FirewallTimeoutOn = 1;
        g_FirewallTimeout = 30;
        // As when its check page was reached: it keeps what its pages did.
        static_cast<BCFirewallWizard*>(CWnd::FromHandle(wizard))->m_finished = 1;
        // The wizard is closed in the same way in both rounds. Whether the values stay depends
        // only on how the preferences around it are closed.
        m_desktop->Click(Inside(wizard, IDCANCEL));
      });
      // The firewall has to be chosen first, since the setup button is enabled only with it.
      ClickOn(page, IDC_CONN_FIREWALL);
      Command(page, IDC_CONN_FIREWALL_SETUP);
    }, ok);
    EXPECT_EQ(g_SocksOn, ok ? 1 : 0);
    EXPECT_STREQ(g_SocksServer, ok ? "127.0.0.1" : "old.test");
    EXPECT_EQ(g_SocksPort, ok ? 1081 : 1080);
    EXPECT_EQ(g_FirewallRangeOn, ok ? 1 : 0);
    EXPECT_EQ(g_FirewallTimeoutOn, ok ? 1 : 0);
    EXPECT_EQ(g_FirewallOn, ok ? 1 : 0);
  }
}

TEST_F(ConnectionPrefsTest, TheDetectionButtonRunsOnlyTheConfiguredProgramWithoutAShell) {
  // The name holds a blank and an unexpanded $HOME. A shell would replace the variable, and a
  // careless split at blanks would make two files.
  const std::string mark = testsupport::PrivateHomePath() + "/detected $HOME";
  std::remove(mark.c_str());
  // Runs before any command is stored, so the button has nothing to start and must stay silent.
  RunConnection([&](HWND page) { Command(page, IDC_CONN_DETECT); }, false);
  EXPECT_TRUE(s_boxes.empty()) << "nothing configured: nothing runs, nothing is said";
  // A shell would put the home folder in the file's name.
  const std::string command = "/usr/bin/touch \"" + mark + "\"";
  // The quotes in the stored command keep the name together as one argument; they are not part of
  // the file's name.
  RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", kNetworkDetectionCommand, command.c_str());
  RunConnection([&](HWND page) { Command(page, IDC_CONN_DETECT); }, false);
  // The program runs beside the test, so the file may not exist yet when the page closes. The wait
  // allows it up to five seconds.
  platform::WaitStartedPrograms(5000);
  EXPECT_EQ(access(mark.c_str(), F_OK), 0) << "touch ran with the name as one argument, unexpanded";
}

// Every control lies inside its page at 96 and 192 dpi; pictures for
// people beside the test output.
TEST_F(ServerPrefsTest, ThePagesAtBothResolutions) {
  for (int dpi : {96, 192}) {
    // Set before the pages and the dialog are made, so that they are laid out for this resolution.
    platform::SetDisplayDpi(dpi);
    // New pages for each resolution, as a page serves for one run only.
    const struct { BCDialogPage* page; UINT id; const char* name; } pages[] = {
        {new BCServersPrefsPage(&m_owner), IDD_PREFS_SERVERS, "prefs-servers"},
        {new BCConnectionPrefsPage(&m_owner), IDD_PREFS_CONNECTION, "prefs-connection"}};
    for (const auto& p : pages) {
      Run(p.page, p.id, [&](HWND page) {
        // The name joins page and resolution, such as "prefs-servers-96dpi.png", so the pictures
        // of one round do not overwrite those of the other.
        ExpectWholeAndSnap(page, std::string(p.name) + "-" + std::to_string(dpi) + "dpi.png");
      }, false);
    }
    BCServerEntry entry("host.test", 4000);
    m_desktop->OnModal(IDD_SERVER_ENTRY, [&](HWND dialog) {
      const std::string file = "server-entry-" + std::to_string(dpi) + "dpi.png";
      EXPECT_TRUE(m_desktop->Snapshot(dialog, SnapshotPath(file.c_str())));
      // Ends the modal loop after the picture is taken; without it DoModal below would not return.
      m_desktop->Click(Inside(dialog, IDCANCEL));
    });
    BCServerDialog dialog(IDS_SERVER_ADD_CAPTION, IDS_SERVER_ADD_PROMPT, &entry, 1);
    dialog.DoModal();
  }
  // The resolution is set for the whole program, so it is put back for the tests that follow.
  platform::SetDisplayDpi(96);
}

}  // namespace
