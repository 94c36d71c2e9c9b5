/*
 * Puts a recording script named xdg-open first on PATH, so that opening something in a test notes
 * the arguments in a file instead of starting a program. Recorded reads that file back, and the
 * destructor restores PATH.
 */
#include "support/RecordingOpener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/shell/ShellOpen.h"

namespace testsupport {

void WriteRecorder(const std::string& path, const std::string& record) {
  std::ofstream out(path);
  // Writes one line per argument and then "--", so a call with "a b" gives "a b" and "--".
  out << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '" << record << "'\necho -- >> '" << record << "'\n";
  // Closed before use, since a file still open for writing cannot be executed.
  out.close();
  chmod(path.c_str(), 0700);
}

RecordingOpener::RecordingOpener(const std::string& folder) : m_folder(folder), m_record(folder + "/record") {
  std::filesystem::remove_all(m_folder);
  std::filesystem::create_directories(m_folder + "/bin");
  WriteRecorder(m_folder + "/bin/xdg-open", m_record);
  const char* path = std::getenv("PATH");
  m_oldPath = path ? path : "";
  setenv("PATH", (m_folder + "/bin:" + m_oldPath).c_str(), 1);
}

RecordingOpener::~RecordingOpener() { setenv("PATH", m_oldPath.c_str(), 1); }

std::vector<std::string> RecordingOpener::Recorded() const {
  // Started programs must finish first, or their lines could be missing.
  EXPECT_TRUE(platform::WaitStartedPrograms(10000));
  std::vector<std::string> lines;
  std::ifstream in(m_record);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace testsupport
