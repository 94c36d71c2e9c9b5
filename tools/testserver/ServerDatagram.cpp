/*
 * Turns client datagrams into commands and builds the server's own, with all numbers
 * little-endian. Incoming bytes are checked, decoded and split into header fields and data, which
 * handlers take apart with PayloadReader; replies are put together with PayloadWriter and wrapped
 * by BuildServerDatagram. The reader and writer mirror each other, so a change of encoding must be
 * made in both.
 */
#include "testserver/ServerDatagram.h"

namespace testserver {
namespace {

DWORD Le32(const BYTE* p) {
  // Each byte is widened to DWORD before the shift; as a signed int, a high byte of 0x80 or more
  // would overflow.
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

constexpr std::size_t kLongestDatagram = 700;

}  // namespace

std::optional<ClientCommand> ParseClientDatagram(Bytes d, DatagramFault* fault) {
  DatagramFault f = DatagramFault::None;
  // The order matters: the length is checked before any byte is read, and the version before
  // decoding. The first failure is the one reported.
  if (d.size() < MIN_CLIENT_DATAGRAM) f = DatagramFault::TooShort;
  else if (d.size() > kLongestDatagram) f = DatagramFault::TooLong;
  else if (Le16(d.data()) != 5) f = DatagramFault::WrongVersion;
  else if (!DecodeClientDatagram(d.data(), d.size())) f = DatagramFault::BadCheck;
  if (fault) *fault = f;
  if (f != DatagramFault::None) return std::nullopt;
  ClientCommand c;
  c.uin = Le32(&d[6]);
  c.sessionId = Le32(&d[10]);
  c.command = Le16(&d[14]);
  c.sequence = Le16(&d[16]);
  c.requestId = Le16(&d[18]);
  c.data.assign(d.begin() + CLIENT_HEADER_SIZE, d.end());
  return c;
}

Bytes BuildServerDatagram(const ServerHeader& h, const Bytes& data, BYTE p, BYTE k) {
  PayloadWriter w;
  w.Word(5).Byte(0).Dword(h.sessionId).Word(h.command).Word(h.sequence).Word(h.requestId)
      .Dword(h.uin).Dword(0).Raw(data);
  Bytes d = w.Data();
  // The code is computed while the check field still holds its zeros, and only then written in.
  const DWORD check = ServerCheckCode(d.data(), d.size(), p, k);
  for (int i = 0; i < 4; ++i) d[SERVER_CHECK_OFFSET + i] = static_cast<BYTE>(check >> (8 * i));
  return d;
}

PayloadWriter& PayloadWriter::Dword(DWORD v) {
  for (int i = 0; i < 4; ++i) m_data.push_back(static_cast<BYTE>(v >> (8 * i)));
  return *this;
}
PayloadWriter& PayloadWriter::Word(WORD v) {
  m_data.push_back(static_cast<BYTE>(v));
  m_data.push_back(static_cast<BYTE>(v >> 8));
  return *this;
}
PayloadWriter& PayloadWriter::Byte(BYTE v) {
  m_data.push_back(v);
  return *this;
}
PayloadWriter& PayloadWriter::Text(const std::string& text) {
  // The length counts the closing zero: "abc" is sent as 4, the three letters and a 0.
  Word(static_cast<WORD>(text.size() + 1));
  m_data.insert(m_data.end(), text.begin(), text.end());
  m_data.push_back(0);
  return *this;
}
PayloadWriter& PayloadWriter::Raw(const Bytes& bytes) {
  m_data.insert(m_data.end(), bytes.begin(), bytes.end());
  return *this;
}

bool PayloadReader::Take(std::size_t n, const BYTE*& p) {
  // A failure is lasting: once one read runs short, all later ones fail too, even if enough bytes
  // remain for them.
  if (!m_ok || Remaining() < n) return m_ok = false;
  p = m_data.data() + m_pos;
  m_pos += n;
  return true;
}
bool PayloadReader::Dword(DWORD& v) {
  const BYTE* p;
  if (!Take(4, p)) return false;
  v = Le32(p);
  return true;
}
bool PayloadReader::Word(WORD& v) {
  const BYTE* p;
  if (!Take(2, p)) return false;
  v = Le16(p);
  return true;
}
bool PayloadReader::Byte(BYTE& v) {
  const BYTE* p;
  if (!Take(1, p)) return false;
  v = *p;
  return true;
}
bool PayloadReader::Text(std::string& text) {
  WORD length;
  const BYTE* p;
  if (!Word(length)) return false;
  if (length == 0) {
    text.clear();
    return true;
  }
  if (!Take(length, p)) return false;
  // The last counted byte is dropped as the terminator without being looked at.
  text.assign(reinterpret_cast<const char*>(p), length - 1);
  return true;
}

}  // namespace testserver
