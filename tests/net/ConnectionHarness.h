#pragma once
// Connection managers on threads of their own, with frame-recording
// connections, for the tests of stream sockets and connection windows.
// Include it in one source of a test program only.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/BCConnectionManagerWnd.h"
#include "net/BCSocketApi.h"
#include "net/BCTcpSocket.h"
#include "platform/kernel/WinMessages.h"

namespace nettest {

constexpr UINT WM_TEST_UI = WM_USER + 50;        // the managers' reports
constexpr UINT WM_TEST_SEND = WM_APP + 1;        // lParam: new std::vector<std::string> of frames
constexpr UINT WM_TEST_RUN = WM_APP + 2;         // lParam: new std::function<void()>, run on the thread

// What happened anywhere, in order; the test thread is woken on each entry.
struct Event {
  enum Kind { Frame, Lost, Closed, Connected, KeepAlive, Sent } kind;
  DWORD ownUin;   // the manager's owner
  DWORD peerUin;  // the connection's peer
  std::string data;
  int code;
};

class Journal {
 public:
  static Journal& Get() {
    static Journal j;
    return j;
  }
  void SetWaiter(HWND hwnd) { m_waiter = hwnd; }
  void Add(Event e) {
    {
      std::lock_guard<std::mutex> lock(m_mu);
      m_events.push_back(std::move(e));
    }
    if (m_waiter) PostMessage(m_waiter, WM_NULL, 0, 0);
  }
  void Poke() {
    if (m_waiter) PostMessage(m_waiter, WM_NULL, 0, 0);
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_events;
  }
  int Count(Event::Kind kind, DWORD ownUin = 0) {
    int n = 0;
    for (const Event& e : Events()) n += e.kind == kind && (!ownUin || e.ownUin == ownUin);
    return n;
  }
  std::vector<std::string> Frames(DWORD ownUin) {
    std::vector<std::string> out;
    for (const Event& e : Events())
      if (e.kind == Event::Frame && e.ownUin == ownUin) out.push_back(e.data);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mu);
    m_events.clear();
  }

 private:
  std::mutex m_mu;
  std::vector<Event> m_events;
  std::atomic<HWND> m_waiter{nullptr};
};

// A connection that records its frames and its ends.
class TestConnection : public BCTcpSocket {
 public:
  using BCTcpSocket::BCTcpSocket;

  void OnConnected(int code) override {
    Note(Event::Connected, {}, code);
  }
  void OnClosed(int error) override {
    Note(Event::Closed, {}, error);
    Close();
  }
  void OnSent(DWORD tag, int error) override { Note(Event::Sent, std::to_string(error), static_cast<int>(tag)); }
  void OnPacket(int error) override {
    if (error) {
      // A lost or broken connection ends here and only here, as a peer
      // connection's does: reset.
      Note(Event::Lost, {}, error);
      Reset();
      return;
    }
    const BYTE* bytes = m_receive.GetBuffer();
    Note(Event::Frame, std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(GetFrameLength())), 0);
  }
  void SendKeepAlive() override { Note(Event::KeepAlive, {}, 0); }
  int Receive(void* buffer, int length, int flags) override {
    int r = BCTcpSocket::Receive(buffer, length, flags);
    if (r > 0) {
      consumed += r;
      Journal::Get().Poke();
    }
    return r;
  }
  void SendFrame(const std::string& frame, DWORD tag = 0) {
    m_send.WriteBytes(frame.data(), static_cast<int>(frame.size()));
    QueuePacket(tag, 1);
  }
  void SetKeepAlive(int on) { m_keepAlive = on; }

  static std::atomic<long> consumed;

 private:
  void Note(Event::Kind kind, std::string data, int code) {
    Journal::Get().Add({kind, m_settings->m_address.m_number, GetPeerUin(), std::move(data), code});
  }
};
inline std::atomic<long> TestConnection::consumed{0};

