/*
 * Exercises the registry key class and its one-shot helpers against values planted or inspected
 * with the plain Windows registry calls, so that a writer and a reader sharing the same mistake
 * cannot hide it. Data goes in through one route and is checked through the other, including its
 * stored type and raw bytes. The tests pin down which types each read accepts, what a failed read
 * does to the caller's variable, and where the length limits lie. A key is opened for reading or
 * created for writing, so round trips close it and open it again.
 */
#include "data/BCRegKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/system/WinRegistry.h"
#include "support/TempHome.h"

namespace {

// The trailing backslash matters: kBase followed by kSub must spell kPath, because the fixture
// plants values through kPath while the joined calls put the path together from the two parts.
constexpr const char* kBase = "Software\\Kestrovan\\ZEL\\";
constexpr const char* kSub = "Test";
constexpr const char* kPath = "Software\\Kestrovan\\ZEL\\Test";

class BCRegKeyTest : public ::testing::Test {
 protected:
  // Goes past the class under test, so a test can store a type or a byte sequence that the class
  // itself would not write. A failed ASSERT here leaves only this helper, not the calling test.
  void SetRaw(const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
    ASSERT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size), 0);
    RegCloseKey(key);
  }
  void SetText(const char* name, const char* text, DWORD type = REG_SZ) {
    // The terminating zero is stored with the text, so "5" takes two bytes.
    SetRaw(name, type, text, static_cast<DWORD>(std::strlen(text) + 1));
  }
  // Returns the stored type, or 0xFFFF when the key or the value cannot be read. The data comes
  // back as raw bytes, with the terminator of a text still in it.
  DWORD TypeOf(const char* name, std::string* data = nullptr) {
    HKEY key;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kPath, 0, KEY_QUERY_VALUE, &key) != 0) return 0xFFFF;
    DWORD type = 0;
    char buffer[64] = {};
    DWORD size = sizeof buffer;
    LONG r = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (data) *data = std::string(buffer, size);
    return r == 0 ? type : 0xFFFF;
  }
  testsupport::TempHome m_home;
};

TEST_F(BCRegKeyTest, WritesTheEncodings) {
  BCRegKey key;
  ASSERT_TRUE(key.CreateJoined(HKEY_CURRENT_USER, kBase, kSub));
  // Any nonzero number counts as true: 5 is stored as "Yes".
  EXPECT_TRUE(key.WriteBool("Yes", 5));
  EXPECT_TRUE(key.WriteBool("No", 0));
  EXPECT_TRUE(key.WriteDword("N", 0x01020304));
  EXPECT_TRUE(key.WriteString("S", "text"));
  key.Close();
  std::string data;
  EXPECT_EQ(TypeOf("Yes", &data), REG_SZ);
  // The length is given because a string built from the literal alone would stop at the zero and
  // lose the stored terminator.
  EXPECT_EQ(data, std::string("Yes\0", 4));
  EXPECT_EQ(TypeOf("No", &data), REG_SZ);
  EXPECT_EQ(data, std::string("No\0", 3));
  EXPECT_EQ(TypeOf("N", &data), REG_DWORD);
  // The low byte comes first, so 0x01020304 is stored as 04 03 02 01.
  EXPECT_EQ(data, std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(TypeOf("S", &data), REG_SZ);
  EXPECT_EQ(data, std::string("text\0", 5));
}

// Only the exact words "Yes" and "No" are booleans. Other case, trailing blanks, "1" and the empty
// text all fail, while the type may be either of the two text types.
TEST_F(BCRegKeyTest, BooleanReads) {
  struct Case { const char* text; DWORD type; int ok; int value; };
  const Case cases[] = {
      {"Yes", REG_SZ, 1, 1},      {"No", REG_SZ, 1, 0},       {"Yes", REG_EXPAND_SZ, 1, 1},
      {"yes", REG_SZ, 0, 0},      {"YES", REG_SZ, 0, 0},      {"1", REG_SZ, 0, 0},
      {"Yes      ", REG_SZ, 0, 0}, {"Yes       ", REG_SZ, 0, 0}, {"", REG_SZ, 0, 0},
  };
  for (const Case& c : cases) {
    SetText("B", c.text, c.type);
    BCRegKey key;
    ASSERT_TRUE(key.OpenJoined(HKEY_CURRENT_USER, kBase, kSub));
    // 42 is neither answer, so it shows that a failed read leaves the caller's variable alone.
    // Callers can therefore set a default before reading.
    int value = 42;
    EXPECT_EQ(key.ReadBool("B", &value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.ok ? c.value : 42) << c.text;
  }
  // A number is refused as a boolean even when it is 1, because the type is wrong.
  DWORD one = 1;
  SetRaw("B", REG_DWORD, &one, 4);
  int value = 42;
  EXPECT_FALSE(RegReadBoolAt(HKEY_CURRENT_USER, kBase, kSub, "B", &value));
  EXPECT_EQ(value, 42);
}

TEST_F(BCRegKeyTest, NumberOnlyFromDword) {
  SetText("N", "5");
  DWORD value = 9;
  EXPECT_FALSE(RegReadDwordAt(HKEY_CURRENT_USER, kBase, kSub, "N", &value));
  EXPECT_EQ(value, 9u);
  // These are the same four bytes a DWORD of 5 would have; only the type differs, and that is
  // enough to refuse it.
  SetRaw("N", REG_BINARY, "\x05\0\0\0", 4);
  EXPECT_FALSE(RegReadDwordAt(HKEY_CURRENT_USER, kBase, kSub, "N", &value));
  // Writing replaces the type along with the data, so the value that was binary a moment ago can
  // now be read as a number.
  EXPECT_TRUE(RegWriteDwordAt(HKEY_CURRENT_USER, kBase, kSub, "N", 77));
  EXPECT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, kBase, kSub, "N", &value));
  EXPECT_EQ(value, 77u);
  EXPECT_FALSE(RegReadDwordAt(HKEY_CURRENT_USER, kBase, "Missing", "N", &value));
}

