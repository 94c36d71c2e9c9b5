#pragma once
// A signing key made for a test (Ed25519, with OpenSSL's libcrypto, which
// the test links): its public half as 64 hexadecimal digits, as the update
// check's setting takes it, and detached signatures of any bytes.
#include <openssl/evp.h>

#include <cstdio>
#include <string>

namespace testsupport {

class SigningKey {
 public:
  SigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
  ~SigningKey() { EVP_PKEY_free(m_key); }
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  std::string PublicHex() const {
    unsigned char raw[32];
    size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(m_key, raw, &length);
    std::string hex;
    char two[3];
    for (size_t i = 0; i < length; ++i) {
      std::snprintf(two, sizeof two, "%02x", raw[i]);
      hex += two;
    }
    return hex;
  }
  std::string Sign(const std::string& bytes) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t length = sizeof signature;
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
    EVP_DigestSign(ctx, signature, &length, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EVP_MD_CTX_free(ctx);
    return std::string(reinterpret_cast<char*>(signature), length);
  }

 private:
  EVP_PKEY* m_key;
};

}  // namespace testsupport
