/*
 * Packs an address-book export into one flat byte vector and unpacks it again. Put appends
 * integers low byte first and Reader takes them back the same way, so the two public functions
 * must go through the same fields in the same order. Reader keeps one position, which moves only
 * past bytes already checked to be there.
 */
#include "data/BCAddressBookExport.h"

namespace {

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int width) {
  // The value 0x0102 with width 2 is stored as the bytes 02 01.
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

class Reader {
 public:
  Reader(const std::uint8_t* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}
  std::size_t Left() const { return m_size - m_at; }
  bool Take(int width, std::uint32_t* value) {
    if (Left() < static_cast<std::size_t>(width)) return false;
    *value = 0;
    for (int i = 0; i < width; ++i) *value |= static_cast<std::uint32_t>(m_bytes[m_at++]) << (8 * i);
    return true;
  }
  // A 32-bit length and that many bytes.
  bool Piece(std::vector<std::uint8_t>* out) {
    std::uint32_t length = 0;
    // Take has already moved past the length field, so Left() counts only the bytes behind it.
    if (!Take(4, &length) || static_cast<std::int32_t>(length) < 0 || length > Left()) return false;
    out->assign(m_bytes + m_at, m_bytes + m_at + length);
    m_at += length;
    return true;
  }

 private:
  const std::uint8_t* m_bytes;
  std::size_t m_size;
  std::size_t m_at = 0;
};

}  // namespace

std::vector<std::uint8_t> WriteAddressBookExport(const BCAddressBookExport& file) {
  std::vector<std::uint8_t> out;
  Put(out, file.version, 2);
  Put(out, file.owner, 4);
  Put(out, static_cast<std::uint32_t>(file.index.size()), 4);
  out.insert(out.end(), file.index.begin(), file.index.end());
  Put(out, static_cast<std::uint32_t>(file.data.size()), 4);
  out.insert(out.end(), file.data.begin(), file.data.end());
  return out;
}

bool ReadAddressBookExport(const std::uint8_t* bytes, std::size_t size, BCAddressBookExport* out) {
  *out = BCAddressBookExport{};
  // The result was emptied above, but a later failure can leave it partly filled, so only the
  // return value tells whether it is usable.
  if (size > kAddressBookExportLimit) return false;
  Reader in(bytes, size);
  std::uint32_t version = 0;
  if (!in.Take(2, &version) || !in.Take(4, &out->owner)) return false;
  out->version = static_cast<std::uint16_t>(version);
  if (!in.Piece(&out->index) || !in.Piece(&out->data)) return false;
  return in.Left() == 0;
}
