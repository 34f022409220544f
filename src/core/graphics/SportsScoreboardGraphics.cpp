/*
 * Draws one of three board layouts in canvas units, with the lower-left corner at (32, 32) and y
 * pointing up. draw() turns the score into two team records, home first, and passes them to the
 * layout of the resolved style; the delay tag follows if the score is stale. The layouts share the
 * logo drawing and the shrink-to-fit sizes. In the middle cell a controller clock takes precedence
 * over the diamond, and the stage text is shown in every case.
 */
#include "graphics/SportsScoreboardGraphics.hpp"

#include <algorithm>
#include <array>

#include "base/Text.hpp"
#include "graphics/ScoreboardDrawing.hpp"
#include "graphics/ScoreboardStyle.hpp"

namespace quelvo::SportsScoreboardGraphics {

namespace {

using namespace ScoreboardDrawing;
using Align = Canvas::Align;

constexpr std::string_view awayFallback = "#383E48";
constexpr double compactScoreWidth = 49;
constexpr double clearScoreWidth = 120;

// One side of the board. The name and logo are references into the Scoreboard, which must outlive
// the record; the colour and badge are own copies.
struct Team {
    const std::string& name;
    std::int64_t score;
    std::int64_t sets;
    const std::optional<LogoFile>& logo;
    std::string hex;
    std::optional<std::string> badge;
};

std::array<Team, 2> teams(const Scoreboard& score) {
    TeamColors colors = teamColors(score);
    std::optional<std::string> badge;
    if (score.awayBranding) badge = score.awayBranding->badgeLetters;
    // The order sets the position: index 0 is drawn left, or on top in the stacked board. Only the
    // away side can carry a badge, so the home disc shows the name's initials.
    return {Team{score.home, score.homeScore, score.homeSets, score.homeLogo, colors.home, {}},
            Team{score.away, score.awayScore, score.awaySets, score.awayLogo, colors.away, badge}};
}

Font digits(double size) {
    return {FontFace::digits, size};
}

void drawSportsTV(Canvas& canvas, const Scoreboard& score, const std::array<Team, 2>& records,
                  LogoCache& logos) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Team& team = records[i];
        // A team takes 304 for the name and 100 for the score, so the second starts at 32 + 404 =
        // 436 and ends at 840, where the stage cell begins. That cell ends at 992, which gives the
        // 960 of baseSize.
        const double x = 32 + 404 * double(i);
        const SrgbColor textColor = ink(team.hex);
        canvas.fill({x, 32, 304, 84}, ScoreboardColors::color(team.hex));
        drawTeamLogo(canvas, logos, team.logo, team.name, team.badge, team.hex,
                     {x + 12, 44, 60, 60});
        canvas.text(team.name, {x + 84, 56, 208, 38}, digits(28), textColor);
        canvas.fill({x + 304, 32, 100, 84}, {0.08, 0.10, 0.13, 1});
        canvas.text(std::to_string(team.score), {x + 306, 49, 96, 53}, digits(42), white,
                    Align::center);
        if (score.volleyball) {
            canvas.text("PTS", {x + 306, 36, 96, 16}, digits(11), white, Align::center);
            canvas.text("SETS  " + std::to_string(team.sets), {x + 84, 39, 208, 18}, digits(13),
                        textColor);
        }
    }
    canvas.fill({840, 32, 152, 84}, {0.14, 0.16, 0.19, 1});
    if (score.controllerClock) {
        canvas.text(*score.controllerClock, {846, 77, 140, 34}, digits(29), white, Align::center);
        canvas.text(score.stageText(), {846, 37, 140, 24}, digits(17), white, Align::center);
    } else if (!score.diamondSituation) {
        canvas.text(score.stageText(), {848, 58, 136, 32}, digits(22), white, Align::center);
    } else {
        // The stage text sits at 77 instead of 58 to leave the space from 40 to 70 to the bases.
        canvas.text(score.stageText(), {848, 77, 136, 28}, digits(22), white, Align::center);
        drawDiamondSituation(canvas, *score.diamondSituation, {848, 40, 136, 30}, white);
    }
}

