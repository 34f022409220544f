#include "graphics/ScoreboardColors.hpp"

#include <cmath>
#include <cstdint>

#include "base/Text.hpp"

namespace quelvo {

namespace {

constexpr std::string_view neutralOneHex = "#272B32";
constexpr std::string_view neutralTwoHex = "#F2F3F5";

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char upper(char c) {
    return (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
}

double linearised(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

ScoreboardColors::ScoreboardColors(std::optional<std::string_view> primary,
                                   std::optional<std::string_view> secondary)
    : primary_(validHex(primary)), secondary_(validHex(secondary)) {}

std::optional<std::string> ScoreboardColors::validHex(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::string hex = text::trimmed(*text);
    if (hex.size() != 7 || hex[0] != '#') return std::nullopt;
    for (std::size_t i = 1; i < hex.size(); ++i) {
        if (!isHexDigit(hex[i])) return std::nullopt;
        hex[i] = upper(hex[i]);
    }
    return hex;
}

SrgbColor ScoreboardColors::color(std::string_view text) {
    const std::string hex = validHex(text).value_or(std::string(quelvoDefault));
    const auto value = static_cast<std::uint32_t>(std::stoul(hex.substr(1), nullptr, 16));
    return {((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0,
            1.0};
}

bool ScoreboardColors::usesDarkText(std::string_view text) {
    const SrgbColor c = color(text);
    const double luminance =
        0.2126 * linearised(c.red) + 0.7152 * linearised(c.green) + 0.0722 * linearised(c.blue);
    return (luminance + 0.05) / 0.05 >= 1.05 / (luminance + 0.05);
}

std::string ScoreboardColors::hex(ScoreboardColorChoice choice, std::string_view quelvo) const {
    const std::string base = validHex(quelvo).value_or(std::string(quelvoDefault));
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
    return base;
}

}  // namespace quelvo
