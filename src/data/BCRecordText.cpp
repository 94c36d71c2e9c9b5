#include "data/BCRecordText.h"

#include <cstring>

void WriteRecordString(BCStream* stream, const char* text) {
  if (text == nullptr || std::strlen(text) <= static_cast<size_t>(kMaxRecordText)) {
    stream->WriteString(text);
    return;
  }
  size_t n = kMaxRecordText;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  char buffer[kMaxRecordText + 1];
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  stream->WriteString(buffer);
}
