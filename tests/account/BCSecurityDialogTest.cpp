// The security dialog on the headless desktop, opened by its launcher: the
// options page's requests in their order and when the owner's password is
// asked, the list pages' stores, notices and server changes, and a record
// whose user-information window still runs when its removal is asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/BCAccountInstall.h"
#include "account/BCDirectoryMessages.h"
#include "account/BCSecurityDialog.h"
#include "account/BCSecurityListPages.h"
#include "account/BCSecurityOptionsPage.h"
#include "core/BCContactList.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/CoreFixture.h"
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "net/BCServerSession.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "support/ScopedOps.h"
#include "ui/AppDialogsFixture.h"

namespace {

using coretest::CommandSeen;

// What the modal windows were and how they were answered.
std::vector<UINT> g_modals;
// What the replaced RunModal returns for every window. One test may change it halfway, such as
// IDCANCEL for the first click on OK and IDOK for the second.
int g_modalAnswer = IDOK;
std::vector<int> g_boxes;  // string ids of the boxes by id
// Answers only the boxes shown by string id. Boxes shown by text are kept in g_texts and get IDOK
// whatever this holds.
int g_boxAnswer = IDOK;
std::vector<std::string> g_texts;
// Codes given to MakeContactNoticeDialog, noted when the notice window is made and not when it is
// run.
std::vector<int> g_notices;
// Run inside the user-information window's modal loop, once.
void (*g_duringModal)() = nullptr;

// Replaces the windows the dialog would open with recorders, and the connection with a sink. The
// replacing functions capture nothing and write to the file-level variables above, so these
// outlive a test and SetUp has to clear them.
class SecurityDialogTest : public appdialogstest::Fixture {
 protected:
  // The operation tables are saved before InstallAccountWindows and the replacements below, so
  // TearDown puts back what was there before the test. The replacements come after it because they
  // change single entries of the tables then in force.
  void SetUp() override {
    Fixture::SetUp();
    g_modals.clear();
    g_boxes.clear();
    g_texts.clear();
    g_notices.clear();
    g_modalAnswer = g_boxAnswer = IDOK;
    g_duringModal = nullptr;
    m_directory = DirectoryOps();
    m_account = AccountOps();
    m_messaging = MessagingOps();
    InstallAccountWindows();
    BCUiDialogOps windows = UiDialogOps();
    windows.MessageBoxById = [](int text, int, UINT) {
      g_boxes.push_back(text);
      return g_boxAnswer;
    };
    // Takes over the window as a modal run would: it notes the template, runs the hook while the
    // window still exists, deletes the window and then answers. A caller must not touch the window
    // afterwards.
    windows.RunModal = [](CWnd* window, UINT templateId) {
      g_modals.push_back(templateId);
      // The hook is cleared before it runs, so a modal window opened from inside the hook does not
      // start it a second time.
      if (auto* run = std::exchange(g_duringModal, nullptr)) run();
      delete window;
      return g_modalAnswer;
    };
    InstallUiDialogOps(windows);
    BCMessagingOps messaging = MessagingOps();
    // The code is all the tests need of a notice, so a bare window is enough for RunModal to
    // delete.
    messaging.MakeContactNoticeDialog = [](BCContact*, int code, HWND) -> CWnd* {
      g_notices.push_back(code);
      return new CWnd;
    };
    messaging.MakeConfirmRemoveDialog = [](BCContact*, int, int, int, int, int) -> CWnd* { return new CWnd; };
    InstallMessagingOps(messaging);
    BCAccountOps account = AccountOps();
    account.MakeUserInfoDialog = [](BCContact*, int) -> CWnd* { return new CWnd; };
    InstallAccountOps(account);
    platform::SetMessageBoxHandler([](const char* text, const char*, UINT) {
      g_texts.emplace_back(text);
      return IDOK;
    });
    // Commands sent from here on are gathered in m_sink. Nothing replies by itself; a test plays
    // the reply by sending the page its result message.
    ASSERT_TRUE(coretest::OpenSinkSession(m_sink));
    m_owner->m_registrationState = 3;
    m_owner->OpenStores();
    // Each test starts with empty lists.
    for (BCRecordStore* store : {&g_IgnoreStore, &g_InvisibleStore, &g_VisibleStore}) store->DeleteFiles();
    ASSERT_TRUE(g_InvisibleStore.IsOpen());
  }
  // The windows go first and the queue is emptied while the replaced operations and the session
  // are still in place, so whatever closing sets off still meets them. Only then are the saved
  // tables put back, and the base fixture ends last.
  void TearDown() override {
    m_owner->m_windows.DestroyAll();
    m_desktop->Pump();
    platform::SetMessageBoxHandler({});
    coretest::CloseSinkSession(m_sink);
    InstallDirectoryOps(m_directory);
    InstallAccountOps(m_account);
    InstallMessagingOps(m_messaging);
    Fixture::TearDown();
  }

