// The external-application request window on the headless desktop: the
// combo's entries by kind, what each entry sends, the answer form that sends
// itself unless the contact cannot take it, the peer's answers and the
// owner's own definition started on acceptance, and closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BCLoginFlow.h"
#include "core/BCResults.h"
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCExternalLaunch.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "messaging/BCRequestWindowsInstall.h"
#include "messaging/BCSendExternalAppDialog.h"
#include "net/BCPeerCodes.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/gdi/WinGdi.h"
#include "resources/ids.h"
#include "ui/BCDialog.h"
#include "At192.h"
#include "RequestWindowsFixture.h"
#include "support/ScopedOps.h"

namespace {

using sendtest::kBob;
// Two different paths, so that a recorded plan shows which of a definition's two programs was
// picked. The runner installed in SetUp starts neither.
const char kProgram[] = "/usr/bin/true";
const char kServerProgram[] = "/bin/true";

// Globals because the lambdas installed in SetUp capture nothing. SetUp empties both for each
// test.
std::vector<BCLaunchPlan> g_plans;
int g_errorBox = 0;

// Kind 4 has two fixed entries before its servers: entry 0 gives side 0, entry 1 gives side 1,
// both with the stored server, and entry 2 sends its own text as the server with side 1. Kinds 6
// and 8 take the combo's text and are the ones that carry arguments, 8 even with no entry selected
// (-1).
TEST(ExternalSendChoices, EachKindAndEntrySendsItsSideAndServer) {
  struct Case {
    int kind, entry;
    const char* combo;
    std::string server;
    int side;
    bool args;
  };
  const Case cases[] = {
      {4, 0, "I Am The Client", "stored", 0, false},  {4, 1, "I Am The Server", "stored", 1, false},
      {4, 2, "game.example", "game.example", 1, false}, {6, 0, "board.example", "board.example", 1, true},
      {8, -1, "typed.example", "typed.example", 1, true}, {2, 0, "", "stored", 7, false},
      {1, 0, "", "stored", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.entry));
    // The stored side is 7, which no entry gives by itself, so a 7 coming back for kinds 1 and 2
    // proves that the stored side was passed through.
    BCExternalSendChoice choice = ExternalSendChoice(c.kind, c.entry, c.combo, "stored", 7);
    EXPECT_EQ(choice.server, c.server);
    EXPECT_EQ(choice.side, c.side);
    EXPECT_EQ(choice.withArguments, c.args);
  }
  // The server text is cut, not refused: 150 characters go in and 100 come out.
  EXPECT_EQ(ExternalSendChoice(6, 0, std::string(150, 's'), "", 0).server.size(), 100u) << "at most 100";
  struct Version {
    int kind, version;
    bool takes;
  };
  // Each pair stands on both sides of a limit: kinds 4 and 6 need version 2, kind 8 needs version
  // 3. Kind 2 is taken at version 1 already.
  for (const Version v : {Version{4, 1, false}, Version{4, 2, true}, Version{6, 1, false}, Version{6, 2, true},
                          Version{8, 2, false}, Version{8, 3, true}, Version{2, 1, true}}) {
    SCOPED_TRACE(std::to_string(v.kind) + " v" + std::to_string(v.version));
    EXPECT_EQ(ContactTakesExternalKind(v.kind, v.version), v.takes);
  }
}

