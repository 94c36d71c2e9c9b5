// One stream socket against a raw peer on loopback: hello frames, the old
// handshake, the send queue and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ConnectionHarness.h"
#include "support/SocksServers.h"
#include "support/TempHome.h"

namespace ws = platform::wsock;
using namespace nettest;

namespace {

// Drives a stream socket from the test thread while the same test plays its peer with a raw
// socket. The socket either connects to the fixture's listener or is attached to an accepted
// handle, and the test checks the bare bytes at the other end. Progress shows in two records: the
// codes the owner window receives and the journal that TestConnection fills. Since one thread
// serves the socket and also makes the blocking raw calls, a test pumps until the socket has done
// its part before it reads. The last suite uses the listener as a proxy that replays scripted
// answers.
constexpr UINT WM_TEST_REPORT = WM_USER + 60;
constexpr DWORD kOwnUin = 4242;
constexpr DWORD kPeerUin = 777;

// The owner window: records what its sockets report.
class ReportWnd : public BCSocketWnd {
 public:
  LRESULT OnReport(WPARAM code, LPARAM) {
    codes.push_back(static_cast<int>(code));
    // PumpUntil looks at its condition again only when GetMessage returns, which a report that is
    // sent rather than posted does not bring about. The WM_NULL posted here does.
    Journal::Get().Poke();
    return 0;
  }
  std::vector<int> codes;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ReportWnd, BCSocketWnd)
  ON_MESSAGE(WM_TEST_REPORT, OnReport)
END_MESSAGE_MAP()

DWORD Le32(const std::string& b, size_t at) {
  DWORD v;
  // The fields lie at odd offsets such as 7 and 11, hence a copy and not a cast. Nothing here
  // checks the length, so callers assert the size of the string first.
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

class TcpStreamSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_owner.CreateHidden("Owner"));
    m_settings = LoopbackSettings(kOwnUin);
    m_settings->m_address.m_port = 3456;
    m_settings->m_address.m_managerPort = 3457;
    m_listener = ws::socket(AF_INET, SOCK_STREAM, 0);
    SOCKADDR_IN a = Loopback(0);
    ASSERT_EQ(ws::bind(m_listener, reinterpret_cast<SOCKADDR*>(&a), sizeof a), 0);
    // The system completes connections into this backlog before accept() is called, which lets a
    // single thread connect first and accept afterwards.
    ASSERT_EQ(ws::listen(m_listener, 5), 0);
    int len = sizeof a;
    ws::getsockname(m_listener, reinterpret_cast<SOCKADDR*>(&a), &len);
    m_port = ws::ntohs(a.sin_port);
  }
  void TearDown() override {
    ws::closesocket(m_listener);
    m_owner.DestroyWindow();
    // Sockets get this object by pointer and TestConnection reads it for its journal entries, so a
    // test deletes its socket before it ends.
    delete m_settings;
  }

  static SOCKADDR_IN Loopback(USHORT port) {
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_port = ws::htons(port);
    a.sin_addr.s_addr = ws::htonl(INADDR_LOOPBACK);
    return a;
  }

  BCPeerAddress* Peer(WORD version, int port) {
    auto* p = new BCPeerAddress;
    p->m_number = kPeerUin;
    p->m_ip = p->m_realIp = ws::htonl(INADDR_LOOPBACK);
    p->m_connectPort = p->m_port = port;
    p->m_protocolVersion = version;
    return p;
  }

  // Works for both socket classes because they take the same constructor arguments. A 0 from
  // ConnectTo means only that the attempt has begun: the refused connect passes here too, and its
  // failure arrives later as a report. The checks are EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  template <typename Socket>
  Socket* Outgoing(WORD version, int port) {
    auto* s = new Socket(WM_TEST_REPORT, m_owner.m_hWnd, m_settings, Peer(version, port));
    EXPECT_EQ(s->CreateHandle(0), 1);
    EXPECT_EQ(s->ConnectTo(0), 0);
    return s;
  }

  void PumpUntil(const std::function<bool()>& done) { m_ui.PumpUntil(done); }
  bool Reported(int code) const {
    return std::find(m_owner.codes.begin(), m_owner.codes.end(), code) != m_owner.codes.end();
  }

  testsupport::TempHome m_home;
  SocketLibrary m_library;
  UiWindow m_ui;
  ReportWnd m_owner;
  BCConnectionSettings* m_settings = nullptr;
  SOCKET m_listener = INVALID_SOCKET;
  int m_port = 0;
};

