#pragma once
// Reading the start of a small file that another program or the user names
// (a dropped shortcut, a contact file): only a regular file is opened, and
// only its first bytes are read, so that a device, a pipe or a huge file can
// neither hold the caller up nor fill its memory.
#include <cstddef>
#include <string>

// At most the first max bytes of the regular file at path into out; false
// (out untouched) for anything that is not a regular file or cannot be read.
bool ReadFileHead(const char* path, std::size_t max, std::string* out);
