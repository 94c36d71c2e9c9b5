// The user information window on the headless desktop, opened by its
// launcher: what it asks the server for when it opens, how it shows a
// record, the replies it stores, and the owner's checked, partial saves,
// committed only once the server stored them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/BCAccountInstall.h"
#include "account/BCUserInfoDialog.h"
#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/CoreFixture.h"
#include "core/seams/BCAccountLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "data/BCSeams.h"
#include "net/BCServerSession.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/gdi/WinGdi.h"
#include "resources/ids.h"
#include "support/ScopedOps.h"
#include "ui/AppDialogsFixture.h"

namespace {

// Connection() reads this each time it is called, so a test can change it in mid-run. With 0,
// opening a window asks the server for nothing, yet a Save still reaches the sink session.
int g_connected = 1;
std::vector<int> g_boxes;            // string ids of the boxes by id
std::vector<std::string> g_texts;    // texts of the platform's boxes
std::vector<std::string> g_notices;  // notifications to other programs
// What the replaced modal runner returns for the password window: IDOK lets a Save go on, IDCANCEL
// stops it before anything is sent.
int g_passwordAnswer = IDOK;
int g_passwordsAsked = 0;

BCCoreOps Connection() {
  BCCoreOps ops;
  ops.IsConnected = [] { return g_connected; };
  return ops;
}

// Each notice is kept as a word for its kind and the user's number, such as "full 4242" or "owner
// 1001", so one comparison of g_notices checks kind, number, order and count together.
BCIntegrationSeamOps Listeners() {
  BCIntegrationSeamOps ops;
  ops.NotifyFullUserDataChange = [](DWORD uin) { g_notices.push_back("full " + std::to_string(uin)); };
  ops.NotifyOwnerDataChange = [](DWORD uin) { g_notices.push_back("owner " + std::to_string(uin)); };
  return ops;
}

// Replaces the outside world of the window: message boxes and the password window are answered at
// once and recorded in the globals above, and commands to the server end up in m_sink. Tests then
// drive the real dialog with messages and compare what was recorded.
class UserInfoDialogTest : public appdialogstest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    g_connected = 1;
    g_boxes.clear();
    g_texts.clear();
    g_notices.clear();
    g_passwordAnswer = IDOK;
    g_passwordsAsked = 0;
    // Kept before InstallAccountWindows() changes the table, so that TearDown() can put the
    // earlier entries back.
    m_account = AccountOps();
    InstallAccountWindows();
    InstallIntegrationSeamOps(Listeners());
    // Works on a copy of the current table, so entries other than the two replaced below keep
    // their behaviour.
    BCUiDialogOps windows = UiDialogOps();
    // A box with the MB_YESNO bit is answered No and the others OK, so no test waits for a user.
    // The id is noted first, which lets a test check which box came up.
    windows.MessageBoxById = [](int text, int, UINT type) {
      g_boxes.push_back(text);
      return (type & MB_YESNO) ? IDNO : IDOK;
    };
    m_runModal = windows.RunModal;
    // RunModal is a plain function pointer, so this lambda can't capture the fixture and has to
    // count and answer through globals. In the password case it also deletes the window it was
    // handed.
    windows.RunModal = [](CWnd* window, UINT templateId) {
      if (templateId != IDD_PASSWORD) return 0;
      ++g_passwordsAsked;
      delete window;
      return g_passwordAnswer;
    };
    InstallUiDialogOps(windows);
    // These boxes come with finished text rather than a string id, so they are kept apart from
    // g_boxes and tests search them for a phrase.
    platform::SetMessageBoxHandler([](const char* text, const char*, UINT) {
      g_texts.emplace_back(text);
      return IDOK;
    });
    ASSERT_TRUE(coretest::OpenSinkSession(m_sink));
    m_owner->m_registrationState = 3;
    // Carol starts with a nick but with neither e-mail nor about text set. Opening her window
    // while connected therefore sends requests, unless the test sets both texts first.
    m_contact = new BCContact(KIND_LISTED_ONLINE, 4242, "Carol");
    m_contact->SetNick("Carol");
    InsertContact(m_contact, 0, 1);
  }
  void TearDown() override {
    // Windows go first, and the pump handles what their end left in the queue, while the sink
    // session, the box handler and the account table they may use are still in place.
    m_contact->m_windows.DestroyAll();
    m_desktop->Pump();
    platform::SetMessageBoxHandler({});
    coretest::CloseSinkSession(m_sink);
    InstallAccountOps(m_account);
    Fixture::TearDown();
  }

  // Opens the window through the launcher, as the program does, and finds it again in the record's
  // own window list. gtest's ASSERT macros can't be used in a function that returns a value, so a
  // failure here gives null and the caller has to check for it.
  BCUserInfoDialog* Open(BCContact* record) {
    EXPECT_EQ(OpenUserInfo(record), 1);
    m_desktop->Pump();
    auto* dialog = dynamic_cast<BCUserInfoDialog*>(record->m_windows.FindByKind(WK_USER_INFO));
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // The command numbers in the order they were sent, counted from the last time m_sink.commands
  // was cleared.
  std::vector<WORD> Sent() const {
    std::vector<WORD> words;
    for (const auto& seen : m_sink.commands) words.push_back(seen.command);
    return words;
  }
  // The buffer starts empty, so a missing control reads as "". Text beyond 299 characters is cut.
  static std::string Text(HWND page, int id) {
    char text[300] = "";
    GetDlgItemText(page, id, text, sizeof text);
    return text;
  }
  // Replaces the control's whole text by program, not by key strokes, so it would also change a
  // read-only field. To check read-only behaviour use m_desktop->Type().
  void Type(HWND page, int id, const char* text) {
    SetDlgItemText(page, id, text);
    m_desktop->Pump();
  }
  // Sends the command straight to the dialog with no control handle, so it arrives even when the
  // button is disabled. Check the enabled state separately.
  void Click(BCUserInfoDialog* dialog, int id) {
    dialog->SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
    m_desktop->Pump();
  }

  BCAccountOps m_account;
  int (*m_runModal)(CWnd*, UINT) = nullptr;
  coretest::SessionSink m_sink;
  BCContact* m_contact = nullptr;
  // Built with the fixture object, thus before SetUp() runs.
  ScopedOps<BCCoreOps, InstallCoreOps> m_connection{Connection()};
};

