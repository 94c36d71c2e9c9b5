/*
 * Reaches files under a root through folder descriptors: OpenFolderBelow walks down from the root,
 * and the calls ending in At then work on a name relative to the folder it returned. Symbolic
 * links are refused on the walk below the root and when a file is opened, though the root's own
 * path may contain them. The remaining calls read, write, measure and stamp an open file.
 * Descriptors belong to the caller, who ends them with CloseFile.
 */
#include "platform/system/FolderFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/WinFiles.h"

namespace platform {

namespace {

constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0644;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

EntryStatus FromStat(const struct stat& st) {
  EntryStatus status;
  if (S_ISREG(st.st_mode)) {
    status.kind = EntryKind::File;
    status.size = static_cast<std::uint64_t>(st.st_size);
  } else if (S_ISDIR(st.st_mode)) {
    status.kind = EntryKind::Folder;
  } else {
    status.kind = EntryKind::Other;
  }
  status.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  return status;
}

// Opens the root, making it and its parents when asked.
int OpenRoot(const std::string& host, bool create) {
  int fd = ::open(host.c_str(), kFolderFlags);
  if (fd >= 0 || !create || errno != ENOENT) return fd;
  // For /a/b/c this makes /a and /a/b, then the whole path after the loop. Results are ignored
  // because existing parents fail too; the last open decides.
  for (size_t slash = host.find('/', 1); slash != std::string::npos; slash = host.find('/', slash + 1))
    ::mkdir(host.substr(0, slash).c_str(), kFolderMode);
  ::mkdir(host.c_str(), kFolderMode);
  return ::open(host.c_str(), kFolderFlags);
}

}  // namespace

EntryStatus PathStatus(const char* winPath, bool follow) {
  struct stat st;
  std::string host = HostPath(winPath);
  if ((follow ? ::stat(host.c_str(), &st) : ::lstat(host.c_str(), &st)) != 0) return {};
  return FromStat(st);
}

// Only one descriptor is held at a time, and a failed step ends the loop with -1. With no parts
// the root itself is returned. The made flag speaks for the last part alone, not for parents or
// the root.
int OpenFolderBelow(const char* winRoot, const std::vector<std::string>& parts, bool create, bool* made) {
  if (made) *made = false;
  int fd = OpenRoot(HostPath(winRoot), create);
  for (size_t i = 0; fd >= 0 && i < parts.size(); ++i) {
    const char* name = parts[i].c_str();
    int next = ::openat(fd, name, kFolderFlags | O_NOFOLLOW);
    if (next < 0 && errno == ENOENT && create && ::mkdirat(fd, name, kFolderMode) == 0) {
      if (made && i + 1 == parts.size()) *made = true;
      next = ::openat(fd, name, kFolderFlags | O_NOFOLLOW);
    }
    ::close(fd);
    fd = next;
  }
  return fd;
}

EntryStatus StatusAt(int folder, const std::string& name) {
  struct stat st;
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return FromStat(st);
}

int OpenFileAt(int folder, const std::string& name, OpenMode mode) {
  int flags = O_CLOEXEC | O_NOFOLLOW;
  switch (mode) {
    case OpenMode::Read:
      flags |= O_RDONLY;
      break;
    case OpenMode::WriteNew:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OpenMode::Append:
      // Without O_CREAT, appending fails when the file does not exist.
      flags |= O_WRONLY | O_APPEND;
      break;
  }
  int fd = ::openat(folder, name.c_str(), flags, kFileMode);
  if (fd < 0) return -1;
  struct stat st;
  // A device or a pipe of that name is nothing to read or write.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // Only takes permissions away: 0755 becomes 0644, while 0600 stays 0600.
  if (mode != OpenMode::Read) ::fchmod(fd, st.st_mode & kFileMode);
  return fd;
}

bool RenameAt(int folder, const std::string& from, const std::string& to) {
  return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

// With no flags given, this removes files and links but not folders.
bool RemoveAt(int folder, const std::string& name) { return ::unlinkat(folder, name.c_str(), 0) == 0; }

bool WriteAll(int file, const void* bytes, std::size_t n) {
  const char* p = static_cast<const char*>(bytes);
  while (n > 0) {
    ssize_t w = ::write(file, p, n);
    if (w < 0 && errno == EINTR) continue;
    // A write may take fewer bytes than asked, and the loop goes on with the rest; zero counts as
    // failure, or it could spin forever.
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

long ReadSome(int file, void* bytes, std::size_t n) {
  for (;;) {
    ssize_t r = ::read(file, bytes, n);
    if (r < 0 && errno == EINTR) continue;
    // May be fewer bytes than asked; 0 is the end of the file and -1 an error.
    return static_cast<long>(r);
  }
}

bool SeekTo(int file, std::int64_t offset) { return ::lseek(file, offset, SEEK_SET) == offset; }

std::int64_t FileLength(int file) {
  struct stat st;
  return ::fstat(file, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool SetFileTimes(int file, std::int64_t mtime) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is, so only the modification time changes.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(mtime);
  times[1].tv_nsec = 0;
  return ::futimens(file, times) == 0;
}

void CloseFile(int file) {
  // Accepts the -1 of a failed open and does nothing.
  if (file >= 0) ::close(file);
}

}  // namespace platform
