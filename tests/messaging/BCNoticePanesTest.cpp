// The gateway, mail-waiting and broadcast panes: what each shows, which
// buttons it offers, and what they hand on (the mailer gets only a valid
// address, the browser only an address a peer may send).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IncomingFixture.h"
#include "core/BCController.h"
#include "core/BCMailHeaders.h"
#include "messaging/BCNoticePanes.h"
#include "net/BCMailHeader.h"
#include "platform/ctl/WinListView.h"
#include "resources/ids.h"
#include "support/ScopedOps.h"

namespace {

using incomingtest::IncomingFixture;
using incomingtest::WithBasicInfo;

// The fake hooks below capture nothing, so they cannot reach the fixture and record into these
// globals instead. SetUp clears both, or one test would see the addresses of the one before it.
std::vector<std::string> g_opened;
// Holds the contact's number, a space and the address handed on. An empty address leaves the space
// at the end, as in "13 ".
std::string g_program;

class NoticePanes : public IncomingFixture {
 protected:
  void SetUp() override {
    IncomingFixture::SetUp();
    g_opened.clear();
    g_program.clear();
    // Starts from the operations IntegrationSeamOps() returns and replaces one of them, so what
    // the base SetUp arranged for the others stays. That is why the base SetUp runs first.
    BCIntegrationSeamOps makers = IntegrationSeamOps();
    makers.MakeInviteByMailDialog = [](BCContact* record, const char* text) {
      g_program = std::to_string(record ? record->m_number : 0) + " " + (text ? text : "");
      return MadeWindow();
    };
    InstallIntegrationSeamOps(makers);
    BCUiDialogOps modal = UiDialogOps();
    // Answers 0 at once, so a modal dialog started through this hook does not hold up the test.
    modal.RunModal = [](CWnd*, UINT) { return 0; };
    InstallUiDialogOps(modal);
  }

  // The event is queued before the window is opened, so that the window finds it waiting. The
  // result is the pane inside the window, or null when no window opened; closing goes through
  // GetParent(pane).
  HWND OpenEvent(BCContact* queue, int type, DWORD from, const std::string& text) {
    Queue(queue, type, from, text.c_str());
    BCIncomingEventDialog* window = Open(queue);
    return window ? Pane(window) : nullptr;
  }

  static BCDesktopOps Services() {
    BCDesktopOps ops;
    ops.HasBrowser = [] { return 1; };
    ops.OpenUrl = [](const char* url) {
      g_opened.push_back(url);
      return 1;
    };
    return ops;
  }
  // The "mailer " prefix keeps a started mail program apart from a browser address, as both end up
  // in g_opened.
  static BCIntegrationSeamOps Bridge() {
    BCIntegrationSeamOps ops;
    ops.OpenMailProgram = [](const char* path) {
      g_opened.push_back(std::string("mailer ") + path);
      return 1;
    };
    return ops;
  }
};

TEST_F(NoticePanes, AGatewayMessageOffersMailOnlyForAnAddressItHas) {
  struct Row {
    const char* name;
    int type;
    std::string text;
    const char* email;
    bool sendByMail;
  };
  // The last row is built by hand because WithBasicInfo would supply the address field. Its
  // literal is split after \xFE because the F of "Fern" is a hex digit and would be read as part
  // of the escape.
  const Row rows[] = {
      {"a pager message with an address", EVT_PAGER_MESSAGE, WithBasicInfo("Carol", "carol@example.org", "the text"),
       "carol@example.org", true},
      {"an e-mail-feature message with an address", EVT_POSTRUNE_MESSAGE,
       WithBasicInfo("Carol", "carol@example.org", "the text"), "carol@example.org", true},
      {"a pager message with an empty address", EVT_PAGER_MESSAGE, WithBasicInfo("Carol", "", "the text"), "", false},
      // A missing address is an empty one: there is nothing to mail to.
      {"a pager message without the address field", EVT_PAGER_MESSAGE, "Carol\xFE" "Fern", "", false},
  };
  // Counted up before use, so the rows get the contacts 11 to 14 and no queue or window is shared
  // between them.
  DWORD gateway = 10;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BCContact* queue = User(++gateway, KIND_WEB_MESSAGE, "Gateway");
    HWND pane = OpenEvent(queue, row.type, gateway, row.text);
    ASSERT_NE(pane, nullptr);
    if (row.sendByMail) {
      EXPECT_EQ(Text(pane, IDC_GATEWAY_TEXT), "the text");
    }
    EXPECT_EQ(Text(pane, IDC_GATEWAY_HISTORY), "History");
    EXPECT_EQ(Visible(pane, IDC_SEND_BY_MAIL), row.sendByMail);
    // The menu-data library names directories to search in.
    EXPECT_EQ(Visible(pane, IDC_SEARCH_EMAIL), !row.sendByMail);
    Click(pane, IDC_GATEWAY_INVITE);
    EXPECT_EQ(g_program, std::to_string(gateway) + " " + row.email);
    Close(GetParent(pane));
  }
}

// The address goes on as one argument, and only when it is one.
TEST_F(NoticePanes, AMailAddressReachesTheMailerOnlyWhenValid) {
  EXPECT_FALSE(SendMailToSender(""));
  EXPECT_FALSE(SendMailToSender("not an address"));
  // This one has the shape of an address, but its leading dash would make a mail program take it
  // for an option. The next one is refused for the space inside it.
  EXPECT_FALSE(SendMailToSender("-oProgram@x.org"));
  EXPECT_FALSE(SendMailToSender("a b@c.d"));
  // The valid address comes last, with a program path that leads nowhere, so the false answer
  // stems from the start and not from the address check.
  m_owner->m_defaultMailer = 0;
  m_owner->SetMailProgramPath("/nonexistent/mailer");
  EXPECT_FALSE(SendMailToSender("ann@example.org"));  // no such program: nothing started
}

