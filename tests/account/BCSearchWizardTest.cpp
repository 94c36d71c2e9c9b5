// The search wizard and the future-users wizard on the headless desktop,
// opened by their launchers: each row of the tables is a run through the
// pages (a user's input or a server's answer, then the page shown and the
// requests sent), so that the tables are the wizards' page graphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/AtDpi.h"
#include "account/BCAccountInstall.h"
#include "account/BCSearchWizard.h"
#include "account/BCSearchWizardMessages.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/CoreFixture.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCAccountSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "data/BCWindowRegistry.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "core/BCContactList.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "support/ScopedOps.h"
#include "ui/AppDialogsFixture.h"

namespace {

// Both wizards run here against a session sink that records the commands sent, while the server's
// answers are played by sending the wizard the messages it would get. The globals below steer and
// record the message boxes and the mail sender; SetUp resets them and installs the hooks that use
// them. The table tests hand their rows to Play, which carries out a step, pumps the message queue
// and compares the page and the commands. The later tests use the same helpers by hand for what a
// table cannot say, such as list contents, modal windows, cut packets and pictures.
std::vector<int> g_boxes;          // string ids of the boxes by id
std::vector<std::string> g_texts;  // texts of the platform's boxes
int g_answer = IDOK;               // how the platform's boxes are answered
// With -1 no direct mail gets under way and the invitation goes through the server at once. With 1
// the wizard stays on the progress page until the sender's result arrives.
int g_mailSending = -1;            // what SendTemplateMail answers
int g_mailRefused = 1;             // what ShowMailSendResult answers
int g_mailsStarted = 0;

// Has to be the number the not-found page listens for; otherwise Act::Mail reaches nothing and the
// direct-mail rows stay on the progress page.
constexpr UINT kMailResult = WM_USER + 0x1480;
constexpr int kScreenWidth = 2048;
constexpr int kScreenHeight = 1536;

BCCoreOps Connection() {
  BCCoreOps ops;
  ops.IsConnected = [] { return 1; };
  return ops;
}

enum class Act {
  Type,      // id on the current page, text
  Tick,      // id on the current page: checked when text is "1"
  Next,      // the wizard's Next, which must be enabled
  Back,      // the wizard's Back, which must be enabled
  Retry,     // the progress page's Retry, which must be enabled
  Found,     // the server: a user of number id
  Done,      // the server: the end of the search, more flag id
  Failed,    // the server: the request failed with code id
  Mail,      // the mail sender's result id
  Answer,    // the platform's boxes answer id from now on
  Standard,  // the search wizard's standard-mode button
};

// What id means depends on act, as listed above. The page is checked after every step, also after
// one that only types, so a row that leaves it out claims that the wizard has closed. The commands
// are compared whole and in order: an empty list means that nothing may be sent.
struct Step {
  Act act;
  int id = 0;
  const char* text = nullptr;
  int page = 0;                // the page shown afterwards (0: the wizard has closed)
  std::vector<WORD> sent = {};  // the server commands sent by the step
  const char* next = nullptr;  // the Next button's caption afterwards, when given
};

// The flag notify chooses the launcher: OpenNotifyWizard when true, OpenUserSearch when false. The
// cancel caption is compared only if the wizard is still open after the last step.
struct WizardRun {
  const char* name;
  bool notify;
  std::vector<Step> steps;
  const char* cancel = nullptr;  // the Cancel button's caption at the end, when given
};

// Page ids as GetCurrentPageId returns them. The two wizards share them: kNotFound is a result
// page in the search wizard but the first page of the future-users wizard.
constexpr int kCriteria = 113, kProgress = 103, kResults = 112, kNotFound = 114, kLast = 127;

class SearchWizardTest : public appdialogstest::Fixture {
 protected:
  void SetUp() override {
    // A screen big enough for the wizard at 192 dpi too (the first start of
    // the process sets its size).
    platform::StartWindowManager(kScreenWidth, kScreenHeight);
    Fixture::SetUp();
    g_boxes.clear();
    g_texts.clear();
    g_answer = IDOK;
    g_mailSending = -1;
    g_mailRefused = 1;
    g_mailsStarted = 0;
    // Kept from before InstallAccountWindows, so that TearDown can put back what was installed
    // then.
    m_directory = DirectoryOps();
    InstallAccountWindows();
    // A copy of the operations now in force with a single entry replaced, so the others go on
    // working as installed. The mail operations below are treated the same way.
    BCUiDialogOps windows = UiDialogOps();
    windows.MessageBoxById = [](int text, int, UINT) {
      g_boxes.push_back(text);
      return IDOK;
    };
    InstallUiDialogOps(windows);
    BCIntegrationSeamOps mail = IntegrationSeamOps();
    mail.SendTemplateMail = [](CWnd*, const char*, const char*, HWND) {
      ++g_mailsStarted;
      return g_mailSending;
    };
    mail.ShowMailSendResult = [](int, HWND) { return g_mailRefused; };
    InstallIntegrationSeamOps(mail);
    platform::SetMessageBoxHandler([](const char* text, const char*, UINT) {
      g_texts.emplace_back(text);
      return g_answer;
    });
    // From here on the commands land in m_sink. A failure ends SetUp, and the test body is then
    // not run.
    ASSERT_TRUE(coretest::OpenSinkSession(m_sink));
    // 3 is the state a completed registration leaves behind. With m_searchWizard at 1,
    // OpenUserSearch opens the wizard; at 0 it would open the directory search, and Open would
    // return null.
    m_owner->m_registrationState = 3;
    m_owner->m_searchWizard = 1;
  }
  void TearDown() override {
    // The windows go first and the queue is emptied after them, while the box handler, the sink
    // session and the operations still stand. A closing window can still call them.
    m_owner->m_windows.DestroyAll();
    m_desktop->Pump();
    platform::SetMessageBoxHandler({});
    coretest::CloseSinkSession(m_sink);
    InstallDirectoryOps(m_directory);
    Fixture::TearDown();
  }