// Gives the owner two definitions, Pair at index 0 and Game at index 1, and records launches and
// error boxes instead of performing them. The order of the two Add calls matters, since Open
// chooses by index.
class SendExternal : public sendtest::RequestWindowsFixture {
 protected:
  void SetUp() override {
    RequestWindowsFixture::SetUp();
    m_owner->m_warnings[WARN_EXT] = 0;
    auto* pair = new BCExternalApp(4, "Pair", "-c %i", "-s", nullptr, kProgram, kServerProgram, nullptr, -1);
    pair->m_servers = {"game.example:4000"};
    m_owner->m_externalApps.Add(pair);
    m_owner->m_externalApps.Add(new BCExternalApp(2, "Game", "--peer %i", nullptr, nullptr, kProgram, nullptr, nullptr, -1));
    g_plans.clear();
    g_errorBox = 0;
    // The current table is copied and one entry replaced, so the other dialog operations stay as
    // they were.
    BCUiDialogOps ui = UiDialogOps();
    ui.MessageBoxById = [](int text, int, UINT) {
      g_errorBox = text;
      return static_cast<int>(IDOK);
    };
    InstallUiDialogOps(ui);
    // SetLaunchRunner hands back the runner it replaces, which TearDown puts back. Returning true
    // reports a successful start.
    m_runner = SetLaunchRunner([](const BCLaunchPlan& plan) {
      g_plans.push_back(plan);
      return true;
    });
  }
  void TearDown() override {
    SetLaunchRunner(m_runner);
    RequestWindowsFixture::TearDown();
  }
  // The index is added to 33138, so Open(1) passes 33139 and gets Game. The window is then looked
  // up among the contact's windows by its type; with several open the first in the list is
  // returned, and null if there is none.
  HWND Open(int index) {
    EXPECT_EQ(OpenExternalAppRequest(m_bob, 33138 + index), 1);
    m_desktop.Pump();
    for (int i = 0; i < m_bob->m_windows.GetCount(); ++i)
      if (auto* w = dynamic_cast<BCSendExternalAppDialog*>(m_bob->m_windows.GetEntry(i)->Window())) return w->m_hWnd;
    return nullptr;
  }
  // Null if the handle belongs to another kind of dialog. Answer and the tests dereference the
  // result directly, so they need a live request window.
  BCSendExternalAppDialog* External(HWND window) { return dynamic_cast<BCSendExternalAppDialog*>(Dialog(window)); }
  std::vector<std::string> Entries(HWND window) {
    std::vector<std::string> entries;
    const int n = static_cast<int>(SendDlgItemMessage(window, IDC_EXT_SERVERS, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // CB_GETLBTEXT is given no buffer size, so an entry must fit in 255 characters and its
      // terminator.
      char text[256] = {};
      SendDlgItemMessage(window, IDC_EXT_SERVERS, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      entries.push_back(text);
    }
    return entries;
  }
  void Answer(HWND window, int status, const char* server = "") {
    auto* reply = new BCExternalRequestEvent;
    reply->m_number = kBob;
    reply->m_result = status;
    reply->m_paramText = StrDupOrNull(server);
    // The reply carries the id of the window's current request, so the request must have been sent
    // before this is called.
    reply->m_requestId = External(window)->RequestId();
    PostMessage(window, WM_PEER_REPLY, 0, reinterpret_cast<LPARAM>(reply));
    m_desktop.Pump();
  }
  // The count runs over the whole test, not since the last call. An unchanged number therefore
  // means that no further cancel was sent.
  size_t Cancels() {
    m_desktop.Pump();
    size_t n = 0;
    for (const auto& s : m_peers.seen) n += s.command == PEER_CANCEL;
    return n;
  }
  BCLaunchRunner m_runner = nullptr;
};

TEST_F(SendExternal, KindFourOffersTheSidesThenItsServersAndStartsItsOwnSide) {
  HWND window = Open(0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Entries(window), (std::vector<std::string>{"I Am The Client", "I Am The Server", "game.example:4000"}));
  EXPECT_EQ(ItemText(window, IDC_EXT_NAME), "Pair");
  TypeInto(window, IDC_SEND_TEXT, "shall we play?");
  // Entry 1 is the server's side: it sends side 1, and on acceptance the plan must hold the server
  // program with "-s" and not "-c %i".
  SendDlgItemMessage(window, IDC_EXT_SERVERS, CB_SETCURSEL, 1, 0);
  Snapshot(window, "external-request-window");
  Click(window, IDC_SEND);
  EXPECT_EQ(DirectSends(), 1u);
  EXPECT_EQ(m_peers.seen.back().type, EVT_EXTERNAL_REQUEST);
  EXPECT_EQ(External(window)->Choice().side, 1);
  // The peer's side comes in two steps: first the acknowledgement that the request was delivered,
  // then the answer, where status 0 accepts.
  Ack(window, RESULT_DONE);
  Answer(window, 0);
  ASSERT_EQ(g_plans.size(), 1u);
  EXPECT_EQ(g_plans[0].steps.at(0).program, kServerProgram) << "this side takes the other role";
  EXPECT_EQ(g_plans[0].steps[0].args, std::vector<std::string>{"-s"});
}

// More Options hands the request's arguments to the parameters window,
// every parameter the sender's to choose; what it chose stays with the
// request.
int g_optionsMode = -1;
// One line for each opening of the parameters window, with the first argument's value as it was on
// entry, before OK changes it.
std::vector<std::string> g_optionsSeen;

// Stands in for the parameters window. It writes into the caller's own vector, which it does not
// own, and does so before EndDialog, so the new value is there when the modal call returns.
class ChoosesMonza : public BCDialog {
 public:
  explicit ChoosesMonza(BCPtrVector* args) : BCDialog(nullptr, IDD_TEST_DIALOG, nullptr, nullptr, 0), m_args(args) {}
  void OnOK() override {
    auto* arg = static_cast<BCExternalArg*>(m_args->GetAt(0));
    ReplaceString(&arg->m_value, StrDupOrNull("Monza"));
    EndDialog(IDOK);
  }
  BCPtrVector* m_args;
};

TEST_F(SendExternal, MoreOptionsChoosesTheArguments) {
  // Added after the two from SetUp, so it has index 2, which is what Open(2) below relies on.
  auto* race = new BCExternalApp(6, "Race", "%1", nullptr, "race", nullptr, nullptr, nullptr, 5);
  race->m_params = {{"Track", 0, {"Monaco", "Monza"}}};
  race->m_servers = {"race.example.org"};
  race->m_icon = m_owner->m_externalApps.GetApp(0)->m_icon;  // its handler is there
  m_owner->m_externalApps.Add(race);
  BCAccountOps account;
  account.MakeExternalParamsDialog = [](BCContact*, BCExternalApp* app, int mode, BCPtrVector* args, CWnd*) -> CWnd* {
    g_optionsMode = mode;
    g_optionsSeen.push_back(std::string(app->m_name) + " " + static_cast<BCExternalArg*>(args->GetAt(0))->m_value);
    return new ChoosesMonza(args);
  };
  ScopedOps<BCAccountOps, InstallAccountOps> installed(account);
  HWND window = Open(2);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, IDC_EXT_MORE_OPTIONS)));
  // The second round is the real check: it must be handed Monza, the value the first round left,
  // and not the initial Monaco.
  for (int i = 0; i < 2; ++i) {
    // Registered before the click, because the click runs the modal window. OK is posted rather
    // than sent, so it is handled from the message queue after this callback has returned.
    m_desktop.OnModal(IDD_TEST_DIALOG, [](HWND d) { PostMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    Click(window, IDC_EXT_MORE_OPTIONS);
  }
  EXPECT_EQ(g_optionsMode, 1);
  EXPECT_EQ(g_optionsSeen, (std::vector<std::string>{"Race Monaco", "Race Monza"}));
}

// Status 2 refuses: a message box and no plan. Status 0 accepts and starts Game's own program.
TEST_F(SendExternal, TheAnswersOfThePeer) {
  struct Case {
    const char* name;
    int status;
    const char* server;
    size_t plans;
    const char* box;
  };
  const Case cases[] = {
      {"he does not have it", 2, "", 0, "User doesn't have that program"},
      {"accepted: the owner's program", 0, "", 1, nullptr},
  };
  // A peer behind another address whose connection is direct: this side is
  // the client.
  m_bob->m_connection = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_plans.clear();
    s_boxes.clear();
    HWND window = Open(1);
    TypeInto(window, IDC_SEND_TEXT, "play");
    Click(window, IDC_SEND);
    Ack(window, RESULT_DONE);
    Answer(window, c.status, c.server);
    EXPECT_EQ(g_plans.size(), c.plans);
    if (c.box) {
      ASSERT_FALSE(s_boxes.empty());
      EXPECT_EQ(s_boxes.back().text, c.box);
    } else if (!g_plans.empty()) {
      EXPECT_EQ(g_plans[0].steps.at(0).program, kProgram);
      // "--peer %i" became two arguments, split at the blank, with %i replaced by the address.
      EXPECT_EQ(g_plans[0].steps[0].args, (std::vector<std::string>{"--peer", "127.0.0.1"}));
    }
  }
}

