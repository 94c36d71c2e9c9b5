#pragma once
// BCMemoryStream: a growable memory block in the stream byte encoding
// (little endian, texts with a 16-bit length counting the NUL). Everything
// from 0 to the capacity is readable; a written stream counts its data by
// its position. Packets derive from it.
#include "data/BCStream.h"

class BCMemoryStream : public BCStream {
 public:
  BCMemoryStream() = default;
  BCMemoryStream(const BCMemoryStream&) = delete;
  BCMemoryStream& operator=(const BCMemoryStream&) = delete;
  virtual ~BCMemoryStream();

  void Open(const char* name, DWORD tag) override;
  void Close() override;
  int IsEof() override;
  std::int32_t ReadInt() override;
  float ReadFloat() override;
  std::int32_t ReadLong() override;
  char* ReadStringInto(char* buffer, int size) override;
  // Maximum -1 means 32767, 0 means 512 (both counting the NUL).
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

  // Empty C text gives null.
  virtual char* ReadCString();
  // The text must fit in size bytes with its NUL, else ZCException.
  virtual char* ReadCStringInto(char* buffer, int size = 512);
  virtual void InsertByteAtFront(BYTE value);
  virtual void WriteCString(const char* text);
  // Heap copy (free with free()) of the first Tell() bytes.
  virtual BYTE* CopyBuffer();
  virtual int Skip(std::int32_t n);

  void Reserve(std::int32_t n);
  void Grow(std::int32_t n);
  void DiscardFront(std::int32_t n);

  BYTE* GetBuffer() { return m_buffer; }
  const BYTE* GetBuffer() const { return m_buffer; }

 protected:
  // Bytes [position, position + n) lie inside the capacity.
  bool Fits(std::int32_t n) const;
  const void* FindTerminator() const;
  void ReadRaw(void* out, std::int32_t n);
  void WriteRaw(const void* bytes, std::int32_t n);
  // Reads the length field of a text; throws for a negative length or one
  // above the limit or past the capacity.
  std::int16_t ReadTextLength(int limit);

  std::int32_t m_position = 0;
  BYTE* m_buffer = nullptr;
  std::int32_t m_capacity = 0;
};