// A details reply (290): number, city, country, zone, state, age, gender,
// phone, homepage, about, zip; cut after `keep` fields when given.
BCPacket* DetailsReply(int keep = 11) {
  auto* packet = new BCPacket;
  // One writer for each field, in wire order, so the loop can stop after any of them: 4 ends after
  // the zone, and 10 lacks just the zip. The index isn't checked, so keep must lie between 0 and
  // 11.
  const std::vector<std::function<void()>> fields = {
      [packet] { packet->WriteInt(4242); },          [packet] { packet->WriteString("Springfield"); },
      [packet] { packet->WriteShort(49); },          [packet] { packet->WriteByte(2); },
      [packet] { packet->WriteString("BE"); },       [packet] { packet->WriteShort(33); },
      [packet] { packet->WriteByte(1); },            [packet] { packet->WriteString("555-0100"); },
      [packet] { packet->WriteString("http://carol.example/"); },
      [packet] { packet->WriteString("Likes kites"); }, [packet] { packet->WriteInt(12345); },
  };
  for (int i = 0; i < keep; ++i) fields[i]();
  // Back to the start, because the reader goes on from the packet's current position.
  packet->Seek(0);
  return packet;
}

// The basic reply (280) for Carol's number. The nick is the one part that varies, so a test can
// tell from the record whether this very reply was stored.
BCPacket* BasicReply(const char* nick) {
  auto* packet = new BCPacket;
  packet->WriteInt(4242);
  packet->WriteString(nick);
  packet->WriteString("Caro");
  packet->WriteString("Lynn");
  packet->WriteString("carol@example.org");
  packet->WriteByte(1);
  packet->Seek(0);
  return packet;
}

