/*
 * Derives one audio tile's whole appearance from a single input, keeping nothing between calls.
 * The level is worked out first, because the lit capsules, the hot flag and the speaker's look
 * follow from it. The texts come from the same input's title and flags, and the value text also
 * from its decibels.
 */
#include "model/presentation/AudioTileState.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace quelvo {

namespace {

constexpr float floorDecibels = -60;

std::string lowerCased(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // UTF-8 bytes become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

double levelOf(const AudioTileState::Input& input) {
    if (!input.healthy || input.muted || !std::isfinite(input.decibels)) return 0;
    return std::clamp((double(input.decibels) + 60) / 60, 0.0, 1.0);
}

std::string valueOf(const AudioTileState::Input& input) {
    // The order sets priority: a disabled channel reads "Not connected" even when muted, and muted
    // hides unhealthy.
    if (!input.enabled) return "Not connected";
    if (input.muted) return "Muted";
    if (!input.healthy) return "Waiting for audio";
    const float shown =
        std::isfinite(input.decibels) ? std::max(input.decibels, floorDecibels) : floorDecibels;
    return fmt::format("{:.0f} dBFS", shown);
}

}  // namespace

float AudioTileState::decibels(float peak) {
    // Keeps zero and negative peaks away from log10; a peak of 0.5 gives about -6 dB.
    if (!std::isfinite(peak) || !(peak > 0)) return floorDecibels;
    return std::max(20 * std::log10(peak), floorDecibels);
}

AudioTileState AudioTileState::of(const Input& input) {
    AudioTileState state;
    state.healthy = input.healthy;
    state.enabled = input.enabled;
    state.level = levelOf(input);
    for (int i = 0; i < capsules; ++i) {
        // The strict comparison leaves level 0 dark. Level 0.5 (-30 dB) exceeds 0, 0.125, 0.25 and
        // 0.375, so four capsules light.
        if (state.level > i * 0.125) ++state.litCapsules;
    }
    state.hot = state.level > 0.98;
    state.symbol = input.muted ? "speaker.slash.fill" : "speaker.wave.2.fill";
    if (input.enabled && input.muted) {
        state.speaker = Speaker::mutedAlert;
    } else if (state.level > 0) {
        state.speaker = Speaker::level;
        state.speakerOpacity = 0.35 + 0.65 * state.level;
    }
    const std::string lower = lowerCased(input.title);
    state.caption = input.title + (input.enabled && input.muted ? " · Muted" : "");
    state.label = (input.muted ? "Unmute " : "Mute ") + lower;
    state.value = valueOf(input);
    state.help = input.enabled ? fmt::format("Click to {} {}. Gain and delay are in Sources.",
                                             input.muted ? "unmute" : "mute", lower)
                               : "Apply an audio source and start the program to use this "
                                 "channel.";
    return state;
}

}  // namespace quelvo
