// The readers of the texts that the incoming-event window's panes show: the
// text after a sender's basic info, a received contact list, a URL, a
// broadcast and a mail header's From text. The first byte picks the reader;
// the rest is the text (cut at its first NUL, as a received text is).
#include <string>

#include "FuzzSupport.h"
#include "messaging/BCPaneTexts.h"

using fuzzsupport::Bytes;

namespace {

enum Reader { kAfterBasicInfo, kContactList, kUrl, kBroadcast, kFromAddress, kBookmarkName, kReaderCount };

Bytes Seed(Reader reader, const std::string& text) {
  Bytes bytes{static_cast<std::uint8_t>(reader)};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

void WriteSeeds(const std::string& folder) {
  const std::string info = "nick\xFE" "first\xFE" "last\xFE" "a@b.c\xFE" "1\xFE";
  fuzzsupport::WriteSeed(folder, "after-basic-info", Seed(kAfterBasicInfo, info + "the rest"));
  fuzzsupport::WriteSeed(folder, "contact-list", Seed(kContactList, "2\xFE" "1234\xFE" "Ann\xFE" "5678\xFE" "Bob\xFE"));
  fuzzsupport::WriteSeed(folder, "contact-list-short", Seed(kContactList, "9\xFE" "1234"));
  fuzzsupport::WriteSeed(folder, "url", Seed(kUrl, "a page\xFEhttp://example.org/"));
  fuzzsupport::WriteSeed(folder, "broadcast", Seed(kBroadcast, info + "x\xFEnews\xFEhttp://e.org/\xFEGo"));
  fuzzsupport::WriteSeed(folder, "from", Seed(kFromAddress, "Ann <ann@example.org>"));
  fuzzsupport::WriteSeed(folder, "bookmark", Seed(kBookmarkName, "  a/b\xFEhttp://x/?a|b"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* c = text.c_str();
  switch (data[0] % kReaderCount) {
    case kAfterBasicInfo: {
      const char* rest = TextAfterBasicInfo(c);
      if (rest < c || rest > c + std::char_traits<char>::length(c)) __builtin_trap();
      break;
    }
    case kContactList:
      if (ReadContactListText(c).size() > kMaxReceivedContacts) __builtin_trap();
      break;
    case kUrl:
      ReadUrlText(c);
      break;
    case kBroadcast:
      ReadBroadcastText(TextAfterBasicInfo(c));
      break;
    case kFromAddress:
      if (AddressFromHeader(c).size() > 99) __builtin_trap();
      break;
    default: {
      const BCUrlText url = ReadUrlText(c);
      ProposedBookmarkName(url.description, url.url);
      break;
    }
  }
  return 0;
}
