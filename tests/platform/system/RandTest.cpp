/*
 * Compares platform::Rand with a separate copy of its arithmetic, over several seeds, on a new
 * thread and across its range.
 */
#include "platform/system/WinRand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

// The generator as defined: state * 214013 + 2531011, the result its bits 16-30.
std::vector<int> Expected(std::uint32_t seed, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) {
    // Unsigned wrap-around is part of the generator. Seed 1 becomes 2745024, and shifting that
    // right by 16 gives 41.
    seed = seed * 214013u + 2531011u;
    out.push_back(static_cast<int>((seed >> 16) & 0x7FFF));
  }
  return out;
}

std::vector<int> Draw(int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(platform::Rand());
  return out;
}

TEST(Rand, SequencesFollowTheGenerator) {
  EXPECT_EQ(platform::kRandMax, 32767);
  for (unsigned seed : {1u, 0u, 2u, 12345u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    platform::SRand(seed);
    EXPECT_EQ(Draw(8), Expected(seed, 8)) << seed;
  }
  // Literal values catch a mistake that Expected and Rand might share.
  platform::SRand(1);
  EXPECT_EQ(Draw(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

TEST(Rand, EachThreadStartsAtSeedOneAndKeepsItsOwnState) {
  platform::SRand(99);
  platform::Rand();
  std::vector<int> fresh;
  std::thread([&] { fresh = Draw(3); }).join();
  EXPECT_EQ(fresh, Expected(1, 3));
  std::vector<int> rest = Expected(99, 3);
  // The first value for seed 99 was drawn before the thread ran, so only the second and third
  // remain.
  rest.erase(rest.begin());
  EXPECT_EQ(Draw(2), rest) << "the other thread did not disturb this one";
}

TEST(Rand, ValuesStayWithinRange) {
  platform::SRand(7);
  for (int v : Draw(10000)) {
    ASSERT_GE(v, 0);
    ASSERT_LE(v, platform::kRandMax);
  }
}

}  // namespace
