/*
 * Checks how a file extension leads to a program: through the MIME globs to a type, then through
 * the association lists and desktop entries to an executable on PATH. SetUp builds a small desktop
 * under a temporary home and points the XDG variables and PATH at it, so the machine's own
 * settings do not decide the results. The test then rewrites mimeapps.list between lookups, and
 * each lookup has to follow the file as it stands, so a remembered answer would fail.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shell/ShellAssoc.h"
#include "support/TempHome.h"

namespace {

// A desktop of its own: a MIME database, desktop entries and programs on
// PATH under a private home; the environment comes back afterwards.
class Associations : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "PATH"}) {
      const char* value = std::getenv(name);
      // The value is copied because the setenv calls below may invalidate getenv's pointer. The
      // flag tells an unset variable from an empty one, so TearDown can unset it again.
      saved_.push_back({name, value ? value : "", value != nullptr});
    }
    const std::string root = home_.Path();
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root + "/shared").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root + "/etc").c_str(), 1);
    setenv("PATH", (root + "/bin").c_str(), 1);
    for (const char* sub : {"/data/mime", "/shared/mime", "/shared/applications", "/config", "/bin"})
      std::filesystem::create_directories(root + sub);
    // Two types claim *.brd, and weight 80 beats 50 although it is listed second.
    Write("/shared/mime/globs2", "# comment\n50:text/x-board:*.brd\n80:text/x-board2:*.brd\n50:text/x-cs:*.CS:cs\n");
    Write("/shared/applications/board.desktop", "[Desktop Entry]\nName=Board\nExec=boardview --open %f\n");
    Write("/shared/applications/other.desktop", "[Desktop Entry]\nExec=otherview %U\n");
    Write("/shared/applications/mimeinfo.cache", "[MIME Cache]\ntext/x-board2=other.desktop;board.desktop;\n");
    for (const char* program : {"/bin/boardview", "/bin/otherview"}) {
      Write(program, "#!/bin/true\n");
      // A file made by ofstream has no execute permission, which a program on PATH needs.
      chmod((root + program).c_str(), 0700);
    }
  }
  void TearDown() override {
    for (const Saved& s : saved_) s.present ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
  }
  // Opening truncates, so writing mimeapps.list again replaces its earlier sections.
  void Write(const std::string& sub, const std::string& text) { std::ofstream(home_.Path() + sub) << text; }
  struct Saved {
    const char* name;
    std::string value;
    bool present;
  };
  std::vector<Saved> saved_;
  testsupport::TempHome home_;
};

TEST_F(Associations, TheHeaviestGlobGivesTheTypeAndTheListsGiveTheProgram) {
  EXPECT_EQ(platform::MimeTypeOfExtension("brd"), "text/x-board2");
  EXPECT_EQ(platform::MimeTypeOfExtension("BRD"), "text/x-board2") << "globs without cs ignore case";
  EXPECT_EQ(platform::MimeTypeOfExtension("cs"), "") << "a case-sensitive glob";
  EXPECT_EQ(platform::MimeTypeOfExtension("*"), "");
  EXPECT_EQ(platform::FindExtensionHandler("brd"), home_.Path() + "/bin/otherview") << "the cache's first";
  // The cache still names other.desktop first, so the switch to boardview shows that an added
  // association outranks it.
  Write("/config/mimeapps.list", "[Added Associations]\ntext/x-board2=board.desktop;\n");
  EXPECT_EQ(platform::FindExtensionHandler("brd"), home_.Path() + "/bin/boardview");
  Write("/config/mimeapps.list",
        "[Default Applications]\ntext/x-board2=other.desktop\n[Added Associations]\ntext/x-board2=board.desktop;\n");
  EXPECT_EQ(platform::FindExtensionHandler("brd"), home_.Path() + "/bin/otherview") << "the default first";
  // The rewrite also drops the added association, so once this entry is passed over, the cache
  // decides and otherview is back.
  Write("/config/mimeapps.list", "[Default Applications]\ntext/x-board2=../../evil.desktop\n");
  EXPECT_EQ(platform::FindExtensionHandler("brd"), home_.Path() + "/bin/otherview") << "an entry is a plain name";
  EXPECT_EQ(platform::FindExtensionHandler("none"), "");
}

}  // namespace