TEST_F(TcpStreamSocket, TheConnectingSideSendsTheHelloFrameFromItsOwnAddress) {
  auto* c = Outgoing<TestConnection>(6, m_port);
  EXPECT_EQ(m_owner.codes, std::vector<int>{B_SOCKET_ADDED});
  SOCKET peer = ws::accept(m_listener, nullptr, nullptr);
  PumpUntil([] { return Journal::Get().Count(Event::Connected) == 1; });
  std::string hello = ReadExactly(peer, 28);
  ASSERT_EQ(hello.size(), 28u);
  // The first two bytes are the length, low byte first, without themselves: 0x1A is 26, and 26 + 2
  // makes the 28 bytes read. The string needs its explicit length because a literal would end at
  // the zero byte.
  EXPECT_EQ(hello.substr(0, 3), std::string("\x1A\x00\xFF", 3));
  EXPECT_EQ(hello[3] | (hello[4] << 8), 6);
  EXPECT_EQ(Le32(hello, 7), 3457u) << "the manager port";
  EXPECT_EQ(Le32(hello, 11), kOwnUin);
  EXPECT_EQ(Le32(hello, 15), ws::htonl(INADDR_LOOPBACK));
  EXPECT_EQ(static_cast<BYTE>(hello[23]), 4);
  EXPECT_EQ(Le32(hello, 24), 3456u) << "the own port";
  EXPECT_EQ(c->GetState(), SOCKET_STATE_CONNECTED);
  delete c;
  EXPECT_EQ(m_owner.codes.back(), B_SOCKET_REMOVED);
  ws::closesocket(peer);
}

TEST_F(TcpStreamSocket, AnOldPeerGetsTheOldHandshakeInsteadOfAHello) {
  auto* c = Outgoing<BCConnectingSocket>(1, m_port);
  SOCKET peer = ws::accept(m_listener, nullptr, nullptr);
  PumpUntil([&] { return Reported(B_SOCKET_READY); });
  std::string handshake = ReadExactly(peer, 16);
  ASSERT_EQ(handshake.size(), 16u);
  EXPECT_EQ(handshake.substr(0, 2), std::string("\x0E\x00", 2));
  EXPECT_EQ(Le32(handshake, 2), kOwnUin);
  EXPECT_EQ(handshake.substr(6, 6), std::string("\x04\x00\xE4\x07\xFF\xFF", 6));
  EXPECT_EQ(Le32(handshake, 12), kOwnUin);
  delete c;
  ws::closesocket(peer);
}

TEST_F(TcpStreamSocket, ARefusedConnectFailsTheConnectingSocket) {
  int closed = testsupport::FreeLoopbackPort();
  auto* c = Outgoing<BCConnectingSocket>(6, closed);
  PumpUntil([&] { return Reported(B_SOCKET_FAILED); });
  EXPECT_FALSE(Reported(B_SOCKET_READY));
  delete c;
}

TEST_F(TcpStreamSocket, QueuedMessagesGoOutInOrderEachFramedAsQueued) {
  auto* c = Outgoing<TestConnection>(1, m_port);  // no hello: only what is queued
  SOCKET peer = ws::accept(m_listener, nullptr, nullptr);
  PumpUntil([] { return Journal::Get().Count(Event::Connected) == 1; });
  // With a small send buffer the first frame, 2 + 65535 bytes, stays in the queue while the others
  // are added, which is what the count of 3 relies on.
  int small = 4096;
  g_SocketApi.setsockopt(c->GetHandle(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), 4);
  const std::string longest(65535, 'x');  // a frame that cannot go out in one send
  std::string expected;
  // Reading needs its own thread: this one must keep pumping for the socket to go on sending, and
  // sending stalls unless the peer drains it. The total is 65547 bytes; "two" adds only 3 because
  // it is queued with 0 and so gets no length prefix.
  std::thread reader([&] { expected = ReadExactly(peer, 2 + longest.size() + 3 + 2 + 5); });
  BCMemoryStream* out = c->GetSendStream();
  out->WriteBytes(longest.data(), static_cast<int>(longest.size()));
  EXPECT_EQ(c->QueuePacket(1, 1), 1);
  out->WriteBytes("two", 3);
  EXPECT_EQ(c->QueuePacket(2, 0), 1);
  out->WriteBytes("three", 5);
  EXPECT_EQ(c->QueuePacket(3, 1), 1);
  EXPECT_EQ(c->QueueCount(), 3) << "the first was still going out";
  PumpUntil([] { return Journal::Get().Count(Event::Sent) == 3; });
  reader.join();
  std::vector<int> tags;
  for (const Event& e : Journal::Get().Events())
    if (e.kind == Event::Sent) tags.push_back(e.code);
  EXPECT_EQ(tags, (std::vector<int>{1, 2, 3}));
  std::string wanted = std::string("\xFF\xFF", 2) + longest + "two" + std::string("\x05\x00", 2) + "three";
  EXPECT_TRUE(expected == wanted);
  delete c;
  ws::closesocket(peer);
}

