// The browser bridge against a browser played by zelctl (serving the DDE
// topics the http handler names in the registry) and, without one, against
// a recording stand-in for the desktop's opener first on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/seams/BCDesktopSeam.h"
#include "data/BCRegKey.h"
#include "integration/BCApiDdeServer.h"
#include "integration/BCBrowser.h"
#include "integration/BCIntegrationInstall.h"
#include "platform/shell/ShellOpen.h"
#include "support/ChildProcess.h"
#include "support/PrivateHome.h"
#include "support/RecordingOpener.h"

using testsupport::Child;
using testsupport::Zelctl;

namespace {

constexpr const char* kHttpDde = "http\\shell\\open\\ddeexec\\";

// Each test starts with the DDE server running and the integration installed, and without a
// registered http handler. A test that wants a DDE browser calls RegisterHttpDde first and then
// starts a child that serves the same name.
class BrowserIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartApiDdeServer(), 1);
    InstallIntegration();
  }
  void TearDown() override {
    // The bridge and the registry keys go together, so the next test does not inherit a browser
    // chosen from this test's settings.
    DeleteBrowserBridge();
    StopApiDdeServer();
    RegDeleteKeyTree(HKEY_CLASSES_ROOT, "http");
    RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\TypedURLs");
  }
  // A null topic leaves the Topic key unwritten, so only the application name is registered.
  static void RegisterHttpDde(const char* application, const char* topic) {
    ASSERT_TRUE(RegWriteStringAt(HKEY_CLASSES_ROOT, kHttpDde, "Application", nullptr, application));
    if (topic) {
      ASSERT_TRUE(RegWriteStringAt(HKEY_CLASSES_ROOT, kHttpDde, "Topic", nullptr, topic));
    }
    // Dropped after the values are written, so that a bridge made earlier is not used on with the
    // old settings.
    DeleteBrowserBridge();
  }
  std::vector<std::string> Recorded() const { return m_opener.Recorded(); }

  // Must stay declared before the two strings below: members are initialized in this order, and
  // both strings are taken from the opener.
  testsupport::RecordingOpener m_opener{testsupport::PrivateHomePath() + "/browser"};
  const std::string m_folder = m_opener.Folder();
  const std::string m_record = m_opener.Record();
};

TEST(NormalizeUrlTest, AddsHttpOnlyWithoutAScheme) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"www.example.org/a", "http://www.example.org/a"},
      {"https://example.org/", "https://example.org/"},
      {"C:\\pages\\index.html", "C:/pages/index.html"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"ftp://host\\dir\\file", "ftp://host/dir/file"},
      {"host:8080/x", "http://host:8080/x"},
      {"", "http://"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeUrl(c.in), c.out) << c.in;
}

