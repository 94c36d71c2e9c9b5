#pragma once
// An executable stand-in file under a test's home, for definitions whose
// programs must be present (nothing runs it).
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace recordtest {

inline std::string WriteProgram(const std::string& home, const std::string& name) {
  const std::string host = home + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::ofstream(host) << "#!/bin/true\n";
  chmod(host.c_str(), 0700);
  return host;
}

}  // namespace recordtest