TEST_F(TcpStreamSocket, AFramedMessageLongerThanAFrameIsRefused) {
  auto* c = Outgoing<TestConnection>(1, m_port);
  SOCKET peer = ws::accept(m_listener, nullptr, nullptr);
  PumpUntil([] { return Journal::Get().Count(Event::Connected) == 1; });
  // One byte more than the two-byte length can express, whose highest value is 65535.
  std::string tooLong(65536, 'y');
  c->GetSendStream()->WriteBytes(tooLong.data(), static_cast<int>(tooLong.size()));
  EXPECT_EQ(c->QueuePacket(9, 1), 0);
  EXPECT_EQ(c->QueueCount(), 0);
  EXPECT_EQ(c->GetSendStream()->Tell(), 0) << "the bytes are dropped";
  delete c;
  ws::closesocket(peer);
}

TEST_F(TcpStreamSocket, AHelloFrameFillsThePeerRecordWithItsPortTwice) {
  SOCKET client = ws::socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN a = Loopback(static_cast<USHORT>(m_port));
  ASSERT_EQ(ws::connect(client, reinterpret_cast<SOCKADDR*>(&a), sizeof a), 0);
  SOCKET accepted = ws::accept(m_listener, nullptr, nullptr);
  auto* c = new TestConnection(m_settings, new BCPeerAddress, WM_TEST_REPORT, m_owner.m_hWnd);
  ASSERT_EQ(c->Attach(accepted, FD_READ | FD_WRITE | FD_CLOSE), 1);
  BCMemoryStream h;
  // The length counts what follows it: 1 + 2 + 2 + 4 + 4 + 4 + 4 + 1 + 4 = 26.
  h.WriteShort(26);
  h.WriteByte(0xFF);
  h.WriteShort(7);
  h.WriteShort(3);
  h.WriteInt(5555);
  h.WriteInt(static_cast<std::int32_t>(kPeerUin));
  h.WriteInt(0x0100007F);
  h.WriteInt(0x0200007F);
  h.WriteByte(1);
  h.WriteInt(4567);
  ASSERT_EQ(ws::send(client, reinterpret_cast<const char*>(h.GetBuffer()), h.Tell(), 0), 28);
  PumpUntil([&] { return Reported(B_SOCKET_IDENTIFIED); });
  BCPeerAddress* p = c->GetPeer();
  EXPECT_EQ(p->m_number, kPeerUin);
  EXPECT_EQ(p->m_protocolVersion, 7);
  EXPECT_EQ(p->m_protocolVersion2, 3);
  EXPECT_EQ(c->GetPeerManagerPort(), 5555);
  EXPECT_EQ(p->m_ip, 0x0100007Fu);
  EXPECT_EQ(p->m_realIp, 0x0200007Fu);
  EXPECT_EQ(p->m_connection, 1);
  EXPECT_EQ(p->m_connectPort, 4567);
  EXPECT_EQ(p->m_port, 4567);
  // The socket consumes the hello itself; it must not reach OnPacket as data.
  EXPECT_EQ(Journal::Get().Count(Event::Frame), 0);
  delete c;
  ws::closesocket(client);
}

// --- a proxy that the test plays itself: how each refusal ends ----------------------------------

struct ProxyScript {
  const char* name;
  BYTE version;
  BYTE authentication;
  std::vector<std::string> replies;  // each answers the client's next message
  bool closes;                       // then the proxy closes the connection
  int code;                          // what OnConnected is given, once
};

class ScriptedProxy : public TcpStreamSocket, public ::testing::WithParamInterface<ProxyScript> {};