  // Goes through the launcher, then finds the dialog by its kind in the owner's window list, as
  // the launcher returns only a number. The result may be null after a failed expectation, so the
  // tests assert on it before use.
  BCSecurityDialog* Open() {
    EXPECT_EQ(OpenSecurityOptions(), 1);
    m_desktop->Pump();
    auto* dialog = dynamic_cast<BCSecurityDialog*>(m_owner->m_windows.FindByKind(WK_SECURITY));
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // The cast gives null when page n is of another class, so a wrong page number does not pass for
  // the right page.
  template <class Page>
  Page* PageOf(BCSecurityDialog* dialog, int n) {
    return dynamic_cast<Page*>(dialog->GetPage(n));
  }
  // The zero high word makes this a BN_CLICKED. The pump afterwards handles messages that were
  // posted and not sent, so the caller sees the settled state.
  void Click(CWnd* window, int id) {
    window->SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
    m_desktop->Pump();
  }
  // The state is set first because CheckDlgButton sends no notification; the click then makes the
  // page read it. Other radio buttons of a group are not cleared, so a test that picks a new level
  // clears the old button itself.
  void Check(CWnd* page, int id, bool on) {
    ::CheckDlgButton(page->m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED);
    Click(page, id);
  }
  // Both edits are filled before the one explicit EN_CHANGE, so the page finds the complete pair
  // when that notification arrives.
  void TypePasswords(CWnd* page, const char* password, const char* confirm) {
    ::SetDlgItemText(page->m_hWnd, IDC_SEC_PASSWORD, password);
    ::SetDlgItemText(page->m_hWnd, IDC_SEC_CONFIRM, confirm);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEC_PASSWORD, EN_CHANGE), 0);
  }
  // Copies the matching commands in the order they were sent, so the result stays usable after a
  // test clears the sink.
  std::vector<CommandSeen> Sent(WORD command) const {
    std::vector<CommandSeen> seen;
    for (const auto& c : m_sink.commands)
      if (c.command == command) seen.push_back(c);
    return seen;
  }
  // Keeps just 1180, which carries the new password, and 1300, which carries the options, so their
  // order can be compared without other commands getting in between.
  std::vector<WORD> OwnCommands() const {
    std::vector<WORD> seen;
    for (const auto& c : m_sink.commands)
      if (c.command == 1180 || c.command == 1300) seen.push_back(c.command);
    return seen;
  }
  static std::string Text(HWND window, int id) {
    char text[200] = "";
    ::GetDlgItemText(window, id, text, sizeof text);
    return text;
  }
  static bool Enabled(HWND window, int id) { return ::IsWindowEnabled(::GetDlgItem(window, id)) != FALSE; }
  // The record given to Save lives on the stack. Clearing m_object leaves the entry with no
  // pointer to it after the return, and the page has to make its own record from the store. A null
  // entry is passed over.
  static void Store(BCRecordStore& store, DWORD number, int kind) {
    BCContact copy(kind, number, "stored");
    if (BCIndexEntry* e = store.Save(1, static_cast<int>(number), &copy)) e->m_object = nullptr;
  }
  // The caller owns the record. The tests hold it in a unique_ptr, so a list must keep a copy and
  // not this pointer.
  static BCContact* Found(DWORD number) {
    auto* user = new BCContact(KIND_FOUND, number, "found");
    user->SetNick("found");
    return user;
  }

