#pragma once
// A fresh, private home for one test: the file roots point into it (through
// SetFileRoots, never the environment) and it is removed again afterwards.
#include <string>
#include <vector>

#include "platform/system/WinFiles.h"

namespace testsupport {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  platform::FileRoots m_previous;
};

// The environment for a program this test starts: this process's, with
// ZEL_HOME naming home and each NAME=value of extra, replacing what is there.
// Build it before fork; ChildEnvp gives the array for execve.
std::vector<std::string> ChildEnvironment(const std::string& home, const std::vector<std::string>& extra = {});
std::vector<char*> ChildEnvp(std::vector<std::string>& environment);

}  // namespace testsupport
