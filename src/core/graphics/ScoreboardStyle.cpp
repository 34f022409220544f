#include "graphics/ScoreboardStyle.hpp"

#include "graphics/ScoreboardDefaults.hpp"

namespace quelvo {

std::string_view rawValue(ScoreboardStyle style) {
    switch (style) {
        case ScoreboardStyle::classic:
            return "classic";
        case ScoreboardStyle::sportsTV:
            return "sportsTV";
        case ScoreboardStyle::clear:
            return "clear";
        case ScoreboardStyle::compact:
            return "compact";
    }
    return "classic";
}

std::optional<ScoreboardStyle> scoreboardStyle(std::string_view text) {
    for (ScoreboardStyle style : allScoreboardStyles) {
        if (rawValue(style) == text) return style;
    }
    return std::nullopt;
}

std::string_view title(ScoreboardStyle style) {
    switch (style) {
        case ScoreboardStyle::classic:
            return "Quelvo Classic";
        case ScoreboardStyle::sportsTV:
            return "Quelvo SportsTV";
        case ScoreboardStyle::clear:
            return "Quelvo Clear";
        case ScoreboardStyle::compact:
            return "Quelvo Compact";
    }
    return "Quelvo Classic";
}

Size baseSize(ScoreboardStyle style, std::optional<std::string_view> sport) {
    switch (style) {
        case ScoreboardStyle::classic:
            return {510, 140};
        case ScoreboardStyle::sportsTV:
            return {960, 84};
        case ScoreboardStyle::clear:
            return {680, 112};
        case ScoreboardStyle::compact:
            if (ScoreboardDefaults::sportKey(sport) == "volleyball") return {280, 116};
            return {460, 56};
    }
    return {510, 140};
}

double scale(ScoreboardStyle style, std::optional<std::string_view> sport) {
    return ScoreboardDefaults::scale(rawValue(style), sport);
}

Size size(ScoreboardStyle style, std::optional<std::string_view> sport) {
    const Size base = baseSize(style, sport);
    const double s = scale(style, sport);
    return {base.width * s, base.height * s};
}

}  // namespace quelvo
