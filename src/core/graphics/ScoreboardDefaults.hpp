#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

// How a sport's scoreboard starts out: its style and placement (raw values), whether it is on,
// and the scale of the classic style.
struct ScoreboardDefaults {
    std::string style;
    std::string placement;
    bool visible = true;
    double classicScale = 0.9;

    friend bool operator==(const ScoreboardDefaults&, const ScoreboardDefaults&) = default;

    // The canonical key of a sport name written in any letter case, with any spaces or
    // punctuation: "Water Polo" and "WATER_POLO" give "water_polo"; no name gives "generic".
    static std::string sportKey(std::optional<std::string_view> sport);

    static ScoreboardDefaults forSport(std::optional<std::string_view> sport);

    // The drawing scale of a style (by raw value) for a sport: compact 1.0, classic the sport's
    // classicScale, anything else 0.8.
    static double scale(std::string_view style, std::optional<std::string_view> sport);
};

}  // namespace quelvo
