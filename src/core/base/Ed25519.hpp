#pragma once

#include <memory>

#include "base/ByteEncoding.hpp"

typedef struct evp_pkey_st EVP_PKEY;

namespace quelvo {

// Whether `signature` (64 bytes) is the Ed25519 signature of `message` under the raw 32-byte
// `publicKey`; any other length is simply not valid.
bool verifyEd25519(ByteView publicKey, ByteView message, ByteView signature);

// Throws CryptoFailure::keyFormat when the library refuses `publicKey` as an Ed25519 key.
void checkEd25519PublicKey(ByteView publicKey);

// A long-term Ed25519 signing key. Its raw form is the 32-byte seed.
class Ed25519PrivateKey {
  public:
    static Ed25519PrivateKey generate();
    // Throws CryptoFailure::keyFormat unless `raw` is 32 bytes the library takes.
    static Ed25519PrivateKey fromRaw(ByteView raw);

    Bytes raw() const;
    Bytes publicKey() const;
    // 64 bytes.
    Bytes sign(ByteView message) const;

  private:
    explicit Ed25519PrivateKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace quelvo
