#pragma once
// Frames between the user's processes over their Unix-domain sockets.
//
// Header, 12 bytes: 'Z' 'I', version 1, type; a serial (uint32 LE) that a
// reply repeats; the body length (uint32 LE), at most kMaxFrameBody. The
// body is a sequence of fields: u8, u32, u64 (little-endian) and byte
// strings (a u32 length, then the bytes). Every length is checked against
// what the frame holds before anything is allocated.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::ipc {

inline constexpr std::uint8_t kFrameVersion = 1;
inline constexpr std::size_t kFrameHeader = 12;
inline constexpr std::uint32_t kMaxFrameBody = 16u << 20;

enum FrameType : std::uint8_t {
  kFrameConnect = 1,  // service, topic, client process, client instance, wild
  kFrameWildQuery = 2,
  kFrameTransact = 3,  // type, format, format name, item, data
  kFrameAdvData = 4,   // format, format name, item, data
  kFrameCopyData = 5,  // window, wParam, dwData, data
  kFrameFindWindow = 6,
  kFrameReply = 0x80,  // or-ed into the type of the request answered
};

struct Frame {
  std::uint8_t type = 0;
  std::uint32_t serial = 0;
  std::string body;
};

class FrameWriter {
 public:
  FrameWriter& U8(std::uint8_t v);
  FrameWriter& U32(std::uint32_t v);
  FrameWriter& U64(std::uint64_t v);
  FrameWriter& Bytes(const void* data, std::size_t size);
  FrameWriter& Str(const std::string& s) { return Bytes(s.data(), s.size()); }
  std::string Take() { return std::move(m_out); }

 private:
  std::string m_out;
};

// Reads fields in order; any field past the end makes Ok() false for good.
class FrameReader {
 public:
  explicit FrameReader(const std::string& body) : m_body(body) {}
  std::uint8_t U8();
  std::uint32_t U32();
  std::uint64_t U64();
  std::string Str();
  bool Ok() const { return m_ok; }
  // All fields read and nothing left over.
  bool Done() const { return m_ok && m_at == m_body.size(); }

 private:
  bool Need(std::size_t n);
  const std::string& m_body;
  std::size_t m_at = 0;
  bool m_ok = true;
};

// The header of a frame with that type, serial and body length.
std::string FrameHeader(std::uint8_t type, std::uint32_t serial, std::uint32_t length);

enum class HeaderCheck { Incomplete, Good, Bad };
// Checks the header at the start of data; on Good fills type, serial and length.
HeaderCheck ParseHeader(std::string_view data, Frame* frame, std::uint32_t* length);

}  // namespace platform::ipc
