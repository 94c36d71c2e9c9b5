/*
 * Gives a test its own home folder and builds the environment that passes a home on to child
 * programs. The constructor saves the current file roots before replacing them, and the destructor
 * restores them before deleting the folder.
 */
#include "support/TempHome.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace testsupport {

TempHome::TempHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zel-home-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
  m_previous = platform::CurrentFileRoots();
  platform::SetFileRoots(platform::RootsUnder(m_path, m_previous.temp));
}

TempHome::~TempHome() {
  platform::SetFileRoots(m_previous);
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

namespace {
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }
}  // namespace

std::vector<std::string> ChildEnvironment(const std::string& home, const std::vector<std::string>& extra) {
  std::vector<std::string> added = extra;
  added.push_back("ZEL_HOME=" + home);
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // Names are compared up to the '=', so an entry goes whatever its old value was.
    for (const std::string& a : added) replaced = replaced || NameOf(a) == NameOf(entry);
    if (!replaced) out.push_back(entry);
  }
  out.insert(out.end(), added.begin(), added.end());
  return out;
}

std::vector<char*> ChildEnvp(std::vector<std::string>& environment) {
  std::vector<char*> envp;
  // The pointers lead into the caller's strings, so environment must outlive the array and stay
  // unchanged while it is used.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  return envp;
}

}  // namespace testsupport
