/*
 * Checks the registry calls against a real database in a temporary home, down to the codes and
 * sizes Win32 programs expect. The fixture gives each test a home of its own and reopens the
 * registry around it, so no keys pass from one test to the next. Many tests build keys through
 * Create and SetString, then read them back through GetString or the raw calls. Others look
 * beneath the calls: change marks, seeding, file modes, a damaged database, a change of home, and
 * several threads on one handle.
 */
#include "platform/system/WinRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/WinFiles.h"
#include "support/TempHome.h"

namespace {

const BYTE* Bytes(const char* s) { return reinterpret_cast<const BYTE*>(s); }
// The size to write a text with, closing NUL included: "abc" gives 4.
DWORD SzSize(const char* s) { return static_cast<DWORD>(std::strlen(s) + 1); }

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The home comes first, because the database's path lies in it; reopening then drops whatever
    // an earlier test was connected to.
    m_home = std::make_unique<testsupport::TempHome>();
    platform::ReopenRegistry();
  }
  void TearDown() override {
    // The reverse of SetUp: the registry lets go of the database before the home that holds it is
    // destroyed. That order is why the home is a pointer and not a plain member.
    platform::ReopenRegistry();
    m_home.reset();
  }

  // Also creates missing parents. Uses EXPECT because ASSERT works only in functions returning
  // void, so after a failure the test goes on with a null handle. The caller closes the key.
  HKEY Create(const char* path, DWORD sam = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, sam, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void SetString(HKEY key, const char* name, const char* text) {
    ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, Bytes(text), SzSize(text)), ERROR_SUCCESS);
  }
  // Gives "<missing>" for every failure, be it an absent value, a dead handle or a text over 256
  // bytes. Tests that care which one it was ask RegQueryValueEx themselves. A null name reads the
  // default value.
  std::string GetString(HKEY key, const char* name) {
    char buf[256] = {};
    DWORD size = sizeof(buf), type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size) != ERROR_SUCCESS)
      return "<missing>";
    return std::string(buf);
  }

  std::unique_ptr<testsupport::TempHome> m_home;
};

// Reads leave a mark as it was; a write of this process, and another
// database, change it.
TEST_F(Registry, AMarkChangesWithWritesAndDatabasesNotReads) {
  HKEY key = Create("Software\\Marked");
  platform::RegistryMark mark;
  // Asking also brings the mark up to date, so a second question with nothing in between gets
  // false. The pairs of checks below rely on this.
  EXPECT_TRUE(platform::RegistryChangedSince(&mark)) << "a mark never taken";
  EXPECT_FALSE(platform::RegistryChangedSince(&mark));
  GetString(key, "text");
  EXPECT_FALSE(platform::RegistryChangedSince(&mark)) << "after a read";
  SetString(key, "text", "one");
  EXPECT_TRUE(platform::RegistryChangedSince(&mark)) << "after a write";
  EXPECT_FALSE(platform::RegistryChangedSince(&mark));
  SetString(key, "text", "two");
  // With false as the second argument, the answer has to come without asking the database, and a
  // write made by this process must still show.
  EXPECT_TRUE(platform::RegistryChangedSince(&mark, false)) << "this process's write, the database not asked";
  EXPECT_FALSE(platform::RegistryChangedSince(&mark, false));
  // The short form brought the mark fully up to date, so the full check doesn't report the same
  // write again.
  EXPECT_FALSE(platform::RegistryChangedSince(&mark));
  RegCloseKey(key);
  testsupport::TempHome other;
  platform::ReopenRegistry();
  EXPECT_TRUE(platform::RegistryChangedSince(&mark)) << "another database";
}

TEST_F(Registry, ValuesOfEveryTypeReadBackExactly) {
  HKEY key = Create("Software\\Test");
  const DWORD number = 0xDEADBEEF;
  // Zeros at the start, and one at the end, would show a length taken from the first NUL instead
  // of the size passed in.
  const BYTE blob[] = {0, 1, 2, 0xFE, 0xFF, 0};
  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {"None", REG_NONE, std::string()},
      {"Text", REG_SZ, std::string("h\xC3\xA9llo", 6) + '\0'},
      {"Expand", REG_EXPAND_SZ, std::string("%HOME%\\x") + '\0'},
      {"Blob", REG_BINARY, std::string(reinterpret_cast<const char*>(blob), sizeof(blob))},
      {"Number", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)},
  };
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueEx(key, c.name, 0, c.type, Bytes(c.bytes.data()), static_cast<DWORD>(c.bytes.size())),
              ERROR_SUCCESS)
        << c.name;
  // Reads begin only after all the writes, so a value that disturbed another one would be noticed.
  for (const Case& c : cases) {
    BYTE buf[64];
    // 99 is none of the types written, so a type left unset fails the check; a 0 here would pass
    // for REG_NONE.
    DWORD type = 99, size = sizeof(buf);
    ASSERT_EQ(RegQueryValueEx(key, c.name, nullptr, &type, buf, &size), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), c.bytes) << c.name;
  }
  RegCloseKey(key);
}

