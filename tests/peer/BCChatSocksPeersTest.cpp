// Joining a chat through a SOCKS proxy: through Dante to a raw host, and a
// proxy that refuses the connect, which ends in the status dialog's failure
// with no hello sent.
#include <gtest/gtest.h>

#include "ChatWindowFixture.h"
#include "peer/BCChatDialogs.h"
#include "resources/ids.h"
#include "support/SocksServers.h"

using namespace chattest;
using peertest::RawSocket;

namespace {

// Used both as the number in the address the client is given and as the UIN in the raw host's
// reply, and the two have to agree for the join to succeed.
constexpr uint32_t kHost = 6000;

BCConnectionSettings* ProxiedSettings(int proxyPort) {
  BCConnectionSettings* s = OwnSettings();
  s->m_address.m_connection = 2;
  s->m_address.m_ip = 0x0200000A;  // 10.0.0.2: not the host's address, so the proxy is used
  s->m_socksProxyAddress = kLoopback;
  s->m_socksPort = static_cast<DWORD>(proxyPort);
  s->m_socksVersion = 5;
  return s;
}

void HostAt(BCPeerAddress& host, int port) {
  host.m_number = kHost;
  host.m_ip = host.m_realIp = kLoopback;
  host.m_port = host.m_connectPort = port;
  host.m_protocolVersion = 4;
}

class ChatThroughSocks : public ChatWindowFixture {};

TEST_F(ChatThroughSocks, AJoinThroughDanteReachesTheHost) {
  auto dante = testsupport::SocksServer::StartDante();
  ASSERT_TRUE(dante);
  int hostPort = 0;
  RawSocket listener = RawSocket::Listen(&hostPort);
  BCPeerAddress host;
  HostAt(host, hostPort);
  ASSERT_GT(chat::JoinChatSession(nullptr, ProxiedSettings(dante->Port()), &host, hostPort, ""), 0);
  QuietFocus();
  PeerEnd toHost(AwaitAccept(listener));
  // Two frames come first: the 26-byte hello frame, then the chat hello, which holds the joiner's
  // UIN at offset 8.
  EXPECT_EQ(AwaitFrame(toHost).size(), 26u);
  Bytes hello = AwaitFrame(toHost);
  ASSERT_GE(hello.size(), 12u);
  EXPECT_EQ(peertest::Get32(hello, 8), kOwnUin);
  toHost.Socket().SendFrame(Reply(kHost, "Hank", hostPort, {}));
  // Takes the client's details frame off the stream, so that the typed 'q' is the next byte read.
  AwaitFrame(toHost);
  Await([&] { return Session()->Members().size() == 1; }, "the host's entry") ;
  Session()->TypeKey('q', 1);
  EXPECT_EQ(AwaitBytes(toHost, 1), (Bytes{'q'}));
}

TEST_F(ChatThroughSocks, AConnectTheProxyRefusesSendsNoHelloAndShowsTheFailure) {
  int proxyPort = 0;
  RawSocket proxy = RawSocket::Listen(&proxyPort);
  BCPeerAddress host;
  // Nothing needs to listen on 4999, because the test plays the proxy and never forwards the
  // request.
  HostAt(host, 4999);
  ASSERT_GT(chat::JoinChatSession(nullptr, ProxiedSettings(proxyPort), &host, 4999, ""), 0);
  PeerEnd client(AwaitAccept(proxy));
  // SOCKS version 5, one method offered, method 0 (no authentication). The answer {5, 0} below
  // accepts it, and only then does the client send its request.
  EXPECT_EQ(AwaitBytes(client, 3), (Bytes{5, 1, 0})) << "the greeting";
  client.Socket().SendBytes({5, 0});
  Bytes request = AwaitBytes(client, 10);
  // Four bytes of header, four of IPv4 address and two of port make 10.
  ASSERT_EQ(request.size(), 10u);
  EXPECT_EQ(request[1], 1) << "CONNECT";
  client.Socket().SendBytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0});  // connection refused
  Await([&] { return client.Socket().SeesClose(0); }, "the client closing");
  EXPECT_TRUE(client.Got().empty()) << "no hello after the refusal";
  ASSERT_TRUE(Window() && Window()->GetStatusDialog());
  char text[128] = {};
  ::GetDlgItemText(Window()->GetStatusDialog()->m_hWnd, IDC_CHAT_STATUS_TEXT, text, sizeof text);
  EXPECT_STREQ(text, "The chat could not be joined.");
  EXPECT_TRUE(Session()->Members().empty());
  EXPECT_TRUE(Session()->Pending().empty());
}

}  // namespace
