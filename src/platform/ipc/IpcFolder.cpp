/*
 * Gives each running program a number from 1 to 255 in a folder private to the user, and finds
 * which numbers are in use. What counts is the flock on a number's lock file, not the files'
 * presence: the kernel drops it when its holder dies, while files stay behind. IpcFolder yields
 * the checked folder, ClaimProcessNumber takes a number, SocketAddress makes its socket's address,
 * and LiveProcesses lists socket names and has ProcessAlive test each.
 */
#include "platform/ipc/IpcFolder.h"

#include "platform/system/WinFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::ipc {

namespace {

bool CheckFolder(const std::string& path, std::string* error) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    // The second lstat puts a folder just made through the same checks as an old one.
    if (errno != ENOENT || mkdir(path.c_str(), 0700) != 0 || lstat(path.c_str(), &st) != 0) {
      *error = path + ": cannot be made (" + std::strerror(errno) + ")";
      return false;
    }
  }
  if (S_ISLNK(st.st_mode)) {
    *error = path + ": is a symbolic link";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = path + ": is not a folder";
    return false;
  }
  if (st.st_uid != geteuid()) {
    *error = path + ": belongs to another user";
    return false;
  }
  // Refuses any group or other permission: 0750 & 077 is 050, so even a group that may only read
  // is too much.
  if ((st.st_mode & 077) != 0) {
    *error = path + ": is open to other users";
    return false;
  }
  return true;
}

std::string LockPath(const std::string& folder, std::uint8_t n) {
  std::string path = folder;
  path += "/p";
  path += std::to_string(n);
  path += ".lock";
  return path;
}

std::string SocketPath(const std::string& folder, std::uint8_t n) { return folder + "/" + SocketName(n); }

int OpenLock(const std::string& path) {
  // Without O_TRUNC the byte stored in numbers.lock survives reopening. O_CLOEXEC keeps a program
  // started by exec from inheriting the descriptor and holding the lock on.
  return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

std::string SocketName(std::uint8_t n) {
  std::string name = "p";
  name += std::to_string(n);
  name += ".sock";
  return name;
}

std::string IpcFolder(std::string* error) {
  const FileRoots roots = CurrentFileRoots();
  const std::string& folder = roots.ipc;
  if (folder.empty()) {
    *error = "no folder for the inter-program interfaces (no home)";
    return "";
  }
  // A folder in the config root needs that root; a runtime folder's parent
  // is the session's own and is never made here.
  if (!roots.config.empty() && folder.rfind(roots.config + "/", 0) == 0) EnsurePrivateDir(roots.config);
  if (!CheckFolder(folder, error)) return "";
  return folder;
}

bool SocketAddress(const std::string& folder, const std::string& name, sockaddr_un* address, unsigned* length,
                   int* dirFd) {
  *dirFd = -1;
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::string path = folder + "/" + name;
  // Equal length is too long as well, since the terminating zero needs a byte. The detour through
  // /proc works only while *dirFd is open, so the caller closes it after using the address, unless
  // it is -1.
  if (path.size() >= sizeof address->sun_path) {
    *dirFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (*dirFd < 0) return false;
    path = "/proc/self/fd/" + std::to_string(*dirFd) + "/" + name;
    if (path.size() >= sizeof address->sun_path) {
      close(*dirFd);
      *dirFd = -1;
      return false;
    }
  }
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  *length = static_cast<unsigned>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return true;
}

std::uint8_t ClaimProcessNumber(const std::string& folder, int* lockFd) {
  int rotation = OpenLock(folder + "/numbers.lock");
  if (rotation < 0) return 0;
  flock(rotation, LOCK_EX);
  unsigned char last = 0;
  if (pread(rotation, &last, 1, 0) != 1) last = 0;
  std::uint8_t claimed = 0;
  for (int step = 1; step <= 255 && !claimed; ++step) {
    // Starts just after the last number and wraps without giving 0, which means failure: last 7
    // tries 8 first and 7 itself at step 255; last 255 tries 1 first.
    auto n = static_cast<std::uint8_t>((last + step - 1) % 255 + 1);
    int fd = OpenLock(LockPath(folder, n));
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    // Holding the lock shows the former owner is gone; its leftover socket file would make a bind
    // to that name fail.
    unlink(SocketPath(folder, n).c_str());
    *lockFd = fd;
    claimed = n;
  }
  if (claimed) {
    unsigned char value = claimed;
    if (pwrite(rotation, &value, 1, 0) != 1) { /* the rotation only spreads numbers */ }
  }
  close(rotation);
  return claimed;
}

// Also true for the caller's own number, because flock ties the lock to the opening, not the
// process.
bool ProcessAlive(const std::string& folder, std::uint8_t n) {
  // Made when missing, so that a claimer and this look at one file.
  int fd = OpenLock(LockPath(folder, n));
  if (fd < 0) return false;
  // A shared lock is granted only while no live owner holds the exclusive
  // one; holding it keeps claimers out while the stale socket goes.
  bool alive = flock(fd, LOCK_SH | LOCK_NB) != 0;
  if (!alive) unlink(SocketPath(folder, n).c_str());
  close(fd);
  return alive;
}

std::vector<std::uint8_t> LiveProcesses(const std::string& folder) {
  std::vector<std::uint8_t> found;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return found;
  while (dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    int n = 0;
    char tail[8] = {0};
    if (std::sscanf(name, "p%d.%7s", &n, tail) != 2 || std::strcmp(tail, "sock") != 0 || n < 1 || n > 255) continue;
    // sscanf also takes forms such as p07.sock; comparing with the exact name p7.sock drops them,
    // so no number is listed twice.
    if (name != SocketName(static_cast<std::uint8_t>(n))) continue;
    found.push_back(static_cast<std::uint8_t>(n));
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  // Runs after the folder is closed, because ProcessAlive deletes the sockets of dead owners.
  found.erase(std::remove_if(found.begin(), found.end(), [&](std::uint8_t n) { return !ProcessAlive(folder, n); }),
              found.end());
  return found;
}

}  // namespace platform::ipc
