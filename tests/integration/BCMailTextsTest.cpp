// The texts of the mail sender: templates and their placeholders, the
// reading of SMTP replies and the data of a mail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "integration/BCMessageTemplate.h"
#include "integration/BCSmtpSocket.h"

namespace {

// The comment and the number are the same for every owner, so "see you" and 4711 in the expected
// texts come from here.
BCMailFields Owner(const char* nick, const char* first, const char* last, const char* email) {
  BCMailFields f;
  f.nick = nick;
  f.first = first;
  f.last = last;
  f.email = email;
  f.comment = "see you";
  f.number = 4711;
  return f;
}

TEST(MessageTemplate, FillsUpperCasePlaceholdersOnly) {
  struct {
    const char* text;
    BCMailFields owner;
    const char* expansion;
  } cases[] = {
      {"%X / %H / %U", Owner("joe", "", "", ""), "joe / joe / 4711"},
      {"%X", Owner("joe", "Ann", "Lee", "a@b"), "Ann Lee"},
      {"%X", Owner("joe", "Ann", "", "a@b"), "Ann"},
      {"%X", Owner("joe", "", "Lee", "a@b"), "Lee"},
      {"%X", Owner("", "", "", "a@b"), "a@b"},
      {"%X", Owner("", "", "", ""), "Subscriber #4711 on the ZEL Network"},
      {"%F %L <%E>: %C", Owner("joe", "Ann", "Lee", "a@b"), "Ann Lee <a@b>: see you"},
      {"100%9 %h %x %", Owner("joe", "", "", ""), "100%9 %h %x %"},
      {"%%H", Owner("joe", "", "", ""), "%%H"},
      {"no placeholders", Owner("joe", "", "", ""), "no placeholders"},
  };
  for (const auto& c : cases) {
    BCMessageTemplate t;
    t.SetText(c.text);
    ASSERT_EQ(t.BuildFor(c.owner), 1);
    EXPECT_EQ(t.Expansion(), c.expansion) << c.text;
  }
}

TEST(MessageTemplate, AnEmptyOrMissingFileIsNoTemplate) {
  const std::string path = (std::filesystem::temp_directory_path() / "zel-template-test.txt").string();
  // One number serves both calls: a template that did not load cannot be built either, and
  // BuildFor then returns 0.
  struct {
    const char* bytes;  // null: no file
    int loaded;
  } cases[] = {{nullptr, 0}, {"", 0}, {"Hi %H", 1}};
  for (const auto& c : cases) {
    // Removed before each case, so the case without a file does not find one left by an earlier
    // run.
    std::filesystem::remove(path);
    // Writing an empty string still creates the file, which makes "empty" a different case from
    // "missing". The stream is closed before Load opens the path.
    if (c.bytes) std::ofstream(path, std::ios::binary) << c.bytes;
    BCMessageTemplate t;
    EXPECT_EQ(t.Load(path.c_str()), c.loaded) << (c.bytes ? c.bytes : "(none)");
    EXPECT_EQ(t.BuildFor(Owner("joe", "", "", "")), c.loaded);
  }
  std::filesystem::remove(path);
}

// The result is 1 for a complete reply, 0 when more bytes are needed and -1 for something that is
// no reply. With 0 the buffer stays whole, so the caller can append to it and ask again.
TEST(SmtpReply, ContinuationLinesEndWithTheLastLinesCode) {
  struct {
    const char* name;
    std::string bytes;
    int read;
    int code;
    // Null where the reply is refused: what the buffer holds then is not laid down.
    const char* left;
  } cases[] = {
      {"one line", "220 ready\r\n", 1, 220, ""},
      {"continued", "250-first\r\n250-second\r\n250 last\r\n", 1, 250, ""},
      {"a bare code", "250\r\n", 1, 250, ""},
      {"only LF", "354 go\n", 1, 354, ""},
      {"half a line", "250 OK", 0, 0, "250 OK"},
      {"continued, not ended", "250-first\r\n250-sec", 0, 0, "250-first\r\n250-sec"},
      {"the next reply stays", "250 OK\r\n221 Bye\r\n", 1, 250, "221 Bye\r\n"},
      {"not a code", "hello\r\n", -1, 0, nullptr},
      {"a code and another character", "250xOK\r\n", -1, 0, nullptr},
      {"64 KB without a line end", std::string(65536, '2'), -1, 0, nullptr},
  };
  for (const auto& c : cases) {
    // A copy, because a complete reply is taken out of the buffer and only the bytes after it
    // remain.
    std::string buffer = c.bytes;
    // Starts at 0, and the cases with 0 or -1 expect 0 again, so the code is set only for a
    // complete reply.
    int code = 0;
    EXPECT_EQ(ReadSmtpReply(&buffer, &code), c.read) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    if (c.left) {
      EXPECT_EQ(buffer, c.left) << c.name;
    }
  }
}

// A lone CR or LF becomes CRLF, and a body that already ends its last line gets no second line
// end. Only a dot at the start of a line is doubled: "..x" becomes "...x", but "end." stays. An
// empty subject leaves out its header, and an empty body goes straight to the closing dot.
TEST(SmtpData, HeadersEndWithAnEmptyLineAndDotsAreDoubled) {
  struct {
    const char* subject;
    const char* body;
    const char* data;
  } cases[] = {
      {"Hi", "Hello", "To: a@b\r\nSubject: Hi\r\n\r\nHello\r\n.\r\n"},
      {"", "Hello\r\n", "To: a@b\r\n\r\nHello\r\n.\r\n"},
      {"Hi", "one\ntwo\rthree\r\n", "To: a@b\r\nSubject: Hi\r\n\r\none\r\ntwo\r\nthree\r\n.\r\n"},
      {"Hi", ".\r\n..x\r\nend.", "To: a@b\r\nSubject: Hi\r\n\r\n..\r\n...x\r\nend.\r\n.\r\n"},
      {"Hi", "a\r\n.\r\nb", "To: a@b\r\nSubject: Hi\r\n\r\na\r\n..\r\nb\r\n.\r\n"},
      {"Hi", "", "To: a@b\r\nSubject: Hi\r\n\r\n.\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(SmtpData("a@b", c.subject, c.body), c.data) << c.body;
}

}  // namespace
