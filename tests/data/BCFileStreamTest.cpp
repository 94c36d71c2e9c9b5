/*
 * Checks the file-backed stream: the exact bytes it stores, its open modes and its behaviour at
 * the end of the data. Tests write through the stream and inspect the file with the standard
 * library, or prepare a file that way and read it through the stream, so an error made equally in
 * reading and writing can't hide. Open takes a mode tag, and the stream must be closed or
 * destroyed before its file is inspected from outside.
 */
#include "data/BCFileStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/BCMemoryStream.h"
#include "support/TempHome.h"

namespace {

using Bytes = std::vector<unsigned char>;

class BCFileStreamTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) { return m_home.Path() + "/" + name; }
  Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  testsupport::TempHome m_home;
};

TEST_F(BCFileStreamTest, WritesTheByteEncoding) {
  std::string path = PathOf("a.bin");
  {
    // The inner scope destroys the stream, which finishes the file before its bytes are compared
    // below.
    BCFileStream f;
    f.Open(path.c_str(), TAG_WRIT);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_STREQ(f.GetName(), path.c_str());
    f.WriteShort(160);
    f.WriteInt(-2);
    f.WriteString(nullptr);
    f.WriteString("");
    f.WriteString("abc");
    f.WriteByte(7);
    f.WriteFloat(1.0f);
  }
  // Numbers are little-endian: 160 gives 160, 0. A text is stored as a two-byte length that counts
  // the terminator, then the text: "abc" gives 4, 0, a, b, c, 0. Null is length 0 and the empty
  // text is length 1, so the two stay distinct. In all 2 + 4 + 2 + 3 + 6 + 1 + 4 = 22 bytes.
  EXPECT_EQ(FileBytes(path), (Bytes{160, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0, 0, 4, 0, 'a', 'b', 'c', 0, 7, 0, 0, 0x80, 0x3F}));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // A new file is readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  BCFileStream f;
  f.Open(path.c_str(), TAG_READ);
  EXPECT_EQ(f.GetSize(), 22);
  EXPECT_EQ(f.ReadShort(), 160);
  EXPECT_EQ(f.ReadInt(), -2);
  EXPECT_EQ(f.ReadString(), nullptr);
  char buffer[8];
  EXPECT_STREQ(f.ReadStringInto(buffer, sizeof buffer), "");
  char* abc = f.ReadString();
  EXPECT_STREQ(abc, "abc");
  // ReadString returns storage from malloc that belongs to the caller.
  std::free(abc);
  EXPECT_EQ(f.ReadByte(), 7);
  EXPECT_EQ(f.ReadFloat(), 1.0f);
  // Reading past the end throws, and the end-of-file state remains visible afterwards.
  EXPECT_THROW(f.ReadByte(), ZCException);
  EXPECT_TRUE(f.IsEof());
}

TEST_F(BCFileStreamTest, OpenFailuresThrow) {
  BCFileStream f;
  std::string missing = PathOf("missing.bin");
  EXPECT_THROW(f.Open(missing.c_str(), TAG_UPDT), ZCException);
  // This also shows that the update mode above did not create the file, since opening it for
  // reading would then succeed.
  EXPECT_THROW(f.Open(missing.c_str(), TAG_READ), ZCException);
  // A tag that names no mode is refused like a missing file.
  EXPECT_THROW(f.Open(missing.c_str(), MakeTag("ABCD")), ZCException);
  EXPECT_FALSE(f.IsOpen());
  std::string inMissingDir = PathOf("no/such.bin");
  EXPECT_THROW(f.Open(inMissingDir.c_str(), TAG_WRIT), ZCException);
}

TEST_F(BCFileStreamTest, WindowsSeparatorsMapToHostPaths) {
  std::string dir = PathOf("db");
  // The folder must exist beforehand, because opening for writing doesn't create folders, as the
  // test above shows.
  mkdir(dir.c_str(), 0700);
  std::string winPath = m_home.Path() + "\\db\\x.bin";
  BCFileStream f;
  f.Open(winPath.c_str(), TAG_WRIT);
  f.WriteInt(1);
  f.Close();
  EXPECT_EQ(FileBytes(dir + "/x.bin").size(), 4u);
}

