/*
 * Reads and writes numbers, floats and length-prefixed strings on a C stdio file, byte by byte in
 * little endian order so that the host's own order does not matter. The typed methods go through
 * ReadRaw and WriteRaw, which treat a closed file or a short transfer as a stream failure. Open
 * must come before them; the status calls and ReadIntoMemoryStream answer with plain values
 * instead of failing.
 */
#include "data/BCFileStream.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "data/BCMemoryStream.h"
#include "platform/system/WinFiles.h"

BCFileStream::~BCFileStream() { Close(); }

// An earlier file is closed first. The name is stored only after the open succeeded, so a failed
// Open leaves the stream closed and without a name.
void BCFileStream::Open(const char* name, DWORD tag) {
  Close();
  if (tag != TAG_READ && tag != TAG_WRIT && tag != TAG_APPN) tag = TAG_UPDT;
  m_file = platform::OpenStreamFile(name, tag);
  if (!m_file) ThrowStreamFailure();
  m_name = strdup(name);
}

void BCFileStream::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  std::free(m_name);
  m_name = nullptr;
}

void BCFileStream::Flush() {
  if (!m_file || std::fflush(m_file) != 0) ThrowStreamFailure();
}

// The end shows only after a read has run past it: having read exactly the last byte, this still
// answers 0.
int BCFileStream::IsEof() { return m_file ? std::feof(m_file) : 1; }

// A short read has already moved the file position, so a caller that catches the failure cannot
// simply repeat the read.
void BCFileStream::ReadRaw(void* out, std::size_t n) {
  if (!m_file) ThrowStreamFailure();
  if (n > 0 && std::fread(out, 1, n, m_file) != n) ThrowStreamFailure();
}

void BCFileStream::WriteRaw(const void* bytes, std::size_t n) {
  if (!m_file) ThrowStreamFailure();
  if (n > 0 && std::fwrite(bytes, 1, n, m_file) != n) ThrowStreamFailure();
}

std::int32_t BCFileStream::ReadInt() {
  BYTE b[4];
  ReadRaw(b, 4);
  // Each byte is widened to unsigned before its shift, so a high top byte does not overflow a
  // signed int. Bytes 01 02 00 00 give 513.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                   (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

std::int32_t BCFileStream::ReadLong() { return ReadInt(); }

float BCFileStream::ReadFloat() {
  std::int32_t bits = ReadInt();
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

std::int16_t BCFileStream::ReadShort() {
  BYTE b[2];
  ReadRaw(b, 2);
  return static_cast<std::int16_t>(b[0] | (b[1] << 8));
}

BYTE BCFileStream::ReadByte() {
  BYTE b;
  ReadRaw(&b, 1);
  return b;
}

int BCFileStream::ReadBytes(void* buffer, int n) {
  if (n < 0) ThrowStreamFailure();
  ReadRaw(buffer, static_cast<std::size_t>(n));
  return n;
}

// The length counts the terminator, so "abc" is stored with 4 and a null text with 0.
std::int16_t BCFileStream::ReadTextLength() {
  std::int16_t length = ReadShort();
  if (length < 0) ThrowStreamFailure();
  return length;
}

// Since the length includes the terminator, a length equal to size just fits. A null text comes
// back as an empty string here, whereas ReadString returns null.
char* BCFileStream::ReadStringInto(char* buffer, int size) {
  std::int16_t length = ReadTextLength();
  if (length > size) ThrowStreamFailure();
  if (length == 0) {
    if (size > 0) buffer[0] = '\0';
    return buffer;
  }
  ReadRaw(buffer, static_cast<std::size_t>(length));
  // The last byte is overwritten, so the result is terminated whatever the file held there.
  buffer[length - 1] = '\0';
  return buffer;
}

// The caller owns the result and releases it with free.
char* BCFileStream::ReadString(int maximum) {
  std::int16_t length = ReadTextLength();
  if (length > StringLimit(maximum)) ThrowStreamFailure();
  if (length == 0) return nullptr;
  char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length)));
  if (!text) ThrowStreamFailure();
  try {
    ReadRaw(text, static_cast<std::size_t>(length));
  } catch (...) {
    std::free(text);
    throw;
  }
  text[length - 1] = '\0';
  return text;
}

char* BCFileStream::ReadLine() { return nullptr; }

// Buffered writes are flushed first, because fstat sees only what has reached the file.
std::int32_t BCFileStream::GetSize() {
  struct stat st;
  if (!m_file || std::fflush(m_file) != 0 || fstat(fileno(m_file), &st) != 0) return 0;
  return static_cast<std::int32_t>(st.st_size);
}

int BCFileStream::ReadKeyword(int, ...) { return -1; }

void BCFileStream::WriteByte(BYTE value) { WriteRaw(&value, 1); }

void BCFileStream::WriteBytes(const void* bytes, int n) {
  if (n < 0) ThrowStreamFailure();
  WriteRaw(bytes, static_cast<std::size_t>(n));
}

void BCFileStream::WriteChar(char value) { WriteRaw(&value, 1); }

void BCFileStream::WriteInt(std::int32_t value) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  BYTE b[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
  WriteRaw(b, 4);
}

void BCFileStream::WriteLong(std::int32_t value) { WriteInt(value); }

void BCFileStream::WriteFloat(float value) {
  std::int32_t bits;
  std::memcpy(&bits, &value, 4);
  WriteInt(bits);
}

void BCFileStream::WriteShort(std::int16_t value) {
  std::uint16_t v = static_cast<std::uint16_t>(value);
  BYTE b[2] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)};
  WriteRaw(b, 2);
}

// The length is checked before anything is written, so an overlong text leaves the file unchanged;
// the longest allowed is 32766 characters. A null text writes just the zero length, as WriteRaw
// skips empty transfers.
void BCFileStream::WriteString(const char* text) {
  std::size_t length = text ? std::strlen(text) + 1 : 0;
  if (length > 32767) ThrowStreamFailure();
  WriteShort(static_cast<std::int16_t>(length));
  WriteRaw(text, length);
}

void BCFileStream::WriteStrings(int, ...) {}

void BCFileStream::WriteNewline() {}

int BCFileStream::IsOpen() { return m_file != nullptr; }

// On a file opened for both directions, C stdio requires a repositioning such as this between a
// read and a following write.
int BCFileStream::Seek(std::int32_t offset) {
  if (!m_file || offset < 0 || std::fseek(m_file, offset, SEEK_SET) != 0) return 0;
  return 1;
}

std::int32_t BCFileStream::Tell() { return m_file ? static_cast<std::int32_t>(std::ftell(m_file)) : 0; }

int BCFileStream::ReadIntoMemoryStream(BCMemoryStream& memory, int n) {
  if (!m_file || n <= 0) return 0;
  std::int32_t at = memory.Tell();
  // Reserve comes before GetBuffer, since growing may move the buffer. At position 10 with n 100
  // and 30 bytes read, the position ends at 40.
  memory.Reserve(at + n);
  std::size_t count = std::fread(memory.GetBuffer() + at, 1, static_cast<std::size_t>(n), m_file);
  memory.Seek(at + static_cast<std::int32_t>(count));
  return static_cast<int>(count);
}
