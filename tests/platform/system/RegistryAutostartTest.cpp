// The Run key of the registry is served as the desktop's autostart entries.
#include "platform/system/RegistryAutostart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/system/WinFiles.h"
#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"

namespace {

// A file that cannot be opened reads as empty text.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives the first Exec value without its key. A missing line or file yields the marker text, so a
// failed comparison says what was wrong.
std::string ExecLine(const std::string& path) {
  std::istringstream in(ReadText(path));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Exec=", 0) == 0) return line.substr(5);
  return "<no Exec line>";
}

// Built by appending: GCC 12 takes `"\"" + text` for an overlapping copy.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Gives each test a home of its own, with the registry and the autostart folder inside it.
class Autostart : public ::testing::Test {
 protected:
  void SetUp() override {
    m_home = std::make_unique<testsupport::TempHome>();
    // The registry is reopened only once the new home is in place, so that it works on this home
    // and not on an earlier one.
    platform::ReopenRegistry();
    m_folder = platform::CurrentFileRoots().autostart;
  }
  void TearDown() override {
    // The registry is let go before the home it lives in is removed.
    platform::ReopenRegistry();
    m_home.reset();
  }
  // Creates the Run key if needed and stores the command with its terminating zero, hence the size
  // plus one. A failed ASSERT leaves only this helper; the calling test carries on with the
  // failure recorded.
  void SetRun(const char* name, const std::string& command) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, platform::kRunKeyPath, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                            static_cast<DWORD>(command.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Returns the first error code, so a test can tell a missing key or value from a deletion.
  LONG DeleteRun(const char* name) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, platform::kRunKeyPath, 0, KEY_SET_VALUE, &key);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegDeleteValue(key, name);
    RegCloseKey(key);
    return rc;
  }
  std::unique_ptr<testsupport::TempHome> m_home;
  std::string m_folder;
};

TEST_F(Autostart, TheRootIsInTheHome) { EXPECT_EQ(m_folder, m_home->Path() + "/autostart"); }

TEST_F(Autostart, TheProgramsRunValueIsAnEntryWithItsCommandLineUntilItIsDeleted) {
  // The blank in the folder name makes quoting necessary, both in the registry value and in the
  // Exec line.
  const std::string program = m_home->Path() + "/bin dir/zel";
  std::filesystem::create_directories(m_home->Path() + "/bin dir");
  std::ofstream(program) << "#!/bin/sh\n";
  ::chmod(program.c_str(), 0755);
  // The registry value holds the Windows form of the path, while the entry must hold the native
  // one; the two differ only in the path inside the quotes.
  const std::string quoted = Quoted(program), quotedWin = Quoted(platform::WinPath(program));
  SetRun("Kestrovan ZEL", quotedWin + " -minimize");
  const std::string entry = m_folder + "/zel.desktop";
  ASSERT_TRUE(Exists(entry));
  const std::string text = ReadText(entry);
  // A search with rfind from position 0 can match only at the start, so the group header must come
  // first. The next two checks include the line breaks on both sides and so match whole lines.
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nName=Kestrovan ZEL\n"), std::string::npos) << text;
  EXPECT_EQ(ExecLine(entry), quoted + " -minimize");

  // Written again, the entry follows the value.
  SetRun("Kestrovan ZEL", quotedWin);
  EXPECT_EQ(ExecLine(entry), quoted);

  ASSERT_EQ(DeleteRun("Kestrovan ZEL"), ERROR_SUCCESS);
  EXPECT_FALSE(Exists(entry));
}

// The program folder the registry knows (the data folder) holds no program:
// the running executable stands for it.
TEST_F(Autostart, TheSeededProgramPathStandsForTheRunningExecutable) {
  SetRun("Kestrovan ZEL", platform::WinPath(platform::DataDir()) + "\\ZEL.exe -minimize");
  // Only the program is exchanged; the argument after it is carried over. The expected path is
  // quoted by the same rule, since the test program may lie in a folder that needs it.
  EXPECT_EQ(ExecLine(m_folder + "/zel.desktop"), platform::QuoteExecArgument(platform::RunningProgram()) + " -minimize");
}

