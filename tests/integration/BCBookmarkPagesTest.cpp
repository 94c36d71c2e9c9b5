// The pages of received URLs against golden files: markup, quotes, slashes,
// colons and ".." in names and descriptions end up as text, only web and
// ftp addresses become links; and Internet shortcut files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/seams/BCIntegrationSeam.h"
#include "data/BCContact.h"
#include "integration/BCBookmarkPages.h"
#include "integration/BCIntegrationInstall.h"
#include "platform/system/WinFiles.h"
#include "support/PrivateHome.h"

namespace {

// Reads in binary, so CR and LF bytes reach the comparisons unchanged. A file that cannot be
// opened gives an empty string, so a missing page shows up as a text mismatch.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// With ZEL_WRITE_GOLDEN set, the files are written anew from what was made.
std::string Golden(const char* name, const std::string& made) {
  const std::string path = std::string(ZEL_GOLDEN_DIR) + "/" + name;
  // The temporary stream is closed at the end of this statement, so the read below gets the
  // complete file. In this mode a test compares the output with itself, so the new files have to
  // be read through by hand.
  if (std::getenv("ZEL_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << made;
  return Read(path);
}

class BookmarkPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pages grow with each call and lie on disk, so rows left by an earlier test would break
    // the golden comparison. The paths are asked for only after the old folder is gone.
    std::filesystem::remove_all(platform::DataDir() + "/Bookmarks");
    ASSERT_TRUE(BookmarkPaths(&m_paths));
  }
  BCBookmarkPaths m_paths;
};

TEST_F(BookmarkPagesTest, TheIndexAndTheContactsPagesGrowAsTheGoldenFilesShow) {
  BCContact carol(0, 4242, "<b>Carol</b> & \"co\"");
  BCContact dots(0, 5151, "../..:/x");
  // The name brings a tag, an ampersand and quotes, the address a query with angle brackets, and
  // the description a colon, a slash and "..", so one row covers escaping in all three places.
  ASSERT_EQ(UpdateBookmarkIndexPage(m_paths, &carol, "http://example.org/?a=1&b=<2>", "Kites: \"best\" / ../x",
                                    "12/24/26"),
            1);
  // The result is still 1 for an address that may not become a link: the entry is recorded, not
  // refused.
  ASSERT_EQ(UpdateBookmarkIndexPage(m_paths, &dots, "javascript:alert('x')", "<script>", "12/24/26"), 1);
  // A second URL from Carol: her date in the index changes, her page gets
  // a second row.
  ASSERT_EQ(UpdateBookmarkIndexPage(m_paths, &carol, "ftp://files.example/a b", "second", "12/25/26"), 1);
  // A contact's page is named after the number, 4242 or 5151, not after the name. That is why a
  // contact called "../..:/x" has no say in where its page is written.
  for (const auto& [made, golden] : {std::pair{m_paths.dest, "bookmarks-index.html"},
                                     std::pair{m_paths.folder + "/4242.html", "bookmarks-4242.html"},
                                     std::pair{m_paths.folder + "/5151.html", "bookmarks-5151.html"}}) {
    const std::string text = Read(made);
    EXPECT_EQ(text, Golden(golden, text)) << golden;
  }
  // No temporary file may be left beside the index once the updates are done.
  EXPECT_FALSE(std::filesystem::exists(m_paths.dest + ".tmp"));
}

TEST_F(BookmarkPagesTest, APageWithoutItsMarksIsLeftAlone) {
  // The stream creates no folders, so this relies on the bookmark folder being there after SetUp.
  std::ofstream(m_paths.dest) << "<HTML>no table here</HTML>\n";
  BCContact carol(0, 4242, "Carol");
  // Zero means nothing was recorded. The index keeps its exact text and no page for 4242 appears,
  // so a failed update leaves no half of the pair behind.
  EXPECT_EQ(UpdateBookmarkIndexPage(m_paths, &carol, "http://a/", "a", "1/1/27"), 0);
  EXPECT_EQ(Read(m_paths.dest), "<HTML>no table here</HTML>\n");
  EXPECT_FALSE(std::filesystem::exists(m_paths.folder + "/4242.html"));
}

TEST_F(BookmarkPagesTest, AReceivedUrlsBookmarkLandsInThePagesThroughTheSeam) {
  InstallIntegration();
  BCContact carol(0, 4242, "Carol");
  EXPECT_EQ(BookmarkUrl(&carol, "kites", "www.example.org/kites"), 1);
  const std::string page = Read(m_paths.folder + "/4242.html");
  EXPECT_NE(page.find("<A HREF=\"http://www.example.org/kites\">"), std::string::npos) << page;
  EXPECT_NE(Read(m_paths.dest).find("4242.html"), std::string::npos);
}

TEST(InternetShortcutTest, TheAddressLosesItsLineEnds) {
  // Only the CR and LF bytes go and the rest closes up into one line, so "[x]" cannot open a
  // section and the second "URL=" cannot become a key of its own.
  EXPECT_EQ(InternetShortcutText("http://a/\r\n[x]\nURL=evil"), "[InternetShortcut]\r\nURL=http://a/[x]URL=evil");
  const std::string path = testsupport::PrivateHomePath() + "/a.url";
  ASSERT_EQ(WriteInternetShortcut(path, "http://example.org/"), 1);
  EXPECT_EQ(Read(path), Golden("shortcut.url", Read(path)));
}

}  // namespace
