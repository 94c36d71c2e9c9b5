/*
 * Checks a file against a detached Ed25519 signature with OpenSSL. The key is decoded from
 * hexadecimal, both files are read whole into memory, and the sizes are tested before OpenSSL sees
 * the data. Each failure, from a missing file to a bad digit, gives the same false, so a caller
 * cannot tell them apart.
 */
#include "integration/BCUpdateSignature.h"

#include <openssl/evp.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "ui/BCContactCommands.h"

const char kUpdateSigningKeyValue[] = "Update Signing Key";

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

bool ReadAll(const std::string& path, std::vector<unsigned char>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Takes two digits per byte in either case: "1F" gives 1 * 16 + 15 = 31. Empty text succeeds with
// no bytes, so the caller has to check the length.
bool FromHex(const std::string& hex, std::vector<unsigned char>* bytes) {
  if (hex.size() % 2) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (char c : {hex[i], hex[i + 1]}) {
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    bytes->push_back(static_cast<unsigned char>(value));
  }
  return true;
}

}  // namespace

std::string ReadUpdateSigningKey() { return ReadDeploymentText(kUpdateSigningKeyValue); }

bool VerifyUpdateSignature(const std::string& filePath, const std::string& signaturePath,
                           const std::string& publicKeyHex) {
  std::vector<unsigned char> key, signature, file;
  if (!FromHex(publicKeyHex, &key) || key.size() != kKeyBytes) return false;
  // The signature file is raw bytes, so even a trailing line break makes it 65 long and fails it.
  if (!ReadAll(signaturePath, &signature) || signature.size() != kSignatureBytes) return false;
  if (!ReadAll(filePath, &file)) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), &EVP_PKEY_free);
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // The digest argument is null because Ed25519 hashes internally; it also works in one call only,
  // which is why the whole file is in memory.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // A mismatch gives 0 and other errors can be negative, so only 1 counts as valid.
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), file.data(), file.size()) == 1;
}