TEST_F(UserInfoDialogTest, OpeningAsksTheServerOnlyForARecordThatLacksDetails) {
  struct Row {
    const char* name;
    // True skips the setter, leaving the text absent, which is not the same as set but empty: the
    // second row has an empty e-mail and must not ask.
    bool emailAbsent;
    bool aboutAbsent;
    int connected;
    bool asks;
  } rows[] = {
      {"no e-mail text, connected", true, false, 1, true},
      {"e-mail empty, about present", false, false, 1, false},
      {"about absent", false, true, 1, true},
      {"off-line", true, true, 0, false},
  };
  for (const Row& row : rows) {
    m_sink.commands.clear();
    g_connected = row.connected;
    auto* user = new BCContact(KIND_LISTED_ONLINE, 5000, "Dan");
    if (!row.emailAbsent) user->SetEmail("");
    if (!row.aboutAbsent) user->SetAbout("hi");
    InsertContact(user, 0, 1);
    BCUserInfoDialog* dialog = Open(user);
    ASSERT_NE(dialog, nullptr) << row.name;
    // Asking means both requests, 1120 and then 1130, even if just one text is absent. The count
    // of awaited replies and the running animation have to agree with that.
    const std::vector<WORD> asked = row.asks ? std::vector<WORD>{1120, 1130} : std::vector<WORD>{};
    EXPECT_EQ(Sent(), asked) << row.name;
    EXPECT_EQ(dialog->m_pendingReplies, row.asks ? 2 : 0) << row.name;
    EXPECT_EQ(platform::ctl::AnimationState(GetDlgItem(dialog->m_hWnd, IDC_INFO_ANIMATION)).playing, row.asks)
        << row.name;
    // The window is gone and the queue is drained before the record leaves the list, so nothing
    // still open refers to it when the next row starts.
    user->m_windows.DestroyAll();
    m_desktop->Pump();
    RemoveContact(user);
  }
}

TEST_F(UserInfoDialogTest, AnotherUsersRecordShowsByTheDisplayRules) {
  m_contact->SetEmail("");  // present but empty
  m_contact->SetAbout("About Carol");
  m_contact->m_zip = -1;
  m_contact->m_age = 0;
  m_contact->m_country = 9999;  // not in the table
  m_contact->m_gender = 7;
  BCUserInfoDialog* dialog = Open(m_contact);
  ASSERT_NE(dialog, nullptr);
  // Both texts were set above, so nothing is asked although the connection is up.
  EXPECT_TRUE(Sent().empty());
  HWND main = dialog->m_mainPage.m_hWnd, address = dialog->m_addressPage.m_hWnd, more = dialog->m_morePage.m_hWnd;
  EXPECT_EQ(Text(main, IDC_INFO_NICK), "Carol");
  EXPECT_EQ(Text(main, IDC_INFO_EMAIL), "Not Entered");
  EXPECT_EQ(Text(main, IDC_INFO_FIRST), "") << "an absent text shows nothing";
  EXPECT_EQ(Text(main, IDC_INFO_NUMBER), "4242");
  EXPECT_EQ(Text(address, IDC_INFO_ZIP), "Not Entered") << "-1 on the first fill";
  EXPECT_EQ(Text(more, IDC_INFO_AGE), "") << "0 on the first fill";
  EXPECT_EQ(Text(address, IDC_INFO_COUNTRY_NAME), "Unknown");
  EXPECT_EQ(Text(more, IDC_INFO_GENDER_NAME), "Not Specified") << "above 2 counts as 0";
  // Looks at the control's own style bit. IsWindowVisible() would also need the parents visible,
  // and would say no for a control on a page that isn't showing.
  auto shown = [](HWND page, int id) { return (GetWindowLong(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; };
  EXPECT_TRUE(shown(address, IDC_INFO_COUNTRY_NAME)) << "the country's name, not the owner's combo";
  EXPECT_FALSE(shown(address, IDC_INFO_COUNTRY));
  // Real key strokes are needed here, since a read-only edit refuses the user's typing but still
  // takes text set by program.
  SetFocus(GetDlgItem(main, IDC_INFO_NICK));
  m_desktop->Type("x");
  m_desktop->Pump();
  EXPECT_EQ(Text(main, IDC_INFO_NICK), "Carol") << "read-only for another user";
  EXPECT_NE(dialog->m_notesPage, nullptr);
  char caption[128] = "";
  GetWindowText(dialog->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "User Info On: Carol");
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog->m_hWnd, IDC_INFO_UNLIST)));
  // A refill: 0 now reads "Not Entered".
  Click(dialog, IDC_INFO_UPDATE);
  // The update awaits two replies. This first one says the server has no details: the city becomes
  // an empty text, the zip -1, and the pages are filled again, which turns the age of 0 from blank
  // into "Not Entered".
  dialog->SendMessage(WM_USER_EXT_INFO_REPLY, RESULT_NO_SUCH_USER, 0);
  m_desktop->Pump();
  EXPECT_EQ(Text(more, IDC_INFO_AGE), "Not Entered");
  EXPECT_STREQ(m_contact->m_city, "");
  EXPECT_EQ(m_contact->m_zip, -1);
  EXPECT_TRUE(g_boxes.empty()) << "no details on the server is no error";
  // The same code on the basic reply is an error with a box. As the second of the two replies it
  // also brings the count to 0 and enables the Update button again.
  dialog->SendMessage(WM_USER_INFO_REPLY, RESULT_NO_SUCH_USER, 0);
  m_desktop->Pump();
  EXPECT_EQ(g_boxes.size(), 1u) << "the basic reply with that code shows its box";
  EXPECT_EQ(dialog->m_pendingReplies, 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog->m_hWnd, IDC_INFO_UPDATE)));
}

