/*
 * Implements the registry calls on top of RegistryStore. A call first turns its handle into an
 * OpenKey through HandleTable, checks its arguments, then does its work inside RegistryStore::Run,
 * where CheckKey must pass before the key's id is used. Results are collected in locals and copied
 * to the caller's buffers after the run. Changes that touch the current user's Run key are
 * followed by a second, reading run that hands its text values to the desktop's autostart entries.
 */
#include "platform/system/WinRegistry.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/system/RegistryAutostart.h"
#include "platform/system/RegistryStore.h"
#include "platform/system/WinFiles.h"

using platform::RegistryStore;

namespace {

// Generic rights that MapAccess translates into registry rights, so that CheckKey needs to test
// only the specific ones.
constexpr DWORD kGenericRead = 0x80000000u;
constexpr DWORD kGenericWrite = 0x40000000u;
constexpr DWORD kGenericAll = 0x10000000u;
constexpr DWORD kMaximumAllowed = 0x02000000u;

// What a handle stands for. Predefined roots have no generation: they are
// valid in every database.
struct OpenKey {
  // Row of the key in the store; it has meaning only together with generation.
  std::int64_t id = RegistryStore::kNoKey;
  DWORD access = 0;
  // The store's generation when the key was opened. CheckKey refuses the handle once the two
  // differ.
  std::uint64_t generation = 0;
  bool predefined = false;
  std::string path;  // from the root's name down, folded, '\' separated
};

// Covers the three roots the store has: classes root, current user and local machine, in that
// order.
bool IsPredefined(ULONG_PTR v) { return v >= 0x80000000u && v <= 0x80000002u; }

// Maps handle values to open keys. Handles are plain numbers, not pointers, so a stale or invented
// one is simply not found.
class HandleTable {
 public:
  static HandleTable& Instance() {
    static HandleTable* table = new HandleTable();
    return *table;
  }
  // Hands out the next number, stepping by 4 and passing over the values reserved for the roots.
  // The first handle is 0x10004.
  HKEY Add(const OpenKey& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    do m_next += 4;
    while (IsPredefined(m_next));
    m_open.emplace(m_next, key);
    return reinterpret_cast<HKEY>(m_next);
  }
  // Copies the entry out under the lock, so the caller's key stays usable even when another thread
  // closes the handle meanwhile. Roots are answered without being in the table.
  bool Find(HKEY h, OpenKey* key) {
    ULONG_PTR v = reinterpret_cast<ULONG_PTR>(h);
    if (IsPredefined(v)) {
      // Both arrays are indexed by the handle's distance from 0x80000000, so their order must
      // match the root handles: 0x80000001 selects the current user.
      static const std::int64_t roots[] = {RegistryStore::kClassesRoot, RegistryStore::kCurrentUser,
                                           RegistryStore::kLocalMachine};
      static const char* const names[] = {"hkey_classes_root", "hkey_current_user", "hkey_local_machine"};
      *key = OpenKey{roots[v - 0x80000000u], KEY_ALL_ACCESS, 0, true, names[v - 0x80000000u]};
      return true;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_open.find(v);
    if (it == m_open.end()) return false;
    *key = it->second;
    return true;
  }
  // False when the handle was not open (predefined roots close as no-ops).
  bool Remove(HKEY h, bool* predefined) {
    ULONG_PTR v = reinterpret_cast<ULONG_PTR>(h);
    *predefined = IsPredefined(v);
    if (*predefined) return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Erasing tells whether the handle was open, so closing it twice fails the second time.
    return m_open.erase(v) != 0;
  }

 private:
  std::mutex m_mutex;
  ULONG_PTR m_next = 0x10000;  // never reused, so a closed handle stays invalid
  std::unordered_map<ULONG_PTR, OpenKey> m_open;
};

// Keeps the specific rights asked for, drops unknown bits and adds what the generic bits stand
// for. A request for the maximum allowed gets full access.
DWORD MapAccess(DWORD sam) {
  DWORD access = sam & (KEY_ALL_ACCESS | KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  if (sam & kGenericRead) access |= KEY_READ;
  if (sam & kGenericWrite) access |= KEY_WRITE;
  if (sam & (kGenericAll | kMaximumAllowed)) access |= KEY_ALL_ACCESS;
  return access;
}

// Splits a sub-key path at '\'. Trailing separators are ignored; a leading
// one or an empty component is a bad path.
bool SplitPath(LPCSTR subKey, std::vector<std::string>* parts) {
  parts->clear();
  // A null sub-key names the key itself, as an empty one does.
  if (!subKey) return true;
  std::string path(subKey);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  // Nothing left after trimming is fine for an empty text, but a path made only of separators is
  // refused.
  if (path.empty()) return subKey[0] == '\0';
  size_t start = 0;
  for (;;) {
    size_t end = path.find('\\', start);
    std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // "Software\ZEL\" gives two parts, while "\Software" and "Software\\ZEL" stop here at an empty
    // one.
    if (part.empty()) return false;
    parts->push_back(part);
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Checks a handle inside a transaction: open, of this database, not deleted.
LONG CheckKey(RegistryStore& store, const OpenKey& key, DWORD needed) {
  // The generation comes first, because an id from another database could belong to an unrelated
  // key in this one.
  if (!key.predefined && key.generation != store.Generation()) return ERROR_INVALID_HANDLE;
  if ((key.access & needed) != needed) return ERROR_ACCESS_DENIED;
  if (!key.predefined && !store.KeyExists(key.id)) return ERROR_KEY_DELETED;
  return ERROR_SUCCESS;
}

// Walks down from base one part at a time and answers kNoKey at the first missing one. With no
// parts it answers base itself.
std::int64_t Resolve(RegistryStore& store, std::int64_t base, const std::vector<std::string>& parts) {
  std::int64_t id = base;
  for (const std::string& part : parts) {
    id = store.FindChild(id, part);
    if (id == RegistryStore::kNoKey) break;
  }
  return id;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The bytes a reader sees: texts always end in a NUL.
std::string ReadableData(const RegistryStore::Value& value) {
  std::string data = value.data;
  // A text stored as "abc" without its NUL reads as 4 bytes, and an empty one as a single NUL. The
  // stored data is not changed.
  if (IsText(value.type) && (data.empty() || data.back() != '\0')) data.push_back('\0');
  return data;
}

// Copies value bytes out the Win32 way: a null buffer asks for the size, a
// small one answers ERROR_MORE_DATA with the size needed.
LONG CopyData(const std::string& data, LPBYTE out, LPDWORD size) {
  // A buffer without a size cannot be filled within bounds; with neither, the caller asks only
  // whether the value exists or for its type.
  if (out && !size) return ERROR_INVALID_PARAMETER;
  if (!size) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(data.size());
  // The caller's room must be saved before the needed size overwrites it. With 4 bytes to copy and
  // room for 2, the size becomes 4 and the buffer stays untouched.
  DWORD room = *size;
  *size = needed;
  if (!out) return ERROR_SUCCESS;
  if (room < needed) return ERROR_MORE_DATA;
  if (needed) std::memcpy(out, data.data(), needed);
  return ERROR_SUCCESS;
}

// Copies a name into a buffer counted in characters with room for the NUL;
// on success the count becomes the length without it.
LONG CopyName(const std::string& name, LPSTR out, LPDWORD length) {
  if (!out || !length) return ERROR_INVALID_PARAMETER;
  // "abc" needs a count of at least 4 and leaves 3 in it. When the buffer is too small the count
  // is left as it was, so the size needed is not reported.
  if (name.size() + 1 > *length) return ERROR_MORE_DATA;
  std::memcpy(out, name.c_str(), name.size() + 1);
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// path followed by each part, folded.
std::string SubPath(const std::string& path, const std::vector<std::string>& parts) {
  std::string sub = path;
  for (const std::string& part : parts) {
    sub += '\\';
    sub += platform::FoldName(part);
  }
  return sub;
}

// The Run key's path in the form of OpenKey::path.
const std::string& RunKeyPath() {
  // The whole Run path goes in as one part. Comparing it with OpenKey::path works only while
  // folding a path gives the same text as folding its components one by one.
  static const std::string path = SubPath("hkey_current_user", {platform::kRunKeyPath});
  return path;
}

// Whether deleting the key at path deletes the Run key too.
bool CoversRunKey(const std::string& path) {
  const std::string& run = RunKeyPath();
  // The separator check keeps a mere name prefix from matching: for a Run path of a\bc\d, a\bc
  // covers it but a\b does not.
  return run == path || (run.size() > path.size() && run.compare(0, path.size(), path) == 0 && run[path.size()] == '\\');
}

// The desktop's autostart entries follow the Run key's text values.
void ServeRunKey() {
  std::vector<platform::RunValue> values;
  LONG rc = RegistryStore::Instance().Run(false, [&](RegistryStore& store) -> LONG {
    std::vector<std::string> parts;
    SplitPath(platform::kRunKeyPath, &parts);
    std::int64_t run = Resolve(store, RegistryStore::kCurrentUser, parts);
    RegistryStore::Value value;
    // A missing Run key ends the loop at once and leaves the list empty, which then goes to the
    // autostart entries like any other list.
    for (DWORD i = 0; run != RegistryStore::kNoKey && store.ValueAt(run, i, &value); ++i) {
      if (!IsText(value.type)) continue;
      // The command ends at the first NUL, so the stored terminator is dropped and a multi-string
      // value contributes its first text.
      std::string command = value.data.substr(0, value.data.find('\0'));
      values.push_back({value.name, command});
    }
    return ERROR_SUCCESS;
  });
  // The full list is passed on only after a successful read; on failure the entries stay as they
  // are.
  if (rc == ERROR_SUCCESS) platform::SyncAutostart(values);
}

// Passes rc through unchanged and refreshes the autostart entries only after a successful change,
// outside the run that made it. The outcome of the refresh does not reach the caller.
LONG ServedIfRunKey(LONG rc, bool touched) {
  if (rc == ERROR_SUCCESS && touched) ServeRunKey();
  return rc;
}

// A null value name means the key's default value, which is stored under the empty name.
std::string NameOf(LPCSTR valueName) { return valueName ? std::string(valueName) : std::string(); }

// Shared body of the open and create calls. Walks the sub-key path from the parent, creating
// missing keys when create is set, and enters the final key in the handle table. On failure the
// result handle is null.
LONG OpenOrCreate(HKEY key, LPCSTR subKey, LPCSTR keyClass, DWORD sam, bool create, PHKEY result,
                  LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  OpenKey parent;
  if (!HandleTable::Instance().Find(key, &parent)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (!SplitPath(subKey, &parts)) return ERROR_BAD_PATHNAME;
  OpenKey opened;
  bool created = false;
  LONG rc = RegistryStore::Instance().Run(create, [&](RegistryStore& store) -> LONG {
    // The parent needs to be valid but no particular right is required of it.
    LONG check = CheckKey(store, parent, 0);
    if (check != ERROR_SUCCESS) return check;
    std::int64_t id = parent.id;
    for (const std::string& part : parts) {
      std::int64_t child = store.FindChild(id, part);
      if (child == RegistryStore::kNoKey) {
        if (!create) return ERROR_FILE_NOT_FOUND;
        // The class is given to each key created along the path, not just to the last one.
        child = store.CreateChild(id, part, keyClass ? keyClass : "");
        created = true;
      }
      id = child;
    }
    // The new handle's rights come from sam alone, not from the parent's. The stored path extends
    // the parent's, which is how later calls recognise the Run key.
    opened = OpenKey{id, MapAccess(sam), store.Generation(), false, SubPath(parent.path, parts)};
    return ERROR_SUCCESS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  *result = HandleTable::Instance().Add(opened);
  // If the last key already existed, so did the ones above it; created therefore tells whether the
  // key returned is new.
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD, DWORD samDesired, LPVOID,
                    PHKEY result, LPDWORD disposition) {
  if (reserved != 0) return ERROR_INVALID_PARAMETER;
  return OpenOrCreate(key, subKey, keyClass, samDesired, true, result, disposition);
}

LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, DWORD samDesired, PHKEY result) {
  return OpenOrCreate(key, subKey, nullptr, samDesired, false, result, nullptr);
}

// The short forms carry no access request, so their handles get full access.
LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result) {
  return OpenOrCreate(key, subKey, nullptr, KEY_ALL_ACCESS, true, result, nullptr);
}

LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result) {
  return OpenOrCreate(key, subKey, nullptr, KEY_ALL_ACCESS, false, result, nullptr);
}

LONG RegCloseKey(HKEY key) {
  bool predefined = false;
  return HandleTable::Instance().Remove(key, &predefined) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  OpenKey k;
  if (!HandleTable::Instance().Find(key, &k)) return ERROR_INVALID_HANDLE;
  // A null pointer is accepted for zero bytes, which stores an empty value.
  if (!data && size != 0) return ERROR_NOACCESS;
  std::string name = NameOf(valueName);
  LONG rc = RegistryStore::Instance().Run(true, [&](RegistryStore& store) -> LONG {
    LONG check = CheckKey(store, k, KEY_SET_VALUE);
    if (check != ERROR_SUCCESS) return check;
    store.SetValue(k.id, name, type, data, size);
    return ERROR_SUCCESS;
  });
  // The path was folded when the key was opened, so a handle reached through any spelling or
  // through several steps is recognised.
  return ServedIfRunKey(rc, k.path == RunKeyPath());
}

LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  OpenKey k;
  if (!HandleTable::Instance().Find(key, &k)) return ERROR_INVALID_HANDLE;
  // The reserved pointer must be null, and a buffer without a size is refused before the store is
  // read.
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  std::string name = NameOf(valueName);
  RegistryStore::Value value;
  LONG rc = RegistryStore::Instance().Run(false, [&](RegistryStore& store) -> LONG {
    LONG check = CheckKey(store, k, KEY_QUERY_VALUE);
    if (check != ERROR_SUCCESS) return check;
    return store.GetValue(k.id, name, &value) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  if (rc != ERROR_SUCCESS) return rc;
  // The type is given even when the copy below answers ERROR_MORE_DATA, so one call can deliver
  // both type and size needed.
  if (type) *type = value.type;
  return CopyData(ReadableData(value), data, size);
}

// Callers count index up from 0 until ERROR_NO_MORE_ITEMS. The key must have been opened with
// KEY_ENUMERATE_SUB_KEYS.
LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR keyClass,
                  LPDWORD classLength, void* lastWriteTime) {
  OpenKey k;
  if (!HandleTable::Instance().Find(key, &k)) return ERROR_INVALID_HANDLE;
  if (reserved || !name || !nameLength || (keyClass && !classLength)) return ERROR_INVALID_PARAMETER;
  std::string childName, childClass;
  LONG rc = RegistryStore::Instance().Run(false, [&](RegistryStore& store) -> LONG {
    LONG check = CheckKey(store, k, KEY_ENUMERATE_SUB_KEYS);
    if (check != ERROR_SUCCESS) return check;
    return store.ChildAt(k.id, index, &childName, &childClass) ? ERROR_SUCCESS : ERROR_NO_MORE_ITEMS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  rc = CopyName(childName, name, nameLength);
  if (rc != ERROR_SUCCESS) return rc;
  if (keyClass) {
    // The name has been delivered by now, so a class buffer that is too small fails the call with
    // the name already written and its count changed.
    rc = CopyName(childClass, keyClass, classLength);
    if (rc != ERROR_SUCCESS) return rc;
  }
  // Write times are reported as zero for each key.
  if (lastWriteTime) *static_cast<FILETIME*>(lastWriteTime) = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                  LPBYTE data, LPDWORD dataLength) {
  OpenKey k;
  if (!HandleTable::Instance().Find(key, &k)) return ERROR_INVALID_HANDLE;
  if (reserved || !name || !nameLength || (data && !dataLength)) return ERROR_INVALID_PARAMETER;
  RegistryStore::Value value;
  LONG rc = RegistryStore::Instance().Run(false, [&](RegistryStore& store) -> LONG {
    LONG check = CheckKey(store, k, KEY_QUERY_VALUE);
    if (check != ERROR_SUCCESS) return check;
    return store.ValueAt(k.id, index, &value) ? ERROR_SUCCESS : ERROR_NO_MORE_ITEMS;
  });
  if (rc != ERROR_SUCCESS) return rc;
  // The name goes out before the data. When the data then does not fit, nameLength already
  // excludes the NUL, so a caller must set it again before a retry.
  rc = CopyName(value.name, name, nameLength);
  if (rc != ERROR_SUCCESS) return rc;
  if (type) *type = value.type;
  return CopyData(ReadableData(value), data, dataLength);
}

LONG RegDeleteValue(HKEY key, LPCSTR valueName) {
  OpenKey k;
  if (!HandleTable::Instance().Find(key, &k)) return ERROR_INVALID_HANDLE;
  std::string name = NameOf(valueName);
  LONG rc = RegistryStore::Instance().Run(true, [&](RegistryStore& store) -> LONG {
    LONG check = CheckKey(store, k, KEY_SET_VALUE);
    if (check != ERROR_SUCCESS) return check;
    return store.DeleteValue(k.id, name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
  return ServedIfRunKey(rc, k.path == RunKeyPath());
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey) {
  OpenKey k;
  if (!HandleTable::Instance().Find(key, &k)) return ERROR_INVALID_HANDLE;
  // A null sub-key is refused, while an empty one names the key behind the handle itself.
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::vector<std::string> parts;
  if (!SplitPath(subKey, &parts)) return ERROR_BAD_PATHNAME;
  LONG rc = RegistryStore::Instance().Run(true, [&](RegistryStore& store) -> LONG {
    LONG check = CheckKey(store, k, 0);
    if (check != ERROR_SUCCESS) return check;
    std::int64_t id = Resolve(store, k.id, parts);
    if (id == RegistryStore::kNoKey) return ERROR_FILE_NOT_FOUND;
    // The roots must not go, and this test relies on their ids being no greater than kClassesRoot.
    // A key with sub-keys is refused; RegDeleteTree handles those.
    if (id <= RegistryStore::kClassesRoot || store.HasChildren(id)) return ERROR_ACCESS_DENIED;
    store.DeleteKey(id);
    return ERROR_SUCCESS;
  });
  // Comparing for equality is enough here: a key above an existing Run key has children and cannot
  // be deleted by this call.
  return ServedIfRunKey(rc, SubPath(k.path, parts) == RunKeyPath());
}

LONG RegDeleteTree(HKEY key, LPCSTR subKey) {
  OpenKey k;
  if (!HandleTable::Instance().Find(key, &k)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> parts;
  if (!SplitPath(subKey, &parts)) return ERROR_BAD_PATHNAME;
  // Without a sub-key the key behind the handle is emptied but kept.
  bool keepRoot = !subKey || parts.empty();
  LONG rc = RegistryStore::Instance().Run(true, [&](RegistryStore& store) -> LONG {
    // Emptying the handle's own key needs these rights on it; deleting a named sub-key requires
    // none of the handle.
    LONG check = CheckKey(store, k, keepRoot ? (DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE) : 0);
    if (check != ERROR_SUCCESS) return check;
    std::int64_t id = Resolve(store, k.id, parts);
    if (id == RegistryStore::kNoKey) return ERROR_FILE_NOT_FOUND;
    store.DeleteTree(id, keepRoot || id <= RegistryStore::kClassesRoot);
    return ERROR_SUCCESS;
  });
  // The Run key itself or a key above it: its entries follow.
  return ServedIfRunKey(rc, CoversRunKey(SubPath(k.path, parts)));
}

// Reads the default value of a sub-key as text, through a temporary handle that is closed before
// the result is judged.
LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR data, PLONG size) {
  HKEY sub = nullptr;
  LONG rc = RegOpenKeyEx(key, subKey, 0, KEY_QUERY_VALUE, &sub);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD type = REG_NONE;
  // The size is signed in this older call; a negative one counts as no room.
  DWORD length = size ? static_cast<DWORD>(*size < 0 ? 0 : *size) : 0;
  rc = RegQueryValueEx(sub, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(data), size ? &length : nullptr);
  RegCloseKey(sub);
  if (rc == ERROR_FILE_NOT_FOUND) {
    // A key without a default value reads as the empty text.
    rc = ERROR_SUCCESS;
    // The empty text is one byte, its NUL, and that is the size reported even when the caller has
    // no room for it.
    length = 1;
    if (data && size && *size >= 1) data[0] = '\0';
    else if (data && size) rc = ERROR_MORE_DATA;
  } else if (rc == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ) {
    // Any type other than these two texts is an error for this call, multi-string included.
    rc = ERROR_INVALID_DATA;
  }
  // Also written after ERROR_MORE_DATA, so the caller learns how much room to provide.
  if (size) *size = static_cast<LONG>(length);
  return rc;
}

// Sets the default text of a sub-key, creating the path when missing. The caller's size is ignored
// and the length taken from the text, NUL included. Going through RegSetValueEx keeps the Run
// key's follow-up.
LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD) {
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  HKEY sub = nullptr;
  LONG rc = RegCreateKeyEx(key, subKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &sub, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueEx(sub, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                     static_cast<DWORD>(std::strlen(data) + 1));
  RegCloseKey(sub);
  return rc;
}

namespace platform {

// Adds initial values below the local machine root, creating missing keys and leaving existing
// values as they are, so repeated seeding does not undo a later change.
LONG SeedLocalMachine(const std::vector<RegistrySeed>& seeds) {
  std::vector<std::vector<std::string>> paths(seeds.size());
  // Every path is split before the store is touched, so one bad path fails the call with nothing
  // written.
  for (size_t i = 0; i < seeds.size(); ++i)
    if (!SplitPath(seeds[i].keyPath.c_str(), &paths[i])) return ERROR_BAD_PATHNAME;
  return RegistryStore::Instance().Run(true, [&](RegistryStore& store) -> LONG {
    for (size_t i = 0; i < seeds.size(); ++i) {
      std::int64_t id = RegistryStore::kLocalMachine;
      for (const std::string& part : paths[i]) {
        std::int64_t child = store.FindChild(id, part);
        id = child != RegistryStore::kNoKey ? child : store.CreateChild(id, part, "");
      }
      store.InsertValueIfAbsent(id, seeds[i].valueName, seeds[i].type, seeds[i].data);
    }
    return ERROR_SUCCESS;
  });
}

// Records the program's location under App Paths: the default value holds the program's path and
// "Path" its folder. A data folder /srv/zel gives "\srv\zel\ZEL.exe" and "\srv\zel".
LONG SeedInstallPaths() {
  // Without a home there is no data folder, and seeding would record a path without one.
  if (DataDir().empty()) return ERROR_PATH_NOT_FOUND;
  const std::string folder = WinPath(DataDir());
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZEL.exe";
  EnsurePrivateDir(DataDir());
  // The added '\0' makes the terminator part of the stored data, as text values set through the
  // API usually have it.
  return SeedLocalMachine({{key, "", REG_SZ, folder + "\\ZEL.exe" + '\0'}, {key, "Path", REG_SZ, folder + '\0'}});
}

void ReopenRegistry() { RegistryStore::Instance().Close(); }

std::string RegistryPath() { return RegistryStore::Instance().Path(); }

std::uint64_t RegistryTransactionCount() { return RegistryStore::Instance().Runs(); }
std::uint64_t RegistryDatabaseTransactionCount() { return RegistryStore::Instance().Transactions(); }

// Construction and destruction bracket a group of reads, so the batch ends on every way out of the
// scope, exceptions included.
RegistryReadBatch::RegistryReadBatch() { RegistryStore::Instance().BeginReads(); }
RegistryReadBatch::~RegistryReadBatch() { RegistryStore::Instance().EndReads(); }

// Compares the store's counters with those kept in mark and then replaces them, so the next call
// reports changes since this one. If the store cannot be asked, the mark is reset and the answer
// is true.
bool RegistryChangedSince(RegistryMark* mark, bool otherProcesses) {
  RegistryMark now;
  // Carried over so that, when other processes are not asked about, the version compares equal and
  // has no say in the result.
  now.version = mark->version;
  if (!RegistryStore::Instance().Mark(&now.opened, &now.writes, otherProcesses ? &now.version : nullptr)) {
    *mark = RegistryMark{};
    return true;
  }
  // A negative version stands for a mark without an earlier state to compare and counts as
  // changed.
  const bool changed = mark->version < 0 || now.opened != mark->opened || now.writes != mark->writes ||
                       now.version != mark->version;
  *mark = now;
  return changed;
}

}  // namespace platform
