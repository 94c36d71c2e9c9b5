#pragma once
// The program's string table, compiled at build time from
// resources/strings/*.txt (format: see the head of any of those files).
#include <cstddef>

#include "platform/kernel/WinTypes.h"

// Win32's LoadString: copies the string into buf, cut to bufSize - 1 bytes
// (never inside a UTF-8 sequence) and terminated; returns the bytes copied,
// or 0 (with an empty buf) when the id has no string.
int LoadString(HINSTANCE instance, UINT id, LPSTR buf, int bufSize);

namespace platform {

// The whole string of an id, or nullptr when the table has none.
const char* FindString(UINT id);

namespace detail {
struct StringEntry {
  UINT id;
  const char* text;
  unsigned length;
};
extern const StringEntry kStringTable[];  // sorted by id
extern const std::size_t kStringTableSize;
}  // namespace detail

}  // namespace platform
