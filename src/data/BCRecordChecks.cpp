// Checks of many records at once: MD5 (RFC 1321) run on several records
// side by side in the lanes of vector registers, several groups at a time so
// that the steps of one group fill the waits of the others. Sixteen lanes
// where the processor has AVX-512 (whose compiler makes each round's logic
// and each rotation one instruction), eight where it has AVX2, else four with
// SSE2; one record's digest is the same as ComputeCheck's, and where none is
// there each record goes through ComputeCheck.
#include <cstring>
#include <utility>

#include "data/BCRecordCrypto.h"

#if defined(__SSE2__) && defined(__BYTE_ORDER__) &&                            \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ZEL_CHECK_LANES 1
#include <emmintrin.h>
#if defined(__x86_64__) || defined(__i386__)
#define ZEL_CHECK_WIDE_LANES 1
#include <immintrin.h>
#endif
#endif

namespace {

#if ZEL_CHECK_LANES

// The sine table and the shifts of the 64 steps.
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a,
    0xa8304613, 0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be,
    0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340,
    0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8,
    0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c,
    0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92,
    0xffeff47d, 0x85845dd1, 0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
    0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,
                            12, 17, 22, 5,  9,  14, 20, 5,  9,  14, 20, 5,  9,
                            14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16,
                            23, 4,  11, 16, 23, 4,  11, 16, 23, 6,  10, 15, 21,
                            6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

constexpr int WordOf(int step) {
  if (step < 16)
    return step;
  if (step < 32)
    return (5 * step + 1) % 16;
  if (step < 48)
    return (3 * step + 5) % 16;
  return (7 * step) % 16;
}

// One lane's message as 64-byte blocks, its padding and length included.
struct Lane {
  const BYTE *data = nullptr;
  std::size_t length = 0;
  std::size_t blocks = 0; // 0: an empty lane

  static Lane Of(const BYTE *data, std::size_t length) {
    return {data, length, (length + 8) / 64 + 1};
  }

  // Block j: in place when the message holds it whole, else built in pad
  // (its end, the 0x80 byte and the length in bits).
  const BYTE *Block(std::size_t j, BYTE pad[64]) const {
    std::size_t at = j * 64;
    if (at + 64 <= length)
      return data + at;
    std::memset(pad, 0, 64);
    if (at < length)
      std::memcpy(pad, data + at, length - at);
    if (at <= length)
      pad[length - at] = 0x80;
    if (j == blocks - 1) {
      std::uint64_t bits = static_cast<std::uint64_t>(length) * 8;
      for (int i = 0; i < 8; ++i)
        pad[56 + i] = static_cast<BYTE>(bits >> (8 * i));
    }
    return pad;
  }
};

inline __m128i LoadQuarter(const BYTE *row, int q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 16 * q));
}

// The sixteen words of four blocks, word by word across the four.
inline void Transpose4(const BYTE *const rows[4], __m128i m[16]) {
  for (int q = 0; q < 4; ++q) {
    __m128i r0 = LoadQuarter(rows[0], q), r1 = LoadQuarter(rows[1], q);
    __m128i r2 = LoadQuarter(rows[2], q), r3 = LoadQuarter(rows[3], q);
    __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
    __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
    m[4 * q] = _mm_unpacklo_epi64(t0, t1);
    m[4 * q + 1] = _mm_unpackhi_epi64(t0, t1);
    m[4 * q + 2] = _mm_unpacklo_epi64(t2, t3);
    m[4 * q + 3] = _mm_unpackhi_epi64(t2, t3);
  }
}

