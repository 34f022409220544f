/*
 * Derives the whole replay panel from one engine status and the chosen options. The busy and
 * active flags are worked out first, because the main button, the box caption, the menus and the
 * preview all depend on them. captionFor reads the status by itself and uses a finer order of
 * cases. Counts go through SecondCount, which gives none for a value that is not finite.
 */
#include "model/presentation/ReplayPanelState.hpp"

#include <fmt/format.h>

#include <cmath>

#include "model/presentation/SecondCount.hpp"

namespace quelvo {

namespace {

std::string optionsLabelOf(const ReplayStatus& replay, ReplayOptions chosen) {
    if (replay.isStill) return "Still image";
    if (replay.imported) return "Clip · 100%";
    // The options a clip was captured with win over the present choice, so changing the choice
    // does not relabel an existing clip.
    return replay.capturedOptions.value_or(chosen).label();
}

// Expects busy to be capturing, saving or importing combined, which is why "Capturing…" can be the
// answer left over. Busy is tested before active, so work in progress hides "Return to live".
std::string boxCaptionOf(const ReplayStatus& replay, bool busy, bool active) {
    if (busy) {
        if (replay.saving) return "Saving…";
        if (replay.importing) return "Importing…";
        return "Capturing…";
    }
    if (active) return "Return to live";
    if (replay.clipURL) return replay.isStill ? "Show image" : "Play replay";
    return "Capture";
}

// Picks the one action on offer: a replay on air or preparing can be ended, otherwise a held clip
// can be played, otherwise a new one captured. In each result the two bools are accent, then
// enabled. Returning to live is enabled even when the program is not running, unlike the other
// two.
ReplayPanelState::Primary primaryOf(const EngineStatus& status, ReplayOptions chosen, bool active) {
    const ReplayStatus& replay = status.replay;
    if (active) {
        return {ReplayPanelState::Action::returnToLive,
                "stop.circle.fill",
                true,
                true,
                "Return to live",
                "Return to the live camera."};
    }
    if (replay.clipURL) {
        return {ReplayPanelState::Action::play,
                "play.circle.fill",
                true,
                status.running,
                replay.isStill ? "Show image on broadcast" : "Play replay on broadcast",
                replay.isStill ? "Show this image until you press Return to Live. Commentary "
                                 "stays live."
                               : "Play this clip; return to capture when finished."};
    }
    return {ReplayPanelState::Action::capture,
            "record.circle",
            false,
            status.running && replay.canCapture(chosen),
            "Capture replay",
            fmt::format("Capture {} seconds before and 2 seconds after your press.",
                        ReplayPanelState::leadSeconds(chosen))};
}

}  // namespace

long long ReplayPanelState::leadSeconds(ReplayOptions options) {
    // Rounds to the nearest second, so a value a hair below 8 still gives 8, where a plain cast
    // would give 7.
    return static_cast<long long>(std::lround(options.beforeSeconds()));
}

ReplayPanelState ReplayPanelState::of(const EngineStatus& status, ReplayOptions chosen) {
    const ReplayStatus& replay = status.replay;
    ReplayPanelState state;
    state.busy = replay.capturing || replay.saving || replay.importing;
    state.active = replay.playing || replay.preparing;
    state.hasClip = replay.clipURL.has_value();
    state.optionsLabel = optionsLabelOf(replay, chosen);
    state.menusEnabled = !state.busy && !state.active;
    state.primary = primaryOf(status, chosen, state.active);
    // A clip cannot be reset while it is on air or being prepared.
    state.showReset = state.hasClip && !state.active;
    state.boxCaption = boxCaptionOf(replay, state.busy, state.active);
    state.previewEnabled = state.hasClip && !state.busy && !state.active;
    state.replayCaption = captionFor(status, chosen);
    return state;
}

// The first rule that holds wins. A count that is not finite leaves its number out.
std::string ReplayPanelState::captionFor(const EngineStatus& status, ReplayOptions chosen) {
    const ReplayStatus& replay = status.replay;
    if (replay.importing) return "Importing clip…";
    // Must come before the plain still-image case below, which would otherwise also catch an image
    // on air.
    if (replay.isStill && replay.playing) return "Image on air · commentary live";
    if (replay.isStill) return "Holds until Return to Live · commentary live";
    if (replay.playing) {
        // Rounding up keeps the count from reaching 0 while time remains: 4.2 seconds left reads
        // "5s".
        const auto left = SecondCount::roundedUp(replay.remainingSeconds);
        return left ? fmt::format("REPLAY · {}s · commentary stays live", *left)
                    : "REPLAY · commentary stays live";
    }
    if (replay.preparing) return "Preparing replay · program stays live";
    if (replay.capturing) return "Capturing 2 seconds after your press…";
    if (replay.saving) return "Saving clip · program stays live";
    if (replay.imported) {
        const auto length = SecondCount::roundedUp(replay.clipDuration);
        return length ? fmt::format("{}s · original speed · clip muted · commentary live", *length)
                      : "Original speed · clip muted · commentary live";
    }
    if (!status.running) return "";
    const double lead = chosen.beforeSeconds();
    // A buffer that is NaN fails this comparison and then yields no count either, so the caption
    // is just "Buffering".
    if (replay.bufferedSeconds >= lead) {
        return "Capture broadcast or drop a video (30s max) or JPG/PNG";
    }
    // With a lead of 8 and 5.5 seconds buffered, 2.5 remain and the caption reads "Buffering ·
    // 3s". The difference is above zero here, so a count is at least 1.
    const auto wait = SecondCount::roundedUp(lead - replay.bufferedSeconds);
    return wait ? fmt::format("Buffering · {}s", *wait) : "Buffering";
}

}  // namespace quelvo
