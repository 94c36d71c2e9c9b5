// The chat request pane in the incoming-event window: a stored outcome
// offers nothing, Accept hosts (or joins an invitation), Add to Session
// sends the session to join, the decline menu's answers, and leaving an
// unanswered request refuses it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/BCIncomingEvents.h"
#include "core/BCPeerSide.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "messaging/BCChatRequestPane.h"
#include "messaging/BCRequestPaneMenus.h"
#include "messaging/BCSendChatDialog.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnections.h"
#include "platform/afx/AfxWnd.h"
#include "platform/menu/WinMenus.h"
#include "data/BCUtil.h"
#include "resources/ids.h"
#include "At192.h"
#include "IncomingFixture.h"
#include "ReplySink.h"
#include "FakeChatRegistry.h"
#include "support/ScopedOps.h"

namespace {

using incomingtest::IncomingFixture;

// The number the requester goes by in each test: SetUp lists Bob under it and Request puts it into
// the event.
constexpr DWORD kBob = 2002;
using requesttest::kRoomPort;

// What the fake HostChatSession returns. The lambda captures nothing and reads it from here, so a
// test can change it after SetUp has installed the fake. A positive value ends in an accepted
// reply, zero or a negative one in a refusal.
int g_hostAnswer = 0x9C40;

// A test opens a request with Request, clicks in the returned pane and reads from Replies what
// reached the sink window. Nothing goes over a network: g_PeerConnections reports to m_sink and
// hosting is faked.
class ChatPane : public IncomingFixture {
 protected:
  void SetUp() override {
    IncomingFixture::SetUp();
    g_PeerConnections = new BCPeerConnections;
    g_PeerConnections->SetWindow(m_sink.m_hWnd);
    BCPeerOps peer = requesttest::FakeChatRegistry();
    // The settings are handed over for good, so the fake must delete them even though it hosts
    // nothing.
    peer.HostChatSession = [](HWND, BCConnectionSettings* settings, int, const char*) {
      delete settings;
      return g_hostAnswer;
    };
    m_peer = std::make_unique<ScopedOps<BCPeerOps, InstallPeerOps>>(peer);
    g_hostAnswer = 0x9C40;
    m_bob = User(kBob, KIND_LISTED_ONLINE, "Bob");
  }
  // The base goes down first, so whatever it still does on the way out finds the fake operations
  // and g_PeerConnections in place. The pointer is cleared so that later tests don't see a deleted
  // object.
  void TearDown() override {
    IncomingFixture::TearDown();
    m_peer.reset();
    delete g_PeerConnections;
    g_PeerConnections = nullptr;
  }
  // A chat request of Bob's, queued and opened.
  HWND Request(const char* subject, int state = REQUEST_UNANSWERED) {
    auto* event = new BCChatRequestEvent(kBob, subject);
    event->m_requestId = -7;
    event->m_result = state;
    // Each request is one second later than the one before, so requests queued in one test never
    // share a time.
    event->m_time.SetSeconds(m_nextTime++);
    QueueIncomingEvent(m_bob, event);
    m_desktop.Pump();
    m_window = Open(m_bob);
    // The handle is kept apart because m_window is not cleared when the window goes. Closing works
    // through the handle.
    m_windowHandle = m_window ? m_window->m_hWnd : nullptr;
    return m_window ? Pane(m_window) : nullptr;
  }
  // Pumps first, as replies may still be waiting in the message queue. The result is a copy of
  // everything since the last clear, so a test that loops must empty m_sink.sent before each pass.
  std::vector<requesttest::Sent> Replies() {
    m_desktop.Pump();
    return m_sink.sent;
  }
  requesttest::ReplySink m_sink;
  std::unique_ptr<ScopedOps<BCPeerOps, InstallPeerOps>> m_peer;
  BCContact* m_bob = nullptr;
  BCIncomingEventDialog* m_window = nullptr;
  HWND m_windowHandle = nullptr;
};

TEST_F(ChatPane, AcceptHostsANewChatAndTellsThePort) {
  HWND pane = Request("let's talk");
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(Text(pane, IDC_CHAT_PANE_SUBJECT), "let's talk");
  EXPECT_EQ(Text(pane, IDC_CHAT_PANE_LABEL), "Chat Reason:");
  EXPECT_TRUE(Enabled(pane, IDC_CHAT_PANE_ACCEPT));
  EXPECT_TRUE(Enabled(pane, IDC_CHAT_PANE_ADD)) << "a session Bob could join";
  Snapshot(m_window->m_hWnd, "chat-request-pane");
  Click(pane, IDC_CHAT_PANE_ACCEPT);
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, PEER_STATUS_ACCEPTED);
  // Only a non-zero port is asked for; the test does not tie it to the fake's 0x9C40.
  EXPECT_NE(replies[0].port, 0);
}

