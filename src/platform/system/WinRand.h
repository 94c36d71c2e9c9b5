#pragma once
// The C runtime's rand()/srand() as the program's arithmetic assumes them:
// a 15-bit linear congruential generator, one state per thread, seed 1 until
// SRand is called.
namespace platform {

constexpr int kRandMax = 32767;

// state = state * 214013 + 2531011; result (state >> 16) & 0x7FFF.
int Rand();
void SRand(unsigned seed);

}  // namespace platform
