#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/JsonReader.hpp"

namespace quelvo {

// The closed catalogue of sports an operator can choose for a broadcast set up on this machine.
// There is no case for an unknown sport: no sport is an absent optional.
enum class BroadcastSport {
    volleyball,
    water_polo,
    basketball,
    soccer,
    field_hockey,
    football,
    flag_football,
    baseball,
    softball,
    lacrosse,
    rugby,
    hockey,
    tennis,
    other,
};

// Every case in declaration order, the order in which the event step lists them.
inline constexpr std::array<BroadcastSport, 14> allBroadcastSports{
    BroadcastSport::volleyball,    BroadcastSport::water_polo,   BroadcastSport::basketball,
    BroadcastSport::soccer,        BroadcastSport::field_hockey, BroadcastSport::football,
    BroadcastSport::flag_football, BroadcastSport::baseball,     BroadcastSport::softball,
    BroadcastSport::lacrosse,      BroadcastSport::rugby,        BroadcastSport::hockey,
    BroadcastSport::tennis,        BroadcastSport::other,
};

// "water_polo": the key on the wire and the sport's identity.
std::string_view rawValue(BroadcastSport sport);
// "Water Polo": the raw value with blanks for "_", each word capitalised.
std::string title(BroadcastSport sport);
bool supportsLocalScoring(BroadcastSport sport);
// The metadata key of a locally kept game that holds the sport's format, if it has one.
std::optional<std::string_view> localFormatField(BroadcastSport sport);

// The case whose raw value is exactly the text (case counts).
std::optional<BroadcastSport> broadcastSportFromRawValue(std::string_view text);
// The case for free sport text: trimmed, lower-cased, each blank turned into "_", then compared
// with the raw values. "Field Hockey" and "field_hockey" match; "field-hockey" does not.
std::optional<BroadcastSport> matchingBroadcastSport(std::string_view text);

inline void to_json(nlohmann::json& json, BroadcastSport sport) {
    json = std::string(rawValue(sport));
}

template <>
struct JsonDecode<BroadcastSport> {
    static BroadcastSport decode(const JsonNode& node);
};

}  // namespace quelvo
