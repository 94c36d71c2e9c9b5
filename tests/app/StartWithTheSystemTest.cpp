// "Start with the system" as the program sets it: the controller's Run key
// value becomes the desktop's autostart entry for the running program, and
// turning it off removes the entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ZelProcess.h"
#include "core/BCController.h"
#include "data/BCPrefs.h"
#include "platform/system/RegistryAutostart.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"

TEST(StartWithTheSystem, TheRunValueIsTheRunningProgramsAutostartEntry) {
  testsupport::TempHome home;
  platform::ReopenRegistry();
  ASSERT_EQ(platform::SeedInstallPaths(), ERROR_SUCCESS);
  const int savedType = g_ConnectionType;
  g_ConnectionType = 0;
  const std::string entry = home.Path() + "/autostart/zel.desktop";
  SetRunAtStartup(1);
  ASSERT_TRUE(std::filesystem::exists(entry));
  const std::string text = apptest::ReadAll(entry);
  EXPECT_NE(text.find("\nExec=" + platform::QuoteExecArgument(platform::RunningProgram()) + " -minimize\n"),
            std::string::npos)
      << text;
  SetRunAtStartup(0);
  EXPECT_FALSE(std::filesystem::exists(entry));
  g_ConnectionType = savedType;
  platform::ReopenRegistry();
}
