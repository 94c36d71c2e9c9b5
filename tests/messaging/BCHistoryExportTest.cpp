// The history's export: the line breaker and the columns as tables, and
// whole logs written through the Export button and the save dialog,
// compared byte for byte with files written by hand (golden/), but for the
// " Started on" line, whose form is checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>

#include "HistoryFixture.h"
#include "core/BCTimers.h"
#include "data/BCEventRecord.h"
#include "platform/dlg/WinFileDialogs.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "support/PrivateHome.h"

namespace {

using historytest::HistoryFixture;

struct BreakRow {
  int width;
  const char* text;
  const char* piece;
  std::size_t consumed;
};

const BreakRow kBreaks[] = {
    {10, "one\r\ntwo", "one", 5},         // a CR LF within the width ends the piece
    {10, "one\rtwo", "one", 4},           // a lone CR consumes itself only
    {10, "short", "short", 6},            // a text that fits: all, and one more
    {10, "", "", 1},                      // empty: an empty piece
    {10, "Chat Request", "Chat", 5},      // cut at the last blank, which is dropped
    {4, "abcdefgh", "abcd", 4},           // no blank: a hard cut losing nothing
    {5, "ab cdefgh", "ab", 3},
    {0, "abc", "a", 1},                   // a width of 0 or below counts as 1
    {-3, "abc", "a", 1},
    {3, "\xC3\xA9\xC3\xA9", "\xC3\xA9", 2},  // a hard cut keeps whole characters
};

TEST(HistoryBreakLine, EachRuleGivesItsPieceAndConsumes) {
  for (const BreakRow& row : kBreaks) {
    SCOPED_TRACE(row.text);
    std::string piece;
    EXPECT_EQ(BCHistoryDialog::BreakLine(row.width, row.text, &piece), row.consumed);
    EXPECT_EQ(piece, row.piece);
  }
}

struct ColumnRow {
  const char* text;
  int indent;
  int width;
  const char* written;
};

const ColumnRow kColumns[] = {
    {"Chat Request", 0, 10, "Chat      "},
    {"Authorization", 0, 10, "Authorizat"},
    {"Message", 0, 10, "Message   "},
    {"", 0, 4, "    "},
    {"", 5, 0, "\n"},                           // an empty text: one empty line
    {"a\r\n", 2, 0, "a\n  \n"},                 // ending in CR LF: one more, empty, indented line
    {"abcdef", 76, 0, "abcdef\n"},              // fits the 4 columns left? no: the narrowest wrap
    {"abcde", 78, 0, "abcde\n"},
};

TEST(HistoryWriteColumn, ColumnsArePaddedOrCutAndTextsWrapWithTheIndent) {
  for (const ColumnRow& row : kColumns) {
    SCOPED_TRACE(row.text);
    std::string out;
    BCHistoryDialog::WriteColumn(&out, row.text, row.indent, row.width);
    EXPECT_EQ(out, row.written);
  }
}

TEST(HistoryWriteColumn, AWordLongerThanTheLineIsCutWithoutLosingACharacter) {
  const std::string word(130, 'q');
  std::string out;
  BCHistoryDialog::WriteColumn(&out, word.c_str(), 10, 0);
  EXPECT_EQ(out, std::string(70, 'q') + "\n" + std::string(10, ' ') + std::string(60, 'q') + "\n");
}

class HistoryExport : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    m_owner->SetNick("Bob");
    m_alice = User(2002, 2, "Alice", "alice@example.org");
    m_folder = testsupport::PrivateHomePath() + "/exports";
    std::filesystem::create_directories(m_folder);
  }

  void StoreMessages() {
    Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "Hi", -10, 9 * 3600 + 5 * 60);
    Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "line one\r\nline two\r\n", -2, 23 * 3600 + 59 * 60);
    Store(m_alice, EVT_MESSAGE, EVENT_DIR_SENT, "Thanks", 0, 11 * 3600);
    Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, (std::string(60, 'w') + " tail end").c_str(), 0, 12 * 3600);
    m_alice->DropStoredEvents();
  }

  // Export pressed, the save dialog answered with the file's path.
  void Export(BCHistoryDialog* history, const std::string& path) {
    m_desktop.OnModal(0, [path](HWND dialog) {
      SetDlgItemText(dialog, edt1, path.c_str());
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Click(history->m_hWnd, IDC_HISTORY_EXPORT);
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The file with its " Started on" line checked and put as the golden
  // files have it.
  static std::string WithoutStart(const std::string& text) {
    std::istringstream lines(text);
    std::string line, out;
    while (std::getline(lines, line)) {
      if (line.rfind(" Started on ", 0) == 0) {
        EXPECT_TRUE(IsAsctime(line.substr(12))) << line;
        line = " Started on (the time)";
      }
      out += line + "\n";
    }
    return out;
  }

  // "Sun Mar 15 09:05:00 2026": the C library's form without its line feed.
  static bool IsAsctime(const std::string& t) {
    const char* shape = "Aaa Aaa _9 99:99:99 9999";
    if (t.size() != std::strlen(shape)) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const char s = shape[i];
      const unsigned char c = static_cast<unsigned char>(t[i]);
      if ((s == 'A' && !std::isupper(c)) || (s == 'a' && !std::islower(c)) || (s == '9' && !std::isdigit(c)) ||
          (s == '_' && c != ' ' && !std::isdigit(c)) || ((s == ' ' || s == ':') && t[i] != s))
        return false;
    }
    return true;
  }

  static std::string Golden(const char* name) { return Read(std::string(ZEL_TEST_SOURCE_DIR) + "/golden/" + name); }

  BCContact* m_alice = nullptr;
  std::string m_folder;
};

TEST_F(HistoryExport, TheIncomingTabIsWrittenAsTheHandWrittenLog) {
  StoreMessages();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  const std::string path = m_folder + "/incoming.txt";
  Export(history, path);
  EXPECT_EQ(WithoutStart(Read(path)), Golden("history-incoming.txt"));
}

TEST_F(HistoryExport, TheMessageLogIsWrittenWithBothNamesAndReplacesTheFileChosen) {
  StoreMessages();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_THIRD);
  ASSERT_NE(history, nullptr);
  const std::string path = m_folder + "/messages.txt";
  std::ofstream(path) << "an older file, longer than nothing at all";
  Export(history, path);
  EXPECT_EQ(WithoutStart(Read(path)), Golden("history-messages.txt"));
}