TEST_P(ScriptedProxy, EndsInOneReportWithItsCode) {
  const ProxyScript& script = GetParam();
  m_settings->m_address.m_ip = ws::htonl(0x7F000002);  // the own outside address is not the peer's
  m_settings->m_address.m_connection = 2;
  m_settings->m_socksProxyAddress = ws::htonl(INADDR_LOOPBACK);
  m_settings->m_socksPort = static_cast<DWORD>(m_port);
  m_settings->m_socksVersion = script.version;
  m_settings->m_socksAuthentication = script.authentication;
  m_settings->m_socksUser = strdup("zel");
  m_settings->m_socksPassword = strdup("secret");
  // Port 4000 is never dialled: the connection arrives at the listener, which stands in the
  // settings as the proxy. In the scripted replies 4000 appears as the bytes 0F A0.
  auto* c = Outgoing<TestConnection>(6, 4000);
  SOCKET proxy = ws::accept(m_listener, nullptr, nullptr);
  ASSERT_NE(proxy, INVALID_SOCKET);
  // Each message of the client has gone once its sent notice has come; the
  // proxy then reads it whole (one small send), waiting as long as it takes.
  int sent = 0;
  auto nextMessage = [&] {
    PumpUntil([&] { return Journal::Get().Count(Event::Sent) > sent; });
    sent = Journal::Get().Count(Event::Sent);
    char message[600];
    EXPECT_GT(ws::recv(proxy, message, sizeof message, 0), 0);
  };
  for (const std::string& reply : script.replies) {
    nextMessage();
    ASSERT_EQ(ws::send(proxy, reply.data(), static_cast<int>(reply.size()), 0), static_cast<int>(reply.size()));
  }
  if (script.closes) {
    // The message is read before closing because closing a socket with unread data resets the
    // connection instead of ending it in order.
    nextMessage();
    ws::closesocket(proxy);
    proxy = INVALID_SOCKET;
  }
  PumpUntil([] { return Journal::Get().Count(Event::Connected) >= 1; });
  // Delivers what is still queued, so that a second OnConnected would show up in the list compared
  // below.
  platform::PumpMessages();
  std::vector<int> codes;
  for (const Event& e : Journal::Get().Events())
    if (e.kind == Event::Connected) codes.push_back(e.code);
  EXPECT_EQ(codes, std::vector<int>{script.code});
  EXPECT_EQ(c->GetPeerUin(), 0u) << "an attempt that failed is found by nobody";
  EXPECT_NE(c->GetState(), SOCKET_STATE_CONNECTED);
  delete c;
  if (proxy != INVALID_SOCKET) ws::closesocket(proxy);
}

// The expected code depends on how far the exchange got. In version 5, an end during the choice of
// method or the password gives CONNECT_FAILED, and an end after the request has been sent gives
// CONNECT_NEGOTIATION_CLOSED. Both version 4 rows give CONNECT_FAILED. Where closes is false the
// proxy keeps its end open, so the client has to give up on the reply alone.
const ProxyScript kProxyScripts[] = {
    {"Socks5NoAcceptableMethod", 5, 1, {std::string("\x05\xFF", 2)}, false, CONNECT_FAILED},
    {"Socks5MethodNotOffered", 5, 0, {std::string("\x05\x02", 2)}, false, CONNECT_FAILED},
    {"Socks5OldVersionInTheMethodReply", 5, 0, {std::string("\x04\x00", 2)}, false, CONNECT_FAILED},
    {"Socks5PasswordRefused", 5, 1, {std::string("\x05\x02", 2), std::string("\x01\x01", 2)}, false,
     CONNECT_FAILED},
    {"Socks5ClosesAfterThePassword", 5, 1, {std::string("\x05\x02", 2)}, true, CONNECT_FAILED},
    {"Socks5RequestRefused", 5, 0,
     {std::string("\x05\x00", 2), std::string("\x05\x05\x00\x01\x7F\x00\x00\x01\x0F\xA0", 10)}, false,
     CONNECT_NEGOTIATION_CLOSED},
    {"Socks5ClosesAfterTheRequest", 5, 0, {std::string("\x05\x00", 2)}, true, CONNECT_NEGOTIATION_CLOSED},
    {"Socks4Refused", 4, 0, {std::string("\x00\x5B\x0F\xA0\x7F\x00\x00\x01", 8)}, false, CONNECT_FAILED},
    {"Socks4ClosesUnanswered", 4, 0, {}, true, CONNECT_FAILED},
};

INSTANTIATE_TEST_SUITE_P(Refusals, ScriptedProxy, ::testing::ValuesIn(kProxyScripts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
