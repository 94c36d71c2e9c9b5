// Checks of many records at once: MD5 (RFC 1321) run on several records
// side by side in the lanes of SSE2 registers, four groups of four at a
// time so that the steps of one group fill the waits of the others. One record's
// digest is the same as ComputeCheck's; where SSE2 is missing each record
// goes through ComputeCheck.
#include <cstring>
#include <utility>

#include "data/BCRecordCrypto.h"

#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ZEL_CHECK_LANES 1
#include <emmintrin.h>
#endif

namespace {

#if ZEL_CHECK_LANES

constexpr int kLanes = 4;
constexpr int kGroups = 4;
constexpr int kWidth = kLanes * kGroups;

// The sine table and the shifts of the 64 steps.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr int WordOf(int step) {
  if (step < 16) return step;
  if (step < 32) return (5 * step + 1) % 16;
  if (step < 48) return (3 * step + 5) % 16;
  return (7 * step) % 16;
}

template <int kBits>
inline __m128i Rotate(__m128i x) {
  return _mm_or_si128(_mm_slli_epi32(x, kBits), _mm_srli_epi32(x, 32 - kBits));
}

using Vectors = __m128i[kGroups];

// Step kStep of the 64, on every group; the caller names the four state
// words in the order the step takes them.
template <int kStep>
inline void Step(Vectors& a, const Vectors& b, const Vectors& c, const Vectors& d, const __m128i (*m)[16]) {
  constexpr int w = WordOf(kStep), s = kShift[kStep];
  const __m128i k = _mm_set1_epi32(static_cast<int>(kSine[kStep]));
  for (int g = 0; g < kGroups; ++g) {
    __m128i f;
    if constexpr (kStep < 16)
      f = _mm_or_si128(_mm_and_si128(b[g], c[g]), _mm_andnot_si128(b[g], d[g]));
    else if constexpr (kStep < 32)
      f = _mm_or_si128(_mm_and_si128(d[g], b[g]), _mm_andnot_si128(d[g], c[g]));
    else if constexpr (kStep < 48)
      f = _mm_xor_si128(_mm_xor_si128(b[g], c[g]), d[g]);
    else
      f = _mm_xor_si128(c[g], _mm_or_si128(b[g], _mm_xor_si128(d[g], _mm_set1_epi32(-1))));
    __m128i t = _mm_add_epi32(_mm_add_epi32(a[g], f), _mm_add_epi32(k, m[g][w]));
    a[g] = _mm_add_epi32(b[g], Rotate<s>(t));
  }
}

template <int... kSteps>
inline void Steps(Vectors& a, Vectors& b, Vectors& c, Vectors& d, const __m128i (*m)[16],
                  std::integer_sequence<int, kSteps...>) {
  // Each step writes the word the one before read last: a, d, c, b, a, ...
  auto one = [&](auto step) {
    constexpr int i = decltype(step)::value;
    if constexpr (i % 4 == 0) Step<i>(a, b, c, d, m);
    if constexpr (i % 4 == 1) Step<i>(d, a, b, c, m);
    if constexpr (i % 4 == 2) Step<i>(c, d, a, b, m);
    if constexpr (i % 4 == 3) Step<i>(b, c, d, a, m);
  };
  (one(std::integral_constant<int, kSteps>{}), ...);
}

// One lane's message as 64-byte blocks, its padding and length included.
struct Lane {
  const BYTE* data = nullptr;
  std::size_t length = 0;
  std::size_t blocks = 0;  // 0: an empty lane
  // Block j: in place when the message holds it whole, else built in pad
  // (its end, the 0x80 byte and the length in bits).
  const BYTE* Block(std::size_t j, BYTE pad[64]) const {
    std::size_t at = j * 64;
    if (at + 64 <= length) return data + at;
    std::memset(pad, 0, 64);
    if (at < length) std::memcpy(pad, data + at, length - at);
    if (at <= length) pad[length - at] = 0x80;
    if (j == blocks - 1) {
      std::uint64_t bits = static_cast<std::uint64_t>(length) * 8;
      for (int i = 0; i < 8; ++i) pad[56 + i] = static_cast<BYTE>(bits >> (8 * i));
    }
    return pad;
  }
};

