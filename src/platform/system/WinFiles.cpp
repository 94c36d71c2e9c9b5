/*
 * Carries out Windows-style file calls with POSIX ones. A path first goes through HostPath, which
 * turns the slashes and places drive letters in folders under the config root; a failed call then
 * leaves its errno, translated, as the last error. The roots are kept in one locked state, which
 * is filled from the environment at first use unless SetFileRoots came first. Searches hand out
 * FindState pointers that are registered in a set, so FindNextFile and FindClose can refuse a
 * handle that is not live.
 */
#include "platform/system/WinFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/kernel/WinError.h"

namespace platform {
namespace {

// The roots in use; set once, read by every thread. Made at first use, since
// code run before main (a test's child) may already ask.
struct RootsState {
  std::mutex lock;
  bool resolved = false;
  FileRoots roots;
};
RootsState& Roots() {
  static RootsState* state = new RootsState();  // lives until exit
  return *state;
}

// The entry's strings lie in the local buffer, so the folder is copied out before returning. A
// user without an entry gives success with found still null, hence the separate check.
std::string PasswordHome() {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return std::string();
  return found->pw_dir;
}

// A set, non-empty value; the folders must be absolute.
const char* Absolute(const char* value) { return (value && value[0] == '/') ? value : nullptr; }

const char* ProcessEnvironment(const char* name) { return std::getenv(name); }

// Empty when the folder cannot be told or does not fit the buffer; RootsFromEnvironment then
// cannot place a relative ZEL_HOME.
std::string WorkingFolder() {
  char folder[4096];
  return ::getcwd(folder, sizeof folder) ? std::string(folder) : std::string();
}

// "rel/./home/" against "/w": "/w/rel/home".
std::string AgainstFolder(const std::string& folder, const std::string& relative) {
  std::string path = (std::filesystem::path(folder) / relative).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The caller holds state.lock. Once resolved, later changes to the environment or the working
// folder have no effect.
FileRoots RootsLocked(RootsState& state) {
  if (!state.resolved) {
    state.roots = RootsFromEnvironment(ProcessEnvironment, PasswordHome(), WorkingFolder());
    state.resolved = true;
  }
  return state.roots;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters pass through
// as they are.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT is a missing file when its folder exists and a missing path otherwise.
DWORD MissingError(const std::string& hostPath) {
  return IsDirectory(ParentOf(hostPath)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// FALSE also serves as false and as a length of 0, so functions that answer bool or DWORD return
// through here too.
BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// Takes the error as an argument because MissingError calls stat, which may overwrite errno.
BOOL FailErrno(int err, const std::string& hostPath) {
  return Fail(err == ENOENT ? MissingError(hostPath) : ErrorFromErrno(err));
}

// One write may take only part of the data, so this goes on from where it stopped. A result of 0
// counts as failure, or the loop might never end.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

FILETIME ToFileTime(const struct timespec& ts) {
  // 100-nanosecond intervals since 1601-01-01.
  constexpr std::uint64_t kEpochDelta = 116444736000000000ull;
  // One second and 500 nanoseconds after the Unix epoch give kEpochDelta + 10000000 + 5. The sum
  // is then split into its low and high 32 bits.
  std::uint64_t v = kEpochDelta + static_cast<std::uint64_t>(ts.tv_sec) * 10000000ull +
                    static_cast<std::uint64_t>(ts.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

// Read-only reflects the owner's write bit, not whether the caller may write. NORMAL is given only
// when no other attribute applies.
DWORD AttributesOf(const struct stat& st) {
  DWORD attrs = 0;
  if (S_ISDIR(st.st_mode)) attrs |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) attrs |= FILE_ATTRIBUTE_READONLY;
  return attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
}

// Matches the whole name, ignoring ASCII case. A '*' tries each possible rest of the name, the
// empty one included: for "*.txt" and "a.TXT" it first takes nothing and fails on 'a', then takes
// "a" and the rest matches. A '?' stands for one byte.
bool WildcardMatch(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    for (const char* n = name;; ++n) {
      if (WildcardMatch(pattern + 1, n)) return true;
      if (*n == '\0') return false;
    }
  }
  if (*name == '\0') return false;
  if (*pattern != '?' && AsciiLower(*pattern) != AsciiLower(*name)) return false;
  return WildcardMatch(pattern + 1, name + 1);
}

// One search in progress; its address is the handle. It has no destructor, so whoever drops it
// must close dir first.
struct FindState {
  std::string folder;
  std::string pattern;
  DIR* dir = nullptr;
};

std::mutex& FindMutex() {
  static std::mutex m;
  return m;
}

// Read or changed only with FindMutex held.
std::unordered_set<FindState*>& LiveFinds() {
  static std::unordered_set<FindState*> s;
  return s;
}

// Looks the address up without reading through it, so a closed or foreign handle can be checked.
bool IsLiveFind(HANDLE h) {
  std::lock_guard<std::mutex> lock(FindMutex());
  return LiveFinds().count(static_cast<FindState*>(h)) != 0;
}

// Fills data with the next matching entry; false at the end.
bool NextMatch(FindState* state, LPWIN32_FIND_DATA data) {
  while (struct dirent* entry = ::readdir(state->dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // "*.*" means all names, as on Windows, also those without a dot, which WildcardMatch would
    // turn down.
    bool all = state->pattern == "*.*";
    if (!all && !WildcardMatch(state->pattern.c_str(), name)) continue;
    struct stat st;
    // An entry that vanished since readdir, or a link that leads nowhere, is passed over and does
    // not end the search.
    if (::stat((state->folder + "/" + name).c_str(), &st) != 0) continue;
    // Keeps the strcpy below within MAX_PATH bytes, terminator included; longer names are left out
    // of the results.
    if (std::strlen(name) >= MAX_PATH) continue;
    std::memset(data, 0, sizeof(*data));
    data->dwFileAttributes = AttributesOf(st);
    // This struct stat carries no creation time, so the last write stands in for it.
    data->ftCreationTime = ToFileTime(st.st_mtim);
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    data->ftLastWriteTime = ToFileTime(st.st_mtim);
    std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    // A file of 5 GiB is 0x140000000 bytes: high 1, low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    std::strcpy(data->cFileName, name);
    return true;
  }
  return false;
}

// The answer has two meanings: the length without the terminator when the text was copied, or the
// size needed with it when it was not. "ab" with size 3 answers 2; with size 2 it answers 3 and
// leaves the buffer alone.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace

// Sees only the number, so ENOENT becomes a missing file here; FailErrno, which knows the path,
// can tell a missing folder apart.
DWORD ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    default: return ERROR_GEN_FAILURE;
  }
}

// With the config root /h/zel, "C:\a\b" becomes "/h/zel/drive_c/a/b". A path without a drive only
// has its slashes turned. Null gives an empty string, as does a drive when there is no config
// root.
std::string HostPath(const char* winPath) {
  if (!winPath) return std::string();
  std::string path(winPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    std::string rest = path.substr(2);
    // There is no current folder per drive: "C:a" is read as "C:\a".
    if (!rest.empty() && rest[0] != '/') rest.insert(rest.begin(), '/');
    const std::string home = HomeDir();
    if (home.empty()) return std::string();  // no home: the drive names nothing
    path = home + "/drive_" + AsciiLower(path[0]) + rest;
  }
  return path;
}

// Turns the slashes only and does not bring back a drive letter: "/h/a" becomes "\h\a", which
// HostPath turns back into "/h/a".
std::string WinPath(const std::string& hostPath) {
  std::string path(hostPath);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

FileRoots RootsUnder(const std::string& home, const std::string& temp) {
  // Filled by position, so the values must follow the order in which FileRoots declares its
  // fields.
  return {home, home + "/data", temp, home + "/ipc", home + "/autostart"};
}

// Works only from its arguments, so it can be run with a made-up environment. ZEL_HOME, when set,
// puts all roots but temp under one folder and the XDG variables are not asked.
FileRoots RootsFromEnvironment(const std::function<const char*(const char*)>& lookup, const std::string& passwordHome,
                               const std::string& workingFolder) {
  const char* tmp = Absolute(lookup("TMPDIR"));
  const std::string temp = tmp ? tmp : "/tmp";
  const char* zelHome = lookup("ZEL_HOME");
  if (zelHome && *zelHome) {
    if (zelHome[0] == '/') return RootsUnder(zelHome, temp);
    // A relative ZEL_HOME that cannot be placed leaves the roots empty; it does not fall back to
    // HOME.
    if (workingFolder.empty() || workingFolder[0] != '/') return FileRoots{"", "", temp, "", ""};
    return RootsUnder(AgainstFolder(workingFolder, zelHome), temp);
  }
  const char* home = Absolute(lookup("HOME"));
  const std::string user = home ? std::string(home) : passwordHome.empty() || passwordHome[0] != '/' ? "" : passwordHome;
  const char* config = Absolute(lookup("XDG_CONFIG_HOME"));
  const char* data = Absolute(lookup("XDG_DATA_HOME"));
  const char* runtime = Absolute(lookup("XDG_RUNTIME_DIR"));
  // With only HOME=/h set, config is /h/.config/zel, autostart /h/.config/autostart, data
  // /h/.local/share/zel and ipc /h/.config/zel/ipc.
  const std::string configHome = config ? std::string(config) : user.empty() ? "" : user + "/.config";
  FileRoots roots;
  roots.temp = temp;
  if (!configHome.empty()) {
    roots.config = configHome + "/zel";
    roots.autostart = configHome + "/autostart";
  }
  if (data)
    roots.data = std::string(data) + "/zel";
  else if (!user.empty())
    roots.data = user + "/.local/share/zel";
  if (runtime)
    roots.ipc = std::string(runtime) + "/zel";
  else if (!roots.config.empty())
    roots.ipc = roots.config + "/ipc";
  return roots;
}

// Settles the roots now. A relative ZEL_HOME is taken against the working folder of this moment,
// so call it before the program changes folder.
void ResolveFileRoots() {
  RootsState& state = Roots();
  std::lock_guard<std::mutex> lock(state.lock);
  RootsLocked(state);
}

// Answers a copy, which the caller can use without the lock while SetFileRoots puts in others.
FileRoots CurrentFileRoots() {
  RootsState& state = Roots();
  std::lock_guard<std::mutex> lock(state.lock);
  return RootsLocked(state);
}

void SetFileRoots(const FileRoots& roots) {
  RootsState& state = Roots();
  std::lock_guard<std::mutex> lock(state.lock);
  state.roots = roots;
  // Marks the roots as settled, so a later first use does not replace them from the environment.
  state.resolved = true;
}

std::string ConfigDir() { return CurrentFileRoots().config; }

std::string HomeDir() { return ConfigDir(); }

std::string DataDir() { return CurrentFileRoots().data; }

std::string RunningProgram() {
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  // readlink writes no terminator, so the string is built from the length it returns.
  return n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
}

// Creates each missing level in turn: "/a/b" tries "/a", then "/a/b". The search starts at pos + 1
// so that the leading slash does not end the first part. Only the last folder is brought to mode
// 0700; parents that already exist keep theirs.
bool EnsurePrivateDir(const std::string& hostDir) {
  if (hostDir.empty()) return false;
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    size_t next = hostDir.find('/', pos + 1);
    partial = hostDir.substr(0, next);
    pos = next;
    if (partial.empty() || partial == "/") continue;
    // EEXIST may also mean that a plain file has the name; the stat after the loop finds that out
    // for the last level.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
  }
  struct stat st;
  if (::stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // Covers a folder that was there before with another mode. chmod is called only when needed,
  // since it fails on a folder that belongs to another user.
  if ((st.st_mode & 07777) != 0700 && ::chmod(hostDir.c_str(), 0700) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return false;
  }
  return true;
}

// The open flags and the stdio mode of each tag must agree, because fdopen works on the descriptor
// that open made. Reading and updating need an existing file; the other two create it, for the
// owner alone.
FILE* OpenStreamFile(const char* winPath, DWORD modeTag) {
  int flags = 0;
  const char* mode = nullptr;
  switch (modeTag) {
    case 0x52454144u: flags = O_RDONLY; mode = "rb"; break;                      // 'READ'
    case 0x57524954u: flags = O_WRONLY | O_CREAT | O_TRUNC; mode = "wb"; break;  // 'WRIT'
    case 0x4150504Eu: flags = O_WRONLY | O_CREAT | O_APPEND; mode = "ab"; break; // 'APPN'
    case 0x55504454u: flags = O_RDWR; mode = "r+b"; break;                       // 'UPDT'
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
  std::string path = HostPath(winPath);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  // O_CLOEXEC keeps the descriptor from passing to programs that this process executes.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) {
    FailErrno(errno, path);
    return nullptr;
  }
  FILE* f = ::fdopen(fd, mode);
  if (!f) {
    // After a failed fdopen the descriptor is still ours to close. The error is noted first, since
    // close may change errno.
    SetLastError(ErrorFromErrno(errno));
    ::close(fd);
  }
  return f;
}

bool FileSize(const char* winPath, std::uint64_t* size) {
  std::string path = HostPath(winPath);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return FailErrno(errno, path);
  // Folders, devices and the like have no size to report here, so they are refused.
  if (!S_ISREG(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (size) *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

}  // namespace platform

using platform::HostPath;

BOOL CreateDirectory(LPCSTR path, LPVOID) {
  std::string host = HostPath(path);
  if (host.empty()) return platform::Fail(ERROR_PATH_NOT_FOUND);
  // Makes one level only: a missing parent ends as ERROR_PATH_NOT_FOUND, an existing name as
  // ERROR_ALREADY_EXISTS.
  if (::mkdir(host.c_str(), 0700) != 0) return platform::FailErrno(errno, host);
  return TRUE;
}

BOOL RemoveDirectory(LPCSTR path) {
  std::string host = HostPath(path);
  if (::rmdir(host.c_str()) != 0) {
    // Here ENOTDIR usually means that the path names a file; the common table would call it a
    // missing path.
    if (errno == ENOTDIR) return platform::Fail(ERROR_DIRECTORY);
    return platform::FailErrno(errno, host);
  }
  return TRUE;
}

BOOL DeleteFile(LPCSTR path) {
  std::string host = HostPath(path);
  struct stat st;
  // lstat does not follow links, so a link to a folder is not taken for the folder and is itself
  // removed.
  if (::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return platform::Fail(ERROR_ACCESS_DENIED);
  if (::unlink(host.c_str()) != 0) return platform::FailErrno(errno, host);
  return TRUE;
}

BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
  std::string src = HostPath(from);
  std::string dst = HostPath(to);
  struct stat st;
  // Checked first so that a missing source is reported for src; an ENOENT from the rename below is
  // then put down to dst.
  if (::lstat(src.c_str(), &st) != 0) return platform::FailErrno(errno, src);
  if (flags & MOVEFILE_REPLACE_EXISTING) {
    if (::rename(src.c_str(), dst.c_str()) == 0) return TRUE;
  } else {
    // The kernel checks and renames in one step, so a file that appears at dst in between is not
    // overwritten.
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  }
  // errno still comes from the rename that failed, so no other call may be put in between. A
  // folder is not copied and ends as ERROR_NOT_SAME_DEVICE.
  if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(st.st_mode)) {
    if (!CopyFile(from, to, (flags & MOVEFILE_REPLACE_EXISTING) ? FALSE : TRUE)) return FALSE;
    // The source goes only after the copy is complete. If deleting it fails, both files remain and
    // the answer is FALSE.
    return DeleteFile(from);
  }
  if (errno == EEXIST || errno == ENOTEMPTY) return platform::Fail(ERROR_ALREADY_EXISTS);
  if (errno == EISDIR) return platform::Fail(ERROR_ACCESS_DENIED);
  return platform::FailErrno(errno, dst);
}

BOOL MoveFile(LPCSTR from, LPCSTR to) { return MoveFileEx(from, to, 0); }

BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  std::string src = HostPath(from);
  std::string dst = HostPath(to);
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return platform::FailErrno(errno, src);
  // Closes the source on every way out from here on.
  std::unique_ptr<int, void (*)(int*)> inGuard(&in, [](int* fd) { ::close(*fd); });
  struct stat st;
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) return platform::Fail(ERROR_ACCESS_DENIED);
  // O_EXCL makes open itself refuse an existing target, so there is no gap between a check and the
  // creation.
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
  int out = ::open(dst.c_str(), flags, 0600);
  if (out < 0) {
    if (errno == EEXIST) return platform::Fail(ERROR_FILE_EXISTS);
    return platform::FailErrno(errno, dst);
  }
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) { ok = false; break; }
    if (n == 0) break;
    if (!platform::WriteAll(out, buffer.data(), static_cast<size_t>(n))) { ok = false; break; }
  }
  // Saved before close and unlink can overwrite it.
  int err = errno;
  // Some file systems report a failed write only at close, so its result counts as part of the
  // copy.
  if (::close(out) != 0 && ok) { ok = false; err = errno; }
  if (!ok) {
    ::unlink(dst.c_str());
    return platform::Fail(err == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
  }
  return TRUE;
}

DWORD GetFileAttributes(LPCSTR path) {
  std::string host = HostPath(path);
  struct stat st;
  if (host.empty() || ::stat(host.c_str(), &st) != 0) {
    // An empty host path, as from a null path, is treated as ENOENT; its parent counts as ".",
    // which normally gives ERROR_FILE_NOT_FOUND.
    platform::FailErrno(host.empty() ? ENOENT : errno, host);
    return INVALID_FILE_ATTRIBUTES;
  }
  return platform::AttributesOf(st);
}

DWORD GetTempPath(DWORD bufferLength, LPSTR buffer) {
  std::string tmp = platform::CurrentFileRoots().temp;
  while (tmp.size() > 1 && tmp.back() == '/') tmp.pop_back();
  // The answer ends in a backslash, as callers append a file name to it: "/tmp/" is trimmed to
  // "/tmp" and gives "\tmp\", length 5.
  return platform::CopyOut(platform::WinPath(tmp) + "\\", buffer, bufferLength);
}

// Answers the data root plus the program's name, not where the executable lies, so code that takes
// its folder from this path works in the data root. The folder is created on the way.
DWORD GetModuleFileName(HMODULE, LPSTR buffer, DWORD size) {
  const std::string exe = platform::RunningProgram();
  // When there is no slash, npos + 1 wraps to 0 and the whole string is taken.
  std::string name = exe.empty() ? "zel" : exe.substr(exe.find_last_of('/') + 1);
  const std::string folder = platform::DataDir();
  if (folder.empty()) return platform::Fail(ERROR_PATH_NOT_FOUND);
  platform::EnsurePrivateDir(folder);
  std::string path = platform::WinPath(folder + "/" + name);
  if (!buffer || size == 0) return platform::Fail(ERROR_INSUFFICIENT_BUFFER);
  // Unlike CopyOut, this fills the buffer with what fits, terminates it and answers size: "\d\zel"
  // with size 4 leaves "\d\" and answers 4.
  if (path.size() + 1 > size) {
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

DWORD GetCurrentDirectory(DWORD bufferLength, LPSTR buffer) {
  char cwd[4096];
  if (!::getcwd(cwd, sizeof(cwd))) {
    platform::Fail(platform::ErrorFromErrno(errno));
    return 0;
  }
  return platform::CopyOut(platform::WinPath(cwd), buffer, bufferLength);
}

HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATA data) {
  std::string host = HostPath(pattern);
  size_t slash = host.find_last_of('/');
  auto state = std::make_unique<platform::FindState>();
  // "C:\a\*.txt" is split into the host folder of "C:\a" and the pattern "*.txt". Wildcards count
  // only in the last part; in the folder they are plain characters.
  state->folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : host.substr(0, slash));
  state->pattern = slash == std::string::npos ? host : host.substr(slash + 1);
  if (!data || state->pattern.empty()) {
    platform::Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  state->dir = ::opendir(state->folder.c_str());
  if (!state->dir) {
    platform::Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : platform::ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  // The first match is fetched before the handle exists, so a search without results hands out
  // nothing to close.
  if (!platform::NextMatch(state.get(), data)) {
    ::closedir(state->dir);
    platform::Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::lock_guard<std::mutex> lock(platform::FindMutex());
  platform::LiveFinds().insert(state.get());
  // Given up by the unique_ptr only after the insert; from then on FindClose frees it.
  return state.release();
}

BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA data) {
  // The lock is released again after the check, so one thread must not close a search while
  // another is stepping it.
  if (!platform::IsLiveFind(find) || !data) return platform::Fail(ERROR_INVALID_HANDLE);
  if (!platform::NextMatch(static_cast<platform::FindState*>(find), data)) return platform::Fail(ERROR_NO_MORE_FILES);
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  auto* state = static_cast<platform::FindState*>(find);
  {
    std::lock_guard<std::mutex> lock(platform::FindMutex());
    // Taking the handle out of the set decides who closes it: of two calls with the same handle,
    // only one goes on to free the state.
    if (platform::LiveFinds().erase(state) == 0) return platform::Fail(ERROR_INVALID_HANDLE);
  }
  ::closedir(state->dir);
  delete state;
  return TRUE;
}
