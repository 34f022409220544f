/*
 * Computes SHA-256 digests through OpenSSL's one-shot call, as raw bytes or as hexadecimal text.
 */
#include "base/Sha256.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace quelvo {

Sha256Digest sha256(ByteView bytes) {
    Sha256Digest digest{};
    unsigned int length = 0;
    // A failed call or an unexpected length throws, so the zero-filled array is never returned as
    // a digest.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length != digest.size()) {
        throw std::runtime_error("SHA-256 digest failed");
    }
    return digest;
}

std::string sha256Hex(std::string_view text) {
    return hex::encode(sha256(asBytes(text)));
}

}  // namespace quelvo