TEST_F(Registry, ReturnCodesWhereWin32GivesThem) {
  HKEY key = Create("Software\\Codes");
  SetString(key, "Name", "abcdef");
  // Gives Codes exactly one sub-key, Parent, next to its one value, Name. Index 1 is therefore
  // past the end in both enumerations below, and Parent can't be deleted while Child exists.
  HKEY parent = Create("Software\\Codes\\Parent\\Child");
  RegCloseKey(parent);

  HKEY closed = Create("Software\\Closed");
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);

  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Codes", 0, KEY_QUERY_VALUE, &readOnly), ERROR_SUCCESS);

  // "abcdef" takes 7 bytes with its NUL, too many for these 4, and "Parent" needs 7 in tiny as
  // well. Calls write sizes back, so the size variables are kept apart where a changed one would
  // spoil a later case.
  char small[4];
  DWORD smallSize = sizeof(small);
  DWORD sizeOnly = 0;
  DWORD dword = 0, dwordSize = 4;
  char name[64];
  DWORD nameLen = sizeof(name);
  char tiny[4];
  DWORD tinyLen = sizeof(tiny);
  DWORD valueLen = sizeof(name);
  HKEY out = nullptr;

  // The calls run while this table is built, and a braced list is evaluated from left to right, so
  // the cases happen in the order written. The loop afterwards only compares the codes. A new case
  // has to leave the keys, handles and sizes fit for those after it.
  struct Case {
    const char* what;
    LONG got;
    LONG expected;
  } cases[] = {
      {"open missing key", RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Nope", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND},
      {"query missing value", RegQueryValueEx(key, "Nope", nullptr, nullptr, nullptr, &sizeOnly), ERROR_FILE_NOT_FOUND},
      {"buffer too small",
       RegQueryValueEx(key, "Name", nullptr, nullptr, reinterpret_cast<LPBYTE>(small), &smallSize), ERROR_MORE_DATA},
      {"size query", RegQueryValueEx(key, "Name", nullptr, nullptr, nullptr, &sizeOnly), ERROR_SUCCESS},
      {"enum keys past end", RegEnumKeyEx(key, 1, name, &nameLen, nullptr, nullptr, nullptr, nullptr),
       ERROR_NO_MORE_ITEMS},
      {"query on closed handle", RegQueryValueEx(closed, "Name", nullptr, nullptr, nullptr, &sizeOnly),
       ERROR_INVALID_HANDLE},
      {"close twice", RegCloseKey(closed), ERROR_INVALID_HANDLE},
      {"null handle", RegSetValueEx(nullptr, "x", 0, REG_DWORD, Bytes("\0\0\0"), 4), ERROR_INVALID_HANDLE},
      {"write through read-only handle", RegSetValueEx(readOnly, "x", 0, REG_DWORD, Bytes("\0\0\0"), 4),
       ERROR_ACCESS_DENIED},
      {"delete key with sub-keys", RegDeleteKey(HKEY_CURRENT_USER, "Software\\Codes\\Parent"), ERROR_ACCESS_DENIED},
      {"delete missing key", RegDeleteKey(HKEY_CURRENT_USER, "Software\\Nope"), ERROR_FILE_NOT_FOUND},
      {"delete missing value", RegDeleteValue(key, "Nope"), ERROR_FILE_NOT_FOUND},
      {"delete missing tree", RegDeleteTree(HKEY_CURRENT_USER, "Software\\Nope"), ERROR_FILE_NOT_FOUND},
      {"leading backslash", RegOpenKeyEx(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &out), ERROR_BAD_PATHNAME},
      {"text into a DWORD buffer",
       RegQueryValueEx(key, "Name", nullptr, nullptr, reinterpret_cast<LPBYTE>(&dword), &dwordSize), ERROR_MORE_DATA},
      {"sub-key name longer than the buffer", RegEnumKeyEx(key, 0, tiny, &tinyLen, nullptr, nullptr, nullptr, nullptr),
       ERROR_MORE_DATA},
      {"enum values past end", RegEnumValue(key, 1, name, &valueLen, nullptr, nullptr, nullptr, nullptr),
       ERROR_NO_MORE_ITEMS},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  // The failed read still replaced the 4 passed in with the size it needs.
  EXPECT_EQ(smallSize, 7u) << "the size needed, NUL included";
  // Set by the size query; the later query on the closed handle has to leave it alone.
  EXPECT_EQ(sizeOnly, 7u);
  RegCloseKey(readOnly);
  RegCloseKey(key);
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  HKEY key = Create("Software\\MixedCase\\Prefs");
  SetString(key, "LastOwner", "1");
  // Replaces the value instead of adding a second one, so the enumeration below finds the first
  // spelling with the second text.
  SetString(key, "LASTOWNER", "2");
  RegCloseKey(key);

  HKEY again = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\mixedcase\\PREFS", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &again, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(GetString(again, "lastowner"), "2");
  char name[32];
  DWORD nameLen = sizeof(name);
  ASSERT_EQ(RegEnumValue(again, 0, name, &nameLen, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "LastOwner");
  EXPECT_EQ(nameLen, 9u);
  RegCloseKey(again);

  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software", 0, KEY_READ, &parent), ERROR_SUCCESS);
  // The call above left 9 here, the length without the NUL. "MixedCase" is 9 letters too and needs
  // 10 with its NUL, so the size has to be set back first.
  nameLen = sizeof(name);
  ASSERT_EQ(RegEnumKeyEx(parent, 0, name, &nameLen, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "MixedCase");
  RegCloseKey(parent);
}

TEST_F(Registry, StringSizesCountTheClosingNul) {
  HKEY key = Create("Software\\Sizes");
  SetString(key, "Yes", "Yes");
  // Written without a NUL, yet read back as 4 bytes: the registry adds the missing one. The same
  // rule turns the empty text below into 1 byte.
  ASSERT_EQ(RegSetValueEx(key, "Bare", 0, REG_SZ, Bytes("abc"), 3), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key, "Empty", 0, REG_SZ, nullptr, 0), ERROR_SUCCESS);
  struct Case {
    const char* name;
    DWORD size;
  } cases[] = {{"Yes", 4}, {"Bare", 4}, {"Empty", 1}};
  for (const Case& c : cases) {
    DWORD size = 0, type = 0;
    ASSERT_EQ(RegQueryValueEx(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, c.size) << c.name;
    EXPECT_EQ(type, REG_SZ);
    char buf[8];
    // Filled with x so that a NUL found at the end must come from the read. The size passed next
    // is exactly what is needed, with no byte to spare.
    std::memset(buf, 'x', sizeof(buf));
    size = c.size;
    ASSERT_EQ(RegQueryValueEx(key, c.name, nullptr, nullptr, reinterpret_cast<LPBYTE>(buf), &size), ERROR_SUCCESS);
    EXPECT_EQ(buf[c.size - 1], '\0') << c.name << ": a text read is terminated";
  }
  RegCloseKey(key);
}

TEST_F(Registry, EnumerationWalksValuesInWriteOrderAndKeysByName) {
  HKEY key = Create("Software\\Enum");
  for (const char* n : {"b", "C", "a"}) SetString(key, n, n);
  SetString(key, "b", "again");  // rewriting keeps the place
  // Created out of order and in mixed case. By name without case they come as alpha, Beta, Zeta;
  // by plain bytes the capitals would go first and alpha last.
  for (const char* k : {"Zeta", "alpha", "Beta"}) RegCloseKey(Create((std::string("Software\\Enum\\") + k).c_str()));

  std::vector<std::string> values, keys;
  char name[32];
  for (DWORD i = 0;; ++i) {
    DWORD len = sizeof(name);
    LONG rc = RegEnumValue(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
    // Only this code ends the walk; another error fails the test instead of passing for a shorter
    // list.
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    values.push_back(name);
  }
  for (DWORD i = 0;; ++i) {
    DWORD len = sizeof(name);
    LONG rc = RegEnumKeyEx(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    keys.push_back(name);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"b", "C", "a"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"alpha", "Beta", "Zeta"}));

  // Index 1 is "Beta", which needs 5 with its NUL.
  DWORD shortLen = 3;
  EXPECT_EQ(RegEnumKeyEx(key, 1, name, &shortLen, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  BYTE data[2];
  DWORD nameLen = sizeof(name), dataLen = sizeof(data);
  // Value 0 is b, which now holds "again": 5 letters and the NUL make the 6 bytes reported, though
  // only 2 were offered.
  EXPECT_EQ(RegEnumValue(key, 0, name, &nameLen, nullptr, nullptr, data, &dataLen), ERROR_MORE_DATA);
  EXPECT_EQ(dataLen, 6u);
  RegCloseKey(key);
}

TEST_F(Registry, DeleteTreeRemovesEverythingBelow) {
  for (const char* p : {"Software\\Tree\\A\\A1", "Software\\Tree\\A\\A2\\Deep", "Software\\Tree\\B"}) {
    HKEY k = Create(p);
    SetString(k, "v", p);
    RegCloseKey(k);
  }
  HKEY held = nullptr;
  // Stays open across the deletion, to show what becomes of a handle whose key is gone.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Tree\\A\\A2\\Deep", 0, KEY_READ, &held), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "software\\tree"), ERROR_SUCCESS);
  HKEY out = nullptr;
  for (const char* p : {"Software\\Tree", "Software\\Tree\\A\\A2\\Deep", "Software\\Tree\\B"})
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, p, 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND) << p;
  EXPECT_EQ(GetString(held, "v"), "<missing>");
  DWORD size = 0;
  // GetString hides the code, so it is asked for here. A deleted key differs from a closed handle:
  // the handle is still known, and closing it below succeeds.
  EXPECT_EQ(RegQueryValueEx(held, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(held), ERROR_SUCCESS);

  // A key recreated under the same name starts empty.
  HKEY fresh = Create("Software\\Tree\\B");
  EXPECT_EQ(GetString(fresh, "v"), "<missing>");
  RegCloseKey(fresh);
}

TEST_F(Registry, DeleteKeyOnlyOnceItsSubKeysAreGone) {
  RegCloseKey(Create("Software\\Del\\Sub"));
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Del"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Del\\SUB"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Del"), ERROR_SUCCESS);
  HKEY out = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Del", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, TrailingSeparatorAndEmptySubKeyOpenTheKeyItself) {
  HKEY key = Create("Software\\Kestrel\\");
  SetString(key, "v", "1");
  HKEY same = nullptr;
  // An empty sub-key gives a second handle to the same key, so it sees the value written through
  // the first. Each handle has to be closed on its own.
  ASSERT_EQ(RegOpenKeyEx(key, "", 0, KEY_READ, &same), ERROR_SUCCESS);
  EXPECT_EQ(GetString(same, "v"), "1");
  HKEY viaNull = nullptr;
  ASSERT_EQ(RegOpenKeyEx(key, nullptr, 0, KEY_READ, &viaNull), ERROR_SUCCESS);
  EXPECT_EQ(GetString(viaNull, "V"), "1");
  for (HKEY h : {key, same, viaNull}) RegCloseKey(h);
}

TEST_F(Registry, DefaultValueAndTheOlderForms) {
  // Creates the key by itself. The size is passed as 0, since this older call takes the length
  // from the text.
  ASSERT_EQ(RegSetValue(HKEY_CURRENT_USER, "Software\\Old", REG_SZ, "default text", 0), ERROR_SUCCESS);
  char buf[32];
  LONG size = sizeof(buf);
  ASSERT_EQ(RegQueryValue(HKEY_CURRENT_USER, "Software\\Old", buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "default text");
  // 12 characters and the closing NUL.
  EXPECT_EQ(size, 13);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Old", &key), ERROR_SUCCESS);
  EXPECT_EQ(GetString(key, nullptr), "default text");
  EXPECT_EQ(GetString(key, ""), "default text");
  RegCloseKey(key);
}

TEST_F(Registry, LocalMachineIsSeededWithoutOverwriting) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Seeded", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           nullptr),
            ERROR_SUCCESS);
  SetString(key, "Kept", "mine");
  std::string pathValue = std::string("/opt/zel") + '\0';
  // Three cases in one call: a value already there, which must keep "mine", a new value beside it,
  // and a default value in a sub-key that has yet to be created. The data are raw bytes, so each
  // text brings its own NUL.
  ASSERT_EQ(platform::SeedLocalMachine({{"Software\\Seeded", "Kept", REG_SZ, std::string("seed") + '\0'},
                                        {"Software\\Seeded", "Path", REG_SZ, pathValue},
                                        {"Software\\Seeded\\Sub", "", REG_SZ, std::string("d") + '\0'}}),
            ERROR_SUCCESS);
  EXPECT_EQ(GetString(key, "Kept"), "mine");
  EXPECT_EQ(GetString(key, "Path"), "/opt/zel");
  HKEY sub = nullptr;
  ASSERT_EQ(RegOpenKeyEx(key, "Sub", 0, KEY_READ, &sub), ERROR_SUCCESS);
  EXPECT_EQ(GetString(sub, nullptr), "d");
  HKEY user = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Seeded", 0, KEY_READ, &user), ERROR_FILE_NOT_FOUND)
      << "the two roots are apart";
  RegCloseKey(sub);
  RegCloseKey(key);
}

TEST_F(Registry, InstallPathsNameTheDataFolder) {
  ASSERT_EQ(platform::SeedInstallPaths(), ERROR_SUCCESS);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZEL.exe", 0,
                         KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  std::string folder = GetString(key, "Path");
  // The registry holds the folder in Windows form, so it is turned into a host path before the two
  // are compared.
  EXPECT_EQ(platform::HostPath(folder.c_str()), platform::DataDir());
  EXPECT_EQ(GetString(key, nullptr), folder + "\\ZEL.exe");
  struct stat st;
  EXPECT_EQ(::stat(platform::DataDir().c_str(), &st), 0) << "the program folder exists";
  RegCloseKey(key);
}

TEST_F(Registry, DatabaseIsPrivate) {
  HKEY key = Create("Software\\Private");
  SetString(key, "v", "1");
  RegCloseKey(key);
  struct stat file, dir;
  ASSERT_EQ(::stat(platform::RegistryPath().c_str(), &file), 0);
  ASSERT_EQ(::stat(platform::ConfigDir().c_str(), &dir), 0);
  // The mask drops the file-type bits that st_mode also carries, leaving the permissions: read and
  // write for the owner alone.
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
  EXPECT_EQ(platform::RegistryPath(), m_home->Path() + "/registry.db");
}

TEST_F(Registry, DamagedDatabaseIsReportedAndLeftAlone) {
  const std::string junk = "this is not a database, but the user's file all the same";
  {
    // Put in place before this test's first registry call, so the registry meets the file when it
    // opens the database.
    std::FILE* f = std::fopen(platform::RegistryPath().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(junk.c_str(), f);
    std::fclose(f);
  }
  HKEY out = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &out), ERROR_BADDB);
  // Writing has to fail like reading; a registry that started afresh here would overwrite the
  // user's file.
  EXPECT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "v", 0, REG_SZ, Bytes("x"), 2), ERROR_BADDB);
  char buf[128] = {};
  std::FILE* f = std::fopen(platform::RegistryPath().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The text has no line break and fits the 128 bytes, so one fgets reads it all.
  ASSERT_NE(std::fgets(buf, sizeof(buf), f), nullptr);
  std::fclose(f);
  EXPECT_EQ(std::string(buf), junk);
}

TEST_F(Registry, NewHomeMeansFreshDatabaseAndOldHandlesDie) {
  HKEY key = Create("Software\\First");
  SetString(key, "v", "1");
  {
    // No ReopenRegistry follows: the registry has to notice the new home by itself at the next
    // call.
    testsupport::TempHome second;
    HKEY out = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\First", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND);
    DWORD size = 0;
    // Handles belong to the database they were opened on, so this one must not reach a key in the
    // new one.
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  }
  RegCloseKey(key);
  HKEY back = nullptr;
  // The second home ended with its block, so the first applies again, and the value written there
  // is still in its database.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\First", 0, KEY_READ, &back), ERROR_SUCCESS);
  EXPECT_EQ(GetString(back, "v"), "1");
  RegCloseKey(back);
}

TEST_F(Registry, OneHandleServesSeveralThreads) {
  HKEY key = Create("Software\\Threads");
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([key, t] {
      for (DWORD i = 0; i < kEach; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "t%d_%u", t, static_cast<unsigned>(i));
        // Differs for each thread and step: thread 2 at step 7 writes 2007 under t2_7. A value
        // that ended up under another name would therefore show.
        DWORD v = static_cast<DWORD>(t * 1000) + i;
        ASSERT_EQ(RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
                  ERROR_SUCCESS);
        DWORD back = 0, size = 4;
        ASSERT_EQ(RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&back), &size),
                  ERROR_SUCCESS);
        ASSERT_EQ(back, v);
      }
    });
  // The threads use the handle, so they all have to end before the count is taken and the key
  // closed.
  for (auto& th : threads) th.join();
  DWORD count = 0;
  char name[32];
  // Counts by walking until the first failure; len is set back each time because the call
  // overwrites it. Four threads with 50 names each make 200.
  for (DWORD len = sizeof(name); RegEnumValue(key, count, name, &len, nullptr, nullptr, nullptr, nullptr) ==
                                 ERROR_SUCCESS;
       len = sizeof(name))
    ++count;
  EXPECT_EQ(count, static_cast<DWORD>(kThreads * kEach));
  RegCloseKey(key);
}

}  // namespace
