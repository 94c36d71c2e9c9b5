// The command line of the program.
#include <gtest/gtest.h>

#include <string>

#include "app/BCApp.h"

// One row of the parse table. The name becomes the suffix of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct LineCase {
  const char* name;
  const char* line;
  int minimize;
  int warn;
  const char* file;  // null: none
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, Parses) {
  const LineCase& c = GetParam();
  // The command line pointer is to writable characters, so the literal is copied first. The copy
  // is local, which is why the pointer is reset before the test returns.
  std::string line = c.line;
  g_App.m_lpCmdLine = line.data();
  BCCommandLineInfo info;
  g_App.ParseCommandLine(info);
  EXPECT_EQ(info.m_minimize, c.minimize);
  EXPECT_EQ(info.m_warn, c.warn);
  if (c.file) {
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_STREQ(static_cast<const char*>(info.m_strFileName), c.file);
  } else {
    EXPECT_TRUE(info.m_strFileName.IsEmpty());
  }
  g_App.m_lpCmdLine = nullptr;
}

// A leading dash or slash alone does not make a flag: "/MiNiMiZe" sets minimize, but
// "/home/ann/friend.uin" stays a file name. A bare "minimize" is a file too, and quotes are
// dropped from a name with a space in it.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(LineCase{"Nothing", "", 0, 0, nullptr}, LineCase{"DashMinimize", "-minimize", 1, 0, nullptr},
                      LineCase{"SlashMinimizeAnyCase", "/MiNiMiZe", 1, 0, nullptr},
                      LineCase{"Warn", "-WARN", 0, 1, nullptr},
                      LineCase{"WordIsAFileName", "minimize", 0, 0, "minimize"},
                      LineCase{"FileAndFlag", "\"my friend.uin\" -minimize", 1, 0, "my friend.uin"},
                      LineCase{"AbsoluteHostPath", "/home/ann/friend.uin", 0, 0, "/home/ann/friend.uin"},
                      LineCase{"FirstFileCounts", "a.uin b.uin", 0, 0, "a.uin"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AbsolutePathTest, RelativeNamesTakeTheCurrentFolder) {
  EXPECT_EQ(AbsolutePath("/x/y.uin"), "/x/y.uin");
  std::string made = AbsolutePath("y.uin");
  EXPECT_EQ(made.front(), '/');
  // "/y.uin" has six characters: for "/tmp/y.uin", ten long, the tail starts at index 4.
  EXPECT_EQ(made.substr(made.size() - 6), "/y.uin");
}
