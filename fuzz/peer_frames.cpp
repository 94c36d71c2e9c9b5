// A direct connection between two clients taking the frames a peer sends:
// the hello frame (and the old handshake), then packets in the version 4
// form with check code and scrambling or in the old form, each tested and
// unpacked by the connection. A frame whose flag byte is odd is a clear
// version 4 body that the target scrambles first, so that it passes the test.
#include <functional>

#include "FuzzSockets.h"
#include "data/BCConnectionSettings.h"
#include "data/BCPacket.h"
#include "net/BCPeerCodes.h"
#include "net/BCPeerConnection.h"
#include "net/BCPeerPacketCodec.h"
#include "platform/afx/AfxWnd.h"

using fuzzsupport::Bytes;

namespace {

// The Sockets Window's part: takes the packets it is handed (answering 1,
// as the Sockets Window does) and frees them.
class OwnerWindow : public CWnd {
 public:
  OwnerWindow() { CreateEx(0, nullptr, "Fuzz Peers", 0, 0, 0, 0, 0, nullptr, nullptr); }
  LRESULT OnConnectionEvent(WPARAM code, LPARAM value) {
    if (code != PEER_CONN_PACKET) return 0;
    delete reinterpret_cast<BCPacket*>(value);
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnerWindow, CWnd)
  ON_MESSAGE(WM_PEER_CONNECTION_EVENT, OnConnectionEvent)
END_MESSAGE_MAP()

class Connection : public fuzzsupport::OnTheWire<BCPeerConnection> {
 public:
  using OnTheWire::OnTheWire;
  // As one this side opened: connected, the peer known, no hello awaited.
  void Opened() {
    m_state = SOCKET_STATE_CONNECTED;
    m_helloExpected = 0;
  }
};

// A frame: the 16-bit length, then the body; a flagged body is scrambled.
void Frame(Bytes& piece) {
  const BYTE flag = piece[0];
  Bytes body(piece.begin() + 1, piece.end());
  if ((flag & 1) && body.size() >= PEER_HEADER_LENGTH && body.size() < 0x10000)
    EncodePeerBody(body.data(), static_cast<int>(body.size()),
                   PEER_FIRST_POSITION + flag % (std::min<int>(static_cast<int>(body.size()), 256) - PEER_FIRST_POSITION),
                   flag % PEER_INDEX_LIMIT);
  piece = {static_cast<BYTE>(body.size() & 0xFF), static_cast<BYTE>(body.size() >> 8)};
  piece.insert(piece.end(), body.begin(), body.end());
}

Bytes Body(DWORD uin, WORD command, WORD sequence, const Bytes& data) {
  Bytes b = {static_cast<BYTE>(uin), static_cast<BYTE>(uin >> 8), static_cast<BYTE>(uin >> 16),
             static_cast<BYTE>(uin >> 24), 4, 0, 0, 0, 0, 0,
             static_cast<BYTE>(command), static_cast<BYTE>(command >> 8), static_cast<BYTE>(sequence),
             static_cast<BYTE>(sequence >> 8)};
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes Flagged(BYTE flag, const Bytes& body) {
  Bytes out = {flag};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

void WriteSeeds(const std::string& folder) {
  const Bytes hello = {0xFF, 7, 0, 3, 0, 0x88, 0x13, 0, 0, 0x11, 0x03, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1, 4, 0x89, 0x13, 0, 0};
  const Bytes message = Body(785, 2030, 0xFFFF, {0x92, 0x10, 0, 0, 1, 0, 6, 0, 'h', 'e', 'l', 'l', 'o', 0});
  Bytes seed = {0};
  for (const Bytes& b : {Flagged(0, hello), Flagged(1, message), Flagged(1, Body(785, 2010, 1, {1}))})
    fuzzsupport::AppendPiece(seed, b);
  fuzzsupport::WriteSeed(folder, "hello-then-packets", seed);
  Bytes old = {1};
  const Bytes handshake = {0x11, 0x03, 0, 0, 2, 0, 0xE4, 0x07, 0xFF, 0xFF, 0x11, 0x03, 0, 0, 0, 0, 0, 0};
  for (const Bytes& b : {Flagged(0, handshake), Flagged(0, {0x11, 0x03, 0, 0, 2, 0, 0xEE, 7, 1, 0, 'x'})})
    fuzzsupport::AppendPiece(old, b);
  fuzzsupport::WriteSeed(folder, "old-peer", old);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  if (LoadSocketLibrary("WSock32.dll") != 1) std::abort();
  return 0;
}

// Set-up byte: bit 0 the connection was opened to the peer (its UIN and
// version known), else accepted and waiting for its first frame. Then the frames.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static OwnerWindow* owner = new OwnerWindow;
  fuzzsupport::Input in(data, size);
  const BYTE setup = in.Byte();
  BCConnectionSettings settings;
  settings.m_address.m_number = 4242;
  auto* peer = new BCPeerAddress;
  {
    Connection connection(&settings, peer, WM_PEER_CONNECTION_EVENT, owner->GetSafeHwnd());
    if (setup & 1) {
      peer->m_number = 785;
      peer->m_protocolVersion = setup & 2 ? 7 : 2;
      connection.Opened();
    }
    fuzzsupport::Feed(connection, in, Frame);
  }
  fuzzsupport::PumpMessages();
  return 0;
}
