// The chat request window on the headless desktop: a new chat, the queued
// request and the invitation that send themselves, the join menu with the
// sessions the chat registry offers, and the peer's acceptance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BCLoginFlow.h"
#include "core/BCResults.h"
#include "core/seams/BCLaunch.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "messaging/BCRequestWindowsInstall.h"
#include "messaging/BCSendChatDialog.h"
#include "net/BCPeerCodes.h"
#include "platform/gdi/WinGdi.h"
#include "platform/menu/WinMenus.h"
#include "resources/ids.h"
#include "At192.h"
#include "RequestWindowsFixture.h"
#include "FakeChatRegistry.h"
#include "support/ScopedOps.h"

namespace {

using sendtest::kBob;
using requesttest::kRoomPort;

// Counts the calls of the fake join. It is a global because the hook captures nothing; SetUp
// resets it together with the answer.
int g_joined = 0;
// What the fake join returns: 1 for a chat that opened, -1 or -2 for the two failures
// AJoinThatCannotOpenSaysWhy tries.
int g_joinAnswer = 1;

class SendChat : public sendtest::RequestWindowsFixture {
 protected:
  void SetUp() override {
    RequestWindowsFixture::SetUp();
    // Takes over the fake registry with its sessions and replaces only the join.
    BCPeerOps peer = requesttest::FakeChatRegistry();
    peer.JoinChatSession = [](HWND, BCConnectionSettings* settings, BCPeerAddress*, int, const char*) {
      // The settings belong to the join once it is called, so the fake has to delete them or they
      // would leak.
      delete settings;
      ++g_joined;
      return g_joinAnswer;
    };
    m_peerOps = std::make_unique<ScopedOps<BCPeerOps, InstallPeerOps>>(peer);
    g_joined = 0;
    g_joinAnswer = 1;
  }
  void TearDown() override {
    // The base class goes first, so whatever it still closes meets the fake peer operations and
    // not the ones that stood before.
    RequestWindowsFixture::TearDown();
    m_peerOps.reset();
  }
  BCSendChatDialog* Chat(HWND window) { return dynamic_cast<BCSendChatDialog*>(Dialog(window)); }
  // Without a subject the window waits for the user. With one it stands for a queued request,
  // which is sent while the messages are pumped here.
  HWND Open(const char* subject = nullptr) {
    EXPECT_EQ(OpenChatRequestSend(m_bob, subject), 1);
    m_desktop.Pump();
    return Window(m_bob, WK_CHAT_REQUEST);
  }
  // The peer's acceptance, with the port of the session he opened.
  void Accept(HWND window, int port) {
    // The pointer travels in the LPARAM of a posted message, and from then on the reply is the
    // window's concern and no longer the test's.
    auto* reply = new BCChatRequestEvent(kBob, "");
    reply->m_result = 0;
    reply->m_port = port;
    // The reply carries the number of the window's own request, which ties the answer to what was
    // asked.
    reply->m_requestId = Chat(window)->RequestId();
    PostMessage(window, WM_PEER_REPLY, 0, reinterpret_cast<LPARAM>(reply));
    m_desktop.Pump();
  }
  // Held by pointer so that the fakes can be installed in SetUp and removed at a chosen point in
  // TearDown, rather than with the fixture's construction and destruction.
  std::unique_ptr<ScopedOps<BCPeerOps, InstallPeerOps>> m_peerOps;
};

TEST_F(SendChat, ANewChatIsAskedForAndWaitsForTheAnswer) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ItemText(window, IDC_SEND_STATUS), "Ready");
  EXPECT_TRUE(Enabled(window, IDC_CHAT_JOIN)) << "Bob could join a session";
  TypeInto(window, IDC_SEND_TEXT, "  let's talk");
  Snapshot(window, "chat-request-window");
  Click(window, IDC_SEND);
  EXPECT_EQ(DirectSends(), 1u);
  ASSERT_FALSE(m_peers.seen.empty());
  EXPECT_EQ(m_peers.seen.back().type, EVT_CHAT_REQUEST);
  // Port 0 marks a new chat; an invitation carries the port of the session it invites to.
  EXPECT_EQ(Chat(window)->SessionPort(), 0) << "a new chat";
  EXPECT_EQ(ItemText(window, IDC_SEND_STATUS), "Connecting...");
  EXPECT_FALSE(Enabled(window, IDC_CHAT_JOIN));
  // The acknowledgement says only that the request arrived. The window goes on waiting for the
  // peer's own answer, which Accept supplies.
  Ack(window, RESULT_DONE);
  EXPECT_EQ(ItemText(window, IDC_SEND_STATUS), "Waiting for the reply...");
  // The peer hosts and gives his port: this side joins it.
  Accept(window, 0x9C40);
  EXPECT_EQ(g_joined, 1);
  EXPECT_FALSE(IsWindow(window)) << "done once the chat is joined";
}

