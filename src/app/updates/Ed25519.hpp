#pragma once

#include "base/ByteEncoding.hpp"

namespace quelvo {

// Whether `signature` (64 bytes) is the Ed25519 signature of `message` under the raw 32-byte
// `publicKey`; any other length is simply not valid.
bool verifyEd25519(ByteView publicKey, ByteView message, ByteView signature);

}  // namespace quelvo
