#pragma once
// A bare client for testing the project's server: it writes client datagrams
// with the check code and scrambling and reads the server's replies.
#include <netinet/in.h>

#include <chrono>
#include <optional>
#include <string>

#include "testserver/ServerDatagram.h"

namespace testsupport {

struct ServerPacket {
  DWORD sessionId = 0;
  WORD command = 0;
  WORD sequence = 0;
  WORD requestId = 0;
  DWORD uin = 0;
  bool checkOk = false;
  testserver::Bytes data;
};

class RawClient {
 public:
  explicit RawClient(WORD serverPort);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  void SendCommand(DWORD uin, DWORD sessionId, WORD command, WORD sequence, WORD requestId,
                   const testserver::Bytes& data);
  void SendBytes(const testserver::Bytes& datagram);
  std::optional<ServerPacket> Receive(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
  // The next packet of that command, skipping others; acknowledges sequenced
  // packets on the way when ack is set.
  std::optional<ServerPacket> ReceiveCommand(WORD command, bool ack = false,
                                             std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
  void Ack(const ServerPacket& packet);

  DWORD uin = 0;
  DWORD sessionId = 0;

 private:
  int m_socket = -1;
  sockaddr_in m_server{};
  unsigned m_draw = 12345;
};

}  // namespace testsupport
