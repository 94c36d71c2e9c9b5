// Replies of a POP3 server as the mail checker reads them: pieces fed to the
// reply reader in one-line or multi-line mode, and every complete reply
// taken apart as a STAT and a UIDL answer and searched for header fields.
#include <string>

#include "FuzzSupport.h"
#include "integration/BCPop3Reply.h"

using fuzzsupport::Bytes;

namespace {

Bytes Seed(BYTE mode, const std::vector<std::string>& pieces) {
  Bytes out{mode};
  for (const std::string& p : pieces) fuzzsupport::AppendPiece(out, Bytes(p.begin(), p.end()));
  return out;
}

void WriteSeeds(const std::string& folder) {
  using fuzzsupport::WriteSeed;
  WriteSeed(folder, "stat", Seed(0, {"+OK 3 1", "200\r\n"}));
  WriteSeed(folder, "uidl", Seed(0, {"+OK 1 abc\r\n"}));
  WriteSeed(folder, "top", Seed(1, {"+OK\r\nFrom: a\r\nSubject: b\r", "\n\r\n.\r\n"}));
  WriteSeed(folder, "refused-top", Seed(1, {"-ERR no\r\n"}));
}

void Use(const BCPop3Reply& reply) {
  int count = 0, size = 0;
  std::string id;
  ParsePop3Stat(reply.Text(), &count, &size);
  ParsePop3Uidl(reply.Text(), &id);
  FindHeaderField(reply.Text(), "From:", 511);
  FindHeaderField(reply.Text(), "X-UIDL:", 199);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Input in(data, size);
  BCPop3Reply reply;
  reply.Start(in.Byte() & 1);
  while (in.Left() > 0) {
    Bytes piece = in.Piece();
    if (reply.Feed(reinterpret_cast<const char*>(piece.data()), static_cast<int>(piece.size())) != BCPop3Reply::kMore) {
      Use(reply);
      reply.Start(piece.size() & 1);
    }
  }
  return 0;
}