namespace four {

#define ZEL_LANES_TARGET
using V = __m128i;
constexpr int kLanes = 4;
constexpr int kGroups = 4;

inline V Set1(std::uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
inline V Add(V a, V b) { return _mm_add_epi32(a, b); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
inline V Or(V a, V b) { return _mm_or_si128(a, b); }
inline V Xor(V a, V b) { return _mm_xor_si128(a, b); }
template <int kBits> inline V Shl(V x) { return _mm_slli_epi32(x, kBits); }
template <int kBits> inline V Shr(V x) { return _mm_srli_epi32(x, kBits); }
#define ZEL_LANES_OWN_TRANSPOSE
inline void Transpose(const BYTE *const rows[kLanes], V m[16]) {
  Transpose4(rows, m);
}
inline V Load(const void *words) {
  return _mm_load_si128(static_cast<const V *>(words));
}
inline void StoreWords(V x, std::uint32_t *out) {
  _mm_store_si128(reinterpret_cast<V *>(out), x);
}

#include "data/BCRecordCheckLanes.inc"
#undef ZEL_LANES_OWN_TRANSPOSE
#undef ZEL_LANES_TARGET

} // namespace four

#if ZEL_CHECK_WIDE_LANES

namespace eight {

#define ZEL_LANES_TARGET __attribute__((target("avx2")))
using V = __m256i;
constexpr int kLanes = 8;
// Four groups: fewer leave the steps waiting on one another.
constexpr int kGroups = 4;

ZEL_LANES_TARGET inline V Set1(std::uint32_t x) {
  return _mm256_set1_epi32(static_cast<int>(x));
}
ZEL_LANES_TARGET inline V Add(V a, V b) { return _mm256_add_epi32(a, b); }
ZEL_LANES_TARGET inline V And(V a, V b) { return _mm256_and_si256(a, b); }
ZEL_LANES_TARGET inline V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
ZEL_LANES_TARGET inline V Or(V a, V b) { return _mm256_or_si256(a, b); }
ZEL_LANES_TARGET inline V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
template <int kBits> ZEL_LANES_TARGET inline V Shl(V x) {
  return _mm256_slli_epi32(x, kBits);
}
template <int kBits> ZEL_LANES_TARGET inline V Shr(V x) {
  return _mm256_srli_epi32(x, kBits);
}
// Blocks 0-3 in the low halves, 4-7 in the high ones: here two turns of
// four in the narrow registers beat the turn in the wide ones.
#define ZEL_LANES_OWN_TRANSPOSE
ZEL_LANES_TARGET inline void Transpose(const BYTE *const rows[kLanes],
                                       V m[16]) {
  __m128i low[16], high[16];
  Transpose4(rows, low);
  Transpose4(rows + 4, high);
  for (int w = 0; w < 16; ++w)
    m[w] = _mm256_inserti128_si256(_mm256_castsi128_si256(low[w]), high[w], 1);
}
ZEL_LANES_TARGET inline V Load(const void *words) {
  return _mm256_load_si256(static_cast<const V *>(words));
}
ZEL_LANES_TARGET inline void StoreWords(V x, std::uint32_t *out) {
  _mm256_store_si256(reinterpret_cast<V *>(out), x);
}

#include "data/BCRecordCheckLanes.inc"
#undef ZEL_LANES_OWN_TRANSPOSE
#undef ZEL_LANES_TARGET

} // namespace eight

// GCC 12 takes the undefined fill of the AVX-512 intrinsics for a value
// used before it is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace sixteen {

#define ZEL_LANES_TARGET __attribute__((target("avx512f")))
using V = __m512i;
constexpr int kLanes = 16;
// Four groups: fewer leave the steps waiting on one another.
constexpr int kGroups = 4;

ZEL_LANES_TARGET inline V Set1(std::uint32_t x) {
  return _mm512_set1_epi32(static_cast<int>(x));
}
ZEL_LANES_TARGET inline V Add(V a, V b) { return _mm512_add_epi32(a, b); }
ZEL_LANES_TARGET inline V And(V a, V b) { return _mm512_and_si512(a, b); }
ZEL_LANES_TARGET inline V AndNot(V a, V b) { return _mm512_andnot_si512(a, b); }
ZEL_LANES_TARGET inline V Or(V a, V b) { return _mm512_or_si512(a, b); }
ZEL_LANES_TARGET inline V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
template <int kBits> ZEL_LANES_TARGET inline V Shl(V x) {
  return _mm512_slli_epi32(x, kBits);
}
template <int kBits> ZEL_LANES_TARGET inline V Shr(V x) {
  return _mm512_srli_epi32(x, kBits);
}
// Quarter q of blocks i, 4 + i, 8 + i and 12 + i, side by side in the
// register's quarters, each loaded straight in.
ZEL_LANES_TARGET inline V Quarter(const BYTE *const rows[kLanes], int i,
                                  int q) {
  V x = _mm512_castsi128_si512(LoadQuarter(rows[i], q));
  x = _mm512_inserti32x4(x, LoadQuarter(rows[4 + i], q), 1);
  x = _mm512_inserti32x4(x, LoadQuarter(rows[8 + i], q), 2);
  return _mm512_inserti32x4(x, LoadQuarter(rows[12 + i], q), 3);
}
ZEL_LANES_TARGET inline V UnpackLo32(V a, V b) {
  return _mm512_unpacklo_epi32(a, b);
}
ZEL_LANES_TARGET inline V UnpackHi32(V a, V b) {
  return _mm512_unpackhi_epi32(a, b);
}
ZEL_LANES_TARGET inline V UnpackLo64(V a, V b) {
  return _mm512_unpacklo_epi64(a, b);
}
ZEL_LANES_TARGET inline V UnpackHi64(V a, V b) {
  return _mm512_unpackhi_epi64(a, b);
}
ZEL_LANES_TARGET inline V Load(const void *words) {
  return _mm512_load_si512(words);
}
ZEL_LANES_TARGET inline void StoreWords(V x, std::uint32_t *out) {
  _mm512_storeu_si512(out, x);
}

#include "data/BCRecordCheckLanes.inc"
#undef ZEL_LANES_TARGET

} // namespace sixteen
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
#endif

void OneByOne(const BYTE *const *spans, const std::size_t *lengths,
              std::size_t count, DWORD *checks) {
  RecordsCheckedAlone() += static_cast<std::int64_t>(count);
  for (std::size_t i = 0; i < count; ++i)
    checks[i] = ComputeCheck(spans[i], lengths[i]);
}

} // namespace

