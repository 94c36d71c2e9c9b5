// Files dropped on a user: Internet shortcuts are read for their URL (within
// bounds, whatever the file holds), one shortcut with a URL opens the URL send
// window with it, anything else the file send window with the dropped files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/BCDroppedFiles.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "platform/afx/AfxWnd.h"
#include "platform/system/WinClipboardDrop.h"
#include "support/ScopedOps.h"
#include "support/TempHome.h"

namespace {

class DroppedFilesTest : public ::testing::Test {
 protected:
  // Makes at most one folder level for a name such as "dir.url/a". The result of mkdir is not
  // looked at, because a folder that could not be made shows up when the file fails to open.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = m_home.Path() + "/" + name;
    if (size_t slash = name.rfind('/'); slash != std::string::npos)
      mkdir((m_home.Path() + "/" + name.substr(0, slash)).c_str(), 0700);
    // Binary mode keeps line ends and NUL bytes exactly as the case gives them.
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    EXPECT_TRUE(file.good()) << path;
    return path;
  }
  static std::string Read(const std::string& path, int size = 260) {
    // The filler makes a missing terminator visible: the text would then run on into the Z's and
    // no longer match the expected URL or the returned count.
    std::vector<char> buffer(size > 0 ? size : 1, 'Z');
    int n = ReadUrlShortcut(path.c_str(), buffer.data(), size);
    std::string text = size > 0 ? buffer.data() : "";
    EXPECT_EQ(static_cast<size_t>(n), text.size()) << "the answer counts the bytes copied";
    return text;
  }

  testsupport::TempHome m_home;
};

// ---- reading a shortcut -------------------------------------------------------

struct ShortcutCase {
  // Also becomes part of the test's name, so it may hold only letters, digits and underscores and
  // must be unique in the table.
  const char* name;
  const char* file;
  // A std::string and not a char pointer, since some cases carry NUL bytes inside the file.
  std::string bytes;
  const char* url;  // "" when no URL is read
};

const std::string kPlain = "[InternetShortcut]\r\nURL=http://www.example.org/\r\n";

class ShortcutTest : public DroppedFilesTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(ShortcutTest, ReadsTheUrlOfTheShortcutSection) {
  const ShortcutCase& c = GetParam();
  EXPECT_EQ(Read(Write(c.file, c.bytes)), c.url);
}