class TestListener : public BCListenSocket {
 public:
  using BCListenSocket::BCListenSocket;
  // The factory gives up on what it accepted, as one whose selection failed.
  static inline bool dropAccepted = false;
  static inline int accepts = 0;  // calls of the factory
  BCTcpSocket* CreateConnection(UINT message, HWND window, BCConnectionSettings* settings,
                                BCPeerAddress* peer) override {
    ++accepts;
    auto* c = new TestConnection(settings, peer, message, window);
    if (!Accept(c, nullptr, nullptr) || dropAccepted) {
      delete c;
      return nullptr;
    }
    c->AsyncSelect(FD_READ | FD_WRITE | FD_CLOSE);
    return c;
  }
  BCTcpSocket* CreateConnectionForHandle(SOCKET handle, HWND window, UINT message, BCConnectionSettings* settings,
                                         BCPeerAddress* peer) override {
    auto* c = new TestConnection(settings, peer, message, window);
    c->AttachAccepted(handle);
    return c;
  }
};

class TestManager : public BCConnectionManagerWnd {
 public:
  using BCConnectionManagerWnd::BCConnectionManagerWnd;
  ~TestManager() override {
    std::vector<BCTcpSocket*> active;
    for (int i = 0; i < m_active.Count(); ++i) active.push_back(m_active.At(i));
    for (BCTcpSocket* c : active) delete c;
  }
  BCListenSocket* CreateListener(UINT message, HWND window) override {
    return new TestListener(m_settings, message, window);
  }
  // Ports tried, and whether trying succeeds (tests of the port range).
  // Tests listen on a port the system picks instead of the one chosen.
  std::vector<UINT> tried;
  bool refusePorts = false;

 protected:
  int OpenPort(UINT port) override {
    tried.push_back(port);
    return refusePorts ? 0 : BCConnectionManagerWnd::OpenPort(0);
  }
  LRESULT OnTestSend(WPARAM, LPARAM lParam) {
    auto* frames = reinterpret_cast<std::vector<std::string>*>(lParam);
    for (int i = 0; i < m_active.Count(); ++i) {
      auto* c = dynamic_cast<TestConnection*>(m_active.At(i));
      if (!c || c->GetState() != SOCKET_STATE_CONNECTED) continue;
      for (const std::string& f : *frames) c->SendFrame(f);
      break;
    }
    delete frames;
    return 0;
  }
  LRESULT OnTestRun(WPARAM, LPARAM lParam) {
    auto* f = reinterpret_cast<std::function<void()>*>(lParam);
    (*f)();
    delete f;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestManager, BCConnectionManagerWnd)
  ON_MESSAGE(WM_TEST_SEND, OnTestSend)
  ON_MESSAGE(WM_TEST_RUN, OnTestRun)
END_MESSAGE_MAP()

// Own address on loopback, protocol 6, no proxy, no port range.
inline BCConnectionSettings* LoopbackSettings(DWORD uin) {
  auto* s = new BCConnectionSettings;
  s->m_address.m_number = uin;
  s->m_address.m_ip = s->m_address.m_realIp = platform::wsock::htonl(INADDR_LOOPBACK);
  s->m_address.m_connection = 4;
  s->m_address.m_protocolVersion = 6;
  s->m_firewallTimeout = -1;
  s->m_firstFirewallPort = -1;
  s->m_lastFirewallPort = -1;
  return s;
}

// A manager window on a thread of its own.
class ManagerThread {
 public:
  ManagerThread(HWND ui, BCConnectionSettings* settings) : m_ui(ui) {
    std::promise<HWND> made;
    auto ready = made.get_future();
    m_thread = std::thread([ui, settings, &made] {
      platform::EnsureMessageQueue();
      auto* m = new TestManager(WM_TEST_UI, ui, settings);
      if (!m->CreateHidden("Test Manager")) {
        delete m;
        made.set_value(nullptr);
        return;
      }
      HWND hwnd = m->m_hWnd;
      made.set_value(hwnd);
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
      DestroyWindow(hwnd);
    });
    m_hwnd = ready.get();
  }
  ~ManagerThread() { Stop(); }

  HWND Window() const { return m_hwnd; }

  // Start request (sent, as the user interface sends it): the listening port.
  int Start() {
    auto* start = new BCPacket;
    start->WriteInt(static_cast<std::int32_t>(WM_TEST_UI));
    start->WriteInt(static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(m_ui)));
    void* none = nullptr;
    start->WriteBytes(&none, sizeof none);  // keep the settings given at construction
    return static_cast<int>(SendMessage(m_hwnd, WM_CONNECTION_CONTROL, B_CONNECT_START, reinterpret_cast<LPARAM>(start)));
  }

