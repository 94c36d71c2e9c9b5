/*
 * A null text or one within the limit goes to the stream as given; only longer ones are copied.
 */
#include "data/BCRecordText.h"

#include <cstring>

#include "data/BCUtil.h"

void WriteRecordString(BCStream* stream, const char* text) {
  if (text == nullptr || std::strlen(text) <= static_cast<size_t>(kMaxRecordText)) {
    stream->WriteString(text);
    return;
  }
  char buffer[kMaxRecordText + 1];
  stream->WriteString(CopyTextCut(buffer, sizeof buffer, text));
}
