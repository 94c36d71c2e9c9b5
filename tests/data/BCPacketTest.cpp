/*
 * Checks how received bytes become a BCPacket and how a packet keeps its own state. Tables of raw
 * headers run through the server and peer parsers, covering each layout with data, without data
 * and one byte short. An accepted header leaves the remaining bytes as packet contents, while a
 * refused one leaves the fields at their starting values. Separate tests cover new commands,
 * copying and the buffer position on which copies depend.
 */
#include "data/BCPacket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempHome.h"

namespace {

// One row of input and expected state. For a refused header the row expects version 5 and zeros
// elsewhere, which is what an untouched packet holds.
struct ServerCase {
  const char* name;
  std::vector<BYTE> bytes;
  int result;
  WORD version, command, sequence, requestId;
  DWORD uin, check;
  std::vector<BYTE> data;
};

// Little-endian fields as the server writes them.
std::vector<BYTE> V5(int dataBytes) {
  // The fixed part is 21 bytes: 7 up to the session id, 6 for three words and 8 for two double
  // words. Cutting it to 20 must therefore be refused.
  std::vector<BYTE> b = {5, 0, 0xAA, 1, 2, 3, 4,           // version, reserved byte, session id
                         0x5A, 0x00, 0x07, 0x00, 0x09, 0x00,  // command 90, sequence 7, request id 9
                         0x78, 0x56, 0x34, 0x12,              // UIN
                         0xEF, 0xBE, 0xAD, 0xDE};             // check
  for (int i = 0; i < dataBytes; ++i) b.push_back(static_cast<BYTE>(0x30 + i));
  return b;
}

std::vector<BYTE> V3(WORD version, int dataBytes) {
  // The header is 16 bytes, without the reserved byte and session id of version 5.
  std::vector<BYTE> b = {static_cast<BYTE>(version), 0, 0x5A, 0x00, 0x07, 0x00, 0x09, 0x00,
                         0x78, 0x56, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE};
  for (int i = 0; i < dataBytes; ++i) b.push_back(static_cast<BYTE>(0x30 + i));
  return b;
}

std::vector<BYTE> V2(WORD version, int dataBytes) {
  // This layout stops after 6 bytes, so request id, UIN and check are expected to stay 0.
  std::vector<BYTE> b = {static_cast<BYTE>(version), 0, 0x5A, 0x00, 0x07, 0x00};
  for (int i = 0; i < dataBytes; ++i) b.push_back(static_cast<BYTE>(0x30 + i));
  return b;
}

// Takes the vector by value, so the shortened copy leaves the caller's bytes alone.
std::vector<BYTE> Cut(std::vector<BYTE> b, size_t n) {
  b.resize(n);
  return b;
}

const ServerCase kServerCases[] = {
    {"Version5WithData", V5(3), 1, 5, 90, 7, 9, 0x12345678, 0xDEADBEEF, {0x30, 0x31, 0x32}},
    {"Version7", [] { auto b = V5(0); b[0] = 7; return b; }(), 1, 7, 90, 7, 9, 0x12345678, 0xDEADBEEF, {}},
    {"Version5Short", Cut(V5(0), 20), 0, 5, 0, 0, 0, 0, 0, {}},
    {"Version4WithData", V3(4, 2), 1, 4, 90, 7, 9, 0x12345678, 0xDEADBEEF, {0x30, 0x31}},
    {"Version3Exactly16", V3(3, 0), 1, 3, 90, 7, 9, 0x12345678, 0xDEADBEEF, {}},
    {"Version3Short", Cut(V3(3, 0), 15), 0, 5, 0, 0, 0, 0, 0, {}},
    {"Version2KeepsTheRest", V2(2, 1), 1, 2, 90, 7, 0, 0, 0, {0x30}},
    {"Version1", V2(1, 0), 1, 1, 90, 7, 0, 0, 0, {}},
    {"Version2Short", Cut(V2(2, 0), 5), 0, 5, 0, 0, 0, 0, 0, {}},
    {"NoVersionWord", {5}, 0, 5, 0, 0, 0, 0, 0, {}},
    {"Empty", {}, 0, 5, 0, 0, 0, 0, 0, {}},
};

class ServerHeader : public ::testing::TestWithParam<ServerCase> {
  testsupport::TempHome m_home;
};

TEST_P(ServerHeader, ParsesOrRefuses) {
  const ServerCase& c = GetParam();
  BCPacket p;
  EXPECT_EQ(p.ParseServerHeader(c.bytes.data(), static_cast<int>(c.bytes.size())), c.result);
  EXPECT_EQ(p.m_version, c.version);
  EXPECT_EQ(p.m_command, c.command);
  EXPECT_EQ(p.m_sequence, c.sequence);
  EXPECT_EQ(p.m_requestId, c.requestId);
  EXPECT_EQ(p.m_uin, c.uin);
  EXPECT_EQ(p.m_check, c.check);
  // Parsing leaves the position at the end of the copied data, so Tell gives the data length, and
  // the packet has to be rewound before reading.
  ASSERT_EQ(p.Tell(), static_cast<int>(c.data.size()));
  p.Seek(0);
  for (BYTE expected : c.data) EXPECT_EQ(p.ReadByte(), expected);
  EXPECT_THROW(p.ReadByte(), ZCException) << "nothing lies past the received data";
}

// GoogleTest builds the test names from these strings, so they must be unique within a table and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Packets, ServerHeader, ::testing::ValuesIn(kServerCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PeerCase {
  const char* name;
  std::vector<BYTE> bytes;
  int result;
  WORD version, command, sequence;
  size_t dataLength;
};

