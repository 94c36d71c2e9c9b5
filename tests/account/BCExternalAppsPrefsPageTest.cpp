// The external applications' page of the preferences, in a bare tabbed
// dialog on the headless desktop, with its dialogs driven as a user does:
// what each button and input leaves in the owner's definitions and in the
// registry once the page is committed, and the server taking a definition
// away while it is open in its dialogs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/BCExternalAppDialog.h"
#include "account/BCExternalAppsPrefsPage.h"
#include "account/BCListEditDialog.h"
#include "account/BCListEntry.h"
#include "account/WizardFixture.h"
#include "core/BCServerConfig.h"
#include "data/BCControllerState.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinControls.h"
#include "platform/system/WinFiles.h"
#include "resources/ids.h"
#include "ui/BCTabDialog.h"

namespace fs = std::filesystem;

namespace {

using accounttest::WizardFixture;

// Definitions as the tests write them down: kind, name, client path,
// command line, server path, servers.
struct Def {
  // Kinds seen in these tests are 1 for an extension, 2 for a command, 4 for a client and server,
  // and 8 for one with parameters.
  int kind;
  std::string name, path, command, serverPath;
  std::vector<std::string> servers;
  // The table's expected values leave this out, so they match definitions built with the default
  // version of Command() and ClientServer().
  int version = -1;
  // Compares the servers in their order and the version too, so a comparison that should ignore
  // the version has to level it first, as the table test does for the registry.
  bool operator==(const Def&) const = default;
};

// A std::string must not be made from a null pointer. Null and empty text therefore compare as
// equal in these tests.
std::string Text(const char* text) { return text ? text : ""; }

// Copies the text out of the application, so the result stays valid after the application is
// deleted. The parameters are not taken along, so comparing two of these says nothing about
// m_params.
Def DefOf(const BCExternalApp& app) {
  return {app.m_kind, Text(app.m_name), Text(app.m_path), Text(app.m_commandLine), Text(app.m_serverPath),
          app.m_servers, app.m_version};
}

// Lets a failed comparison print readable definitions. It stands in the namespace of Def because
// that is where googletest's printing looks it up.
std::ostream& operator<<(std::ostream& out, const Def& d) {
  out << "{" << d.kind << " " << d.name << " " << d.path << " '" << d.command << "' " << d.serverPath << " [";
  for (const std::string& s : d.servers) out << s << ";";
  return out << "] v" << d.version << "}";
}

// Keeps the order of the list, so comparing two results also compares the order of the
// definitions.
std::vector<Def> DefsOf(const BCExternalAppList& list) {
  std::vector<Def> defs;
  for (int i = 0; i < list.GetCount(); ++i) defs.push_back(DefOf(*list.GetApp(i)));
  return defs;
}

std::string ExternalsKey() { return std::string(g_OwnerKeyPath) + "Prefs\\Externals\\"; }

// Loads into a list of its own, which shows what a later start would find rather than what the
// page or the owner holds in memory.
std::vector<Def> Registry() {
  BCExternalAppList loaded;
  LoadExternalApps(&loaded, ExternalsKey().c_str());
  std::vector<Def> defs = DefsOf(loaded);
  // The loaded applications are freed here explicitly; the returned definitions hold their own
  // strings and do not refer to them.
  loaded.DeleteAll<BCExternalApp>();
  return defs;
}

// Each test gets its own folder with three small programs and starts with no stored definitions.
// The usual order is Own() for the owner's definitions, Open() for the page, input through the
// desktop, and Accept() when the commit is to be looked at.
class ExternalAppsPageTest : public WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    // mkdtemp writes the name it made into this buffer, so it has to be a modifiable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/zel-extapps-XXXXXX";
    m_root = mkdtemp(pattern);
    for (const char* name : {"board", "boardsrv", "viewer"}) {
      // The unnamed stream is closed at the end of this statement, so the file is complete before
      // its mode is changed.
      std::ofstream(m_root + "/" + name) << "#!/bin/sh\n";
      // The execute bits are set on these three; notes.txt of the browsing test gets none and is
      // not offered there.
      chmod((m_root + "/" + name).c_str(), 0755);
    }
    m_owner.m_registrationState = 3;
    g_CurrentOwner = &m_owner;
    // Storing an empty list first is what lets a test read an empty Registry() as "the page wrote
    // nothing". Own() fills only the owner's list, not the registry.
    BCExternalAppList().Save(ExternalsKey().c_str());
  }
  // The window is destroyed and its messages are pumped while g_CurrentOwner is still set and the
  // programs still exist. A test whose dialog has already gone must set m_tabs to null, because
  // the window handle is read through that pointer.
  void TearDown() override {
    if (m_tabs && IsWindow(m_tabs->m_hWnd)) DestroyWindow(m_tabs->m_hWnd);
    m_desktop->Pump();
    g_CurrentOwner = nullptr;
    fs::remove_all(m_root);
    WizardFixture::TearDown();
  }
  std::string Program(const char* name) const { return platform::WinPath(m_root + "/" + name); }
  // Hands the application over to the owner's list. The tests call it before Open(), so that the
  // page starts out with it.
  void Own(BCExternalApp* app) { m_owner.m_externalApps.Add(app); }
  // Makes a definition of kind 2, without a server path. The caller has to hand the result on or
  // keep it in a smart pointer.
  BCExternalApp* Command(const char* name, const char* program, const char* command, int version = -1) {
    return new BCExternalApp(2, name, command, nullptr, nullptr, Program(program).c_str(), nullptr, nullptr, version);
  }
  // A client and server program: only these list their servers.
  BCExternalApp* ClientServer(const char* name, int version = -1) {
    return new BCExternalApp(4, name, "-c", "-s", nullptr, Program("board").c_str(), Program("boardsrv").c_str(),
                             nullptr, version);
  }
  // The page in a bare tabbed dialog: its window.
  HWND Open() {
    // The dialog's window has to exist before the page is added to it, and the pages are laid out
    // before the messages are pumped, so that clicks find the controls in their places. A null
    // result means that the dialog or the page did not open.
    m_tabs = new BCTabDialog(&m_owner, IDD_TEST_PHONE_TABS, nullptr, nullptr, 0);
    if (!Show(m_tabs, IDD_TEST_PHONE_TABS)) return nullptr;
    m_page = new BCExternalAppsPrefsPage(&m_owner);
    if (!m_tabs->AddPage(m_page, IDD_EXTERNAL_APPS_PAGE, "External")) return nullptr;
    m_tabs->LayoutPages();
    m_desktop->Pump();
    return m_page->m_hWnd;
  }
  // OK of the preferences: the page commits.
  void Accept() {
    // Once the pages are accepted the pointer is dropped, so TearDown() does not reach for the
    // dialog again. Checks after this look at the owner and the registry, not at m_page.
    m_tabs->AcceptPages();
    m_desktop->Pump();
    m_tabs = nullptr;
  }
  // Selects with a real click, so the list sends its own selection notice and the page updates its
  // buttons. The rectangle is in the list's coordinates and must be converted: a row from (0,16)
  // to (100,32) is clicked at (50,24) of the list, wherever the list is on the screen.
  void ChooseRow(HWND page, int row) {
    HWND list = GetDlgItem(page, IDC_EXTAPPS_LIST);
    RECT r{};
    SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &at);
    m_desktop->Click(at);
    m_desktop->Pump();
  }
  // When the click opens a modal dialog, the handler given to OnModal runs before this returns.
  // Tests rely on that when they read captured locals right after a click.
  void Click(HWND window, int id) {
    m_desktop->Click(Inside(window, id));
    m_desktop->Pump();
  }
  static int Rows(HWND page) { return static_cast<int>(SendDlgItemMessage(page, IDC_EXTAPPS_LIST, LB_GETCOUNT, 0, 0)); }
  // The next definition dialog is filled in and its OK pressed.
  void FillDefinition(std::vector<std::pair<int, std::string>> texts, std::vector<int> clicks = {}) {
    // Only registers the handler, so it must come before the click that opens the dialog. The
    // arguments are captured by value because the handler runs after this function has returned.
    m_desktop->OnModal(IDD_EXTERNAL_APP, [this, texts, clicks](HWND d) {
      // The clicks come before the texts, so the client and server box has switched the server
      // fields before they are filled.
      for (int id : clicks) Click(d, id);
      // Replaces the text of the named fields only. A change that names just the path and command
      // line keeps the definition's name.
      for (const auto& [id, text] : texts) SetDlgItemText(d, id, text.c_str());
      // Counted just before OK, so that a box from an earlier step is not taken for a refusal of
      // this input.
      const std::size_t boxes = s_boxes.size();
      Click(d, IDC_EXTAPP_OK);
      // Refused: the dialog stays, and is cancelled.
      if (s_boxes.size() > boxes) Click(d, IDCANCEL);
    });
  }

  std::string m_root;
  BCTabDialog* m_tabs = nullptr;
  // Not owned here, and usable only while the tabbed dialog is open.
  BCExternalAppsPrefsPage* m_page = nullptr;
};

