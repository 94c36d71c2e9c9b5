/*
 * Turns a Windows-style path and a mode tag into an open stdio file, going through a descriptor so
 * that permissions and flags can be set exactly.
 */
#include "data/StreamFileOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include "data/BCStream.h"

std::string HostPathFor(const char* winPath) {
  std::string path = winPath ? winPath : "";
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

std::FILE* OpenStreamFileFor(const char* winPath, DWORD tag) {
  if (!winPath) return nullptr;
  std::string path = HostPathFor(winPath);
  int flags;
  const char* mode;
  if (tag == TAG_READ) {
    flags = O_RDONLY;
    mode = "rb";
  } else if (tag == TAG_WRIT) {
    flags = O_WRONLY | O_CREAT | O_TRUNC;
    mode = "wb";
  } else if (tag == TAG_APPN) {
    flags = O_WRONLY | O_CREAT | O_APPEND;
    mode = "ab";
  } else {
    // Any other tag opens for update; without O_CREAT a missing file fails.
    flags = O_RDWR;
    mode = "rb+";
  }
  // Mode 0600 matters only when the file is created.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  // A failed fdopen leaves the descriptor with the caller.
  if (!file) ::close(fd);
  return file;
}
