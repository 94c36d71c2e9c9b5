/*
 * Reads and writes registry values: texts, numbers, yes/no flags kept as text and raw bytes, with
 * a rectangle spread over four numbers. The file-local helpers make the registry calls and check a
 * value's type before they touch the caller's variable. BCRegKey holds one open key at a time and
 * hands it to them, while the functions ending in At create or open a key for each value. Results
 * are 1 for success and 0 for failure, except that closing a key and deleting a tree return
 * registry error codes.
 */
#include "data/BCRegKey.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/BCUtil.h"
#include "platform/system/WinRegistry.h"

namespace {

constexpr std::size_t kMaxPath = 255;

// The joined path, or false when it is too long to be used.
bool JoinPath(const char* base, const char* sub, std::string* out) {
  *out = std::string(base ? base : "") + (sub ? sub : "");
  // Nothing is put between the two parts, so one of them has to bring the backslash. A path of
  // exactly 255 bytes still passes.
  return out->size() <= kMaxPath;
}

// The suffix counts towards the limit: with "-Bottom" (7 bytes) a name may have at most 248 bytes.
bool SuffixedName(const char* name, const char* suffix, std::string* out) {
  *out = std::string(name ? name : "") + suffix;
  return out->size() <= kMaxPath;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// Reads a text value of at most limit bytes (NUL included) into buffer.
int QueryText(HKEY key, const char* name, char* buffer, int bufferSize, int limit) {
  if (!key || !buffer || limit <= 0 || bufferSize <= 0) return 0;
  std::vector<char> data(static_cast<std::size_t>(limit) + 1, '\0');
  DWORD type = REG_NONE;
  DWORD size = static_cast<DWORD>(limit);
  // A value longer than limit fails here with ERROR_MORE_DATA, so it is refused and not cut. With
  // limit and bufferSize both 10, a cut happens only when ten bytes were stored without a NUL: at
  // most nine of them fit.
  if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS ||
      !IsText(type))
    return 0;
  // The vector holds a terminator past whatever the value stored.
  CopyTextCut(buffer, static_cast<std::size_t>(bufferSize), data.data());
  return 1;
}

// The value lands in a local first, so a default the caller put in *out survives a missing value
// or one of another type.
int QueryDword(HKEY key, const char* name, DWORD* out) {
  if (!key || !out) return 0;
  DWORD type = REG_NONE, value = 0, size = sizeof value;
  if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return 0;
  *out = value;
  return 1;
}

// The match is exact, case included: "yes" or a REG_DWORD of 1 answers 0 and leaves *out alone.
int QueryBool(HKEY key, const char* name, int* out) {
  char text[10];
  if (!out || !QueryText(key, name, text, sizeof text, sizeof text)) return 0;
  if (std::strcmp(text, "Yes") == 0)
    *out = 1;
  else if (std::strcmp(text, "No") == 0)
    *out = 0;
  else
    return 0;
  return 1;
}

// On entry *size is the room in buffer, on success the length of the value. A failure leaves it
// unchanged, so it does not tell how much room was needed.
int QueryBinary(HKEY key, const char* name, void* buffer, DWORD* size) {
  if (!key || !size) return 0;
  // The extra byte keeps data() from being null when *size is 0; with a null pointer the call
  // would only report the size and succeed.
  std::vector<BYTE> data(*size + 1);
  DWORD type = REG_NONE, got = *size;
  if (RegQueryValueEx(key, name, nullptr, &type, data.data(), &got) != ERROR_SUCCESS || type != REG_BINARY) return 0;
  if (got) std::memcpy(buffer, data.data(), got);
  *size = got;
  return 1;
}

int SetValue(HKEY key, const char* name, DWORD type, const void* data, DWORD size) {
  if (!key) return 0;
  return RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

int SetText(HKEY key, const char* name, const char* text) {
  if (!text) text = "";
  // The stored size includes the NUL, as REG_SZ expects.
  return SetValue(key, name, REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
}

// This order differs from RECT's own (left, top, right, bottom). The arrays in the four rectangle
// functions are indexed alongside it and must keep the same order.
const char* const kRectSuffixes[4] = {"-Left", "-Right", "-Top", "-Bottom"};

}  // namespace

// Closing first means that a failed call leaves no key open, rather than the previous one. Only
// KEY_SET_VALUE is requested, so this key is for writing; reading goes through Open.
int BCRegKey::Create(HKEY root, const char* path) {
  Close();
  if (!path || std::strlen(path) > kMaxPath) return 0;
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return 0;
  m_key = key;
  return 1;
}

int BCRegKey::Open(HKEY root, const char* path) {
  Close();
  if (!path || std::strlen(path) > kMaxPath) return 0;
  HKEY key = nullptr;
  if (RegOpenKeyEx(root, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
  m_key = key;
  return 1;
}

int BCRegKey::CreateJoined(HKEY root, const char* base, const char* sub) {
  std::string path;
  return JoinPath(base, sub, &path) ? Create(root, path.c_str()) : 0;
}

int BCRegKey::OpenJoined(HKEY root, const char* base, const char* sub) {
  std::string path;
  return JoinPath(base, sub, &path) ? Open(root, path.c_str()) : 0;
}

// The handle is forgotten whatever RegCloseKey answers, so a second call does nothing and returns
// 0.
LONG BCRegKey::Close() {
  if (!m_key) return 0;
  LONG result = RegCloseKey(m_key);
  m_key = nullptr;
  return result;
}

int BCRegKey::WriteBool(const char* name, int flag) { return SetText(m_key, name, flag ? "Yes" : "No"); }

int BCRegKey::WriteDword(const char* name, DWORD value) { return SetValue(m_key, name, REG_DWORD, &value, sizeof value); }

int BCRegKey::WriteString(const char* name, const char* text) { return SetText(m_key, name, text); }

int BCRegKey::WriteBinary(const char* name, const void* data, DWORD size) {
  return SetValue(m_key, name, REG_BINARY, data, size);
}

// The edges are written one by one and the first failure ends the loop; those already written stay
// in the registry.
int BCRegKey::WriteRect(const char* name, LONG left, LONG top, LONG right, LONG bottom) {
  const LONG values[4] = {left, right, top, bottom};
  for (int i = 0; i < 4; ++i) {
    std::string full;
    if (!SuffixedName(name, kRectSuffixes[i], &full) || !WriteDword(full.c_str(), static_cast<DWORD>(values[i])))
      return 0;
  }
  return 1;
}

int BCRegKey::ReadBool(const char* name, int* out) { return QueryBool(m_key, name, out); }

int BCRegKey::ReadDword(const char* name, DWORD* out) { return QueryDword(m_key, name, out); }

int BCRegKey::ReadString(const char* name, char* buffer, int size) {
  // The limit is one less than the buffer: with size 10 the stored value may take 9 bytes, NUL
  // included, where RegReadStringAt admits 10.
  return QueryText(m_key, name, buffer, size, size - 1);
}

int BCRegKey::ReadBinary(const char* name, void* buffer, DWORD* size) { return QueryBinary(m_key, name, buffer, size); }

int BCRegKey::ReadRect(const char* name, RECT* out) {
  if (!out) return 0;
  // The fields are filled as they are read, so only a result of 1 means that all four belong
  // together.
  LONG* fields[4] = {&out->left, &out->right, &out->top, &out->bottom};
  for (int i = 0; i < 4; ++i) {
    std::string full;
    if (!SuffixedName(name, kRectSuffixes[i], &full) || !ReadDword(full.c_str(), fields[i])) return 0;
  }
  return 1;
}

int RegWriteDwordAt(HKEY root, const char* base, const char* sub, const char* name, DWORD value) {
  BCRegKey key;
  // A missing key is created on the way, and the write is skipped when that fails.
  return key.CreateJoined(root, base, sub) && key.WriteDword(name, value);
}

int RegWriteBoolAt(HKEY root, const char* base, const char* sub, const char* name, int flag) {
  BCRegKey key;
  return key.CreateJoined(root, base, sub) && key.WriteBool(name, flag);
}

int RegWriteStringAt(HKEY root, const char* base, const char* sub, const char* name, const char* text) {
  BCRegKey key;
  return key.CreateJoined(root, base, sub) && key.WriteString(name, text);
}

int RegWriteBinaryAt(HKEY root, const char* base, const char* sub, const char* name, const void* data, DWORD size) {
  BCRegKey key;
  return key.CreateJoined(root, base, sub) && key.WriteBinary(name, data, size);
}

int RegWriteRectAt(HKEY root, const char* base, const char* sub, const char* name, LONG left, LONG top, LONG right,
                   LONG bottom) {
  const LONG values[4] = {left, right, top, bottom};
  for (int i = 0; i < 4; ++i) {
    std::string full;
    if (!SuffixedName(name, kRectSuffixes[i], &full) ||
        !RegWriteDwordAt(root, base, sub, full.c_str(), static_cast<DWORD>(values[i])))
      return 0;
  }
  return 1;
}

int RegReadDwordAt(HKEY root, const char* base, const char* sub, const char* name, DWORD* out) {
  BCRegKey key;
  // Reading opens the key without creating it, so asking for a setting never leaves an empty key
  // behind.
  return key.OpenJoined(root, base, sub) && key.ReadDword(name, out);
}

int RegReadDwordAt(HKEY root, const char* base, const char* sub, const char* name, LONG* out) {
  // Both types are 32 bits wide, so the bits go straight into the signed variable: a left edge of
  // -1, stored as 4294967295, comes back as -1.
  return RegReadDwordAt(root, base, sub, name, reinterpret_cast<DWORD*>(out));
}

int RegReadBoolAt(HKEY root, const char* base, const char* sub, const char* name, int* out) {
  BCRegKey key;
  return key.OpenJoined(root, base, sub) && key.ReadBool(name, out);
}

int RegReadStringAt(HKEY root, const char* base, const char* sub, const char* name, char* buffer, int size) {
  BCRegKey key;
  return key.OpenJoined(root, base, sub) && QueryText(key.GetKey(), name, buffer, size, size);
}

int RegReadBinaryAt(HKEY root, const char* base, const char* sub, const char* name, void* buffer, DWORD* size) {
  BCRegKey key;
  return key.OpenJoined(root, base, sub) && key.ReadBinary(name, buffer, size);
}

int RegReadRectAt(HKEY root, const char* base, const char* sub, const char* name, RECT* out) {
  if (!out) return 0;
  LONG* fields[4] = {&out->left, &out->right, &out->top, &out->bottom};
  for (int i = 0; i < 4; ++i) {
    std::string full;
    if (!SuffixedName(name, kRectSuffixes[i], &full) || !RegReadDwordAt(root, base, sub, full.c_str(), fields[i]))
      return 0;
  }
  return 1;
}

namespace {

// Deeper than a registry holds keys: a tree that goes on is damaged.
constexpr int kDeepestKey = 512;

// Deletes depth first, because RegDeleteKey refuses a key that still has subkeys. For A\B\C the
// calls descend to C, delete it, find B empty and delete it, then A. An error stops the walk, and
// what was deleted by then stays deleted.
LONG DeleteKeyTree(HKEY root, const char* path, int depth) {
  // An empty path would open root itself, and the loop would then clear everything below it.
  if (!path || !*path) return ERROR_BADKEY;
  if (depth > kDeepestKey) return ERROR_BADDB;
  HKEY key = nullptr;
  LONG result = RegOpenKeyEx(root, path, 0, DELETE | KEY_ENUMERATE_SUB_KEYS, &key);
  if (result != ERROR_SUCCESS) return result;
  for (;;) {
    char name[260];
    // Set again on each pass, since RegEnumKeyEx replaces it with the length of the name it found.
    DWORD length = sizeof name;
    // The index stays 0 because the subkey found is gone before the next pass and the rest move
    // up; counting upwards would skip some.
    LONG code = RegEnumKeyEx(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (code == ERROR_NO_MORE_ITEMS) {
      result = RegDeleteKey(root, path);
      break;
    }
    if (code != ERROR_SUCCESS) {
      result = code;
      break;
    }
    result = DeleteKeyTree(key, name, depth + 1);
    // Carrying on would meet the same subkey at index 0 again and never end.
    if (result != ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
  return result;
}

}  // namespace

// Success is ERROR_SUCCESS, which is 0, the reverse of the 1 that the read and write functions
// return.
LONG RegDeleteKeyTree(HKEY root, const char* path) { return DeleteKeyTree(root, path, 0); }

int RegQueryDword(HKEY key, const char* name, DWORD* out) { return QueryDword(key, name, out); }

int RegQueryString(HKEY key, const char* name, char* buffer, int size) {
  return QueryText(key, name, buffer, size, size);
}

int RegSetString(HKEY key, const char* name, const char* text) { return SetText(key, name, text); }

int RegReadKeyString(HKEY root, const char* path, const char* name, char* buffer, int size) {
  BCRegKey key;
  return key.Open(root, path) && RegQueryString(key.GetKey(), name, buffer, size);
}

int RegReadKeyDword(HKEY root, const char* path, const char* name, DWORD* out) {
  BCRegKey key;
  return key.Open(root, path) && RegQueryDword(key.GetKey(), name, out);
}