// The two readers differ by one byte at the limit. With a 500-byte buffer, 498 characters and
// their terminator take 499 bytes and both succeed. 499 characters fill the buffer exactly, which
// only the one-shot reader accepts. 500 characters need 501 bytes and both fail.
TEST_F(BCRegKeyTest, StringBufferLimits) {
  struct Case { int length; int keyOk; int oneShotOk; };
  const Case cases[] = {{498, 1, 1}, {499, 0, 1}, {500, 0, 0}};
  for (const Case& c : cases) {
    SetText("S", std::string(static_cast<std::size_t>(c.length), 'x').c_str());
    char buffer[500];
    // The filler shows below whether a refused read wrote to the buffer.
    std::memset(buffer, '#', sizeof buffer);
    BCRegKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kPath));
    EXPECT_EQ(key.ReadString("S", buffer, sizeof buffer), c.keyOk) << c.length;
    if (c.keyOk) {
      EXPECT_EQ(std::strlen(buffer), static_cast<std::size_t>(c.length));
    } else {
      EXPECT_EQ(buffer[0], '#');
    }
    EXPECT_EQ(RegReadStringAt(HKEY_CURRENT_USER, kBase, kSub, "S", buffer, sizeof buffer), c.oneShotOk) << c.length;
    if (c.oneShotOk) {
      EXPECT_EQ(std::strlen(buffer), static_cast<std::size_t>(c.length));
    }
  }
  DWORD n = 1;
  SetRaw("D", REG_DWORD, &n, 4);
  char buffer[16] = "keep";
  EXPECT_FALSE(RegReadStringAt(HKEY_CURRENT_USER, kBase, kSub, "D", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "keep");
  // The text comes back as stored: the variable between the percent signs is not expanded.
  SetText("E", "%PATH%", REG_EXPAND_SZ);
  EXPECT_TRUE(RegReadStringAt(HKEY_CURRENT_USER, kBase, kSub, "E", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "%PATH%");
}

// A rectangle is kept as four separate numbers whose names are the given name plus "-Left",
// "-Top", "-Right" and "-Bottom". Reading them one by one proves the names as well as the values.
TEST_F(BCRegKeyTest, RectangleRoundTripAndOrder) {
  EXPECT_TRUE(RegWriteRectAt(HKEY_CURRENT_USER, kBase, kSub, "Main", 1, 2, 3, 4));
  DWORD v = 0;
  const std::pair<const char*, DWORD> values[] = {{"Main-Left", 1}, {"Main-Top", 2}, {"Main-Right", 3}, {"Main-Bottom", 4}};
  for (auto& [name, expected] : values) {
    ASSERT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, kBase, kSub, name, &v)) << name;
    EXPECT_EQ(v, expected) << name;
  }
  RECT r{};
  EXPECT_TRUE(RegReadRectAt(HKEY_CURRENT_USER, kBase, kSub, "Main", &r));
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 4);
  BCRegKey key;
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kPath));
  // The left edge is negative to check that the sign survives being stored.
  EXPECT_TRUE(key.WriteRect("W", RECT{-5, 6, 7, 8}));
  key.Close();
  // The key has to be opened again, since one obtained through Create refuses reads.
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kPath));
  RECT w{};
  EXPECT_TRUE(key.ReadRect("W", &w));
  EXPECT_EQ(w.left, -5);
  EXPECT_EQ(w.bottom, 8);
}

