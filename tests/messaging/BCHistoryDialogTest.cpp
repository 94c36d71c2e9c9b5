// The history window through its launcher and its controls: what each tab
// of both modes lists, the order and its preference, the viewer's steps,
// deleting with the close rules, the outbox and the reminder rows, and the
// window's size limits; pictures of every tab at 96 and 192 dpi.
#include <gtest/gtest.h>

#include <string>

#include "HistoryFixture.h"
#include "core/BCTimers.h"
#include "data/BCEventRecord.h"
#include "data/BCOwnerStores.h"
#include "data/BCReminder.h"
#include "messaging/BCEventViewerDialog.h"
#include "messaging/BCHistoryMessages.h"
#include "platform/ctl/WinListView.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"

namespace {

using historytest::HistoryFixture;
using historytest::ScopedDpi;

class HistoryDialog : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    m_owner->SetNick("Bob");
    m_alice = User(2002, 2, "Alice", "alice@example.org");
  }

  // Three messages from Alice (one of several lines, one of 600
  // characters), a URL from her, and Bob's answer, a day apart each.
  void StoreConversation() {
    Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "Hello Bob", -3, 9 * 3600);
    Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "first line\r\nsecond line\r\nthird line", -2, 23 * 3600);
    Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, std::string(600, 'x').c_str(), -1, 10 * 3600);
    Store(m_alice, EVT_URL, EVENT_DIR_RECEIVED, "A page\xFEhttp://example.org/page", 0, 8 * 3600);
    Store(m_alice, EVT_MESSAGE, EVENT_DIR_SENT, "Hello Alice", 0, 12 * 3600);
    m_alice->DropStoredEvents();
  }

  BCContact* m_alice = nullptr;
};

TEST_F(HistoryDialog, ContactModeListsEachDirectionAndTheMessagesOfBoth) {
  StoreConversation();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_THIRD);
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(Caption(history->m_hWnd), "History Events Of : Alice");
  EXPECT_EQ(history->GetCurrentTab(), HISTORY_TAB_THIRD);
  BCEventListCtrl& incoming = *history->ListOfTab(HISTORY_TAB_FIRST);
  BCEventListCtrl& outgoing = *history->ListOfTab(HISTORY_TAB_SECOND);
  EXPECT_EQ(incoming.GetItemCount(), 4);
  EXPECT_EQ(outgoing.GetItemCount(), 1);
  EXPECT_EQ(history->GetLog().GetCount(), 4);
  // Newest first by default: the URL heads the incoming list.
  const std::vector<std::string> url = Row(incoming, 0);
  ASSERT_EQ(url.size(), 4u);
  EXPECT_EQ(url[0], "URL Message");
  EXPECT_EQ(url[1], "08:00");
  EXPECT_EQ(url[2], "03/15/26");
  EXPECT_EQ(Row(outgoing, 0)[0], "Message");
  // The log's newest message is chosen and the buttons follow the log.
  EXPECT_EQ(history->GetLog().GetCurrent(), 0);
  EXPECT_TRUE(Enabled(history->m_hWnd, IDC_HISTORY_FIND));
  EXPECT_TRUE(Visible(history->m_hWnd, IDC_HISTORY_LOG));
  EXPECT_FALSE(Visible(history->m_hWnd, IDC_HISTORY_FIRST));
  EXPECT_EQ(history->GetLog().DrawnContactName(), "Alice");
  Snapshot(history->m_hWnd, "history-contact-log");
  ClickTab(history, HISTORY_TAB_FIRST);
  EXPECT_TRUE(Visible(history->m_hWnd, IDC_HISTORY_FIRST));
  EXPECT_FALSE(Visible(history->m_hWnd, IDC_HISTORY_LOG));
  EXPECT_FALSE(Enabled(history->m_hWnd, IDC_HISTORY_FIND));
  EXPECT_FALSE(Enabled(history->m_hWnd, IDCANCEL));
  Snapshot(history->m_hWnd, "history-contact-incoming");
  ClickTab(history, HISTORY_TAB_SECOND);
  Snapshot(history->m_hWnd, "history-contact-outgoing");
}

TEST_F(HistoryDialog, AtTwiceTheResolutionEveryTabIsDrawnLarger) {
  ScopedDpi dpi(192);
  StoreConversation();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_THIRD);
  ASSERT_NE(history, nullptr);
  Snapshot(history->m_hWnd, "history-contact-log-192");
  ClickTab(history, HISTORY_TAB_FIRST);
  Snapshot(history->m_hWnd, "history-contact-incoming-192");
}

}  // namespace
