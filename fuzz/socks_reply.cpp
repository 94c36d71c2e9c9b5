// Replies of a SOCKS proxy (version 4, version 5 with and without a user
// name and password, CONNECT and BIND) to a stream connection, then the
// frames that follow on it, hello frame included; and the SOCKS5 set-up of
// the server's datagram path. The socket layer below is replaced by the
// input: each piece is what one receive notice finds waiting.
#include "FuzzSockets.h"
#include "data/BCConnectionSettings.h"
#include "data/BCPacket.h"
#include "net/BCServerSocket.h"
#include "net/BCSessionCodes.h"
#include "net/BCSocketApi.h"
#include "net/BCTcpSocket.h"
#include "platform/afx/AfxWnd.h"
#include "platform/kernel/WinMessages.h"

using fuzzsupport::Bytes;

namespace {

constexpr UINT kReportMessage = WM_USER + 300;

// The owner of the stream socket: keeps nothing, frees the requests it is handed.
class OwnerWindow : public CWnd {
 public:
  OwnerWindow() { CreateEx(0, nullptr, "Fuzz Owner", 0, 0, 0, 0, 0, nullptr, nullptr); }
  ~OwnerWindow() override { DestroyWindow(); }
  LRESULT OnReport(WPARAM code, LPARAM value) {
    if (code == B_SOCKET_REVERSE) delete reinterpret_cast<BCPacket*>(value);
    return 0;
  }
  LRESULT OnSessionRequest(WPARAM code, LPARAM value) {
    if (code == SESSION_REQ_RECEIVED_ACKED) delete reinterpret_cast<BCPacket*>(value);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnerWindow, CWnd)
  ON_MESSAGE(kReportMessage, OnReport)
  ON_MESSAGE(WM_SESSION_REQUEST, OnSessionRequest)
END_MESSAGE_MAP()

class FuzzTcpSocket : public fuzzsupport::OnTheWire<BCTcpSocket> {
 public:
  FuzzTcpSocket(HWND owner, BCConnectionSettings* settings, int command, WORD peerVersion)
      : OnTheWire(kReportMessage, owner, settings, MakePeer(peerVersion)) {
    m_socksCommand = command;
    m_state = SOCKET_STATE_CONNECTING;
    m_peerIp = 0x0100007F;
    m_peerPort = 5000;
  }
  void MakeDirect() { m_socksCommand = SOCKS_DIRECT; }
  void MakeAccepted() {
    m_socksCommand = SOCKS_DIRECT;
    m_state = SOCKET_STATE_ACCEPTED;
  }
  void OnClosed(int) override {}
  void OnConnected(int) override {}
  void OnSent(DWORD, int) override {}
  void OnPacket(int) override {}

 private:
  static BCPeerAddress* MakePeer(WORD version) {
    auto* peer = new BCPeerAddress;
    peer->m_protocolVersion = version;
    return peer;
  }
};

class FuzzServerSocket : public fuzzsupport::OnTheWire<BCServerSocket> {
 public:
  FuzzServerSocket(HWND owner, BCConnectionSettings* settings) : OnTheWire(owner, settings, new BCPeerAddress) {
    m_socksCommand = 1;
    m_state = SOCKET_STATE_CONNECTING;
  }
};

decltype(g_SocketApi.connect) g_realConnect = nullptr;

// The relay's datagram socket is real: it may only ever be pointed at loopback.
int LoopbackConnect(SOCKET s, const SOCKADDR* to, int length) {
  const auto* in = reinterpret_cast<const SOCKADDR_IN*>(to);
  if (length < static_cast<int>(sizeof(SOCKADDR_IN)) || (in->sin_addr.s_addr & 0xFF) != 127) {
    g_SocketApi.WSASetLastError(WSAECONNREFUSED);
    return SOCKET_ERROR;
  }
  return g_realConnect(s, to, length);
}

// Set-up byte: bit 0 SOCKS version 5 (else 4), bit 1 user name and
// password, bit 2 BIND (else CONNECT), bit 3 peer of the old version, bits
// 4-5: 0 stream connection through the proxy, 1 direct, 2 accepted (frames
// only), 3 the datagram path. Then the pieces.
Bytes Seed(BYTE setup, const std::vector<Bytes>& pieces) {
  Bytes out = {setup};
  for (const Bytes& p : pieces) fuzzsupport::AppendPiece(out, p);
  return out;
}

void WriteSeeds(const std::string& folder) {
  using fuzzsupport::WriteSeed;
  const Bytes hello = {26, 0, 0xFF, 7, 0, 0, 0, 0x88, 0x13, 0, 0, 0x92, 0x10, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1, 4, 0x89, 0x13, 0, 0};
  WriteSeed(folder, "socks4-connect", Seed(0x00, {{0, 90, 0x13, 0x88, 127, 0, 0, 1}, {4, 0, 1, 2, 3, 4}}));
  WriteSeed(folder, "socks4-bind", Seed(0x04, {{0, 90, 0x13, 0x88, 127, 0, 0, 1}, {0, 90, 0, 0, 0, 0, 0, 0}, hello}));
  WriteSeed(folder, "socks5-connect", Seed(0x01, {{5, 0}, {5, 0, 0, 1, 127, 0, 0, 1, 0x13, 0x88}, {3, 0, 'a', 'b', 'c'}}));
  WriteSeed(folder, "socks5-password", Seed(0x03, {{5, 2}, {1, 0}, {5, 0, 0, 1, 127, 0, 0, 1, 0x13, 0x88}}));
  WriteSeed(folder, "socks5-bind", Seed(0x05, {{5, 0}, {5, 0, 0, 1, 0, 0, 0, 0, 0x13, 0x88}, {5, 0, 0, 1, 127, 0, 0, 2, 0, 9}, hello}));
  WriteSeed(folder, "accepted-hello", Seed(0x20, {hello, {4, 0, 1, 2, 3, 4}, {}}));
  WriteSeed(folder, "datagram-path", Seed(0x33, {{5, 2}, {1, 0}, {5, 0, 0, 1, 127, 0, 0, 1, 0x13, 0x88}}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  if (LoadSocketLibrary("WSock32.dll") != 1) std::abort();
  g_realConnect = g_SocketApi.connect;
  g_SocketApi.connect = LoopbackConnect;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static OwnerWindow* owner = new OwnerWindow;
  fuzzsupport::Input in(data, size);
  const BYTE setup = in.Byte();
  BCConnectionSettings settings;
  settings.m_socksVersion = setup & 1 ? 5 : 4;
  settings.m_socksAuthentication = (setup >> 1) & 1;
  settings.m_socksUser = strdup("user");
  settings.m_socksPassword = strdup("password");
  settings.m_socksProxyAddress = 0x0100007F;
  settings.m_socksPort = 1080;
  settings.m_address.m_connection = 2;
  const int path = (setup >> 4) & 3;
  if (path == 3) {
    settings.m_socksVersion = 5;
    FuzzServerSocket socket(owner->GetSafeHwnd(), &settings);
    socket.OnConnect(0);
    fuzzsupport::Feed(socket, in);
    socket.Reset();
  } else {
    FuzzTcpSocket socket(owner->GetSafeHwnd(), &settings, setup & 4 ? SOCKS_BIND : SOCKS_CONNECT,
                         setup & 8 ? 1 : 7);
    if (path == 2) {
      socket.MakeAccepted();
    } else {
      if (path == 1) socket.MakeDirect();
      socket.OnConnect(0);
    }
    fuzzsupport::Feed(socket, in);
  }
  fuzzsupport::PumpMessages();
  return 0;
}
