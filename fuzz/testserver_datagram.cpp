// The project's server taking client datagrams: the check and unscrambling,
// then its sessions, sequencing and command handlers. Each input is a list of
// datagrams; one whose flag byte is odd is a plain header and data that the
// target encodes first, so that the handlers behind the check are reached.
#include "FuzzSupport.h"
#include "net/BCDatagramCodec.h"
#include "testserver/ServerDatagram.h"
#include "testserver/TestServer.h"

using fuzzsupport::Bytes;

namespace {

// Lays out a 24-byte header in clear, then the data. The sender number is fixed at 4242, while the
// caller picks the command, sequence and session.
Bytes Plain(WORD command, WORD sequence, DWORD session, const Bytes& data) {
  testserver::PayloadWriter w;
  w.Word(5).Word(0).Word(0).Dword(4242).Dword(session).Word(command).Word(sequence).Word(0).Dword(0).Raw(data);
  return w.Data();
}

void WriteSeeds(const std::string& folder) {
  testserver::PayloadWriter login;
  login.Dword(1234).Text("secret").Dword(0x7F000001).Dword(0x7F000001).Byte(4).Dword(5).Dword(0);
  testserver::PayloadWriter event;
  event.Dword(777).Word(1).Text("hello");
  using W = testserver::PayloadWriter;
  // All but the last share session 99, so the commands after the login can run in the session it
  // names; the new-user request uses 98.
  const Bytes commands[] = {
      Plain(testserver::CLI_LOGIN, 1, 99, login.Data()),
      Plain(testserver::CLI_USER_EVENT, 2, 99, event.Data()),
      Plain(testserver::CLI_KEEPALIVE, 3, 99, {1, 2, 3, 4}),
      Plain(testserver::CLI_ACK, 1, 99, {0, 0, 0, 0}),
      Plain(testserver::CLI_CONTACT_LIST, 4, 99, W().Byte(2).Dword(4242).Dword(777).Data()),
      Plain(testserver::CLI_SET_STATUS, 5, 99, W().Dword(0x100).Data()),
      Plain(testserver::CLI_VISIBLE_LIST, 6, 99, W().Byte(1).Dword(777).Data()),
      Plain(testserver::CLI_VISIBILITY_CHANGE, 7, 99, W().Dword(777).Byte(1).Byte(1).Data()),
      Plain(testserver::CLI_STORED_EVENTS_REQUEST, 8, 99, {0, 0, 0, 0}),
      Plain(testserver::CLI_SEARCH_BY_NAME, 9, 99, W().Text("n").Text("").Text("").Text("").Data()),
      Plain(testserver::CLI_OWNER_DETAILS, 10, 99,
            W().Text("c").Word(1).Byte(2).Text("s").Word(3).Byte(1).Text("p").Text("h").Text("a").Dword(4).Data()),
      Plain(testserver::CLI_RANDOM_GROUPS_VERSION, 11, 99, W().Word(100).Dword(0).Data()),
      Plain(testserver::CLI_CLIENT_RELAY_REQUEST, 12, 99,
            W().Dword(777).Dword(1).Dword(2).Byte(4).Dword(3).Dword(4).Word(4).Data()),
      Plain(testserver::CLI_NEW_USER, 13, 98, W().Text("pw").Dword(1).Dword(2).Data())};
  Bytes all;
  int n = 0;
  for (const Bytes& c : commands) {
    Bytes one;
    // Flag byte 1 sets only bit 0: the target encodes the datagram, with position selector 0 and
    // source port 4000.
    Bytes flagged = {1};
    flagged.insert(flagged.end(), c.begin(), c.end());
    fuzzsupport::AppendPiece(one, flagged);
    // The same piece also joins the combined seed, where the login comes before the other
    // commands.
    fuzzsupport::AppendPiece(all, flagged);
    fuzzsupport::WriteSeed(folder, "command" + std::to_string(n++), one);
  }
  fuzzsupport::WriteSeed(folder, "session", all);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new server for each input keeps sessions and sequence numbers from leaking into the next
  // run, so a finding can be replayed from its input alone.
  testserver::TestServer server;
  fuzzsupport::Input in(data, size);
  // The cap of 64 pieces bounds the time of one run; bytes after them are ignored.
  for (int i = 0; i < 64 && in.Left() > 0; ++i) {
    Bytes piece = in.Piece();
    // An empty piece has no flag byte to read, but it still uses up one of the 64 turns.
    if (piece.empty()) continue;
    const bool encode = piece[0] & 1;
    Bytes datagram(piece.begin() + 1, piece.end());
    // A datagram outside these lengths goes to the server unencoded, even when its flag is odd.
    if (encode && datagram.size() >= MIN_CLIENT_DATAGRAM && datagram.size() <= MAX_CLIENT_DATAGRAM) {
      const BYTE p = CheckPositionFor(datagram.size(), piece[0] >> 1);
      // Encodes in place; the last argument comes from the length, not from a random source, so
      // runs repeat exactly.
      EncodeClientDatagram(datagram.data(), datagram.size(), p, static_cast<BYTE>(datagram.size()));
    }
    // The flag's top bit also picks the port, letting one input speak from two endpoints: 0x83
    // means encode, selector 65, port 4001.
    server.ProcessDatagram(datagram, {0x0100007F, static_cast<WORD>(4000 + (piece[0] >> 7))});
  }
  return 0;
}