  BCDirectoryOps m_directory;
  BCAccountOps m_account;
  BCMessagingOps m_messaging;
  coretest::SessionSink m_sink;
};

// ---- the options page ----------------------------------------------------------

TEST_F(SecurityDialogTest, ANewPasswordGoesFirstThenTheOptionsAndDoneAfterTheSecondReply) {
  // Set before the dialog opens, so that choosing the authorization button below is a real change
  // and an options request is due.
  m_owner->m_authorization = AUTH_ALWAYS;
  BCSecurityDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  char caption[120] = "";
  dialog->GetWindowText(caption, sizeof caption);
  EXPECT_STREQ(caption, "Security (Ignore/Spam, harrasment control) For: 1001");
  auto* page = PageOf<BCSecurityOptionsPage>(dialog, BCSecurityDialog::kOptions);
  ASSERT_NE(page, nullptr);
  // The two texts differ by leading blanks and still count as equal. The value stored later is
  // "newpw", without the blanks.
  TypePasswords(page, "  newpw", "newpw");
  Check(page, IDC_SEC_ANYONE, false);
  Check(page, IDC_SEC_AUTHORIZE, true);
  Click(dialog, IDOK);
  // The password is asked first, even at the low level.
  EXPECT_EQ(g_modals, std::vector<UINT>{IDD_PASSWORD});
  // The options wait: until the password's reply comes, 1180 is the one request sent.
  ASSERT_EQ(OwnCommands(), std::vector<WORD>{1180});
  // With OK and the page disabled, no second save can be started from them while a reply is due.
  EXPECT_FALSE(Enabled(dialog->m_hWnd, IDOK));
  EXPECT_FALSE(::IsWindowEnabled(page->m_hWnd));
  // Plays the server's reply to the password. It makes the new password the owner's in both places
  // and lets the options request go.
  page->SendMessage(WM_PASSWORD_SAVED, RESULT_DONE, 0);
  m_desktop->Pump();
  EXPECT_STREQ(m_owner->m_storedPassword, "newpw");
  EXPECT_STREQ(m_owner->m_loginPassword, "newpw");
  ASSERT_EQ(OwnCommands(), (std::vector<WORD>{1180, 1300}));
  const CommandSeen options = Sent(1300)[0];
  ASSERT_EQ(options.data.size(), 3u);
  EXPECT_EQ(options.data[0], 0);  // authorization required
  // The first reply does not end the save; OK stays disabled until the options are answered too.
  EXPECT_FALSE(Enabled(dialog->m_hWnd, IDOK));
  page->SendMessage(WM_SECURITY_SAVED, RESULT_DONE, 0);
  m_desktop->Pump();
  EXPECT_EQ(m_owner->m_authorization, AUTH_REQUIRED);
  EXPECT_TRUE(Enabled(dialog->m_hWnd, IDOK));
  EXPECT_EQ(Text(dialog->m_hWnd, IDCANCEL), "Done");
  // Zero here means that neither change is still marked as waiting to be saved.
  EXPECT_EQ(page->m_optionsChanged + page->m_passwordChanged, 0);
}

