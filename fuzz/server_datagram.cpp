// Server datagrams as the client takes them: the acceptance test with its
// check code, then the header parser; and client datagrams through the
// codec's encoding and decoding.
#include "FuzzSupport.h"
#include "data/BCConnectionSettings.h"
#include "net/BCDatagramCodec.h"
#include "data/BCPacket.h"
#include "net/BCServerSocket.h"
#include "testserver/ServerDatagram.h"

using fuzzsupport::Bytes;

namespace {

// Shared by the seeds and the socket, so that a seed is not turned away for a foreign session.
constexpr DWORD kSession = 0x01020304;

void WriteSeeds(const std::string& folder) {
  const testserver::ServerHeader header{kSession, 270, 3, 0, 4242};
  fuzzsupport::WriteSeed(folder, "event", testserver::BuildServerDatagram(header, {1, 0, 0, 0, 1, 0, 3, 0, 'h', 'i', 0}, 21, 9));
  fuzzsupport::WriteSeed(folder, "ack", testserver::BuildServerDatagram({kSession, 10, 1, 0, 4242}, {}, 5, 200));
  fuzzsupport::WriteSeed(folder, "version3", {3, 0, 14, 1, 2, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0});
  // Fields are little-endian: 0x92, 0x10 is 4242, and 4, 3, 2, 1 is kSession.
  Bytes client = {5, 0, 0, 0, 0, 0, 0x92, 0x10, 0, 0, 4, 3, 2, 1, 0xE8, 3, 1, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 'd'};
  EncodeClientDatagram(client.data(), client.size(), 25, 7);
  fuzzsupport::WriteSeed(folder, "client", client);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BCConnectionSettings settings;
  static BCServerSocket socket(nullptr, &settings, new BCPeerAddress);
  // The socket is kept from one input to the next, so the session id is set again each time.
  socket.SetSessionId(kSession);
  const int length = static_cast<int>(size);
  // Called directly as well, so that datagrams CheckIncoming rejects still reach it.
  TestServerCheckCode(data, size);
  if (socket.CheckIncoming(data, length)) {
    BCPacket packet;
    if (packet.ParseServerHeader(data, length)) {
      // The loop below has no other end than the ZCException that ReadByte throws when the packet
      // runs out.
      packet.Seek(0);
      try {
        while (true) packet.ReadByte();
      } catch (const ZCException&) {
      }
    }
  }
  // Decoding changes the bytes in place, and the fuzzer's input must stay as it is.
  Bytes copy(data, data + size);
  DecodeClientDatagram(copy.data(), copy.size());
  if (size >= MIN_CLIENT_DATAGRAM) {
    // Filled again from the input, since decoding has altered the copy.
    copy.assign(data, data + size);
    EncodeClientDatagram(copy.data(), copy.size(), CheckPositionFor(size, data[0]), data[1]);
  }
  return 0;
}
