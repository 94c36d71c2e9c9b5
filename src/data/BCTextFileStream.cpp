/*
 * Reads and writes a text file through the C runtime, by word, number or line. Integers pass
 * through ScanInt, words through ReadStringInto and formatted output through Print, which all
 * throw on a closed file or a failed transfer. IsEof, GetSize, Seek and Tell answer by return
 * value instead. A text gets no blank after it, so the caller must separate it from what follows.
 */
#include "data/BCTextFileStream.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/BCUtil.h"
#include "platform/system/WinFiles.h"

namespace {
constexpr std::size_t kMaxLine = 254;
}

BCTextFileStream::~BCTextFileStream() { Close(); }

void BCTextFileStream::Open(const char* name, DWORD tag) {
  Close();
  // TAG_UPDT also ends up as append here.
  if (tag != TAG_READ && tag != TAG_WRIT) tag = TAG_APPN;
  m_file = platform::OpenStreamFile(name, tag);
  if (!m_file) ThrowStreamFailure();
}

void BCTextFileStream::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

// The end shows only after a read has run into it, so a freshly opened empty file still answers 0.
int BCTextFileStream::IsEof() { return m_file ? std::feof(m_file) : 1; }

// Blanks and line ends before the number are skipped; a word that is no number throws.
std::int32_t BCTextFileStream::ScanInt() {
  int value = 0;
  if (!m_file || std::fscanf(m_file, "%d", &value) != 1) ThrowStreamFailure();
  return value;
}

std::int32_t BCTextFileStream::ReadInt() { return ScanInt(); }
std::int32_t BCTextFileStream::ReadLong() { return ScanInt(); }
// Only the low 16 bits are kept: 65535 reads as -1.
std::int16_t BCTextFileStream::ReadShort() { return static_cast<std::int16_t>(ScanInt()); }
// Only the low 8 bits are kept: 300 reads as 44.
BYTE BCTextFileStream::ReadByte() { return static_cast<BYTE>(ScanInt() & 0xFF); }

float BCTextFileStream::ReadFloat() {
  float value = 0;
  if (!m_file || std::fscanf(m_file, "%f", &value) != 1) ThrowStreamFailure();
  return value;
}

char* BCTextFileStream::ReadStringInto(char* buffer, int size) {
  if (!m_file || size < 1) ThrowStreamFailure();
  // An int, so that EOF stays distinct from the byte 0xFF.
  int c;
  do c = std::fgetc(m_file);
  while (c != EOF && std::isspace(c));
  if (c == EOF) ThrowStreamFailure();
  std::string word;
  while (c != EOF && !std::isspace(c)) {
    word += static_cast<char>(c);
    c = std::fgetc(m_file);
  }
  // The blank that ended the word goes back, so a ReadLine that follows still finds the end of
  // this line.
  if (c != EOF) std::ungetc(c, m_file);
  // A longer word is cut to the buffer, between characters.
  return CopyTextCut(buffer, static_cast<std::size_t>(size), word);
}

// The maximum is ignored; the local buffer sets the limit.
char* BCTextFileStream::ReadString(int) {
  char word[256];
  ReadStringInto(word, sizeof word);
  char* text = strdup(word);
  if (!text) ThrowStreamFailure();
  return text;
}

char* BCTextFileStream::ReadLine() {
  if (!m_file) ThrowStreamFailure();
  int c;
  do c = std::fgetc(m_file);
  while (c == ' ');
  std::string line;
  while (c != '\n' && c != '\r') {
    // The end of the file before a line end throws, and the characters gathered so far are
    // dropped.
    if (c == EOF) ThrowStreamFailure();
    // Characters beyond the limit are still consumed, so the next read starts after this line.
    if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
    c = std::fgetc(m_file);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // The mark WriteString leaves for a null text; its trailing blank has been trimmed by now, so
  // the comparison matches.
  if (line == "^") return nullptr;
  char* text = strdup(line.c_str());
  if (!text) ThrowStreamFailure();
  return text;
}

int BCTextFileStream::ReadBytes(void*, int) { return 0; }

std::int32_t BCTextFileStream::GetSize() {
  struct stat st;
  // Flushing first lets the size include output still held in the buffer.
  if (!m_file || std::fflush(m_file) != 0 || fstat(fileno(m_file), &st) != 0) return 0;
  return static_cast<std::int32_t>(st.st_size);
}

int BCTextFileStream::ReadKeyword(int count, ...) {
  char word[256];
  for (;;) {
    try {
      ReadStringInto(word, sizeof word);
    } catch (const ZCException&) {
      // Running out of words ends the search with -1; other failures go on to the caller.
      if (m_file && std::feof(m_file)) return -1;
      throw;
    }
    va_list words;
    // The list is started again for each word, because the comparison loop uses it up.
    va_start(words, count);
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i)
      if (std::strcmp(word, va_arg(words, const char*)) == 0) found = i;
    va_end(words);
    if (found >= 0) return found;
  }
}

int BCTextFileStream::GetLine(char* buffer, int size) {
  if (!m_file) ThrowStreamFailure();
  if (std::fgets(buffer, size, m_file)) return 1;
  if (std::feof(m_file)) return 0;
  ThrowStreamFailure();
}

void BCTextFileStream::Print(const char* format, ...) {
  if (!m_file) ThrowStreamFailure();
  va_list args;
  va_start(args, format);
  int written = std::vfprintf(m_file, format, args);
  va_end(args);
  if (written < 0) ThrowStreamFailure();
}

void BCTextFileStream::WriteByte(BYTE value) { Print("%d ", static_cast<int>(value)); }

// Raw bytes, with no conversion and no blank after them.
void BCTextFileStream::WriteBytes(const void* bytes, int n) {
  if (!m_file || n < 0) ThrowStreamFailure();
  if (n > 0 && std::fwrite(bytes, 1, static_cast<std::size_t>(n), m_file) != static_cast<std::size_t>(n))
    ThrowStreamFailure();
}

void BCTextFileStream::WriteChar(char value) { Print("%c", value); }
void BCTextFileStream::WriteInt(std::int32_t value) { Print("%d ", value); }
void BCTextFileStream::WriteLong(std::int32_t value) { Print("%d ", value); }
void BCTextFileStream::WriteShort(std::int16_t value) { Print("%d ", value); }
// Six decimals are kept: 0.1234567 is written as 0.123457.
void BCTextFileStream::WriteFloat(float value) { Print("%f ", static_cast<double>(value)); }

void BCTextFileStream::WriteString(const char* text) {
  if (text)
    Print("%s", text);
  else
    Print("^ ");
}

void BCTextFileStream::WriteStrings(int count, ...) {
  va_list texts;
  va_start(texts, count);
  try {
    for (int i = 0; i < count; ++i) {
      const char* text = va_arg(texts, const char*);
      if (text) Print("%s", text);
    }
  } catch (...) {
    // Print may throw, and va_end must run before the function is left.
    va_end(texts);
    throw;
  }
  va_end(texts);
}

void BCTextFileStream::WriteNewline() { Print("\n"); }

int BCTextFileStream::IsOpen() { return m_file != nullptr; }

int BCTextFileStream::Seek(std::int32_t offset) {
  if (!m_file || offset < 0 || std::fseek(m_file, offset, SEEK_SET) != 0) return 0;
  return 1;
}

std::int32_t BCTextFileStream::Tell() { return m_file ? static_cast<std::int32_t>(std::ftell(m_file)) : 0; }
