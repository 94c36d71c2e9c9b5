#pragma once
// Builds stored records byte by byte, the way older data versions laid them
// out, for the readers' version gates; and a fresh home for store tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/BCMemoryStream.h"
#include "support/TempHome.h"

namespace recordtest {

class Bytes {
 public:
  Bytes& U8(int v) { m_bytes.push_back(static_cast<std::uint8_t>(v)); return *this; }
  Bytes& U16(int v) { U8(v & 0xFF); return U8((v >> 8) & 0xFF); }
  Bytes& I32(std::int64_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<int>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& Text(const char* s) {
    if (s == nullptr) return U16(0);
    int n = static_cast<int>(std::strlen(s)) + 1;
    U16(n);
    for (int i = 0; i < n; ++i) U8(static_cast<unsigned char>(s[i]));
    return *this;
  }
  Bytes& Append(const Bytes& other) {
    m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
    return *this;
  }
  // A memory stream holding exactly these bytes (its capacity is their
  // count), positioned at 0.
  void Fill(BCMemoryStream& stream) const {
    stream.WriteBytes(m_bytes.data(), static_cast<int>(m_bytes.size()));
    stream.Seek(0);
  }
  size_t Size() const { return m_bytes.size(); }
  std::vector<std::uint8_t> m_bytes;
};

// The bytes a stream wrote, from 0 to its position.
inline std::vector<std::uint8_t> Written(BCMemoryStream& stream) {
  const BYTE* data = stream.GetBuffer();
  return std::vector<std::uint8_t>(data, data + stream.Tell());
}

// Rewinds a written stream for reading.
inline void Rewind(BCMemoryStream& stream) { stream.Seek(0); }

}  // namespace recordtest
