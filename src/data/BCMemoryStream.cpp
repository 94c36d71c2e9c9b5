/*
 * Reads and writes little-endian values in one heap block, with a single position shared by both
 * directions. Numbers pass through small byte arrays into one raw read, which checks the bounds,
 * or one raw write, which grows the block when needed; both then advance the position. Reads are
 * bounded by the capacity and not by the amount written, so a reader must know where its data
 * ends. To read back what was written, seek to 0 first.
 */
#include "data/BCMemoryStream.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

template <class T>
T FromLittleEndian(const BYTE* p) {
  std::uint32_t v = 0;
  // The first byte is the lowest on any machine: 34 12 gives 0x1234.
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  T out;
  // A 4-byte type may be a float, whose bits must be copied; a cast would convert the number
  // instead.
  if constexpr (sizeof(T) == 4) {
    std::memcpy(&out, &v, 4);
  } else {
    out = static_cast<T>(v);
  }
  return out;
}

template <class T>
void ToLittleEndian(T value, BYTE* p) {
  std::uint32_t v = 0;
  // make_unsigned_t does not accept float, so it stays in the branch that is dropped for 4-byte
  // types.
  if constexpr (sizeof(T) == 4)
    std::memcpy(&v, &value, 4);
  else
    v = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<T>>(value));
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

}  // namespace

BCMemoryStream::~BCMemoryStream() { std::free(m_buffer); }

void BCMemoryStream::Open(const char*, DWORD) {}

void BCMemoryStream::Close() {
  std::free(m_buffer);
  m_buffer = nullptr;
  m_position = 0;
  m_capacity = 0;
}

int BCMemoryStream::IsEof() { return 0; }

bool BCMemoryStream::Fits(std::int32_t n) const {
  // The sum is taken in 64 bits so that a large n cannot wrap round. With position 8 and capacity
  // 10, n = 2 fits and n = 3 does not.
  return n >= 0 && m_position >= 0 && static_cast<std::int64_t>(m_position) + n <= m_capacity;
}

void BCMemoryStream::ReadRaw(void* out, std::int32_t n) {
  if (!Fits(n)) ThrowStreamFailure();
  // An empty stream has a null buffer, which memcpy must not be given even for zero bytes.
  if (n > 0) std::memcpy(out, m_buffer + m_position, static_cast<std::size_t>(n));
  m_position += n;
}

void BCMemoryStream::Grow(std::int32_t n) {
  if (n == 0) return;
  // n is a change, not a target size. A negative n shrinks the block, but a result of zero or less
  // is refused.
  std::int64_t capacity = static_cast<std::int64_t>(m_capacity) + n;
  if (capacity <= 0 || capacity > INT32_MAX) ThrowStreamFailure();
  BYTE* block = static_cast<BYTE*>(std::realloc(m_buffer, static_cast<std::size_t>(capacity)));
  // When realloc fails the old block stays alive and m_buffer still holds it, so the contents
  // survive the throw.
  if (!block) ThrowStreamFailure();
  // The new bytes become readable at once, and realloc leaves them undefined.
  if (capacity > m_capacity)
    std::memset(block + m_capacity, 0, static_cast<std::size_t>(capacity - m_capacity));
  m_buffer = block;
  m_capacity = static_cast<std::int32_t>(capacity);
}

void BCMemoryStream::WriteRaw(const void* bytes, std::int32_t n) {
  if (n < 0) ThrowStreamFailure();
  // Grows by all of n and not by the shortfall: position 8, capacity 10 and n = 4 give capacity 14
  // and position 12. GetSize() can therefore exceed the bytes written, which Tell() counts. A
  // write that would fill the block exactly grows it too, even after Reserve.
  if (static_cast<std::int64_t>(m_position) + n >= m_capacity) Grow(n);
  if (n > 0) std::memcpy(m_buffer + m_position, bytes, static_cast<std::size_t>(n));
  m_position += n;
}

void BCMemoryStream::Reserve(std::int32_t n) {
  if (m_capacity < n) Grow(n - m_capacity);
}

std::int32_t BCMemoryStream::ReadInt() {
  BYTE b[4];
  ReadRaw(b, 4);
  return FromLittleEndian<std::int32_t>(b);
}

std::int32_t BCMemoryStream::ReadLong() { return ReadInt(); }

float BCMemoryStream::ReadFloat() {
  BYTE b[4];
  ReadRaw(b, 4);
  return FromLittleEndian<float>(b);
}

std::int16_t BCMemoryStream::ReadShort() {
  BYTE b[2];
  ReadRaw(b, 2);
  return FromLittleEndian<std::int16_t>(b);
}

BYTE BCMemoryStream::ReadByte() {
  BYTE b;
  ReadRaw(&b, 1);
  return b;
}

int BCMemoryStream::ReadBytes(void* buffer, int n) {
  ReadRaw(buffer, n);
  return n;
}

std::int16_t BCMemoryStream::ReadTextLength(int limit) {
  std::int16_t length = ReadShort();
  if (length < 0 || length > limit || !Fits(length)) ThrowStreamFailure();
  return length;
}

char* BCMemoryStream::ReadStringInto(char* buffer, int size) {
  std::int16_t length = ReadTextLength(size);
  if (length == 0) {
    if (size > 0) buffer[0] = '\0';
    return buffer;
  }
  ReadRaw(buffer, length);
  // The length counts the NUL, so the last byte read is forced to be one, whatever the data held
  // there.
  buffer[length - 1] = '\0';
  return buffer;
}

