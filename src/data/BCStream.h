#pragma once
// BCStream: the one typed read/write interface over binary files, memory
// buffers and text files, with ZCException, its only failure, and the
// four-character tags that name directions and file modes.
#include <cstdint>

#include "platform/kernel/WinTypes.h"

// A four-character tag: the bytes from the most significant down spell the
// letters, so MakeTag("READ") == 0x52454144.
constexpr DWORD MakeTag(const char (&s)[5]) {
  return (static_cast<DWORD>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<DWORD>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<DWORD>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<DWORD>(static_cast<unsigned char>(s[3]));
}

constexpr DWORD TAG_READ = MakeTag("READ");
constexpr DWORD TAG_WRIT = MakeTag("WRIT");
constexpr DWORD TAG_APPN = MakeTag("APPN");
constexpr DWORD TAG_UPDT = MakeTag("UPDT");

// Thrown by value, code 1, by every stream failure.
struct ZCException {
  explicit ZCException(int code = 1) : m_code(code) {}
  int m_code;
};

[[noreturn]] void ThrowStreamFailure();

// The longest stored length (the NUL counted) that ReadString accepts for its
// maximum: -1 means 32767 and 0 means 512.
int StringLimit(int maximum);

class BCStream {
 public:
  virtual void Open(const char* name, DWORD tag) = 0;
  virtual void Close() = 0;
  virtual int IsEof() = 0;
  virtual std::int32_t ReadInt() = 0;
  virtual float ReadFloat() = 0;
  virtual std::int32_t ReadLong() = 0;
  virtual char* ReadStringInto(char* buffer, int size) = 0;
  // Heap text (free with free()) or null.
  virtual char* ReadString(int maximum = 0) = 0;
  virtual char* ReadLine() = 0;
  virtual std::int16_t ReadShort() = 0;
  virtual BYTE ReadByte() = 0;
  virtual int ReadBytes(void* buffer, int n) = 0;
  virtual std::int32_t GetSize() = 0;
  virtual int ReadKeyword(int count, ...) = 0;
  virtual void WriteByte(BYTE value) = 0;
  virtual void WriteBytes(const void* bytes, int n) = 0;
  virtual void WriteChar(char value) = 0;
  virtual void WriteInt(std::int32_t value) = 0;
  virtual void WriteFloat(float value) = 0;
  virtual void WriteLong(std::int32_t value) = 0;
  virtual void WriteString(const char* text) = 0;
  virtual void WriteStrings(int count, ...) = 0;
  virtual void WriteShort(std::int16_t value) = 0;
  virtual void WriteNewline() = 0;
  virtual int IsOpen() = 0;
  virtual int Seek(std::int32_t offset) = 0;
  virtual std::int32_t Tell() = 0;

 protected:
  BCStream() = default;
  ~BCStream() = default;
  BCStream(const BCStream&) = default;
  BCStream& operator=(const BCStream&) = default;
};