// ---- the table: (owner's definitions, input) -> definitions and registry ----

class ExternalAppsPageCases;

// One row of the table. A null seed leaves the owner without definitions, and a null expected
// function means that the seeded definitions must come through unchanged.
struct PageCase {
  const char* name;
  std::function<void(ExternalAppsPageCases&)> seed;
  std::function<void(ExternalAppsPageCases&, HWND page)> input;
  const char* message;  // the last message box, "" for none
  // What the owner has, and the registry holds, after OK ("" names: the
  // seed stays as it was and nothing was written).
  std::function<std::vector<Def>(const ExternalAppsPageCases&)> expected;
  // When false, the registry must still be as empty as SetUp() left it, even if the owner was
  // seeded.
  bool written;
};

// The table's functions are free lambdas and cannot reach the fixture's protected members, so
// these public methods pass their calls on.
class ExternalAppsPageCases : public ExternalAppsPageTest, public ::testing::WithParamInterface<PageCase> {
 public:
  // A fixture method reachable from the table's functions.
  std::string P(const char* name) const { return Program(name); }
  void FillIn(std::vector<std::pair<int, std::string>> texts, std::vector<int> clicks = {}) {
    FillDefinition(std::move(texts), std::move(clicks));
  }
  void Press(HWND window, int id) { Click(window, id); }
  void Row(HWND page, int row) { ChooseRow(page, row); }
  void Seed(BCExternalApp* app) { Own(app); }
  BCExternalApp* Cmd(const char* name, const char* program, const char* command) {
    return Command(name, program, command);
  }
  BCExternalApp* Both(const char* name) { return ClientServer(name); }
  platform::HeadlessDesktop& Desktop() { return *m_desktop; }
  static void Answer(int answer) { AnswerBoxes(answer); }
};

