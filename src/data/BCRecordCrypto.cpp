#include "data/BCRecordCrypto.h"

// The store needs single DES, which only the low-level interface still offers.
#define OPENSSL_SUPPRESS_DEPRECATED 1
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "data/BCRecordDes.h"

namespace {

// A double truncated to a 64-bit integer, kept inside the representable range.
std::uint64_t Truncate(double v) {
  if (!std::isfinite(v)) return 0;
  if (v > 9.0e18) v = 9.0e18;
  if (v < -9.0e18) v = -9.0e18;
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
}

unsigned Bits(std::uint64_t v, int shift, unsigned mask) { return static_cast<unsigned>(v >> shift) & mask; }

}  // namespace

// DeriveKey constants (fixed for good; every store and single-object file
// ever written depends on them):
//   n = the number as an unsigned 32-bit value, in double precision
//   a = trunc(sqrt(1234567 n + 89))      b = trunc(sqrt(7 n + 3) * 65536)
//   c = trunc(sin(n) * 1e9)              d = trunc(tan(n) * 1e6)
//   e = trunc(cos(0.5 n + 2) * 1e9)      (two's complement 64-bit)
//   key[0] = (n >> 3 & 0x3)    | (a >> 5 & 0xC)
//   key[1] = (c >> 7 & 0x9)    | ((3 n) >> 11 & 0x6)
//   key[2] = (b >> 2 & 0x5)    | (d >> 9 & 0xA)
//   key[3] = (n >> 17 & 0x3)   | (e >> 4 & 0xC)
//   key[4] = (a >> 13 & 0x6)   | (n >> 25 & 0x9)
//   key[5] = (c >> 19 & 0x3)   | (d >> 3 & 0xC)
//   key[6] = (e >> 11 & 0x5)   | (b >> 8 & 0xA)
void DeriveKey(std::uint32_t number, BYTE key[kCipherKeySize]) {
  const double n = static_cast<double>(number);
  const std::uint64_t a = Truncate(std::sqrt(1234567.0 * n + 89.0));
  const std::uint64_t b = Truncate(std::sqrt(7.0 * n + 3.0) * 65536.0);
  const std::uint64_t c = Truncate(std::sin(n) * 1e9);
  const std::uint64_t d = Truncate(std::tan(n) * 1e6);
  const std::uint64_t e = Truncate(std::cos(0.5 * n + 2.0) * 1e9);
  const std::uint64_t num = number;
  key[0] = static_cast<BYTE>(Bits(num, 3, 0x3) | Bits(a, 5, 0xC));
  key[1] = static_cast<BYTE>(Bits(c, 7, 0x9) | Bits(num * 3, 11, 0x6));
  key[2] = static_cast<BYTE>(Bits(b, 2, 0x5) | Bits(d, 9, 0xA));
  key[3] = static_cast<BYTE>(Bits(num, 17, 0x3) | Bits(e, 4, 0xC));
  key[4] = static_cast<BYTE>(Bits(a, 13, 0x6) | Bits(num, 25, 0x9));
  key[5] = static_cast<BYTE>(Bits(c, 19, 0x3) | Bits(d, 3, 0xC));
  key[6] = static_cast<BYTE>(Bits(e, 11, 0x5) | Bits(b, 8, 0xA));
}

DWORD ComputeCheck(const void* data, std::size_t n) {
  // The one-shot call also wipes its context, which holds nothing secret
  // here and costs a good part of a short record's check.
  unsigned char digest[MD5_DIGEST_LENGTH];
  MD5_CTX context;
  MD5_Init(&context);
  MD5_Update(&context, data, n);
  MD5_Final(digest, &context);
  return static_cast<DWORD>(digest[0]) | (static_cast<DWORD>(digest[1]) << 8) | (static_cast<DWORD>(digest[2]) << 16) |
         (static_cast<DWORD>(digest[3]) << 24);
}

std::size_t CheckedLength(const BYTE* bytes, std::size_t n) {
  // The digest of each longer body goes on from the one before.
  MD5_CTX body;
  MD5_Init(&body);
  for (std::size_t length = 4; length <= n; ++length) {
    MD5_CTX finished = body;
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5_Final(digest, &finished);
    if (std::memcmp(digest, bytes + length - 4, 4) == 0) return length;
    MD5_Update(&body, bytes + length - 4, 1);
  }
  return 0;
}

bool MakeRandomStamp(BYTE stamp[kStampSize]) { return RAND_bytes(stamp, kStampSize) == 1; }

struct BCCipher::Schedule {
  BCDesSchedule schedule;
};

// A keystream made on a thread while the cipher's caller goes on: the
// thread writes bytes past ready only, and readers wait until ready covers
// what they read.
struct BCCipher::Making {
  BYTE stamp[kStampSize] = {};
  std::shared_ptr<std::vector<BYTE>> bytes;
  std::atomic<std::size_t> ready{0};
  std::thread worker;
};

