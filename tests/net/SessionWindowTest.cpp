/*
 * Checks that FirstOutsideAddress returns the first address of a host entry that is not the
 * loopback one, and 0 when there is none.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/BCSessionWnd.h"

namespace {

DWORD Own(std::vector<std::vector<BYTE>> addresses) {
  std::vector<char*> list;
  for (auto& a : addresses) list.push_back(reinterpret_cast<char*>(a.data()));
  list.push_back(nullptr);
  HOSTENT host{};
  host.h_addr_list = list.data();
  return FirstOutsideAddress(&host);
}

// Copies the bytes in memory order, as the host entry stores them, so the expected value fits
// either endianness.
DWORD Stored(BYTE a, BYTE b, BYTE c, BYTE d) {
  const BYTE bytes[4] = {a, b, c, d};
  DWORD v;
  std::memcpy(&v, bytes, 4);
  return v;
}

TEST(SessionWindowTest, OwnAddressSkipsTheLoopbackAddress) {
  EXPECT_EQ(Own({{127, 0, 0, 1}, {10, 1, 2, 3}}), Stored(10, 1, 2, 3));
  EXPECT_EQ(Own({{192, 168, 0, 9}, {127, 0, 0, 1}}), Stored(192, 168, 0, 9));
  EXPECT_EQ(Own({{127, 0, 0, 1}}), 0u);
  EXPECT_EQ(Own({}), 0u);
  EXPECT_EQ(FirstOutsideAddress(nullptr), 0u);
}

}  // namespace
