/*
 * Turns integers and byte strings into little-endian bytes and back, and builds and checks the
 * 12-byte header in front of a body. FrameWriter appends fields to one string and FrameReader
 * takes them off again in order; fields carry no tag, so both ends must agree on the sequence. A
 * failed read gives 0 or an empty string, and the caller learns of it from Ok() or Done()
 * afterwards.
 */
#include "platform/ipc/IpcFrame.h"

namespace platform::ipc {

namespace {

void PutLE(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t GetLE(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  // Without the unsigned char step a byte such as 0xFF would be sign-extended and set the higher
  // bits too.
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

}  // namespace

FrameWriter& FrameWriter::U8(std::uint8_t v) {
  PutLE(m_out, v, 1);
  return *this;
}
FrameWriter& FrameWriter::U32(std::uint32_t v) {
  PutLE(m_out, v, 4);
  return *this;
}
FrameWriter& FrameWriter::U64(std::uint64_t v) {
  PutLE(m_out, v, 8);
  return *this;
}
FrameWriter& FrameWriter::Bytes(const void* data, std::size_t size) {
  PutLE(m_out, size, 4);
  if (size) m_out.append(static_cast<const char*>(data), size);
  return *this;
}

bool FrameReader::Need(std::size_t n) {
  // m_at never passes the size, so the subtraction cannot wrap, whereas m_at + n could for a huge
  // n.
  if (!m_ok || m_body.size() - m_at < n) m_ok = false;
  return m_ok;
}

std::uint8_t FrameReader::U8() {
  if (!Need(1)) return 0;
  return static_cast<std::uint8_t>(GetLE(m_body, (m_at += 1) - 1, 1));
}
std::uint32_t FrameReader::U32() {
  if (!Need(4)) return 0;
  return static_cast<std::uint32_t>(GetLE(m_body, (m_at += 4) - 4, 4));
}
std::uint64_t FrameReader::U64() {
  if (!Need(8)) return 0;
  return GetLE(m_body, (m_at += 8) - 8, 8);
}
std::string FrameReader::Str() {
  std::uint32_t n = U32();
  // When the length itself was cut off, n is 0 but m_ok is already false, so this still returns an
  // empty string.
  if (!Need(n)) return {};
  std::string s = m_body.substr(m_at, n);
  m_at += n;
  return s;
}

std::string FrameHeader(std::uint8_t type, std::uint32_t serial, std::uint32_t length) {
  std::string h = {'Z', 'I', static_cast<char>(kFrameVersion), static_cast<char>(type)};
  PutLE(h, serial, 4);
  PutLE(h, length, 4);
  return h;
}

HeaderCheck ParseHeader(std::string_view data, Frame* frame, std::uint32_t* length) {
  if (data.size() < kFrameHeader) {
    // A wrong start is refused as soon as it shows.
    static const char start[] = {'Z', 'I', static_cast<char>(kFrameVersion)};
    for (std::size_t i = 0; i < data.size() && i < 3; ++i)
      if (data[i] != start[i]) return HeaderCheck::Bad;
    return HeaderCheck::Incomplete;
  }
  if (data[0] != 'Z' || data[1] != 'I' || data[2] != static_cast<char>(kFrameVersion)) return HeaderCheck::Bad;
  frame->type = static_cast<std::uint8_t>(data[3]);
  frame->serial = static_cast<std::uint32_t>(GetLE(data, 4, 4));
  *length = static_cast<std::uint32_t>(GetLE(data, 8, 4));
  if (*length > kMaxFrameBody) return HeaderCheck::Bad;
  return HeaderCheck::Good;
}

}  // namespace platform::ipc
