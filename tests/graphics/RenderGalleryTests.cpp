/*
 * Draws each scoreboard style in three game situations, then the standby, break and banner
 * pictures, and writes them as PNG files into QUELVO_RENDERS_DIR. One renderer serves the whole
 * test, so what an update or set call gives it stays in force until a later call replaces it, and
 * the order of the steps decides what each picture shows. The pictures are judged by eye; the only
 * assertion is that the last file exists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PictureProbes.hpp"
#include "graphics/ProgramRenderer.hpp"

namespace quelvo {
namespace {

// A field-like camera picture, so that the see-through style has something under it.
FrameRef fieldCamera() {
    auto frame = std::make_shared<ProgramFrame>(1920, 1080);
    for (int y = 0; y < 1080; ++y) {
        // The row is fetched anew for each y, so the loop assumes nothing about how rows follow
        // one another in memory.
        auto* row = reinterpret_cast<std::uint32_t*>(frame->row(y).data());
        for (int x = 0; x < 1920; ++x) {
            // Stripes 120 pixels wide over a gradient that brightens with y. The largest value is
            // 90 + 30 + 39 = 159, which fits in eight bits and so cannot spill into red when
            // shifted.
            const std::uint32_t green = 90 + (x / 120 % 2) * 30 + y * 40 / 1080;
            row[x] = 0xff000000u | (30u << 16) | (green << 8) | 40u;
        }
    }
    return frame;
}

// Fills the optional parts too, with a long away name and a three-digit score to strain the
// layout. Callers clear what their sport does not use.
Scoreboard fullBoard(ScoreboardStyle style) {
    Scoreboard score;
    score.style = style;
    score.home = "Central Valley High";
    score.away = "North Ridge Academy Mountaineers";
    score.homeScore = 42;
    score.awayScore = 108;
    score.stage = "Q4";
    score.controllerClock = "04:32";
    score.homeLogo = LogoFile(solidPng(64, 64, 0xffc8102e));
    score.homePrimaryHex = "#0B3D91";
    OpponentBranding branding;
    branding.name = "North Ridge";
    branding.primaryColor = "#F2C500";
    branding.secondaryColor = "#1A1A1A";
    branding.badgeLetters = "NR";
    branding.badgeTextColor = "#1A1A1A";
    score.awayBranding = branding;
    return score;
}

struct Shot {
    std::string name;
    Scoreboard score;
    ScoreboardPlacement placement;
};

std::vector<Shot> shots() {
    std::vector<Shot> all;
    for (ScoreboardStyle style : allScoreboardStyles) {
        const std::string name(rawValue(style));
        all.push_back({name + "-clock", fullBoard(style), ScoreboardPlacement::bottomLeft});
        // Each variant starts from a fresh full board, so nothing set for one sport leaks into the
        // next.
        Scoreboard baseball = fullBoard(style);
        baseball.controllerClock.reset();
        baseball.sport = "baseball";
        baseball.stage = "Top 7th";
        baseball.diamondSituation = DiamondSituation{2, {true, false, true}};
        baseball.stale = true;
        all.push_back({name + "-diamond-stale-top", baseball, ScoreboardPlacement::topCenter});
        Scoreboard volleyball = fullBoard(style);
        volleyball.volleyball = true;
        volleyball.controllerClock.reset();
        volleyball.homeLogo.reset();
        volleyball.stage = "Set 3";
        volleyball.homeSets = 2;
        volleyball.awaySets = 1;
        volleyball.homeScore = 24;
        volleyball.awayScore = 22;
        volleyball.stale = true;
        all.push_back({name + "-volleyball-stale", volleyball, ScoreboardPlacement::bottomRight});
    }
    return all;
}

TEST(RenderGallery, WritesEveryStyleAndSlateForAPersonToLookAt) {
    const std::filesystem::path folder = QUELVO_RENDERS_DIR;
    ProgramRenderer renderer;
    PictureInPicture pip{true, PiPCorner::bottomLeft};
    const FrameRef camera = fieldCamera();
    const FrameRef secondary = solidFrame(640, 480, 0xff6a5acd);
    for (const Shot& shot : shots()) {
        // Placement and score are both set again for every shot, because the renderer still holds
        // those of the shot before.
        renderer.update(shot.placement);
        renderer.update(shot.score);
        writePng(*renderer.render(camera, 0, false, secondary, pip),
                 folder / ("scoreboard-" + shot.name + ".png"));
    }
    writePng(*renderer.render(nullptr, 45, true, nullptr, {}), folder / "slate-standby.png");

    renderer.setBreakDetails({"Central Valley vs North Ridge — Senior Night Championship Final",
                              "Varsity Basketball · Friday 7:00 PM",
                              LogoFile(solidPng(200, 100, 0xff0b3d91))});
    writePng(*renderer.renderPregame(nullptr), folder / "slate-break-starting-soon.png");
    renderer.setBreakMessage(BreakMessage::intermission);
    // Replaces the earlier details with a title of spaces, an empty second text and no logo, to
    // show the slate with nothing usable to print.
    renderer.setBreakDetails({"   ", "", std::nullopt});
    writePng(*renderer.renderPregame(nullptr), folder / "slate-break-intermission.png");

    BroadcastBanner banner;
    banner.visible = true;
    banner.line1 = "Welcome to Senior Night at Central Valley High School";
    banner.line2 = "Tonight's broadcast is brought to you by the Boosters Club";
    banner.logo = LogoFile(solidPng(64, 64, 0xffc8102e));
    renderer.update(banner);
    // Rendered once and used under both banners, so the two pictures differ only in the banner.
    const FrameRef live = renderer.render(camera, 0, false, nullptr, {});
    writePng(*renderer.renderBanner(live), folder / "banner-two-lines-logo.png");
    // The same object is changed and passed on again: visible and line1 carry over, while the
    // second line and the logo go.
    banner.position = BroadcastBanner::Position::top;
    banner.line2.clear();
    banner.logo.reset();
    banner.backgroundHex = "#F2C500";
    renderer.update(banner);
    writePng(*renderer.renderBanner(live), folder / "banner-one-line-top.png");

    EXPECT_TRUE(std::filesystem::exists(folder / "banner-one-line-top.png"));
}

}  // namespace
}  // namespace quelvo