// The server's replies 280 and 290 through the routing: stored in the
// record, the pages refilled, listeners told; one cut short stores nothing.
TEST_F(UserInfoDialogTest, TheServersRepliesFillTheRecordAndAReplyCutShortChangesNothing) {
  BCUserInfoDialog* dialog = Open(m_contact);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(Sent(), (std::vector<WORD>{1120, 1130}));
  ASSERT_EQ(g_PendingRequests.GetCount(), 2);
  // With 10 fields everything but the zip can be read, and still the city stays null: a reply has
  // to be read to its end before any of it is stored.
  for (int keep : {10, 4, 1}) {
    dialog->SendMessage(WM_USER_EXT_INFO_REPLY, RESULT_DONE, reinterpret_cast<LPARAM>(DetailsReply(keep)));
    EXPECT_EQ(m_contact->m_city, nullptr) << keep;
    EXPECT_EQ(m_contact->m_zip, 0) << keep;
  }
  // Delivers a reply the way the session does. The id is taken from a pending entry, because that
  // is how the reply finds the request it answers.
  auto route = [&](WORD command, BCPacket* reply, int entry) {
    reply->m_command = command;
    reply->m_requestId = static_cast<WORD>(g_PendingRequests.GetEntry(entry)->m_key);
    OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(reply));
    m_desktop->Pump();
  };
  // The cut replies went straight to the window and left both entries in g_PendingRequests, so the
  // window's count is set back to match the two still awaited.
  dialog->m_pendingReplies = 2;
  // Entry 1, the details, is answered first. An answered entry leaves the list, and taking the
  // later one first keeps index 0 valid for the basic reply; it also shows that the replies may
  // come in either order.
  route(290, DetailsReply(), 1);
  route(280, BasicReply("Caz"), 0);
  EXPECT_STREQ(m_contact->m_nick, "Caz");
  EXPECT_STREQ(m_contact->m_city, "Springfield");
  EXPECT_EQ(m_contact->m_zip, 12345);
  EXPECT_EQ(m_contact->m_age, 33);
  EXPECT_EQ(m_contact->m_timeZone, 2);
  EXPECT_STREQ(m_contact->m_about, "Likes kites");
  EXPECT_EQ(Text(dialog->m_mainPage.m_hWnd, IDC_INFO_NICK), "Caz");
  EXPECT_EQ(Text(dialog->m_morePage.m_hWnd, IDC_INFO_GENDER_NAME), "Female");
  EXPECT_EQ(Text(dialog->m_aboutPage.m_hWnd, IDC_INFO_TEXT), "Likes kites");
  // One notice for each stored reply, and none for the three cut ones.
  EXPECT_EQ(g_notices, (std::vector<std::string>{"full 4242", "full 4242"}));
  EXPECT_EQ(dialog->m_pendingReplies, 0);
  EXPECT_EQ(g_PendingRequests.GetCount(), 0);
}

