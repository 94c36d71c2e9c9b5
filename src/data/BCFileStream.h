#pragma once
// BCFileStream: binary file stream in the stream byte encoding (little
// endian). Open takes a mode tag: TAG_READ, TAG_WRIT (create or truncate),
// TAG_APPN, anything else read-and-write on an existing file.
#include <cstdio>

#include "data/BCStream.h"

class BCMemoryStream;

class BCFileStream : public BCStream {
 public:
  BCFileStream() = default;
  BCFileStream(const BCFileStream&) = delete;
  BCFileStream& operator=(const BCFileStream&) = delete;
  virtual ~BCFileStream();

  void Open(const char* name, DWORD tag) override;
  void Close() override;
  int IsEof() override;
  std::int32_t ReadInt() override;
  float ReadFloat() override;
  std::int32_t ReadLong() override;
  char* ReadStringInto(char* buffer, int size) override;
  char* ReadString(int maximum = 0) override;
  char* ReadLine() override;
  std::int16_t ReadShort() override;
  BYTE ReadByte() override;
  int ReadBytes(void* buffer, int n) override;
  std::int32_t GetSize() override;
  int ReadKeyword(int count, ...) override;
  void WriteByte(BYTE value) override;
  void WriteBytes(const void* bytes, int n) override;
  void WriteChar(char value) override;
  void WriteInt(std::int32_t value) override;
  void WriteFloat(float value) override;
  void WriteLong(std::int32_t value) override;
  void WriteString(const char* text) override;
  void WriteStrings(int count, ...) override;
  void WriteShort(std::int16_t value) override;
  void WriteNewline() override;
  int IsOpen() override;
  int Seek(std::int32_t offset) override;
  std::int32_t Tell() override;

  // Reads up to n bytes straight into the memory stream at its position and
  // advances it by the count read; a short read is no failure.
  int ReadIntoMemoryStream(BCMemoryStream& memory, int n);
  const char* GetName() const { return m_name; }
  // Flushes buffered writes to the file; throws when that fails.
  void Flush();

 private:
  void ReadRaw(void* out, std::size_t n);
  void WriteRaw(const void* bytes, std::size_t n);
  std::int16_t ReadTextLength();

  std::FILE* m_file = nullptr;
  char* m_name = nullptr;
};