TEST_F(NoticePanes, TheMailWaitingPaneShowsACopyOfTheLastChecksHeaders) {
  ScopedOps<BCDesktopOps, InstallDesktopOps> services(Services());
  ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps> bridge(Bridge());
  const char* froms[] = {"Ann <ann@example.org>", "bob@example.org"};
  for (const char* from : froms) {
    // The header is handed over to AddMailHeader and not deleted by the test.
    auto* header = new BCMailHeader;
    header->SetFrom(from);
    header->SetSubject("Hello");
    header->SetDate("Mon");
    AddMailHeader(header);
  }
  SetMailCount(2);
  // The value 1 goes first, then 0. ClearMailHeaders empties the kept list in each pass, so the
  // end of the body fills it again for the next one.
  for (int defaultMailer : {1, 0}) {
    SCOPED_TRACE(defaultMailer);
    m_owner->m_defaultMailer = defaultMailer;
    HWND pane = OpenEvent(m_owner, EVT_EMAIL_NOTICE, 1001, "");
    ASSERT_NE(pane, nullptr);
    auto* waiting = dynamic_cast<BCMailWaitingPane*>(CWnd::FromHandlePermanent(pane));
    ASSERT_NE(waiting, nullptr);
    ASSERT_EQ(waiting->GetList().GetItemCount(), 2);
    // The list's rows are the pane's own copies: the kept list may go.
    ClearMailHeaders();
    // Each row keeps a pointer to its header as item data. Reading through it after
    // ClearMailHeaders shows that it does not point into the kept list.
    const auto* first = reinterpret_cast<const BCMailHeader*>(waiting->GetList().GetItemData(0));
    EXPECT_STREQ(first->GetFrom(), "bob@example.org");  // the last first
    // Starting the mail program is offered only when m_defaultMailer is 0, so the two passes
    // expect opposite states.
    EXPECT_EQ(Enabled(pane, IDC_START_MAIL), defaultMailer == 0);
    EXPECT_FALSE(Enabled(pane, IDC_MAIL_SEND_PROGRAM));
    // The window belongs to m_owner in both passes and has to go before the next event is opened.
    Click(GetParent(pane), IDCANCEL);
    for (const char* from : froms) {
      auto* header = new BCMailHeader;
      header->SetFrom(from);
      AddMailHeader(header);
    }
  }
}

TEST_F(NoticePanes, TheDoNotCheckBoxStopsAndRestartsTheMailCheck) {
  // Starting from 1 makes both steps visible: the first click turns it to -1, the second back to
  // 1.
  g_MailCheckState = 1;
  HWND pane = OpenEvent(m_owner, EVT_EMAIL_NOTICE, 1001, "");
  ASSERT_NE(pane, nullptr);
  Click(pane, IDC_MAIL_DONT_CHECK);
  EXPECT_EQ(g_MailCheckState, -1);
  Click(pane, IDC_MAIL_DONT_CHECK);
  EXPECT_EQ(g_MailCheckState, 1);
}

TEST_F(NoticePanes, ABroadcastShowsItsFieldsAndOpensOnlyAPeersAddress) {
  ScopedOps<BCDesktopOps, InstallDesktopOps> services(Services());
  ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps> bridge(Bridge());
  struct Row {
    const char* name;
    std::string rest;
    const char* text;
    const char* caption;
    bool link;
    // Null means that the address must not reach the browser and that a box must appear instead.
    const char* opened;
  };
  const Row rows[] = {
      {"every field", "x\xFEnews\xFEhttp://example.org/n\xFERead it", "news", "Read it", true, "http://example.org/n"},
      {"empty fields skipped", "\xFEx\xFE\xFEnews\xFEhttp://e.org/\xFE\xFEGo", "news", "Go", true, "http://e.org/"},
      {"no address", "x\xFEnews", "news", "", false, nullptr},
      {"a file address", "x\xFEnews\xFE" "file:///etc/passwd\xFEOpen", "news", "Open", true, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_opened.clear();
    HWND pane = OpenEvent(m_owner, EVT_BROADCAST, 1, WithBasicInfo("Web", "", row.rest));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Text(pane, IDC_BROADCAST_TEXT), row.text);
    EXPECT_EQ(Text(pane, IDC_BROADCAST_LINK), row.caption);
    // The button is enabled for the file address too: an address is refused when it is clicked,
    // not when it is shown.
    EXPECT_EQ(Enabled(pane, IDC_BROADCAST_LINK), row.link);
    if (row.link) {
      std::string box = "none";
      // The answer has to be set before the click, which runs the box. If no box came up, "none"
      // would still be there.
      if (!row.opened) AnswerBox(IDOK, &box);
      Click(pane, IDC_BROADCAST_LINK);
      if (row.opened) {
        EXPECT_EQ(g_opened, std::vector<std::string>{row.opened});
      } else {
        EXPECT_TRUE(g_opened.empty());
        EXPECT_NE(box, "none");
      }
      EXPECT_TRUE(IsWindow(pane));  // never settled by its button
    }
    // The next row opens its broadcast on the same m_owner, so this window is closed first.
    Click(GetParent(pane), IDCANCEL);
  }
}

}  // namespace
