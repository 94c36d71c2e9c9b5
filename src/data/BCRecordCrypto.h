#pragma once
// The record store's cipher and check: DES in 64-bit output-feedback mode
// under a 7-byte key made from a 32-bit number (the eighth key byte 0, parity
// ignored; the register starts as the 4-byte stamp followed by four zero
// bytes), and a check value made of the first four bytes of an MD5 digest.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kernel/WinTypes.h"

constexpr int kCipherKeySize = 7;
constexpr int kStampSize = 4;

// The cipher key of a store opened with this number. Never changes: files
// written with it must open again in every later build.
void DeriveKey(std::uint32_t number, BYTE key[kCipherKeySize]);

// First four digest bytes read as a little-endian 32-bit value.
DWORD ComputeCheck(const void* data, std::size_t n);

// The length of the shortest leading part of the n bytes that is a record:
// its last four bytes the check of those before them. 0 when none is.
std::size_t CheckedLength(const BYTE* bytes, std::size_t n);

// The checks of count spans at once, as ComputeCheck gives each.
// It takes the widest way this processor has.
void ComputeChecks(const BYTE* const* spans, const std::size_t* lengths, std::size_t count, DWORD* checks);

// The ways of checking many records: one after the other, four side by side
// (SSE2), eight (AVX2) or sixteen (AVX-512).
enum class BCCheckWay { OneByOne, FourLanes, EightLanes, SixteenLanes };
// Whether this build and processor have the way.
bool HasCheckWay(BCCheckWay way);
// ComputeChecks by the given way, or one by one where it is missing.
void ComputeChecksBy(BCCheckWay way, const BYTE* const* spans, const std::size_t* lengths, std::size_t count,
                     DWORD* checks);

// How many records had their check computed alone (ComputeCheck, outside
// the lanes) since the start, for the tests that count how passes check.
std::atomic<std::int64_t>& RecordsCheckedAlone();

// Drops the keystreams kept for stores opened again, so that the next load
// makes its own as the program's first load of the store does (for the
// benchmarks that time that load).
void ForgetSharedKeystreams();

// Four random bytes for the stamp of a new enciphered data file.
bool MakeRandomStamp(BYTE stamp[kStampSize]);

// MD5 against the RFC 1321 test suite and DES against a known answer; the
// program refuses to run its stores when this fails.
int CryptoSelfTest();

// One key's schedule, made once. Apply XORs the keystream that starts at the
// first byte of a span over the bytes (enciphering and deciphering alike);
// ApplyAt starts at an offset inside the span.
class BCCipher {
 public:
  BCCipher();
  ~BCCipher();
  BCCipher(const BCCipher&) = delete;
  BCCipher& operator=(const BCCipher&) = delete;

  void SetKey(const BYTE key[kCipherKeySize]);
  void Apply(const BYTE stamp[kStampSize], BYTE* data, std::size_t n);
  void ApplyAt(const BYTE stamp[kStampSize], std::size_t spanOffset, BYTE* data, std::size_t n);
  // The first n keystream bytes of the stamp; valid until the next call.
  const BYTE* Keystream(const BYTE stamp[kStampSize], std::size_t n);
  // The same, kept alive by the holder (for readers on other threads).
  std::shared_ptr<const std::vector<BYTE>> SharedKeystream(const BYTE stamp[kStampSize], std::size_t n) {
    Keystream(stamp, n);
    return m_cached;
  }
  // Starts making the keystream that Keystream(stamp, n) will ask for, on a
  // thread of its own when it is long and not known already; the calls that
  // ask for it then wait only for the part they need.
  void Prepare(const BYTE stamp[kStampSize], std::size_t n);

 private:
  struct Making;
  // Waits for the keystream being made, or for its first n bytes (when it is
  // that stamp's and that long); false when there is none or it is not.
  bool AwaitMaking(const BYTE stamp[kStampSize], std::size_t n);
  void FinishMaking();
  // The room a keystream of n bytes gets, the have bytes known already.
  static std::size_t RoomFor(std::size_t n, std::size_t have);
  // Keystream after lastBlock (null: from the start of the stamp's stream).
  void Continue(const BYTE* lastBlock, const BYTE stamp[kStampSize], BYTE* out, std::size_t n) const;
  struct Schedule;
  Schedule* m_schedule;
  // Keystream of the last stamp, grown on demand for ApplyAt.
  BYTE m_key[kCipherKeySize] = {};
  BYTE m_cachedStamp[kStampSize] = {};
  std::shared_ptr<const std::vector<BYTE>> m_cached;
  std::unique_ptr<Making> m_making;
};
