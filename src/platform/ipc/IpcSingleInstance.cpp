/*
 * Backs a named mutex with an flock() on a file in the configuration folder: UseSharedMutexes
 * hands TakeLock to the mutex code, and the pointer TakeLock answers keeps the lock until its last
 * copy goes.
 */
#include "platform/ipc/IpcSingleInstance.h"

#include "platform/kernel/WinSync.h"
#include "platform/system/WinFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::ipc {

namespace {

std::shared_ptr<void> TakeLock(const std::string& name, bool* heldElsewhere) {
  std::string path = SharedMutexPath(name);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    *heldElsewhere = true;
    close(fd);
    return nullptr;
  }
  return std::shared_ptr<void>(new int(fd), [](void* p) {
    auto* held = static_cast<int*>(p);
    close(*held);
    delete held;
  });
}

}  // namespace

std::string SharedMutexPath(const std::string& name) {
  std::string file;
  // Separators and control bytes become '_', so a name stays one file in the folder: "Local\App"
  // gives "Local_App.lock".
  for (char c : name) file += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
  std::string dir = ConfigDir();
  EnsurePrivateDir(dir);
  return dir + "/" + file + ".lock";
}

void UseSharedMutexes() { platform::SetSharedMutexHook(&TakeLock); }

}  // namespace platform::ipc
