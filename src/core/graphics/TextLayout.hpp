#pragma once

#include <functional>
#include <string_view>

namespace quelvo {

// The typeface of every drawn text: Inter, pinned through a private font configuration that
// holds only Inter's own files, so the program looks the same on every machine.
enum class FontFace {
    // Inter Semi Bold.
    system,
    // Inter Semi Bold with tabular figures, so scores and clocks keep their width.
    digits,
    // Inter Bold with tabular figures.
    boldDigits,
};

struct Font {
    FontFace face = FontFace::digits;
    // In pixels of the 1280x720 canvas.
    double size = 12;
};

// Measurements on the canvas's scale, for the shrink-to-fit searches.
namespace TextLayout {

// The width of the text set on one line.
double width(std::string_view text, const Font& font);
// The height of the text wrapped at word boundaries into lines of `lineWidth`.
double wrappedHeight(std::string_view text, const Font& font, double lineWidth);

// The largest size from `start` down in steps of `step` for which `fits` holds, measuring no
// size at or below `floor`, which is returned when nothing above it fits.
double fittedSize(double start, double floor, double step, const std::function<bool(double)>& fits);

}  // namespace TextLayout

}  // namespace quelvo