// The peer header is three little-endian words, 6 bytes in all: 0xE8, 0x03 reads as 1000. A
// sequence of 0xFFFF must stay unsigned, and 5 bytes are refused.
const PeerCase kPeerCases[] = {
    {"HeaderOnly", {4, 0, 0xEE, 0x07, 0xFF, 0xFF}, 1, 4, 0x07EE, 0xFFFF, 0},
    {"WithData", {2, 0, 0xE8, 0x03, 0x01, 0x00, 9, 8, 7}, 1, 2, 1000, 1, 3},
    {"Short", {4, 0, 0xEE, 0x07, 0xFF}, 0, 5, 0, 0, 0},
    {"Empty", {}, 0, 5, 0, 0, 0},
};

class PeerHeader : public ::testing::TestWithParam<PeerCase> {};

TEST_P(PeerHeader, ParsesOrRefuses) {
  const PeerCase& c = GetParam();
  BCPacket p;
  EXPECT_EQ(p.ParsePeerHeader(c.bytes.data(), static_cast<int>(c.bytes.size())), c.result);
  EXPECT_EQ(p.m_version, c.version);
  EXPECT_EQ(p.m_command, c.command);
  EXPECT_EQ(p.m_sequence, c.sequence);
  EXPECT_EQ(p.Tell(), static_cast<int>(c.dataLength));
}

INSTANTIATE_TEST_SUITE_P(Packets, PeerHeader, ::testing::ValuesIn(kPeerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BCPacket, ANewCommandCarriesVersionFiveAndNoTries) {
  BCPacket p(1000, 3);
  EXPECT_EQ(p.m_version, 5);
  EXPECT_EQ(p.m_reserved, 0);
  EXPECT_EQ(p.m_command, 1000);
  EXPECT_EQ(p.m_sequence, 3);
  EXPECT_EQ(p.m_tries, 0);
  EXPECT_EQ(p.m_requestId, 0);
  EXPECT_EQ(p.Tell(), 0);
}

TEST(BCPacket, CopyBufferOfARewoundPacketCopiesNothing) {
  BCPacket p(1, 0);
  p.WriteInt(42);
  // CopyBuffer goes by the current position, not by what was once written. The first copy starts
  // with 42, the low byte of the integer; after Seek(0) there is nothing to copy. The caller
  // releases the result with free, which also accepts null.
  BYTE* written = p.CopyBuffer();
  EXPECT_EQ(written[0], 42);
  std::free(written);
  p.Seek(0);
  EXPECT_EQ(p.Tell(), 0);
  std::free(p.CopyBuffer());
}

TEST(BCPacket, ACopyKeepsSendTimeTriesAndBytes) {
  BCPacket p(1020, 8);
  p.WriteShort(0x1234);
  p.SetTries(3);
  p.m_sendTime.SetSeconds(123456);
  p.m_uin = 777;
  BCPacket copy(p);
  EXPECT_EQ(copy.m_tries, 3);
  EXPECT_EQ(copy.m_sendTime.GetSeconds(), 123456);
  EXPECT_EQ(copy.m_uin, 777u);
  EXPECT_EQ(copy.m_command, 1020);
  // The position is copied too: two written bytes leave the copy at 2, so it must be rewound
  // before reading.
  ASSERT_EQ(copy.Tell(), 2);
  copy.Seek(0);
  EXPECT_EQ(copy.ReadShort(), 0x1234);
}

TEST(BCPacket, IncrementTriesCounts) {
  BCPacket p(1, 0);
  p.IncrementTries();
  p.IncrementTries();
  EXPECT_EQ(p.m_tries, 2);
}

TEST(BCPeerPacket, PeerFormHasOnlyThePeerUin) {
  // This constructor leaves the peer's address and the own UIN at 0.
  BCPeerPacket p(4242, 2000);
  EXPECT_EQ(p.m_peerUin, 4242u);
  EXPECT_EQ(p.m_command, 2000);
  EXPECT_EQ(p.m_sequence, 0);
  EXPECT_EQ(p.m_peerIp, 0u);
  EXPECT_EQ(p.m_ownUin, 0u);
}

}  // namespace
