/*
 * Checks the string resources from both ends: the table built into the program, read through
 * LoadString and FindString, and the tool that generates such a table. The first two tests rely on
 * real ids of the built-in table. The StringCompiler tests write small table files into a
 * temporary home, run the tool through the shell, and search the C++ text and the messages it
 * leaves behind. That generated text is never compiled here, so LiteralOf undoes its escapes by
 * hand.
 */
#include "platform/res/WinResources.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "support/TempHome.h"

namespace {

TEST(StringTable, LoadStringCopiesTruncatesAndMisses) {
  struct Case {
    UINT id;
    // The size counts the terminator: 3 leaves room for "16" and a length of 2, and 1 leaves only
    // the empty string.
    int bufSize;
    int length;
    const char* text;
  } cases[] = {
      {61829, 16, 3, "160"},
      {61829, 4, 3, "160"},
      {61829, 3, 2, "16"},
      {61829, 1, 0, ""},
      {61646, 64, 15, "May I call you?"},
      {61647, 6, 5, "Pleas"},
      {1, 16, 0, ""},  // no such string
  };
  for (const Case& c : cases) {
    char buf[64];
    // The fill keeps a leftover zero byte from passing for the terminator that LoadString has to
    // write.
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(LoadString(nullptr, c.id, buf, c.bufSize), c.length) << c.id << "/" << c.bufSize;
    EXPECT_STREQ(buf, c.text) << c.id << "/" << c.bufSize;
  }
  // With a size of 0 not even a terminator may be written, which a single char is enough to show.
  char untouched = 'x';
  EXPECT_EQ(LoadString(nullptr, 61829, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'x');
}

TEST(StringTable, FindStringGivesTheWholeText) {
  ASSERT_NE(platform::FindString(61829), nullptr);
  EXPECT_EQ(std::atoi(platform::FindString(61829)), 160) << "the data version";
  EXPECT_EQ(platform::FindString(2), nullptr);
  // Strictly rising neighbours prove both the order and that no id occurs twice.
  for (std::size_t i = 1; i < platform::detail::kStringTableSize; ++i)
    EXPECT_LT(platform::detail::kStringTable[i - 1].id, platform::detail::kStringTable[i].id);
}

// The compiler itself, run on tables written here.
class StringCompiler : public ::testing::Test {
 protected:
  void SetUp() override { m_home = std::make_unique<testsupport::TempHome>(); }

  std::string Write(const std::string& name, const std::string& content) {
    std::string path = m_home->Path() + "/" + name;
    // Binary mode keeps bytes such as \r\n and 0xFF as given. The temporary stream closes at the
    // end of the statement, so the content is on disk before the tool runs.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Runs the compiler; returns its exit status and fills the generated code
  // and its messages.
  int Compile(const std::string& tables, std::string* code, std::string* messages) {
    std::string tool = ZEL_RC_TOOL;
    std::string out = m_home->Path() + "/out.cpp", log = m_home->Path() + "/log.txt";
    // The tables stand unquoted, so the shell splits a list joined with spaces into separate
    // arguments.
    std::string command = tool + " " + out + " " + tables + " 2>" + log;
    int status = std::system(command.c_str());
    std::ifstream c(out), l(log);
    std::stringstream cs, ls;
    cs << c.rdbuf();
    ls << l.rdbuf();
    *code = cs.str();
    *messages = ls.str();
    // std::system gives a wait status, not an exit code. The -1 for an abnormal end matches
    // neither the 0 nor the 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Decodes the C string literal of an id in generated code.
  static std::string LiteralOf(const std::string& code, UINT id) {
    char head[32];
    // The leading brace keeps id 7 from matching inside 107u.
    std::snprintf(head, sizeof(head), "{%uu, \"", id);
    size_t at = code.find(head);
    if (at == std::string::npos) return "<absent>";
    std::string out;
    for (size_t i = code.find('"', at) + 1; code[i] != '"'; ++i) {
      if (code[i] != '\\') {
        out.push_back(code[i]);
        continue;
      }
      // An escape is read as exactly three octal digits: \101 gives 65, an 'A'. Adding 3 leaves i
      // on the last digit, and the loop's own step moves past it.
      out.push_back(static_cast<char>(std::stoi(code.substr(i + 1, 3), nullptr, 8)));
      i += 3;
    }
    return out;
  }

  std::unique_ptr<testsupport::TempHome> m_home;
};

TEST_F(StringCompiler, EscapesRoundTrip) {
  std::string a = Write("a.txt",
                        "# comment\n"
                        "\n"
                        "100\tTwo\\nlines\\tand a tab\n"
                        "7\tquote \\\" backslash \\\\ apostrophe \\' hex \\x41 \xC3\xA9\r\n"
                        "65535\t\n");
  std::string b = Write("b.txt", "300\twhat?? no trigraph\n");
  std::string code, messages;
  ASSERT_EQ(Compile(a + " " + b, &code, &messages), 0) << messages;
  EXPECT_EQ(LiteralOf(code, 100), "Two\nlines\tand a tab");
  EXPECT_EQ(LiteralOf(code, 7), "quote \" backslash \\ apostrophe ' hex A \xC3\xA9");
  EXPECT_EQ(LiteralOf(code, 65535), "");
  EXPECT_EQ(LiteralOf(code, 300), "what?? no trigraph");
  // The input has 100 before 7, so this order can only come from the tool.
  EXPECT_LT(code.find("{7u,"), code.find("{100u,")) << "sorted by id";
  EXPECT_NE(code.find("kStringTableSize = 4;"), std::string::npos);
}

TEST_F(StringCompiler, BadTablesFailTheBuild) {
  struct Case {
    const char* what;
    const char* first;
    const char* second;
    const char* message;
  } cases[] = {
      {"duplicate across files", "5\tone\n", "5\ttwo\n", "string id 5 is already defined at"},
      {"duplicate in one file", "5\tone\n5\ttwo\n", "", "already defined"},
      {"no tab", "5 one\n", "", "expected an id"},
      {"id too large", "65536\tx\n", "", "expected an id"},
      {"unknown escape", "5\t\\q\n", "", "unknown escape"},
      {"nul escape", "5\t\\x00\n", "", "\\x needs two hex digits"},
      {"not UTF-8", "5\t\xFF\n", "", "not UTF-8"},
  };
  for (const Case& c : cases) {
    std::string tables = Write("first.txt", c.first) + " " + Write("second.txt", c.second);
    std::string code, messages;
    // Exactly 1 is required, so a tool that the shell cannot find (127) does not count as a
    // rejected table.
    EXPECT_EQ(Compile(tables, &code, &messages), 1) << c.what;
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.what << ": " << messages;
  }
}

}  // namespace