// Seeds the owner, opens the page, plays the input and commits. The commit also follows a refused
// or cancelled input, which shows that such an input leaves nothing behind for OK to write.
TEST_P(ExternalAppsPageCases, TheInputLeavesItsDefinitions) {
  const PageCase& c = GetParam();
  auto& self = static_cast<ExternalAppsPageCases&>(*this);
  if (c.seed) c.seed(self);
  // Taken after seeding and before the page opens, so it is the state that a row without an
  // expected function has to end in.
  const std::vector<Def> before = DefsOf(m_owner.m_externalApps);
  HWND page = Open();
  ASSERT_TRUE(page);
  c.input(self, page);
  if (*c.message) {
    // Stops the test here when no box was shown, as back() on an empty vector is undefined.
    ASSERT_FALSE(s_boxes.empty());
    // The whole text is compared, so a message in the table has to match the program's letter for
    // letter, spelling and line breaks included.
    EXPECT_EQ(s_boxes.back(), c.message);
  }
  Accept();
  const std::vector<Def> after = c.expected ? c.expected(self) : before;
  EXPECT_EQ(DefsOf(m_owner.m_externalApps), after);
  if (c.written) {
    std::vector<Def> stored = after;
    for (Def& d : stored) d.version = -1;  // none of them the server's
    EXPECT_EQ(Registry(), stored);
  } else {
    EXPECT_TRUE(Registry().empty()) << "an unchanged page writes nothing";
  }
}

using Self = ExternalAppsPageCases;
using Texts = std::vector<std::pair<int, std::string>>;

// A path of a backslash and that many two-byte characters.
std::string LongPath(int characters) {
  // The length in bytes is 1 + 2 * characters: 281 for 140 characters and 257 for 128. It is
  // always odd, so a cut at an even number of bytes would leave half a character at the end and
  // show up in the comparison.
  std::string path = "\\";
  for (int i = 0; i < characters; ++i) path += "\xC3\xA9";
  return path;
}

// The command line is not empty, so a row that changes it can tell the new one from the old.
void SeedBoard(Self& t) { t.Seed(t.Cmd("Board", "board", "-join %i")); }
void SeedBoth(Self& t) { t.Seed(t.Both("Board")); }