TEST_F(SecurityDialogTest, ThePasswordEditsAreMaskedAndNeverCopiedOut) {
  BCSecurityDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  auto* page = PageOf<BCSecurityOptionsPage>(dialog, BCSecurityDialog::kOptions);
  // Both edits take the same path: the style and the limit of 8 first, then an attempt to carry
  // the text through the clipboard.
  for (int id : {IDC_SEC_PASSWORD, IDC_SEC_CONFIRM}) {
    HWND edit = ::GetDlgItem(page->m_hWnd, id);
    EXPECT_NE(::GetWindowLong(edit, GWL_STYLE) & ES_PASSWORD, 0);
    EXPECT_EQ(::SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 8);
    ::SetWindowText(edit, "hidden");
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    ::SendMessage(edit, WM_COPY, 0, 0);
    ::SendMessage(edit, WM_COPY, 0, 0);
    ::SetWindowText(edit, "");
    ::SendMessage(edit, WM_PASTE, 0, 0);
    // By now the text was selected, copied, erased and pasted. Had the copy reached the clipboard,
    // the paste would have brought "hidden" back. Text from elsewhere may be pasted, so the check
    // is for a difference and not for an empty edit.
    char text[16] = "";
    ::GetWindowText(edit, text, sizeof text);
    EXPECT_STRNE(text, "hidden");
  }
}

// One row gives the stored level and what is changed on the page: a level button, the web presence
// option or a new password. The last field says whether exactly one modal window must follow OK.
struct AskCase {
  const char* name;
  BYTE stored;
  int chosenId;  // 0: the level is left alone
  bool option;
  bool password;
  bool asked;
};

TEST_F(SecurityDialogTest, TheOwnersPasswordIsAskedUnlessOnlyTheLowLevelIsKept) {
  const AskCase cases[] = {
      {"low kept, an option", SECURITY_LOW, 0, true, false, false},
      {"low to medium", SECURITY_LOW, IDC_SEC_MEDIUM, false, false, true},
      {"medium to low", SECURITY_MEDIUM, IDC_SEC_LOW, false, false, true},
      {"low kept, a new password", SECURITY_LOW, 0, false, true, true},
      {"medium kept, an option", SECURITY_MEDIUM, 0, true, false, true},
  };
  for (const AskCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Has to come before Open, since the stored level is what the page's choice is measured
    // against.
    m_owner->m_securityLevel = row.stored;
    g_modals.clear();
    BCSecurityDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    auto* page = PageOf<BCSecurityOptionsPage>(dialog, BCSecurityDialog::kOptions);
    // CheckDlgButton does not clear the rest of a radio group, so all three are cleared before the
    // new level is set. Otherwise two levels would be checked at once.
    if (row.chosenId) {
      for (int id : {IDC_SEC_LOW, IDC_SEC_MEDIUM, IDC_SEC_HIGH}) ::CheckDlgButton(page->m_hWnd, id, BST_UNCHECKED);
      Check(page, row.chosenId, true);
    }
    if (row.option) Check(page, IDC_SEC_WEB_PRESENCE, true);
    if (row.password) TypePasswords(page, "pw2", "pw2");
    Click(dialog, IDOK);
    EXPECT_EQ(g_modals.size(), row.asked ? 1u : 0u);
    // Closes this row's dialog so that the next Open builds one from the next stored level.
    dialog->SendMessage(WM_CLOSE);
    m_desktop->Pump();
  }
}

TEST_F(SecurityDialogTest, AChangedLevelIsStoredAtOnceAndACancelledPasswordStoresNothing) {
  BCSecurityDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  auto* page = PageOf<BCSecurityOptionsPage>(dialog, BCSecurityDialog::kOptions);
  ::CheckDlgButton(page->m_hWnd, IDC_SEC_LOW, BST_UNCHECKED);
  Check(page, IDC_SEC_MEDIUM, true);
  Check(page, IDC_SEC_SAVE_PASSWORD, true);
  // The declined question must leave both the level and the saved-password setting as they were,
  // although both were changed on the page.
  g_modalAnswer = IDCANCEL;
  Click(dialog, IDOK);
  EXPECT_EQ(m_owner->m_securityLevel, SECURITY_LOW);
  EXPECT_EQ(m_owner->m_savePassword, 0);
  // The controls still hold the choices, so a second OK needs no new input and this time stores
  // them.
  g_modalAnswer = IDOK;
  Click(dialog, IDOK);
  EXPECT_EQ(m_owner->m_securityLevel, SECURITY_MEDIUM);
  EXPECT_EQ(m_owner->m_savePassword, 1);
  EXPECT_EQ(m_owner->m_savePasswordAsEntered, 1);
  // The level and the saved-password choice are the owner's own settings and need no request. With
  // no reply to wait for, the dialog is done at once and OK stays enabled.
  EXPECT_TRUE(OwnCommands().empty());
  EXPECT_EQ(Text(dialog->m_hWnd, IDCANCEL), "Done");
  EXPECT_TRUE(Enabled(dialog->m_hWnd, IDOK));
}

