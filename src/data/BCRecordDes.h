#pragma once
// Single DES for the record store's output-feedback keystream. The rounds
// run on the block as the initial permutation leaves it, and in output
// feedback each block's output is the next one's input, so the final and
// initial permutations between two blocks cancel: a keystream pays the
// initial permutation once and the final one for each output block only, off
// the chain of rounds that every block waits for.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/kernel/WinTypes.h"

struct BCDesSchedule {
  // Per round, the eight 6-bit subkey groups laid out as the rounds take them.
  std::uint32_t even[16];
  std::uint32_t odd[16];
};

// The schedule of an 8-byte key (parity bits ignored).
void DesSchedule(const BYTE key[8], BCDesSchedule* schedule);
// One block enciphered.
void DesEncrypt(const BCDesSchedule& schedule, const BYTE in[8], BYTE out[8]);
// n bytes of output-feedback keystream whose register starts as start: the
// first block of keystream is start enciphered.
void DesKeystream(const BCDesSchedule& schedule, const BYTE start[8], BYTE* out, std::size_t n);

// Blocks enciphered by DesKeystream since the start, for the tests that
// count the work of a load.
std::atomic<std::int64_t>& DesBlocksComputed();