// In each row the handler for the dialog is registered before the button is pressed, since the
// press returns only after the dialog has ended. A refused row breaks one rule and keeps its other
// fields valid, so that the expected message is the one that appears.
const PageCase kPageCases[] = {
    {"AddACommand", nullptr,
     [](Self& t, HWND page) {
       t.FillIn({{IDC_EXTAPP_NAME, "Board"}, {IDC_EXTAPP_PATH, t.P("board")}, {IDC_EXTAPP_COMMAND, "-join %i"}});
       t.Press(page, IDC_EXTAPPS_ADD);
     },
     "", [](const Self& t) { return std::vector<Def>{{2, "Board", t.P("board"), "-join %i", "", {}}}; }, true},
    {"AddAClientAndServer", nullptr,
     [](Self& t, HWND page) {
       // The box is clicked first and makes this kind 4. The definition keeps both programs, while
       // the server list starts empty.
       t.FillIn({{IDC_EXTAPP_NAME, "Board"}, {IDC_EXTAPP_PATH, t.P("board")}, {IDC_EXTAPP_COMMAND, "-c %i"},
                 {IDC_EXTAPP_SERVER_PATH, t.P("boardsrv")}, {IDC_EXTAPP_SERVER_COMMAND, "-s"}},
                {IDC_EXTAPP_CLIENT_SERVER});
       t.Press(page, IDC_EXTAPPS_ADD);
     },
     "",
     [](const Self& t) { return std::vector<Def>{{4, "Board", t.P("board"), "-c %i", t.P("boardsrv"), {}}}; }, true},
    {"TheBoxTakenOffAgainMakesACommand", nullptr,
     [](Self& t, HWND page) {
       // Two clicks turn the box on and off again. The server path is still written into its field
       // afterwards, but the result is of kind 2 with an empty server path.
       t.FillIn({{IDC_EXTAPP_NAME, "Board"}, {IDC_EXTAPP_PATH, t.P("board")},
                 {IDC_EXTAPP_SERVER_PATH, t.P("boardsrv")}},
                {IDC_EXTAPP_CLIENT_SERVER, IDC_EXTAPP_CLIENT_SERVER});
       t.Press(page, IDC_EXTAPPS_ADD);
     },
     "", [](const Self& t) { return std::vector<Def>{{2, "Board", t.P("board"), "", "", {}}}; }, true},
    {"TheSameProgramTwiceIsRefused", SeedBoard,
     [](Self& t, HWND page) {
       // The name differs, so the refusal can come only from the program being the same as that of
       // the seeded definition.
       t.FillIn({{IDC_EXTAPP_NAME, "Other Board"}, {IDC_EXTAPP_PATH, t.P("board")}});
       t.Press(page, IDC_EXTAPPS_ADD);
     },
     "External application alreay exists", nullptr, false},
    {"TheSameNameTwiceIsRefused", SeedBoard,
     [](Self& t, HWND page) {
       // The program differs and the name differs only in case, which shows that names are
       // compared without regard to case.
       t.FillIn({{IDC_EXTAPP_NAME, "board"}, {IDC_EXTAPP_PATH, t.P("viewer")}});
       t.Press(page, IDC_EXTAPPS_ADD);
     },
     "An external application of that name exists already", nullptr, false},
    {"ANameIsNeeded", nullptr,
     [](Self& t, HWND page) {
       t.FillIn({{IDC_EXTAPP_PATH, t.P("board")}});
       t.Press(page, IDC_EXTAPPS_ADD);
     },
     "You must supply a name for this external program", [](const Self&) { return std::vector<Def>{}; }, false},
    {"AProgramIsNeeded", nullptr,
     [](Self& t, HWND page) {
       t.FillIn({{IDC_EXTAPP_NAME, "Board"}});
       t.Press(page, IDC_EXTAPPS_ADD);
     },
     "You must supply the external program", [](const Self&) { return std::vector<Def>{}; }, false},
    {"AServerProgramIsNeeded", nullptr,
     [](Self& t, HWND page) {
       // The box is ticked and the client program is given, so the server program is the one thing
       // lacking.
       t.FillIn({{IDC_EXTAPP_NAME, "Board"}, {IDC_EXTAPP_PATH, t.P("board")}}, {IDC_EXTAPP_CLIENT_SERVER});
       t.Press(page, IDC_EXTAPPS_ADD);
     },
     "You must supply the server external program", [](const Self&) { return std::vector<Def>{}; }, false},
    {"ABackslashInTheNameIsRefused", nullptr,
     [](Self& t, HWND page) {
       t.FillIn({{IDC_EXTAPP_NAME, "Board\\Game"}, {IDC_EXTAPP_PATH, t.P("board")}});
       t.Press(page, IDC_EXTAPPS_ADD);
     },
     "The name of an external program may not hold a backslash", [](const Self&) { return std::vector<Def>{}; },
     false},
    {"APathIsCutToWhatLoadsAgain", nullptr,
     [](Self& t, HWND page) {
       // The tests make no file of this name, and the path is still accepted. It goes in with 281
       // bytes and is kept with 257, on a whole character.
       t.FillIn({{IDC_EXTAPP_NAME, "Board"}, {IDC_EXTAPP_PATH, LongPath(140)}});
       t.Press(page, IDC_EXTAPPS_ADD);
     },
     "", [](const Self&) { return std::vector<Def>{{2, "Board", LongPath(128), "", "", {}}}; }, true},
    {"ChangeAProgram", SeedBoard,
     [](Self& t, HWND page) {
       // A row has to be chosen first, because Change is disabled while nothing is selected.
       t.Row(page, 0);
       t.FillIn({{IDC_EXTAPP_PATH, t.P("viewer")}, {IDC_EXTAPP_COMMAND, "-view %i"}});
       t.Press(page, IDC_EXTAPPS_CHANGE);
     },
     "", [](const Self& t) { return std::vector<Def>{{2, "Board", t.P("viewer"), "-view %i", "", {}}}; }, true},
    {"ACancelledChangeChangesNothing", SeedBoard,
     [](Self& t, HWND page) {
       t.Row(page, 0);
       // FillIn() would press OK, so this row brings its own handler, which types a new name and
       // then cancels.
       t.Desktop().OnModal(IDD_EXTERNAL_APP, [&t](HWND d) {
         SetDlgItemText(d, IDC_EXTAPP_NAME, "Renamed");
         t.Press(d, IDCANCEL);
       });
       t.Press(page, IDC_EXTAPPS_CHANGE);
     },
     "", nullptr, false},
    {"DeleteOnYes", SeedBoard,
     [](Self& t, HWND page) {
       t.Row(page, 0);
       // The answer is set before the press because the question is asked and answered during it.
       Self::Answer(IDYES);
       t.Press(page, IDC_EXTAPPS_DELETE);
     },
     "Are you sure you want to delete\nthe external application", [](const Self&) { return std::vector<Def>{}; },
     true},
    {"KeepOnNo", SeedBoard,
     [](Self& t, HWND page) {
       t.Row(page, 0);
       Self::Answer(IDNO);
       t.Press(page, IDC_EXTAPPS_DELETE);
     },
     "Are you sure you want to delete\nthe external application", nullptr, false},
    {"AServerAddedInTheListEdit", SeedBoth,
     [](Self& t, HWND page) {
       t.Row(page, 0);
       // Each handler registers the one for the next dialog and only then presses the button that
       // opens it. The dialogs end from the inside out, each with OK: the entry, the list, then
       // the definition. Capturing t by reference works because all of this happens within the
       // press of Change.
       t.Desktop().OnModal(IDD_EXTERNAL_APP, [&t](HWND d) {
         t.Desktop().OnModal(IDD_LIST_EDIT, [&t](HWND list) {
           t.Desktop().OnModal(kListEntryTemplate, [&t](HWND entry) {
             SetDlgItemText(entry, kListEntryEdit, "games.example.org");
             t.Press(entry, IDOK);
           });
           t.Press(list, IDC_LISTEDIT_ADD);
           t.Press(list, IDOK);
         });
         t.Press(d, IDC_EXTAPP_SERVERS);
         t.Press(d, IDC_EXTAPP_OK);
       });
       t.Press(page, IDC_EXTAPPS_CHANGE);
     },
     "",
     [](const Self& t) {
       return std::vector<Def>{{4, "Board", t.P("board"), "-c", t.P("boardsrv"), {"games.example.org"}}};
     },
     true},
};

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Inputs, ExternalAppsPageCases, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the controls ----

