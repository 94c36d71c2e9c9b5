#pragma once
// BCTextFileStream: a text file of blank-separated words and lines. Numbers
// are written "%d " (one blank after), texts as they are with nothing after
// them (a null text as "^ "); reads take one word or one line.
#include <cstdio>

#include "data/BCStream.h"

class BCTextFileStream : public BCStream {
 public:
  BCTextFileStream() = default;
  BCTextFileStream(const BCTextFileStream&) = delete;
  BCTextFileStream& operator=(const BCTextFileStream&) = delete;
  virtual ~BCTextFileStream();

  // TAG_READ "r", TAG_WRIT "w" (replaces the file), any other tag appends.
  void Open(const char* name, DWORD tag) override;
  void Close() override;
  int IsEof() override;
  std::int32_t ReadInt() override;
  float ReadFloat() override;
  std::int32_t ReadLong() override;
  // One word; a longer word is cut to size - 1 and the rest of it skipped.
  char* ReadStringInto(char* buffer, int size) override;
  // One word of at most 255 characters, as a heap copy.
  char* ReadString(int maximum = 0) override;
  // A whole line without its end and trailing blanks; "^" reads as null.
  // Characters beyond 254 are dropped.
  char* ReadLine() override;
  std::int16_t ReadShort() override;
  BYTE ReadByte() override;
  int ReadBytes(void* buffer, int n) override;
  std::int32_t GetSize() override;
  // Reads words until one equals one of the count given words; its index,
  // or -1 at the end of the file.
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

  // One line with its end into the buffer (at most size - 1 characters);
  // 0 at the end of the file.
  int GetLine(char* buffer, int size);

 private:
  std::int32_t ScanInt();
  void Print(const char* format, ...);

  std::FILE* m_file = nullptr;
};
