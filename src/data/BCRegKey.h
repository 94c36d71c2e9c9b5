#pragma once
// BCRegKey: a short-lived registry key holder with the client's value
// encodings (booleans as "Yes"/"No" texts, numbers as REG_DWORD, texts as
// REG_SZ, rectangles as four values with "-Left"/"-Right"/"-Top"/"-Bottom"
// suffixes, blocks as REG_BINARY), and the one-shot functions that open a key
// joined from a base path and a sub-path, read or write one value and close
// it. Every operation answers 1 on success and 0 on failure, and a failed
// read leaves the caller's value unchanged.
#include "platform/kernel/WinTypes.h"

class BCRegKey {
 public:
  BCRegKey() = default;
  ~BCRegKey() { Close(); }
  BCRegKey(const BCRegKey&) = delete;
  BCRegKey& operator=(const BCRegKey&) = delete;

  // Opens for writing, creating missing keys.
  int Create(HKEY root, const char* path);
  // Opens an existing key for reading.
  int Open(HKEY root, const char* path);
  int CreateJoined(HKEY root, const char* base, const char* sub);
  int OpenJoined(HKEY root, const char* base, const char* sub);
  LONG Close();
  bool IsOpen() const { return m_key != nullptr; }
  HKEY GetKey() const { return m_key; }

  int WriteBool(const char* name, int flag);
  int WriteDword(const char* name, DWORD value);
  int WriteString(const char* name, const char* text);
  int WriteBinary(const char* name, const void* data, DWORD size);
  int WriteRect(const char* name, LONG left, LONG top, LONG right, LONG bottom);
  int WriteRect(const char* name, const RECT& rect) { return WriteRect(name, rect.left, rect.top, rect.right, rect.bottom); }

  int ReadBool(const char* name, int* out);
  int ReadBool(const char* name, int& out) { return ReadBool(name, &out); }
  int ReadDword(const char* name, DWORD* out);
  int ReadDword(const char* name, DWORD& out) { return ReadDword(name, &out); }
  int ReadDword(const char* name, LONG* out) { return ReadDword(name, reinterpret_cast<DWORD*>(out)); }
  int ReadDword(const char* name, LONG& out) { return ReadDword(name, &out); }
  // At most size - 1 bytes, closing NUL included.
  int ReadString(const char* name, char* buffer, int size);
  // On success size becomes the stored length.
  int ReadBinary(const char* name, void* buffer, DWORD* size);
  int ReadRect(const char* name, RECT* out);
  int ReadRect(const char* name, RECT& out) { return ReadRect(name, &out); }

  HKEY m_key = nullptr;
};

// One-shot functions: root, base path, sub-path (joined "%s%s"), value name.
int RegWriteDwordAt(HKEY root, const char* base, const char* sub, const char* name, DWORD value);
int RegWriteBoolAt(HKEY root, const char* base, const char* sub, const char* name, int flag);
int RegWriteStringAt(HKEY root, const char* base, const char* sub, const char* name, const char* text);
int RegWriteBinaryAt(HKEY root, const char* base, const char* sub, const char* name, const void* data, DWORD size);
int RegWriteRectAt(HKEY root, const char* base, const char* sub, const char* name, LONG left, LONG top, LONG right,
                   LONG bottom);
int RegReadDwordAt(HKEY root, const char* base, const char* sub, const char* name, DWORD* out);
int RegReadDwordAt(HKEY root, const char* base, const char* sub, const char* name, LONG* out);
int RegReadBoolAt(HKEY root, const char* base, const char* sub, const char* name, int* out);
// At most size bytes, closing NUL included.
int RegReadStringAt(HKEY root, const char* base, const char* sub, const char* name, char* buffer, int size);
int RegReadBinaryAt(HKEY root, const char* base, const char* sub, const char* name, void* buffer, DWORD* size);
int RegReadRectAt(HKEY root, const char* base, const char* sub, const char* name, RECT* out);
// Deletes the key and everything below it: 0 or the system's error code
// (ERROR_BADKEY for a null or empty path).
LONG RegDeleteKeyTree(HKEY root, const char* path);

// Value helpers on an open key and single-path reads.
int RegQueryDword(HKEY key, const char* name, DWORD* out);
int RegQueryString(HKEY key, const char* name, char* buffer, int size);
int RegSetString(HKEY key, const char* name, const char* text);
// A null name reads the key's default value.
int RegReadKeyString(HKEY root, const char* path, const char* name, char* buffer, int size);
int RegReadKeyDword(HKEY root, const char* path, const char* name, DWORD* out);
