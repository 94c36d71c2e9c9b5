#pragma once
// The driver's output: one line per event or answer on standard output,
// texts escaped so that each stays on its line.
#include <string>

#include "platform/kernel/WinTypes.h"

namespace driver {

void Out(const std::string& line);
// While one is open the lines go out together when it closes, not one
// write each: a start reports every contact and every unread event at once.
class OutBatch {
 public:
  OutBatch();
  ~OutBatch();
  OutBatch(const OutBatch&) = delete;
  OutBatch& operator=(const OutBatch&) = delete;
};
// Backslash, newline, carriage return, tab and the field separator 0xFE are
// escaped (\\, \n, \r, \t, \xfe).
std::string Escape(const char* text);
std::string Hex(DWORD value);
// The escapes of Escape read back; any other backslash stays as it is.
std::string Unescape(const std::string& text);

}  // namespace driver