// The cases with NUL or binary bytes pass an explicit length, because a plain literal would end at
// its first NUL. In NulEndsTheText the URL ends after 40 bytes, and the bytes behind the NUL must
// not show in the result. The split before the "e" in Utf8Url is needed: a hex escape takes every
// hex digit that follows, so without it the "e" would become part of the escape. The last four
// cases hold a good shortcut under a wrong name, so the extension alone turns them away.
INSTANTIATE_TEST_SUITE_P(
    Files, ShortcutTest,
    ::testing::Values(
        ShortcutCase{"Plain", "a.url", kPlain, "http://www.example.org/"},
        ShortcutCase{"ExtensionInCapitals", "A.URL", kPlain, "http://www.example.org/"},
        ShortcutCase{"LowerCaseKeyAndSection", "a.url", "[internetshortcut]\nurl=ftp://x.example/\n", "ftp://x.example/"},
        ShortcutCase{"BlanksAroundKeyAndValue", "a.url", "  [ InternetShortcut ]  \n\t URL =  http://b.example/  \r\n",
                     "http://b.example/"},
        ShortcutCase{"NoLineEnd", "a.url", "[InternetShortcut]\nURL=http://c.example/", "http://c.example/"},
        ShortcutCase{"FirstKeyTaken", "a.url", "[InternetShortcut]\nURL=http://1.example/\nURL=http://2.example/\n",
                     "http://1.example/"},
        ShortcutCase{"OtherSectionsPassedOver", "a.url",
                     "[DEFAULT]\nBASEURL=http://base.example/\nURL=http://wrong.example/\n[InternetShortcut]\n"
                     "IconIndex=0\nURL=http://right.example/?a=b\n[Other]\nURL=http://later.example/\n",
                     "http://right.example/?a=b"},
        ShortcutCase{"KeyOnlyInAnotherSection", "a.url", "[Other]\nURL=http://x.example/\n", ""},
        ShortcutCase{"KeyBeforeAnySection", "a.url", "URL=http://x.example/\n[InternetShortcut]\n", ""},
        ShortcutCase{"SimilarKeyIsNotTheKey", "a.url", "[InternetShortcut]\nURLS=http://x.example/\n", ""},
        ShortcutCase{"EmptyValue", "a.url", "[InternetShortcut]\nURL=\n", ""},
        ShortcutCase{"EmptyFile", "a.url", "", ""},
        ShortcutCase{"Utf8Url", "a.url", "[InternetShortcut]\nURL=http://example.org/gr\xC3\xBC\xC3\x9F" "e\n",
                     "http://example.org/gr\xC3\xBC\xC3\x9F" "e"},
        ShortcutCase{"NulEndsTheText", "a.url", std::string("[InternetShortcut]\nURL=http://n.example/\0junk\n", 44),
                     "http://n.example/"},
        ShortcutCase{"NulBeforeTheSection", "a.url", std::string("\0\n[InternetShortcut]\nURL=http://n.example/\n", 42),
                     ""},
        ShortcutCase{"BinaryBytes", "a.url", std::string("\x89PNG\r\n\x1a\n\xff\xfe[\xc3\n=\n]]]==", 20), ""},
        ShortcutCase{"SectionWithoutClose", "a.url", "[InternetShortcut\nURL=http://x.example/\n", ""},
        ShortcutCase{"OtherExtension", "a.txt", kPlain, ""},
        ShortcutCase{"NoExtension", "url", kPlain, ""},
        ShortcutCase{"ExtensionOnlyInTheFolder", "dir.url/a", kPlain, ""},
        ShortcutCase{"LongerExtension", "a.urls", kPlain, ""}),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) { return std::string(info.param.name); });

TEST_F(DroppedFilesTest, TheUrlIsCutToTheBufferOnACharacterBoundary) {
  std::string path = Write("cut.url", "[InternetShortcut]\nURL=http://\xC3\xA9\xC3\xA9\xC3\xA9\n");
  EXPECT_EQ(Read(path, 9), "http://") << "the first two-byte character would end past the buffer";
  EXPECT_EQ(Read(path, 10), "http://\xC3\xA9");
  EXPECT_EQ(Read(path, 11), "http://\xC3\xA9");
  EXPECT_EQ(Read(path, 1), "");
  char untouched = 'Z';
  // With size 0 there is no room even for a terminator, so the buffer must not be touched.
  EXPECT_EQ(ReadUrlShortcut(path.c_str(), &untouched, 0), 0);
  EXPECT_EQ(untouched, 'Z');
  EXPECT_EQ(ReadUrlShortcut(path.c_str(), nullptr, 260), 0);
  EXPECT_EQ(ReadUrlShortcut(nullptr, &untouched, 1), 0);
}

TEST_F(DroppedFilesTest, WhatIsNotAReadableFileReadsNothing) {
  EXPECT_EQ(Read(m_home.Path() + "/missing.url"), "");
  std::string folder = m_home.Path() + "/folder.url";
  // A folder passes the check of the extension, so it has to be turned away by what it is.
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  EXPECT_EQ(Read(folder), "");
  // A pipe with nobody writing would block whoever opens it for reading.
  std::string pipe = m_home.Path() + "/pipe.url";
  // If the reader waited for a writer here, the test would hang instead of failing.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(Read(pipe), "");
  std::string unreadable = Write("secret.url", kPlain);
  ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
  // Root can read a file whatever its mode, so the expectation holds only for other users.
  if (geteuid() != 0) {
    EXPECT_EQ(Read(unreadable), "");
  }
}

