/*
 * Works out, from a snapshot of model values and the current time, whether the chip shows and with
 * what text. of() first drops the idle case, then isLive() decides the live flag that labelOf()
 * turns into words. With the verified YouTube lifecycle, YouTube's state and live time count;
 * without it, the publisher's state and the on-air time do.
 */
#include "views/workspace/LiveChip.hpp"

#include <fmt/format.h>

#include <chrono>

namespace quelvo {

namespace {

bool youtubeLive(const LiveChip::Input& input) {
    return input.youtubeState && input.youtubeState->approved && input.youtubeState->is("live");
}

bool visible(const LiveChip::Input& input) {
    return input.publisherState != "idle" || input.outputStarting ||
           (input.verifiedYouTubeLifecycle && youtubeLive(input));
}

bool isLive(const LiveChip::Input& input) {
    // A live state from an outdated check keeps the chip visible but not live, so it reads
    // "PREPARING / CHECK STATUS".
    if (input.verifiedYouTubeLifecycle) return youtubeLive(input) && input.youtubeFresh;
    return input.publisherState == "sending";
}

std::string labelOf(const LiveChip::Input& input, bool live) {
    if (live) {
        if (input.relayTest) return "TO RELAY";
        return input.nfhs ? "SENDING" : "ON AIR";
    }
    if (input.verifiedYouTubeLifecycle) return "PREPARING / CHECK STATUS";
    return input.onAirStartedAt ? "RECONNECTING" : "CONNECTING";
}

}  // namespace

std::optional<LiveChip> LiveChip::of(const Input& input, WallTime now) {
    if (!visible(input)) return std::nullopt;
    LiveChip chip;
    chip.live = isLive(input);
    chip.label = labelOf(input, chip.live);
    const auto& reference =
        input.verifiedYouTubeLifecycle ? input.youtubeLiveAt : input.onAirStartedAt;
    if (reference) chip.counter = elapsed(*reference, now);
    chip.help = input.verifiedYouTubeLifecycle ? youtubeHelp : sendingHelp;
    return chip;
}

std::string LiveChip::elapsed(WallTime reference, WallTime now) {
    // Whole seconds, truncated toward zero; a reference in the future reads zero.
    std::int64_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now - reference).count();
    if (seconds < 1) seconds = 0;
    // 3725 seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so "01:02:05".
    return fmt::format("{:02d}:{:02d}:{:02d}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

}  // namespace quelvo