  // The launcher returns only a code, so the window is looked up in the owner's registry by its
  // kind. The cast gives null when the window found there is not one of the wizards.
  BCSearchWizardBase* Open(bool notify) {
    EXPECT_EQ(notify ? OpenNotifyWizard(0) : OpenUserSearch(0, 0), 1);
    m_desktop->Pump();
    CWnd* made = m_owner->m_windows.FindByKind(notify ? WK_NOTIFY_WIZARD : WK_SEARCH);
    return dynamic_cast<BCSearchWizardBase*>(made);
  }
  // The wizard as it is now, or null. The directory search is listed under WK_SEARCH as well, so
  // the cast is what tells the two apart: after the standard-mode button a window of that kind
  // exists, yet this returns null.
  BCSearchWizardBase* Current(bool notify) const {
    return dynamic_cast<BCSearchWizardBase*>(m_owner->m_windows.FindByKind(notify ? WK_NOTIFY_WIZARD : WK_SEARCH));
  }
  // Valid only until the page changes, so the callers ask again after each move.
  static HWND PageOf(BCSearchWizardBase* wizard) { return wizard->GetCurrentPage()->m_hWnd; }
  // Reads at most 299 characters; a longer text comes back cut.
  static std::string Text(HWND window, int id) {
    char text[300] = "";
    ::GetDlgItemText(window, id, text, sizeof text);
    return text;
  }
  static bool Enabled(HWND window, int id) { return ::IsWindowEnabled(::GetDlgItem(window, id)) != FALSE; }
  // Looks to the window like a click: the id with notification code 0 and the control's handle. A
  // sent message ignores whether the button is enabled, so a test that cares has to ask Enabled
  // first, as Play does for Next, Back and Retry.
  void Command(HWND window, int id) {
    ::SendMessage(window, WM_COMMAND, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
    m_desktop->Pump();
  }
  // Empties the sink as it reads, so that each call sees only the commands sent since the last
  // one.
  std::vector<WORD> TakeSent() {
    std::vector<WORD> sent;
    for (const auto& c : m_sink.commands) sent.push_back(c.command);
    m_sink.commands.clear();
    return sent;
  }
  // The record is made on the heap and handed over as a bare pointer; nothing here touches or
  // frees it afterwards. The message is sent and not posted, but a change of page may need a pump
  // before it shows.
  static void Found(BCSearchWizardBase* wizard, DWORD number) {
    // Adding him needs no authorization (1).
    auto* record = new BCContact(KIND_FOUND, number, "Kite", "", "", "kite@example.org", 1);
    wizard->SendMessage(WM_SEARCH_RESULT, 1, reinterpret_cast<LPARAM>(record));
  }

  // Plays the steps, checking each.
  void Play(const WizardRun& run) {
    BCSearchWizardBase* wizard = Open(run.notify);
    ASSERT_NE(wizard, nullptr);
    // Whatever the opening itself sent is thrown away, so that it is not counted against the first
    // step.
    TakeSent();
    for (size_t i = 0; i < run.steps.size(); ++i) {
      const Step& s = run.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      // Looked up afresh for every step, since the one before may have closed the wizard. A run
      // that goes on after its wizard has closed ends here.
      wizard = Current(run.notify);
      ASSERT_NE(wizard, nullptr);
      HWND page = PageOf(wizard);
      switch (s.act) {
        case Act::Type: ::SetDlgItemText(page, s.id, s.text); break;
        case Act::Tick:
          ::CheckDlgButton(page, s.id, std::string(s.text) == "1" ? BST_CHECKED : BST_UNCHECKED);
          // CheckDlgButton changes the mark but tells the page nothing. The click sent after it
          // makes the page react, and it then finds the new state already set, as after a real
          // click.
          Command(page, s.id);
          break;
        case Act::Next:
          ASSERT_TRUE(Enabled(wizard->m_hWnd, IDC_WIZARD_NEXT));
          Command(wizard->m_hWnd, IDC_WIZARD_NEXT);
          break;
        case Act::Back:
          ASSERT_TRUE(Enabled(wizard->m_hWnd, IDC_WIZARD_BACK));
          Command(wizard->m_hWnd, IDC_WIZARD_BACK);
          break;
        case Act::Retry:
          ASSERT_TRUE(Enabled(page, IDC_SW_RETRY));
          Command(page, IDC_SW_RETRY);
          break;
        case Act::Found: Found(wizard, static_cast<DWORD>(s.id)); break;
        case Act::Done: wizard->SendMessage(WM_REQUEST_DONE, RESULT_DONE, s.id); break;
        case Act::Failed: wizard->SendMessage(WM_REQUEST_FAILED, s.id, 0); break;
        // Goes to the not-found page's window although the progress page is the one shown at that
        // moment. It is posted, so it takes effect in the pump below.
        case Act::Mail: ::PostMessage(wizard->NotFound()->m_hWnd, kMailResult, s.id, 7); break;
        case Act::Answer: g_answer = s.id; break;
        case Act::Standard: Command(wizard->m_hWnd, IDC_SW_STANDARD_MODE); break;
      }
      // Has to come before the checks: a posted message, such as the mail result, is handled only
      // here.
      m_desktop->Pump();
      wizard = Current(run.notify);
      // A closed wizard counts as page 0, which is also the default of Step::page.
      EXPECT_EQ(wizard ? wizard->GetCurrentPageId() : 0, s.page);
      EXPECT_EQ(TakeSent(), s.sent);
      if (s.next && wizard) {
        EXPECT_EQ(Text(wizard->m_hWnd, IDC_WIZARD_NEXT), s.next);
      }
    }
    wizard = Current(run.notify);
    if (run.cancel && wizard) {
      EXPECT_EQ(Text(wizard->m_hWnd, IDCANCEL), run.cancel);
    }
  }

  BCDirectoryOps m_directory;
  coretest::SessionSink m_sink;
  // As a member it is in place before SetUp runs and stays until after TearDown, so the core
  // counts as connected for the whole life of each wizard.
  ScopedOps<BCCoreOps, InstallCoreOps> m_connection{Connection()};
};

// 10,240 letters and the 12 characters of the domain, 10,252 in all. It lives outside the test
// because the table keeps only the pointer from c_str().
const std::string kLongText = std::string(10 * 1024, 'k') + "@example.org";

// The common start of the rows that need the not-found page. No Tick is needed, because the
// criteria page begins with the search by e-mail. An end of search with nobody found leads to
// kNotFound, where the Next button reads "Send Email" as long as the invitation is ticked.
const std::vector<Step> kNobodyByEmail = {
    {Act::Type, IDC_SW_EMAIL, "new@example.org", kCriteria},
    {Act::Next, 0, nullptr, kProgress, {1060}},
    {Act::Done, 0, nullptr, kNotFound, {}, "Send Email"},
};

// The first list is taken by value, so kNobodyByEmail stays as it is for the next row.
std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// Next on the not-found page does not send the chosen requests yet. It repeats the search with
// another 1060, and only when that ends with nobody found do the requests go out. A user found
// meanwhile is held back, the page stays on progress, and the end of the search then shows the
// results instead of inviting him. After Back, the answers still under way leave the criteria page
// alone.
TEST_F(SearchWizardTest, TheSearchWizardsPageGraph) {
  // The rows show what each command carries. A search by number sends 1050, one by name or e-mail
  // 1060. With only the watch left ticked 1140 remains, and a direct mail that went out removes
  // 1170, the invitation; 1150 is the request to be asked for. When all three go out, their order
  // is 1170, 1150, 1140. Dashes in a number are accepted, and 1000 is refused because 1001 is the
  // lowest.
  const WizardRun runs[] = {
      {"a number with dashes is searched for",
       false,
       {{Act::Tick, IDC_SW_BY_NUMBER, "1", kCriteria},
        {Act::Type, IDC_SW_NUMBER, "12-345-67", kCriteria},
        {Act::Next, 0, nullptr, kProgress, {1050}}}},
      {"a number below 1001 is refused",
       false,
       {{Act::Tick, IDC_SW_BY_NUMBER, "1", kCriteria},
        {Act::Type, IDC_SW_NUMBER, "1000", kCriteria},
        {Act::Next, 0, nullptr, kCriteria}}},
      {"no criterion typed is refused", false, {{Act::Next, 0, nullptr, kCriteria}}},
      {"a 10 KB address pasted is refused",
       false,
       {{Act::Type, IDC_SW_EMAIL, kLongText.c_str(), kCriteria}, {Act::Next, 0, nullptr, kCriteria}}},
      {"the first user found shows the list, later ones join it",
       false,
       {{Act::Tick, IDC_SW_BY_NAME, "1", kCriteria},
        {Act::Type, IDC_SW_NICK, "kite", kCriteria},
        {Act::Next, 0, nullptr, kProgress, {1060}},
        {Act::Found, 4242, nullptr, kResults},
        {Act::Found, 4343, nullptr, kResults},
        {Act::Done, 1, nullptr, kResults},
        {Act::Next, 0, nullptr, kLast}},
       "Done"},
      {"nothing found by e-mail, then only the watch", false,
       Then(kNobodyByEmail, {{Act::Tick, IDC_SW_INVITE, "0", kNotFound, {}, "Next"},
                             {Act::Tick, IDC_SW_ASK_ADD, "0", kNotFound, {}, "Next"},
                             {Act::Next, 0, nullptr, kProgress, {1060}},
                             {Act::Done, 0, nullptr, kLast, {1140}, "Next"}}),
       "Done"},
      {"every action through the server when no mail server can be used", false,
       Then(kNobodyByEmail, {{Act::Next, 0, nullptr, kProgress, {1060}},
                             {Act::Done, 0, nullptr, kLast, {1170, 1150, 1140}}})},
      {"the confirming search finds him: listed, not invited", false,
       Then(kNobodyByEmail, {{Act::Next, 0, nullptr, kProgress, {1060}},
                             {Act::Found, 5151, nullptr, kProgress},
                             {Act::Done, 0, nullptr, kResults},
                             {Act::Back, 0, nullptr, kCriteria}})},
      {"no action chosen: yes goes to the end, no stays", false,
       Then(kNobodyByEmail, {{Act::Tick, IDC_SW_INVITE, "0", kNotFound},
                             {Act::Tick, IDC_SW_WATCH, "0", kNotFound},
                             {Act::Tick, IDC_SW_ASK_ADD, "0", kNotFound},
                             {Act::Answer, IDNO, nullptr, kNotFound},
                             {Act::Next, 0, nullptr, kNotFound},
                             {Act::Answer, IDYES, nullptr, kNotFound},
                             {Act::Next, 0, nullptr, kLast}}),
       "Done"},
      {"an address with the field separator is refused (the search window's check)", false,
       Then(kNobodyByEmail, {{Act::Type, IDC_SW_INVITE_EMAIL, "ki\xFEte@example.org", kNotFound},
                             {Act::Next, 0, nullptr, kNotFound},
                             {Act::Type, IDC_SW_INVITE_EMAIL, "a@b.org RCPT TO:<x@y.org>", kNotFound},
                             {Act::Next, 0, nullptr, kNotFound}})},
      {"a failed search offers Retry, Back returns to where it started",
       false,
       {{Act::Type, IDC_SW_EMAIL, "kite@example.org", kCriteria},
        {Act::Next, 0, nullptr, kProgress, {1060}},
        {Act::Failed, RESULT_TIMEOUT, nullptr, kProgress},
        {Act::Retry, 0, nullptr, kProgress, {1060}},
        {Act::Back, 0, nullptr, kCriteria},
        {Act::Found, 4242, nullptr, kCriteria},
        {Act::Done, 0, nullptr, kCriteria}}},
      {"back from nobody found goes to the criteria", false,
       Then(kNobodyByEmail, {{Act::Back, 0, nullptr, kCriteria, {}, "Next"}})},
      {"the last page: yes searches again, no closes", false,
       Then(kNobodyByEmail, {{Act::Next, 0, nullptr, kProgress, {1060}},
                             {Act::Done, 0, nullptr, kLast, {1170, 1150, 1140}},
                             {Act::Next, 0, nullptr, kCriteria},
                             {Act::Type, IDC_SW_EMAIL, "new@example.org", kCriteria},
                             {Act::Next, 0, nullptr, kProgress, {1060}},
                             {Act::Done, 0, nullptr, kNotFound},
                             {Act::Back, 0, nullptr, kCriteria}}),
       "Cancel"},
      {"a direct mail sent: the server is not asked to invite", false,
       Then(kNobodyByEmail, {{Act::Answer, IDOK, nullptr, kNotFound},
                             {Act::Next, 0, nullptr, kProgress, {1060}},
                             {Act::Done, 0, nullptr, kProgress},
                             {Act::Mail, RESULT_DONE, nullptr, kLast, {1150, 1140}, "Next"}})},
      {"a direct mail that fails goes through the server", false,
       Then(kNobodyByEmail, {{Act::Next, 0, nullptr, kProgress, {1060}},
                             {Act::Done, 0, nullptr, kProgress},
                             {Act::Mail, RESULT_TIMEOUT, nullptr, kLast, {1170, 1150, 1140}}})},
      {"the standard-mode button opens the directory search",
       false,
       {{Act::Standard, 0, nullptr, 0}}},
  };
  for (const WizardRun& run : runs) {
    SCOPED_TRACE(run.name);
    // The direct-mail rows: a mail server that takes the mail.
    const std::string name = run.name;
    // The run's name is more than a label here: a row gets a working mail sender only if its name
    // contains "direct mail". Renaming such a row changes what it tests.
    g_mailSending = name.find("direct mail") != std::string::npos ? 1 : -1;
    // A run can leave another answer behind, as the one without an action ends on IDYES.
    g_answer = IDOK;
    Play(run);
    // A run may end with its wizard open. It has to be gone before the next one, which finds its
    // wizard by kind and expects it on the first page.
    m_owner->m_windows.DestroyAll();
    m_desktop->Pump();
  }
}

// This wizard starts on the not-found page, so its first Next is already the search that confirms
// the address. A user found is shown at once, without waiting for the end of the search as the
// search wizard's confirming search does. The mail sender stays at -1 throughout, so the
// invitation goes out as 1170 with the other two. Next on the last page leads back to the address.
TEST_F(SearchWizardTest, TheFutureUsersWizardsPageGraph) {
  const WizardRun runs[] = {
      {"an address nobody has: every request on entering the last page",
       true,
       {{Act::Type, IDC_SW_INVITE_EMAIL, "new@example.org", kNotFound},
        {Act::Next, 0, nullptr, kProgress, {1060}},
        {Act::Done, 0, nullptr, kLast, {1170, 1150, 1140}},
        {Act::Next, 0, nullptr, kNotFound}},
       "Cancel"},
      {"a registered address shows its user instead; later users are not listed",
       true,
       {{Act::Type, IDC_SW_INVITE_EMAIL, "old@example.org", kNotFound},
        {Act::Next, 0, nullptr, kProgress, {1060}},
        {Act::Found, 5151, nullptr, kResults},
        {Act::Found, 5252, nullptr, kResults},
        {Act::Done, 0, nullptr, kResults},
        {Act::Back, 0, nullptr, kNotFound},
        {Act::Next, 0, nullptr, kProgress, {1060}},
        {Act::Found, 5151, nullptr, kResults},
        {Act::Next, 0, nullptr, kLast}}},
      {"a failure on the progress page offers Retry",
       true,
       {{Act::Type, IDC_SW_INVITE_EMAIL, "new@example.org", kNotFound},
        {Act::Next, 0, nullptr, kProgress, {1060}},
        {Act::Failed, RESULT_TIMEOUT, nullptr, kProgress},
        {Act::Retry, 0, nullptr, kProgress, {1060}},
        {Act::Back, 0, nullptr, kNotFound}}},
  };
  for (const WizardRun& run : runs) {
    SCOPED_TRACE(run.name);
    Play(run);
    m_owner->m_windows.DestroyAll();
    m_desktop->Pump();
  }
}

// The users a confirming search collected reach the list last received
// first; a search by number that finds one user selects him, and Next adds
// him to the contact list; the more-results flag brings the too-many box
// after the list.
TEST_F(SearchWizardTest, TheResultsPageListsSelectsAndAdds) {
  BCSearchWizardBase* wizard = Open(false);
  ASSERT_NE(wizard, nullptr);
  HWND criteria = PageOf(wizard);
  ::CheckDlgButton(criteria, IDC_SW_BY_EMAIL, BST_UNCHECKED);
  ::CheckDlgButton(criteria, IDC_SW_BY_NUMBER, BST_CHECKED);
  // CheckDlgButton touches a single button, so the old choice was cleared by hand before the new
  // one was set. This click then makes the page enable the number's field and disable the address.
  Command(criteria, IDC_SW_BY_NUMBER);
  EXPECT_FALSE(Enabled(criteria, IDC_SW_EMAIL));
  EXPECT_TRUE(Enabled(criteria, IDC_SW_NUMBER));
  ::SetDlgItemText(criteria, IDC_SW_NUMBER, "4-242");
  Command(wizard->m_hWnd, IDC_WIZARD_NEXT);
  ASSERT_EQ(m_sink.commands.size(), 1u);
  // The dash is gone before the number is sent: "4-242" arrives as 4242 in the command's first
  // double word.
  EXPECT_EQ(m_sink.commands[0].Dword(0), 4242u);
  Found(wizard, 4242);
  m_desktop->Pump();
  ASSERT_EQ(wizard->GetCurrentPageId(), kResults);
  BCSearchResultsPage* results = wizard->Results();
  // One user is listed, but more could still follow, so nobody is selected yet and Details stays
  // disabled. Only the end of the search below settles that he is the only one.
  EXPECT_EQ(results->m_list.GetSelectedContact(), nullptr);
  EXPECT_FALSE(Enabled(results->m_hWnd, IDC_SW_DETAILS));
  wizard->SendMessage(WM_REQUEST_DONE, RESULT_DONE, 0);
  ASSERT_NE(results->m_list.GetSelectedContact(), nullptr);
  EXPECT_EQ(results->m_list.GetSelectedContact()->m_number, 4242u);
  EXPECT_TRUE(Enabled(results->m_hWnd, IDC_SW_DETAILS));
  EXPECT_TRUE(Enabled(results->m_hWnd, IDC_SW_ADD));
  EXPECT_EQ(Text(results->m_hWnd, IDC_SW_COUNT), "Found 1 User(s).");
  // The search ended with flag 0, so the box about too many users must not have come up.
  EXPECT_TRUE(g_texts.empty());
  Command(wizard->m_hWnd, IDC_WIZARD_NEXT);
  EXPECT_EQ(wizard->GetCurrentPageId(), kLast);
  EXPECT_NE(FindContact(4242), nullptr);

  // Again, by e-mail: nobody, then the confirming search finds two.
  Command(wizard->m_hWnd, IDC_WIZARD_NEXT);
  ASSERT_EQ(wizard->GetCurrentPageId(), kCriteria);
  ::CheckDlgButton(PageOf(wizard), IDC_SW_BY_NUMBER, BST_UNCHECKED);
  ::CheckDlgButton(PageOf(wizard), IDC_SW_BY_EMAIL, BST_CHECKED);
  Command(PageOf(wizard), IDC_SW_BY_EMAIL);
  // Choosing the e-mail search empties the number left from the first search.
  EXPECT_EQ(Text(PageOf(wizard), IDC_SW_NUMBER), "");
  ::SetDlgItemText(PageOf(wizard), IDC_SW_EMAIL, "two@example.org");
  Command(wizard->m_hWnd, IDC_WIZARD_NEXT);
  wizard->SendMessage(WM_REQUEST_DONE, RESULT_DONE, 0);
  m_desktop->Pump();
  ASSERT_EQ(wizard->GetCurrentPageId(), kNotFound);
  // The address searched for is carried over, so the user need not type it again for the
  // invitation.
  EXPECT_EQ(Text(PageOf(wizard), IDC_SW_INVITE_EMAIL), "two@example.org");
  Command(wizard->m_hWnd, IDC_WIZARD_NEXT);
  Found(wizard, 5151);
  Found(wizard, 5252);
  // Both users are held by the wizard while the confirming search runs; the page changes only at
  // its end.
  EXPECT_EQ(wizard->GetCurrentPageId(), kProgress);
  // A text that this end brings up is wiped by the clear below, so the single box counted there
  // belongs to the second end alone.
  wizard->SendMessage(WM_REQUEST_DONE, RESULT_DONE, 1);
  m_desktop->Pump();
  ASSERT_EQ(wizard->GetCurrentPageId(), kResults);
  ASSERT_EQ(results->m_list.GetItemCount(), 2);
  // Each row of the list keeps its BCContact pointer as item data, which is how the order can be
  // read back.
  EXPECT_EQ(reinterpret_cast<BCContact*>(results->m_list.GetItemData(0))->m_number, 5252u);
  EXPECT_EQ(reinterpret_cast<BCContact*>(results->m_list.GetItemData(1))->m_number, 5151u);
  EXPECT_EQ(results->m_list.GetSelectedContact(), nullptr);
  // The end of a search seen on the results page: the too-many box.
  g_texts.clear();
  wizard->SendMessage(WM_REQUEST_DONE, RESULT_DONE, 1);
  ASSERT_EQ(g_texts.size(), 1u);
  EXPECT_EQ(g_texts[0], "The search found more users than can be listed. Please add more details to narrow it down.");
}

// Details and Send Message open their windows modally for the chosen user;
// nobody can send the owner himself a message or add him.
std::vector<UINT> g_modal;

TEST_F(SearchWizardTest, DetailsAndMessageOpenForTheChosenUser) {
  BCUiDialogOps ui = UiDialogOps();
  // Stands in for the modal loop, which would otherwise wait for a user: it notes the template,
  // deletes the window it was given and answers IDOK at once.
  ui.RunModal = [](CWnd* window, UINT templateId) {
    g_modal.push_back(templateId);
    delete window;
    return IDOK;
  };
  ScopedOps<BCUiDialogOps, InstallUiDialogOps> modal{ui};
  BCAccountOps account = AccountOps();
  // Gives a window only when asked with fetch 1, so Details has to pass exactly that for its
  // dialog to be made.
  account.MakeUserInfoDialog = [](BCContact*, int fetch) -> CWnd* { return fetch == 1 ? new CWnd : nullptr; };
  ScopedOps<BCAccountOps, InstallAccountOps> details{account};
  BCMessagingOps messaging = MessagingOps();
  messaging.MakeSendMessageDialog = [](BCContact*, BCEventRecord*) -> CWnd* { return new CWnd; };
  ScopedOps<BCMessagingOps, InstallMessagingOps> message{messaging};
  // The list is global and would still hold the entries of an earlier pass if the test is repeated
  // in one process.
  g_modal.clear();

  BCSearchWizardBase* wizard = Open(false);
  ASSERT_NE(wizard, nullptr);
  ::SetDlgItemText(PageOf(wizard), IDC_SW_EMAIL, "kite@example.org");
  Command(wizard->m_hWnd, IDC_WIZARD_NEXT);
  Found(wizard, 4242);
  // The owner turns up in his own search like anybody else, and is listed.
  Found(wizard, m_owner->m_number);
  m_desktop->Pump();
  ASSERT_EQ(wizard->GetCurrentPageId(), kResults);
  BCSearchResultsPage* results = wizard->Results();
  ASSERT_EQ(results->m_list.GetItemCount(), 2);
  for (int row = 0; row < 2; ++row) {
    results->m_list.SetCurrentItem(row);
    // The notification is sent by hand, so that the page sets its buttons for this row whatever
    // the list itself reports.
    NMHDR changed{results->m_list.m_hWnd, IDC_SW_RESULTS, LVN_ITEMCHANGED};
    results->SendMessage(WM_NOTIFY, IDC_SW_RESULTS, reinterpret_cast<LPARAM>(&changed));
    const bool own = results->m_list.GetSelectedContact()->m_number == m_owner->m_number;
    SCOPED_TRACE(own ? "the owner" : "another user");
    EXPECT_TRUE(Enabled(results->m_hWnd, IDC_SW_DETAILS));
    EXPECT_EQ(Enabled(results->m_hWnd, IDC_SW_MESSAGE), !own);
    EXPECT_EQ(Enabled(results->m_hWnd, IDC_SW_ADD), !own);
    // For the owner the buttons' states are enough. Nothing is pressed, so g_modal ends up with
    // exactly the two windows of the other user.
    if (own) continue;
    Command(results->m_hWnd, IDC_SW_DETAILS);
    Command(results->m_hWnd, IDC_SW_MESSAGE);
  }
  EXPECT_EQ(g_modal, (std::vector<UINT>{IDD_USER_INFO, IDD_SEND_MESSAGE}));
  // RunModal has deleted both windows, so a pointer still kept by the page would be a dangling
  // one.
  EXPECT_EQ(results->m_subDialog, nullptr);
}

// The server's bad answers never reach the wizard: a user record cut short
// after any of its fields, an end of search without its flag.
TEST_F(SearchWizardTest, CutRepliesAreDroppedBeforeTheWizard) {
  BCSearchWizardBase* wizard = Open(false);
  ASSERT_NE(wizard, nullptr);
  ::SetDlgItemText(PageOf(wizard), IDC_SW_EMAIL, "kite@example.org");
  Command(wizard->m_hWnd, IDC_WIZARD_NEXT);
  ASSERT_EQ(wizard->GetCurrentPageId(), kProgress);
  // A reply finds its request by this id. The wizard's own entry is picked out among the pending
  // requests by its window, and 0 afterwards means that there was none.
  WORD id = 0;
  for (int i = 0; i < g_PendingRequests.GetCount(); ++i)
    if (g_PendingRequests.GetEntry(i)->Window() == wizard) id = static_cast<WORD>(g_PendingRequests.GetEntry(i)->m_key);
  ASSERT_NE(id, 0);
  BCPacket whole(140, 0);
  whole.WriteInt(4242);
  for (const char* text : {"kite", "Kara", "Kline", "kite@example.org"}) whole.WriteString(text);
  whole.WriteByte(1);
  // Tell is the length written so far, so the cuts run from an empty packet to one that lacks just
  // the last byte. They fall inside the fields as well as between them.
  for (int cut = 0; cut < whole.Tell(); ++cut) {
    auto* part = new BCPacket(140, 0);
    part->m_requestId = id;
    part->WriteBytes(whole.GetBuffer(), cut);
    // The packet enters where the session delivers its events, so the core's reading of it is
    // tested too, not only the wizard's message handlers. The packet is not freed here.
    OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(part));
  }
  auto* end = new BCPacket(160, 0);
  end->m_requestId = id;
  OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(end));
  m_desktop->Pump();
  EXPECT_EQ(wizard->GetCurrentPageId(), kProgress);
  EXPECT_TRUE(wizard->m_results.empty());
  // The whole record and a proper end still go through.
  auto* found = new BCPacket(140, 0);
  found->m_requestId = id;
  found->WriteBytes(whole.GetBuffer(), whole.Tell());
  // Uses the same id as the cut packets, so it also shows that those did not use up the pending
  // request.
  OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(found));
  m_desktop->Pump();
  EXPECT_EQ(wizard->GetCurrentPageId(), kResults);
}

