#pragma once

#include <memory>

#include "base/ByteEncoding.hpp"

typedef struct evp_pkey_st EVP_PKEY;

namespace quelvo {

// A key-agreement key made for one exchange and dropped after it.
class X25519PrivateKey {
  public:
    static X25519PrivateKey generate();

    // 32 bytes.
    Bytes publicKey() const;
    // The shared secret with the raw 32-byte `peer`: CryptoFailure::keyFormat when the library
    // refuses the bytes, CryptoFailure::keyAgreement when no secret comes out (a low-order point).
    Bytes sharedSecret(ByteView peer) const;

  private:
    explicit X25519PrivateKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace quelvo
