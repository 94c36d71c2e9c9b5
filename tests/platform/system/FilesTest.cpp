/*
 * Checks the Win32-style file calls against a real temporary folder: path mapping, folder roots,
 * error codes, attributes, stream modes, searches and module or temp paths. The fixture gives each
 * of its tests a fresh home; calls take the program's form of a path, while results are mostly
 * checked through the host's own form. The folder roots are shared by the whole process, so tests
 * that replace them put the saved ones back before they end. The table tests state the expected
 * results row by row, and in some of them later rows build on earlier ones.
 */
#include "platform/system/WinFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <set>
#include <string>

#include "platform/kernel/WinError.h"
#include "support/TempHome.h"

namespace {

// Packs four characters with the first in the highest byte: "READ" becomes 0x52454144. The BYTE
// casts stop a negative char from spreading its sign bits. The array of 5 accepts only four
// letters and their terminator.
constexpr DWORD Tag(const char (&s)[5]) {
  return (DWORD(BYTE(s[0])) << 24) | (DWORD(BYTE(s[1])) << 16) | (DWORD(BYTE(s[2])) << 8) | DWORD(BYTE(s[3]));
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override { m_home = std::make_unique<testsupport::TempHome>(); }
  void TearDown() override { m_home.reset(); }

  // The program's form of a path under the temporary home.
  std::string Win(const std::string& relative) const { return platform::WinPath(m_home->Path()) + "\\" + relative; }
  // The same file as Win names, in host form, so that a test can prepare and inspect it without
  // the calls being tested.
  std::string Host(const std::string& relative) const { return m_home->Path() + "/" + relative; }
  // Creates the file or replaces its content. Its folder must already exist.
  void Touch(const std::string& relative, const std::string& content = "x") {
    std::ofstream(Host(relative)) << content;
  }
  // A file that cannot be opened reads as an empty string.
  static std::string Slurp(const std::string& host) {
    std::ifstream in(host);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::unique_ptr<testsupport::TempHome> m_home;
};

TEST_F(Files, HostPathMapsSeparatorsAndDrives) {
  std::string home = m_home->Path();
  struct Case {
    const char* win;
    std::string host;
  } cases[] = {
      {"Db\\1234.idx", "Db/1234.idx"},
      {"\\tmp\\zel\\a.dat", "/tmp/zel/a.dat"},
      {"/already/host", "/already/host"},
      {"C:\\Program Files\\ZEL\\ZEL.exe", home + "/drive_c/Program Files/ZEL/ZEL.exe"},
      {"d:readme.txt", home + "/drive_d/readme.txt"},
      {"C:", home + "/drive_c"},
      {"", ""},
  };
  // A drive becomes a lower-case folder under the home, so "C:" gives drive_c, and "d:readme.txt"
  // lands at the top of drive_d even without a separator. A path starting with a separator stays
  // at the host's root, and a relative one stays relative.
  for (const Case& c : cases) EXPECT_EQ(platform::HostPath(c.win), c.host) << c.win;
  EXPECT_EQ(platform::HostPath(nullptr), "");
  // WinPath and HostPath must undo each other, since Win in the fixture relies on that round trip.
  EXPECT_EQ(platform::HostPath(platform::WinPath("/a/b/c.txt").c_str()), "/a/b/c.txt");
}

TEST_F(Files, RootsFollowTheTestsHome) {
  EXPECT_EQ(platform::HomeDir(), m_home->Path());
  EXPECT_EQ(platform::ConfigDir(), m_home->Path());
  EXPECT_EQ(platform::DataDir(), m_home->Path() + "/data");
}

// The roots are resolved once; a later change of the environment (which
// another thread may be reading) does not move them.
TEST_F(Files, RootsIgnoreLaterChangesOfTheEnvironment) {
  const char* old = std::getenv("ZEL_HOME");
  // Copied before the variable is changed, because setenv may invalidate the pointer that getenv
  // returned.
  const std::string saved = old ? old : "";
  ::setenv("ZEL_HOME", "/elsewhere", 1);
  EXPECT_EQ(platform::ConfigDir(), m_home->Path());
  EXPECT_EQ(platform::DataDir(), m_home->Path() + "/data");
  // Unset and empty are different states, so a variable that was unset is removed again and not
  // set to an empty string.
  if (old)
    ::setenv("ZEL_HOME", saved.c_str(), 1);
  else
    ::unsetenv("ZEL_HOME");
}

TEST(FileRoots, FromTheEnvironment) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    // The fallback for when HOME is unset, empty or relative.
    std::string passwordHome;
    // In order: the config, data, temp, ipc and autostart folders.
    platform::FileRoots roots;
    // Rows that leave this out run in "/w"; only those about relative paths give their own.
    std::string workingFolder = "/w";
  };
  // ZEL_HOME wins over the XDG variables, and those win over HOME. A relative ZEL_HOME is joined
  // to the working folder and tidied: "./a//b/./" in "/work/" gives "/work/a/b". With no working
  // folder it yields empty roots, because falling back to HOME would touch the user's real files.
  // Other relative values are ignored.
  const Case cases[] = {
      {"zel home",
       {{"ZEL_HOME", "/z"}, {"HOME", "/h"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_RUNTIME_DIR", "/r"}, {"TMPDIR", "/t"}},
       "/p",
       {"/z", "/z/data", "/t", "/z/ipc", "/z/autostart"}},
      {"xdg",
       {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/x/config"}, {"XDG_DATA_HOME", "/x/data"}, {"XDG_RUNTIME_DIR", "/run/u"}},
       "/p",
       {"/x/config/zel", "/x/data/zel", "/tmp", "/run/u/zel", "/x/config/autostart"}},
      {"home",
       {{"HOME", "/home/someone"}},
       "/p",
       {"/home/someone/.config/zel", "/home/someone/.local/share/zel", "/tmp", "/home/someone/.config/zel/ipc",
        "/home/someone/.config/autostart"}},
      {"no HOME: the password database",
       {},
       "/home/pw",
       {"/home/pw/.config/zel", "/home/pw/.local/share/zel", "/tmp", "/home/pw/.config/zel/ipc",
        "/home/pw/.config/autostart"}},
      {"empty HOME",
       {{"HOME", ""}},
       "/home/pw",
       {"/home/pw/.config/zel", "/home/pw/.local/share/zel", "/tmp", "/home/pw/.config/zel/ipc",
        "/home/pw/.config/autostart"}},
      {"relative ZEL_HOME: against the working folder",
       {{"ZEL_HOME", "rel"}, {"HOME", "/h"}},
       "",
       {"/w/rel", "/w/rel/data", "/tmp", "/w/rel/ipc", "/w/rel/autostart"}},
      {"relative ZEL_HOME with dots and slashes",
       {{"ZEL_HOME", "./a//b/./"}, {"HOME", "/h"}},
       "",
       {"/work/a/b", "/work/a/b/data", "/tmp", "/work/a/b/ipc", "/work/a/b/autostart"},
       "/work/"},
      {"relative ZEL_HOME without a working folder: no roots, never the user's",
       {{"ZEL_HOME", "rel"}, {"HOME", "/h"}},
       "",
       {"", "", "/tmp", "", ""},
       ""},
      {"empty ZEL_HOME is unset", {{"ZEL_HOME", ""}, {"HOME", "/h"}}, "",
       {"/h/.config/zel", "/h/.local/share/zel", "/tmp", "/h/.config/zel/ipc", "/h/.config/autostart"}},
      {"relative XDG values and TMPDIR are ignored",
       {{"XDG_CONFIG_HOME", "c"}, {"XDG_DATA_HOME", "d"}, {"XDG_RUNTIME_DIR", "r"}, {"TMPDIR", "t"}, {"HOME", "/h"}},
       "",
       {"/h/.config/zel", "/h/.local/share/zel", "/tmp", "/h/.config/zel/ipc", "/h/.config/autostart"}},
      {"relative HOME: the password database", {{"HOME", "h"}}, "/home/pw",
       {"/home/pw/.config/zel", "/home/pw/.local/share/zel", "/tmp", "/home/pw/.config/zel/ipc",
        "/home/pw/.config/autostart"}},
      {"runtime folder without a home", {{"XDG_RUNTIME_DIR", "/run/u"}}, "", {"", "", "/tmp", "/run/u/zel", ""}},
      {"no home at all: no roots, never a shared folder", {}, "", {"", "", "/tmp", "", ""}},
  };
  for (const Case& c : cases) {
    // Behaves like getenv: null for an unset name, and an empty string for one set to nothing. The
    // pointers refer into c.env, which outlives the call.
    auto lookup = [&c](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(platform::RootsFromEnvironment(lookup, c.passwordHome, c.workingFolder), c.roots) << c.name;
  }
}

TEST(FileRoots, WithoutAHomeFilesFailInsteadOfLandingAtTheTop) {
  const platform::FileRoots saved = platform::CurrentFileRoots();
  // Only the temp folder is left. With an empty config root, plain joining would turn a drive path
  // into "/drive_c/Temp/a.txt" at the top of the host's file system; the mapping must give an
  // empty path instead.
  platform::SetFileRoots({"", "", "/tmp", "", ""});
  EXPECT_EQ(platform::HostPath("C:\\Temp\\a.txt"), "");
  char buffer[MAX_PATH];
  EXPECT_EQ(GetModuleFileName(nullptr, buffer, sizeof buffer), 0u);
  // The checks above are EXPECTs, so a failing one does not skip this restore and upset later
  // tests.
  platform::SetFileRoots(saved);
}

TEST_F(Files, FolderAndFileOperationsReportWin32Codes) {
  Touch("file.txt");
  Touch("other.txt", "other");
  // Given a file inside, so that removing this folder has something to refuse.
  ASSERT_TRUE(CreateDirectory(Win("full").c_str(), nullptr));
  Touch("full/inside.txt");

  struct Outcome {
    BOOL ok;
    DWORD error;  // GetLastError when ok is FALSE
  };
  // The operation has already run when its result is passed in, and GetLastError is read at once,
  // before another call can change it.
  auto run = [](BOOL result) { return Outcome{result, result ? 0u : GetLastError()}; };
  // Braced initialisers are evaluated in order, so the rows form a script. The first creates "db",
  // the second finds it existing and the last removes it; the replacing move uses up file.txt,
  // which earlier rows still need. Moving a row can change the outcome of others.
  struct Row {
    const char* what;
    Outcome got;
    BOOL ok;
    DWORD error;
  } rows[] = {
      {"create new folder", run(CreateDirectory(Win("db").c_str(), nullptr)), TRUE, 0},
      {"create existing folder", run(CreateDirectory(Win("db").c_str(), nullptr)), FALSE, ERROR_ALREADY_EXISTS},
      {"create under missing folder", run(CreateDirectory(Win("no\\db").c_str(), nullptr)), FALSE,
       ERROR_PATH_NOT_FOUND},
      {"delete missing file", run(DeleteFile(Win("missing.txt").c_str())), FALSE, ERROR_FILE_NOT_FOUND},
      {"delete in missing folder", run(DeleteFile(Win("no\\missing.txt").c_str())), FALSE, ERROR_PATH_NOT_FOUND},
      {"delete a folder as a file", run(DeleteFile(Win("db").c_str())), FALSE, ERROR_ACCESS_DENIED},
      {"remove folder that is not empty", run(RemoveDirectory(Win("full").c_str())), FALSE, ERROR_DIR_NOT_EMPTY},
      {"move onto existing without replace", run(MoveFileEx(Win("file.txt").c_str(), Win("other.txt").c_str(), 0)),
       FALSE, ERROR_ALREADY_EXISTS},
      {"move missing file", run(MoveFileEx(Win("missing.txt").c_str(), Win("x.txt").c_str(), 0)), FALSE,
       ERROR_FILE_NOT_FOUND},
      {"copy onto existing when asked to fail", run(CopyFile(Win("file.txt").c_str(), Win("other.txt").c_str(), TRUE)),
       FALSE, ERROR_FILE_EXISTS},
      {"move with replace", run(MoveFileEx(Win("file.txt").c_str(), Win("other.txt").c_str(),
                                           MOVEFILE_REPLACE_EXISTING)),
       TRUE, 0},
      {"copy", run(CopyFile(Win("other.txt").c_str(), Win("copy.txt").c_str(), TRUE)), TRUE, 0},
      {"delete file", run(DeleteFile(Win("copy.txt").c_str())), TRUE, 0},
      {"remove empty folder", run(RemoveDirectory(Win("db").c_str())), TRUE, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.got.ok, r.ok) << r.what;
    // The error is compared only for expected failures, as a successful call reports none.
    if (!r.ok) {
      EXPECT_EQ(r.got.error, r.error) << r.what;
    }
  }
  EXPECT_EQ(Slurp(Host("other.txt")), "x") << "the replacing move carried the content";
  // A move must also take the source away, otherwise it was only a copy.
  EXPECT_EQ(GetFileAttributes(Win("file.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Files, AttributesAndSizes) {
  Touch("five.txt", "12345");
  ASSERT_TRUE(CreateDirectory(Win("dir").c_str(), nullptr));
  EXPECT_EQ(GetFileAttributes(Win("dir").c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes(Win("five.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  ::chmod(Host("five.txt").c_str(), 0400);
  // Mode 0400 removes write permission, which shows as the read-only attribute. The comparison is
  // exact, so FILE_ATTRIBUTE_NORMAL must not be set along with it.
  EXPECT_EQ(GetFileAttributes(Win("five.txt").c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributes(Win("missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  std::uint64_t size = 0;
  EXPECT_TRUE(platform::FileSize(Win("five.txt").c_str(), &size));
  EXPECT_EQ(size, 5u);
  EXPECT_FALSE(platform::FileSize(Win("missing").c_str(), &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A folder exists but has no file size, so the call fails for it too.
  EXPECT_FALSE(platform::FileSize(Win("dir").c_str(), &size));
}

TEST_F(Files, StreamModeTags) {
  const std::string path = Win("stream.dat");
  const DWORD kRead = Tag("READ"), kWrit = Tag("WRIT"), kAppn = Tag("APPN"), kUpdt = Tag("UPDT");
  EXPECT_EQ(kRead, 0x52454144u);

  EXPECT_EQ(platform::OpenStreamFile(path.c_str(), kRead), nullptr) << "READ does not create";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(platform::OpenStreamFile(path.c_str(), kUpdt), nullptr) << "UPDT does not create";

  // All steps work on one file, each on the content left by the one before: "xy" grows to "xy12",
  // then "Q" written at offset 1 makes it "xQ12". The second step is shorter than the first, so
  // text left over from "abcdef" would show.
  struct Step {
    DWORD tag;
    const char* write;
    long seek;
    const char* expected;  // file content afterwards
  } steps[] = {
      {kWrit, "abcdef", 0, "abcdef"},
      {kWrit, "xy", 0, "xy"},          // truncates
      {kAppn, "12", 0, "xy12"},        // appends
      {kUpdt, "Q", 1, "xQ12"},         // overwrites in place, no truncation
      {kAppn, "!", 0, "xQ12!"},
  };
  for (const Step& s : steps) {
    FILE* f = platform::OpenStreamFile(path.c_str(), s.tag);
    ASSERT_NE(f, nullptr);
    if (s.seek) std::fseek(f, s.seek, SEEK_SET);
    std::fputs(s.write, f);
    // Closing flushes the stream's buffer; read any earlier, the file could still lack the new
    // text.
    std::fclose(f);
    EXPECT_EQ(Slurp(Host("stream.dat")), s.expected);
  }
  FILE* r = platform::OpenStreamFile(path.c_str(), kRead);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::fputc('z', r), EOF) << "READ is read-only";
  std::fclose(r);

  struct stat st;
  ASSERT_EQ(::stat(Host("stream.dat").c_str(), &st), 0);
  // Owner-only access. WRIT created this file and APPN creates the next, so both creating modes
  // are covered.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  FILE* appended = platform::OpenStreamFile(Win("new.log").c_str(), kAppn);
  ASSERT_NE(appended, nullptr);
  std::fclose(appended);
  ASSERT_EQ(::stat(Host("new.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // An unknown tag is refused as a bad parameter, even though the file exists.
  EXPECT_EQ(platform::OpenStreamFile(path.c_str(), Tag("XXXX")), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Files, PrivateFoldersAreMadeWithTheirParents) {
  std::string dir = Host("a/b/c");
  // Neither "a" nor "a/b" exists yet, so the call has to make the whole chain.
  ASSERT_TRUE(platform::EnsurePrivateDir(dir));
  struct stat st;
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::chmod(dir.c_str(), 0755);
  // A folder that already exists is tightened as well: 0755 goes back to 0700.
  ASSERT_TRUE(platform::EnsurePrivateDir(dir));
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Files, FindFilesByPattern) {
  for (const char* n : {"one.uin", "TWO.UIN", "three.txt", "noext"}) Touch(n);
  ASSERT_TRUE(CreateDirectory(Win("sub").c_str(), nullptr));
  // Collects the matches in a set, since a folder's listing order is not fixed. When nothing
  // matches it returns at once, leaving the error code for the caller to read.
  auto find = [&](const char* pattern) {
    std::set<std::string> names;
    WIN32_FIND_DATA data;
    HANDLE h = FindFirstFile(Win(pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFile has already delivered the first match, so it is stored before FindNextFile is
    // asked for another.
    do names.insert(data.cFileName);
    while (FindNextFile(h, &data));
    // Running out of matches must be told apart from a real failure. The code is read before
    // FindClose, which could change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
  };
  // Matching ignores case, so "TWO.UIN" is found by a lower-case pattern.
  EXPECT_EQ(find("*.uin"), (std::set<std::string>{"one.uin", "TWO.UIN"}));
  EXPECT_EQ(find("t??ee.*"), (std::set<std::string>{"three.txt"}));
  // As on Windows, "*.*" also matches names without a dot, here "noext" and the folder "sub".
  EXPECT_EQ(find("*.*"), (std::set<std::string>{"one.uin", "TWO.UIN", "three.txt", "noext", "sub"}));
  EXPECT_EQ(find("*.zip"), std::set<std::string>{});
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  WIN32_FIND_DATA data;
  // Without a wildcard the search finds the folder itself, not its contents.
  HANDLE h = FindFirstFile(Win("sub").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  EXPECT_FALSE(FindClose(h)) << "a closed search handle is refused";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, ModuleAndTempPathsMapBackToHostFolders) {
  char buf[MAX_PATH];
  DWORD n = GetModuleFileName(nullptr, buf, sizeof(buf));
  ASSERT_GT(n, 0u);
  // The returned length leaves out the terminator, so it fits the string exactly.
  std::string module(buf, n);
  std::string folder = module.substr(0, module.rfind('\\'));
  EXPECT_EQ(platform::HostPath(folder.c_str()), platform::DataDir());
  EXPECT_EQ(module.substr(module.rfind('\\') + 1), "platform_system_FilesTest");

  char small[4];
  // When the buffer is too short the result is its full size, 4, and the text is cut to three
  // characters and a terminator.
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof(small)), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[3], '\0');

  n = GetCurrentDirectory(sizeof(buf), buf);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(platform::HostPath(buf), std::filesystem::current_path().string());

  platform::FileRoots roots = platform::CurrentFileRoots();
  const std::string savedTemp = roots.temp;
  // A fixed folder makes the lengths below predictable. It already ends in a slash, so no second
  // separator may be added.
  roots.temp = "/var/tmp/";
  platform::SetFileRoots(roots);
  DWORD need = GetTempPath(0, nullptr);
  // With no buffer the call returns the space needed, terminator included: 9 characters and 1. The
  // successful call below returns 9, without it.
  EXPECT_EQ(need, 10u);
  n = GetTempPath(sizeof(buf), buf);
  EXPECT_STREQ(buf, "\\var\\tmp\\");
  EXPECT_EQ(n, 9u);
  EXPECT_EQ(platform::HostPath(buf), "/var/tmp/");
  // The temp root is put back, as the roots are shared with the tests that run later in this
  // process.
  roots.temp = savedTemp;
  platform::SetFileRoots(roots);
}

}  // namespace