// Pointing the window at another record drops what was awaited for the
// first: a late reply reaches nobody.
TEST_F(UserInfoDialogTest, RetargetingWhileRepliesAreAwaitedDiscardsThem) {
  BCUserInfoDialog* dialog = Open(m_contact);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(g_PendingRequests.GetCount(), 2);
  // The key has to be read now, since SetContact() empties the list of pending requests.
  const WORD late = static_cast<WORD>(g_PendingRequests.GetEntry(0)->m_key);
  BCContact other(KIND_LISTED_ONLINE, 5151, "Olga");
  other.SetNick("Olga");
  // Olga lacks e-mail and about text too and the connection is up, yet changing the record sends
  // no requests of its own: both counts are 0 afterwards.
  dialog->SetContact(&other);
  EXPECT_EQ(g_PendingRequests.GetCount(), 0);
  EXPECT_EQ(dialog->m_pendingReplies, 0);
  EXPECT_EQ(Text(dialog->m_mainPage.m_hWnd, IDC_INFO_NICK), "Olga");
  // Carries Carol's number and an id that was valid until the change. With its entry gone it must
  // alter neither the old record nor the new one.
  BCPacket* reply = BasicReply("Late");
  reply->m_command = 280;
  reply->m_requestId = late;
  OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(reply));
  m_desktop->Pump();
  EXPECT_STREQ(m_contact->m_nick, "Carol");
  EXPECT_STREQ(other.m_nick, "Olga");
  // The other record lives on this function's stack, so the window is pointed back at the lasting
  // one before that record is destroyed.
  dialog->SetContact(m_contact);
}

// The owner's pages: each bad entry is refused with its box and nothing
// goes out; good ones send only the changed part.
TEST_F(UserInfoDialogTest, TheOwnersEntriesAreCheckedBeforeAnythingIsSent) {
  m_owner->SetNick("Me");
  m_owner->SetEmail("me@example.org");
  m_owner->SetAbout("");
  // Off-line, so opening asks nothing and whatever Sent() holds comes from the Save.
  g_connected = 0;
  struct Row {
    const char* name;
    int page;  // 0 main, 1 address, 2 more
    int control;
    const char* text;
    bool sent;
    const char* box;  // a part of the platform box's text, or null
    int boxId;        // a string-table box, or 0
  } rows[] = {
      {"zip 0", 1, IDC_INFO_ZIP, "0", false, "out of range", 0},
      {"zip 99999", 1, IDC_INFO_ZIP, "99999", true, nullptr, 0},
      {"age 0", 2, IDC_INFO_AGE, "0", true, nullptr, 0},
      {"age with a letter", 2, IDC_INFO_AGE, "3a", false, "not a valid integer", 0},
      {"e-mail ending in @", 0, IDC_INFO_EMAIL, "me@", false, nullptr, IDS_INFO_BAD_EMAIL},
      {"empty e-mail", 0, IDC_INFO_EMAIL, "", true, nullptr, 0},
      {"separator byte in the nick", 0, IDC_INFO_NICK, "A\xFE" "B", false, "escape chars", 0},
  };
  for (const Row& row : rows) {
    BCUserInfoDialog* dialog = Open(m_owner);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Sent().empty()) << row.name;
    ASSERT_EQ(dialog->m_notesPage, nullptr) << "no notes on the owner";
    HWND pages[] = {dialog->m_mainPage.m_hWnd, dialog->m_addressPage.m_hWnd, dialog->m_morePage.m_hWnd};
    Type(pages[row.page], row.control, row.text);
    g_texts.clear();
    g_boxes.clear();
    Click(dialog, IDC_INFO_UPDATE);
    // The main page is saved by 1290, the address and more pages by 1200. Each row changes one
    // field, so one command at most may go out.
    const std::vector<WORD> expected = !row.sent ? std::vector<WORD>{} : row.page == 0 ? std::vector<WORD>{1290}
                                                                                        : std::vector<WORD>{1200};
    EXPECT_EQ(Sent(), expected) << row.name;
    // A refusal shows either a platform box, checked by part of its text, or a string-table box,
    // checked by its id. The other list has to stay empty, so a second box would fail the row.
    if (row.box) {
      ASSERT_EQ(g_texts.size(), 1u) << row.name;
      EXPECT_NE(g_texts[0].find(row.box), std::string::npos) << row.name << ": " << g_texts[0];
    } else {
      EXPECT_TRUE(g_texts.empty()) << row.name;
    }
    const std::vector<int> boxes = row.boxId ? std::vector<int>{row.boxId} : std::vector<int>{};
    EXPECT_EQ(g_boxes, boxes) << row.name;
    EXPECT_STREQ(m_owner->m_nick, "Me") << "nothing committed before the server stored it";
    // Each row needs a new window, because a refused entry would otherwise still stand in the page
    // and spoil the next row's Save.
    m_owner->m_windows.DestroyAll();
    m_desktop->Pump();
    m_sink.commands.clear();
  }
}

