/*
 * Paints a Scoreboard onto a fresh Canvas and returns the finished still. draw goes from back to
 * front, because later paint covers earlier: the box and its top strip, the stage line with clock
 * and diamond, the column headings, then both rows through drawRow. Coordinates are y-up, so the
 * home row at 85 stands above the away row at 45.
 */
#include "graphics/ClassicScoreboardGraphic.hpp"

#include <string>

#include "graphics/Canvas.hpp"
#include "graphics/ScoreboardDrawing.hpp"

namespace quelvo::ClassicScoreboardGraphic {

namespace {

using namespace ScoreboardDrawing;
using Align = Canvas::Align;

constexpr SrgbColor badgeFallback{0.12, 0.28, 0.43, 1};

// Refers to the Scoreboard's name, logo and branding without owning them, so it must not outlive
// the board.
struct Row {
    const std::string& name;
    std::int64_t score;
    std::int64_t sets;
    const std::optional<LogoFile>& logo;
    const OpponentBranding* branding;
    double y;
};

// A null branding and an absent field both give nothing, so the caller's fallback colour or
// letters apply. The view points into the branding's own string.
std::optional<std::string_view> brandingText(const OpponentBranding* branding,
                                             std::optional<std::string> OpponentBranding::*field) {
    if (!branding || !(branding->*field)) return std::nullopt;
    return *(branding->*field);
}

void drawRow(Canvas& canvas, const Row& row, const Scoreboard& score, const SrgbColor& textInk,
             LogoCache& logos) {
    const double y = row.y;
    if (row.branding) {
        canvas.fill(
            {32, y - 5, 3, 32},
            hexColor(brandingText(row.branding, &OpponentBranding::primaryColor), systemBlue));
        canvas.fill({35, y - 5, 2, 32},
                    hexColor(brandingText(row.branding, &OpponentBranding::secondaryColor), white));
    }
    const Rect square{46, y - 5, 32, 32};
    if (auto logo = logos.decoded(row.logo)) {
        canvas.image(*logo, square);
    } else {
        canvas.fillEllipse(
            square,
            hexColor(brandingText(row.branding, &OpponentBranding::primaryColor), badgeFallback));
        const auto given = brandingText(row.branding, &OpponentBranding::badgeLetters);
        const std::string letters = given ? std::string(*given) : badgeLetters(row.name);
        canvas.text(letters, {46, y + 1, 32, 20}, {FontFace::digits, 12},
                    hexColor(brandingText(row.branding, &OpponentBranding::badgeTextColor), white),
                    Align::center);
    }
    // The name ends short of the next column: 88 + 306 = 394 before the sets at 401, or 88 + 368 =
    // 456 before the score at 467.
    canvas.text(row.name, {88, y - 2, score.volleyball ? 306.0 : 368.0, 30}, {FontFace::digits, 20},
                textInk);
    if (score.volleyball) {
        canvas.text(std::to_string(row.sets), {401, y - 2, 45, 33}, {FontFace::digits, 24}, textInk,
                    Align::center);
    }
    canvas.text(std::to_string(row.score), {467, y - 3, 60, 35}, {FontFace::digits, 26}, textInk,
                Align::center);
}

}  // namespace

StillImage draw(const Scoreboard& score, bool isTop, LogoCache& logos,
                const AffineTransform& placement) {
    const std::string hex =
        score.backgroundHex.value_or(std::string(ScoreboardColors::quelvoDefault));
    const SrgbColor textInk = ink(hex);
    const SrgbColor muted = withAlpha(textInk, 0.75);
    Canvas canvas(placement);
    canvas.fill({32, 32, 510, 140}, ScoreboardColors::color(hex));
    canvas.fill({32, 168, 510, 4}, withAlpha(textInk, 0.35));

    // The text yields to whatever shares its line: 46 + 100 = 146 stays left of a diamond at 158,
    // 46 + 320 = 366 left of the clock box at 386. The diamond is tested first because it needs
    // the narrower limit even when a clock is present too.
    const double stageWidth = score.diamondSituation ? 100 : score.controllerClock ? 320 : 482;
    canvas.text(score.stageText(), {46, 137, stageWidth, 25}, {FontFace::digits, 18}, textInk);
    if (score.controllerClock) {
        canvas.fill({386, 132, 142, 32}, withAlpha(textInk, 0.12));
        canvas.text(*score.controllerClock, {396, 134, 122, 28}, {FontFace::digits, 23}, textInk,
                    Align::center);
    }
    if (score.diamondSituation) {
        drawDiamondSituation(canvas, *score.diamondSituation,
                             {score.controllerClock ? 158.0 : 389.0, 136, 139, 27}, textInk);
    }
    if (score.volleyball) canvas.textAt("SETS", {408, 118}, {FontFace::system, 10}, muted);
    canvas.text(score.volleyball ? "PTS" : "SCORE", {467, 118, 60, 14}, {FontFace::digits, 10},
                muted, Align::center);

    const OpponentBranding* branding = score.awayBranding ? &*score.awayBranding : nullptr;
    drawRow(canvas, {score.home, score.homeScore, score.homeSets, score.homeLogo, nullptr, 85},
            score, textInk, logos);
    drawRow(canvas, {score.away, score.awayScore, score.awaySets, score.awayLogo, branding, 45},
            score, textInk, logos);

    // The box spans y 32 to 172, so the notice goes just below it when isTop is set and just above
    // it otherwise.
    if (score.stale) {
        canvas.textAt(staleNotice, {46, isTop ? 10.0 : 178.0}, {FontFace::system, 13}, orange);
    }
    return canvas.finish();
}

}  // namespace quelvo::ClassicScoreboardGraphic