// At version 1 the queued form must stay open unsent and explain itself when Send is pressed.
// Raising the version to 6 lets the next queued form send itself.
TEST_F(SendExternal, AnOlderContactsAnswerFormWaitsAndSendShowsWhy) {
  m_bob->m_protocolVersion = 1;
  BCExternalRequestEvent queued(kBob, "queued", m_owner->m_externalApps.GetApp(0), nullptr, "", 0, 4);
  HWND window = nullptr;
  ASSERT_EQ(OpenQueuedExternalRequest(m_bob, &queued), 1);
  m_desktop.Pump();
  for (int i = 0; i < m_bob->m_windows.GetCount(); ++i)
    if (auto* w = dynamic_cast<BCSendExternalAppDialog*>(m_bob->m_windows.GetEntry(i)->Window())) window = w->m_hWnd;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(DirectSends(), 0u) << "version 1 cannot take kind 4";
  // The window opened minimised: its Send, as the restored window's button.
  SendMessage(window, WM_COMMAND, IDC_SEND, 0);
  m_desktop.Pump();
  EXPECT_EQ(DirectSends(), 0u);
  EXPECT_EQ(g_errorBox, 61417) << "the older version's error box";
  EXPECT_FALSE(External(window)->IsWaiting()) << "still composing";
  m_bob->m_protocolVersion = 6;
  BCExternalRequestEvent again(kBob, "queued", m_owner->m_externalApps.GetApp(0), nullptr, "", 1, 4);
  ASSERT_EQ(OpenQueuedExternalRequest(m_bob, &again), 1);
  m_desktop.Pump();
  // Both forms are open by now and the count covers the test, so 1 also shows that the first form
  // has still sent nothing.
  EXPECT_EQ(DirectSends(), 1u) << "the answer form sends itself";
}

TEST_F(SendExternal, ClosingCancelsTowardsThePeerOnlyWhileWaiting) {
  HWND window = Open(1);
  TypeInto(window, IDC_SEND_TEXT, "play");
  Click(window, IDC_SEND);
  // The answer is prepared before WM_CLOSE, because closing a waiting window asks first. There is
  // no Ack here, so the request is still pending.
  AnswerBox(IDYES);
  PostMessage(window, WM_CLOSE, 0, 0);
  m_desktop.Pump();
  EXPECT_EQ(Cancels(), 1u);
  EXPECT_FALSE(IsWindow(window));
  HWND unsent = Open(1);
  PostMessage(unsent, WM_CLOSE, 0, 0);
  m_desktop.Pump();
  EXPECT_EQ(Cancels(), 1u) << "nothing was waiting";
  EXPECT_FALSE(IsWindow(unsent));
}

class SendExternalAt192 : public At192<SendExternal> {};

TEST_F(SendExternalAt192, TheWindowIsDrawnAtTheResolution) {
  HWND window = Open(0);
  ASSERT_NE(window, nullptr);
  TypeInto(window, IDC_SEND_TEXT, "shall we play?");
  Snapshot(window, "external-request-window-192");
}

}  // namespace
