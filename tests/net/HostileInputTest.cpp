// Inputs from the network that once broke a parser (found by the fuzz
// targets under fuzz/). Each must be refused cleanly: a ZCException from a
// packet read, a datagram dropped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/BCConnectionSettings.h"
#include "data/BCPacket.h"
#include "net/BCServerSocket.h"
#include "net/BCSessionCodes.h"
#include "platform/kernel/WinMessages.h"

namespace {

using Bytes = std::vector<BYTE>;

enum class Header { Server, Peer };
enum class Read { CString, CStringInto, String };

struct PacketCase {
  const char* name;
  Header header;
  Bytes received;
  Read read;
};

// Runs one read; true when it gave a text, false when it threw.
bool ReadText(BCPacket& packet, Read read) {
  char buffer[32];
  try {
    switch (read) {
      case Read::CString: std::free(packet.ReadCString()); break;
      case Read::CStringInto: packet.ReadCStringInto(buffer, sizeof buffer); break;
      case Read::String: std::free(packet.ReadString(0)); break;
    }
    return true;
  } catch (const ZCException&) {
    return false;
  }
}

const PacketCase kTextsPastTheData[] = {
    // A peer packet that is only its header: its stream has no buffer at all.
    {"PeerHeaderOnlyReadAsCTextIntoABuffer", Header::Peer, {3, 0, 0xEE, 1, 4, 7}, Read::CStringInto},
    {"PeerHeaderOnlyReadAsCText", Header::Peer, {3, 0, 0xEE, 1, 4, 7}, Read::CString},
    {"ServerHeaderOnlyReadAsCText", Header::Server,
     {5, 0, 0, 4, 3, 2, 1, 0x0E, 1, 3, 0, 0, 0, 0x92, 0x10, 0, 0, 0, 0, 0, 0}, Read::CString},
    {"PeerHeaderOnlyReadAsText", Header::Peer, {3, 0, 0xEE, 1, 4, 7}, Read::String},
    {"CTextWithoutItsNul", Header::Peer, {3, 0, 0xEE, 1, 4, 7, 'a', 'b', 'c'}, Read::CStringInto},
};

class HostilePacketTest : public ::testing::TestWithParam<PacketCase> {};

TEST_P(HostilePacketTest, ReadingATextPastTheDataFailsCleanly) {
  const PacketCase& c = GetParam();
  BCPacket packet;
  const int length = static_cast<int>(c.received.size());
  ASSERT_EQ(c.header == Header::Peer ? packet.ParsePeerHeader(c.received.data(), length)
                                     : packet.ParseServerHeader(c.received.data(), length),
            1);
  packet.Seek(0);
  EXPECT_FALSE(ReadText(packet, c.read));
  // The packet stays usable: a failed read moved nothing.
  EXPECT_EQ(packet.Tell(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fuzzed, HostilePacketTest, ::testing::ValuesIn(kTextsPastTheData),
                         [](const ::testing::TestParamInfo<PacketCase>& info) { return std::string(info.param.name); });

struct DatagramCase {
  const char* name;
  bool withBytes;
  int length;
};

const DatagramCase kEmptyDatagrams[] = {
    {"NoBytesAtAll", false, 0},
    {"EmptyDatagram", true, 0},
    {"NegativeLength", true, -5},
    {"NoBytesButALength", false, 40},
};

class HostileDatagramTest : public ::testing::TestWithParam<DatagramCase> {};

TEST_P(HostileDatagramTest, AnEmptyDatagramIsDropped) {
  const DatagramCase& c = GetParam();
  BCConnectionSettings settings;
  BCServerSocket socket(nullptr, &settings, new BCPeerAddress);
  const BYTE bytes[4] = {5, 0, 0, 0};
  socket.TakeRelayed(c.withBytes ? bytes : nullptr, c.length, 0);
  // Nothing was accepted: no packet was posted (a null window posts to the
  // thread's own queue).
  MSG msg;
  int posted = 0;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_SESSION_REQUEST && msg.wParam == SESSION_REQ_RECEIVED_ACKED) {
      delete reinterpret_cast<BCPacket*>(msg.lParam);
      ++posted;
    }
  }
  EXPECT_EQ(posted, 0);
}

INSTANTIATE_TEST_SUITE_P(Fuzzed, HostileDatagramTest, ::testing::ValuesIn(kEmptyDatagrams),
                         [](const ::testing::TestParamInfo<DatagramCase>& info) { return std::string(info.param.name); });

}  // namespace
