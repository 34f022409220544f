/*
 * Normalises team colours, converts colour text to sRGB components, picks dark or light text by
 * contrast, and resolves an operator's choice to a hex colour.
 */
#include "graphics/ScoreboardColors.hpp"

#include <cmath>
#include <cstdint>

#include "base/Text.hpp"

namespace quelvo {

namespace {

constexpr std::string_view neutralOneHex = "#272B32";
constexpr std::string_view neutralTwoHex = "#F2F3F5";

// Undoes the sRGB transfer curve, because luminance weights apply to linear light; 0 stays 0 and 1
// stays 1.
double linearised(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

ScoreboardColors::ScoreboardColors(std::optional<std::string_view> primary,
                                   std::optional<std::string_view> secondary)
    : primary_(text::colorHex(primary)), secondary_(text::colorHex(secondary)) {}

SrgbColor ScoreboardColors::color(std::string_view text) {
    // Validation comes before std::stoul, which throws on text without digits. For "#091626" the
    // components are 9/255, 22/255 and 38/255.
    const std::string hex = text::colorHex(text).value_or(std::string(quelvoDefault));
    const auto value = static_cast<std::uint32_t>(std::stoul(hex.substr(1), nullptr, 16));
    return {((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0,
            1.0};
}

bool ScoreboardColors::usesDarkText(std::string_view text) {
    const SrgbColor c = color(text);
    const double luminance =
        0.2126 * linearised(c.red) + 0.7152 * linearised(c.green) + 0.0722 * linearised(c.blue);
    // Compares contrast against black with contrast against white; they meet at a luminance of
    // about 0.179, and a tie goes to dark text. "#777777", at about 0.185, gets dark text.
    return (luminance + 0.05) / 0.05 >= 1.05 / (luminance + 0.05);
}

std::string ScoreboardColors::hex(ScoreboardColorChoice choice, std::string_view quelvo) const {
    const std::string base = text::colorHex(quelvo).value_or(std::string(quelvoDefault));
    switch (choice) {
        case ScoreboardColorChoice::quelvo:
            return base;
        case ScoreboardColorChoice::neutralOne:
            return std::string(neutralOneHex);
        case ScoreboardColorChoice::neutralTwo:
            return std::string(neutralTwoHex);
        case ScoreboardColorChoice::teamOne:
            return primary_.value_or(base);
        case ScoreboardColorChoice::teamTwo:
            return secondary_.value_or(base);
    }
    // Reached only by a value outside the enumerators.
    return base;
}

}  // namespace quelvo