void drawClear(Canvas& canvas, const Scoreboard& score, const std::array<Team, 2>& records,
               LogoCache& logos) {
    // The layout mirrors about x = 372, the middle of the 680-wide board: the name columns cover
    // 32 to 144 and 600 to 712, the scores 152 to 272 and 472 to 592.
    constexpr std::array<double, 2> columns{32, 600};
    constexpr std::array<double, 2> scoreColumns{152, 472};
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Team& team = records[i];
        drawTeamLogo(canvas, logos, team.logo, team.name, team.badge, team.hex,
                     {columns[i] + 16, 60, 80, 80});
        canvas.outlinedText(team.name, {columns[i], 34, 112, 23}, {FontFace::boldDigits, 16});
        const std::string scoreText = std::to_string(team.score);
        canvas.outlinedText(scoreText, {scoreColumns[i], 60, clearScoreWidth, 80},
                            {FontFace::boldDigits, clearScoreSize(scoreText)});
        // Under the score, beside the name, so that both stay readable.
        if (score.volleyball) {
            canvas.outlinedText("PTS \u00b7 SETS " + std::to_string(team.sets),
                                {scoreColumns[i], 37, 120, 22}, {FontFace::boldDigits, 13});
        }
    }
    const bool tall = score.controllerClock || score.diamondSituation;
    // A clock or diamond needs two lines and hence the tall panel. Both panels are centred on y =
    // 95: 56 + 78 / 2 and 74 + 42 / 2.
    canvas.fill(tall ? Rect{296, 56, 152, 78} : Rect{296, 74, 152, 42}, {0, 0, 0, 0.58});
    if (score.controllerClock) {
        canvas.text(*score.controllerClock, {302, 95, 140, 34}, digits(29), white, Align::center);
        canvas.text(score.stageText(), {302, 61, 140, 24}, digits(17), white, Align::center);
    } else if (!score.diamondSituation) {
        canvas.text(score.stageText(), {302, 81, 140, 28}, digits(21), white, Align::center);
    } else {
        canvas.text(score.stageText(), {302, 100, 140, 28}, digits(21), white, Align::center);
        drawDiamondSituation(canvas, *score.diamondSituation, {304, 64, 136, 30}, white);
    }
}

void drawCompact(Canvas& canvas, const Scoreboard& score, const std::array<Team, 2>& records,
                 LogoCache& logos) {
    constexpr SrgbColor panel{0.067, 0.106, 0.157, 1};
    // The board's shape follows the sport key, as in baseSize, and not the presence of
    // score.volleyball; otherwise drawing and placement could disagree on the size.
    const bool volleyball = score.sportPreferenceKey() == "volleyball";
    if (volleyball) {
        // The panel covers the whole board, and the rows and bottom cell go over it. From the top,
        // 20 for the headings, two rows of 34 and a cell of 28 make up the 116.
        canvas.fill({32, 32, 280, 116}, panel);
        canvas.text("SETS", {205, 132, 40, 14}, digits(10), white, Align::center);
        canvas.text("PTS", {257, 132, 50, 14}, digits(10), white, Align::center);
    }
    const double rowWidth = volleyball ? 280 : 172;
    const double nameWidth = volleyball ? 112 : 77;
    const double scoreOffset = volleyball ? 223 : 123;
    const double h = volleyball ? 34 : 56;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Team& team = records[i];
        // Stacked rows share x, with home at y = 94 and away at 60. Side by side, the teams start
        // at 32 and 204 and the stage cell at 376, so 172 + 172 + 116 gives the width of 460.
        const double x = volleyball ? 32 : 32 + 172 * double(i);
        const double y = volleyball ? 94 - 34 * double(i) : 32;
        const SrgbColor textColor = ink(team.hex);
        canvas.fill({x, y, rowWidth, h}, ScoreboardColors::color(team.hex));
        drawTeamLogo(canvas, logos, team.logo, team.name, team.badge, team.hex,
                     {x + 10, y + (h - 26) / 2, 26, 26});
        const Rect nameRect{x + 46, y + (h - 26) / 2, nameWidth, 26};
        const double nameSize = compactNameSize(team.name, nameWidth);
        // Smaller type is moved up by half of what it lost in size: a name at 14 rises by (20 -
        // 14) / 2 = 3. The score below does the same from 27, so at 16 it rises by 5.5.
        canvas.text(team.name, {nameRect.x, nameRect.y + (20 - nameSize) / 2, nameWidth, 26},
                    digits(nameSize), textColor);
        const std::string scoreText = std::to_string(team.score);
        const Rect scoreRect{x + scoreOffset, y + (h - 34) / 2, compactScoreWidth, 34};
        const double scoreSize = compactScoreSize(scoreText);
        canvas.text(scoreText,
                    {scoreRect.x, scoreRect.y + (27 - scoreSize) / 2, compactScoreWidth, 34},
                    digits(scoreSize), textColor, Align::center);
        if (volleyball) {
            canvas.text(std::to_string(team.sets), {x + 173, y + (h - 34) / 2, 40, 34}, digits(27),
                        textColor, Align::center);
        }
    }
    const Rect cell = volleyball ? Rect{32, 32, 280, 28} : Rect{376, 32, 116, 56};
    canvas.fill(cell, panel);
    if (score.controllerClock && volleyball) {
        canvas.text(score.stageText(), {40, 36, 158, 21}, digits(14), white);
        canvas.text(*score.controllerClock, {202, 34, 102, 25}, digits(20), white, Align::right);
    } else if (score.controllerClock) {
        canvas.text(*score.controllerClock, {380, 58, 108, 28}, digits(23), white, Align::center);
        canvas.text(score.stageText(), {380, 36, 108, 18}, digits(13), white, Align::center);
    } else if (volleyball || !score.diamondSituation) {
        // The insets leave a text box of 28 - 8 = 20 in the stacked board and 56 - 32 = 24 in the
        // wide one.
        const double insetY = volleyball ? 4 : 16;
        canvas.text(score.stageText(),
                    {cell.x + 6, cell.y + insetY, cell.width - 12, cell.height - 2 * insetY},
                    digits(volleyball ? 14 : 17), white, Align::center);
    } else {
        canvas.text(score.stageText(), {380, 62, 108, 22}, digits(16), white, Align::center);
        drawDiamondSituation(canvas, *score.diamondSituation, {380, 34, 108, 26}, white);
    }
}

