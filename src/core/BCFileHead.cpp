/*
 * Reads a limited first part of a regular file into a string.
 */
#include "core/BCFileHead.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "data/BCStream.h"
#include "platform/system/WinFiles.h"

bool ReadFileHead(const char* path, std::size_t max, std::string* out) {
  std::uint64_t size = 0;
  if (!path || !out || !platform::FileSize(path, &size)) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(platform::OpenStreamFile(path, TAG_READ), std::fclose);
  if (!file) return false;
  // The smaller of size and max: 5000 bytes with max 1024 give a 1024-byte buffer.
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, max)), '\0');
  // Shrinks to what was really read, as the file may be shorter by now.
  head.resize(std::fread(head.data(), 1, head.size(), file.get()));
  if (std::ferror(file.get())) return false;
  *out = std::move(head);
  return true;
}
