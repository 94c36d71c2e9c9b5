/*
 * Checks the in-memory stream, the versioned record base that writes through it, and the tag
 * values that select a mode. Streams are filled either by typed writes or by placing raw bytes in
 * the buffer, then read back or compared byte for byte. Reads, writes and seeks share a single
 * position, so a stream that has been written must be rewound before reading. GetSize reports the
 * capacity of the buffer, which can be larger than the part written so far.
 */
#include "data/BCMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/BCSerializable.h"

namespace {

using Bytes = std::vector<BYTE>;

// Takes the bytes up to the current position, not up to the capacity, so it is meaningful right
// after writing and not after a Seek.
Bytes Written(BCMemoryStream& s) { return Bytes(s.GetBuffer(), s.GetBuffer() + s.Tell()); }

// Puts the bytes straight into the buffer without moving the position, so reading starts at the
// first byte. This allows malformed data that the typed writes would not produce.
void Fill(BCMemoryStream& s, const Bytes& bytes) {
  s.Reserve(static_cast<std::int32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(s.GetBuffer(), bytes.data(), bytes.size());
}

// One row of the table: a label for failures, the writes made on a fresh stream, and the bytes
// expected from them.
struct WriteCase {
  const char* name;
  std::function<void(BCMemoryStream&)> write;
  Bytes bytes;
};

TEST(BCMemoryStream, TypedWritesGiveExactBytes) {
  const WriteCase cases[] = {
      {"byte", [](BCMemoryStream& s) { s.WriteByte(0xAB); }, {0xAB}},
      {"char", [](BCMemoryStream& s) { s.WriteChar('x'); }, {'x'}},
      {"short", [](BCMemoryStream& s) { s.WriteShort(-2); }, {0xFE, 0xFF}},
      {"int", [](BCMemoryStream& s) { s.WriteInt(0x01020304); }, {4, 3, 2, 1}},
      {"long", [](BCMemoryStream& s) { s.WriteLong(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"float", [](BCMemoryStream& s) { s.WriteFloat(1.0f); }, {0, 0, 0x80, 0x3F}},
      {"null text", [](BCMemoryStream& s) { s.WriteString(nullptr); }, {0, 0}},
      {"empty text", [](BCMemoryStream& s) { s.WriteString(""); }, {1, 0, 0}},
      {"abc", [](BCMemoryStream& s) { s.WriteString("abc"); }, {4, 0, 'a', 'b', 'c', 0}},
      {"c text", [](BCMemoryStream& s) { s.WriteCString("hi"); }, {'h', 'i', 0}},
      {"null c text", [](BCMemoryStream& s) { s.WriteCString(nullptr); }, {0}},
      {"raw", [](BCMemoryStream& s) { s.WriteBytes("\x01\x02", 2); }, {1, 2}},
      {"text writes nothing",
       [](BCMemoryStream& s) {
         s.WriteStrings(2, "a", "b");
         s.WriteNewline();
       },
       {}},
      {"version first",
       [](BCMemoryStream& s) {
         // The record base stores nothing but its version, as a two-byte number: 160 gives 160, 0.
         BCSerializable r;
         r.Serialize(&s, TAG_WRIT);
       },
       {160, 0}},
  };
  for (const WriteCase& c : cases) {
    BCMemoryStream s;
    c.write(s);
    EXPECT_EQ(Written(s), c.bytes) << c.name;
  }
}

TEST(BCMemoryStream, ReadsBackWhatWasWritten) {
  BCMemoryStream s;
  s.WriteByte(200);
  s.WriteShort(-300);
  s.WriteInt(-70000);
  s.WriteFloat(2.5f);
  s.WriteString("hello");
  s.WriteString(nullptr);
  s.WriteString("");
  s.WriteCString("c");
  s.WriteCString("");
  ASSERT_EQ(s.Seek(0), 1);
  EXPECT_EQ(s.ReadByte(), 200);
  EXPECT_EQ(s.ReadShort(), -300);
  EXPECT_EQ(s.ReadInt(), -70000);
  EXPECT_EQ(s.ReadFloat(), 2.5f);
  char* hello = s.ReadString();
  EXPECT_STREQ(hello, "hello");
  std::free(hello);
  // With a stored length, null (0) and the empty text (1) come back as different values.
  EXPECT_EQ(s.ReadString(), nullptr);
  char* empty = s.ReadString();
  EXPECT_STREQ(empty, "");
  std::free(empty);
  char* c = s.ReadCString();
  EXPECT_STREQ(c, "c");
  std::free(c);
  // A text ended by a NUL has no length field, so null and the empty text look the same and both
  // read back as null.
  EXPECT_EQ(s.ReadCString(), nullptr);
  // The reads consumed exactly what the writes produced.
  EXPECT_EQ(s.Tell(), s.GetSize());
}

TEST(BCMemoryStream, GrowsByExactlyTheWriteSize) {
  BCMemoryStream s;
  s.WriteInt(1);
  EXPECT_EQ(s.GetSize(), 4);
  s.WriteString("abc");  // one growth for length and text
  // 4 bytes for the number, 2 for the length and 4 for "abc" with its terminator make 10.
  EXPECT_EQ(s.GetSize(), 10);
  s.Seek(4);
  // Overwrites the length field with the same value. It ends at 6, within the 10 bytes held.
  s.WriteShort(4);  // ends inside the capacity: no growth
  EXPECT_EQ(s.GetSize(), 10);
}

TEST(BCMemoryStream, ReadStringMaximum) {
  struct Case { int maximum; bool ok; };
  const Case cases[] = {{0, false}, {-1, true}, {600, true}, {599, false}};
  for (const Case& c : cases) {
    BCMemoryStream s;
    // 599 letters and the terminator give a stored length of 600.
    std::string text(599, 'x');
    s.WriteString(text.c_str());
    s.Seek(0);
    if (c.ok) {
      char* read = s.ReadString(c.maximum);
      EXPECT_EQ(std::string(read), text);
      std::free(read);
    } else {
      EXPECT_THROW(s.ReadString(c.maximum), ZCException) << c.maximum;
    }
  }
}

TEST(BCMemoryStream, ReadStringIntoTooSmallConsumesOnlyTheLength) {
  BCMemoryStream s;
  s.WriteString("abcdef");
  s.Seek(0);
  char buffer[4];
  EXPECT_THROW(s.ReadStringInto(buffer, sizeof buffer), ZCException);
  // The stored length 7 exceeds the buffer of 4. The position stays behind the two length bytes,
  // at the start of the text.
  EXPECT_EQ(s.Tell(), 2);
}

TEST(BCMemoryStream, MalformedTextsThrow) {
  const Bytes cases[] = {
      {0xFF, 0xFF, 'a'},      // negative length
      {5, 0, 'a', 'b', 0},    // runs past the data
      {1},                    // half a length field
  };
  for (const Bytes& bytes : cases) {
    BCMemoryStream s;
    Fill(s, bytes);
    char buffer[64];
    EXPECT_THROW(s.ReadString(), ZCException);
    s.Seek(0);
    EXPECT_THROW(s.ReadStringInto(buffer, sizeof buffer), ZCException);
  }
}

TEST(BCMemoryStream, UnterminatedStoredTextIsTerminated) {
  BCMemoryStream s;
  // The stored length covers three bytes, but the last isn't a terminator. Reading replaces it
  // with one, so "abc" becomes "ab".
  Fill(s, {3, 0, 'a', 'b', 'c'});
  char* text = s.ReadString();
  EXPECT_STREQ(text, "ab");
  std::free(text);
}

TEST(BCMemoryStream, FixedReadPastCapacityThrowsAndKeepsPosition) {
  BCMemoryStream s;
  Fill(s, Bytes(6, 0));
  s.Seek(4);
  // Four bytes from position 4 would end at 8, beyond the capacity of 6. The check comes before
  // the position moves, so the two bytes left can still be read as a short.
  EXPECT_THROW(s.ReadInt(), ZCException);
  EXPECT_EQ(s.Tell(), 4);
  BYTE out[3];
  EXPECT_THROW(s.ReadBytes(out, 3), ZCException);
  EXPECT_EQ(s.ReadShort(), 0);
}

TEST(BCMemoryStream, SeekAndSkipAreBoundedByCapacity) {
  BCMemoryStream s;
  Fill(s, Bytes(8, 0));
  // The position just behind the last byte is allowed. Anything further is refused with 0 and
  // leaves the position alone.
  EXPECT_EQ(s.Seek(8), 1);
  EXPECT_EQ(s.Seek(9), 0);
  EXPECT_EQ(s.Tell(), 8);
  EXPECT_EQ(s.Seek(-1), 0);
  s.Seek(3);
  EXPECT_EQ(s.Skip(5), 1);
  EXPECT_EQ(s.Skip(1), 0);
  EXPECT_EQ(s.Tell(), 8);
}

TEST(BCMemoryStream, CStringWithoutNulThrows) {
  BCMemoryStream s;
  // The search for the terminator has to stop at the capacity instead of running on beyond the
  // buffer.
  Fill(s, {'a', 'b'});
  EXPECT_THROW(s.ReadCString(), ZCException);
  char buffer[8];
  EXPECT_THROW(s.ReadCStringInto(buffer, sizeof buffer), ZCException);
}

TEST(BCMemoryStream, CStringIntoRefusesTextLongerThanBuffer) {
  BCMemoryStream s;
  s.WriteCString("abcdef");
  s.Seek(0);
  char buffer[4];
  EXPECT_THROW(s.ReadCStringInto(buffer, sizeof buffer), ZCException);
  char big[8];
  // No Seek is needed here: the refused read left the position at the start of the text.
  EXPECT_STREQ(s.ReadCStringInto(big, sizeof big), "abcdef");
}

TEST(BCMemoryStream, DiscardFront) {
  struct Case { int n; Bytes left; int position; };
  // Removing 2 of 4 bytes moves the rest to the front and the position to 2. Asking for more than
  // was written, 5 of 4, changes nothing. The capacity stays at 4 in every case.
  const Case cases[] = {{2, {3, 4}, 2}, {4, {}, 0}, {5, {1, 2, 3, 4}, 4}, {0, {1, 2, 3, 4}, 4}};
  for (const Case& c : cases) {
    BCMemoryStream s;
    s.WriteBytes("\x01\x02\x03\x04", 4);
    s.DiscardFront(c.n);
    EXPECT_EQ(s.Tell(), c.position) << c.n;
    EXPECT_EQ(Written(s), c.left) << c.n;
    EXPECT_EQ(s.GetSize(), 4);
  }
}

TEST(BCMemoryStream, InsertByteAtFront) {
  BCMemoryStream s;
  s.WriteBytes("\x01\x02", 2);
  s.InsertByteAtFront(9);
  // The position moves along with the shifted bytes, so later writes still go to the end.
  EXPECT_EQ(Written(s), (Bytes{9, 1, 2}));
}

TEST(BCMemoryStream, CopyBufferAndClose) {
  BCMemoryStream s;
  s.WriteInt(7);
  BYTE* copy = s.CopyBuffer();
  EXPECT_EQ(copy[0], 7);
  // The copy is separate storage that the caller frees.
  std::free(copy);
  s.Close();
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.Tell(), 0);
  // Close drops the data, but a memory stream still counts as open and can be used again.
  EXPECT_EQ(s.IsOpen(), 1);
}

// A record without fields of its own, so its copy constructor shows just what the base does.
struct Versioned : BCSerializable {};

TEST(BCSerializable, WritesCurrentVersionNotTheStoredOne) {
  BCMemoryStream s;
  s.WriteShort(120);
  s.Seek(0);
  Versioned r;
  r.Serialize(&s, TAG_READ);
  // The version read from a stream is kept, so that a record can tell which older form it is
  // reading.
  EXPECT_EQ(r.GetVersion(), 120);
  BCMemoryStream out;
  r.Serialize(&out, TAG_WRIT);
  // Writing always uses the current form, so it must carry the current version 160 and not the 120
  // read before.
  EXPECT_EQ(Written(out), (Bytes{160, 0}));
  Versioned copy(r);
  // A copy starts at the current version as well.
  EXPECT_EQ(copy.GetVersion(), 160);
}

TEST(BCSerializable, ReadAtEndThrows) {
  BCMemoryStream s;
  Versioned r;
  EXPECT_THROW(r.Serialize(&s, TAG_READ), ZCException);
}

TEST(StreamTags, SpellTheirLetters) {
  // The first letter is in the highest byte: R is 0x52, E 0x45, A 0x41 and D 0x44.
  EXPECT_EQ(TAG_READ, 0x52454144u);
  EXPECT_EQ(TAG_WRIT, 0x57524954u);
  EXPECT_EQ(TAG_APPN, 0x4150504Eu);
  EXPECT_EQ(TAG_UPDT, 0x55504454u);
}

}  // namespace
