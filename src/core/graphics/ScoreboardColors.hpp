#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "graphics/ScoreboardColorChoice.hpp"

namespace quelvo {

// A colour in sRGB, components 0...1.
struct SrgbColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    friend bool operator==(const SrgbColor&, const SrgbColor&) = default;
};

// A team's two colours, each a normalised colour text or none.
struct ScoreboardColors {
    static constexpr std::string_view quelvoDefault = "#091626";

    ScoreboardColors() = default;
    // Each argument through text::colorHex: a missing or invalid colour becomes none.
    ScoreboardColors(std::optional<std::string_view> primary,
                     std::optional<std::string_view> secondary);

    const std::optional<std::string>& primary() const { return primary_; }
    const std::optional<std::string>& secondary() const { return secondary_; }

    // The colour of the text, or of the default colour when the text is invalid.
    static SrgbColor color(std::string_view text);
    // Black text contrasts at least as well as white on this colour (WCAG relative luminance).
    static bool usesDarkText(std::string_view text);

    // The background colour the choice stands for; `quelvo` is the default colour as the
    // operator set it, and a missing team colour falls back to it.
    std::string hex(ScoreboardColorChoice choice, std::string_view quelvo) const;

    friend bool operator==(const ScoreboardColors&, const ScoreboardColors&) = default;

  private:
    std::optional<std::string> primary_;
    std::optional<std::string> secondary_;
};

}  // namespace quelvo
