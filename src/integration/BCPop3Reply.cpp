#include "integration/BCPop3Reply.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

constexpr char kEnd[] = "\r\n.\r\n";
constexpr int kEndLength = 5;

// A decimal number of at most nine digits at text[*at], which moves past it.
bool ReadNumber(const std::string& text, size_t* at, int* value) {
  size_t start = *at;
  long n = 0;
  while (*at < text.size() && std::isdigit(static_cast<unsigned char>(text[*at]))) {
    if (*at - start >= 9) return false;
    n = n * 10 + (text[*at] - '0');
    ++*at;
  }
  if (*at == start) return false;
  *value = static_cast<int>(n);
  return true;
}

void SkipBlanks(const std::string& text, size_t* at) {
  while (*at < text.size() && (text[*at] == ' ' || text[*at] == '\t')) ++*at;
}

// Past the status indicator and the blanks after it; false without them.
bool SkipIndicator(const std::string& text, size_t* at) {
  *at = 0;
  while (*at < text.size() && !std::isspace(static_cast<unsigned char>(text[*at]))) ++*at;
  size_t before = *at;
  SkipBlanks(text, at);
  return *at > before;
}

}  // namespace

void BCPop3Reply::Start(bool multiLine) {
  m_text.clear();
  m_multiLine = multiLine;
  m_complete = false;
  m_firstLineDone = false;
  m_length = 0;
  std::memset(m_tail, 0, sizeof m_tail);
}

bool BCPop3Reply::AtEnd(char c) {
  std::memmove(m_tail, m_tail + 1, kEndLength - 1);
  m_tail[kEndLength - 1] = c;
  if (c != '\n') return false;
  if (!m_firstLineDone) {
    m_firstLineDone = true;
    // A refusal is one line; so is every reply but the TOP answer.
    if (!m_multiLine || m_text.empty() || m_text[0] != '+') return true;
  }
  // The status line's own CR LF also counts toward the end mark, so that an
  // answer with no lines at all ("+OK\r\n.\r\n") ends.
  return std::memcmp(m_tail, kEnd, kEndLength) == 0;
}

BCPop3Reply::Result BCPop3Reply::Feed(const char* data, int length) {
  if (m_complete) return Judge();
  for (int i = 0; i < length; ++i) {
    if (m_text.size() < static_cast<size_t>(kKeep)) m_text.push_back(data[i]);
    ++m_length;
    if (AtEnd(data[i])) {
      m_complete = true;
      return Judge();
    }
    if (!m_firstLineDone && m_length >= kLineLimit) {
      m_complete = true;
      return kBad;
    }
  }
  return kMore;
}

BCPop3Reply::Result BCPop3Reply::Judge() const {
  return !m_text.empty() && m_text[0] == '+' ? kGood : kBad;
}

bool ParsePop3Stat(const std::string& reply, int* count, int* size) {
  size_t at = 0;
  if (!SkipIndicator(reply, &at) || !ReadNumber(reply, &at, count)) return false;
  size_t before = at;
  SkipBlanks(reply, &at);
  return at > before && ReadNumber(reply, &at, size);
}

bool ParsePop3Uidl(const std::string& reply, std::string* id) {
  size_t at = 0;
  int number = 0;
  if (!SkipIndicator(reply, &at) || !ReadNumber(reply, &at, &number)) return false;
  size_t before = at;
  SkipBlanks(reply, &at);
  if (at == before) return false;
  size_t end = reply.find_first_of("\r\n", at);
  if (end == std::string::npos) end = reply.size();
  // An id is printable, without blanks.
  for (size_t i = at; i < end; ++i)
    if (reply[i] <= ' ' || reply[i] > '~') return false;
  if (end == at) return false;
  *id = reply.substr(at, end - at);
  return true;
}

std::string FindHeaderField(const std::string& header, const char* name, size_t limit) {
  const size_t nameLength = std::strlen(name);
  for (size_t line = 0; line < header.size();) {
    // The header ends at its empty line.
    if (header[line] == '\r' || header[line] == '\n') break;
    if (header.size() - line >= nameLength && strncasecmp(header.c_str() + line, name, nameLength) == 0) {
      size_t at = line + nameLength;
      if (at < header.size() && (header[at] == ' ' || header[at] == '\t')) ++at;
      size_t end = header.find_first_of("\r\n", at);
      if (end == std::string::npos) end = header.size();
      return header.substr(at, std::min(end - at, limit));
    }
    size_t next = header.find('\n', line);
    if (next == std::string::npos) break;
    line = next + 1;
  }
  return {};
}
