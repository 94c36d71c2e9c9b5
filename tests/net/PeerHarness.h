#pragma once
// Clients of the direct connections for tests: each has its own owner, peer
// manager with its sockets thread, object namespace and recording window
// that stands where the core's relay window would be. Include it in one
// source of a test program only.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/BCConnectionSettings.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "net/BCConnectionManagerWnd.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnections.h"
#include "net/BCSocketApi.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinSync.h"
#include "support/SocksServers.h"
#include "support/PrivateHome.h"

namespace peertest {

inline DWORD Loopback(int last = 1) { return static_cast<DWORD>(127) | (static_cast<DWORD>(last) << 24); }

// What reached a client's window, in order.
struct Seen {
  UINT message;
  WPARAM code;
  LPARAM value;                     // a UIN, or 0
  std::shared_ptr<BCPacket> packet;  // owned here once received
};

class Recorder {
 public:
  Recorder() {
    WNDCLASS wc{};
    wc.lpfnWndProc = &Recorder::Proc;
    wc.lpszClassName = "PeerTestRecorder";
    RegisterClass(&wc);
    m_hwnd = CreateWindowEx(0, "PeerTestRecorder", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    Map()[m_hwnd] = this;
  }
  ~Recorder() {
    Map().erase(m_hwnd);
    DestroyWindow(m_hwnd);
  }
  HWND Window() const { return m_hwnd; }
  std::vector<Seen> seen;
  // Called for each message as it arrives (the core's answer, in tests).
  std::function<void(const Seen&)> answer;

  int Count(UINT message, WPARAM code) const {
    int n = 0;
    for (const Seen& s : seen) n += s.message == message && s.code == code;
    return n;
  }
  std::vector<const Seen*> All(UINT message, WPARAM code) const {
    std::vector<const Seen*> out;
    for (const Seen& s : seen)
      if (s.message == message && s.code == code) out.push_back(&s);
    return out;
  }

 private:
  static std::map<HWND, Recorder*>& Map() {
    static std::map<HWND, Recorder*> m;
    return m;
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = Map().find(hwnd);
    if (it == Map().end() || (message != WM_PEER_EVENT && message != WM_CLIENT_REGISTRY &&
                              message != WM_MAIL_CHECK_RESULT))
      return DefWindowProc(hwnd, message, wParam, lParam);
    Seen s{message, wParam, 0, nullptr};
    bool isUin = message == WM_PEER_EVENT && wParam == PEER_EVT_CONNECTION_FAILED;
    bool isValue = message == WM_CLIENT_REGISTRY && wParam == 3;
    if (isUin || isValue) {
      s.value = lParam;
    } else {
      s.packet.reset(reinterpret_cast<BCPacket*>(lParam));
    }
    it->second->seen.push_back(s);
    if (it->second->answer) it->second->answer(it->second->seen.back());
    return 0;
  }
  HWND m_hwnd = nullptr;
};

// Serves the test thread's messages until done() holds, at most 20 s.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 20000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  bool ok = true;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      ok = false;
      break;
    }
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessage(&msg);
    } else {
      // A real pause: under the virtual clock a wait's time-out never ends.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_TRUE(ok) << "what the test waited for did not happen";
  return ok;
}

// Serves the queue for a while, to see that nothing more comes.
inline void PumpFor(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessage(&msg);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

class Client {
 public:
  Client(DWORD uin, const std::string& space, DWORD ip = Loopback()) : owner(uin), m_space(space) {
    owner.m_ip = ip;
    owner.m_realIp = ip;
    owner.m_connection = 4;
    owner.m_protocolVersion = 6;
    peers.SetOwner(&owner);
  }
  ~Client() {
    Stop();
    platform::PumpMessages();  // what was posted to the window reaches it, and is freed with it
  }

  // Starts as the controller does (connection byte 5: no listener yet),
  // then configures: the listening port.
  int Start(BYTE connection = 4, int firewallTimeout = -1, DWORD proxy = 0, int socksPort = 0, BYTE socksVersion = 0,
            BYTE auth = 0, const char* user = nullptr, const char* password = nullptr) {
    platform::SetObjectNamespace(m_space);
    auto* settings = new BCConnectionSettings;
    settings->m_address.m_number = owner.m_number;
    settings->m_address.m_connection = 5;
    settings->m_address.m_protocolVersion = 6;
    settings->m_firewallTimeout = -1;
    settings->m_firstFirewallPort = settings->m_lastFirewallPort = -1;
    int started = peers.Start(recorder.Window(), settings);
    platform::SetObjectNamespace("");
    EXPECT_EQ(started, -1) << "no listener at start";
    EXPECT_EQ(recorder.Count(WM_CLIENT_REGISTRY, 4), 1) << "registered while it started";
    short id = peers.Configure(owner.m_number, owner.m_ip, owner.m_realIp, testsupport::FreeLoopbackPort(), 0, connection, firewallTimeout, -1, -1,
                               socksPort, proxy, socksVersion, auth, user, password);
    PumpUntil([&] { return recorder.Count(WM_PEER_EVENT, PEER_EVT_LISTENING) > 0; });
    auto listening = recorder.All(WM_PEER_EVENT, PEER_EVT_LISTENING).back()->packet;
    listening->Seek(0);
    EXPECT_EQ(listening->ReadShort(), id);
    port = listening->ReadInt();
    owner.m_port = port;
    owner.m_connection = connection;
    peers.SetStarted(1);
    return port;
  }
  void Stop() { peers.StopThread(); }

  // This client's record of another.
  BCContact* Contact(const Client& other, BYTE connection = 4, WORD version = 6) {
    auto c = std::make_unique<BCContact>(2, other.owner.m_number, "peer");
    c->m_ip = other.owner.m_ip;
    c->m_realIp = other.owner.m_realIp;
    c->m_port = other.port;
    c->m_connection = connection;
    c->m_protocolVersion = version;
    m_contacts.push_back(std::move(c));
    return m_contacts.back().get();
  }

  // The packets that arrived (PEER_EVT_PACKET), in order.
  std::vector<std::shared_ptr<BCPacket>> Arrived(WORD command = 0) const {
    std::vector<std::shared_ptr<BCPacket>> out;
    for (const Seen* s : recorder.All(WM_PEER_EVENT, PEER_EVT_PACKET))
      if (!command || s->packet->m_command == command) out.push_back(s->packet);
    return out;
  }
  int Events(WPARAM code) const { return recorder.Count(WM_PEER_EVENT, code); }

  HWND SocketsWindow() const { return peers.GetWindow(); }
  void Sweep() { SendMessage(SocketsWindow(), WM_CONNECTION_CONTROL, 20, 0); }

  BCOwner owner;
  Recorder recorder;
  BCPeerConnections peers;
  int port = 0;

 private:
  std::string m_space;
  std::vector<std::unique_ptr<BCContact>> m_contacts;
};

class SocketLibrary {
 public:
  SocketLibrary() { EXPECT_EQ(LoadSocketLibrary("WSock32.dll"), 1); }
  ~SocketLibrary() { FreeSocketLibrary(); }
};

}  // namespace peertest