TEST_F(ExternalAppsPageTest, AnExtensionCannotBeChangedButDeleted) {
  // The first row is an extension without a program and the second a command, so both states of
  // Change can be seen on one page.
  Own(new BCExternalApp(1, "Pictures", "%i", nullptr, "png", nullptr, nullptr, nullptr, -1));
  Own(Command("Board", "board", ""));
  HWND page = Open();
  // Nothing is selected when the page opens, so both buttons start disabled.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_EXTAPPS_CHANGE)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_EXTAPPS_DELETE)));
  ChooseRow(page, 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_EXTAPPS_CHANGE)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_EXTAPPS_DELETE)));
  ChooseRow(page, 1);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_EXTAPPS_CHANGE)));
}

// Each variable of the menu goes at the end of its command line.
TEST_F(ExternalAppsPageTest, TheVariablesMenuAppendsItsPlaceholders) {
  HWND page = Open();
  std::string command, serverCommand;
  m_desktop->OnModal(IDD_EXTERNAL_APP, [&](HWND d) {
    // Turns the server part on, so that its own variables button can be clicked further down.
    Click(d, IDC_EXTAPP_CLIENT_SERVER);
    for (UINT item :
         {ID_EXTAPP_VAR_EMAIL, ID_EXTAPP_VAR_NICK, ID_EXTAPP_VAR_FIRST, ID_EXTAPP_VAR_LAST, ID_EXTAPP_VAR_IP}) {
      // The menu's answer has to be waiting before the click, because the menu is shown and
      // answered within it.
      m_desktop->AnswerMenu(item);
      Click(d, IDC_EXTAPP_VARIABLES);
    }
    m_desktop->AnswerMenu(ID_EXTAPP_VAR_IP);
    Click(d, IDC_EXTAPP_SERVER_VARIABLES);
    // An answer of 0 is a menu left without a choice. It must add nothing, so the server's command
    // line stays at the single placeholder from before.
    m_desktop->AnswerMenu(0);
    Click(d, IDC_EXTAPP_SERVER_VARIABLES);
    // Read while the dialog is open, as its controls are gone after Cancel.
    command = m_desktop->Control(d, IDC_EXTAPP_COMMAND).text;
    serverCommand = m_desktop->Control(d, IDC_EXTAPP_SERVER_COMMAND).text;
    Click(d, IDCANCEL);
  });
  Click(page, IDC_EXTAPPS_ADD);
  // The five choices in order give %e, %h, %f, %l and %i, each put after what was there already.
  EXPECT_EQ(command, "%e%h%f%l%i");
  EXPECT_EQ(serverCommand, "%i");
}

// A new definition is a command: the server part collapses, and the box
// brings it back with the window's own height.
TEST_F(ExternalAppsPageTest, TheServerPartCollapsesAndComesBack) {
  HWND page = Open();
  int collapsed = 0, shown = 0, again = 0;
  // Starts as the opposite of what is expected, so the test fails if the handler never runs.
  bool serverPathOn = true;
  m_desktop->OnModal(IDD_EXTERNAL_APP, [&](HWND d) {
    RECT r{};
    GetWindowRect(d, &r);
    collapsed = r.bottom - r.top;
    serverPathOn = IsWindowEnabled(GetDlgItem(d, IDC_EXTAPP_SERVER_PATH));
    // The first click on the box makes the window taller and enables the servers button; the
    // second must bring back exactly the height measured at the start.
    Click(d, IDC_EXTAPP_CLIENT_SERVER);
    GetWindowRect(d, &r);
    shown = r.bottom - r.top;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_EXTAPP_SERVERS)));
    Click(d, IDC_EXTAPP_CLIENT_SERVER);
    GetWindowRect(d, &r);
    again = r.bottom - r.top;
    Click(d, IDCANCEL);
  });
  Click(page, IDC_EXTAPPS_ADD);
  EXPECT_FALSE(serverPathOn);
  EXPECT_GT(shown, collapsed);
  EXPECT_EQ(again, collapsed);
}

