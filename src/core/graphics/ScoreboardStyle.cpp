/*
 * Gives each style its unscaled board size and multiplies it by the scale that ScoreboardDefaults
 * holds for the style and sport. Drawing code lays out in the base size, while placement works
 * with the scaled one.
 */
#include "graphics/ScoreboardStyle.hpp"

#include "graphics/ScoreboardDefaults.hpp"

namespace quelvo {

Size baseSize(ScoreboardStyle style, std::optional<std::string_view> sport) {
    switch (style) {
        case ScoreboardStyle::classic:
            return {510, 140};
        case ScoreboardStyle::sportsTV:
            return {960, 84};
        case ScoreboardStyle::clear:
            return {680, 112};
        case ScoreboardStyle::compact:
            // The sport is canonicalised before the comparison, so aliases of volleyball get the
            // stacked board too.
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
