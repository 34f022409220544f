/*
 * Compares secrets by content and prints a fixed placeholder for them.
 */
#include "base/Secret.hpp"

#include <openssl/crypto.h>

#include <ostream>

namespace quelvo {

bool operator==(const Secret& a, const Secret& b) {
    // Sizes must match first, because CRYPTO_memcmp reads the same number of bytes from both.
    return a.value_.size() == b.value_.size() &&
           CRYPTO_memcmp(a.value_.data(), b.value_.data(), a.value_.size()) == 0;
}

std::ostream& operator<<(std::ostream& out, const Secret&) {
    return out << redactedText;
}

}  // namespace quelvo
