// Answers of an update server as the download reads them: the expected
// size from the front of the input, then the pieces that arrive, then the
// end of the connection.
#include <string>

#include "FuzzSupport.h"
#include "integration/BCHttpAnswer.h"

using fuzzsupport::Bytes;

namespace {

Bytes Seed(std::uint16_t size, const std::vector<std::string>& pieces) {
  Bytes out{static_cast<std::uint8_t>(size & 0xFF), static_cast<std::uint8_t>(size >> 8)};
  for (const std::string& p : pieces) fuzzsupport::AppendPiece(out, Bytes(p.begin(), p.end()));
  return out;
}

void WriteSeeds(const std::string& folder) {
  using fuzzsupport::WriteSeed;
  WriteSeed(folder, "bare", Seed(5, {"hel", "lo"}));
  WriteSeed(folder, "header", Seed(5, {"HTTP/1.0 200 OK\r\nContent-Le", "ngth: 5\r\n\r\nhello"}));
  WriteSeed(folder, "not-found", Seed(5, {"HTTP/1.1 404 Not Found\r\n\r\n"}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Input in(data, size);
  BCHttpAnswer answer;
  answer.Start(in.Word());
  std::string body;
  while (in.Left() > 0) {
    Bytes piece = in.Piece();
    if (answer.Feed(reinterpret_cast<const char*>(piece.data()), piece.size(), &body) == BCHttpAnswer::kFailed)
      return 0;
  }
  answer.Finish(&body);
  if (static_cast<long>(body.size()) != answer.BodyBytes()) __builtin_trap();
  return 0;
}
