#include "support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

TempHome::TempHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zel-home-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
  if (const char* old = std::getenv("ZEL_HOME")) {
    m_previous = old;
    m_hadPrevious = true;
  }
  setenv("ZEL_HOME", m_path.c_str(), 1);
}

TempHome::~TempHome() {
  if (m_hadPrevious)
    setenv("ZEL_HOME", m_previous.c_str(), 1);
  else
    unsetenv("ZEL_HOME");
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace testsupport
