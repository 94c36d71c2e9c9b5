// The URL pane: which buttons a URL event gets, that a peer's address
// reaches the browser only when a peer may send it (never a file: one,
// also when URLs open by themselves), the bookmark's proposed and typed
// names, and when the pane is settled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IncomingFixture.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"
#include "support/ScopedOps.h"

namespace {

using incomingtest::IncomingFixture;

std::vector<std::string> g_opened;
std::vector<std::string> g_bookmarks;
int g_browser = 1;

class UrlPane : public IncomingFixture {
 protected:
  void SetUp() override {
    IncomingFixture::SetUp();
    g_opened.clear();
    g_bookmarks.clear();
    g_browser = 1;
  }

  // Queues one URL event from the given number and opens it. The text is the description, a 0xFE
  // byte and the URL. Returns null when there is no window or no pane, as may happen once an event
  // has been dealt with.
  HWND OpenUrlEvent(DWORD uin, const std::string& text) {
    BCContact* user = User(uin, KIND_LISTED_ONLINE, "Ann");
    Queue(user, EVT_URL, uin, text.c_str());
    BCIncomingEventDialog* window = Open(user);
    return window ? Pane(window) : nullptr;
  }

  // Records the URLs instead of starting a browser. HasBrowser reads g_browser at each call, so a
  // test can change the answer after the table is installed.
  BCDesktopOps Services() {
    BCDesktopOps ops;
    ops.HasBrowser = [] { return g_browser; };
    ops.OpenUrl = [](const char* url) {
      g_opened.push_back(url);
      return 1;
    };
    return ops;
  }
  BCIntegrationSeamOps Bridge() {
    BCIntegrationSeamOps ops;
    ops.BookmarkUrl = [](BCContact*, const char* name, const char* url) {
      g_bookmarks.push_back(std::string(name) + " -> " + url);
      return 1;
    };
    return ops;
  }
};

TEST_F(UrlPane, ButtonsFollowTheBrowserTheSenderAndTheBookmarkOptions) {
  ScopedOps<BCDesktopOps, InstallDesktopOps> services(Services());
  ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps> bridge(Bridge());
  struct Row {
    const char* name;
    DWORD uin;
    int browser;
    int urlOptions;
    int autoAdd;
    bool view, reply, addLink;
  };
  // Each later row changes one condition of the first: no browser turns off View, sender 1000
  // turns off Reply, and either way of bookmarking automatically turns off Add Link. The other
  // buttons must stay enabled. The numbers differ so that each row has a contact and queue of its
  // own.
  const Row rows[] = {
      {"everything", 4711, 1, 0, 0, 1, 1, 1},
      {"no browser", 4712, 0, 0, 0, 0, 1, 1},
      {"a sender numbered 1000", 1000, 1, 0, 0, 1, 0, 1},
      {"URLs bookmarked by themselves", 4713, 1, 2, 0, 1, 1, 0},
      {"this sender's URLs bookmarked by themselves", 4714, 1, 0, 1, 1, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_browser = row.browser;
    m_owner->m_urlOptions = row.urlOptions;
    BCContact* user = User(row.uin, KIND_LISTED_ONLINE, "Ann");
    user->m_autoAddUrl = row.autoAdd;
    Queue(user, EVT_URL, row.uin, "desc\xFEhttp://example.org/");
    BCIncomingEventDialog* window = Open(user);
    ASSERT_NE(window, nullptr);
    HWND pane = Pane(window);
    EXPECT_EQ(Text(pane, IDC_URL_DESCRIPTION), "desc");
    EXPECT_EQ(Text(pane, IDC_URL_ADDRESS), "http://example.org/");
    EXPECT_EQ(Enabled(pane, IDC_URL_VIEW), row.view);
    EXPECT_EQ(Enabled(pane, IDC_URL_REPLY), row.reply);
    EXPECT_EQ(Enabled(pane, IDC_URL_ADD_LINK), row.addLink);
    // The row's window is closed here, so the next row starts without it.
    Close(window->m_hWnd);
  }
}

TEST_F(UrlPane, OnlyAddressesAPeerMaySendReachTheBrowser) {
  ScopedOps<BCDesktopOps, InstallDesktopOps> services(Services());
  ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps> bridge(Bridge());
  struct Row {
    const char* url;
    const char* opened;  // null: refused, with the browser box
  };
  const Row rows[] = {
      {"http://example.org/a", "http://example.org/a"},
      {"https://example.org/", "https://example.org/"},
      {"ftp://example.org/f", "ftp://example.org/f"},
      {"example.org/page", "http://example.org/page"},
      {"file:///etc/passwd", nullptr},
      {"FILE:/etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"http://bad\x01host/", nullptr},
  };
  DWORD uin = 5000;
  // The same rows run twice, first with a click on View and then with the option that opens URLs
  // as the event is shown, so both ways must apply the same rule.
  for (bool byItself : {false, true}) {
    m_owner->m_openUrlBrowser = byItself ? 1 : 0;
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.url) + (byItself ? " by itself" : " by View"));
      g_opened.clear();
      std::string caption = "none";
      // The answer must be ready before the event is opened, because in the second round the box
      // comes up during the opening itself.
      if (!row.opened) AnswerBox(IDOK, &caption);
      // Every case gets a new sender, 5001 to 5016, so no event waits behind one left from an
      // earlier row.
      HWND pane = OpenUrlEvent(++uin, std::string("desc\xFE") + row.url);
      ASSERT_NE(pane, nullptr);
      if (!byItself && IsWindow(pane)) Click(pane, IDC_URL_VIEW);
      if (row.opened) {
        ASSERT_EQ(g_opened.size(), 1u);
        EXPECT_EQ(g_opened[0], row.opened);
      } else {
        EXPECT_TRUE(g_opened.empty());
        // Only the box's handler changes the caption, so anything other than "none" proves that a
        // box came up.
        EXPECT_NE(caption, "none");  // the browser box was shown
        if (IsWindow(pane)) {
          EXPECT_TRUE(Enabled(pane, IDC_URL_VIEW));
        }
      }
    }
  }
}

