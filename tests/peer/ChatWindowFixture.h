/*
 * Drives a chat window and its raw peers from the test's own thread: each wait alternates between
 * pumping the desktop and looking at a socket without blocking, so neither end can stall the
 * other. Host opens the listening session, then AwaitAccept, AwaitFrame and AwaitBytes work a
 * peer's end of the link. The socket library is loaded before any of this and released only after
 * the sessions have been closed and the registry waited on.
 */
#pragma once
// A chat window on the headless desktop against raw peers on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "ChatPeers.h"
#include "data/BCConnectionSettings.h"
#include "net/BCSocketApi.h"
#include "peer/BCChatRegistry.h"
#include "peer/BCChatSession.h"
#include "peer/BCChatWindow.h"
#include "platform/display/HeadlessDesktop.h"
#include "support/TempHome.h"

namespace chattest {

constexpr DWORD kOwnUin = 5000;

inline BCConnectionSettings* OwnSettings(DWORD uin = kOwnUin, const char* name = "Own") {
  auto* s = new BCConnectionSettings;
  s->m_address.m_number = uin;
  s->m_address.m_ip = s->m_address.m_realIp = kLoopback;
  s->m_address.m_connection = 4;
  s->m_address.m_protocolVersion = 6;
  s->m_address.m_displayName = strdup(name);
  s->m_firewallTimeout = -1;
  s->m_firstFirewallPort = -1;
  s->m_lastFirewallPort = -1;
  return s;
}

class ChatWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(LoadSocketLibrary("WSock32.dll"), 1); }
  void TearDown() override {
    CloseAllChatSessions();
    Await([] { return ChatSessions().empty(); });
    FreeSocketLibrary();
  }

  // Serves the window's messages until done() holds (a guard fails a wait
  // for what never comes).
  void Await(const std::function<bool()>& done, const char* what = "what the test waited for") {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // A true result ends the wait at once and done() is not called again, so a condition may take
    // something, as AwaitAccept does with its socket.
    while (!done()) {
      m_desktop.Pump();
      if (done()) return;
      if (std::chrono::steady_clock::now() > until) {
        ADD_FAILURE() << what << " did not happen";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  Bytes AwaitFrame(PeerEnd& end) {
    Await([&] { return end.Fill() && end.HasFrame(); }, "a frame");
    // After a timeout the failure is already recorded and the test goes on with an empty frame.
    return end.HasFrame() ? end.TakeFrame() : Bytes{};
  }

  Bytes AwaitBytes(PeerEnd& end, size_t n) {
    Await([&] { return end.Fill() && end.Got().size() >= n; }, "the stream's bytes");
    // Returns everything received so far, which can be more than n bytes.
    return end.TakeAll();
  }

  peertest::RawSocket AwaitAccept(peertest::RawSocket& listener) {
    peertest::RawSocket got;
    Await([&] {
      got = listener.Accept(0);
      return got.Valid();
    }, "a connection");
    return got;
  }

  // The window's focus codes (3 and 4) stay out of the streams compared.
  void QuietFocus() {
    if (Session()) Session()->Settings().sendFocus = 0;
  }

  BCChatSession* Session() { return ChatSessions().empty() ? nullptr : ChatSessions().back(); }
  BCChatWindow* Window() { return ChatWindowOf(Session()); }

  // Hosts a chat: its listening port in host order.
  int Host(BCConnectionSettings* settings = OwnSettings()) {
    int port = chat::HostChatSession(nullptr, settings, 0, "");
    QuietFocus();
    EXPECT_GT(port, 0);
    // The session gives the port in network order: 5190 (0x1446) comes back as 17940 (0x4614) on a
    // little-endian machine, and ntohs turns it round. Zero or less means that hosting failed.
    return port > 0 ? g_SocketApi.ntohs(static_cast<USHORT>(port)) : 0;
  }

  // Declared before the desktop, so the temporary home is destroyed after it.
  testsupport::TempHome m_home;
  platform::HeadlessDesktop m_desktop;
};

}  // namespace chattest
