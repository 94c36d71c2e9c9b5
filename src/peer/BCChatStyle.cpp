#include "peer/BCChatStyle.h"

namespace {
bool IsContinuation(BYTE b) { return (b & 0xC0) == 0x80; }
}  // namespace

void BCChatStyle::SetFace(const char* text) {
  if (!text) text = "";
  int longest = static_cast<int>(sizeof face) - 1;
  int length = static_cast<int>(std::strlen(text));
  int n = Utf8Boundary(text, length < longest ? length : longest);
  std::memcpy(face, text, static_cast<size_t>(n));
  face[n] = '\0';
}

int Utf8Boundary(const char* text, int n) {
  int length = static_cast<int>(std::strlen(text));
  if (n >= length) return length;
  const auto* bytes = reinterpret_cast<const BYTE*>(text);
  // The byte at n starts the character that would be cut: back off to it.
  while (n > 0 && IsContinuation(bytes[n])) --n;
  return n;
}

int Utf8LastCharLength(const BYTE* bytes, int n) {
  if (n <= 0) return 0;
  int start = n - 1;
  int back = 0;
  while (start > 0 && IsContinuation(bytes[start]) && back < 3) {
    --start;
    ++back;
  }
  BYTE lead = bytes[start];
  int expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // A lead byte whose character is whole ends here; anything else is one
  // stray byte.
  return expected == n - start && (expected > 1 || !IsContinuation(lead)) ? expected : 1;
}
