#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/ByteEncoding.hpp"
#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// A team as this machine keeps it. The profile enforces nothing: colours are checked where they
// are used, name rules belong to the setup draft, the ad-hoc broadcast and the team library.
struct LocalTeamProfile {
    static constexpr std::string_view defaultPrimary = "#17365D";
    static constexpr std::string_view defaultSecondary = "#F0B429";

    Uuid id = Uuid::random();
    std::string name;
    std::string mascot;
    std::string primary{defaultPrimary};
    std::string secondary{defaultSecondary};
    // An encoded PNG or JPEG file.
    std::optional<Bytes> logo;

    friend bool operator==(const LocalTeamProfile&, const LocalTeamProfile&) = default;
};

// "id" (upper-case UUID), "name", "mascot", "primary", "secondary", and "logo" in Base64 only
// when there is one, in that order.
nlohmann::ordered_json toJson(const LocalTeamProfile& profile);

// Every key but "logo" is required; a logo must be Base64 of a PNG or JPEG file within the
// logo limits, read from its header. Unknown keys are ignored.
template <>
struct JsonDecode<LocalTeamProfile> {
    static LocalTeamProfile decode(const JsonNode& node);
};

}  // namespace quelvo
