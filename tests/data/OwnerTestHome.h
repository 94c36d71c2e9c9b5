#pragma once
// A private home for tests of the owner's records: a fresh home with its
// registry, a database folder, and the owner key path of an owner number.
#include <filesystem>
#include <string>

#include "data/BCControllerState.h"
#include "data/BCUtil.h"
#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"

namespace recordtest {

class OwnerTestHome {
 public:
  explicit OwnerTestHome(DWORD owner = 4242) {
    platform::ReopenRegistry();
    std::string folder = m_home.Path() + "/db";
    std::filesystem::create_directories(folder);
    std::snprintf(g_DatabaseFolder, sizeof g_DatabaseFolder, "%s", folder.c_str());
    SetOwnerKeyPath(owner);
  }
  ~OwnerTestHome() {
    platform::ReopenRegistry();
    g_DatabaseFolder[0] = '\0';
  }
  const std::string& Path() const { return m_home.Path(); }

 private:
  testsupport::TempHome m_home;
};

}  // namespace recordtest
