#pragma once
// BCHttpAnswer: the answer of an update server to one GET, taken apart as
// it arrives. An answer that starts with "HTTP" has a header (which may
// come in several pieces, at most kHeaderLimit bytes) whose status must be
// 200 and whose Content-Length, when given, must be the size offered; any
// other answer is the file itself. The body may not grow past the size
// offered.
#include <string>

class BCHttpAnswer {
 public:
  enum Result { kMore = 0, kFailed = 1 };
  static constexpr size_t kHeaderLimit = 16384;

  void Start(long expected);
  // Appends the body bytes among data to *body.
  Result Feed(const char* data, size_t length, std::string* body);
  // The connection ended: bytes held back while the answer's kind was
  // still open are body bytes. kFailed when the header never ended.
  Result Finish(std::string* body);

  long BodyBytes() const { return m_body; }
  const std::string& Error() const { return m_error; }

 private:
  Result TakeBody(const char* data, size_t length, std::string* body);
  Result ReadHeader(std::string* body);
  Result Fail(const char* why);

  enum Phase { kDeciding, kHeader, kBody, kFailedPhase };
  Phase m_phase = kDeciding;
  std::string m_pending;
  long m_expected = 0;
  long m_body = 0;
  std::string m_error;
};

// "GET /<path> HTTP/1.0", the Host line and the empty line; the path's
// bytes outside letters, digits and "-._~/" percent-encoded.
std::string HttpRequestFor(const std::string& host, const std::string& path);
// The file name at the end of a remote path; empty when there is none
// ("", "." or "..").
std::string RemoteFileName(const std::string& path);
