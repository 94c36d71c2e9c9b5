// Fixed datagrams for the check code and scrambling. The expected bytes were
// worked out once, by hand from the datagram rules, outside this code; the
// intermediate values are given beside each case so that they can be checked
// again without a computer.
#include <gtest/gtest.h>

#include <vector>

#include "net/BCDatagramCodec.h"

namespace {

using Bytes = std::vector<BYTE>;

struct ClientVector {
  const char* name;
  Bytes plain;  // header with a zero check field, then the data
  BYTE p;
  BYTE k;
  DWORD check;  // C
  Bytes sent;   // scrambled, with R(C) in the check field
};

// probe: X = 01000040, C = 1BCB5A04, K = 4B87AD30, R(C) = 248F09B5
// one:   X = 0B00000D, C = 13BDFFD1, K = B5386EA6, R(C) = C8DDBBBE
// event: X = 0B00000D, C = 15FC00E0, K = 91A768D7, R(C) = 2250A9D2
const ClientVector kClientVectors[] = {
    {"ServerProbeWithPadding",
     {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xE2, 0x01, 0x00, 0x44, 0x33, 0x22, 0x11,
      0xEC, 0x04, 0x34, 0x12, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12},
     26, 0x5A, 0x1BCB5A04,
     {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xE2, 0x01, 0x00, 0x44, 0x9E, 0xA5, 0x5A,
      0x42, 0xA9, 0xB3, 0x59, 0x6F, 0xAD, 0xB5, 0x09, 0x8F, 0x24, 0xFF, 0x1D, 0x04, 0xBF}},
    {"OneDataByteNoPadding",
     {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x0C, 0x0B, 0x0A, 0x66, 0x77, 0x88,
      0x99, 0x14, 0x05, 0x01, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42},
     24, 0xFF, 0x13BDFFD1,
     {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x0C, 0x0B, 0x0A, 0x10, 0x19, 0xB0,
      0x2C, 0x30, 0x6A, 0x39, 0xB4, 0xDC, 0x6E, 0xBE, 0xBB, 0xDD, 0xC8, 0x7A}},
    {"UserEvent",
     {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x0C, 0x0B, 0x0A, 0x0D, 0xF0,
      0xFE, 0xCA, 0x56, 0x04, 0x80, 0x3E, 0xFE, 0x7F, 0x00, 0x00, 0x00, 0x00,
      0x41, 0x42, 0x0F, 0x00, 0x01, 0x00, 0x03, 0x00, 0x68, 0x69, 0x00},
     30, 0x00, 0x15FC00E0,
     {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x0C, 0x0B, 0x0A, 0xAA, 0x98,
      0x59, 0x5B, 0x03, 0x6D, 0x27, 0xAF, 0xF1, 0x16, 0xD2, 0xA9, 0x50, 0x22,
      0xE6, 0xD3, 0xD8, 0x68, 0xA6, 0x91, 0xFE, 0x68, 0xCF, 0xF8, 0x59}},
};

class ClientDatagramTest : public ::testing::TestWithParam<ClientVector> {};

TEST_P(ClientDatagramTest, EncodesToTheFixedBytes) {
  const ClientVector& v = GetParam();
  Bytes d = v.plain;
  ASSERT_TRUE(EncodeClientDatagram(d.data(), d.size(), v.p, v.k));
  EXPECT_EQ(d, v.sent);
}

TEST_P(ClientDatagramTest, ServerSideDecodesAndAccepts) {
  const ClientVector& v = GetParam();
  Bytes d = v.sent;
  ASSERT_TRUE(DecodeClientDatagram(d.data(), d.size()));
  Bytes expected = v.plain;
  for (int i = 0; i < 4; ++i) expected[CLIENT_CHECK_OFFSET + i] = static_cast<BYTE>(v.check >> (8 * i));
  EXPECT_EQ(d, expected);
}

TEST_P(ClientDatagramTest, ChangedSampledByteFailsTheCheck) {
  const ClientVector& v = GetParam();
  Bytes d = v.sent;
  d[v.p] ^= 0x01;
  EXPECT_FALSE(DecodeClientDatagram(d.data(), d.size()));
}

TEST_P(ClientDatagramTest, ChangedCheckFieldFailsTheCheck) {
  const ClientVector& v = GetParam();
  Bytes d = v.sent;
  d[CLIENT_CHECK_OFFSET + 1] ^= 0x10;
  EXPECT_FALSE(DecodeClientDatagram(d.data(), d.size()));
}

INSTANTIATE_TEST_SUITE_P(Fixed, ClientDatagramTest, ::testing::ValuesIn(kClientVectors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DatagramCodecTest, RearrangementIsABitPermutation) {
  for (int bit = 0; bit < 32; ++bit) {
    DWORD moved = RearrangeCheck(1u << bit);
    EXPECT_EQ(moved & (moved - 1), 0u) << "bit " << bit;  // exactly one bit
    EXPECT_EQ(RestoreCheck(moved), 1u << bit);
  }
  EXPECT_EQ(RearrangeCheck(0x1BCB5A04u), 0x248F09B5u);
}

TEST(DatagramCodecTest, ScramblingWritesNothingPastTheDatagram) {
  for (std::size_t n = MIN_CLIENT_DATAGRAM; n < MIN_CLIENT_DATAGRAM + 8; ++n) {
    Bytes buffer(n + 8, 0xCC);
    for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<BYTE>(i);
    ASSERT_TRUE(EncodeClientDatagram(buffer.data(), n, static_cast<BYTE>(n - 1), 7));
    for (std::size_t i = n; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xCC) << "n " << n << " i " << i;
  }
}

TEST(DatagramCodecTest, RefusesDatagramsWithoutRoomForACheck) {
  Bytes d(CLIENT_HEADER_SIZE, 0);
  EXPECT_FALSE(EncodeClientDatagram(d.data(), d.size(), 20, 1));
  EXPECT_FALSE(DecodeClientDatagram(d.data(), d.size()));
  Bytes e(30, 0);
  EXPECT_FALSE(EncodeClientDatagram(e.data(), e.size(), 30, 1));  // position outside
}

TEST(DatagramCodecTest, CheckPositionStaysInsideTheDatagram) {
  EXPECT_EQ(CheckPositionFor(25, 0), 24);
  EXPECT_EQ(CheckPositionFor(25, 31999), 24);
  EXPECT_EQ(CheckPositionFor(28, 3), 27);
  EXPECT_EQ(CheckPositionFor(28, 4), 24);
  EXPECT_EQ(CheckPositionFor(280, 255), 23);   // 279 cut to its low 8 bits
  EXPECT_EQ(CheckPositionFor(507, 482), 250);  // 506 cut to its low 8 bits
  for (std::size_t n = MIN_CLIENT_DATAGRAM; n <= MAX_CLIENT_DATAGRAM; ++n)
    for (unsigned draw = 0; draw < 600; draw += 7) EXPECT_LT(CheckPositionFor(n, draw), n);
}

// A 90 reply: X = 00330011, p = 22, k = 0x10, C = 16CC1092.
const Bytes kServerPlain = {
    0x05, 0x00, 0x00, 0x44, 0x33, 0x22, 0x11, 0x5A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x40, 0xE2,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00, 0x2D, 0x00, 0x05, 0x00, 0x0A, 0x00, 0x05, 0x00};
const Bytes kServerSent = {
    0x05, 0x00, 0x00, 0x44, 0x33, 0x22, 0x11, 0x5A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x40, 0xE2,
    0x01, 0x00, 0x92, 0x10, 0xCC, 0x16, 0x7F, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00, 0x2D, 0x00, 0x05, 0x00, 0x0A, 0x00, 0x05, 0x00};

TEST(DatagramCodecTest, ServerCheckCodeOfTheFixedReply) {
  EXPECT_EQ(ServerCheckCode(kServerPlain.data(), kServerPlain.size(), 22, 0x10), 0x16CC1092u);
  EXPECT_TRUE(TestServerCheckCode(kServerSent.data(), kServerSent.size()));
}

TEST(DatagramCodecTest, ServerCheckFailsOnChangedSampleOrShortDatagram) {
  Bytes d = kServerSent;
  d[22] ^= 0x80;
  EXPECT_FALSE(TestServerCheckCode(d.data(), d.size()));
  EXPECT_FALSE(TestServerCheckCode(kServerSent.data(), SERVER_HEADER_SIZE - 1));
}

TEST(DatagramCodecTest, ServerCheckSamplingPastTheEndIsRejected) {
  // The same reply cut to 22 bytes: its check samples position 22.
  Bytes cut(kServerSent.begin(), kServerSent.begin() + 22);
  EXPECT_FALSE(TestServerCheckCode(cut.data(), cut.size()));
}

}  // namespace
