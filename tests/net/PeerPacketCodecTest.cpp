// The version 4 peer body codec against bodies written out byte for byte.
// Each was derived from the steps of the format with the two random draws
// (position p, table index r) fixed, independently of this code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/BCPeerPacketCodec.h"

namespace {

std::vector<BYTE> Hex(const std::string& hex) {
  std::vector<BYTE> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

struct Vector {
  const char* name;
  int p;
  int r;
  const char* clear;
  const char* encoded;
};

// 14 bytes: header only; 32: clear but for the check field; 33: the command
// is masked too; 40: an index byte of PL or more (0xF0, PL = 224).
const Vector kVectors[] = {
    {"Header14", 12, 7,
      "87d61200040000000000da070000",
      "87d612000400ab15ffd6da070000"},
    {"Clear32", 20, 100,
      "87d61200040000000000ee0700000102030405060708090a0b0c0d0e0f101112",
      "87d612000400b776f8faee0700000102030405060708090a0b0c0d0e0f101112"},
    {"Masked33", 32, 223,
      "87d61200040000000000ee0700000102030405060708090a0b0c0d0e0f101112"
      "13",
      "87d612000400afcdecce950300000102030405060708090a0b0c0d0e0f101112"
      "13"},
    {"IndexAtLimit40", 15, 240,
      "b1cb7400040000000000da0703004142434445464748494a4b4c4d4e4f505152"
      "535455565758595a",
      "b1cb740004004d84bed53d0903004142434445464748494a4b4c4d4e4f505152"
      "535455565758595a"},
};

// 1030 bytes (past 265, and the masked words pass offset 256): the data are
// (i * 7 + 3) & 0xFF; only the first 260 bytes change.
constexpr int kLongLength = 1030;
constexpr int kLongP = 255;
constexpr int kLongR = 50;
const char* kLongHead =
      "87d612000400e1206511d7967e6b3a9b147426b7895f02d3813b6ecfba074aeb"
      "a4e4b60710cf92230aabfe5fe5b0da7bec94c697417f22b3ae5b0eaf7b206acb"
      "bf0356e730efb203bacc9e3f03d7fa5bc5b4e677669fc293d07b2e8f5f470aab"
      "ab2376c7c70f52e362ecbe1f7ef79a3b5ed38657fcb8e273f69cce6ff3672a8b"
      "364416a7f02f72c3000b5eff4c10ba1bb9f4a637d1df8253a6bbee4f8c87ca6b"
      "97633687334812a3dd2b7edf5d305afb0513461775ffa2334adb8e2f54a7ea4b"
      "a984d6675a6f3283d34b1ebfc5577adb223366f70c1f4213d2fbae0f99c08a2b"
      "b8a3f647708fd263006b3e9f1f701abbff5306d7fa3f62f3711c4eef72e7aa0b"
      "4cc39627";

std::vector<BYTE> LongClear() {
  std::vector<BYTE> b = Hex("87d61200040000000000ee070000");
  for (int i = 0; b.size() < static_cast<size_t>(kLongLength); ++i) b.push_back(static_cast<BYTE>((i * 7 + 3) & 0xFF));
  return b;
}

class PeerCodecVectors : public testing::TestWithParam<Vector> {};

TEST_P(PeerCodecVectors, EncodeGivesTheBytes) {
  std::vector<BYTE> body = Hex(GetParam().clear);
  ASSERT_TRUE(EncodePeerBody(body.data(), static_cast<int>(body.size()), GetParam().p, GetParam().r));
  EXPECT_EQ(body, Hex(GetParam().encoded));
}

TEST_P(PeerCodecVectors, DecodeGivesTheBodyBack) {
  std::vector<BYTE> body = Hex(GetParam().encoded);
  std::vector<BYTE> clear = Hex(GetParam().clear);
  ASSERT_TRUE(DecodePeerBody(body.data(), static_cast<int>(body.size())));
  // The check field stays as received; everything else is the clear body.
  for (size_t i = 0; i < clear.size(); ++i) {
    if (i >= 6 && i < 10) continue;
    EXPECT_EQ(body[i], clear[i]) << "at " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, PeerCodecVectors, testing::ValuesIn(kVectors),
                         [](const testing::TestParamInfo<Vector>& info) { return std::string(info.param.name); });

TEST(PeerCodec, LongBodyBothWays) {
  std::vector<BYTE> body = LongClear();
  ASSERT_TRUE(EncodePeerBody(body.data(), kLongLength, kLongP, kLongR));
  std::vector<BYTE> head = Hex(kLongHead);
  ASSERT_EQ(head.size(), 260u);
  EXPECT_EQ(std::vector<BYTE>(body.begin(), body.begin() + 260), head);
  std::vector<BYTE> clear = LongClear();
  EXPECT_EQ(std::vector<BYTE>(body.begin() + 260, body.end()), std::vector<BYTE>(clear.begin() + 260, clear.end()));
  ASSERT_TRUE(DecodePeerBody(body.data(), kLongLength));
  for (int i = 10; i < kLongLength; ++i) ASSERT_EQ(body[static_cast<size_t>(i)], clear[static_cast<size_t>(i)]) << i;
}

// The check field of the 14-byte body masks nothing but bytes 0..9, so each
// of its bytes can be altered alone. Y = X ^ C: byte 9 carries p, 8 q, 7 r, 6 the table byte.
struct Alteration {
  const char* name;
  int offset;
  BYTE value;  // XORed in
  bool accepted;
};

const Alteration kAlterations[] = {
    {"PositionBelowTen", 9, 12 ^ 5, false},      // p 12 -> 5
    {"PositionPastTheEnd", 9, 12 ^ 14, false},   // p 12 -> 14 (n = 14)
    {"PositionNine", 9, 12 ^ 9, false},
    {"WrongComplement", 8, 0x01, false},
    {"WrongTableByte", 6, 0x80, false},
    {"IndexAtLimitSkipsTheTable", 7, 7 ^ 224, true},  // r 7 -> 224 = PL
    {"IndexBelowLimitIsCompared", 7, 7 ^ 8, false},
};

class PeerCodecRefusals : public testing::TestWithParam<Alteration> {};

TEST_P(PeerCodecRefusals, AlteredCheckIsJudged) {
  std::vector<BYTE> body = Hex(kVectors[0].encoded);
  body[static_cast<size_t>(GetParam().offset)] ^= GetParam().value;
  EXPECT_EQ(DecodePeerBody(body.data(), static_cast<int>(body.size())), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Checks, PeerCodecRefusals, testing::ValuesIn(kAlterations),
                         [](const testing::TestParamInfo<Alteration>& info) { return std::string(info.param.name); });

TEST(PeerCodec, AlteredMaskedBodyIsRefused) {
  // In the 33-byte body the command is masked. A changed command byte moves
  // the position past the end; a changed check code unmasks to a wrong table
  // byte. (The check samples one byte: not every change can be seen.)
  for (int offset : {6, 10}) {
    std::vector<BYTE> body = Hex(kVectors[2].encoded);
    body[static_cast<size_t>(offset)] ^= 0x10;
    EXPECT_FALSE(DecodePeerBody(body.data(), static_cast<int>(body.size()))) << offset;
  }
}

TEST(PeerCodec, ShortBodiesAreRefused) {
  std::vector<BYTE> body = Hex(kVectors[0].encoded);
  for (int n = 0; n < 14; ++n) EXPECT_FALSE(DecodePeerBody(body.data(), n)) << n;
  EXPECT_FALSE(EncodePeerBody(body.data(), 13, 12, 7));
}

TEST(PeerCodec, DrawnPositionsStayInsideTheBodyAndItsByte) {
  for (int n : {14, 15, 100, 255, 256, 257, 266, 5000, 65535}) {
    for (int i = 0; i < 200; ++i) {
      std::vector<BYTE> body(static_cast<size_t>(n), 0x5A);
      ASSERT_TRUE(EncodePeerBody(body.data(), n));
      ASSERT_TRUE(DecodePeerBody(body.data(), n)) << n;
      DWORD c = body[6] | (body[7] << 8) | (body[8] << 16) | (static_cast<DWORD>(body[9]) << 24);
      DWORD y = c ^ PeerCheckSeed(body.data());
      int p = static_cast<int>(y >> 24);
      ASSERT_GE(p, 10);
      ASSERT_LT(p, std::min(n, 256));
      ASSERT_LT(static_cast<int>((y >> 8) & 0xFF), PEER_INDEX_LIMIT);
    }
  }
}

}  // namespace