TEST_F(HistoryExport, ALongNamePushesTheIndentPastTheLineAndTheHeaderStartsAtTheEdge) {
  const std::string nick(90, 'N');
  BCContact* longName = User(3003, 2, nick.c_str());
  Store(longName, EVT_MESSAGE, EVENT_DIR_RECEIVED, "Hi there", 0, 9 * 3600);
  longName->DropStoredEvents();
  BCHistoryDialog* history = OpenHistory(longName, HISTORY_TAB_THIRD);
  ASSERT_NE(history, nullptr);
  const std::string path = m_folder + "/long.txt";
  Export(history, path);
  const std::string text = Read(path);
  EXPECT_NE(text.find("\n3003  " + nick + "\n"), std::string::npos);
  EXPECT_NE(text.find("\n03/15/26 09:00 " + nick + " Hi there\n\n"), std::string::npos);
}

TEST_F(HistoryExport, AFileThatCannotBeMadeShowsTheFailureAndKeepsTheHistory) {
  StoreMessages();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  // A name longer than a folder entry may be: no one can make that file.
  const std::string locked = m_folder + "/" + std::string(300, 'x') + ".txt";
  std::string caption;
  m_desktop.OnModal(0, [&](HWND dialog) {
    SetDlgItemText(dialog, edt1, locked.c_str());
    AnswerBox(IDOK, &caption);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  Click(history->m_hWnd, IDC_HISTORY_EXPORT);
  EXPECT_EQ(caption, "Export Failed");
  EXPECT_TRUE(IsWindow(history->m_hWnd));
  EXPECT_EQ(history->ListOfTab(HISTORY_TAB_FIRST)->GetItemCount(), 3);
  EXPECT_EQ(m_alice->CountStoredEvents(), 4);
}

TEST_F(HistoryExport, TheReminderTabWritesItsRemindersUnderATitleOfItsOwn) {
  Store(m_owner, EVT_SYSTEM_MESSAGE, EVENT_DIR_RECEIVED, "note", 0, 3600);
  m_owner->DropStoredEvents();
  BCEventRecord event(EVT_MESSAGE, m_alice->m_number, "call Alice");
  event.m_dueTime.SetSeconds(Seconds(0, 15 * 3600 + 30 * 60));
  AddReminder(&event);
  BCHistoryDialog* history = OpenHistory(m_owner, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  ClickTab(history, HISTORY_TAB_REMINDERS);
  const std::string path = m_folder + "/reminders.txt";
  Export(history, path);
  const std::string text = Read(path);
  EXPECT_NE(text.find("\n     ZEL Reminder History Log For:    \n"), std::string::npos) << text;
  // Kind, user, date and time columns, then the text at the system indent.
  EXPECT_NE(text.find("\nMessage    Alice      03/15/26 15:30 "), std::string::npos) << text;
  EXPECT_NE(text.find("call Alice"), std::string::npos);
}

}  // namespace