namespace {

// The thread publishes its progress in steps of this many bytes.
constexpr std::size_t kMakingStep = 64 * 1024;
// Shorter keystreams are made by the caller: a thread costs more than they do.
constexpr std::size_t kMadeAside = 256 * 1024;

void MakeKeystream(const BCDesSchedule& schedule, const BYTE* lastBlock, const BYTE stamp[kStampSize], BYTE* out,
                   std::size_t n, std::atomic<std::size_t>* ready = nullptr, std::size_t readyFrom = 0) {
  BYTE reg[8] = {};
  if (lastBlock)
    std::memcpy(reg, lastBlock, 8);
  else
    std::memcpy(reg, stamp, kStampSize);
  // Output feedback: the register after a block is that block of keystream.
  for (std::size_t done = 0; done < n;) {
    std::size_t step = std::min(n - done, ready ? kMakingStep : n);
    DesKeystream(schedule, reg, out + done, step);
    done += step;
    if (done < n) std::memcpy(reg, out + done - 8, 8);
    if (ready) {
      ready->store(readyFrom + done, std::memory_order_release);
      ready->notify_all();
    }
  }
}

}  // namespace

BCCipher::BCCipher() : m_schedule(new Schedule()) {}
BCCipher::~BCCipher() {
  FinishMaking();
  delete m_schedule;
}

void BCCipher::SetKey(const BYTE key[kCipherKeySize]) {
  FinishMaking();
  BYTE block[8] = {};
  std::memcpy(block, key, kCipherKeySize);
  DesSchedule(block, &m_schedule->schedule);
  std::memcpy(m_key, key, kCipherKeySize);
  m_cached.reset();
}

void BCCipher::Continue(const BYTE* lastBlock, const BYTE stamp[kStampSize], BYTE* out, std::size_t n) const {
  MakeKeystream(m_schedule->schedule, lastBlock, stamp, out, n);
}

// Every span starts the keystream afresh, so one cached keystream of the
// stamp serves every record.
void BCCipher::Apply(const BYTE stamp[kStampSize], BYTE* data, std::size_t n) { ApplyAt(stamp, 0, data, n); }

void BCCipher::ApplyAt(const BYTE stamp[kStampSize], std::size_t spanOffset, BYTE* data, std::size_t n) {
  const BYTE* keystream = Keystream(stamp, spanOffset + n) + spanOffset;
  for (std::size_t i = 0; i < n; ++i) data[i] ^= keystream[i];
}

namespace {

// Keystreams of recently used keys and stamps, shared by every store of the
// process: a store opened again (the owner logging in again) needs no new
// DES work for its index and records.
struct KeystreamCache {
  struct Item {
    BYTE key[kCipherKeySize];
    BYTE stamp[kStampSize];
    std::shared_ptr<const std::vector<BYTE>> bytes;
  };
  static constexpr std::size_t kItems = 8;
  // A keystream stays for the life of the process: a store of up to about
  // half a million records has its index's kept, a larger one pays again at each
  // load rather than hold that much memory for ever.
  static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;
  std::mutex lock;
  std::vector<Item> items;  // most recent last

  std::shared_ptr<const std::vector<BYTE>> Find(const BYTE* key, const BYTE* stamp, std::size_t n) {
    std::lock_guard<std::mutex> guard(lock);
    for (std::size_t i = 0; i < items.size(); ++i) {
      Item& item = items[i];
      if (std::memcmp(item.key, key, kCipherKeySize) || std::memcmp(item.stamp, stamp, kStampSize)) continue;
      if (item.bytes->size() < n) return item.bytes;
      std::rotate(items.begin() + static_cast<long>(i), items.begin() + static_cast<long>(i) + 1, items.end());
      return items.back().bytes;
    }
    return nullptr;
  }
  void Put(const BYTE* key, const BYTE* stamp, std::shared_ptr<const std::vector<BYTE>> bytes) {
    if (bytes->size() > kMaxBytes) return;
    std::lock_guard<std::mutex> guard(lock);
    for (auto it = items.begin(); it != items.end(); ++it)
      if (!std::memcmp(it->key, key, kCipherKeySize) && !std::memcmp(it->stamp, stamp, kStampSize)) {
        items.erase(it);
        break;
      }
    if (items.size() == kItems) items.erase(items.begin());
    Item item;
    std::memcpy(item.key, key, kCipherKeySize);
    std::memcpy(item.stamp, stamp, kStampSize);
    item.bytes = std::move(bytes);
    items.push_back(std::move(item));
  }
};

// Never destroyed: stores that are program-wide objects still write their
// last entries while the program's statics go away.
KeystreamCache& SharedKeystreams() {
  static KeystreamCache* cache = new KeystreamCache();
  return *cache;
}

}  // namespace

void ForgetSharedKeystreams() {
  KeystreamCache& cache = SharedKeystreams();
  std::lock_guard<std::mutex> guard(cache.lock);
  cache.items.clear();
}

std::size_t BCCipher::RoomFor(std::size_t n, std::size_t have) {
  // A keystream that grows step by step (an index growing by an entry at a
  // time) at least doubles; one asked for whole gets a quarter more room.
  std::size_t size = std::max<std::size_t>({n + n / 4, have * 2, 4096});
  return (size + 7) / 8 * 8;
}

