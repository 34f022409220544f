/*
 * Lays out and paints the operator's banner as a still image. Layout works in coordinates whose y
 * grows upwards and needs only to know whether there is a logo, so it does no drawing itself. The
 * visible flag is not consulted here.
 */
#include "graphics/BannerGraphic.hpp"

#include "graphics/Canvas.hpp"
#include "graphics/ScoreboardDrawing.hpp"

namespace quelvo::BannerGraphic {

namespace {

constexpr double textInset = 24;
constexpr double floorSize = 18;

double lineSize(const std::string& text, std::size_t index, double textWidth) {
    const double start = index == 0 ? 30 : 25;
    return TextLayout::fittedSize(start, floorSize, 1, [&](double size) {
        return TextLayout::width(text, {FontFace::digits, size}) <= textWidth;
    });
}

}  // namespace

Layout layout(const BroadcastBanner& banner, const Rect& box, bool hasLogo) {
    Layout result;
    // 48 is the text inset of 24 on both sides.
    result.textWidth = box.width - 48;
    if (hasLogo) {
        const double side = box.height - 24;
        result.logoSquare = Rect{box.maxX() - 16 - side, box.minY() + 12, side, side};
        // The text stops 16 short of the logo. In a box 1216 wide and 102 high at x 32, the logo
        // is 78 square at x 1154, which leaves 1082 for text.
        result.textWidth = (result.logoSquare->minX() - 16) - (box.minX() + textInset);
    }
    const std::vector<std::string> lines = banner.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A single line is centred by its 40-high rectangle; with two, the second sits 37 below
        // the first.
        const double y =
            lines.size() == 1 ? box.y + box.height / 2 - 20 : box.maxY() - 49 - 37 * double(i);
        result.lines.push_back({lines[i],
                                lineSize(lines[i], i, result.textWidth),
                                {box.minX() + textInset, y, result.textWidth, 40}});
    }
    return result;
}

StillImage draw(const BroadcastBanner& banner, const Rect& box, LogoCache& logos) {
    using namespace ScoreboardDrawing;
    Canvas canvas;
    const SrgbColor textInk = ink(banner.backgroundHex);
    canvas.fill(box, ScoreboardColors::color(banner.backgroundHex));
    canvas.fill({box.minX(), box.minY(), 6, box.height}, withAlpha(textInk, 0.35));
    const auto logo = logos.decoded(banner.logo);
    // The layout goes by the decoded logo, so one that yields no image takes no room from the
    // text.
    const Layout laidOut = layout(banner, box, logo != nullptr);
    if (logo) canvas.image(*logo, laidOut.logoSquare->outset(-4));
    for (const Line& line : laidOut.lines) {
        canvas.text(line.text, line.rect, {FontFace::digits, line.size}, textInk);
    }
    return canvas.finish();
}

}  // namespace quelvo::BannerGraphic