TEST_F(SecurityDialogTest, HighSecurityIsConfirmedAndCancelKeepsEverything) {
  m_owner->m_securityLevel = SECURITY_MEDIUM;
  BCSecurityDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  auto* page = PageOf<BCSecurityOptionsPage>(dialog, BCSecurityDialog::kOptions);
  ::CheckDlgButton(page->m_hWnd, IDC_SEC_MEDIUM, BST_UNCHECKED);
  Check(page, IDC_SEC_HIGH, true);
  g_boxAnswer = IDCANCEL;
  Click(dialog, IDOK);
  // The high level has its own box, which comes before the password question. Cancel there ends
  // the save: no modal window runs, the medium level stays and the button does not turn to "Done".
  EXPECT_EQ(g_boxes, std::vector<int>{IDS_HIGH_SECURITY});
  EXPECT_TRUE(g_modals.empty());
  EXPECT_EQ(m_owner->m_securityLevel, SECURITY_MEDIUM);
  EXPECT_NE(Text(dialog->m_hWnd, IDCANCEL), "Done");
}

TEST_F(SecurityDialogTest, PasswordsThatDoNotMakeOneAreRefusedBeforeAnythingIsAsked) {
  // An empty password with a filled confirmation is reported as missing, not as a mismatch. Two
  // filled texts that differ, such as "abc" and "abd", are the mismatch.
  const struct {
    const char* password;
    const char* confirm;
    const char* said;
  } cases[] = {{"", "abc", "You must supply a password"}, {"abc", "abd", "Confirm password does not match"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.said);
    // Texts add up across the rows, so they are cleared for each. The modal windows and commands
    // are not cleared, as none may appear in either row.
    g_texts.clear();
    BCSecurityDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    auto* page = PageOf<BCSecurityOptionsPage>(dialog, BCSecurityDialog::kOptions);
    TypePasswords(page, row.password, row.confirm);
    Click(dialog, IDOK);
    EXPECT_EQ(g_texts, std::vector<std::string>{row.said});
    EXPECT_TRUE(g_modals.empty());
    EXPECT_TRUE(OwnCommands().empty());
    dialog->SendMessage(WM_CLOSE);
    m_desktop->Pump();
  }
}

TEST_F(SecurityDialogTest, ARefusedPasswordKeepsTheOldOneAndTheNextSaveSendsItAgain) {
  BCSecurityDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  auto* page = PageOf<BCSecurityOptionsPage>(dialog, BCSecurityDialog::kOptions);
  TypePasswords(page, "newpw", "newpw");
  // An option is touched as well, so an options request sent in spite of the password's failure
  // would show up in OwnCommands.
  Check(page, IDC_SEC_WEB_PRESENCE, false);
  Click(dialog, IDOK);
  ASSERT_EQ(OwnCommands(), std::vector<WORD>{1180});
  // A dropped connection comes as the password's failure.
  page->SendMessage(WM_REQUEST_FAILED, RESULT_CONNECTION_LOST, 0);
  m_desktop->Pump();
  EXPECT_STREQ(m_owner->m_storedPassword, "secret");
  EXPECT_EQ(OwnCommands(), std::vector<WORD>{1180});
  EXPECT_TRUE(Enabled(dialog->m_hWnd, IDOK));
  // The mark survives the failure, and with it the next OK sends 1180 again although nothing was
  // typed anew.
  EXPECT_EQ(page->m_passwordChanged, 1);
  Click(dialog, IDOK);
  EXPECT_EQ(OwnCommands(), (std::vector<WORD>{1180, 1180}));
}

