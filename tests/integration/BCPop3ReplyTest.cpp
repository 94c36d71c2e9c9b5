// The POP3 reply reader, the answers' numbers and ids, header fields and the
// seen-list update, as tables of what a server may send.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "integration/BCPop3Reply.h"
#include "integration/BCPop3Socket.h"
#include "net/BCMailHeader.h"

namespace {

struct ReplyCase {
  const char* name;
  bool multiLine;
  std::vector<std::string> pieces;
  BCPop3Reply::Result result;  // after the last piece
  // Can be smaller than what was fed, since the reader keeps no more than 4095 bytes.
  size_t kept;                 // bytes of the reply kept
};

std::string Big(size_t n, char c) { return std::string(n, c); }

TEST(Pop3Reply, EndsWhereTheProtocolSays) {
  // Longer than the reader keeps, and it ends after a header line. The end then arrives in a piece
  // of its own, so it has to be recognized although none of its bytes are kept.
  const std::string tenKb = "+OK\r\nFrom: a@b\r\nX-Pad: " + Big(10240, 'x') + "\r\n";
  const ReplyCase cases[] = {
      {"one line", false, {"+OK ready\r\n"}, BCPop3Reply::kGood, 11},
      {"split line", false, {"+O", "K rea", "dy\r", "\n"}, BCPop3Reply::kGood, 11},
      {"no line end yet", false, {"+OK ready"}, BCPop3Reply::kMore, 9},
      {"refusal", false, {"-ERR no\r\n"}, BCPop3Reply::kBad, 9},
      {"64 KB without a line end", false, {Big(65536, '+')}, BCPop3Reply::kBad, 4095},
      {"empty TOP answer", true, {"+OK\r\n.\r\n"}, BCPop3Reply::kGood, 8},
      {"TOP answer in pieces", true, {"+OK\r\nFrom: a\r", "\n\r\n.", "\r\n"}, BCPop3Reply::kGood, 19},
      {"TOP answer not ended", true, {"+OK\r\nFrom: a\r\n\r\n"}, BCPop3Reply::kMore, 16},
      {"TOP refused in one line", true, {"-ERR no such message\r\n"}, BCPop3Reply::kBad, 22},
      {"10 KB header read to its end", true, {tenKb, "\r\n.\r\n"}, BCPop3Reply::kGood, 4095},
      {"a dot-stuffed line is not the end", true, {"+OK\r\n..x\r\n"}, BCPop3Reply::kMore, 10},
  };
  for (const ReplyCase& c : cases) {
    BCPop3Reply reply;
    reply.Start(c.multiLine);
    BCPop3Reply::Result r = BCPop3Reply::kMore;
    // Only the result of the last piece is compared, so a case with several pieces says nothing
    // about the ones before it.
    for (const std::string& p : c.pieces) r = reply.Feed(p.data(), static_cast<int>(p.size()));
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(reply.Text().size(), c.kept) << c.name;
  }
}

// Both numbers must be there and not negative, and they must fit an int: 99999999999 is refused,
// not cut. Several blanks between them are allowed.
TEST(Pop3Reply, StatNumbersComeAfterTheIndicator) {
  struct {
    const char* reply;
    bool ok;
    int count, size;
  } cases[] = {
      {"+OK 0 0\r\n", true, 0, 0},         {"+OK 3 1200\r\n", true, 3, 1200},
      {"+OK 1000 99999\r\n", true, 1000, 99999}, {"+OK  12   34\r\n", true, 12, 34},
      {"+OK abc 10\r\n", false, 0, 0},     {"+OK -1 10\r\n", false, 0, 0},
      {"+OK 5\r\n", false, 0, 0},          {"+OK\r\n", false, 0, 0},
      {"+OK 99999999999 1\r\n", false, 0, 0},
  };
  for (const auto& c : cases) {
    // Neither number can come from a good reply in the table, so a value that was never stored is
    // noticed.
    int count = -7, size = -7;
    EXPECT_EQ(ParsePop3Stat(c.reply, &count, &size), c.ok) << c.reply;
    if (c.ok) {
      EXPECT_EQ(count, c.count) << c.reply;
      EXPECT_EQ(size, c.size) << c.reply;
    }
  }
}

// The message number must be a number, and one id without blanks must follow it. A missing or
// empty id is refused, as is "a b".
TEST(Pop3Reply, UidlIdIsTheRestOfTheLine) {
  struct {
    const char* reply;
    const char* id;  // null: refused
  } cases[] = {
      {"+OK 1 000000016b2d92dc\r\n", "000000016b2d92dc"},
      {"+OK 12 abc\r\n", "abc"},
      {"+OK 1\r\n", nullptr},
      {"+OK 1 \r\n", nullptr},
      {"+OK x abc\r\n", nullptr},
      {"+OK 1 a b\r\n", nullptr},
  };
  for (const auto& c : cases) {
    std::string id;
    EXPECT_EQ(ParsePop3Uidl(c.reply, &id), c.id != nullptr) << c.reply;
    if (c.id) {
      EXPECT_EQ(id, c.id);
    }
  }
}

TEST(Pop3Reply, HeaderFieldsStartALineAndIgnoreCase) {
  // "Date:" stands once in the middle of a line and once after the empty line, and "X-Subject"
  // ends like a field that is asked for. None of them may match.
  const std::string top =
      "+OK\r\nReceived: from x; Date: not this\r\nfrom: Ann <a@b>\r\nSUBJECT: Hello\r\n"
      "X-Subject: no\r\n\r\nDate: in the body\r\n.\r\n";
  EXPECT_EQ(FindHeaderField(top, "From:", 511), "Ann <a@b>");
  EXPECT_EQ(FindHeaderField(top, "Subject:", 511), "Hello");
  EXPECT_EQ(FindHeaderField(top, "Date:", 511), "") << "neither inside a line nor in the body";
  // The last argument limits the length of the value: 3 leaves "Ann" of "Ann <a@b>".
  EXPECT_EQ(FindHeaderField(top, "From:", 3), "Ann");
  EXPECT_EQ(FindHeaderField("+OK\r\nFrom:\r\n", "From:", 511), "");
}

std::unique_ptr<BCMailHeader> Header(const char* id) {
  auto h = std::make_unique<BCMailHeader>();
  h->SetUidl(id);
  return h;
}

std::string Ids(const std::vector<std::unique_ptr<BCMailHeader>>& list) {
  std::string out;
  for (const auto& h : list) out += h->GetUidl();
  return out;
}

// The number is the message's place in the mailbox, counted from 1. A known id found further on
// moves up to that place and the entries between are dropped: with "abcd", 2 and "c", the b goes
// and "acd" remains. The result is true only for an id not yet in the list.
TEST(Pop3SeenList, MirrorsTheMailboxAsScanned) {
  struct {
    const char* before;
    int number;
    const char* id;
    bool fresh;
    const char* after;
  } cases[] = {
      {"", 1, "a", true, "a"},
      {"abc", 1, "a", false, "abc"},
      {"abc", 4, "d", true, "abcd"},
      {"abcd", 2, "c", false, "acd"},   // b was deleted on the server
      {"abcd", 2, "x", true, "ax"},     // everything after a new one is forgotten
      {"abcd", 3, "d", false, "abd"},
      {"abcd", 1, "d", false, "d"},
      {"ab", 2, "a", false, "ab"},      // a known id earlier in the list stays
  };
  for (const auto& c : cases) {
    std::vector<std::unique_ptr<BCMailHeader>> list;
    // Each letter of the text stands for one header with that id, so a whole list can be written
    // and compared as a short word.
    for (const char* p = c.before; *p; ++p) list.push_back(Header(std::string(1, *p).c_str()));
    // The header is handed over with its ownership, so the call decides whether it joins the list
    // or is dropped.
    EXPECT_EQ(UpdateSeenList(list, c.number, Header(c.id)), c.fresh) << c.before << " " << c.number << c.id;
    EXPECT_EQ(Ids(list), c.after) << c.before << " " << c.number << c.id;
  }
}

}  // namespace
