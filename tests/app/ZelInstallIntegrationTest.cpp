// `cmake --install` into a fresh prefix: the programs, the desktop entry,
// its icon and the help page land where the XDG and FHS rules put them, and
// the installed program runs from there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/ZelProcess.h"
#include "platform/gdi/WinImages.h"
#include "platform/shell/ShellHelp.h"
#include "support/TempHome.h"

using apptest::Child;

namespace {

bool IsExecutable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

class ZelInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    m_prefix = m_place.Path() + "/prefix";
    Child install = apptest::Start("/usr/bin/env", {"cmake", "--install", apptest::BinaryDir(), "--prefix", m_prefix},
                                   m_place.Path());
    ASSERT_EQ(install.Wait(120), 0) << install.Stdout() << install.Stderr();
  }
  testsupport::TempHome m_place;
  std::string m_prefix;
};

TEST_F(ZelInstall, PutsEachFileWhereTheDesktopLooksForIt) {
  EXPECT_TRUE(IsExecutable(m_prefix + "/bin/zel"));
  EXPECT_TRUE(IsExecutable(m_prefix + "/bin/zelctl"));

  const std::string entry = apptest::ReadAll(m_prefix + "/share/applications/zel.desktop");
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
  for (const char* line : {"\nType=Application\n", "\nName=ZEL\n", "\nExec=zel %f\n", "\nIcon=zel\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line << " in\n" << entry;

  for (int size : {32, 48, 64}) {
    const std::string n = std::to_string(size);
    platform::DibImage icon;
    std::string error;
    ASSERT_TRUE(platform::ReadPng((m_prefix + "/share/icons/hicolor/" + n + "x" + n + "/apps/zel.png").c_str(), &icon,
                                  &error))
        << n << ": " << error;
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
  }

  const std::string help = apptest::ReadAll(m_prefix + "/share/doc/zel/index.html");
  const std::string bundled = platform::WriteHelpPage();  // the page the program carries
  ASSERT_FALSE(bundled.empty());
  EXPECT_EQ(help, apptest::ReadAll(bundled));
}

// A double click on a contact file hands it to zel: the desktop entry takes
// the type that the shared MIME database gives *.uin files. The package's
// copyright file and compressed changelog go with the documentation.
TEST_F(ZelInstall, DeclaresTheContactFileTypeAndCarriesThePackagePapers) {
  const std::string entry = apptest::ReadAll(m_prefix + "/share/applications/zel.desktop");
  EXPECT_NE(entry.find("\nMimeType=application/x-zel-contact;\n"), std::string::npos) << entry;
  const std::string types = apptest::ReadAll(m_prefix + "/share/mime/packages/zel.xml");
  EXPECT_NE(types.find("<mime-type type=\"application/x-zel-contact\">"), std::string::npos) << types;
  EXPECT_NE(types.find("<glob pattern=\"*.uin\"/>"), std::string::npos) << types;
  // The desktop's MIME database takes the file as written.
  Child database = apptest::Start("/usr/bin/env", {"update-mime-database", m_prefix + "/share/mime"}, m_place.Path());
  ASSERT_EQ(database.Wait(60), 0) << database.Stdout() << database.Stderr();
  const std::string globs = apptest::ReadAll(m_prefix + "/share/mime/globs2");
  EXPECT_NE(globs.find(":application/x-zel-contact:*.uin\n"), std::string::npos) << globs;

  const std::string copyright = apptest::ReadAll(m_prefix + "/share/doc/zel/copyright");
  EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
      << copyright;
  const std::string changelog = apptest::ReadAll(m_prefix + "/share/doc/zel/changelog.gz");
  ASSERT_GE(changelog.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(changelog[0]), 0x1Fu);  // gzip's magic
  EXPECT_EQ(static_cast<unsigned char>(changelog[1]), 0x8Bu);
}

// Started from the prefix on an empty home, from a folder that is neither
// the build tree nor the prefix.
TEST_F(ZelInstall, TheInstalledProgramStartsOnAnEmptyHome) {
  testsupport::TempHome home;
  Child zel = apptest::Start(m_prefix + "/bin/zel", {}, home.Path(), "", m_place.Path());
  EXPECT_EQ(apptest::EndAtRegistration(zel), 0) << zel.Stderr();
  EXPECT_NE(zel.Stderr().find(apptest::kRegistrationOpened), std::string::npos) << zel.Stderr();
  EXPECT_TRUE(std::filesystem::exists(home.Path() + "/registry.db"));
}

}  // namespace
