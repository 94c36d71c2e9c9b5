#pragma once
// The check that a downloaded update comes from the program's maker: a
// detached Ed25519 signature of the file (64 bytes, fetched from the same
// server as "<path>.sig") against the public key in the DefaultPrefs value
// "Update Signing Key" (64 hexadecimal digits). There is no key by default,
// and without one no downloaded file passes.
#include <string>

extern const char kUpdateSigningKeyValue[];

// The key set for this installation, empty when none.
std::string ReadUpdateSigningKey();
// True only when the key is a well-formed key and the signature file holds
// a signature of the file's bytes made with its private half.
bool VerifyUpdateSignature(const std::string& filePath, const std::string& signaturePath,
                           const std::string& publicKeyHex);