// ---- the list pages ----------------------------------------------------------------

TEST_F(SecurityDialogTest, TheFortyFirstInvisibleUserIsRefusedBeforeAnythingElse) {
  // Numbers 6000 to 6039 are stored before the dialog opens, so the page loads a full list of 40
  // and user 7000 would be the forty-first.
  for (DWORD n = 0; n < 40; ++n) Store(g_InvisibleStore, 6000 + n, KIND_INVISIBLE_COPY);
  BCSecurityDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  auto* page = PageOf<BCInvisibleListPage>(dialog, BCSecurityDialog::kInvisible);
  EXPECT_EQ(page->m_list.GetItemCount(), 40);
  std::unique_ptr<BCContact> user(Found(7000));
  dialog->SendMessage(WM_INVISIBLE_LIST_ADD_FOUND, reinterpret_cast<WPARAM>(user.get()), 0);
  EXPECT_EQ(g_boxes, std::vector<int>{61302});
  EXPECT_FALSE(g_InvisibleStore.HasKey(7000));
  EXPECT_TRUE(g_notices.empty());
  EXPECT_TRUE(Sent(1720).empty());
}

TEST_F(SecurityDialogTest, OneselfIsRefusedOnEveryListWithTheOwnNumberNotice) {
  // Each list has its own message, store and notice for the owner's own number. The check must
  // come before anything is stored or sent.
  const struct {
    UINT message;
    BCRecordStore* store;
    int notice;
  } cases[] = {{WM_IGNORE_LIST_ADD_FOUND, &g_IgnoreStore, 26},
               {WM_INVISIBLE_LIST_ADD_FOUND, &g_InvisibleStore, 29},
               {WM_VISIBLE_LIST_ADD_FOUND, &g_VisibleStore, 32}};
  BCSecurityDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  for (const auto& row : cases) {
    g_notices.clear();
    std::unique_ptr<BCContact> me(Found(m_owner->m_number));
    dialog->SendMessage(row.message, reinterpret_cast<WPARAM>(me.get()), 0);
    EXPECT_EQ(g_notices, std::vector<int>{row.notice});
    EXPECT_FALSE(row.store->HasKey(static_cast<int>(m_owner->m_number)));
  }
  EXPECT_TRUE(Sent(1720).empty());
}

