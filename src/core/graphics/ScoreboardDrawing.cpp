/*
 * Supplies the drawing helpers of the scoreboard: strict hex parsing, text colour, badge initials,
 * and the outs and bases of a diamond drawn on a canvas.
 */
#include "graphics/ScoreboardDrawing.hpp"

#include <cstdint>
#include <vector>

#include "base/Text.hpp"

namespace quelvo::ScoreboardDrawing {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An empty base is filled with fully transparent ink, which leaves only its 1.5-wide outline.
void drawBase(Canvas& canvas, double cx, double cy, bool occupied, const SrgbColor& ink) {
    canvas.fillAndStroke({{cx, cy + 5}, {cx + 5, cy}, {cx, cy - 5}, {cx - 5, cy}},
                         withAlpha(ink, occupied ? 1 : 0), ink, 1.5);
}

}  // namespace

// Accepts exactly "#" and six hex digits in either case. Anything else, "#FFF" included, returns
// the caller's fallback with its own alpha.
SrgbColor hexColor(std::optional<std::string_view> text, const SrgbColor& fallback) {
    if (!text || text->size() != 7 || text->front() != '#') return fallback;
    std::uint32_t value = 0;
    for (char c : text->substr(1)) {
        const int digit = hexDigit(c);
        if (digit < 0) return fallback;
        value = value << 4 | std::uint32_t(digit);
    }
    return {((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0,
            1.0};
}

SrgbColor ink(std::string_view backgroundHex) {
    return ScoreboardColors::usesDarkText(backgroundHex) ? black : white;
}

SrgbColor withAlpha(SrgbColor color, double alpha) {
    color.alpha = alpha;
    return color;
}

// Takes the first character of the first two words: "North Valley High" gives "NV". Runs of spaces
// are skipped without counting as words, and an empty name gives no letters.
std::string badgeLetters(std::string_view name) {
    std::string letters;
    int words = 0;
    std::size_t at = 0;
    while (at < name.size() && words < 2) {
        const std::size_t end = std::min(name.find(' ', at), name.size());
        if (end > at) {
            letters += text::prefixCharacters(name.substr(at, end - at), 1);
            ++words;
        }
        // For the last word, end is the size of the name, so this steps past it and ends the loop.
        at = end + 1;
    }
    return text::uppercased(letters);
}

std::string outsText(std::int64_t outs) {
    return std::to_string(outs) + (outs == 1 ? " OUT" : " OUTS");
}

// The outs start at the left edge and the bases are placed from the right, 14 apart. The
// third-base marker reaches 45 in from the right, so a rect narrower than 74 + 45 = 119 makes it
// overlap the text box.
void drawDiamondSituation(Canvas& canvas, const DiamondSituation& situation, const Rect& rect,
                          const SrgbColor& ink) {
    const double midY = rect.y + rect.height / 2;
    canvas.text(outsText(situation.outs), {rect.minX(), midY - 9, 74, 18}, {FontFace::digits, 14},
                ink);
    drawBase(canvas, rect.maxX() - 40, midY - 4, situation.runners.third, ink);
    drawBase(canvas, rect.maxX() - 26, midY + 7, situation.runners.second, ink);
    drawBase(canvas, rect.maxX() - 12, midY - 4, situation.runners.first, ink);
}

}  // namespace quelvo::ScoreboardDrawing
