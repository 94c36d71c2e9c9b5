/*
 * Checks the name and sub-folder of a received entry and splits them into components.
 * ParseReceivedPath builds the result, which AllParts and Display then join with the name.
 */
#include "peer/BCReceivedPath.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool AcceptableComponent(const std::string& part) {
  if (part.empty() || part == "." || part == "..") return false;
  // Read as unsigned, so bytes from 0x80 up, as in UTF-8 names, are not mistaken for control
  // characters.
  for (unsigned char c : part)
    if (c < 0x20 || c == 0x7F || c == ':' || IsSeparator(static_cast<char>(c))) return false;
  return true;
}

}  // namespace

// "a/b\c" gives the folders a, b and c. Doubled or trailing separators leave an empty component
// and are refused.
bool ParseReceivedPath(const std::string& name, const std::string& subFolder, BCReceivedPath* out) {
  if (!AcceptableComponent(name)) return false;
  BCReceivedPath path;
  path.name = name;
  if (!subFolder.empty()) {
    if (IsSeparator(subFolder.front())) return false;
    std::string part;
    for (char c : subFolder) {
      if (!IsSeparator(c)) {
        part += c;
        continue;
      }
      if (!AcceptableComponent(part)) return false;
      path.folders.push_back(part);
      part.clear();
    }
    // The last component has no separator after it, so the loop has not checked it yet.
    if (!AcceptableComponent(part)) return false;
    path.folders.push_back(part);
  }
  *out = std::move(path);
  return true;
}

std::vector<std::string> BCReceivedPath::AllParts() const {
  std::vector<std::string> parts = folders;
  parts.push_back(name);
  return parts;
}

std::string BCReceivedPath::Display(const std::string& receiveFolder) const {
  std::string text = receiveFolder;
  for (const std::string& f : folders) text += "\\" + f;
  return text + "\\" + name;
}