TEST_F(UserInfoDialogTest, TheOwnersSaveSendsOnlyTheChangedPartsAndCommitsOnlyOnSuccess) {
  m_owner->SetNick("Me");
  m_owner->SetEmail("me@example.org");
  m_owner->SetAbout("old");
  g_connected = 0;
  BCUserInfoDialog* dialog = Open(m_owner);
  ASSERT_NE(dialog, nullptr);
  char caption[128] = "";
  GetWindowText(dialog->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "ZEL Global Directory - User Info On: Me");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog->m_hWnd, IDC_INFO_UNLIST)));
  // The blanks around the name are deliberate: the record later holds "Myself", so the entry is
  // trimmed on its way there.
  Type(dialog->m_mainPage.m_hWnd, IDC_INFO_NICK, "  Myself ");
  Type(dialog->m_aboutPage.m_hWnd, IDC_INFO_TEXT, "new about");
  Click(dialog, IDC_INFO_UPDATE);
  EXPECT_EQ(Sent(), (std::vector<WORD>{1290, 1200}));
  // While the two replies are awaited the pages and the Unlist button are disabled, so the values
  // can't change between sending and committing.
  EXPECT_EQ(dialog->m_pendingReplies, 2);
  EXPECT_FALSE(IsWindowEnabled(dialog->m_mainPage.m_hWnd));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog->m_hWnd, IDC_INFO_UNLIST)));
  // The details fail: nothing of them committed; the basic part is stored.
  dialog->SendMessage(WM_DETAILS_SAVED, RESULT_NETWORK_ERROR, 0);
  m_desktop->Pump();
  EXPECT_STREQ(m_owner->m_about, "old");
  EXPECT_STREQ(m_owner->m_nick, "Me");
  // The two parts are committed separately: the nick is stored although the details failed just
  // before, and the about text stays "old". The pages are enabled again once this last reply is
  // in.
  dialog->SendMessage(WM_BASIC_INFO_SAVED, RESULT_DONE, 0);
  m_desktop->Pump();
  EXPECT_STREQ(m_owner->m_nick, "Myself");
  EXPECT_STREQ(m_owner->m_about, "old");
  EXPECT_EQ(g_notices, (std::vector<std::string>{"owner 1001"}));
  EXPECT_TRUE(IsWindowEnabled(dialog->m_mainPage.m_hWnd));
  EXPECT_EQ(Text(dialog->m_aboutPage.m_hWnd, IDC_INFO_TEXT), "new about") << "the edit kept for another try";
  EXPECT_EQ(dialog->m_aboutPage.m_changed, 1);
  // A second Save sends only what is still unsaved.
  m_sink.commands.clear();
  Click(dialog, IDC_INFO_UPDATE);
  // The nick now equals the stored one, so 1290 isn't sent again; the about page is still marked
  // as changed, so 1200 is.
  EXPECT_EQ(Sent(), (std::vector<WORD>{1200}));
  dialog->SendMessage(WM_DETAILS_SAVED, RESULT_DONE, 0);
  m_desktop->Pump();
  EXPECT_STREQ(m_owner->m_about, "new about");
}

