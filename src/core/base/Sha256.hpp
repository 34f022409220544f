#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ByteEncoding.hpp"

namespace quelvo {

// SHA-256, the digest behind secret-store account names, manifest fingerprints and the camera
// pairing's commitments.
using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(ByteView bytes);

// The digest of the UTF-8 bytes of `text` as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view text);

}  // namespace quelvo