// The standard-mode button stores the directory search as the owner's
// form and opens it; the wizard that follows a registration hands over to
// the future-users wizard.
TEST_F(SearchWizardTest, ClosingHandsOverToTheNextSearchForm) {
  BCSearchWizardBase* wizard = Open(false);
  ASSERT_NE(wizard, nullptr);
  // Offered here because the user opened the search himself; the wizard after a registration,
  // further down, hides it.
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(wizard->m_hWnd, IDC_SW_STANDARD_MODE)));
  Command(wizard->m_hWnd, IDC_SW_STANDARD_MODE);
  m_desktop->Pump();
  EXPECT_EQ(m_owner->m_searchWizard, 0);
  CWnd* search = m_owner->m_windows.FindByKind(WK_SEARCH);
  ASSERT_NE(search, nullptr);
  // The kind is the same for both search forms, so the failed cast is the proof that the directory
  // search has taken the wizard's place.
  EXPECT_EQ(dynamic_cast<BCSearchWizardBase*>(search), nullptr);
  search->SendMessage(WM_CLOSE);
  m_desktop->Pump();
  // The old form must be out of the registry before the next launch, or the lookups below could
  // find it instead of the new one.
  ASSERT_EQ(m_owner->m_windows.FindByKind(WK_SEARCH), nullptr);

  // And back: the directory search's Wizard Mode opens the wizard.
  m_owner->m_searchWizard = 0;
  ASSERT_EQ(OpenUserSearch(0, 0), 1);
  m_desktop->Pump();
  search = m_owner->m_windows.FindByKind(WK_SEARCH);
  ASSERT_NE(search, nullptr);
  Command(search->m_hWnd, IDC_DIR_WIZARD);
  m_desktop->Pump();
  EXPECT_EQ(m_owner->m_searchWizard, 1);
  ASSERT_NE(Current(false), nullptr);
  Current(false)->SendMessage(WM_CLOSE);
  m_desktop->Pump();
  ASSERT_EQ(m_owner->m_windows.FindByKind(WK_SEARCH), nullptr);

  // Opens the search wizard with its flag set. That flag hides the standard-mode button, and
  // closing this wizard brings up the future-users wizard, which a search opened by the user does
  // not do.
  ASSERT_EQ(OpenAddUsersSearch(1), 1);
  m_desktop->Pump();
  wizard = Current(false);
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(wizard->m_openedWithFlag, 1);
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(wizard->m_hWnd, IDC_SW_STANDARD_MODE)));
  wizard->SendMessage(WM_CLOSE);
  m_desktop->Pump();
  EXPECT_EQ(Current(false), nullptr);
  BCSearchWizardBase* notify = Current(true);
  ASSERT_NE(notify, nullptr);
  EXPECT_EQ(notify->GetCurrentPageId(), kNotFound);
  EXPECT_FALSE(Enabled(notify->m_hWnd, IDC_WIZARD_BACK));
  HWND entry = PageOf(notify);
  // The watch is not offered as a choice in this wizard, but the hidden box is ticked, so its
  // request, 1140, goes out with the others.
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(entry, IDC_SW_WATCH)));
  EXPECT_EQ(::IsDlgButtonChecked(entry, IDC_SW_WATCH), BST_CHECKED);
  EXPECT_EQ(Text(entry, IDC_SW_TITLE), "Watch for a Future User");
}

}  // namespace