// The edges are read as left, right, top, bottom, and the first missing one ends the read. Left
// and right have already been filled in by then, while bottom stays 0 although 40 is stored. After
// a failure the rectangle may thus be half written.
TEST_F(BCRegKeyTest, RectangleWithoutTopFailsAfterLeftAndRight) {
  RegWriteDwordAt(HKEY_CURRENT_USER, kBase, kSub, "R-Left", 10);
  RegWriteDwordAt(HKEY_CURRENT_USER, kBase, kSub, "R-Right", 20);
  RegWriteDwordAt(HKEY_CURRENT_USER, kBase, kSub, "R-Bottom", 40);
  RECT r{0, 0, 0, 0};
  EXPECT_FALSE(RegReadRectAt(HKEY_CURRENT_USER, kBase, kSub, "R", &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 20);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 0);
}

TEST_F(BCRegKeyTest, OverlongNamesAndPathsFail) {
  std::string longName(249, 'n');  // only with "-Bottom" above 255
  // The name and "-Left" make 254 characters and still fit, but with "-Bottom" they make 256. The
  // write reports failure, yet the edges written before it stay in the registry, as the next check
  // shows.
  EXPECT_FALSE(RegWriteRectAt(HKEY_CURRENT_USER, kBase, kSub, longName.c_str(), 1, 2, 3, 4));
  DWORD v;
  EXPECT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, kBase, kSub, (longName + "-Left").c_str(), &v));
  EXPECT_FALSE(RegReadDwordAt(HKEY_CURRENT_USER, kBase, kSub, (longName + "-Bottom").c_str(), &v));
  // Sized so that base and subkey together are 256 characters, which is too long for the joined
  // path.
  std::string longSub(256 - std::strlen(kBase), 's');
  EXPECT_FALSE(RegWriteDwordAt(HKEY_CURRENT_USER, kBase, longSub.c_str(), "N", 1));
}

// Open gives a key that can only be read here and Create one that can only be written, so code
// that needs both must open the key twice.
TEST_F(BCRegKeyTest, KeyOpenedOneWayCannotBeUsedTheOther) {
  RegWriteDwordAt(HKEY_CURRENT_USER, kBase, kSub, "N", 1);
  BCRegKey reader;
  ASSERT_TRUE(reader.Open(HKEY_CURRENT_USER, kPath));
  EXPECT_FALSE(reader.WriteDword("N", 2));
  BCRegKey writer;
  ASSERT_TRUE(writer.Create(HKEY_CURRENT_USER, kPath));
  DWORD v = 0;
  EXPECT_FALSE(writer.ReadDword("N", &v));
  BCRegKey missing;
  EXPECT_FALSE(missing.Open(HKEY_CURRENT_USER, "Software\\Nothing\\Here"));
}