TEST_F(UrlPane, AddLinkProposesTheUrlMadeSafeAndTakesOnlyASafeTypedName) {
  ScopedOps<BCDesktopOps, InstallDesktopOps> services(Services());
  ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps> bridge(Bridge());
  // Nothing stands before the separator, so the event has an empty description.
  HWND pane = OpenUrlEvent(4711, "\xFEhttp://a.b/c?d=e|f");
  ASSERT_NE(pane, nullptr);
  HWND window = GetParent(pane);
  std::string proposed;
  std::string refusal = "none";
  // Answers the box that refuses the first name. It comes up while the input is still open, so
  // both answers are set before the click on Add Link.
  AnswerBox(IDOK, &refusal);
  m_desktop.OnModal(IDD_INPUT, [&](HWND input) {
    proposed = Text(input, IDC_INPUT_TEXT);
    Click(input, IDC_INPUT_TEXT);
    // A name a file cannot bear is refused by the input itself.
    SendDlgItemMessage(input, IDC_INPUT_TEXT, EM_SETSEL, 0, -1);
    m_desktop.Type("my/page");
    Click(input, IDOK);
    // The refusal leaves the input open, which lets the second name be typed into the same window.
    EXPECT_TRUE(IsWindow(input));
    SendDlgItemMessage(input, IDC_INPUT_TEXT, EM_SETSEL, 0, -1);
    m_desktop.Type("My page");
    Click(input, IDOK);
  });
  Click(pane, IDC_URL_ADD_LINK);
  // The colon, both slashes after it, the later slash, the question mark and the bar each become
  // an underscore, while the dot and the equals sign stay.
  EXPECT_EQ(proposed, "http___a.b_c_d=e_f");
  EXPECT_NE(refusal, "none");
  ASSERT_EQ(g_bookmarks.size(), 1u);
  // Only the name is restricted; the URL goes to the bookmark unchanged, with its question mark
  // and bar.
  EXPECT_EQ(g_bookmarks[0], "My page -> http://a.b/c?d=e|f");
  EXPECT_FALSE(Enabled(pane, IDC_URL_ADD_LINK));
  EXPECT_TRUE(IsWindow(window));  // View is still there: not settled
  Click(pane, IDC_URL_VIEW);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(UrlPane, ACancelledBookmarkAddsNothingAndReplyAndForwardOpenTheirWindows) {
  ScopedOps<BCDesktopOps, InstallDesktopOps> services(Services());
  ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps> bridge(Bridge());
  std::string forwarded;
  BCMessagingOps makers = MessagingOps();
  // Static, so that the maker below can use it without a capture. It points at this test's local
  // string and is therefore good only while the test runs.
  static std::string* s_forwarded;
  s_forwarded = &forwarded;
  // The maker takes the URL first and the description second, the reverse of their order in the
  // event's text.
  makers.MakeSendUrlPrefilledDialog = [](const char* url, const char* description) {
    *s_forwarded = std::string(url) + " | " + description;
    return MadeWindow();
  };
  InstallMessagingOps(makers);
  HWND pane = OpenUrlEvent(4711, "the page\xFEhttp://example.org/");
  ASSERT_NE(pane, nullptr);
  m_desktop.OnModal(IDD_INPUT, [&](HWND input) { Click(input, IDCANCEL); });
  Click(pane, IDC_URL_ADD_LINK);
  EXPECT_TRUE(g_bookmarks.empty());
  // A cancelled input leaves the button enabled, so the bookmark can still be made; Reply and
  // Forward are disabled once used.
  EXPECT_TRUE(Enabled(pane, IDC_URL_ADD_LINK));
  Click(pane, IDC_URL_REPLY);
  EXPECT_EQ(s_messageWindows.size(), 1u);
  EXPECT_FALSE(Enabled(pane, IDC_URL_REPLY));
  Click(pane, IDC_URL_FORWARD);
  EXPECT_EQ(forwarded, "http://example.org/ | the page");
  EXPECT_FALSE(Enabled(pane, IDC_URL_FORWARD));
}

TEST_F(UrlPane, AUrlLeftUntouchedCountsAsSeen) {
  ScopedOps<BCDesktopOps, InstallDesktopOps> services(Services());
  ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps> bridge(Bridge());
  m_owner->m_logHistoryEvents = 1;
  BCContact* user = User(4711, KIND_LISTED_ONLINE, "Ann");
  BCEventRecord* event = Queue(user, EVT_URL, 4711, "d\xFEhttp://x.org/");
  BCIncomingEventDialog* window = Open(user);
  ASSERT_NE(window, nullptr);
  // The result is -1 while the event is open and nothing has been done with it; closing the window
  // with Cancel settles it as 1.
  EXPECT_EQ(event->m_result, -1);
  Click(window->m_hWnd, IDCANCEL);
  EXPECT_EQ(event->m_result, 1);
}

}  // namespace