namespace {

// Pictures for people: the criteria, the users found and the not-found
// page of the search wizard and the future-users wizard's first page, at
// 96 dpi and at 192.
using SearchWizardPicturesTest = accounttest::AtDpi<SearchWizardTest>;

// Runs once for each scale and walks one search wizard through two searches, since the results and
// the not-found page cannot come from the same one. The second wizard is opened only after the
// first has closed.
TEST_P(SearchWizardPicturesTest, CriteriaResultsNotFoundAndFutureUsers) {
  // Part of each picture's name, so that the second scale does not overwrite the pictures of the
  // first.
  const std::string dpi = std::to_string(GetParam());
  BCSearchWizardBase* wizard = Open(false);
  ASSERT_NE(wizard, nullptr);
  // Moved to the corner so that the window, twice as large at 192 dpi, has the whole screen to
  // itself. SWP_NOSIZE makes the zero width and height count for nothing.
  wizard->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::SetDlgItemText(PageOf(wizard), IDC_SW_EMAIL, "kite@example.org");
  m_desktop->Pump();
  Snapshot(wizard->m_hWnd, "search-wizard-criteria-" + dpi);
  Command(wizard->m_hWnd, IDC_WIZARD_NEXT);
  Snapshot(wizard->m_hWnd, "search-wizard-progress-" + dpi);
  Found(wizard, 4242);
  Found(wizard, 4343);
  wizard->SendMessage(WM_REQUEST_DONE, RESULT_DONE, 0);
  m_desktop->Pump();
  Snapshot(wizard->m_hWnd, "search-wizard-results-" + dpi);
  // Back from the results leads to the criteria, where the new address replaces the old one for
  // the search that finds nobody.
  Command(wizard->m_hWnd, IDC_WIZARD_BACK);
  ::SetDlgItemText(PageOf(wizard), IDC_SW_EMAIL, "new@example.org");
  Command(wizard->m_hWnd, IDC_WIZARD_NEXT);
  wizard->SendMessage(WM_REQUEST_DONE, RESULT_DONE, 0);
  m_desktop->Pump();
  Snapshot(wizard->m_hWnd, "search-wizard-not-found-" + dpi);
  wizard->SendMessage(WM_CLOSE);
  m_desktop->Pump();
  BCSearchWizardBase* notify = Open(true);
  ASSERT_NE(notify, nullptr);
  notify->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  m_desktop->Pump();
  Snapshot(notify->m_hWnd, "future-users-wizard-" + dpi);
}

// 96 dpi is the normal scale of 100 percent, 192 is 200 percent.
INSTANTIATE_TEST_SUITE_P(Dpi, SearchWizardPicturesTest, ::testing::Values(96, 192));

}  // namespace
