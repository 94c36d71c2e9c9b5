// The readers of the texts the incoming panes show, over well-formed texts
// and over texts that end early, claim more than they hold or hold no
// separators at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messaging/BCPaneTexts.h"

namespace {

// Five fields, each ended by the byte 0xFE, come before the rest. With fewer separators the result
// is the empty text at the end. The literals are split because a hex escape takes in each hex
// digit that follows, such as the f of "first" or the 1.
TEST(PaneTexts, TheTextAfterTheBasicInfoStartsAtMostAtTheEnd) {
  struct Row {
    std::string text;
    std::string rest;
  };
  const Row rows[] = {
      {"nick\xFE" "first\xFE" "last\xFE" "mail\xFE" "1\xFE" "the rest", "the rest"},
      {"nick\xFE" "first\xFE" "last\xFE" "mail\xFE" "1\xFE", ""},
      {"nick\xFE" "first\xFE" "last\xFE" "mail\xFE" "1", ""},  // no separator after the digit
      {"nick\xFE" "first", ""},
      {"", ""},
      {"no separators at all", ""},
      {"\xFE\xFE\xFE\xFE" "0\xFE" "a\xFE" "b", "a\xFE" "b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const char* rest = TextAfterBasicInfo(row.text.c_str());
    EXPECT_EQ(std::string(rest), row.rest);
    // The result points into the text passed in and is no copy, so that text must outlive it. The
    // upper bound is the closing zero, which may be pointed at but not passed.
    EXPECT_GE(rest, row.text.c_str());
    EXPECT_LE(rest, row.text.c_str() + row.text.size());
  }
  // Null gives an empty text rather than null, so a caller can use the result without a check.
  EXPECT_STREQ(TextAfterBasicInfo(nullptr), "");
}

TEST(PaneTexts, AContactListStopsAtItsEndAndAtItsCount) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::pair<DWORD, std::string>> rows;
  };
  // The count comes first, then pairs of number and nick. A number that cannot be read costs its
  // own pair only: with "12a" and Ann dropped, 5678 and Bob still arrive. 99999999999 is above
  // 4294967295, the largest DWORD, and is dropped as well.
  const Row rows[] = {
      {"two pairs", "2\xFE" "1234\xFE" "Ann\xFE" "5678\xFE" "Bob\xFE", {{1234, "Ann"}, {5678, "Bob"}}},
      {"fewer pairs than the count", "5\xFE" "1234\xFE" "Ann", {{1234, "Ann"}}},
      {"a number without its nick", "2\xFE" "1234\xFE" "Ann\xFE" "5678", {{1234, "Ann"}, {5678, ""}}},
      {"more pairs than the count", "1\xFE" "1234\xFE" "Ann\xFE" "5678\xFE" "Bob", {{1234, "Ann"}}},
      {"a negative count", "-3\xFE" "1234\xFE" "Ann", {}},
      {"a count that is no number", "x\xFE" "1234\xFE" "Ann", {}},
      {"an empty text", "", {}},
      {"a number that is no number", "2\xFE" "12a\xFE" "Ann\xFE" "5678\xFE" "Bob", {{5678, "Bob"}}},
      {"a number too large", "1\xFE" "99999999999\xFE" "Ann", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<BCReceivedContact> got = ReadContactListText(row.text.c_str());
    // Has to stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(got.size(), row.rows.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].uin, row.rows[i].first);
      EXPECT_EQ(got[i].nick, row.rows[i].second);
    }
  }
  EXPECT_TRUE(ReadContactListText(nullptr).empty());
}

TEST(PaneTexts, AContactListIsCappedInRows) {
  // The count claims 100000 pairs and 2000 are really there, numbered 2000 to 3999. The text
  // therefore holds enough pairs for the limit, not the end of the text, to stop the reader.
  std::string text = "100000";
  for (int i = 0; i < 2000; ++i) text += "\xFE" + std::to_string(2000 + i) + "\xFE" "nick";
  EXPECT_EQ(ReadContactListText(text.c_str()).size(), kMaxReceivedContacts);
  // The second argument lowers the limit for one call.
  EXPECT_EQ(ReadContactListText(text.c_str(), 3).size(), 3u);
}

