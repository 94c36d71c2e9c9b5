/*
 * Writes output lines and converts texts to and from their escaped form. Out flushes after each
 * line unless an OutBatch is open, in which case the flush waits for the last batch to close.
 */
#include "DriverLines.h"

#include <atomic>
#include <cstdio>

namespace driver {

namespace {
std::atomic<int> g_openBatches{0};  // opened by the main thread
}  // namespace

void Out(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  if (!g_openBatches) std::fflush(stdout);
}

OutBatch::OutBatch() { ++g_openBatches; }

OutBatch::~OutBatch() {
  // Batches may nest; only the outermost one brings the count to zero and flushes.
  if (--g_openBatches == 0) std::fflush(stdout);
}

std::string Escape(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    // Without the cast, 0xFE would be negative where char is signed and would miss its case.
    switch (static_cast<unsigned char>(*p)) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0xFE: out += "\\xfe"; break;
      default: out += *p; break;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[i + 1];
    if (next == '\\') out += '\\';
    else if (next == 'n') out += '\n';
    else if (next == 'r') out += '\r';
    else if (next == 't') out += '\t';
    else if (text.compare(i + 1, 3, "xfe") == 0) {
      out += static_cast<char>(0xFE);
      // Two here, one below and one from the loop step over the four characters of \xfe.
      i += 2;
    } else {
      out += '\\';
      continue;
    }
    ++i;
  }
  return out;
}

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

}  // namespace driver
