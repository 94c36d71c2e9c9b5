/*
 * Prints formatted text to stderr behind a switch that the first call fixes for the rest of the
 * run.
 */
#include "platform/system/WinTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform {

bool TraceEnabled() {
  static const bool enabled = std::getenv("ZEL_TRACE") != nullptr;
  return enabled;
}

}  // namespace platform

void TRACE(const char* format, ...) {
  if (!platform::TraceEnabled() || !format) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}
