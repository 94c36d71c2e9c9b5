#pragma once
// Trace output for developers: printf-style, to stderr, only when the
// environment variable ZEL_TRACE is set (looked at once, on the first call).
// When off, nothing is formatted.
void TRACE(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace platform {
bool TraceEnabled();
}
