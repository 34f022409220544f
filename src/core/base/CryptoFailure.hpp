#pragma once

#include <string_view>

#include "base/CodedError.hpp"

namespace quelvo {

// A refusal of the cryptographic primitives, thrown as CodedError<CryptoFailure>. It carries no
// operator text of its own: the caller decides what the operator reads.
enum class CryptoFailure {
    keyFormat,       // bytes that are no key of the asked kind
    keyAgreement,    // no shared secret with this peer key
    parameterSize,   // a sealed box too short to hold nonce and tag
    authentication,  // wrong key, other associated data or altered bytes
    failure,         // the library failed in some other way
};

inline std::string_view describe(CryptoFailure failure) {
    switch (failure) {
        case CryptoFailure::keyFormat:
            return "invalid key format";
        case CryptoFailure::keyAgreement:
            return "key agreement failed";
        case CryptoFailure::parameterSize:
            return "invalid parameter size";
        case CryptoFailure::authentication:
            return "authentication failure";
        case CryptoFailure::failure:
            break;
    }
    return "cryptographic operation failed";
}

[[noreturn]] inline void throwCrypto(CryptoFailure failure) {
    throw CodedError<CryptoFailure>(failure);
}

}  // namespace quelvo
