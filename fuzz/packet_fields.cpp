// Received packets: the server and peer header parsers, then the field
// readers of the packet stream (driven by a small script in the input) and
// every event's load from a received packet.
#include <cstdlib>

#include "FuzzSupport.h"
#include "data/BCEventRecord.h"
#include "data/BCPacket.h"
#include "testserver/ServerDatagram.h"

using fuzzsupport::Bytes;

namespace {

// Parses the received bytes as a server or peer packet, plays a script of field reads on it, then
// loads one event class from the same packet. Bit 0 of the mode byte picks the peer parser over
// the server one, and bit 1 is handed to the event's load. When the header parser refuses the
// bytes, neither the script nor the load runs.
constexpr int kEventClasses = 9;

// The remainder folds any byte onto a class: 255 gives 3, an info request. The last class sits in
// the default case, so adding one takes a new case as well as a higher kEventClasses. The caller
// deletes the result.
BCEventRecord* MakeEvent(int which) {
  switch (which % kEventClasses) {
    case 0: return new BCEventRecord;
    case 1: return new BCRequestEvent;
    case 2: return new BCMessageEvent;
    case 3: return new BCInfoRequestEvent;
    case 4: return new BCChatRequestEvent;
    case 5: return new BCFileRequestEvent;
    case 6: return new BCExternalRequestEvent;
    case 7: return new BCPhoneDetailsRequestEvent;
    default: return new BCPhoneDetailsReplyEvent;
  }
}

// One byte carries both the reader and its size: 0x15 is 21, so 21 % 12 picks case 9, and its high
// half, 1, gives a limit of 1 + 1 * 4 = 5.
void ReadField(BCPacket& packet, BYTE op) {
  char buffer[64];
  switch (op % 12) {
    case 0: packet.ReadInt(); break;
    case 1: packet.ReadFloat(); break;
    case 2: packet.ReadShort(); break;
    case 3: packet.ReadByte(); break;
    // The limit runs from 1 to 1 + 15 * 4 = 61, so it stays within the 64-byte buffer.
    case 4: packet.ReadStringInto(buffer, 1 + (op >> 4) * 4); break;
    case 5: std::free(packet.ReadString(op >> 4 == 15 ? -1 : (op >> 4) * 8)); break;
    case 6: std::free(packet.ReadLine()); break;
    // At most 255 >> 3 = 31 bytes, again within the buffer.
    case 7: packet.ReadBytes(buffer, op >> 3); break;
    case 8: std::free(packet.ReadCString()); break;
    case 9: packet.ReadCStringInto(buffer, 1 + (op >> 4) * 4); break;
    case 10: packet.Skip(op >> 4); break;
    default: packet.Seek(op >> 4); break;
  }
}

// mode, event class, script length, script, then the received bytes.
Bytes Seed(BYTE mode, BYTE event, const Bytes& script, const Bytes& received) {
  // The target takes the length modulo 32, so a script of 32 or more ops would spill into the
  // received bytes.
  Bytes out = {mode, event, static_cast<BYTE>(script.size())};
  out.insert(out.end(), script.begin(), script.end());
  out.insert(out.end(), received.begin(), received.end());
  return out;
}

void WriteSeeds(const std::string& folder) {
  testserver::PayloadWriter message;
  message.Dword(4242).Word(1).Text("hello").Dword(0x0100007F).Dword(0x0100007F).Dword(5000).Byte(4).Dword(0x10).Dword(7);
  Bytes server = {5, 0, 0, 4, 3, 2, 1, 0x0E, 1, 3, 0, 0, 0, 0x92, 0x10, 0, 0, 0, 0, 0, 0};
  server.insert(server.end(), message.Data().begin(), message.Data().end());
  fuzzsupport::WriteSeed(folder, "server-message", Seed(0, 2, {0, 2, 5, 0}, server));
  Bytes peer = {3, 0, 0xEE, 7, 2, 0};
  testserver::PayloadWriter chat;
  chat.Dword(4242).Word(2).Text("chat?").Dword(1).Dword(2).Dword(3).Byte(4).Dword(0).Text("room").Dword(4000).Dword(0).Dword(9);
  peer.insert(peer.end(), chat.Data().begin(), chat.Data().end());
  fuzzsupport::WriteSeed(folder, "peer-chat", Seed(1, 4, {5, 0x15, 3}, peer));
  Bytes stored = {5, 0, 0, 0, 0, 0, 0, 0xF8, 7, 1, 0, 0, 0, 0x92, 0x10, 0, 0, 0, 0, 0, 0};
  testserver::PayloadWriter old;
  old.Dword(4242).Word(2026).Byte(12).Byte(19).Byte(5).Byte(30).Word(4).Text("http://x\xFEsite");
  stored.insert(stored.end(), old.Data().begin(), old.Data().end());
  fuzzsupport::WriteSeed(folder, "stored-url", Seed(0, 0, {}, stored));
  fuzzsupport::WriteSeed(folder, "old-header", Seed(2, 8, {8, 9}, {2, 0, 0x5A, 0, 1, 0, 'a', 0, 0}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Input in(data, size);
  const BYTE mode = in.Byte();
  const BYTE which = in.Byte();
  Bytes script(in.Byte() % 32);
  for (BYTE& op : script) op = in.Byte();
  const Bytes received = in.Rest();
  const int length = static_cast<int>(received.size());

  BCPacket packet;
  const int parsed = mode & 1 ? packet.ParsePeerHeader(received.data(), length)
                              : packet.ParseServerHeader(received.data(), length);
  if (!parsed) return 0;
  packet.Seek(0);
  for (BYTE op : script) {
    // The try is inside the loop so that a read that throws ends only its own op and the script
    // goes on.
    try {
      ReadField(packet, op);
    } catch (const ZCException&) {
    }
  }
  // No seek comes between script and load, so the load is called with the packet wherever the
  // script left it.
  BCEventRecord* event = MakeEvent(which);
  try {
    event->LoadFromPacket(&packet, mode & 2);
  } catch (const ZCException&) {
  }
  delete event;
  return 0;
}