TEST_F(SecurityDialogTest, AUserFoundIsCopiedIntoTheStoreAndTheServerIsToldOnlyForTheTwins) {
  BCSecurityDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // A value that is no real window, used only to be overwritten: starting from null, the test
  // could not tell whether the slot was reset.
  CWnd* slotHolder = reinterpret_cast<CWnd*>(1);
  std::unique_ptr<BCContact> user(Found(7100));
  dialog->SendMessage(WM_VISIBLE_LIST_ADD_FOUND, reinterpret_cast<WPARAM>(user.get()),
                      reinterpret_cast<LPARAM>(&slotHolder));
  m_desktop->Pump();
  EXPECT_EQ(g_notices, std::vector<int>{NOTICE_VISIBLE_ADDED});
  // The sender's slot does not keep the notice, which is gone.
  EXPECT_EQ(slotHolder, nullptr);
  ASSERT_TRUE(g_VisibleStore.HasKey(7100));
  // The command holds the number in its first four bytes, then the list, 2 for visible, and then 1
  // for added.
  ASSERT_EQ(Sent(1720).size(), 1u);
  EXPECT_EQ(Sent(1720)[0].Dword(0), 7100u);
  EXPECT_EQ(Sent(1720)[0].data[4], 2);
  EXPECT_EQ(Sent(1720)[0].data[5], 1);
  auto* visible = PageOf<BCVisibleListPage>(dialog, BCSecurityDialog::kVisible);
  // The page lists a record of the visible kind, while the one handed in is of the found kind and
  // still belongs to the test.
  ASSERT_NE(visible->m_list.FindContact(7100), nullptr);
  EXPECT_EQ(visible->m_list.FindContact(7100)->GetListKind(), KIND_VISIBLE_COPY);
  // Again: already there.
  g_notices.clear();
  // The second message passes no slot, which the dialog must accept. The user is refused by number
  // and gets the other notice.
  dialog->SendMessage(WM_VISIBLE_LIST_ADD_FOUND, reinterpret_cast<WPARAM>(user.get()), 0);
  EXPECT_EQ(g_notices, std::vector<int>{NOTICE_ALREADY_VISIBLE});
  // The ignore list keeps its users from the server.
  m_sink.commands.clear();
  dialog->SendMessage(WM_IGNORE_LIST_ADD_FOUND, reinterpret_cast<WPARAM>(user.get()), 0);
  EXPECT_TRUE(g_IgnoreStore.HasKey(7100));
  EXPECT_TRUE(Sent(1720).empty());
}

TEST_F(SecurityDialogTest, RemovingAVisibleUserSendsListTwoAddZero) {
  Store(g_VisibleStore, 7200, KIND_VISIBLE_COPY);
  BCSecurityDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  auto* page = PageOf<BCVisibleListPage>(dialog, BCSecurityDialog::kVisible);
  ASSERT_EQ(page->m_list.GetItemCount(), 1);
  // Remove works on the current row, so one has to be chosen before the click.
  page->m_list.SetCurrentItem(0);
  Click(page, IDC_VISIBLE_REMOVE);
  EXPECT_EQ(page->m_list.GetItemCount(), 0);
  EXPECT_FALSE(g_VisibleStore.HasKey(7200));
  EXPECT_EQ(g_notices, std::vector<int>{NOTICE_VISIBLE_REMOVED});
  ASSERT_EQ(Sent(1720).size(), 1u);
  EXPECT_EQ(Sent(1720)[0].Dword(0), 7200u);
  EXPECT_EQ(Sent(1720)[0].data[4], 2);
  EXPECT_EQ(Sent(1720)[0].data[5], 0);
}

TEST_F(SecurityDialogTest, AListedContactIgnoredLeavesTheListForGoodOnlyWhenConfirmed) {
  // The listed contact and the found user are separate records that share the number 7300, which
  // is how the dialog links them.
  InsertContact(new BCContact(KIND_LISTED_OFFLINE, 7300, "Lee"), 0, 1);
  BCSecurityDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  std::unique_ptr<BCContact> user(Found(7300));
  g_modalAnswer = 0;  // the confirmation declined
  dialog->SendMessage(WM_IGNORE_LIST_ADD_FOUND, reinterpret_cast<WPARAM>(user.get()), 0);
  EXPECT_EQ(g_modals, std::vector<UINT>{IDD_CONFIRM});
  EXPECT_NE(FindListedContact(7300), nullptr);
  EXPECT_FALSE(g_IgnoreStore.HasKey(7300));
  // The same message is sent again, now confirmed. The notices are not cleared in between, so the
  // single one at the end also shows that the declined attempt gave none.
  g_modalAnswer = 1;
  dialog->SendMessage(WM_IGNORE_LIST_ADD_FOUND, reinterpret_cast<WPARAM>(user.get()), 0);
  EXPECT_EQ(FindListedContact(7300), nullptr);
  EXPECT_TRUE(g_IgnoreStore.HasKey(7300));
  EXPECT_EQ(g_notices, std::vector<int>{NOTICE_IGNORED});
}