char* BCMemoryStream::ReadString(int maximum) {
  std::int16_t length = ReadTextLength(StringLimit(maximum));
  if (length == 0) return nullptr;
  char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length)));
  if (!text) ThrowStreamFailure();
  // ReadTextLength has checked that these bytes are there, so this read cannot throw and leak the
  // new block.
  ReadRaw(text, length);
  text[length - 1] = '\0';
  return text;
}

char* BCMemoryStream::ReadLine() { return nullptr; }

std::int32_t BCMemoryStream::GetSize() { return m_capacity; }

int BCMemoryStream::ReadKeyword(int, ...) { return -1; }

void BCMemoryStream::WriteByte(BYTE value) { WriteRaw(&value, 1); }

void BCMemoryStream::WriteBytes(const void* bytes, int n) { WriteRaw(bytes, n); }

void BCMemoryStream::WriteChar(char value) { WriteRaw(&value, 1); }

void BCMemoryStream::WriteInt(std::int32_t value) {
  BYTE b[4];
  ToLittleEndian(value, b);
  WriteRaw(b, 4);
}

void BCMemoryStream::WriteLong(std::int32_t value) { WriteInt(value); }

void BCMemoryStream::WriteFloat(float value) {
  BYTE b[4];
  ToLittleEndian(value, b);
  WriteRaw(b, 4);
}

void BCMemoryStream::WriteShort(std::int16_t value) {
  BYTE b[2];
  ToLittleEndian(value, b);
  WriteRaw(b, 2);
}

void BCMemoryStream::WriteString(const char* text) {
  // Null writes length 0 and an empty text length 1, so ReadString gives null for the first and an
  // empty text for the second.
  std::size_t length = text ? std::strlen(text) + 1 : 0;
  if (length > 32767) ThrowStreamFailure();
  // One growth for the length field and the text together.
  std::int32_t n = static_cast<std::int32_t>(length + 2);
  if (static_cast<std::int64_t>(m_position) + n >= m_capacity) Grow(n);
  ToLittleEndian(static_cast<std::int16_t>(length), m_buffer + m_position);
  if (length) std::memcpy(m_buffer + m_position + 2, text, length);
  m_position += n;
}

void BCMemoryStream::WriteStrings(int, ...) {}

void BCMemoryStream::WriteNewline() {}

int BCMemoryStream::IsOpen() { return 1; }

int BCMemoryStream::Seek(std::int32_t offset) {
  // The capacity itself is a valid offset: it is the end, where the next read of a byte or more
  // throws.
  if (offset < 0 || offset > m_capacity) return 0;
  m_position = offset;
  return 1;
}

std::int32_t BCMemoryStream::Tell() { return m_position; }

// The NUL that ends a C text at the position, or null when none follows (an
// empty stream, also one without a buffer, holds none).
const void* BCMemoryStream::FindTerminator() const {
  if (!Fits(1)) return nullptr;
  return std::memchr(m_buffer + m_position, 0, static_cast<std::size_t>(m_capacity - m_position));
}

char* BCMemoryStream::ReadCString() {
  const void* end = FindTerminator();
  if (!end) ThrowStreamFailure();
  std::int32_t length = static_cast<std::int32_t>(static_cast<const BYTE*>(end) - (m_buffer + m_position));
  if (length == 0) {
    ++m_position;
    return nullptr;
  }
  char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
  if (!text) ThrowStreamFailure();
  ReadRaw(text, length + 1);
  return text;
}

char* BCMemoryStream::ReadCStringInto(char* buffer, int size) {
  const void* end = FindTerminator();
  if (!end) ThrowStreamFailure();
  std::int32_t length = static_cast<std::int32_t>(static_cast<const BYTE*>(end) - (m_buffer + m_position));
  // Checked before anything is read, so a text that is too long leaves the position at its start.
  // "ab" needs a size of 3.
  if (length + 1 > size) ThrowStreamFailure();
  ReadRaw(buffer, length + 1);
  return buffer;
}

void BCMemoryStream::InsertByteAtFront(BYTE value) {
  if (m_position + 1 >= m_capacity) Grow(1);
  // Only the bytes before the position move up: at position 3, bytes 0 to 2 become 1 to 3 and the
  // old byte 3 is overwritten.
  if (m_position > 0) std::memmove(m_buffer + 1, m_buffer, static_cast<std::size_t>(m_position));
  m_buffer[0] = value;
  ++m_position;
}

void BCMemoryStream::WriteCString(const char* text) {
  if (!text) text = "";
  WriteRaw(text, static_cast<std::int32_t>(std::strlen(text) + 1));
}

BYTE* BCMemoryStream::CopyBuffer() {
  // Asks for at least one byte, because malloc(0) may return null, which would look like a
  // failure.
  BYTE* copy = static_cast<BYTE*>(std::malloc(m_position > 0 ? static_cast<std::size_t>(m_position) : 1));
  if (!copy) ThrowStreamFailure();
  if (m_position > 0) std::memcpy(copy, m_buffer, static_cast<std::size_t>(m_position));
  return copy;
}

int BCMemoryStream::Skip(std::int32_t n) {
  if (!Fits(n)) return 0;
  m_position += n;
  return 1;
}

void BCMemoryStream::DiscardFront(std::int32_t n) {
  if (n < 0 || n > m_position) return;
  // With position 10 and n = 4, bytes 4 to 9 move to 0 to 5 and the position becomes 6. The ranges
  // can overlap, hence memmove; the capacity stays as it is.
  if (n < m_position) std::memmove(m_buffer, m_buffer + n, static_cast<std::size_t>(m_position - n));
  m_position -= n;
}
