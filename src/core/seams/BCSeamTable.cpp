/*
 * Writes the default seam entries' one-line reports to standard error and supplies their answers
 * and null-tolerant arguments.
 */
#include "core/seams/BCSeamTable.h"

#include <cstdarg>
#include <cstdio>

#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"

namespace {

void SayLine(const char* format, va_list args) {
  std::fputs("zel: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

}  // namespace

namespace least {

// Returns the answer unchanged, so a default entry can report and answer in one return statement.
int Say(int answer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  SayLine(format, args);
  va_end(args);
  return answer;
}

int Refuse(BCConnectionSettings* settings, const char* format, ...) {
  // The record goes before the line is formatted, so no argument may point into it. A null record
  // is harmless to delete.
  delete settings;
  va_list args;
  va_start(args, format);
  SayLine(format, args);
  va_end(args);
  return -1;
}

unsigned Uin(const BCContact* contact) { return contact ? contact->m_number : 0u; }
unsigned Uin(const BCPeerAddress* address) { return address ? address->m_number : 0u; }

const char* DisplayName(const BCContact* contact) {
  return contact && contact->GetDisplayName() ? contact->GetDisplayName() : "";
}

}  // namespace least