TEST_F(SendChat, AJoinThatCannotOpenSaysWhy) {
  struct Case {
    int answer;
    const char* text;
  };
  for (const Case c : {Case{-2, "No free local port could be opened for the connection."},
                       Case{-1, "The chat window could not be opened."}}) {
    SCOPED_TRACE(c.answer);
    g_joinAnswer = c.answer;
    // Cleared for each case, so the last box seen below cannot be one from the case before.
    s_boxes.clear();
    HWND window = Open();
    TypeInto(window, IDC_SEND_TEXT, "hi");
    Click(window, IDC_SEND);
    Ack(window, RESULT_DONE);
    Accept(window, 0x9C40);
    ASSERT_FALSE(s_boxes.empty());
    EXPECT_EQ(s_boxes.back().text, c.text);
  }
}

TEST_F(SendChat, AQueuedRequestSendsItselfAtOnce) {
  HWND window = Open("queued subject");
  ASSERT_NE(window, nullptr);
  // Nothing was clicked: opening the window with a subject was enough. The join button is off
  // because the request is already under way.
  EXPECT_EQ(DirectSends(), 1u);
  EXPECT_FALSE(Enabled(window, IDC_CHAT_JOIN));
  EXPECT_EQ(ItemText(window, IDC_SEND_TEXT), "queued subject");
}

TEST_F(SendChat, TheJoinMenuInvitesIntoTheChosenSession) {
  HWND window = Open();
  TypeInto(window, IDC_SEND_TEXT, "join us");
  // The answer is set before the click, as the menu opens and is answered inside it.
  m_desktop.AnswerMenu(kFirstJoinSessionCommand);
  Click(window, IDC_CHAT_JOIN);
  const platform::MenuSnapshot& menu = m_desktop.LastMenu();
  ASSERT_EQ(menu.items.size(), 1u);
  EXPECT_EQ(menu.items[0].id, kFirstJoinSessionCommand);
  // The choice turns the request into an invitation: the window takes over the port and name of
  // the session and sends at once, without a click on Send.
  EXPECT_EQ(Chat(window)->SessionPort(), kRoomPort);
  EXPECT_EQ(Chat(window)->ChatName(), "Room A");
  EXPECT_EQ(DirectSends(), 1u);
  // An invitation's acceptance opens nothing here: the peer joins the room.
  Ack(window, RESULT_DONE);
  Accept(window, 0);
  EXPECT_EQ(g_joined, 0);
}

TEST_F(SendChat, AContactGoneOffLineFailsTheInvitationAtOnce) {
  HWND window = Open();
  TypeInto(window, IDC_SEND_TEXT, "join us");
  // Changed after the window has opened for a contact on line, so it is the sending that has to
  // notice.
  m_bob->SetListKind(KIND_LISTED_OFFLINE);
  m_desktop.AnswerMenu(kFirstJoinSessionCommand);
  // In a request window the third button of the failure choice is Cancel.
  AnswerChoice(3);
  Click(window, IDC_CHAT_JOIN);
  m_desktop.Pump();
  EXPECT_EQ(DirectSends(), 0u);
  ASSERT_FALSE(m_choices.empty());
  EXPECT_EQ(m_choices.back().text, "The recipient is offline.");
}

TEST_F(SendChat, AnInvitationFromTheLauncherSendsItself) {
  // This launcher takes the session's port and the contact's number. The send follows from
  // pumping, with no text typed and no button pressed.
  ASSERT_EQ(OpenChatInviteSend(kRoomPort, kBob), 1);
  m_desktop.Pump();
  HWND window = Window(m_bob, WK_CHAT_REQUEST);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Chat(window)->SessionPort(), kRoomPort);
  EXPECT_EQ(DirectSends(), 1u);
}

// At 192 dpi the window is drawn twice as large, its texts whole.
class SendChatAt192 : public At192<SendChat> {};

TEST_F(SendChatAt192, TheWindowIsDrawnAtTheResolution) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  TypeInto(window, IDC_SEND_TEXT, "let's talk");
  RECT r{};
  GetWindowRect(window, &r);
  // Only a lower bound for the width; the picture taken next holds the layout itself.
  EXPECT_GT(r.right - r.left, 600) << "twice the width at 96 dpi";
  Snapshot(window, "chat-request-window-192");
}

}  // namespace
