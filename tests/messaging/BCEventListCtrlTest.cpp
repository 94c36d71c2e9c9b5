// The event lists and the message log of the history window, through their
// headers, keys and the log's search: the column orders of each mode, the
// line breaker of the log with a fixed measure and with the real font, and
// the search's wrap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HistoryFixture.h"
#include "data/BCEventRecord.h"
#include "messaging/BCHistoryMessages.h"
#include "platform/ctl/WinListView.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"

namespace {

using historytest::HistoryFixture;

// Ten pixels a character: the log's breaker measured by count.
int TenEach(const char* text, std::size_t length) {
  int n = 0;
  for (std::size_t i = 0; i < length; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  return 10 * n;
}

struct LineRow {
  const char* text;
  int width;
  std::vector<std::string> lines;
};

const LineRow kLines[] = {
    {"one\r\ntwo\r\nthree", 200, {"one", "two", "three"}},  // each CR LF ends a line
    {"abcdefghij", 40, {"abcd", "efgh", "ij"}},              // a long word is cut at the width
    {"aa bb cc dd", 60, {"aa bb", "cc dd"}},                 // cut back to the last blank, dropped
    {"", 50, {""}},                                          // an empty text is one empty line
    {"  ", 50, {"  "}},                                      // blanks that fit stay
    {"ab\r\n", 20, {"ab"}},                                  // a CR LF right after the cut goes with it
};

TEST(MessageLogLines, TheBreakerFollowsLinesBlanksAndThePixelWidth) {
  for (const LineRow& row : kLines) {
    SCOPED_TRACE(row.text);
    std::vector<std::string> lines;
    const std::size_t length = std::strlen(row.text);
    std::size_t consumed = 0;
    std::string line;
    do {
      const std::size_t step = BreakLogLine(row.text + consumed, length - consumed, row.width, TenEach, &line);
      ASSERT_GT(step + (length == 0 ? 1 : 0), 0u);
      consumed += step;
      lines.push_back(line);
    } while (consumed < length);
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(CountLogLines(row.text, row.width, TenEach), static_cast<int>(row.lines.size()));
  }
}

class EventLists : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    m_owner->SetNick("Bob");
    m_alice = User(2002, 2, "Alice");
  }

  void ClickHeader(BCEventListCtrl& list, int column) {
    HWND header = reinterpret_cast<HWND>(SendMessage(list.m_hWnd, LVM_GETHEADER, 0, 0));
    RECT r{};
    SendMessage(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(header, &at);
    m_desktop.Click(at);
    m_desktop.Pump();
  }

  std::vector<std::string> Texts(BCEventListCtrl& list) {
    std::vector<std::string> texts;
    for (int row = 0; row < list.GetItemCount(); ++row) texts.push_back(list.EventAt(row)->m_text);
    return texts;
  }

  BCContact* m_alice = nullptr;
};

TEST_F(EventLists, TimeOrdersByTheHourAloneDateByTheDayAloneAndInfoKeepsTheOrder) {
  // A later day at 09:00 and an earlier one at 23:00; two rows of one day.
  Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "day 1 at 23:00", -2, 23 * 3600);
  Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "day 2 at 09:00", -1, 9 * 3600);
  Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "day 2 at 08:00", -1, 8 * 3600);
  Store(m_alice, EVT_URL, EVENT_DIR_RECEIVED, "url\xFEhttp://example.org/", -3, 12 * 3600);
  m_alice->DropStoredEvents();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  BCEventListCtrl& list = *history->ListOfTab(HISTORY_TAB_FIRST);
  const std::vector<std::string> newestFirst = {"day 2 at 09:00", "day 2 at 08:00", "day 1 at 23:00",
                                                "url\xFEhttp://example.org/"};
  EXPECT_EQ(Texts(list), newestFirst);
  ClickHeader(list, 1);  // Time
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"day 2 at 08:00", "day 2 at 09:00", "url\xFEhttp://example.org/",
                                                   "day 1 at 23:00"}));
  ClickHeader(list, 2);  // Date: the rows of one day keep the order they had
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"url\xFEhttp://example.org/", "day 1 at 23:00", "day 2 at 08:00",
                                                   "day 2 at 09:00"}));
  const std::vector<std::string> before = Texts(list);
  ClickHeader(list, 3);  // Info: no order, nothing moves
  EXPECT_EQ(Texts(list), before);
  ClickHeader(list, 0);  // Type: messages (1) before URLs (4)
  EXPECT_EQ(Texts(list).back(), "url\xFEhttp://example.org/");
}

