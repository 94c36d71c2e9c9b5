#pragma once
// BCPop3Reply: one reply of a POP3 server, gathered from the pieces that
// the connection receives. A one-line reply ends at its LF; a multi-line
// one (the answer to TOP) at the line holding a single ".", however long it
// is, of which the first kKeep bytes are kept. A multi-line answer whose
// first line is negative ends with that line. A one-line reply that grows
// past kLineLimit bytes without ending is bad input and fails.
#include <string>

class BCPop3Reply {
 public:
  enum Result { kMore = 0, kGood = 1, kBad = 2 };
  static constexpr int kKeep = 4095;
  static constexpr int kLineLimit = 4096;

  void Start(bool multiLine);
  // Takes every byte given; the bytes after a complete reply are dropped.
  Result Feed(const char* data, int length);
  // The reply's first kKeep bytes.
  const std::string& Text() const { return m_text; }
  bool Complete() const { return m_complete; }

 private:
  Result Judge() const;
  bool AtEnd(char c);

  std::string m_text;
  bool m_multiLine = false;
  bool m_complete = false;
  bool m_firstLineDone = false;
  long m_length = 0;
  char m_tail[5] = {};  // the last bytes received, newest last
};

// The numbers of a "+OK count size" answer: false when either is missing,
// not a decimal number or out of range.
bool ParsePop3Stat(const std::string& reply, int* count, int* size);
// The id of a "+OK number id" answer, CR LF not included: false when there
// is none.
bool ParsePop3Uidl(const std::string& reply, std::string* id);
// The value of a header field (name with its colon) that starts a line of
// the header, matched without regard to case, to the line's end and at
// most limit characters; empty when there is none.
std::string FindHeaderField(const std::string& header, const char* name, size_t limit);
