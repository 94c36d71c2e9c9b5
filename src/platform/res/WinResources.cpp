/*
 * Finds strings by id with a binary search over the sorted table; FindString hands out the table's
 * own pointer, while LoadString copies what fits into the caller's buffer.
 */
#include "platform/res/WinResources.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

const detail::StringEntry* FindEntry(UINT id) {
  const detail::StringEntry* begin = detail::kStringTable;
  const detail::StringEntry* end = begin + detail::kStringTableSize;
  const detail::StringEntry* it =
      std::lower_bound(begin, end, id, [](const detail::StringEntry& e, UINT key) { return e.id < key; });
  return (it != end && it->id == id) ? it : nullptr;
}

// Backs off from a cut that would split a UTF-8 sequence.
size_t Utf8Cut(const char* text, size_t length, size_t limit) {
  if (length <= limit) return length;
  // text[cut] is the first byte left out, so a continuation byte there means the cut is inside a
  // character. For "aé" (3 bytes) and limit 2 it backs off to 1.
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

const char* FindString(UINT id) {
  const detail::StringEntry* e = FindEntry(id);
  return e ? e->text : nullptr;
}

}  // namespace platform

int LoadString(HINSTANCE, UINT id, LPSTR buf, int bufSize) {
  if (!buf || bufSize <= 0) return 0;
  const platform::detail::StringEntry* e = platform::FindEntry(id);
  if (!e) {
    buf[0] = '\0';
    return 0;
  }
  size_t n = platform::Utf8Cut(e->text, e->length, static_cast<size_t>(bufSize - 1));
  std::memcpy(buf, e->text, n);
  buf[n] = '\0';
  return static_cast<int>(n);
}
