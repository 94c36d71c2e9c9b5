/*
 * Sorts the bytes of one server answer into header and body while they arrive in pieces. Feed
 * holds the first bytes back until four are there, then either hands them to TakeBody or collects
 * a header for ReadHeader, which passes on what follows the empty line. Start comes before each
 * answer and Finish after its last piece. A failure lasts until the next Start, and kMore from
 * Finish still leaves the caller to compare BodyBytes with the size offered.
 */
#include "integration/BCHttpAnswer.h"

#include <strings.h>

#include <cctype>
#include <cstdio>

namespace {

constexpr size_t kLead = 4;
constexpr int kStatusOk = 200;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The carriage return is cut at the end only, where it is left over when a CRLF header is split at
// its line feeds. A text of nothing but blanks gives an empty string.
std::string Trimmed(const std::string& text) {
  size_t from = text.find_first_not_of(" \t");
  size_t to = text.find_last_not_of(" \t\r");
  return from == std::string::npos ? std::string() : text.substr(from, to - from + 1);
}

}  // namespace

void BCHttpAnswer::Start(long expected) {
  m_phase = kDeciding;
  m_pending.clear();
  m_expected = expected;
  m_body = 0;
  m_error.clear();
}

BCHttpAnswer::Result BCHttpAnswer::Fail(const char* why) {
  m_phase = kFailedPhase;
  m_error = why;
  return kFailed;
}

BCHttpAnswer::Result BCHttpAnswer::TakeBody(const char* data, size_t length, std::string* body) {
  // Checked before anything is appended: with 10 bytes offered and 8 taken, a piece of 3 would
  // make 11, so it fails and none of it reaches the body.
  if (m_body + static_cast<long>(length) > m_expected) return Fail("more bytes than offered");
  body->append(data, length);
  m_body += static_cast<long>(length);
  return kMore;
}

BCHttpAnswer::Result BCHttpAnswer::Feed(const char* data, size_t length, std::string* body) {
  switch (m_phase) {
    case kFailedPhase: return kFailed;
    case kBody: return TakeBody(data, length, body);
    case kDeciding:
      m_pending.append(data, length);
      // A first piece such as "HT" decides nothing yet and waits for the next one.
      if (m_pending.size() < kLead) return kMore;
      if (m_pending.compare(0, kLead, "HTTP") != 0) {
        m_phase = kBody;
        std::string bytes;
        bytes.swap(m_pending);
        return TakeBody(bytes.data(), bytes.size(), body);
      }
      m_phase = kHeader;
      return ReadHeader(body);
    case kHeader:
      m_pending.append(data, length);
      return ReadHeader(body);
  }
  return kFailed;
}

BCHttpAnswer::Result BCHttpAnswer::ReadHeader(std::string* body) {
  size_t end = m_pending.find("\r\n\r\n");
  size_t skip = 4;
  if (end == std::string::npos) {
    end = m_pending.find("\n\n");
    skip = 2;
  }
  if (end == std::string::npos || end > kHeaderLimit) {
    return m_pending.size() > kHeaderLimit ? Fail("a header that never ends") : kMore;
  }
  const std::string header = m_pending.substr(0, end);
  std::string rest = m_pending.substr(end + skip);
  m_pending.clear();
  int status = 0;
  // The starred fields are not counted, so a result of 1 means that the status itself was read.
  if (std::sscanf(header.c_str(), "HTTP/%*d.%*d %d", &status) != 1 || status != kStatusOk)
    return Fail("a status other than 200");
  // Starting at the first line feed skips the status line. Here at is the line feed before the
  // line looked at, next the one after it.
  for (size_t at = header.find('\n'); at != std::string::npos; at = header.find('\n', at + 1)) {
    size_t next = header.find('\n', at + 1);
    std::string line = header.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    size_t colon = line.find(':');
    if (colon == std::string::npos || Lower(Trimmed(line.substr(0, colon))) != "content-length") continue;
    const std::string value = Trimmed(line.substr(colon + 1));
    if (value.empty() || value.size() > 10 || value.find_first_not_of("0123456789") != std::string::npos)
      return Fail("a Content-Length that is not a number");
    if (std::stol(value) != m_expected) return Fail("a Content-Length other than the size offered");
  }
  m_phase = kBody;
  return TakeBody(rest.data(), rest.size(), body);
}

BCHttpAnswer::Result BCHttpAnswer::Finish(std::string* body) {
  if (m_phase == kFailedPhase) return kFailed;
  if (m_phase == kHeader) return Fail("a header that never ends");
  // A file of 3 bytes never reaches the four that Feed waits for, so it becomes body only here.
  if (m_phase == kDeciding) {
    m_phase = kBody;
    std::string bytes;
    bytes.swap(m_pending);
    return TakeBody(bytes.data(), bytes.size(), body);
  }
  return kMore;
}

std::string HttpRequestFor(const std::string& host, const std::string& path) {
  std::string encoded;
  size_t from = path.find_first_not_of('/');
  // Leading slashes are dropped because the request adds its own: "//a b" is asked for as
  // "/a%20b".
  for (size_t i = from == std::string::npos ? path.size() : from; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      encoded += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  return "GET /" + encoded + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
}

std::string RemoteFileName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return {};
  return name;
}