// The record goes only once its information window has ended.
BCSecurityDialog* g_dialog = nullptr;
// Set inside the hook and read after it. Both variables are at file level because g_duringModal is
// a plain function pointer and its lambda can capture nothing.
bool g_alive = false;

TEST_F(SecurityDialogTest, ARecordIsDeletedOnlyAfterItsInformationWindowHasEnded) {
  Store(g_IgnoreStore, 7400, KIND_IGNORE_COPY);
  g_dialog = Open();
  ASSERT_NE(g_dialog, nullptr);
  auto* page = PageOf<BCIgnoreListPage>(g_dialog, BCSecurityDialog::kIgnore);
  ASSERT_EQ(page->m_list.GetItemCount(), 1);
  page->m_list.SetCurrentItem(0);
  // Runs inside RunModal, before the window is deleted, and asks for the removal of the very
  // record that window shows. The page must still hold the record, list it and keep it in the
  // store when the message returns.
  g_duringModal = [] {
    g_dialog->SendMessage(WM_SECURITY_LIST_REMOVE, 7400, 0);
    auto* p = dynamic_cast<BCIgnoreListPage*>(g_dialog->GetPage(BCSecurityDialog::kIgnore));
    g_alive = p->m_infoRecord && p->m_list.FindContact(7400) == p->m_infoRecord && g_IgnoreStore.HasKey(7400);
  };
  Click(page, ID_CONTACT_DETAILS);
  EXPECT_EQ(g_modals, std::vector<UINT>{IDD_USER_INFO});
  EXPECT_TRUE(g_alive);
  // Once the modal run is over, the delayed removal is carried out, and row and stored entry both
  // go without a second request.
  EXPECT_EQ(page->m_list.GetItemCount(), 0);
  EXPECT_FALSE(g_IgnoreStore.HasKey(7400));
}

TEST_F(SecurityDialogTest, TheCoresIgnoreOperationWhileOpenListsTheUserOnThePage) {
  BCSecurityDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // The record is on the stack, so the page and the store cannot rely on its staying alive.
  BCContact stranger(KIND_NOT_IN_LIST, 7600, "Sly");
  AddToIgnoreList(&stranger, nullptr, nullptr);
  m_desktop->Pump();
  auto* page = PageOf<BCIgnoreListPage>(dialog, BCSecurityDialog::kIgnore);
  ASSERT_NE(page->m_list.FindContact(7600), nullptr);
  EXPECT_TRUE(g_IgnoreStore.HasKey(7600));
  // Closing the dialog leaves the store's entries without the page's records.
  dialog->SendMessage(WM_CLOSE);
  m_desktop->Pump();
  // The entry outlives the dialog, but its object belonged to the page. It must be null here, or
  // the store would point to a deleted record.
  BCIndexEntry* entry = g_IgnoreStore.FirstOfKey(7600);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetObject(), nullptr);
}

TEST_F(SecurityDialogTest, TheCoresInvisibleAddAndRemoveReachThePage) {
  BCContact contact(KIND_LISTED_OFFLINE, 7500, "Kim");
  BCSecurityDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  dialog->SendMessage(WM_INVISIBLE_LIST_ADD_CONTACT, reinterpret_cast<WPARAM>(&contact), 0);
  EXPECT_TRUE(g_InvisibleStore.HasKey(7500));
  // The same message works as a switch: the first adds the contact, the second finds it listed and
  // removes it, each with its own notice. Neither sends command 1720.
  dialog->SendMessage(WM_INVISIBLE_LIST_ADD_CONTACT, reinterpret_cast<WPARAM>(&contact), 0);
  EXPECT_FALSE(g_InvisibleStore.HasKey(7500));
  EXPECT_EQ(g_notices, (std::vector<int>{NOTICE_INVISIBLE_ADDED, NOTICE_INVISIBLE_REMOVED}));
  EXPECT_TRUE(Sent(1720).empty());
}

}  // namespace
