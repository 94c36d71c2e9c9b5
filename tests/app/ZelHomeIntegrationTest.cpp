// Where the program keeps its files: a relative ZEL_HOME is a folder under
// the working folder, and a run leaves the registry without a journal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/ZelProcess.h"
#include "support/TempHome.h"

using apptest::Child;

namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(ZelHome, ARelativeHomeIsTakenAgainstTheWorkingFolder) {
  testsupport::TempHome home;
  const std::string user = home.Path() + "/user";
  std::filesystem::create_directories(user);
  // env replaces the ZEL_HOME that Start sets; HOME is where a fall-back
  // to the user's folders would write.
  Child zel = apptest::Start("/usr/bin/env",
                             {"ZEL_HOME=relative/home", "HOME=" + user, "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",
                              "XDG_RUNTIME_DIR=", apptest::ZelPath()},
                             home.Path(), "", home.Path());
  EXPECT_EQ(apptest::EndAtRegistration(zel), 0) << zel.Stderr();
  EXPECT_NE(zel.Stderr().find(apptest::kRegistrationOpened), std::string::npos) << zel.Stderr();
  EXPECT_TRUE(Exists(home.Path() + "/relative/home/registry.db"));
  EXPECT_TRUE(std::filesystem::is_directory(home.Path() + "/relative/home/data/Db"));
  EXPECT_TRUE(std::filesystem::is_empty(user)) << "nothing lands in the user's folders";
}

// A first start without any desktop says what it needs and ends, instead
// of waiting behind a registration wizard nobody sees.
TEST(ZelHome, AFirstStartWithoutADesktopSaysSoAndEnds) {
  testsupport::TempHome home;
  Child zel = apptest::Start("/usr/bin/env", {"-u", "DISPLAY", "ZEL_DISPLAY=", apptest::ZelPath()}, home.Path());
  EXPECT_EQ(zel.Wait(30), 1) << zel.Stderr();
  EXPECT_NE(zel.Stderr().find("the registration needs a desktop"), std::string::npos) << zel.Stderr();
  EXPECT_EQ(zel.Stderr().find(apptest::kRegistrationOpened), std::string::npos) << zel.Stderr();
}

TEST(ZelHome, ARunLeavesNoRegistryJournal) {
  testsupport::TempHome home;
  std::string said;
  ASSERT_EQ(apptest::RunToRegistration(apptest::ZelPath(), {}, home.Path(), &said), 0) << said;
  ASSERT_TRUE(Exists(home.Path() + "/registry.db"));
  struct stat st;
  if (::stat((home.Path() + "/registry.db-wal").c_str(), &st) == 0) {
    EXPECT_EQ(st.st_size, 0);
  }
}

}  // namespace