// A lost update leaves the edited values in the pages, enabled again.
TEST_F(UserInfoDialogTest, ALostOwnerUpdateGivesThePagesBackWithTheirEdits) {
  g_connected = 0;
  BCUserInfoDialog* dialog = Open(m_owner);
  ASSERT_NE(dialog, nullptr);
  Type(dialog->m_morePage.m_hWnd, IDC_INFO_PHONE, "555-0199");
  Click(dialog, IDC_INFO_UPDATE);
  ASSERT_EQ(Sent(), (std::vector<WORD>{1200}));
  // A lost request ends the wait: the count drops from 1 to 0 and one box is shown.
  dialog->SendMessage(WM_REQUEST_FAILED, RESULT_TIMEOUT, 0);
  m_desktop->Pump();
  EXPECT_EQ(dialog->m_pendingReplies, 0);
  EXPECT_EQ(g_boxes.size(), 1u);
  dialog->SendMessage(WM_REQUEST_FAILED, RESULT_TIMEOUT, 0);
  EXPECT_EQ(g_boxes.size(), 1u) << "nothing awaited: ignored";
  for (HWND page : {dialog->m_mainPage.m_hWnd, dialog->m_addressPage.m_hWnd, dialog->m_morePage.m_hWnd,
                    dialog->m_aboutPage.m_hWnd})
    EXPECT_TRUE(IsWindowEnabled(page));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog->m_hWnd, IDC_INFO_UNLIST)));
  EXPECT_EQ(Text(dialog->m_morePage.m_hWnd, IDC_INFO_PHONE), "555-0199");
  // The typed phone number stays in the page but not in the record, so another Save would still
  // see it as a change.
  EXPECT_EQ(m_owner->m_phone, nullptr);
}

TEST_F(UserInfoDialogTest, AtMediumSecurityThePasswordIsAskedEvenWithNothingChanged) {
  g_connected = 0;
  // Levels 20 and 30 ask for the password once, level 10 doesn't. The question comes before the
  // check for changes, as nothing was edited here; afterwards nothing is sent and the animation
  // isn't left running.
  for (BYTE level : {BYTE{10}, BYTE{20}, BYTE{30}}) {
    m_owner->m_securityLevel = level;
    g_passwordsAsked = 0;
    BCUserInfoDialog* dialog = Open(m_owner);
    ASSERT_NE(dialog, nullptr);
    Click(dialog, IDC_INFO_UPDATE);
    EXPECT_EQ(g_passwordsAsked, level >= 20 ? 1 : 0) << int(level);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(platform::ctl::AnimationState(GetDlgItem(dialog->m_hWnd, IDC_INFO_ANIMATION)).playing);
    m_owner->m_windows.DestroyAll();
    m_desktop->Pump();
  }
  // A refused password sends nothing.
  m_owner->m_securityLevel = 20;
  g_passwordAnswer = IDCANCEL;
  BCUserInfoDialog* dialog = Open(m_owner);
  // A real change is needed, or the empty Sent() below would prove nothing: a Save without changes
  // sends nothing anyway.
  Type(dialog->m_mainPage.m_hWnd, IDC_INFO_FIRST, "Ann");
  Click(dialog, IDC_INFO_UPDATE);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(dialog->m_pendingReplies, 0);
}

TEST_F(UserInfoDialogTest, UnlistEmptiesTheOwnersFieldsWhenHeLeavesNothing) {
  m_owner->SetNick("Me");
  m_owner->SetCity("Town");
  g_connected = 0;
  BCUserInfoDialog* dialog = Open(m_owner);
  // Unlist clears the entries in the pages and goes no further. The record keeps its nick until a
  // later Save is stored by the server.
  Click(dialog, IDC_INFO_UNLIST);
  EXPECT_EQ(g_boxes, std::vector<int>{IDS_INFO_UNLIST_TEXT});
  EXPECT_EQ(Text(dialog->m_mainPage.m_hWnd, IDC_INFO_NICK), "");
  EXPECT_EQ(Text(dialog->m_addressPage.m_hWnd, IDC_INFO_CITY), "");
  EXPECT_TRUE(Sent().empty()) << "nothing goes out before Save";
  EXPECT_STREQ(m_owner->m_nick, "Me");
}