// Nothing registers a DDE browser here: the desktop's opener gets the
// address as its one argument, and an address another user could not send
// is refused before anything starts.
TEST_F(BrowserIntegrationTest, WithoutADdeBrowserTheDesktopOpenerGetsTheCheckedAddress) {
  EXPECT_EQ(HasBrowser(), 1);
  // The blank and the shell characters are there to show that the address is neither split nor run
  // by a shell.
  EXPECT_EQ(OpenUrl("www.example.org/a b;$(x)"), 1);
  EXPECT_EQ(OpenUrl("javascript:alert(1)"), -1);
  EXPECT_EQ(OpenUrl("file:///etc/passwd"), -1);
  const std::vector<std::string> lines = Recorded();
  // One address line and the "--" line are all there is: the first address made no second
  // argument, and the two refused calls started nothing.
  ASSERT_EQ(lines.size(), 2u);
  // Only the beginning is compared, so the test does not fix how the blank and the characters
  // after it are written.
  EXPECT_EQ(lines[0].rfind("http://www.example.org/a", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "--");
}

TEST_F(BrowserIntegrationTest, WithoutAnyOpenerThereIsNoBrowser) {
  // Replaces the whole PATH, including the entry for the recording opener, so the search finds
  // neither that one nor one of the system.
  setenv("PATH", (m_folder + "/none").c_str(), 1);
  EXPECT_EQ(HasBrowser(), 0);
  EXPECT_EQ(OpenUrl("http://example.org/"), -1);
}

// The registered browser gets the open request over DDE, then the request
// that brings its window (the id it answered) forward; the desktop's opener
// is not used.
TEST_F(BrowserIntegrationTest, ADdeBrowserOpensTheAddressThenActivatesItsWindow) {
  RegisterHttpDde("ZelTestBrowser", "WWW_OpenURL");
  // The item is the quoted address, an empty field and 0xFFFFFFFF, each followed by a comma. The
  // child matches on this text, so it has to agree with what the bridge sends to the last comma.
  const std::string item = "\"http://example.org/page\",,0xFFFFFFFF,";
  // With --hex the answers are given as bytes. 2a000000 is a little-endian 32-bit number, 0x2a,
  // and the bridge has to hand that id back in the activation item "0x2a,0x0".
  Child browser({Zelctl(), "--hex", "serve", "ZelTestBrowser", "WWW_OpenURL,WWW_Activate",
                 "WWW_OpenURL|" + item + "=2a000000", "WWW_Activate|0x2a,0x0=00"});
  // Waiting for "ready" matters: if OpenUrl ran before the service was up, it would fall back to
  // the desktop's opener.
  ASSERT_EQ(browser.Line(), "ready");
  EXPECT_EQ(OpenUrl("example.org/page"), 1);
  EXPECT_EQ(browser.LineStarting("request"), "request WWW_OpenURL " + item);
  EXPECT_EQ(browser.LineStarting("request"), "request WWW_Activate 0x2a,0x0");
  EXPECT_FALSE(std::filesystem::exists(m_record));
}

TEST_F(BrowserIntegrationTest, ABrowserThatRefusesTheActivationGetsTheAddressOnce) {
  RegisterHttpDde("ZelTestBrowser", "WWW_OpenURL");
  const std::string item = "\"http://example.org/\",,0xFFFFFFFF,";
  // Only the WWW_OpenURL topic is served, so the open request is answered with id 7 but the
  // connection for WWW_Activate finds no partner.
  Child browser({Zelctl(), "--hex", "serve", "ZelTestBrowser", "WWW_OpenURL", "WWW_OpenURL|" + item + "=07000000"});
  ASSERT_EQ(browser.Line(), "ready");
  // The address has been delivered by then, so a failed activation still counts as success.
  EXPECT_EQ(OpenUrl("http://example.org/"), 1);
  EXPECT_EQ(browser.LineStarting("request"), "request WWW_OpenURL " + item);
  EXPECT_EQ(browser.LineStarting("connect"), "connect WWW_Activate");
  // Ending the browser first lets the last check look through the rest of its output. A second
  // open request there would mean that the failed activation had sent the address again.
  browser.Signal(SIGTERM);
  EXPECT_NE(browser.LineStarting("request", 2000), "request WWW_OpenURL " + item);
}

// A quote in a received address cannot end the item early.
TEST_F(BrowserIntegrationTest, AQuoteInTheAddressStaysInsideTheItem) {
  RegisterHttpDde("ZelTestBrowser", "WWW_OpenURL");
  Child browser({Zelctl(), "serve", "ZelTestBrowser", "WWW_OpenURL"});
  ASSERT_EQ(browser.Line(), "ready");
  // If the quotes went through as they are, the text after them would be read as further fields of
  // the item. They become %22, and the commas are harmless inside the quoted field.
  EXPECT_EQ(OpenUrl("http://example.org/\"a\",,0x1,"), -1);  // the browser answers no data
  EXPECT_EQ(browser.LineStarting("request"), "request WWW_OpenURL \"http://example.org/%22a%22,,0x1,\",,0xFFFFFFFF,");
}

// A registered service that is not running: the desktop's opener instead.
TEST_F(BrowserIntegrationTest, AnUnreachableDdeBrowserFallsBackToTheOpener) {
  // No child is started under this name, so the connection itself fails. That differs from a
  // browser that is reached but answers no data, where OpenUrl returns -1.
  RegisterHttpDde("ZelNoSuchBrowser", "WWW_OpenURL");
  EXPECT_EQ(OpenUrl("https://example.org/x"), 1);
  const std::vector<std::string> lines = Recorded();
  // Stops the test here when nothing was recorded, since the next line reads the first element.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "https://example.org/x");
}

TEST_F(BrowserIntegrationTest, TheNamedBrowserTellsItsPageAndTypedAddresses) {
  // The registry says "iexplore" and the child serves "iExplore"; DDE compares service names
  // without regard to case, so the two meet.
  RegisterHttpDde("iexplore", nullptr);
  ASSERT_TRUE(RegWriteStringAt(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\", "TypedURLs", "url1",
                               "http://one/"));
  ASSERT_TRUE(RegWriteStringAt(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\", "TypedURLs", "url2",
                               "http://two/"));
  // There is no url3, and the history ends at that gap: url1 and url2 are returned, url4 is not,
  // and the count is 2.
  ASSERT_TRUE(RegWriteStringAt(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\", "TypedURLs", "url4",
                               "http://four/"));
  Child browser({Zelctl(), "serve", "iExplore", "WWW_OpenURL,WWW_GetWindowInfo",
                 "WWW_GetWindowInfo|0xFFFFFFFF,=\"http://shown.example/\",\"A long page title\",x"});
  ASSERT_EQ(browser.Line(), "ready");
  // Seven bytes hold six characters and the terminator, so "A long page title" has to come back
  // cut to "A long".
  char address[256], title[7];
  EXPECT_EQ(Browser().GetWindowInfo(address, sizeof address, title, sizeof title), 1);
  EXPECT_STREQ(address, "http://shown.example/");
  EXPECT_STREQ(title, "A long");
  std::vector<std::string> urls;
  int count = -1;
  EXPECT_EQ(Browser().GetUrlHistory(&urls, &count), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(urls, (std::vector<std::string>{"http://one/", "http://two/"}));
}

TEST_F(BrowserIntegrationTest, TheGenericBridgeHasNoWindowInformationOrHistory) {
  // The buffers and the count start with other values, so the checks show that the address is
  // emptied and the count set to 0 even though both calls report 0.
  char address[16] = "x", title[16] = "y";
  EXPECT_EQ(Browser().GetWindowInfo(address, sizeof address, title, sizeof title), 0);
  EXPECT_STREQ(address, "");
  std::vector<std::string> urls;
  int count = -1;
  EXPECT_EQ(Browser().GetUrlHistory(&urls, &count), 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