TEST_F(BCRegKeyTest, BinaryBlocks) {
  // The zero in the middle would cut the block short if it were handled as text.
  const BYTE block[5] = {1, 2, 0, 4, 5};
  EXPECT_TRUE(RegWriteBinaryAt(HKEY_CURRENT_USER, kBase, kSub, "Stats", block, sizeof block));
  BYTE out[8] = {};
  // The size works both ways: it goes in as the room in the buffer, 8, and comes back as the bytes
  // stored, 5.
  DWORD size = sizeof out;
  EXPECT_TRUE(RegReadBinaryAt(HKEY_CURRENT_USER, kBase, kSub, "Stats", out, &size));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(std::memcmp(out, block, 5), 0);
  // Three bytes of room for a block of five makes the read fail instead of returning a part.
  size = 3;
  EXPECT_FALSE(RegReadBinaryAt(HKEY_CURRENT_USER, kBase, kSub, "Stats", out, &size));
  SetText("T", "abc");
  size = sizeof out;
  EXPECT_FALSE(RegReadBinaryAt(HKEY_CURRENT_USER, kBase, kSub, "T", out, &size));
}

TEST_F(BCRegKeyTest, DeleteKeyTree) {
  // The tree has a branch two levels below A and a sibling beside it, so the deletion must go down
  // through nested keys. "Kept" lies next to the tree and must survive.
  RegWriteDwordAt(HKEY_CURRENT_USER, kBase, "Tree\\A\\B\\C", "N", 1);
  RegWriteDwordAt(HKEY_CURRENT_USER, kBase, "Tree\\A\\D", "N", 1);
  RegWriteDwordAt(HKEY_CURRENT_USER, kBase, "Tree", "N", 1);
  RegWriteDwordAt(HKEY_CURRENT_USER, kBase, "Kept", "N", 1);
  EXPECT_EQ(RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\Tree"), 0);
  BCRegKey key;
  EXPECT_FALSE(key.OpenJoined(HKEY_CURRENT_USER, kBase, "Tree"));
  EXPECT_FALSE(key.OpenJoined(HKEY_CURRENT_USER, kBase, "Tree\\A\\B\\C"));
  EXPECT_TRUE(key.OpenJoined(HKEY_CURRENT_USER, kBase, "Kept"));
  EXPECT_EQ(RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\Tree"), ERROR_FILE_NOT_FOUND);
  // An empty or null path would mean the root key itself, so it is refused before anything is
  // deleted.
  EXPECT_EQ(RegDeleteKeyTree(HKEY_CURRENT_USER, ""), ERROR_BADKEY);
  EXPECT_EQ(RegDeleteKeyTree(HKEY_CURRENT_USER, nullptr), ERROR_BADKEY);
}

TEST_F(BCRegKeyTest, CloseIsHarmlessTwice) {
  BCRegKey key;
  // Closing a key that was never opened, or closing it again, reports success, so callers need not
  // track the state.
  EXPECT_EQ(key.Close(), 0);
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kPath));
  EXPECT_EQ(key.Close(), 0);
  EXPECT_EQ(key.Close(), 0);
  EXPECT_FALSE(key.IsOpen());
}

TEST_F(BCRegKeyTest, SingleKeyHelpers) {
  BCRegKey key;
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, kPath));
  EXPECT_TRUE(RegSetString(key.GetKey(), "S", "v"));
  // A null name stands for the key's default value, both here and in the read below.
  EXPECT_TRUE(RegSetString(key.GetKey(), nullptr, "default"));
  key.Close();
  char buffer[16];
  EXPECT_TRUE(RegReadKeyString(HKEY_CURRENT_USER, kPath, "S", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "v");
  EXPECT_TRUE(RegReadKeyString(HKEY_CURRENT_USER, kPath, nullptr, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "default");
  RegWriteDwordAt(HKEY_CURRENT_USER, kBase, kSub, "N", 3);
  DWORD n = 0;
  EXPECT_TRUE(RegReadKeyDword(HKEY_CURRENT_USER, kPath, "N", &n));
  EXPECT_EQ(n, 3u);
  EXPECT_FALSE(RegReadKeyDword(HKEY_CURRENT_USER, kPath, "S", &n));
}

}  // namespace
