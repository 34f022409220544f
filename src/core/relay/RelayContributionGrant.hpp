#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/Uuid.hpp"
#include "platform/Clock.hpp"
#include "relay/RelayContributionConfiguration.hpp"
#include "relay/RelayContributionConnection.hpp"

namespace quelvo {

// The relay's permission to push one input now, valid for at most 130 seconds.
struct RelayContributionGrant {
    // A whole number 1 ... 2^53 - 1, or a UUID.
    using Generation = std::variant<std::int64_t, Uuid>;

    static constexpr std::int64_t latestSequence = 9'007'199'254'740'991;
    static constexpr double longestValiditySeconds = 130;
    static constexpr std::size_t tokenBytes = 43;

    Secret token;
    // Milliseconds since 1970.
    double expiresAt = 0;
    Uuid sessionId;
    std::string inputId;
    std::string role;
    std::string path;
    std::string contributionOrigin;
    Generation generation;

    // The server and stream key for the session and input asked for; throws
    // RelayContributionFailure (invalidResponse) unless the grant answers exactly that request,
    // is for `config`'s origin, and expires after `now` by at most 130 s.
    RelayContributionConnection connection(const RelayContributionConfiguration& config,
                                           const Uuid& sessionID, const std::string& inputID,
                                           WallTime now) const;

    // 1 to 128 bytes of ASCII letters, digits, "_" and "-".
    static bool opaque(std::string_view text);
};

template <>
struct JsonDecode<RelayContributionGrant::Generation> {
    // Throws RelayContributionFailure (invalidResponse) for any other value.
    static RelayContributionGrant::Generation decode(const JsonNode& node);
};

// Every member required, others ignored; the decoder's own JsonError for a missing or
// mistyped one.
template <>
struct JsonDecode<RelayContributionGrant> {
    static RelayContributionGrant decode(const JsonNode& node);
};

}  // namespace quelvo