// The tag goes on the side facing the middle of the frame, so isTop must match the placement
// behind the transform. Under a top board it covers y 8 to 28, below the edge at 32. Above a
// bottom board it starts 6 over the upper edge: for a height of 84 that edge is at 116 and the tag
// at 122. At scale 1 either position stays within the 28-pixel band of occupiedRect.
void drawStaleTag(Canvas& canvas, const Scoreboard& score, bool isTop) {
    const Size base = baseSize(score.resolvedStyle(), score.sportPreferenceKey());
    const Rect tag{32, isTop ? 8 : base.height + 38, base.width, 20};
    canvas.fill(tag, {0, 0, 0, 0.8});
    canvas.text(staleNotice, tag, digits(13), orange, Align::center);
}

}  // namespace

TeamColors teamColors(const Scoreboard& score) {
    // Yields the normalised colour, or nothing for a missing or invalid text, so that both cases
    // move on to the next choice in the chains below.
    const auto valid = [](const std::optional<std::string>& text) {
        return text::colorHex(text ? std::optional<std::string_view>(*text) : std::nullopt);
    };
    std::optional<std::string> brandingPrimary;
    if (score.awayBranding) brandingPrimary = score.awayBranding->primaryColor;
    return {
        valid(score.homePrimaryHex)
            .value_or(
                valid(score.backgroundHex).value_or(std::string(ScoreboardColors::quelvoDefault))),
        valid(score.awayPrimaryHex)
            .value_or(valid(brandingPrimary).value_or(std::string(awayFallback)))};
}

void drawTeamLogo(Canvas& canvas, LogoCache& logos, const std::optional<LogoFile>& logo,
                  std::string_view name, const std::optional<std::string>& badge,
                  std::string_view hex, const Rect& rect) {
    // With no image to draw, the disc below stands in, so the square is never left empty.
    if (auto image = logos.decoded(logo)) {
        canvas.image(*image, rect);
        return;
    }
    canvas.fillEllipse(rect, ScoreboardColors::color(hex));
    // The outline is pulled in by 1, half its width of 2, so that a stroke centred on the path
    // does not reach past the disc.
    canvas.strokeEllipse(rect.outset(-1), withAlpha(white, 0.8), 2);
    // A badge that is set is used as it stands; the initials serve only when there is none.
    const std::string letters = badge ? *badge : badgeLetters(name);
    // Type grows with the square up to 22: a side of 26 gives 10.4, while 60 would give 24 and is
    // capped.
    const double size = std::min(0.4 * rect.height, 22.0);
    canvas.text(letters, {rect.x, rect.y + rect.height / 2 - 0.65 * size, rect.width, 1.4 * size},
                digits(size), ink(hex), Align::center);
}

double compactNameSize(std::string_view name, double width) {
    // Measured in the face that drawCompact uses for the name; the two must change together. At 14
    // the search ends, so a very long name can still be wider than the column.
    return TextLayout::fittedSize(
        20, 14, 1, [&](double size) { return TextLayout::width(name, digits(size)) <= width; });
}

double compactScoreSize(std::string_view score) {
    return TextLayout::fittedSize(27, 16, 1, [&](double size) {
        return TextLayout::width(score, digits(size)) <= compactScoreWidth;
    });
}

double clearScoreSize(std::string_view score) {
    // Uses the bold face, as drawClear does; measuring in the regular one could pick a size too
    // wide for the column.
    return TextLayout::fittedSize(62, 40, 1, [&](double size) {
        return TextLayout::width(score, {FontFace::boldDigits, size}) <= clearScoreWidth;
    });
}

StillImage draw(const Scoreboard& score, bool isTop, LogoCache& logos,
                const AffineTransform& placement) {
    Canvas canvas(placement);
    // These records point into score, which the caller keeps alive for the whole call.
    const std::array<Team, 2> records = teams(score);
    switch (score.resolvedStyle()) {
        case ScoreboardStyle::compact:
            drawCompact(canvas, score, records, logos);
            break;
        case ScoreboardStyle::sportsTV:
            drawSportsTV(canvas, score, records, logos);
            break;
        // Clear is drawn here, and so is any other style without a case above, classic included.
        default:
            drawClear(canvas, score, records, logos);
            break;
    }
    if (score.stale) drawStaleTag(canvas, score, isTop);
    return canvas.finish();
}

}  // namespace quelvo::SportsScoreboardGraphics
