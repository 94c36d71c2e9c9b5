// The server socket's sends when the socket layer cannot take a datagram at
// once: it waits for FD_WRITE instead of dropping it. The layer's send is
// replaced through the binding table (every socket call goes through it).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "data/BCConnectionSettings.h"
#include "data/BCPacket.h"
#include "net/BCServerSocket.h"
#include "net/BCSocketApi.h"
#include "net/BCSocketWnd.h"
#include "net/BCSocks5Relay.h"
#include "testserver/ServerDatagram.h"

namespace {

using testserver::Bytes;

// What the replaced send answers: 0 passes through to the real one.
int g_refusal = 0;
decltype(g_SocketApi.send) g_realSend = nullptr;

int RefusingSend(SOCKET s, const char* bytes, int length, int flags) {
  if (g_refusal == 0) return g_realSend(s, bytes, length, flags);
  g_SocketApi.WSASetLastError(g_refusal);
  return SOCKET_ERROR;
}

class ServerSocketSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(LoadSocketLibrary("WSock32.dll"), 1);
    g_realSend = g_SocketApi.send;
    g_SocketApi.send = RefusingSend;
    ASSERT_TRUE(window.CreateHidden("Send Test"));
    // The server: a non-blocking loopback socket that the test reads.
    server = g_SocketApi.socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(server, INVALID_SOCKET);
    SOCKADDR_IN at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = g_SocketApi.inet_addr("127.0.0.1");
    int length = sizeof at;
    ASSERT_NE(g_SocketApi.bind(server, reinterpret_cast<SOCKADDR*>(&at), sizeof at), SOCKET_ERROR);
    ASSERT_NE(g_SocketApi.getsockname(server, reinterpret_cast<SOCKADDR*>(&at), &length), SOCKET_ERROR);
    ULONG on = 1;
    g_SocketApi.ioctlsocket(server, FIONBIO, &on);
    serverIp = at.sin_addr.s_addr;
    serverPort = g_SocketApi.ntohs(at.sin_port);
  }
  void TearDown() override {
    g_refusal = 0;
    g_SocketApi.send = g_realSend;
    g_SocketApi.closesocket(server);
    FreeSocketLibrary();
  }

  // A direct server socket connected to the test's server.
  std::unique_ptr<BCServerSocket> Connected() {
    auto* peer = new BCPeerAddress;
    peer->m_ip = peer->m_realIp = serverIp;
    peer->m_port = serverPort;
    auto socket = std::make_unique<BCServerSocket>(window.GetSafeHwnd(), &settings, peer);
    EXPECT_EQ(socket->CreateHandle(0), 1);
    EXPECT_EQ(socket->ConnectTo(0), 0);
    EXPECT_TRUE(socket->IsConnected());
    return socket;
  }

  // Every datagram that reaches the server within a short wait.
  std::vector<Bytes> Received() {
    std::vector<Bytes> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) {
      BYTE buffer[2048];
      const int n = g_SocketApi.recv(server, reinterpret_cast<char*>(buffer), sizeof buffer, 0);
      if (n > 0)
        out.emplace_back(buffer, buffer + n);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return out;
  }

  static std::vector<WORD> Commands(const std::vector<Bytes>& datagrams) {
    std::vector<WORD> out;
    for (const Bytes& d : datagrams) {
      auto c = testserver::ParseClientDatagram(d);
      out.push_back(c ? c->command : 0);
    }
    return out;
  }

  static int Send(BCServerSocket& socket, WORD command) {
    BCPacket packet(command, 1);
    packet.WriteInt(0x01020304);
    return socket.SendPacket(&packet);
  }

  BCSocketWnd window;
  BCConnectionSettings settings;
  SOCKET server = INVALID_SOCKET;
  DWORD serverIp = 0;
  WORD serverPort = 0;
};

TEST_F(ServerSocketSendTest, DatagramsThatWouldBlockWaitForTheWriteNotice) {
  auto socket = Connected();
  g_refusal = WSAEWOULDBLOCK;
  EXPECT_EQ(Send(*socket, 1000), 1);
  EXPECT_EQ(Send(*socket, 1070), 1);
  EXPECT_EQ(socket->QueueCount(), 2);
  g_refusal = 0;
  EXPECT_TRUE(Received().empty());
  socket->OnSend(0);  // FD_WRITE: room again
  EXPECT_EQ(Commands(Received()), (std::vector<WORD>{1000, 1070}));
  EXPECT_EQ(socket->QueueCount(), 0);
  // Later sends go out at once again, whole and checked.
  EXPECT_EQ(Send(*socket, 1110), 1);
  EXPECT_EQ(Commands(Received()), (std::vector<WORD>{1110}));
}

TEST_F(ServerSocketSendTest, ADatagramSentBehindWaitingOnesKeepsItsPlace) {
  auto socket = Connected();
  g_refusal = WSAEWOULDBLOCK;
  EXPECT_EQ(Send(*socket, 1000), 1);
  g_refusal = 0;
  // The layer could take it now, but the first one has not gone yet.
  EXPECT_EQ(Send(*socket, 1070), 1);
  EXPECT_TRUE(Received().empty());
  socket->OnSend(0);
  EXPECT_EQ(Commands(Received()), (std::vector<WORD>{1000, 1070}));
}

TEST_F(ServerSocketSendTest, ARefusedDatagramIsReportedAndDropped) {
  auto socket = Connected();
  g_refusal = WSAECONNREFUSED;
  EXPECT_EQ(Send(*socket, 1000), 0);
  EXPECT_EQ(socket->QueueCount(), 0);
  g_refusal = 0;
  EXPECT_EQ(Send(*socket, 1070), 1);
  EXPECT_EQ(Commands(Received()), (std::vector<WORD>{1070}));
}

TEST_F(ServerSocketSendTest, TheRelayWaitsForTheWriteNoticeToo) {
  BCServerSocket owner(window.GetSafeHwnd(), &settings, new BCPeerAddress);
  BCSocks5Relay relay(&owner);
  ASSERT_EQ(relay.Open(), 1);
  ASSERT_EQ(relay.ConnectRelay(serverIp, g_SocketApi.htons(serverPort)), 1);
  const BYTE datagram[] = {5, 0, 1, 2, 3};
  g_refusal = WSAEWOULDBLOCK;
  EXPECT_EQ(relay.SendDatagram(datagram, sizeof datagram, 0x04030201, 4000), 1);
  g_refusal = 0;
  EXPECT_TRUE(Received().empty());
  relay.OnSend(0);
  const std::vector<Bytes> got = Received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Bytes{0, 0, 0, 1, 1, 2, 3, 4, 0x0F, 0xA0, 5, 0, 1, 2, 3}));
  relay.Reset();
}

}  // namespace
