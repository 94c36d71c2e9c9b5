// The update download's request and the reading of its answer.
#include <gtest/gtest.h>

#include <string>

#include "integration/BCHttpAnswer.h"

namespace {

// A leading slash is added when the path has none and not doubled when it has one. "?", "#" and
// "%" are encoded too, so the whole text is sent as a path and never as a query or as ready-made
// escapes.
TEST(HttpRequest, AskForThePathPercentEncodedWithItsHost) {
  EXPECT_EQ(HttpRequestFor("up.zel.test", "/files/zel 2.1.exe"),
            "GET /files/zel%202.1.exe HTTP/1.0\r\nHost: up.zel.test\r\n\r\n");
  EXPECT_EQ(HttpRequestFor("h", "a?b#c%d"), "GET /a%3Fb%23c%25d HTTP/1.0\r\nHost: h\r\n\r\n");
  const std::string longPath(300, 'p');
  EXPECT_EQ(HttpRequestFor("h", longPath), "GET /" + longPath + " HTTP/1.0\r\nHost: h\r\n\r\n") << "no 100-byte cut";
}

TEST(HttpRequest, TheLocalNameIsTheRemoteFilesNameOnly) {
  struct {
    const char* path;
    // Both kinds of slash separate. A path that ends in a slash or in ".." has no usable file name
    // and gives an empty one.
    const char* name;
  } cases[] = {{"files/zel.exe", "zel.exe"}, {"..\\..\\evil.exe", "evil.exe"}, {"a/../", ""}, {"a/..", ""},
               {"", ""}, {"zel.sh", "zel.sh"}};
  for (const auto& c : cases) EXPECT_EQ(RemoteFileName(c.path), c.name) << c.path;
}

TEST(HttpAnswer, TheHeaderIsNotCountedAndMayComeInPieces) {
  BCHttpAnswer answer;
  answer.Start(5);
  std::string body;
  // The pieces break inside "HTTP", before the length and inside the empty line that ends the
  // header. Only "hel" and "lo" are body, hence the 5 bytes counted below.
  for (const char* piece : {"HT", "TP/1.1 200 OK\r\nContent-Length:", " 5\r\n", "\r\nhel", "lo"})
    ASSERT_EQ(answer.Feed(piece, std::char_traits<char>::length(piece), &body), BCHttpAnswer::kMore);
  EXPECT_EQ(answer.Finish(&body), BCHttpAnswer::kMore);
  EXPECT_EQ(body, "hello");
  EXPECT_EQ(answer.BodyBytes(), 5);
}

TEST(HttpAnswer, AShortBareFileIsStillTheFile) {
  BCHttpAnswer answer;
  answer.Start(3);
  std::string body;
  // Without a status line the bytes are the file itself. The body is looked at only after Finish,
  // so Feed may hold back a start this short.
  EXPECT_EQ(answer.Feed("abc", 3, &body), BCHttpAnswer::kMore);
  EXPECT_EQ(answer.Finish(&body), BCHttpAnswer::kMore);
  EXPECT_EQ(body, "abc");
}

}  // namespace
