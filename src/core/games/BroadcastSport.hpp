#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/EnumTable.hpp"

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

// The raw value ("water_polo") is the key on the wire and the sport's identity.
struct BroadcastSportRow {
    BroadcastSport value;
    std::string_view raw;
    bool supportsLocalScoring;
    // The metadata key of a locally kept game that holds the sport's format, if it has one.
    std::optional<std::string_view> localFormatField;
};

template <>
struct EnumRows<BroadcastSport> {
    static constexpr EnumTable table{std::array<BroadcastSportRow, 14>{{
        {BroadcastSport::volleyball, "volleyball", true, "period_format"},
        {BroadcastSport::water_polo, "water_polo", true, std::nullopt},
        {BroadcastSport::basketball, "basketball", true, "period_structure"},
        {BroadcastSport::soccer, "soccer", true, std::nullopt},
        {BroadcastSport::field_hockey, "field_hockey", true, "period_structure"},
        {BroadcastSport::football, "football", true, "period_structure"},
        {BroadcastSport::flag_football, "flag_football", true, "period_structure"},
        {BroadcastSport::baseball, "baseball", true, "scheduled_innings"},
        {BroadcastSport::softball, "softball", true, "scheduled_innings"},
        {BroadcastSport::lacrosse, "lacrosse", true, std::nullopt},
        {BroadcastSport::rugby, "rugby", false, std::nullopt},
        {BroadcastSport::hockey, "hockey", false, std::nullopt},
        {BroadcastSport::tennis, "tennis", false, std::nullopt},
        {BroadcastSport::other, "other", false, std::nullopt},
    }}};
    static constexpr std::string_view refusal = "is not a sport of the catalogue";
};

// Every case in declaration order, the order in which the event step lists them.
inline constexpr auto allBroadcastSports = EnumRows<BroadcastSport>::table.values();

// "Water Polo": the raw value with blanks for "_", each word capitalised.
std::string title(BroadcastSport sport);

inline bool supportsLocalScoring(BroadcastSport sport) {
    return EnumRows<BroadcastSport>::table[sport].supportsLocalScoring;
}

inline std::optional<std::string_view> localFormatField(BroadcastSport sport) {
    return EnumRows<BroadcastSport>::table[sport].localFormatField;
}

// The case whose raw value is exactly the text (case counts).
inline std::optional<BroadcastSport> broadcastSportFromRawValue(std::string_view text) {
    return enumFromRaw<BroadcastSport>(text);
}
// The case for free sport text: trimmed, lower-cased, each blank turned into "_", then compared
// with the raw values. "Field Hockey" and "field_hockey" match; "field-hockey" does not.
std::optional<BroadcastSport> matchingBroadcastSport(std::string_view text);

inline void to_json(nlohmann::json& json, BroadcastSport sport) {
    json = std::string(rawValue(sport));
}

}  // namespace quelvo
