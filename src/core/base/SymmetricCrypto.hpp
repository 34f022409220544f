#pragma once

#include <cstddef>

#include "base/ByteEncoding.hpp"

namespace quelvo {

// The symmetric steps of a key exchange, over OpenSSL. Failures throw CodedError<CryptoFailure>.

// `count` bytes from the system's cryptographically secure source.
Bytes secureRandomBytes(std::size_t count);

// HKDF with SHA-256 (RFC 5869).
Bytes hkdfSha256(ByteView keyMaterial, ByteView salt, ByteView info, std::size_t length);

// AES-256-GCM in combined form: 12-byte nonce, ciphertext, 16-byte tag.
inline constexpr std::size_t aesGcmNonceSize = 12;
inline constexpr std::size_t aesGcmTagSize = 16;

Bytes aesGcmSeal(ByteView key, ByteView plaintext, ByteView associatedData);
// CryptoFailure::parameterSize below 28 bytes; CryptoFailure::authentication when the tag does
// not verify, in which case no plaintext leaves.
Bytes aesGcmOpen(ByteView key, ByteView sealed, ByteView associatedData);

}  // namespace quelvo