TEST_F(UserInfoDialogTest, NotesAreKeptOnATabChangeAndOnDoneButNotOnTheCloseBox) {
  m_contact->SetEmail("c@example.org");
  m_contact->SetAbout("x");
  BCUserInfoDialog* dialog = Open(m_contact);
  ASSERT_NE(dialog->m_notesPage, nullptr);
  Type(dialog->m_notesPage->m_hWnd, IDC_INFO_TEXT, "met at the fair");
  // The close box drops the typed notes, so the record's notes stay null and the text has to be
  // typed again in a new window. Done, further down, stores the notes and closes the window.
  dialog->SendMessage(WM_CLOSE);
  m_desktop->Pump();
  EXPECT_EQ(m_contact->m_notes, nullptr);
  dialog = Open(m_contact);
  Type(dialog->m_notesPage->m_hWnd, IDC_INFO_TEXT, "met at the fair");
  Click(dialog, IDC_INFO_DONE);
  EXPECT_STREQ(m_contact->m_notes, "met at the fair");
  EXPECT_FALSE(m_contact->m_windows.HasKind(WK_USER_INFO));
}

TEST_F(UserInfoDialogTest, TheNotesTabIsThereOnlyForListedPermanentRecords) {
  struct Row {
    int kind;
    int temporary;
    bool notes;
  } rows[] = {{KIND_LISTED_ONLINE, 0, true}, {KIND_FOUND, 0, false}, {KIND_NOT_IN_LIST, 1, false}};
  for (const Row& row : rows) {
    BCContact user(row.kind, 6000, "Eve");
    user.m_temporary = row.temporary;
    user.SetEmail("");
    user.SetAbout("");
    // No window is created: whether there is a notes page is settled in the constructor. Declared
    // after the record, the dialog is also destroyed before it.
    BCUserInfoDialog dialog(0, &user, 0);
    EXPECT_EQ(dialog.m_notesPage != nullptr, row.notes) << row.kind;
  }
}

// Pictures for people: the five pages of a contact's window, at 96 dpi and
// at 192.
class UserInfoPicturesTest : public UserInfoDialogTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // The scale is set before the base SetUp() so that all it creates already uses it. TearDown()
    // goes the other way round and returns to 96 last, for the tests that follow.
    platform::SetDisplayDpi(GetParam());
    UserInfoDialogTest::SetUp();
  }
  void TearDown() override {
    UserInfoDialogTest::TearDown();
    platform::SetDisplayDpi(96);
  }
};

TEST_P(UserInfoPicturesTest, EveryPageOfAContactsWindow) {
  m_contact->SetFirstName("Carol");
  m_contact->SetLastName("Lynn");
  m_contact->SetEmail("carol@example.org");
  m_contact->SetCity("Springfield");
  m_contact->SetState("BE");
  m_contact->m_country = 49;
  m_contact->m_zip = 12345;
  m_contact->m_age = 33;
  m_contact->m_gender = 1;
  m_contact->SetPhone("555-0100");
  m_contact->SetHomepage("http://carol.example/");
  m_contact->SetAbout("Likes kites and long walks.");
  m_contact->SetNotes("Met at the kite festival.");
  BCUserInfoDialog* dialog = Open(m_contact);
  ASSERT_NE(dialog, nullptr);
  // At 192 dpi the window fills most of the screen: from its corner.
  dialog->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const char* names[] = {"main", "address", "more", "about", "notes"};
  for (int tab = 0; tab < 5; ++tab) {
    dialog->m_tabs.SetCurSel(tab);
    // Setting the selection by program sends no TCN_SELCHANGE, so the notice is made by hand;
    // without it the dialog wouldn't learn of the new tab and the five pictures would show the
    // same page.
    NMHDR header{dialog->m_tabs.m_hWnd, IDC_INFO_TABS, TCN_SELCHANGE};
    dialog->SendMessage(WM_NOTIFY, IDC_INFO_TABS, reinterpret_cast<LPARAM>(&header));
    // The scale is part of the name, as in "user-info-main-96", so the two runs don't overwrite
    // each other's pictures.
    Snapshot(dialog->m_hWnd, "user-info-" + std::string(names[tab]) + "-" + std::to_string(GetParam()));
  }
  BCUserInfoDialog* owner = Open(m_owner);
  ASSERT_NE(owner, nullptr);
  owner->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Snapshot(owner->m_hWnd, "user-info-owner-" + std::to_string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Dpi, UserInfoPicturesTest, ::testing::Values(96, 192));

}  // namespace
