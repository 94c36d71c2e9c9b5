/*
 * Advances a per-thread 32-bit state and returns 15 of its upper bits.
 */
#include "platform/system/WinRand.h"

#include <cstdint>

namespace platform {
namespace {
thread_local std::uint32_t t_state = 1;
}

int Rand() {
  // From seed 1 the state becomes 2745024, giving 41.
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int>((t_state >> 16) & 0x7FFFu);
}

void SRand(unsigned seed) { t_state = static_cast<std::uint32_t>(seed); }

}  // namespace platform
