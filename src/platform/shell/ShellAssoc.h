#pragma once
// The desktop's handler of a file extension, read from the shared MIME
// database and the desktop entries (the freedesktop.org layout):
//   the MIME type   the heaviest "*.ext" glob of mime/globs2 under
//                   $XDG_DATA_HOME (default ~/.local/share) and each of
//                   $XDG_DATA_DIRS (default /usr/local/share:/usr/share)
//   the application the first entry listed for the type in mimeapps.list
//                   ([Default Applications], then [Added Associations])
//                   under $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS and the
//                   applications folders, else applications/mimeinfo.cache
//   the program     the first word of the entry's Exec line, found on PATH
// Nothing is run to find it.
#include <string>

namespace platform {

// The MIME type of an extension (without the dot), or empty.
std::string MimeTypeOfExtension(const std::string& extension);
// The host path of the program that opens files of the extension, or empty.
std::string FindExtensionHandler(const std::string& extension);

}  // namespace platform
