#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/JsonReader.hpp"
#include "base/Uuid.hpp"

namespace quelvo {

// An entry of the game service's opponent directory: the away team's names, colours, badge and
// logo. Colour and address texts are kept as the directory sent them, unchecked.
struct OpponentBranding {
    Uuid id;
    std::string name;
    std::optional<std::string> city;
    std::optional<std::string> state;
    std::optional<std::string> mascot;
    std::optional<std::string> scoreboardLong;
    std::optional<std::string> scoreboardShort;
    std::optional<std::string> abbreviation;
    std::optional<std::string> badgeLetters;
    std::optional<std::string> primaryColor;
    std::optional<std::string> secondaryColor;
    std::optional<std::string> badgeTextColor;
    std::optional<std::string> logoUrl;
    std::int64_t revision = 0;

    // The first of the short, long and full name that is not blank, trimmed; the full name as
    // stored when all three are blank.
    std::string displayName() const;

    // Texts compare by canonical equivalence.
    friend bool operator==(const OpponentBranding& a, const OpponentBranding& b);
};

// Keys are the field names; absent optionals are left out; "id" in upper-case UUID text.
nlohmann::json toJson(const OpponentBranding& branding);

// "id", "name" and "revision" required; an optional that is missing or null is absent. Read in a
// snake_case document, "badge_letters" and "badgeLetters" both fill `badgeLetters`.
template <>
struct JsonDecode<OpponentBranding> {
    static OpponentBranding decode(const JsonNode& node);
};

}  // namespace quelvo
