#pragma once
// Files reached through an open folder rather than by a path text: a chain
// of names is walked below a root one component at a time, never following
// a symbolic link, so that names that came from outside cannot lead out of
// the root whatever the folder holds. Handles are POSIX descriptors, -1 for
// none. Folders made here are 0755 and files 0644, never executable.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class EntryKind { Missing, File, Folder, Other };

struct EntryStatus {
  EntryKind kind = EntryKind::Missing;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;  // seconds since 1970
};

// The status of a path in the program's form; follow says whether a last
// component that is a symbolic link is followed (else it is Other).
EntryStatus PathStatus(const char* winPath, bool follow);

// Opens (and with create makes, parents first) the folder root/parts...,
// the root given in the program's form and followed as the user named it,
// every part below it opened without following a link. made (when given)
// says whether the last part was made now. -1 when a part is missing
// (without create), is no folder, or is a link.
int OpenFolderBelow(const char* winRoot, const std::vector<std::string>& parts, bool create, bool* made = nullptr);

// The status of name inside the folder, the name itself not followed.
EntryStatus StatusAt(int folder, const std::string& name);

enum class OpenMode { Read, WriteNew, Append };
// Opens name inside the folder, never through a link; WriteNew makes or
// empties it. -1 on failure.
int OpenFileAt(int folder, const std::string& name, OpenMode mode);
// Replaces to by from inside the folder.
bool RenameAt(int folder, const std::string& from, const std::string& to);
bool RemoveAt(int folder, const std::string& name);
// Every byte or false.
bool WriteAll(int file, const void* bytes, std::size_t n);
// Bytes read, 0 at the end, -1 on failure.
long ReadSome(int file, void* bytes, std::size_t n);
bool SeekTo(int file, std::int64_t offset);
std::int64_t FileLength(int file);
bool SetFileTimes(int file, std::int64_t mtime);
void CloseFile(int file);

}  // namespace platform
