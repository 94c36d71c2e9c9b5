/*
 * Serves a help call in two steps: it records the request, then opens the bundled page from disk.
 * WinHelp appends to the shared list, and OpenHelpPage has WriteHelpPage bring the copy under the
 * data folder up to date before passing its path to the desktop's opener. One mutex guards the
 * list, and it is released before any file is touched.
 */
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/shell/ShellHelp.h"
#include "platform/shell/ShellOpen.h"
#include "platform/shell/WinShell.h"
#include "platform/system/WinFiles.h"

namespace platform {

extern const unsigned char kHelpPage[];
extern const std::size_t kHelpPageSize;

namespace {

struct Requests {
  std::mutex mutex;
  std::vector<HelpRequest> list;
};

Requests& Recorded() {
  static Requests* r = new Requests;
  return *r;
}

// A file that cannot be opened counts as different, so a missing page gets written.
bool SameContent(const std::string& path, const std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string present((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return present == content;
}

}  // namespace

std::vector<HelpRequest> HelpRequests() {
  std::lock_guard<std::mutex> lock(Recorded().mutex);
  return Recorded().list;
}

void ClearHelpRequests() {
  std::lock_guard<std::mutex> lock(Recorded().mutex);
  Recorded().list.clear();
}

std::string WriteHelpPage() {
  std::string data = DataDir();
  if (data.empty()) return {};
  std::string dir = data + "/help";
  if (!EnsurePrivateDir(dir)) return {};
  std::string path = dir + "/index.html";
  std::string content(reinterpret_cast<const char*>(kHelpPage), kHelpPageSize);
  if (SameContent(path, content)) return path;
  // A new copy replaces the old one whole.
  std::string temp = path + ".new";
  {
    // The block closes and flushes the stream before the rename gives the file its final name.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) return {};
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) return {};
  return path;
}

bool OpenHelpPage() {
  std::string page = WriteHelpPage();
  return !page.empty() && OpenWithDesktop(page);
}

}  // namespace platform

BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, ULONG_PTR data) {
  {
    std::lock_guard<std::mutex> lock(platform::Recorded().mutex);
    // A null file name is recorded as "", since a string cannot be built from null.
    platform::Recorded().list.push_back(platform::HelpRequest{hwnd, helpFile ? helpFile : "", command, data});
  }
  if (command == HELP_QUIT) return TRUE;
  return platform::OpenHelpPage() ? TRUE : FALSE;
}
