// The external-application request pane in the incoming-event window: the
// request's text by kind, only the owner's own definition offered and
// started after his confirmation, a request that matches none offering
// nothing to start, and the answers the requester gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BCIncomingEvents.h"
#include "core/BCPeerSide.h"
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCExternalApp.h"
#include "data/BCExternalLaunch.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "messaging/BCExternalRequestPane.h"
#include "net/BCPeerConnections.h"
#include "resources/ids.h"
#include "ui/BCDialog.h"
#include "At192.h"
#include "IncomingFixture.h"
#include "ReplySink.h"
#include "support/ScopedOps.h"

namespace {

using incomingtest::IncomingFixture;

constexpr DWORD kBob = 2002;
const char kProgram[] = "/usr/bin/true";

std::vector<BCLaunchPlan> g_plans;
int g_confirmations = 0;
int g_confirmAnswer = 1;

TEST(ExternalPaneTexts, ByKindServerAndSide) {
  struct Case {
    int kind;
    const char* server;
    int side;
    std::string shown;
  };
  // Kind 4 names the server if there is one and otherwise tells the side, 1 for client and 0 for
  // server. Kinds 6 and 8 keep the server line, even with an empty name, and kind 2 shows the
  // request's text alone.
  const Case cases[] = {
      {4, "game.example", 0, "Server: game.example\r\nplay?"}, {4, "", 1, "You Are Client\r\nplay?"},
      {4, "", 0, "You Are Server\r\nplay?"},                   {6, "board.example", 1, "Server: board.example\r\nplay?"},
      {8, "", 1, "Server: \r\nplay?"},                          {2, "ignored", 1, "play?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ExternalPaneText(c.kind, c.server, c.side, "play?"), c.shown);
  }
}

// Puts one contact, Bob, and one definition of the owner's in place, with confirming, launching
// and the reply window replaced, so a test can follow a request from the queue to the answer
// without a process being started.
class ExternalPane : public IncomingFixture {
 protected:
  void SetUp() override {
    IncomingFixture::SetUp();
    g_PeerConnections = new BCPeerConnections;
    // Answers to the requester go to the sink's window, where Replies picks them up.
    g_PeerConnections->SetWindow(m_sink.m_hWnd);
    // Starts from the table already installed and replaces only the confirmation, so the other
    // operations stay as they were.
    BCMessagingOps ops = MessagingOps();
    ops.ConfirmExternalApp = [](const BCExternalApp*, const BCContact*) {
      ++g_confirmations;
      return g_confirmAnswer;
    };
    InstallMessagingOps(ops);
    g_plans.clear();
    g_confirmations = 0;
    g_confirmAnswer = 1;
    // Returns the runner in use until now, which TearDown puts back. Answering true reports a
    // successful start.
    m_runner = SetLaunchRunner([](const BCLaunchPlan& plan) {
      g_plans.push_back(plan);
      return true;
    });
    m_bob = User(kBob, KIND_LISTED_ONLINE, "Bob");
    m_bob->m_ip = m_bob->m_realIp = 0x0100007F;
    m_owner->m_connection = 2;
    m_game = new BCExternalApp(2, "Game", "--peer %i", nullptr, nullptr, kProgram, nullptr, nullptr, -1);
    m_owner->m_externalApps.Add(m_game);
  }
  void TearDown() override {
    SetLaunchRunner(m_runner);
    IncomingFixture::TearDown();
    // Deleted only after the base TearDown, so that a pane closed there unanswered can still reach
    // the connections to refuse.
    delete g_PeerConnections;
    g_PeerConnections = nullptr;
  }
  // Queues a request from Bob, opens the incoming-event window and returns its pane, or null
  // without a window. The default command line is one that must never turn up in a plan. The event
  // is handed to the queue and not deleted here.
  HWND Request(int kind, const char* path, const char* server = "", const char* commandLine = "rm -rf ~") {
    auto* event = new BCExternalRequestEvent;
    event->m_number = kBob;
    ReplaceString(&event->m_text, StrDupOrNull("play?"));
    event->m_externalKind = kind;
    event->m_appName = StrDupOrNull("Game");
    event->m_path = StrDupOrNull(path);
    event->m_serverPath = StrDupOrNull(path);
    event->m_commandLine = StrDupOrNull(commandLine);
    event->m_paramText = StrDupOrNull(server);
    event->m_storedValue = 1;
    event->m_requestId = -5;
    event->m_time.SetSeconds(m_nextTime++);
    QueueIncomingEvent(m_bob, event);
    m_desktop.Pump();
    BCIncomingEventDialog* window = Open(m_bob);
    m_windowHandle = window ? window->m_hWnd : nullptr;
    // Null as well when the window shows a pane of another type, so m_pane is set only for an
    // external request.
    m_pane = window ? dynamic_cast<BCExternalRequestPane*>(window->GetPane()) : nullptr;
    return window ? Pane(window) : nullptr;
  }
  std::vector<requesttest::Sent> Replies() {
    m_desktop.Pump();
    return m_sink.sent;
  }
  requesttest::ReplySink m_sink;
  BCLaunchRunner m_runner = nullptr;
  BCContact* m_bob = nullptr;
  BCExternalApp* m_game = nullptr;
  BCExternalRequestPane* m_pane = nullptr;
  HWND m_windowHandle = nullptr;
};

// Edit opens the definition's settings on a copy of the owner's own for the
// sender; what they leave on OK is what the pane offers to start.
const char kOtherProgram[] = "/usr/bin/false";
BCContact* g_editedFor = nullptr;

class ChangesProgram : public BCDialog {
 public:
  explicit ChangesProgram(BCExternalApp* app) : BCDialog(nullptr, IDD_TEST_DIALOG, nullptr, nullptr, 0), m_app(app) {}
  // Changes the definition the dialog was given before ending with IDOK. The icons are loaded
  // after the new path is set, as they belong to the program.
  void OnOK() override {
    m_app->SetPath(kOtherProgram, 0);
    ReplaceString(&m_app->m_name, StrDupOrNull("My Game"));
    m_app->LoadIcons();
    EndDialog(IDOK);
  }
  BCExternalApp* m_app;
};

TEST_F(ExternalPane, EditChangesTheProgramThePaneOffers) {
  BCAccountOps account;
  account.MakeExternalAppDialog = [](BCContact* user, BCExternalApp* app, CWnd*) -> CWnd* {
    g_editedFor = user;
    return new ChangesProgram(app);
  };
  ScopedOps<BCAccountOps, InstallAccountOps> installed(account);
  HWND pane = Request(2, "C:\\Games\\true.exe");
  ASSERT_NE(pane, nullptr);
  // Registered before the click, because the edit dialog runs modally inside it. The handler posts
  // the OK, which the dialog's own loop then handles.
  m_desktop.OnModal(IDD_TEST_DIALOG, [](HWND d) { PostMessage(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
  Click(pane, IDC_EXT_PANE_EDIT);
  EXPECT_EQ(g_editedFor, m_bob);
  EXPECT_EQ(Text(pane, IDC_EXT_PANE_PATH), kOtherProgram);
  EXPECT_EQ(Text(pane, IDC_EXT_PANE_NAME), "My Game");
  EXPECT_STREQ(m_game->m_path, kProgram) << "the owner's own stays until he accepts";
  // This closes the dialog without going through OnOK, so the second edit leaves the path of the
  // first one in the pane.
  m_desktop.OnModal(IDD_TEST_DIALOG, [](HWND d) { PostMessage(d, WM_CLOSE_DIALOG, 0, 0); });
  Click(pane, IDC_EXT_PANE_EDIT);
  EXPECT_EQ(Text(pane, IDC_EXT_PANE_PATH), kOtherProgram) << "a cancelled edit changes nothing";
}

TEST_F(ExternalPane, TheOwnersDefinitionStartsOnlyAfterHisConfirmation) {
  // Neither folder nor extension agrees with /usr/bin/true; the file name "true" is what the two
  // paths share, and that is enough for a match.
  HWND pane = Request(2, "C:\\Games\\true.exe");
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(Text(pane, IDC_EXT_PANE_PATH), kProgram) << "the owner's own program";
  EXPECT_TRUE(Enabled(pane, IDC_EXT_PANE_ACCEPT));
  Snapshot(m_windowHandle, "external-request-pane");
  Click(pane, IDC_EXT_PANE_ACCEPT);
  EXPECT_EQ(g_confirmations, 1);
  ASSERT_EQ(g_plans.size(), 1u);
  // at() throws if the plan has no step, which fails the test; the plain index on the next line
  // relies on that.
  EXPECT_EQ(g_plans[0].steps.at(0).program, kProgram);
  EXPECT_EQ(g_plans[0].steps[0].args, (std::vector<std::string>{"--peer", "127.0.0.1"})) << "not the peer's line";
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, PEER_STATUS_ACCEPTED);
  EXPECT_TRUE(m_game->IsConfirmed()) << "the yes is kept";
  EXPECT_EQ(m_owner->m_externalApps.GetCount(), 1) << "no definition from the request";
}

TEST_F(ExternalPane, ANoStartsNothingAndTheRequestWaits) {
  g_confirmAnswer = 0;
  HWND pane = Request(2, "C:\\Games\\true.exe");
  Click(pane, IDC_EXT_PANE_ACCEPT);
  EXPECT_TRUE(g_plans.empty());
  // No answer goes out at all, not even a refusal, so the requester keeps waiting and the owner
  // can still decide.
  EXPECT_TRUE(Replies().empty());
  EXPECT_TRUE(Enabled(pane, IDC_EXT_PANE_ACCEPT)) << "still unanswered";
}

TEST_F(ExternalPane, ARequestMatchingNoneOffersNothingToStart) {
  // Kind and application name are those of the matching requests; only the path differs, so a name
  // alone must not bring up the owner's definition.
  HWND pane = Request(2, "/bin/sh");
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(m_pane->Definition(), nullptr);
  EXPECT_EQ(Text(pane, IDC_EXT_PANE_PATH), "") << "the peer's path is never offered";
  EXPECT_FALSE(Enabled(pane, IDC_EXT_PANE_ACCEPT));
  // A click on the disabled button must have no effect, so the reply counted below can only come
  // from the button for a missing program.
  Click(pane, IDC_EXT_PANE_ACCEPT);
  EXPECT_TRUE(g_plans.empty());
  Click(pane, IDC_EXT_PANE_MISSING);
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, 2u) << "I don't have it";
  EXPECT_EQ(m_owner->m_externalApps.GetCount(), 1);
}

TEST_F(ExternalPane, AKindFourRequestNamingAServerStartsThroughIt) {
  m_owner->m_externalApps.Add(
      new BCExternalApp(4, "Pair", "-c %i", "-s %i", nullptr, kProgram, "/bin/true", nullptr, -1));
  HWND pane = Request(4, "c:\\x\\true.exe", "game.example:4000");
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(Text(pane, IDC_EXT_PANE_TEXT), "Server: game.example:4000\r\nplay?");
  Click(pane, IDC_EXT_PANE_ACCEPT);
  ASSERT_EQ(g_plans.size(), 1u);
  // %i stands for the server named in the request, port included, and not for Bob's address as in
  // the kind 2 case.
  EXPECT_EQ(g_plans[0].steps.at(0).args, (std::vector<std::string>{"-c", "game.example:4000"}));
}

TEST_F(ExternalPane, LeavingItUnansweredRefusesIt) {
  Request(2, "C:\\Games\\true.exe");
  // Closed without an answer having been chosen, which must count as a refusal and not leave the
  // requester waiting.
  PostMessage(m_windowHandle, WM_CLOSE, 0, 0);
  m_desktop.Pump();
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, PEER_STATUS_REFUSED);
  EXPECT_TRUE(g_plans.empty());
}

class ExternalPaneAt192 : public At192<ExternalPane> {};

TEST_F(ExternalPaneAt192, ThePaneIsDrawnAtTheResolution) {
  ASSERT_NE(Request(2, "C:\\Games\\true.exe"), nullptr);
  Snapshot(m_windowHandle, "external-request-pane-192");
}

}  // namespace