void BCCipher::FinishMaking() {
  if (!m_making) return;
  m_making->worker.join();
  SharedKeystreams().Put(m_key, m_making->stamp, m_making->bytes);
  m_making.reset();
}

bool BCCipher::AwaitMaking(const BYTE stamp[kStampSize], std::size_t n) {
  if (!m_making) return false;
  if (std::memcmp(stamp, m_making->stamp, kStampSize) != 0 || n > m_making->bytes->size()) {
    FinishMaking();
    return false;
  }
  std::size_t ready = m_making->ready.load(std::memory_order_acquire);
  while (ready < n) {
    m_making->ready.wait(ready, std::memory_order_acquire);
    ready = m_making->ready.load(std::memory_order_acquire);
  }
  if (ready == m_making->bytes->size()) FinishMaking();
  return true;
}

void BCCipher::Prepare(const BYTE stamp[kStampSize], std::size_t n) {
  FinishMaking();
  if (n < kMadeAside || (m_cached && !std::memcmp(stamp, m_cachedStamp, kStampSize) && m_cached->size() >= n)) return;
  std::shared_ptr<const std::vector<BYTE>> known = SharedKeystreams().Find(m_key, stamp, n);
  if (known && known->size() >= n) return;
  auto making = std::make_unique<Making>();
  std::memcpy(making->stamp, stamp, kStampSize);
  making->bytes = std::make_shared<std::vector<BYTE>>(RoomFor(n, 0));
  BYTE* out = making->bytes->data();
  std::size_t size = making->bytes->size();
  std::atomic<std::size_t>* ready = &making->ready;
  const BCDesSchedule schedule = m_schedule->schedule;
  BYTE start[kStampSize];
  std::memcpy(start, stamp, kStampSize);
  try {
    making->worker = std::thread([schedule, start, out, size, ready] {
      MakeKeystream(schedule, nullptr, start, out, size, ready);
    });
  } catch (const std::system_error&) {
    return;  // made by the first call that needs it
  }
  m_making = std::move(making);
  // What the thread makes becomes the stamp's keystream, shared when done.
  m_cached = m_making->bytes;
  std::memcpy(m_cachedStamp, stamp, kStampSize);
}

const BYTE* BCCipher::Keystream(const BYTE stamp[kStampSize], std::size_t n) {
  if (AwaitMaking(stamp, n)) return m_cached->data();
  bool sameStamp = m_cached && std::memcmp(stamp, m_cachedStamp, kStampSize) == 0;
  if (sameStamp && m_cached->size() >= n) return m_cached->data();
  std::shared_ptr<const std::vector<BYTE>> known = sameStamp ? m_cached : SharedKeystreams().Find(m_key, stamp, 0);
  std::memcpy(m_cachedStamp, stamp, kStampSize);
  if (known && known->size() >= n) {
    m_cached = known;
    return m_cached->data();
  }
  std::size_t have = known ? known->size() : 0;
  std::size_t size = RoomFor(n, have);
  auto bytes = std::make_shared<std::vector<BYTE>>(size);
  if (have) std::memcpy(bytes->data(), known->data(), have);
  Continue(have ? known->data() + have - 8 : nullptr, stamp, bytes->data() + have, size - have);
  m_cached = bytes;
  SharedKeystreams().Put(m_key, stamp, m_cached);
  return m_cached->data();
}

int CryptoSelfTest() {
  struct Vector { const char* text; const char* digest; };
  static const Vector kSuite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Vector& v : kSuite) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(v.text, std::strlen(v.text), digest, &length, EVP_md5(), nullptr) || length != 16) return 0;
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    if (std::strcmp(hex, v.digest) != 0) return 0;
  }
  // DES known answer: key 0123456789ABCDEF, plain "Now is t" -> 3FA40E8A984D4815.
  DES_cblock key = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  DES_cblock block = {'N', 'o', 'w', ' ', 'i', 's', ' ', 't'};
  const unsigned char expected[8] = {0x3F, 0xA4, 0x0E, 0x8A, 0x98, 0x4D, 0x48, 0x15};
  DES_key_schedule schedule;
  DES_set_key_unchecked(&key, &schedule);
  DES_ecb_encrypt(&block, &block, &schedule, DES_ENCRYPT);
  if (std::memcmp(block, expected, 8) != 0) return 0;
  // The same answer from the store's own rounds, and their keystream against
  // the library's output feedback.
  BCDesSchedule own;
  DesSchedule(key, &own);
  BYTE plain[8] = {'N', 'o', 'w', ' ', 'i', 's', ' ', 't'}, ours[8];
  DesEncrypt(own, plain, ours);
  if (std::memcmp(ours, expected, 8) != 0) return 0;
  BYTE stream[64];
  DesKeystream(own, plain, stream, sizeof stream);
  DES_cblock reg = {'N', 'o', 'w', ' ', 'i', 's', ' ', 't'};
  for (std::size_t at = 0; at < sizeof stream; at += 8) {
    DES_ecb_encrypt(&reg, &reg, &schedule, DES_ENCRYPT);
    if (std::memcmp(reg, stream + at, 8) != 0) return 0;
  }
  return 1;
}