TEST_F(BCFileStreamTest, ModesAppendAndUpdate) {
  std::string path = PathOf("m.bin");
  WriteFile(path, {1, 2, 3, 4});
  {
    BCFileStream f;
    // Appending starts behind the existing four bytes, so the file becomes 1, 2, 3, 4, 5.
    f.Open(path.c_str(), TAG_APPN);
    f.WriteByte(5);
  }
  {
    BCFileStream f;
    // Updating keeps the old contents: after Seek(1) one byte is replaced and the position moves
    // on to 2.
    f.Open(path.c_str(), TAG_UPDT);
    EXPECT_EQ(f.Seek(1), 1);
    f.WriteByte(9);
    EXPECT_EQ(f.Tell(), 2);
  }
  EXPECT_EQ(FileBytes(path), (Bytes{1, 9, 3, 4, 5}));
}

TEST_F(BCFileStreamTest, BadTextLengthsThrow) {
  // In turn: a length of -1, a length of 9 with a single byte behind it, and half of a length
  // field.
  const Bytes cases[] = {{0xFF, 0xFF}, {9, 0, 'a'}, {1}};
  for (const Bytes& bytes : cases) {
    std::string path = PathOf("t.bin");
    WriteFile(path, bytes);
    BCFileStream f;
    f.Open(path.c_str(), TAG_READ);
    EXPECT_THROW(free(f.ReadString()), ZCException);
    // The failed read has moved the position, so the second reader has to start again at the
    // length.
    f.Seek(0);
    char buffer[4];
    EXPECT_THROW(f.ReadStringInto(buffer, sizeof buffer), ZCException);
  }
}

// The same maximum as the memory stream: -1 means 32767, 0 means 512.
TEST_F(BCFileStreamTest, ReadStringHonoursItsMaximum) {
  struct Case { int maximum; bool ok; };
  // The limit applies to the stored length with its terminator, and is inclusive: 600 passes at
  // 600 and fails at 599.
  const Case cases[] = {{0, false}, {-1, true}, {600, true}, {599, false}};
  const std::string text(599, 'x');  // stored length 600
  const std::string path = PathOf("long.bin");
  {
    BCFileStream out;
    out.Open(path.c_str(), TAG_WRIT);
    out.WriteString(text.c_str());
    out.Close();
  }
  for (const Case& c : cases) {
    BCFileStream f;
    f.Open(path.c_str(), TAG_READ);
    if (c.ok) {
      char* read = f.ReadString(c.maximum);
      EXPECT_EQ(std::string(read ? read : ""), text) << c.maximum;
      std::free(read);
    } else {
      EXPECT_THROW(std::free(f.ReadString(c.maximum)), ZCException) << c.maximum;
    }
  }
}

TEST_F(BCFileStreamTest, ReadIntoMemoryStreamToleratesShortRead) {
  std::string path = PathOf("r.bin");
  WriteFile(path, {1, 2, 3});
  BCFileStream f;
  f.Open(path.c_str(), TAG_READ);
  BCMemoryStream m;
  m.WriteByte(0);
  // Ten bytes are asked for and three exist. They go behind the byte already in the memory stream,
  // so its position ends at 1 + 3 = 4 and the last byte read is at index 3.
  EXPECT_EQ(f.ReadIntoMemoryStream(m, 10), 3);
  EXPECT_EQ(m.Tell(), 4);
  EXPECT_EQ(m.GetBuffer()[3], 3);
}

TEST_F(BCFileStreamTest, TextOperationsDoNothing) {
  std::string path = PathOf("n.bin");
  BCFileStream f;
  f.Open(path.c_str(), TAG_WRIT);
  f.WriteStrings(1, "x");
  f.WriteNewline();
  // The text-style calls belong to the common stream interface. Here reading gives null or -1, and
  // writing leaves the file empty.
  EXPECT_EQ(f.ReadLine(), nullptr);
  EXPECT_EQ(f.ReadKeyword(1, "x"), -1);
  f.Close();
  EXPECT_TRUE(FileBytes(path).empty());
}

}  // namespace
