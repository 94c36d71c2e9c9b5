/*
 * Exchanges datagrams with a server on the loopback address and turns the answers into
 * ServerPacket records. SendCommand builds and encodes a datagram and hands it to SendBytes, which
 * sends any bytes as they are. ReceiveCommand calls Receive until the wanted command comes or the
 * time is up. Acknowledgements go back through SendCommand with the uin and sessionId fields,
 * which nothing here fills in, so the caller sets them first.
 */
#include "RawClient.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

using testserver::Bytes;
using testserver::PayloadReader;
using testserver::PayloadWriter;

RawClient::RawClient(WORD serverPort) {
  m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in self{};
  self.sin_family = AF_INET;
  // The port stays 0, so the system picks a free one and several clients can run side by side.
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(m_socket, reinterpret_cast<sockaddr*>(&self), sizeof self);
  m_server.sin_family = AF_INET;
  m_server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  m_server.sin_port = htons(serverPort);
}

RawClient::~RawClient() { ::close(m_socket); }

void RawClient::SendCommand(DWORD u, DWORD session, WORD command, WORD sequence, WORD requestId,
                            const Bytes& data) {
  PayloadWriter w;
  w.Word(5).Word(0).Word(0).Dword(u).Dword(session).Word(command).Word(sequence).Word(requestId).Dword(0).Raw(data);
  Bytes d = w.Data();
  // A command without data would be a bare header; four more bytes make it longer than that before
  // it is encoded.
  if (d.size() <= CLIENT_HEADER_SIZE) w.Dword(0x12345678), d = w.Data();
  // A fixed start value makes the draws, and with them the encoding, the same in each run.
  m_draw = m_draw * 1103515245u + 12345u;
  const BYTE p = CheckPositionFor(d.size(), m_draw >> 8);
  EncodeClientDatagram(d.data(), d.size(), p, static_cast<BYTE>(m_draw >> 20));
  SendBytes(d);
}

void RawClient::SendBytes(const Bytes& d) {
  ::sendto(m_socket, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&m_server), sizeof m_server);
}

std::optional<ServerPacket> RawClient::Receive(std::chrono::milliseconds wait) {
  pollfd p{m_socket, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
  BYTE buffer[1024];
  ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
  // The cast keeps the comparison signed, so a failed recv with -1 is caught here too.
  if (n < static_cast<ssize_t>(SERVER_HEADER_SIZE)) return std::nullopt;
  Bytes d(buffer, buffer + n);
  ServerPacket packet;
  // Recorded, not enforced: a packet with a wrong code is still returned, and the caller decides.
  packet.checkOk = TestServerCheckCode(d.data(), d.size());
  Bytes header(d.begin() + 3, d.begin() + SERVER_HEADER_SIZE);
  PayloadReader r(header);
  r.Dword(packet.sessionId);
  r.Word(packet.command);
  r.Word(packet.sequence);
  r.Word(packet.requestId);
  r.Dword(packet.uin);
  packet.data.assign(d.begin() + SERVER_HEADER_SIZE, d.end());
  return packet;
}

std::optional<ServerPacket> RawClient::ReceiveCommand(WORD command, bool ack, std::chrono::milliseconds wait) {
  // One deadline for the whole search: if another packet comes after 1500 of 2000 ms, 500 ms are
  // left for the next.
  const auto end = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < end) {
    auto packet = Receive(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
    if (!packet) return std::nullopt;
    // 10 is the acknowledgement itself and is not answered with another. This stands before the
    // comparison, so the wanted packet is acknowledged as well.
    if (ack && packet->command != 10) Ack(*packet);
    if (packet->command == command) return packet;
  }
  return std::nullopt;
}

void RawClient::Ack(const ServerPacket& packet) {
  SendCommand(uin, sessionId, 10, packet.sequence, 0, {});
}

}  // namespace testsupport