TEST_F(Autostart, OtherValuesHaveEntriesOfTheirOwnAndUserEntriesAreLeftAlone) {
  SetRun("Other Tool", "/usr/bin/other --quiet");
  // The value name gives the file name: "Other Tool" becomes other-tool behind the zel-run-
  // prefix.
  const std::string other = m_folder + "/zel-run-other-tool.desktop";
  ASSERT_TRUE(Exists(other));
  EXPECT_EQ(ExecLine(other), "/usr/bin/other --quiet");

  // This name shares the zel- prefix but not zel-run-, so it shows that removing an entry does not
  // sweep up similar names.
  const std::string mine = m_folder + "/zel-mine.desktop";
  std::ofstream(mine) << "[Desktop Entry]\nType=Application\nExec=mine\n";
  const std::string own = m_folder + "/zel.desktop";
  // Placed by hand before the program's own value is set, so the write below meets an entry it did
  // not create.
  std::ofstream(own) << "[Desktop Entry]\nType=Application\nExec=zel --by-hand\n";
  SetRun("Kestrovan ZEL", "/usr/bin/zel -minimize");
  EXPECT_EQ(ExecLine(own), "zel --by-hand");  // the user's own entry is never replaced
  ASSERT_EQ(DeleteRun("Other Tool"), ERROR_SUCCESS);
  EXPECT_FALSE(Exists(other));
  EXPECT_TRUE(Exists(mine));
  EXPECT_TRUE(Exists(own));
}

// The key is the Run key however it was reached: through a key above it,
// in any case.
TEST_F(Autostart, TheKeyOpenedBelowAnotherHandleIsServedToo) {
  HKEY software = nullptr, run = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "SOFTWARE\\Microsoft", &software), ERROR_SUCCESS);
  // The path is relative to the handle above, differs in case and ends in a backslash, yet must be
  // recognised as the Run key.
  ASSERT_EQ(RegCreateKey(software, "windows\\currentversion\\RUN\\", &run), ERROR_SUCCESS);
  const char command[] = "/usr/bin/other";
  ASSERT_EQ(RegSetValueEx(run, "Other Tool", 0, REG_SZ, reinterpret_cast<const BYTE*>(command), sizeof command),
            ERROR_SUCCESS);
  EXPECT_EQ(ExecLine(m_folder + "/zel-run-other-tool.desktop"), "/usr/bin/other");
  RegCloseKey(run);
  // Deletes the tree from two levels above Run, so the entry must go although its value is never
  // deleted by name.
  ASSERT_EQ(RegDeleteTree(software, "Windows"), ERROR_SUCCESS);
  EXPECT_FALSE(Exists(m_folder + "/zel-run-other-tool.desktop"));
  RegCloseKey(software);
}

TEST_F(Autostart, DeletingTheKeyRemovesItsEntries) {
  SetRun("Other Tool", "/usr/bin/other");
  ASSERT_TRUE(Exists(m_folder + "/zel-run-other-tool.desktop"));
  // CurrentVersion is the parent of Run, so the value disappears along with its key and not
  // through RegDeleteValue.
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion"), ERROR_SUCCESS);
  EXPECT_FALSE(Exists(m_folder + "/zel-run-other-tool.desktop"));
}

// Two layers of escaping meet in an Exec line: the quoting rule puts a backslash before a quote,
// dollar sign or backslash, and the string rule then doubles each backslash. One backslash
// therefore ends up as four, and a dollar sign has two before it. A percent sign is doubled
// because a single one starts a field code.
TEST(AutostartExec, ArgumentsAreQuotedAsTheDesktopEntryRulesSay) {
  struct Case {
    const char* argument;
    const char* quoted;
  } cases[] = {
      {"-minimize", "-minimize"},
      {"/usr/bin/zel", "/usr/bin/zel"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"100%", "100%%"},
      {"say \"hi\"", "\"say \\\\\"hi\\\\\"\""},
      {"$HOME", "\"\\\\$HOME\""},
      {"back\\slash", "\"back\\\\\\\\slash\""},
      {"it's", "\"it's\""},
      {"a=b", "a=b"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::QuoteExecArgument(c.argument), c.quoted) << c.argument;
}

TEST(AutostartExec, TheCommandLineIsSplitAtBlanksOutsideQuotes) {
  // The quotes are dropped, backslashes inside them stay as they are, and the two blanks before x
  // count as one separator.
  EXPECT_EQ(platform::SplitRunCommand("\"\\a b\\zel\" -minimize  x"),
            (std::vector<std::string>{"\\a b\\zel", "-minimize", "x"}));
  // The line is split and quoted again, so only the argument with a blank in it keeps its quotes.
  EXPECT_EQ(platform::AutostartExec("/opt/tool \"two words\""), "/opt/tool \"two words\"");
  EXPECT_EQ(platform::AutostartExec("   "), "");
}

}  // namespace