TEST_F(DroppedFilesTest, AHugeFileIsReadOnlyAsFarAsAShortcutCanReach) {
  std::string head = kPlain + std::string(8 * 1024 * 1024, 'x');
  EXPECT_EQ(Read(Write("head.url", head)), "http://www.example.org/") << "a URL near the start is found";
  // The filler is as long as the read bound, so the section begins at the first byte that is not
  // read. Being line ends, it leaves the section at the start of a line, where it would be found
  // if reading went on.
  std::string tail = std::string(kUrlShortcutReadMax, '\n') + kPlain;
  EXPECT_EQ(Read(Write("tail.url", tail)), "") << "nothing past the bound is read";
  std::string longLine = "[InternetShortcut]\nURL=http://" + std::string(2 * 1024 * 1024, 'a') + "\n";
  std::string url = Read(Write("long.url", longLine));
  // Read passes a buffer of 260 bytes, which holds 259 characters and the terminator.
  EXPECT_EQ(url.size(), 259u);
  EXPECT_EQ(url.compare(0, 7, "http://"), 0);
}

// ---- the drop -----------------------------------------------------------------

struct Launched {
  DWORD uin;
  std::string what;  // the URL, or the dropped names joined by '|'
};
// Filled by lambdas without captures, hence outside the fixture; SetUp empties them for each test.
std::vector<Launched> s_urlSends;
std::vector<Launched> s_fileSends;

// The URL send window opens; the file send window is seen being made but
// is not, so that the two answers differ (1 and 0).
CWnd s_urlWindow;

BCUiDialogOps CreatingWindows() {
  BCUiDialogOps ui;
  // Reports success without creating a window, so the URL path can finish without a display.
  ui.CreateModeless = [](CWnd*, UINT) { return TRUE; };
  return ui;
}

BCMessagingOps RecordingLaunchers() {
  BCMessagingOps makers;
  makers.MakeSendUrlDialog = [](BCContact* contact, const char* url) {
    // The URL is copied at once, as the pointer need not stay valid after the call.
    s_urlSends.push_back({contact->m_number, url ? url : "(none)"});
    return &s_urlWindow;
  };
  makers.MakeSendFileDialog = [](BCContact* contact, HDROP drop, const char*, BCFileList*) {
    std::string names = drop ? "" : "(none)";
    // DragQueryFile returns the number of files when asked for index 0xFFFFFFFF. A null drop gives
    // a count of 0, so the loop is passed over and "(none)" stays recorded.
    for (UINT i = 0, n = drop ? DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0) : 0; i < n; ++i) {
      char name[MAX_PATH];
      DragQueryFile(drop, i, name, sizeof name);
      names.append(i ? "|" : "").append(name);
    }
    s_fileSends.push_back({contact->m_number, names});
    return static_cast<CWnd*>(nullptr);
  };
  return makers;
}

class DropTest : public DroppedFilesTest {
 protected:
  void SetUp() override {
    s_urlSends.clear();
    s_fileSends.clear();
  }
  void TearDown() override {
    // The fixture owns the drop blocks and frees them here. Code under test that called DragFinish
    // on one would cause it to be freed twice.
    for (HGLOBAL block : m_blocks) DragFinish(reinterpret_cast<HDROP>(block));
  }
  HDROP Drop(const std::vector<std::string>& files) {
    HGLOBAL block = platform::MakeDropFiles(files, POINT{5, 6}, false);
    m_blocks.push_back(block);
    return reinterpret_cast<HDROP>(block);
  }

  ScopedOps<BCUiDialogOps, InstallUiDialogOps> m_creation{CreatingWindows()};
  ScopedOps<BCMessagingOps, InstallMessagingOps> m_launchers{RecordingLaunchers()};
  BCContact m_contact{KIND_LISTED_ONLINE, 7001, "Ann"};
  std::vector<HGLOBAL> m_blocks;
};

