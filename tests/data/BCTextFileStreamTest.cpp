/*
 * Checks the text form of the file stream, in which values are written as readable words and read
 * back by word, by line or by keyword. Writing tests compare the whole file, and reading tests put
 * raw text in place first. The stream reports a failed open, a bad number and an unfinished line
 * by throwing ZCException. Strings returned by ReadLine and ReadString belong to the caller, who
 * releases them with free.
 */
#include "data/BCTextFileStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempHome.h"

namespace {

class BCTextFileStreamTest : public ::testing::Test {
 protected:
  std::string Path() { return m_home.Path() + "/t.txt"; }
  std::string Contents() {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // test opens it.
  void Put(const std::string& text) { std::ofstream(Path(), std::ios::binary) << text; }
  void OpenForRead(BCTextFileStream& s) { s.Open(Path().c_str(), TAG_READ); }
  testsupport::TempHome m_home;
};

TEST_F(BCTextFileStreamTest, TextEncoding) {
  {
    // The inner block destroys the stream, and so finishes the file, before its contents are
    // compared.
    BCTextFileStream s;
    s.Open(Path().c_str(), TAG_WRIT);
    s.WriteString("abc");
    s.WriteInt(5);
    s.WriteByte(200);
    s.WriteShort(-3);
    s.WriteFloat(1.5f);
    s.WriteChar('z');
    s.WriteBytes("xy", 2);
    s.WriteStrings(2, "p", "q");
    s.WriteString(nullptr);
    s.WriteNewline();
  }
  // Each number is followed by a blank, while strings, characters and bytes run together. A null
  // string becomes "^ ", which keeps it apart from an empty one.
  EXPECT_EQ(Contents(), "abc5 200 -3 1.500000 zxypq^ \n");
}

TEST_F(BCTextFileStreamTest, NullTextReadsBackByLineButNotByWord) {
  {
    BCTextFileStream s;
    s.Open(Path().c_str(), TAG_WRIT);
    s.WriteString(nullptr);
    s.WriteNewline();
  }
  BCTextFileStream s;
  OpenForRead(s);
  // A line holding only the mark, once its trailing blank is cut, is a null string. Read as a
  // word, the same mark is plain text.
  EXPECT_EQ(s.ReadLine(), nullptr);
  s.Seek(0);
  char* word = s.ReadString();
  EXPECT_STREQ(word, "^");
  std::free(word);
}

// Leading spaces go but a leading tab stays, and trailing blanks and the carriage return are cut.
// An empty line gives an empty string, not null.
TEST_F(BCTextFileStreamTest, ReadLineCases) {
  struct Case { const char* file; const char* line; };
  const Case cases[] = {
      {"   two words   \n", "two words"},
      {"\n", ""},
      {"^\n", nullptr},
      {"  \tx\r\n", "\tx"},
  };
  for (const Case& c : cases) {
    Put(c.file);
    BCTextFileStream s;
    OpenForRead(s);
    char* line = s.ReadLine();
    if (c.line) {
      ASSERT_NE(line, nullptr) << c.file;
      EXPECT_STREQ(line, c.line);
    } else {
      EXPECT_EQ(line, nullptr);
    }
    std::free(line);
  }
}

TEST_F(BCTextFileStreamTest, LastLineWithoutEndThrows) {
  Put("tail");
  BCTextFileStream s;
  OpenForRead(s);
  EXPECT_THROW(s.ReadLine(), ZCException);
}

// 254 characters are kept and the other 46 are dropped, so the next read starts on the next line.
TEST_F(BCTextFileStreamTest, LongLineIsCut) {
  Put(std::string(300, 'a') + "\nnext\n");
  BCTextFileStream s;
  OpenForRead(s);
  char* line = s.ReadLine();
  EXPECT_EQ(std::string(line).size(), 254u);
  std::free(line);
  line = s.ReadLine();
  EXPECT_STREQ(line, "next");
  std::free(line);
}

TEST_F(BCTextFileStreamTest, ReadKeyword) {
  Put("alpha beta gamma delta");
  BCTextFileStream s;
  OpenForRead(s);
  // Words are skipped until one matches, and the result is its place in the list, counted from 0.
  // The stream then stands just behind it, at "delta".
  EXPECT_EQ(s.ReadKeyword(2, "zeta", "gamma"), 1);
  char word[16];
  EXPECT_STREQ(s.ReadStringInto(word, sizeof word), "delta");
  s.Seek(0);
  EXPECT_EQ(s.ReadKeyword(2, "zeta", "omega"), -1);
}

TEST_F(BCTextFileStreamTest, NumbersAndWords) {
  Put("  12 -7 255 2.5 word\n");
  BCTextFileStream s;
  OpenForRead(s);
  EXPECT_EQ(s.ReadInt(), 12);
  EXPECT_EQ(s.ReadShort(), -7);
  EXPECT_EQ(s.ReadByte(), 255);
  EXPECT_EQ(s.ReadFloat(), 2.5f);
  // The failed read does not use up the word, so ReadString still gets it.
  EXPECT_THROW(s.ReadInt(), ZCException);  // "word" is no number
  char* w = s.ReadString();
  EXPECT_STREQ(w, "word");
  std::free(w);
  EXPECT_THROW(s.ReadString(), ZCException);
  char buffer[4];
  // At the end of the file a byte read returns 0 where a word read throws.
  EXPECT_EQ(s.ReadBytes(buffer, 4), 0);
}

TEST_F(BCTextFileStreamTest, LongWordIsCutToBuffer) {
  Put("abcdefgh next");
  BCTextFileStream s;
  OpenForRead(s);
  char buffer[4];
  // Three characters and the terminator fit; the rest of the word is thrown away, not left for the
  // next read.
  EXPECT_STREQ(s.ReadStringInto(buffer, sizeof buffer), "abc");
  EXPECT_STREQ(s.ReadStringInto(buffer, sizeof buffer), "nex");
}

TEST_F(BCTextFileStreamTest, LongWordIsCutBetweenCharacters) {
  Put("a\xC3\xA9\xC3\xA9 next");  // a, then two two-byte characters
  BCTextFileStream s;
  OpenForRead(s);
  // Four bytes of text would fit, but the fourth is only half of the last character, so the cut
  // falls back to three.
  char buffer[5];
  EXPECT_STREQ(s.ReadStringInto(buffer, sizeof buffer), "a\xC3\xA9");
  EXPECT_STREQ(s.ReadStringInto(buffer, sizeof buffer), "next");
}

TEST_F(BCTextFileStreamTest, GetLineKeepsLineEnd) {
  Put("one\ntwo");
  BCTextFileStream s;
  OpenForRead(s);
  char buffer[16];
  ASSERT_EQ(s.GetLine(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "one\n");
  // Unlike ReadLine, GetLine accepts a last line without a line end.
  ASSERT_EQ(s.GetLine(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "two");
  EXPECT_EQ(s.GetLine(buffer, sizeof buffer), 0);
}

TEST_F(BCTextFileStreamTest, ModesReplaceAndAppend) {
  Put("old ");
  {
    BCTextFileStream s;
    s.Open(Path().c_str(), TAG_UPDT);  // appends
    s.WriteInt(1);
  }
  EXPECT_EQ(Contents(), "old 1 ");
  {
    BCTextFileStream s;
    s.Open(Path().c_str(), TAG_WRIT);
    s.WriteInt(2);
  }
  EXPECT_EQ(Contents(), "2 ");
  BCTextFileStream s;
  std::string missing = m_home.Path() + "/none.txt";
  EXPECT_THROW(s.Open(missing.c_str(), TAG_READ), ZCException);
}

}  // namespace