TEST_F(ChatPane, HostAndJoinResults) {
  struct Case {
    int host;
    DWORD status;
    int state;
  };
  // Hosting that answers -2 or 0 sends a refusal and stores 1 in the event. With 0x9C40 the reply
  // is an acceptance and 0 is stored.
  for (const Case c : {Case{-2, PEER_STATUS_REFUSED, 1}, Case{0, PEER_STATUS_REFUSED, 1},
                       Case{0x9C40, PEER_STATUS_ACCEPTED, 0}}) {
    SCOPED_TRACE(c.host);
    m_sink.sent.clear();
    g_hostAnswer = c.host;
    // The box of a failed hosting opens inside the Accept click, so its answer has to be ready
    // beforehand.
    if (c.host <= 0) AnswerBox(IDOK);
    HWND pane = Request("again");
    ASSERT_NE(pane, nullptr);
    // Fetched before the click and read before Close, while the window still shows the request.
    BCEventRecord* event = m_window->GetPane() ? m_window->GetPane()->GetEvent() : nullptr;
    Click(pane, IDC_CHAT_PANE_ACCEPT);
    auto replies = Replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, c.status);
    if (event) {
      EXPECT_EQ(event->m_result, c.state);
    }
    Close(m_windowHandle);
  }
}

TEST_F(ChatPane, AddToSessionTellsTheRequesterWhichSessionToJoin) {
  HWND pane = Request("join?");
  // The menu runs inside the click, so the choice is set up first. The reply then carries the name
  // and port of the chosen session, not the port of a newly hosted one.
  m_desktop.AnswerMenu(kFirstJoinSessionCommand);
  Click(pane, IDC_CHAT_PANE_ADD);
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, PEER_STATUS_ACCEPTED);
  EXPECT_EQ(replies[0].session, "Room A");
  EXPECT_EQ(replies[0].port, kRoomPort);
}

TEST_F(ChatPane, TheDeclineMenuAnswersWithItsReason) {
  ReplaceString(&m_owner->m_replyInUse[0], StrDupOrNull("out for lunch"));
  struct Case {
    UINT command;
    DWORD status;
    const char* text;
  };
  // The first three differ only in their text. Away has a status of its own and takes its text
  // from the owner's reply set above.
  const Case cases[] = {
      {kDeclineNoReason, PEER_STATUS_REFUSED, ""},
      {kDeclineBusyNow, PEER_STATUS_REFUSED, "I am busy right now and cannot respond."},
      {kDeclineLater, PEER_STATUS_REFUSED, "I am busy right now, I will get back to you later."},
      {kDeclineAway, PEER_STATUS_AWAY, "out for lunch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    m_sink.sent.clear();
    HWND pane = Request("chat?");
    ASSERT_NE(pane, nullptr);
    m_desktop.AnswerMenu(c.command);
    Click(pane, IDC_CHAT_PANE_DECLINE);
    // Looking at the menu once is enough. It holds five commands, of which the table tries four.
    if (c.command == kDeclineNoReason) {
      const platform::MenuSnapshot& menu = m_desktop.LastMenu();
      ASSERT_EQ(menu.items.size(), 5u) << "the five decline commands";
    }
    auto replies = Replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, c.status);
    EXPECT_EQ(replies[0].text, c.text);
    // The window is still open here: the answer itself disables Accept, so a second reply cannot
    // be sent from it.
    EXPECT_FALSE(Enabled(pane, IDC_CHAT_PANE_ACCEPT)) << "answered once";
    Close(m_windowHandle);
  }
}

TEST_F(ChatPane, AStoredOutcomeOffersNothing) {
  // Zero is the state an accepted request is left with, so the pane opens on a finished request.
  HWND pane = Request("old", 0);
  ASSERT_NE(pane, nullptr);
  EXPECT_FALSE(Enabled(pane, IDC_CHAT_PANE_ACCEPT));
  EXPECT_FALSE(Enabled(pane, IDC_CHAT_PANE_DECLINE));
  Close(m_windowHandle);
  EXPECT_TRUE(Replies().empty()) << "an answered request is not answered again";
}

TEST_F(ChatPane, ClosingTheWindowOnAnUnansweredRequestRefusesIt) {
  Request("new");
  ASSERT_NE(m_window, nullptr);
  // The owner closes the window with its close box.
  PostMessage(m_windowHandle, WM_CLOSE, 0, 0);
  m_desktop.Pump();
  auto replies = Replies();
  // Exactly one refusal, where the stored outcome in the test above sends none on closing.
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, PEER_STATUS_REFUSED);
}

class ChatPaneAt192 : public At192<ChatPane> {};

TEST_F(ChatPaneAt192, ThePaneIsDrawnAtTheResolution) {
  HWND pane = Request("let's talk");
  ASSERT_NE(pane, nullptr);
  Snapshot(m_windowHandle, "chat-request-pane-192");
}

}  // namespace