  void Run(std::function<void()> f) {
    PostMessage(m_hwnd, WM_TEST_RUN, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(f))));
  }

  void Stop() {
    if (!m_thread.joinable()) return;
    PostMessage(m_hwnd, WM_CONNECTION_CONTROL, B_CONNECT_STOP, 0);
    m_thread.join();
  }

 private:
  std::thread m_thread;
  HWND m_ui;
  HWND m_hwnd = nullptr;
};

// A connect request for the manager: the peer at 127.0.0.1:port.
inline BCPacket* ConnectRequest(DWORD uin, int port, BYTE connection = 4, int managerPort = 0, WORD version = 6) {
  auto* p = new BCPacket;
  p->WriteInt(static_cast<std::int32_t>(uin));
  p->WriteInt(static_cast<std::int32_t>(platform::wsock::htonl(INADDR_LOOPBACK)));
  p->WriteInt(port);
  p->WriteByte(connection);
  p->WriteInt(0);
  p->WriteInt(managerPort);
  p->WriteShort(static_cast<std::int16_t>(version));
  return p;
}

// The reports that reached the user interface window.
struct UiReport {
  WPARAM code;
  std::vector<BYTE> packet;  // the data of a packet report, or empty
  LPARAM value;
};

class UiWindow {
 public:
  UiWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = &UiWindow::Proc;
    wc.lpszClassName = "ConnectionTestUi";
    RegisterClass(&wc);
    m_hwnd = CreateWindowEx(0, "ConnectionTestUi", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    Reports().clear();
    Journal::Get().Clear();
    Journal::Get().SetWaiter(m_hwnd);
  }
  ~UiWindow() {
    Journal::Get().SetWaiter(nullptr);
    DestroyWindow(m_hwnd);
  }
  HWND Window() const { return m_hwnd; }

  static std::vector<UiReport>& Reports() {
    static std::vector<UiReport> r;
    return r;
  }
  static int Count(WPARAM code) {
    int n = 0;
    for (const UiReport& r : Reports()) n += r.code == code;
    return n;
  }

  // Serves the thread's messages until done() holds; a guard timer fails
  // a wait for something that never comes.
  void PumpUntil(const std::function<bool()>& done) {
    constexpr UINT_PTR kGuard = 99;
    m_guard = false;
    SetTimer(m_hwnd, kGuard, 30000, nullptr);
    while (!done() && !m_guard) {
      MSG msg;
      if (GetMessage(&msg, nullptr, 0, 0) <= 0) break;
      if (msg.message == WM_TIMER && msg.wParam == kGuard) {
        m_guard = true;
        continue;
      }
      DispatchMessage(&msg);
    }
    KillTimer(m_hwnd, kGuard);
    ASSERT_FALSE(m_guard) << "what the test waited for did not happen";
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TEST_UI) return DefWindowProc(hwnd, message, wParam, lParam);
    UiReport r{wParam, {}, lParam};
    if (wParam == B_MANAGER_REGISTER || wParam == B_SOCKET_REVERSE || wParam == B_SOCKET_FAILED) {
      auto* p = reinterpret_cast<BCPacket*>(lParam);
      r.packet.assign(p->GetBuffer(), p->GetBuffer() + p->Tell());
      delete p;  // passed to the receiver
    }
    Reports().push_back(std::move(r));
    return 0;
  }

  HWND m_hwnd = nullptr;
  bool m_guard = false;
};

inline DWORD Dword(const std::vector<BYTE>& b, size_t at) {
  DWORD v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

class SocketLibrary {
 public:
  SocketLibrary() { EXPECT_EQ(LoadSocketLibrary("WSock32.dll"), 1); }
  ~SocketLibrary() { FreeSocketLibrary(); }
};

// Reads n bytes from a raw socket, or what came before its end.
inline std::string ReadExactly(SOCKET s, size_t n) {
  std::string out(n, '\0');
  size_t got = 0;
  while (got < n) {
    int r = platform::wsock::recv(s, out.data() + got, static_cast<int>(n - got), 0);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  out.resize(got);
  return out;
}

}  // namespace nettest
