#pragma once
// A session thread and its user-interface window on the test's thread, with
// the project's server on loopback. Header-only: only the session tests use it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/BCPacket.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "net/BCSessionThread.h"
#include "net/BCSessionWnd.h"
#include "net/BCSocketApi.h"
#include "platform/afx/AfxWnd.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "support/TempHome.h"
#include "testserver/TestServer.h"

namespace sessiontest {

struct Event {
  WPARAM code;
  LPARAM value;
  std::unique_ptr<BCPacket> packet;  // for the events that carry one
};

inline bool CarriesPacket(WPARAM code) {
  return code == SESSION_EVT_READY || code == SESSION_EVT_PACKET || code == SESSION_EVT_COMMAND_FAILED ||
         code == SESSION_EVT_COMMAND_ACKED || code == SESSION_EVT_NOT_CONNECTED;
}

// The window that receives WM_SESSION_EVENT; it keeps every event.
class EventWindow : public CWnd {
 public:
  EventWindow() { CreateEx(0, nullptr, "Session Test UI", 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~EventWindow() override { DestroyWindow(); }

  LRESULT OnSessionEvent(WPARAM code, LPARAM value) {
    Event e{code, value, nullptr};
    if (CarriesPacket(code) && value) e.packet.reset(reinterpret_cast<BCPacket*>(value));
    events.push_back(std::move(e));
    return 0;
  }

  LRESULT OnEcho(WPARAM, LPARAM marker) {
    echoes.push_back(marker);
    return 0;
  }

  std::vector<Event> events;
  std::vector<LPARAM> echoes;

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(EventWindow, CWnd)
  ON_MESSAGE(WM_SESSION_EVENT, OnSessionEvent)
  ON_MESSAGE(WM_SESSION_ECHO, OnEcho)
END_MESSAGE_MAP()

// Serves the test thread's queue until the condition holds or time runs out.
inline bool Pump(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Sleep(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// One client: its session object, its thread and its UI window.
class Client {
 public:
  explicit Client(DWORD uin) : uin_(uin) {
    BCSessionOwnerValues owner;
    owner.uin = uin;
    owner.loginPassword = "secret";
    session.SetOwnerValues(owner);
  }
  ~Client() {
    session.Stop();
    // Events posted before the thread ended still carry packets: take them.
    Pump([] { return true; });
  }

  bool Start() { return session.Start(ui.GetSafeHwnd()) == 1; }

  // Returns once the session thread has served everything posted to it so
  // far and the events it posted meanwhile have been taken: a marker goes
  // through the session window and comes back.
  bool Barrier() {
    BCSessionThread* thread = session.GetThread();
    if (!thread || !thread->GetSessionWindow()) return false;
    const LPARAM marker = ++barriers_;
    ::PostMessage(thread->GetSessionWindow()->GetSafeHwnd(), WM_SESSION_ECHO,
                  reinterpret_cast<WPARAM>(ui.GetSafeHwnd()), marker);
    return Pump([&] { return !ui.echoes.empty() && ui.echoes.back() == marker; });
  }

  // Session timer messages the session thread has served.
  int TimerTicks() const {
    BCSessionThread* thread = session.GetThread();
    return thread && thread->GetSessionWindow() ? thread->GetSessionWindow()->GetTimerTicks() : 0;
  }

  int AcksTaken() const {
    BCSessionThread* thread = session.GetThread();
    return thread && thread->GetSessionWindow() ? thread->GetSessionWindow()->GetAcksTaken() : 0;
  }

  int Count(WPARAM code) const {
    int n = 0;
    for (const auto& e : ui.events) n += e.code == code;
    return n;
  }
  // Received packets of a server command, in the order delivered.
  std::vector<const BCPacket*> Packets(WORD command) const {
    std::vector<const BCPacket*> out;
    for (const auto& e : ui.events)
      if (e.code == SESSION_EVT_PACKET && e.packet && e.packet->m_command == command) out.push_back(e.packet.get());
    return out;
  }
  std::vector<const BCPacket*> Sent(WPARAM code, WORD command) const {
    std::vector<const BCPacket*> out;
    for (const auto& e : ui.events)
      if (e.code == code && e.packet && e.packet->m_command == command) out.push_back(e.packet.get());
    return out;
  }

  // Opens the path to the server; true once SESSION_EVT_READY arrived.
  bool Connect(WORD port, const char* host = "127.0.0.1") {
    const int ready = Count(SESSION_EVT_READY), failed = Count(SESSION_EVT_CONNECT_FAILED);
    session.Connect(0, host, port, 4, 0, 0, nullptr, 0, 0, nullptr, nullptr);
    if (!Pump([&] { return Count(SESSION_EVT_READY) > ready || Count(SESSION_EVT_CONNECT_FAILED) > failed; }))
      return false;
    if (Count(SESSION_EVT_READY) == ready) return false;
    session.SetConnected(1, 0);
    return true;
  }

  // Opens the path through a SOCKS proxy on loopback; the answer is the first
  // event that ends the attempt (SESSION_EVT_READY when the path is usable).
  WPARAM ConnectThroughProxy(WORD port, int proxyPort, int socksVersion, int authenticate = 0,
                             const char* user = nullptr, const char* password = nullptr) {
    session.Connect(0, "127.0.0.1", port, 2, 0, proxyPort, "127.0.0.1", socksVersion, authenticate, user, password);
    const WPARAM ends[] = {SESSION_EVT_READY, SESSION_EVT_CONNECT_FAILED, SESSION_EVT_SOCKS_AUTH_FAILED,
                           SESSION_EVT_SOCKS4_FAILED, SESSION_EVT_SOCKS5_FAILED};
    WPARAM found = 0xFFFF;
    Pump([&] {
      for (const auto& e : ui.events)
        for (WPARAM end : ends)
          if (e.code == end) {
            found = end;
            return true;
          }
      return false;
    });
    if (found == SESSION_EVT_READY) session.SetConnected(1, 0);
    return found;
  }

  // Sends the log-in and waits for the server's answer of that command.
  bool LogIn(WORD answer = 90, int keepCommands = 0) {
    const size_t before = Packets(answer).size();
    session.Login(keepCommands);
    if (!Pump([&] { return Packets(answer).size() > before; })) return false;
    if (answer == 90) session.SetLoginState(1);
    return true;
  }

  DWORD uin_;
  LPARAM barriers_ = 0;
  EventWindow ui;
  BCServerSession session;
};

// Each test: its own home, the socket library, a server.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(LoadSocketLibrary("WSock32.dll"), 1);
  }
  void TearDown() override {
    clients.clear();
    if (server) server->Stop();
    FreeSocketLibrary();
  }

  void StartServer(const testserver::SessionTimers& timers) {
    testserver::ServerOptions options;
    options.timers = timers;
    options.resendAfter = std::chrono::milliseconds(200);
    server = std::make_unique<testserver::TestServer>(options);
    ASSERT_TRUE(server->Start());
  }

  Client& AddClient(DWORD uin) {
    clients.push_back(std::make_unique<Client>(uin));
    EXPECT_TRUE(clients.back()->Start());
    return *clients.back();
  }

  Client& LoggedIn(DWORD uin) {
    Client& c = AddClient(uin);
    EXPECT_TRUE(c.Connect(server->Port()));
    EXPECT_TRUE(c.LogIn());
    return c;
  }

  testsupport::TempHome home;
  std::unique_ptr<testserver::TestServer> server;
  std::vector<std::unique_ptr<Client>> clients;
};

// The text of a received user event (270: sender, type, text).
inline std::string EventText(const BCPacket* p, DWORD* from = nullptr) {
  BCPacket copy(*p);
  copy.Seek(0);
  const DWORD sender = static_cast<DWORD>(copy.ReadInt());
  if (from) *from = sender;
  copy.ReadShort();
  char* text = copy.ReadString();
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

}  // namespace sessiontest
