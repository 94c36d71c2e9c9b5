/*
 * Works out which installed program opens files of an extension by reading the desktop's text
 * databases. FindExtensionHandler turns the extension into a MIME type, lets ListedEntry pick the
 * desktop entry a list names for it and EntryProgram find that entry's program, and stops at the
 * first one found on PATH. The folder lists are rebuilt from the environment at each call, with
 * the user's own folder ahead of the system's. Nothing is cached, and an empty string means "not
 * found" at each step.
 */
#include "platform/shell/ShellAssoc.h"

#include <strings.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/shell/ShellOpen.h"

namespace platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // Relative values are ignored, as the base directory rules say.
  return value && value[0] == '/' ? value : "";
}

// An unset or relative HOME gives an empty string and not the bare sub, which would name a folder
// under the root.
std::string HomeFolder(const char* sub) {
  std::string home = Env("HOME");
  return home.empty() ? home : home + sub;
}

std::vector<std::string> SplitColons(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(':', start);
    std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Empty and relative parts are skipped: "/a::b:/c" gives "/a" and "/c".
    if (!part.empty() && part[0] == '/') parts.push_back(part);
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::vector<std::string> DataFolders() {
  std::vector<std::string> folders;
  std::string home = Env("XDG_DATA_HOME");
  if (home.empty()) home = HomeFolder("/.local/share");
  if (!home.empty()) folders.push_back(home);
  std::string dirs = Env("XDG_DATA_DIRS");
  for (const std::string& d : SplitColons(dirs.empty() ? "/usr/local/share:/usr/share" : dirs)) folders.push_back(d);
  return folders;
}

std::vector<std::string> ConfigFolders() {
  std::vector<std::string> folders;
  std::string home = Env("XDG_CONFIG_HOME");
  if (home.empty()) home = HomeFolder("/.config");
  if (!home.empty()) folders.push_back(home);
  std::string dirs = Env("XDG_CONFIG_DIRS");
  for (const std::string& d : SplitColons(dirs.empty() ? "/etc/xdg" : dirs)) folders.push_back(d);
  return folders;
}

bool EndsWithNoCase(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && strcasecmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

// The first entry of "type=a.desktop;b.desktop;" in the file's section.
std::string ListedEntry(const std::string& file, const std::string& section, const std::string& type) {
  std::ifstream in(file);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      inSection = line == "[" + section + "]";
      continue;
    }
    // The '=' is part of the comparison, so a search for "text/x" passes over a line for
    // "text/xml".
    if (!inSection || line.compare(0, type.size() + 1, type + "=") != 0) continue;
    std::string list = line.substr(type.size() + 1);
    std::string first = list.substr(0, list.find(';'));
    if (!first.empty()) return first;
  }
  return {};
}

// The program of a desktop entry's Exec line, on PATH, or empty.
std::string EntryProgram(const std::string& entry) {
  // A name with a slash could lead out of the applications folders, so it is refused.
  if (entry.empty() || entry.find('/') != std::string::npos) return {};
  for (const std::string& folder : DataFolders()) {
    std::ifstream in(folder + "/applications/" + entry);
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] == '[') inEntry = line == "[Desktop Entry]";
      if (!inEntry || line.compare(0, 5, "Exec=") != 0) continue;
      std::vector<std::string> words = SplitCommandLine(line.substr(5));
      // The first folder whose entry has an Exec line decides, even when its program is not on
      // PATH, so a user's entry hides a system one of the same name.
      return words.empty() ? std::string() : FindOnPath(words[0]);
    }
  }
  return {};
}

}  // namespace

std::string MimeTypeOfExtension(const std::string& extension) {
  if (extension.empty() || extension.find_first_of("/*?[") != std::string::npos) return {};
  const std::string glob = "*." + extension;
  std::string best;
  long bestWeight = -1;
  for (const std::string& folder : DataFolders()) {
    std::ifstream in(folder + "/mime/globs2");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      // A line is "weight:type:pattern", with optional flags after a third colon. In
      // "50:text/plain:*.txt" the weight is 50, the type lies between a and b, and the pattern
      // runs from b to the end.
      size_t a = line.find(':');
      size_t b = a == std::string::npos ? a : line.find(':', a + 1);
      if (b == std::string::npos) continue;
      size_t c = line.find(':', b + 1);
      std::string pattern = line.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
      bool caseSensitive = c != std::string::npos && line.find("cs", c) != std::string::npos;
      bool same = caseSensitive ? pattern == glob : (pattern.size() == glob.size() && EndsWithNoCase(pattern, glob));
      long weight = std::strtol(line.c_str(), nullptr, 10);
      // Strictly greater, so on equal weights the first match stays, which is the one from the
      // earlier folder.
      if (same && weight > bestWeight) {
        bestWeight = weight;
        best = line.substr(a + 1, b - a - 1);
      }
    }
  }
  return best;
}

std::string FindExtensionHandler(const std::string& extension) {
  const std::string type = MimeTypeOfExtension(extension);
  if (type.empty()) return {};
  std::vector<std::string> lists;
  for (const std::string& f : ConfigFolders()) lists.push_back(f + "/mimeapps.list");
  for (const std::string& f : DataFolders()) lists.push_back(f + "/applications/mimeapps.list");
  // The section is the outer loop: a default in any list comes before an added association, even
  // one in the user's own list.
  for (const char* section : {"Default Applications", "Added Associations"})
    for (const std::string& list : lists) {
      std::string program = EntryProgram(ListedEntry(list, section, type));
      if (!program.empty()) return program;
    }
  for (const std::string& f : DataFolders()) {
    std::string program = EntryProgram(ListedEntry(f + "/applications/mimeinfo.cache", "MIME Cache", type));
    if (!program.empty()) return program;
  }
  return {};
}

}  // namespace platform