// The sixteen words of four lanes' blocks, word by word across the lanes.
inline void Transpose(const BYTE* const rows[kLanes], __m128i m[16]) {
  for (int q = 0; q < 4; ++q) {
    __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + 16 * q));
    __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + 16 * q));
    __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2] + 16 * q));
    __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[3] + 16 * q));
    __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
    __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
    m[4 * q] = _mm_unpacklo_epi64(t0, t1);
    m[4 * q + 1] = _mm_unpackhi_epi64(t0, t1);
    m[4 * q + 2] = _mm_unpacklo_epi64(t2, t3);
    m[4 * q + 3] = _mm_unpackhi_epi64(t2, t3);
  }
}

void CheckGroup(const Lane lanes[kWidth], DWORD checks[kWidth]) {
  std::size_t most = 0;
  for (int l = 0; l < kWidth; ++l) most = lanes[l].blocks > most ? lanes[l].blocks : most;
  __m128i state[kGroups][4];
  for (int g = 0; g < kGroups; ++g) {
    state[g][0] = _mm_set1_epi32(0x67452301);
    state[g][1] = _mm_set1_epi32(static_cast<int>(0xefcdab89));
    state[g][2] = _mm_set1_epi32(static_cast<int>(0x98badcfe));
    state[g][3] = _mm_set1_epi32(0x10325476);
  }
  static const BYTE kNone[64] = {};
  BYTE pads[kWidth][64];
  for (std::size_t j = 0; j < most; ++j) {
    __m128i m[kGroups][16], live[kGroups];
    const BYTE* rows[kWidth];
    for (int l = 0; l < kWidth; ++l) rows[l] = j < lanes[l].blocks ? lanes[l].Block(j, pads[l]) : kNone;
    for (int g = 0; g < kGroups; ++g) {
      const int b = g * kLanes;
      Transpose(rows + b, m[g]);
      live[g] = _mm_set_epi32(j < lanes[b + 3].blocks ? -1 : 0, j < lanes[b + 2].blocks ? -1 : 0,
                              j < lanes[b + 1].blocks ? -1 : 0, j < lanes[b].blocks ? -1 : 0);
    }
    Vectors a, bb, c, d;
    for (int g = 0; g < kGroups; ++g) {
      a[g] = state[g][0];
      bb[g] = state[g][1];
      c[g] = state[g][2];
      d[g] = state[g][3];
    }
    Steps(a, bb, c, d, m, std::make_integer_sequence<int, 64>{});
    for (int g = 0; g < kGroups; ++g) {
      __m128i sums[4] = {a[g], bb[g], c[g], d[g]};
      for (int r = 0; r < 4; ++r) {
        __m128i next = _mm_add_epi32(state[g][r], sums[r]);
        // Lanes whose message has ended keep their digest.
        state[g][r] = _mm_or_si128(_mm_and_si128(live[g], next), _mm_andnot_si128(live[g], state[g][r]));
      }
    }
  }
  for (int g = 0; g < kGroups; ++g) {
    alignas(16) std::uint32_t first[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(first), state[g][0]);
    for (int l = 0; l < kLanes; ++l) checks[g * kLanes + l] = first[l];
  }
}

#endif

}  // namespace

void ComputeChecks(const BYTE* const* spans, const std::size_t* lengths, std::size_t count, DWORD* checks) {
#if ZEL_CHECK_LANES
  for (std::size_t from = 0; from < count; from += kWidth) {
    Lane lanes[kWidth];
    DWORD out[kWidth];
    std::size_t n = count - from < static_cast<std::size_t>(kWidth) ? count - from : kWidth;
    for (std::size_t l = 0; l < n; ++l) {
      lanes[l].data = spans[from + l];
      lanes[l].length = lengths[from + l];
      lanes[l].blocks = (lengths[from + l] + 8) / 64 + 1;
    }
    CheckGroup(lanes, out);
    for (std::size_t l = 0; l < n; ++l) checks[from + l] = out[l];
  }
#else
  for (std::size_t i = 0; i < count; ++i) checks[i] = ComputeCheck(spans[i], lengths[i]);
#endif
}
