#pragma once
// The check code and scrambling of version 4 peer packets, and the test a
// received body must pass. Every client shares the three values below, so
// they are fixed for good: changing one breaks every connection to a client
// already built. They are not the server datagram's table and multiplier.
//
// Body of a version 4 peer packet (the body of one frame):
//   0 UIN (4)  4 the word 4 (2)  6 check code C (4)  10 command (2)
//   12 sequence (2)  14 data
// C = ((p << 24) | (q << 16) | (r << 8) | ~PT[r]) ^ X, where p is a position
// in bytes 10.., q the complement of the body's byte at p, r an index into
// PT, and X the bytes at offsets 10, 12, 2 and 0 from the highest byte down.
// Scrambling: with K = n * PM + C, the 32-bit words at byte offsets
// j = 0, 4, 8, ... while j < (n + 3) / 4 are XORed with K + (signed) PT[j % 256];
// bytes 0..9 then take back their clear values. The bound compares a byte
// offset with a word count, so only about the first quarter is masked: that
// is the format every peer speaks.
#include "platform/kernel/WinTypes.h"

// PT: a permutation of 0..255 (made once from a seeded shuffle).
extern const BYTE g_PeerTable[256];
// PM: multiplies the body length in the scrambling key.
constexpr DWORD PEER_MULTIPLIER = 0x6E3A9D27u;
// PL: the check code's table index is drawn below this; a received index of
// PL or more passes without the table comparison.
constexpr int PEER_INDEX_LIMIT = 224;

constexpr int PEER_HEADER_LENGTH = 14;
constexpr int PEER_OLD_HEADER_LENGTH = 10;
constexpr int PEER_CHECK_OFFSET = 6;
// The first position the check code may sample (the command).
constexpr int PEER_FIRST_POSITION = 10;

// X of a body of at least 14 bytes.
DWORD PeerCheckSeed(const BYTE* body);
// C for a body whose check field holds 0, sampling position p (10 <= p < n,
// p < 256) and table index r (below 256).
DWORD PeerCheckCode(const BYTE* body, int n, int p, int r);
// Masks the body with C and stores C at offset 6; bytes 0..5 stay clear.
void ScramblePeerBody(BYTE* body, int n, DWORD check);
// Check code and scrambling of an outgoing body with the draws given.
// False (body untouched) when n is below 14 or p is not a valid position.
bool EncodePeerBody(BYTE* body, int n, int p, int r);
// The same with p drawn in 10 .. min(n, 256) - 1 and r below PL.
bool EncodePeerBody(BYTE* body, int n);
// Undoes the scrambling in place and tests the check code: false when the
// body is shorter than its header, the position is below 10 or past the
// end, or the complement or table byte is wrong.
bool DecodePeerBody(BYTE* body, int n);
