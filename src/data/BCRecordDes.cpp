/*
 * Enciphers 8-byte blocks with DES and chains them into a keystream. DesSchedule must run first:
 * it turns a key into the subkeys that DesEncrypt and DesKeystream then only read. A block passes
 * through Initial, Rounds and Final, with Load and Store converting between bytes and a 64-bit
 * value whose top bit is the standard's bit 1. The lookup tables are constants, so the block
 * counter is the only state that calls change, and it is atomic.
 */
#include "data/BCRecordDes.h"

#include <cstring>

namespace {

// The standard's tables, bits numbered from 1 at the most significant end.
constexpr int kInitial[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                              62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                              57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                              61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr int kPermute[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                              2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Bits 8, 16 and so on up to 64 are absent, which is how the parity bits drop out. The first 28
// entries form one half of the key, the last 28 the other.
constexpr int kChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                              35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                              46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr int kChoice2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, a full turn of each key half.
constexpr int kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr std::uint8_t kBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3, 4,  9,  7,  2,  13, 12, 0,  5,  10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6, 9,  11, 5,  0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8, 13, 7, 0, 9,  3,  4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3, 0, 11, 1, 2,  12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3, 11, 5, 2, 12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2, 8,  5,  11, 12, 4,  15, 13, 8, 11, 5,  6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9, 10, 6,  9,  0,  12, 11, 7,  13, 15, 1, 3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1, 13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6,  8, 5,  3,  15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9,  8, 6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7,  1, 14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0, 11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2, 12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9,  7,  5,  10, 6,  1, 13, 0, 11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2, 15, 8,  6,  1,  4,  11, 13, 12, 3, 7, 14, 10, 15, 6,  8,
     0,  5,  9,  2,  6,  11, 13, 8, 1,  4,  10, 7,  9,  5,  0,  15, 14, 2, 3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Bit i (from 1 at the top) of an n-bit value.
constexpr std::uint64_t Bit(std::uint64_t v, int n, int i) { return (v >> (n - i)) & 1; }

// The out bits of table (from in-bit input) gathered from v.
constexpr std::uint64_t Gather(std::uint64_t v, int inBits, const int* table, int outBits) {
  // The first table entry ends up as the top bit of the result. With 4-bit v = 0010 and the table
  // {3, 1}, bit 3 gives 1 and bit 1 gives 0, so the result is binary 10.
  std::uint64_t out = 0;
  for (int i = 0; i < outBits; ++i) out = (out << 1) | Bit(v, inBits, table[i]);
  return out;
}

struct Tables {
  // A round's eight boxes with the permutation after them, by 6-bit input.
  std::uint32_t boxes[8][64];
  // The final permutation as eight byte-indexed parts, ORed together.
  std::uint64_t final[8][256];
  int inverse[64];

  constexpr Tables() : boxes(), final(), inverse() {
    // Must come before the loop that fills final, which reads it. kInitial[0] is 58, so
    // inverse[57] becomes 1: what the initial permutation moved from bit 58 to bit 1 goes back.
    for (int i = 0; i < 64; ++i) inverse[kInitial[i] - 1] = i + 1;
    for (int b = 0; b < 8; ++b)
      for (int v = 0; v < 64; ++v) {
        // The outer two bits of the input choose the row, the middle four the column. For v = 33
        // (100001) that is row 3, column 0; in box 0 the entry is 15, which the permutation below
        // spreads to 0x00808202.
        int row = ((v >> 4) & 2) | (v & 1), column = (v >> 1) & 0xF;
        std::uint64_t out = static_cast<std::uint64_t>(kBoxes[b][row * 16 + column]) << (28 - 4 * b);
        boxes[b][v] = static_cast<std::uint32_t>(Gather(out, 32, kPermute, 32));
      }
    // A permutation moves each bit on its own, so the result for 64 bits is the OR of the results
    // for its eight bytes.
    for (int k = 0; k < 8; ++k)
      for (int v = 0; v < 256; ++v)
        final[k][v] = Gather(static_cast<std::uint64_t>(v) << (56 - 8 * k), 64, inverse, 64);
  }
};

constexpr Tables kTables;

std::uint64_t Load(const BYTE* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

// Writes the first n bytes of the block, top byte first; n must not exceed 8.
void Store(std::uint64_t v, BYTE* p, std::size_t n) {
  BYTE bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<BYTE>(v >> (56 - 8 * i));
  std::memcpy(p, bytes, n);
}

// n must lie between 1 and 31: at 0 the left shift would be by 32, which is undefined.
inline std::uint32_t RotateRight(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The round function. Rotated right by 3, the expansion's groups 0, 2, 4
// and 6 start at bits 24, 16, 8 and 0; by 7, groups 7, 1, 3 and 5 do.
inline std::uint32_t Round(std::uint32_t r, std::uint32_t even, std::uint32_t odd) {
  const auto& b = kTables.boxes;
  std::uint32_t x = RotateRight(r, 3) ^ even, y = RotateRight(r, 7) ^ odd;
  // Neighbouring expansion groups share two bits, so only every other group fits in one word. The
  // masks cut off the bits between groups. Each box sets output bits of its own, so the XORs
  // merely combine them.
  return (b[0][(x >> 24) & 0x3F] ^ b[2][(x >> 16) & 0x3F]) ^ (b[4][(x >> 8) & 0x3F] ^ b[6][x & 0x3F]) ^
         ((b[7][(y >> 24) & 0x3F] ^ b[1][(y >> 16) & 0x3F]) ^ (b[3][(y >> 8) & 0x3F] ^ b[5][y & 0x3F]));
}

// The sixteen rounds on the halves as the initial permutation gives them;
// left and right come back as the final permutation takes them (swapped).
inline void Rounds(const BCDesSchedule& s, std::uint32_t& left, std::uint32_t& right) {
  std::uint32_t l = left, r = right;
  // Two rounds a pass, with the halves trading roles, save the swap after every round.
  for (int i = 0; i < 16; i += 2) {
    l ^= Round(r, s.even[i], s.odd[i]);
    r ^= Round(l, s.even[i + 1], s.odd[i + 1]);
  }
  left = r;
  right = l;
}

std::uint64_t Final(std::uint32_t left, std::uint32_t right) {
  std::uint64_t v = (static_cast<std::uint64_t>(left) << 32) | right, out = 0;
  for (int k = 0; k < 8; ++k) out |= kTables.final[k][(v >> (56 - 8 * k)) & 0xFF];
  return out;
}

void Initial(const BYTE in[8], std::uint32_t& left, std::uint32_t& right) {
  std::uint64_t v = Gather(Load(in), 64, kInitial, 64);
  left = static_cast<std::uint32_t>(v >> 32);
  right = static_cast<std::uint32_t>(v);
}

}  // namespace

std::atomic<std::int64_t>& DesBlocksComputed() {
  static std::atomic<std::int64_t> blocks{0};
  return blocks;
}

// The byte positions of the groups in even and odd must match those Round looks up; change both
// together.
void DesSchedule(const BYTE key[8], BCDesSchedule* schedule) {
  std::uint64_t halves = Gather(Load(key), 64, kChoice1, 56);
  std::uint32_t c = static_cast<std::uint32_t>(halves >> 28), d = static_cast<std::uint32_t>(halves & 0xFFFFFFF);
  for (int round = 0; round < 16; ++round) {
    for (int s = 0; s < kShifts[round]; ++s) {
      // A rotation within 28 bits: the mask drops the bit that c >> 27 brought round to the
      // bottom. 0x8000001 becomes 0x0000003.
      c = ((c << 1) | (c >> 27)) & 0xFFFFFFF;
      d = ((d << 1) | (d >> 27)) & 0xFFFFFFF;
    }
    std::uint64_t subkey = Gather((static_cast<std::uint64_t>(c) << 28) | d, 56, kChoice2, 48);
    auto group = [&](int g) { return static_cast<std::uint32_t>((subkey >> (42 - 6 * g)) & 0x3F); };
    schedule->even[round] = (group(0) << 24) | (group(2) << 16) | (group(4) << 8) | group(6);
    schedule->odd[round] = (group(7) << 24) | (group(1) << 16) | (group(3) << 8) | group(5);
  }
}

// The input is read whole before anything is written, so in and out may be the same buffer.
void DesEncrypt(const BCDesSchedule& schedule, const BYTE in[8], BYTE out[8]) {
  std::uint32_t left, right;
  Initial(in, left, right);
  Rounds(schedule, left, right);
  Store(Final(left, right), out, 8);
}

// Passing the last whole 8 bytes of a keystream as start continues it; a shorter last block is not
// enough to go on from. For n = 20 three blocks are computed, and the third stores only 4 bytes.
void DesKeystream(const BCDesSchedule& schedule, const BYTE start[8], BYTE* out, std::size_t n) {
  std::uint32_t left, right;
  Initial(start, left, right);
  std::size_t blocks = 0;
  for (std::size_t done = 0; done < n; done += 8, ++blocks) {
    // The output is the next input: its initial permutation undoes the final one.
    Rounds(schedule, left, right);
    Store(Final(left, right), out + done, n - done < 8 ? n - done : 8);
  }
  // Added once per call, so the loop never touches the shared counter. Blocks from DesEncrypt are
  // not counted.
  DesBlocksComputed() += static_cast<std::int64_t>(blocks);
}
