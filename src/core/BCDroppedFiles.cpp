#include "core/BCDroppedFiles.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "core/BCFileHead.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCUtil.h"

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view Trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool HasShortcutExtension(const char* path) {
  std::string_view name(path);
  std::size_t dot = name.rfind('.');
  std::size_t slash = name.find_last_of("\\/");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  return EqualNoCase(name.substr(dot), ".url");
}

// The URL key's value in the shortcut section of an INI text; a NUL ends
// the text as it ends a line of the file.
std::string_view FindShortcutUrl(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  bool inSection = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.front() == '[') {
      std::size_t close = line.find(']');
      inSection = close != std::string_view::npos && EqualNoCase(Trim(line.substr(1, close - 1)), "InternetShortcut");
      continue;
    }
    std::size_t equals = line.find('=');
    if (inSection && equals != std::string_view::npos && EqualNoCase(Trim(line.substr(0, equals)), "url"))
      return Trim(line.substr(equals + 1));
  }
  return {};
}

std::string DroppedName(HDROP drop, UINT index) {
  UINT length = DragQueryFile(drop, index, nullptr, 0);
  std::string name(length + 1, '\0');
  name.resize(DragQueryFile(drop, index, name.data(), length + 1));
  return name;
}

// The URL of the one dropped shortcut into a kDroppedUrlSize text, or 0 when
// the drop is not that. A URL the text cannot hold whole is not taken, as a
// cut one would lead elsewhere: the shortcut then goes as a file.
int DroppedUrl(HDROP drop, char* url) {
  if (!drop || DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0) != 1) return 0;
  char whole[kDroppedUrlSize + 4];
  int n = ReadUrlShortcut(DroppedName(drop, 0).c_str(), whole, sizeof whole);
  if (n <= 0 || n >= kDroppedUrlSize) return 0;
  std::memcpy(url, whole, static_cast<std::size_t>(n) + 1);
  return n;
}

}  // namespace

int ReadUrlShortcut(const char* path, char* buffer, int size) {
  if (!path || !buffer || size <= 0) return 0;
  *buffer = '\0';
  std::string text;
  if (!HasShortcutExtension(path) || !ReadFileHead(path, kUrlShortcutReadMax, &text)) return 0;
  std::string_view url = FindShortcutUrl(text);
  std::size_t n = Utf8Fit(url.data(), url.size(), static_cast<std::size_t>(size));
  if (n > 0) std::memcpy(buffer, url.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int DroppedFilePath(HDROP drop) {
  char url[kDroppedUrlSize];
  return DroppedUrl(drop, url) > 0 ? 1 : 0;
}

int DropFilesOnContact(BCContact* contact, HDROP drop) {
  char url[kDroppedUrlSize];
  if (DroppedUrl(drop, url) > 0) return OpenUrlSend(contact, url);
  return OpenFileSend(contact, drop);
}