// Enter in a program's field shows that program's picture; the dialog
// stays.
TEST_F(ExternalAppsPageTest, EnterInAProgramsFieldShowsItsPicture) {
  HWND page = Open();
  bool before = true, after = false, open = false;
  m_desktop->OnModal(IDD_EXTERNAL_APP, [&](HWND d) {
    before = m_desktop->Control(d, IDC_EXTAPP_ICON).visible;
    SetDlgItemText(d, IDC_EXTAPP_PATH, Program("board").c_str());
    // The click moves the focus into the field, which is where the key pressed next has to go.
    Click(d, IDC_EXTAPP_PATH);
    m_desktop->Key(VK_RETURN);
    m_desktop->Pump();
    after = m_desktop->Control(d, IDC_EXTAPP_ICON).visible;
    open = IsWindowVisible(d);
    Click(d, IDCANCEL);
  });
  Click(page, IDC_EXTAPPS_ADD);
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
  EXPECT_TRUE(open);
  // The dialog was cancelled, so neither Enter nor the typed path may have added a definition.
  EXPECT_EQ(m_page->Definitions().GetCount(), 0);
}

// Browsing offers the programs of the folder and takes the chosen one with
// its picture.
TEST_F(ExternalAppsPageTest, BrowsingTakesAProgramAndItsPicture) {
  // Lies beside the programs and must be missing from what is offered.
  std::ofstream(m_root + "/notes.txt") << "not a program";
  HWND page = Open();
  std::vector<std::string> offered;
  std::string path;
  bool pictured = false;
  m_desktop->OnModal(IDD_EXTERNAL_APP, [&](HWND d) {
    // The path in the field decides where browsing starts, here the folder with the test's
    // programs.
    SetDlgItemText(d, IDC_EXTAPP_PATH, Program("board").c_str());
    m_desktop->OnModal(0, [&](HWND chooser) {
      const int n = static_cast<int>(SendDlgItemMessage(chooser, 1120, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        // LB_GETTEXT copies without being told the size, so the buffer must be longer than any
        // name in the folder. The longest expected one has eight characters.
        char name[64] = "";
        SendDlgItemMessage(chooser, 1120, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
        offered.push_back(name);
      }
      // Only the bare name is entered; the path that comes back has the folder in front of it.
      SetDlgItemText(chooser, 1152, "viewer");
      SendMessage(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Click(d, IDC_EXTAPP_BROWSE);
    path = m_desktop->Control(d, IDC_EXTAPP_PATH).text;
    pictured = m_desktop->Control(d, IDC_EXTAPP_ICON).visible;
    Click(d, IDCANCEL);
  });
  Click(page, IDC_EXTAPPS_ADD);
  EXPECT_EQ(offered, (std::vector<std::string>{"board", "boardsrv", "viewer"}));
  EXPECT_EQ(path, Program("viewer"));
  EXPECT_TRUE(pictured);
}

// A changed entry of the list shows its new text at once; deleting one
// takes it out of the list.
TEST_F(ExternalAppsPageTest, TheListEditShowsAChangedEntryAtOnce) {
  BCExternalApp* board = ClientServer("Board");
  board->m_servers = {"one.example.org", "two.example.org"};
  Own(board);
  HWND page = Open();
  ChooseRow(page, 0);
  std::vector<std::string> rows;
  m_desktop->OnModal(IDD_EXTERNAL_APP, [&](HWND d) {
    m_desktop->OnModal(IDD_LIST_EDIT, [&](HWND list) {
      char caption[64] = "";
      GetWindowText(list, caption, sizeof caption);
      EXPECT_STREQ(caption, "Servers List For Board");
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(list, IDC_LISTEDIT_CHANGE)));
      // LB_SETCURSEL sends no selection notice, so the test sends LBN_SELCHANGE itself. Without it
      // the dialog would not hear of the selection and Change would stay disabled.
      SendDlgItemMessage(list, IDC_LISTEDIT_LIST, LB_SETCURSEL, 0, 0);
      SendMessage(list, WM_COMMAND, MAKEWPARAM(IDC_LISTEDIT_LIST, LBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(GetDlgItem(list, IDC_LISTEDIT_LIST)));
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(list, IDC_LISTEDIT_CHANGE)));
      m_desktop->OnModal(kListEntryTemplate, [&](HWND entry) {
        EXPECT_EQ(m_desktop->Control(entry, kListEntryEdit).text, "one.example.org");
        // The two leading spaces must be gone from both the list row and the stored server.
        SetDlgItemText(entry, kListEntryEdit, "  three.example.org");
        Click(entry, IDOK);
      });
      Click(list, IDC_LISTEDIT_CHANGE);
      char row[64] = "";
      SendDlgItemMessage(list, IDC_LISTEDIT_LIST, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(row));
      rows.push_back(row);
      SendDlgItemMessage(list, IDC_LISTEDIT_LIST, LB_SETCURSEL, 1, 0);
      Click(list, IDC_LISTEDIT_DELETE);
      // Two entries less the deleted one leave a count of 1, which is compared as text along with
      // the changed row.
      rows.push_back(std::to_string(SendDlgItemMessage(list, IDC_LISTEDIT_LIST, LB_GETCOUNT, 0, 0)));
      Click(list, IDOK);
    });
    Click(d, IDC_EXTAPP_SERVERS);
    Click(d, IDC_EXTAPP_OK);
  });
  Click(page, IDC_EXTAPPS_CHANGE);
  EXPECT_EQ(rows, (std::vector<std::string>{"three.example.org", "1"}));
  ASSERT_EQ(m_page->Definitions().GetCount(), 1);
  EXPECT_EQ(m_page->Definitions().GetApp(0)->m_servers, std::vector<std::string>{"three.example.org"});
  EXPECT_TRUE(m_page->IsChanged());
}

// A definition keeps at most kMaxListed servers (one with more would not
// load again): Add is off at that many.
TEST_F(ExternalAppsPageTest, TheListGrowsNoFurtherThanADefinitionKeeps) {
  // Filled to one below the limit with equal names, so exactly one more entry fits.
  std::vector<std::string> servers(kMaxListed - 1, "host.example.org");
  bool before = false, after = true;
  // The dialog works on the caller's vector through the pointer, so the vector has to outlive it.
  BCListEditDialog dialog(&servers, "Servers", 0, 0, 0, 0);
  m_desktop->OnModal(IDD_LIST_EDIT, [&](HWND list) {
    before = IsWindowEnabled(GetDlgItem(list, IDC_LISTEDIT_ADD));
    m_desktop->OnModal(kListEntryTemplate, [&](HWND entry) {
      SetDlgItemText(entry, kListEntryEdit, "last.example.org");
      Click(entry, IDOK);
    });
    Click(list, IDC_LISTEDIT_ADD);
    // Read while the list is still open, because Add has to switch off as soon as the last place
    // is taken.
    after = IsWindowEnabled(GetDlgItem(list, IDC_LISTEDIT_ADD));
    Click(list, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  ASSERT_EQ(servers.size(), static_cast<std::size_t>(kMaxListed));
  EXPECT_EQ(servers.back(), "last.example.org");
}

// The update asks the server for every definition again, once.
TEST_F(ExternalAppsPageTest, UpdateSetsTheVersionBackAndIsDone) {
  // Any version other than 0 would do, so that the reset can be seen. It reaches the owner at
  // once, without the page being committed.
  m_owner.m_externalsVersion = 12;
  HWND page = Open();
  Click(page, IDC_EXTAPPS_UPDATE);
  EXPECT_EQ(m_owner.m_externalsVersion, 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_EXTAPPS_UPDATE)));
}

// ---- the server's changes while the page is open ----

TEST_F(ExternalAppsPageTest, TheServersAdditionsComeOnceAndItsRemovalsGo) {
  // The message's first parameter is 1 for an addition and 0 for a removal. Additions pass objects
  // that the test keeps and that end with it, before the page's window is destroyed, so the page
  // must not hold on to their addresses.
  Own(Command("Board", "board", "", 7));
  HWND page = Open();
  BCExternalApp same(*m_owner.m_externalApps.GetApp(0));
  SendMessage(page, WM_EXTERNAL_APP_CHANGED, 1, reinterpret_cast<LPARAM>(&same));  // version 7 is there
  std::unique_ptr<BCExternalApp> viewer(Command("Viewer", "viewer", ""));
  BCExternalApp& mine = *viewer;
  SendMessage(page, WM_EXTERNAL_APP_CHANGED, 1, reinterpret_cast<LPARAM>(&mine));
  SendMessage(page, WM_EXTERNAL_APP_CHANGED, 1, reinterpret_cast<LPARAM>(&mine));  // equal: once
  // One seeded definition and one new one. The repeat of version 7 and the second Viewer, which
  // has no server version, add nothing.
  EXPECT_EQ(Rows(page), 2);
  // A removal passes a separate object that describes the definition, so the page cannot find it
  // by address.
  SendMessage(page, WM_EXTERNAL_APP_CHANGED, 0, reinterpret_cast<LPARAM>(Command("Board", "board", "", 7)));
  EXPECT_EQ(Rows(page), 1);
  ASSERT_EQ(m_page->Definitions().GetCount(), 1);
  EXPECT_STREQ(m_page->Definitions().GetApp(0)->m_name, "Viewer");
}

// The preferences asked to close while a definition's dialog is open: the
// dialog is closed first, then the preferences.
TEST_F(ExternalAppsPageTest, ClosingThePreferencesWaitsForTheDialog) {
  HWND page = Open();
  // Kept as a handle because the dialog object may be gone by the time the window is checked.
  HWND tabs = m_tabs->m_hWnd;
  bool openMeanwhile = false;
  m_desktop->OnModal(IDD_EXTERNAL_APP, [&](HWND d) {
    // The handler never presses Cancel itself, so the dialog ends only because of this request.
    // Both windows must still exist when the call returns.
    SendMessage(tabs, WM_CLOSE_DIALOG, 0, 0);
    openMeanwhile = IsWindow(tabs) && IsWindow(d);
  });
  Click(page, IDC_EXTAPPS_ADD);
  m_desktop->Pump();
  EXPECT_TRUE(openMeanwhile);
  EXPECT_FALSE(IsWindow(tabs));
  m_tabs = nullptr;
}

// How deep the dialogs over the definition are when the server removes it.
struct RemovalCase {
  const char* name;
  int kind;
  std::vector<UINT> chain;  // the templates opened, outermost first
};

class ServerRemovalCases : public ExternalAppsPageTest, public ::testing::WithParamInterface<RemovalCase> {};

// Opens dialogs to the depth of the row and lets the removal arrive in the innermost. No handler
// closes its dialog, so the removal alone has to end them all, and only then may the definition
// leave the list.
TEST_P(ServerRemovalCases, TheDefinitionGoesOnlyOnceItsDialogsHaveEnded) {
  const RemovalCase& c = GetParam();
  BCExternalApp* app = c.kind == 4 ? ClientServer("Board", 7) : Command("Board", "board", "", 7);
  if (c.kind == 8) {
    app->m_kind = 8;
    // Gives the parameters dialog one parameter whose values can be opened from its first edit
    // button.
    app->m_params.push_back({"Level", 1, {"easy", "hard"}});
  }
  Own(app);
  HWND page = Open();
  ChooseRow(page, 0);
  std::vector<HWND> opened;
  // The -1 tells a handler that never ran from a list that was already empty.
  int listedMeanwhile = -1;
  // The innermost dialog: the server's removal arrives.
  std::function<void(HWND)> removal = [&](HWND d) {
    opened.push_back(d);
    // This is a command of kind 2 in the rows of kinds 4 and 8 as well; what it shares with the
    // listed definition includes the name and version 7.
    SendMessage(page, WM_EXTERNAL_APP_CHANGED, 0, reinterpret_cast<LPARAM>(Command("Board", "board", "", 7)));
    listedMeanwhile = m_page->Definitions().GetCount();
  };
  // Each outer one opens the next: the servers, or a parameter's values,
  // then an entry.
  const std::vector<int> opener = {c.kind == 8 ? IDC_PARAMS_EDIT1 : IDC_EXTAPP_SERVERS, IDC_LISTEDIT_ADD};
  // For a chain of three, the first handler registers the second and clicks Servers, the second
  // registers the removal and clicks Add, and the removal runs in the entry. It is a std::function
  // because it calls itself by name.
  std::function<void(size_t)> chain = [&](size_t depth) {
    if (depth + 1 == c.chain.size()) {
      m_desktop->OnModal(c.chain[depth], removal);
      return;
    }
    // The depth is captured by value because the parameter is gone when the handler runs. The
    // other captures are locals of the test and outlast the dialogs.
    m_desktop->OnModal(c.chain[depth], [&, depth](HWND d) {
      opened.push_back(d);
      chain(depth + 1);
      Click(d, opener[depth]);
    });
  };
  // Only registers the outermost handler; the click on Change sets the chain going.
  chain(0);
  Click(page, IDC_EXTAPPS_CHANGE);
  m_desktop->Pump();
  EXPECT_EQ(listedMeanwhile, 1) << "still listed while a dialog held it";
  ASSERT_EQ(opened.size(), c.chain.size());
  for (HWND d : opened) EXPECT_FALSE(IsWindow(d));
  EXPECT_EQ(m_page->Definitions().GetCount(), 0);
  EXPECT_EQ(Rows(page), 0);
  EXPECT_TRUE(IsWindow(page)) << "the page stays";
}

const RemovalCase kRemovalCases[] = {
    {"InItsDialog", 2, {IDD_EXTERNAL_APP}},
    {"UnderTheServersList", 4, {IDD_EXTERNAL_APP, IDD_LIST_EDIT}},
    {"UnderAServerEntry", 4, {IDD_EXTERNAL_APP, IDD_LIST_EDIT, kListEntryTemplate}},
    {"InTheParameters", 8, {IDD_EXTERNAL_PARAMS}},
    {"UnderAParametersValues", 8, {IDD_EXTERNAL_PARAMS, IDD_LIST_EDIT}},
};

INSTANTIATE_TEST_SUITE_P(Depths, ServerRemovalCases, ::testing::ValuesIn(kRemovalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