TEST(PaneTexts, AUrlTextSplitsAtItsFirstSeparator) {
  struct Row {
    std::string text, description, url;
  };
  // Later separators stay in the address, as "one" and "two\xFEthree" show. In the last row the
  // description is cut from 600 to 511 characters, yet the address is still "u": the cut does not
  // move the place where the text is split.
  const Row rows[] = {
      {"a page\xFEhttp://example.org/", "a page", "http://example.org/"},
      {"no separator", "no separator", ""},
      {"\xFEhttp://x/", "", "http://x/"},
      {"one\xFEtwo\xFEthree", "one", "two\xFEthree"},
      {std::string(600, 'd') + "\xFEu", std::string(511, 'd'), "u"},
  };
  for (const Row& row : rows) {
    const BCUrlText got = ReadUrlText(row.text.c_str());
    EXPECT_EQ(got.description, row.description);
    EXPECT_EQ(got.url, row.url);
  }
}

TEST(PaneTexts, ABroadcastSkipsEmptyFieldsAndLeavesMissingOnesEmpty) {
  struct Row {
    std::string text;
    // Filled in the order text, address, caption.
    BCBroadcastText want;
  };
  const Row rows[] = {
      {"skip\xFEnotice\xFEhttp://a/\xFEOpen", {"notice", "http://a/", "Open"}},
      {"\xFEskip\xFE\xFEnotice\xFE\xFEhttp://a/\xFEOpen\xFE", {"notice", "http://a/", "Open"}},
      {"skip\xFEnotice", {"notice", "", ""}},
      {"", {"", "", ""}},
  };
  for (const Row& row : rows) {
    const BCBroadcastText got = ReadBroadcastText(row.text.c_str());
    EXPECT_EQ(got.text, row.want.text);
    EXPECT_EQ(got.url, row.want.url);
    EXPECT_EQ(got.caption, row.want.caption);
  }
}

TEST(PaneTexts, TheAddressOfAFromTextIsBetweenItsAngleBrackets) {
  struct Row {
    std::string from, address;
  };
  // Without a '<' the whole text counts as the address. Both ways are cut at 99 characters: 150
  // letters give 99 whether they stand alone or inside brackets.
  const Row rows[] = {
      {"Ann Smith <ann@example.org>", "ann@example.org"},
      {"ann@example.org", "ann@example.org"},
      {"Ann <ann@example.org", "ann@example.org"},  // no '>': the rest of the text
      {"<>", ""},
      {std::string(150, 'a'), std::string(99, 'a')},
      {"x <" + std::string(150, 'b') + ">", std::string(99, 'b')},
  };
  for (const Row& row : rows) EXPECT_EQ(AddressFromHeader(row.from.c_str()), row.address);
  // A missing text gives an empty address, as "<>" does.
  EXPECT_EQ(AddressFromHeader(nullptr), "");
}

// Leading blanks are dropped before the description is judged, so one made of blanks alone falls
// back to the address. The characters Windows forbids in file names become underscores; dots and
// '=' stay.
TEST(PaneTexts, ABookmarkNameIsTheDescriptionOrTheUrlMadeSafe) {
  EXPECT_EQ(ProposedBookmarkName("  My page", "http://x/"), "My page");
  EXPECT_EQ(ProposedBookmarkName("", "http://a.b/c?d=e|f"), "http___a.b_c_d=e_f");
  EXPECT_EQ(ProposedBookmarkName("   ", "ftp://h/p"), "ftp___h_p");
  // Each character is replaced by itself and runs are not merged: carriage return, line feed and
  // tab give three underscores before the k.
  EXPECT_EQ(ProposedBookmarkName("a\\b/c:d*e?f\"g<h>i|j\r\n\tk", ""), "a_b_c_d_e_f_g_h_i_j___k");
}

}  // namespace