std::atomic<std::int64_t> &RecordsCheckedAlone() {
  static std::atomic<std::int64_t> alone{0};
  return alone;
}

bool HasCheckWay(BCCheckWay way) {
  switch (way) {
  case BCCheckWay::OneByOne:
    return true;
  case BCCheckWay::FourLanes:
#if ZEL_CHECK_LANES
    return true;
#else
    return false;
#endif
  case BCCheckWay::EightLanes:
#if ZEL_CHECK_WIDE_LANES
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
  case BCCheckWay::SixteenLanes:
#if ZEL_CHECK_WIDE_LANES
    return __builtin_cpu_supports("avx512f");
#else
    return false;
#endif
  }
  return false;
}

void ComputeChecksBy(BCCheckWay way, const BYTE *const *spans,
                     const std::size_t *lengths, std::size_t count,
                     DWORD *checks) {
  if (!HasCheckWay(way))
    way = BCCheckWay::OneByOne;
  switch (way) {
#if ZEL_CHECK_WIDE_LANES
  case BCCheckWay::SixteenLanes:
    sixteen::Checks(spans, lengths, count, checks);
    return;
  case BCCheckWay::EightLanes:
    eight::Checks(spans, lengths, count, checks);
    return;
#endif
#if ZEL_CHECK_LANES
  case BCCheckWay::FourLanes:
    four::Checks(spans, lengths, count, checks);
    return;
#endif
  default:
    OneByOne(spans, lengths, count, checks);
  }
}

void ComputeChecks(const BYTE *const *spans, const std::size_t *lengths,
                   std::size_t count, DWORD *checks) {
  static const BCCheckWay widest =
      HasCheckWay(BCCheckWay::SixteenLanes) ? BCCheckWay::SixteenLanes
      : HasCheckWay(BCCheckWay::EightLanes) ? BCCheckWay::EightLanes
      : HasCheckWay(BCCheckWay::FourLanes) ? BCCheckWay::FourLanes
                                           : BCCheckWay::OneByOne;
  ComputeChecksBy(widest, spans, lengths, count, checks);
}
