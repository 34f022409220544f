/*
 * Checks that an exception made from an enum value keeps that value, gives the enum's description
 * as its message, and can be asked for its code through an exception_ptr. The sample enum and its
 * describe function stand in for a real error domain.
 */
#include "base/CodedError.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace quelvo {
namespace sample {

enum class PairingError { unavailable, invalidResponse, unauthorized };

// Kept in the namespace of its enum, where argument-dependent lookup finds it.
std::string_view describe(PairingError code) {
    switch (code) {
        case PairingError::unavailable:
            return "the service is unavailable";
        case PairingError::invalidResponse:
            return "the reply is invalid";
        case PairingError::unauthorized:
            return "the request is not authorized";
    }
    // Reached when a value outside the enumerators is cast to the enum.
    return "unknown pairing error";
}

}  // namespace sample

namespace {

TEST(CodedError, CarriesItsCodeAndDescribesIt) {
    try {
        throw CodedError{sample::PairingError::unauthorized};
    } catch (const CodedError<sample::PairingError>& error) {
        EXPECT_EQ(error.code(), sample::PairingError::unauthorized);
        EXPECT_STREQ(error.what(), "the request is not authorized");
    }
    // Caught as any standard error too, so a generic handler still has a message.
    try {
        throw CodedError{sample::PairingError::invalidResponse};
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "the reply is invalid");
    }
}

TEST(CodedError, CodeOfFindsOnlyItsOwnEnumeration) {
    // Shares an enumerator name with PairingError but is another type, so codeOf must match on the
    // type.
    enum class OtherError { unavailable };
    const auto coded = std::make_exception_ptr(CodedError{sample::PairingError::unauthorized});
    EXPECT_EQ(codeOf<sample::PairingError>(coded), sample::PairingError::unauthorized);
    EXPECT_EQ(codeOf<OtherError>(coded), std::nullopt);
    EXPECT_EQ(codeOf<sample::PairingError>(std::make_exception_ptr(std::runtime_error("plain"))),
              std::nullopt);
    // A null pointer holds no exception to inspect and must still give nullopt.
    EXPECT_EQ(codeOf<sample::PairingError>(nullptr), std::nullopt);
}

}  // namespace
}  // namespace quelvo