TEST_F(DropTest, OneShortcutWithAUrlOpensTheUrlSendWindow) {
  HDROP drop = Drop({Write("site.url", kPlain)});
  EXPECT_EQ(DroppedFilePath(drop), 1);
  // The answer is 1 because the launcher returned a window and its creation was reported as
  // successful.
  EXPECT_EQ(DropFilesOnContact(&m_contact, drop), 1);
  ASSERT_EQ(s_urlSends.size(), 1u);
  EXPECT_EQ(s_urlSends[0].uin, 7001u);
  EXPECT_EQ(s_urlSends[0].what, "http://www.example.org/");
  EXPECT_TRUE(s_fileSends.empty());
}

TEST_F(DropTest, AnythingElseOpensTheFileSendWindowWithTheDroppedFiles) {
  std::string site = Write("site.url", kPlain);
  std::string empty = Write("empty.url", "[InternetShortcut]\n");
  std::string text = Write("notes.txt", kPlain);
  std::string other = Write("other.url", "[InternetShortcut]\nURL=http://other.example/\n");
  // Each drop misses one condition of the URL path: a text file with a shortcut's content, a
  // shortcut without a URL, two good shortcuts, a good shortcut beside another file, and a
  // shortcut that does not exist.
  const std::vector<std::vector<std::string>> drops = {
      {text}, {empty}, {site, other}, {site, text}, {m_home.Path() + "/gone.url"}};
  for (const auto& files : drops) {
    SCOPED_TRACE(files[0]);
    // Cleared for each drop, so that the single entry expected below belongs to this one.
    s_fileSends.clear();
    HDROP drop = Drop(files);
    EXPECT_EQ(DroppedFilePath(drop), 0);
    EXPECT_EQ(DropFilesOnContact(&m_contact, drop), 0) << "the file send window's answer";
    ASSERT_EQ(s_fileSends.size(), 1u);
    std::string joined;
    for (size_t i = 0; i < files.size(); ++i) joined += (i ? "|" : "") + files[i];
    EXPECT_EQ(s_fileSends[0].what, joined);
  }
  // Checked after the loop, as the URL list is not cleared between drops: none of the five may
  // have opened the URL window.
  EXPECT_TRUE(s_urlSends.empty());
}

TEST_F(DropTest, ADropWithoutFilesIsNoShortcut) {
  EXPECT_EQ(DroppedFilePath(nullptr), 0);
  HGLOBAL none = platform::MakeDropFiles({}, POINT{0, 0}, false);
  EXPECT_EQ(DroppedFilePath(reinterpret_cast<HDROP>(none)), 0);
  // This block was not made through Drop, so TearDown does not know it and it is freed here, if
  // there is one at all.
  if (none) DragFinish(reinterpret_cast<HDROP>(none));
}

TEST_F(DropTest, AUrlTooLongForTheUrlTextGoesAsTheShortcutFile) {
  std::string fits = "http://long.example/" + std::string(kDroppedUrlSize - 1 - 20, 'q');
  HDROP drop = Drop({Write("fits.url", "[InternetShortcut]\nURL=" + fits + "\n")});
  EXPECT_EQ(DroppedFilePath(drop), 1);
  DropFilesOnContact(&m_contact, drop);
  ASSERT_EQ(s_urlSends.size(), 1u);
  EXPECT_EQ(s_urlSends[0].what, fits);

  // One character more no longer fits. The drop then goes to the file send window under the
  // shortcut's own path.
  std::string path = Write("long.url", "[InternetShortcut]\nURL=" + fits + "q\n");
  drop = Drop({path});
  EXPECT_EQ(DroppedFilePath(drop), 0) << "a cut URL would lead elsewhere";
  DropFilesOnContact(&m_contact, drop);
  // Still the one entry from the URL that fitted; the second drop added none.
  EXPECT_EQ(s_urlSends.size(), 1u);
  ASSERT_EQ(s_fileSends.size(), 1u);
  EXPECT_EQ(s_fileSends[0].what, path);
}

}  // namespace