TEST_F(EventLists, TheOutboxGroupsByDeliveryAndOrdersItsUsers) {
  BCContact* carol = User(3003, 2, "Carol");
  struct Out {
    BCContact* to;
    const char* text;
    int mode;
  };
  for (const Out& out : {Out{m_alice, "a direct", 3}, Out{carol, "c server", 2}, Out{m_alice, "a server", 2},
                         Out{carol, "c direct", 3}})
    coretest::CoreFixture::Queue(out.to, EVT_MESSAGE, out.text, out.mode);
  Store(m_owner, EVT_SYSTEM_MESSAGE, EVENT_DIR_RECEIVED, "note", 0, 3600);
  m_owner->DropStoredEvents();
  BCHistoryDialog* history = OpenHistory(m_owner, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  ClickTab(history, HISTORY_TAB_OUTBOX);
  BCEventListCtrl& outbox = *history->ListOfTab(HISTORY_TAB_OUTBOX);
  ClickHeader(outbox, 1);  // Delivery: the server's group, then the direct one, each in its order
  const std::vector<std::string> grouped = Texts(outbox);
  ASSERT_EQ(grouped.size(), 4u);
  EXPECT_EQ(grouped[0].substr(2), "server");
  EXPECT_EQ(grouped[1].substr(2), "server");
  EXPECT_EQ(grouped[2].substr(2), "direct");
  ClickHeader(outbox, 1);  // again: the same order, every pair compared one way
  EXPECT_EQ(Texts(outbox), grouped);
  ClickHeader(outbox, 2);  // User
  EXPECT_EQ(Cell(outbox, 0, 2), "Alice");
  EXPECT_EQ(Cell(outbox, 3, 2), "Carol");
}

TEST_F(EventLists, TheLogCountsItsLinesWithTheRealFont) {
  Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "one\r\ntwo\r\nthree", 0, 3600);
  Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "single", 0, 7200);
  Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, std::string(300, 'm').c_str(), 0, 9000);
  m_alice->DropStoredEvents();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_THIRD);
  ASSERT_NE(history, nullptr);
  BCMessageLogListBox& log = history->GetLog();
  ASSERT_EQ(log.GetCount(), 3);
  int lineHeight = 0;
  for (int row = 0; row < 3; ++row) {
    const std::string text = reinterpret_cast<BCEventRecord*>(log.GetItemData(row))->m_text;
    if (text == "single") lineHeight = log.GetItemHeight(row);
  }
  ASSERT_GT(lineHeight, 0);
  for (int row = 0; row < 3; ++row) {
    const std::string text = reinterpret_cast<BCEventRecord*>(log.GetItemData(row))->m_text;
    if (text[0] == 'o') {
      EXPECT_EQ(log.GetItemHeight(row), 3 * lineHeight);
    } else if (text[0] == 'm') {
      EXPECT_GT(log.GetItemHeight(row), 2 * lineHeight);
    }
  }
}

struct FindRow {
  int selected;  // -1: none
  const char* pattern;
  int matchCase;
  int down;
  int found;
};

TEST_F(EventLists, TheSearchWrapsRoundAndTestsTheStartRowLast) {
  // Rows, oldest first: 0 "apple", 1 "Banana", 2 "apple pie", 3 "cherry".
  const char* texts[] = {"apple", "Banana", "apple pie", "cherry"};
  for (int i = 0; i < 4; ++i) Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, texts[i], 0, 3600 * (i + 1));
  m_alice->DropStoredEvents();
  m_owner->m_historyLastFirst = 0;
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  BCMessageLogListBox& log = history->GetLog();
  const FindRow rows[] = {
      {-1, "apple", 1, 1, 0},   // nothing chosen, down: from the first row
      {-1, "apple", 1, 0, 2},   // nothing chosen, up: from the last row
      {0, "apple", 1, 1, 2},    // down from row 0: the next match
      {2, "apple", 1, 1, 0},    // wraps round
      {2, "pie", 1, 1, 2},      // the start row itself, tested last
      {0, "apple", 1, 0, 2},    // up from row 0 wraps to the end
      {-1, "banana", 1, 1, -1}, // case matters with match case
      {-1, "BANANA", 0, 1, 1},  // and not without it
      {1, "grape", 0, 1, -1},
  };
  for (const FindRow& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " from " + std::to_string(row.selected));
    log.SetCurrent(row.selected);
    EXPECT_EQ(log.Find(row.pattern, row.matchCase, row.down), row.found);
    EXPECT_EQ(log.GetCurrent(), row.found);
    EXPECT_EQ(log.GetSelCount(), row.found < 0 ? 0 : 1);
  }
}

TEST_F(EventLists, TheFindDialogSearchesTheLogAndSaysWhatItCouldNotFind) {
  for (const char* text : {"first note", "second note"}) Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, text, 0, 3600);
  m_alice->DropStoredEvents();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_THIRD);
  ASSERT_NE(history, nullptr);
  std::vector<std::string> captions;
  int foundRow = -2;
  m_desktop.OnModal(IDD_FIND_TEXT, [&](HWND find) {
    EXPECT_EQ(IsDlgButtonChecked(find, IDC_FIND_DOWN), static_cast<UINT>(BST_CHECKED));
    Snapshot(find, "history-find");
    std::string caption;
    AnswerBox(IDOK, &caption);
    Click(find, IDC_FIND_NEXT);  // an empty pattern
    captions.push_back(caption);
    SetDlgItemText(find, IDC_FIND_PATTERN, "  second  ");
    Click(find, IDC_FIND_NEXT);
    foundRow = history->GetLog().GetCurrent();
    SetDlgItemText(find, IDC_FIND_PATTERN, "third");
    AnswerBox(IDOK, &caption);
    Click(find, IDC_FIND_NEXT);
    captions.push_back(caption);
    Click(find, IDCANCEL);
  });
  Click(history->m_hWnd, IDC_HISTORY_FIND);
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0], "Find");
  EXPECT_EQ(captions[1], "Find");
  ASSERT_GE(foundRow, 0);
  EXPECT_STREQ(reinterpret_cast<BCEventRecord*>(history->GetLog().GetItemData(foundRow))->m_text, "second note");
}

}  // namespace
