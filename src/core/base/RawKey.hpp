#pragma once

#include <openssl/evp.h>

#include "base/ByteEncoding.hpp"
#include "base/CryptoFailure.hpp"

namespace quelvo {

enum class KeyHalf { publicHalf, privateHalf };

// The 32-byte raw form of one half of an Ed25519 or X25519 key.
inline Bytes rawKey(const EVP_PKEY* key, KeyHalf half) {
    Bytes out(32);
    std::size_t length = out.size();
    const int done = half == KeyHalf::publicHalf
                         ? EVP_PKEY_get_raw_public_key(key, out.data(), &length)
                         : EVP_PKEY_get_raw_private_key(key, out.data(), &length);
    if (done != 1 || length != out.size()) throwCrypto(CryptoFailure::failure);
    return out;
}

}  // namespace quelvo
