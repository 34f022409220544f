#pragma once

#include <optional>
#include <string>

#include "engine/CameraSignal.hpp"
#include "model/InputApplicationState.hpp"

namespace quelvo {

// What the sources card says about the chosen inputs and how far they reached the program.
struct SourcesPanelState {
    enum class Tone { secondary, attention, success };

    struct Status {
        std::string text;
        Tone tone = Tone::secondary;
        bool operator==(const Status&) const = default;
    };

    struct ApplyRow {
        std::string label;
        std::string symbol;
        Tone tone = Tone::secondary;
        // None while the program is stopped.
        std::optional<std::string> buttonTitle;
        bool operator==(const ApplyRow&) const = default;
    };

    struct CameraInput {
        bool running = false;
        bool applied = false;
        bool live = false;
        // The pregame screen, a clip's picture or a replay holds the program or is coming.
        bool pictureHeld = false;
        CameraSignal signal;
    };

    struct AudioInput {
        bool changed = false;
        bool ready = false;
        bool chosen = false;
        bool running = false;
    };

    static constexpr const char* audioHelp =
        "Ready means the selected input is applied and delivering audio samples. Mute and gain "
        "are separate mix controls.";
    static constexpr const char* pendingSuffix = " · Current inputs stay in use until you apply.";

    static ApplyRow applyRow(const InputApplicationState& state);
    // None while the program is stopped.
    static std::optional<Status> camera(const CameraInput& input);
    static Status audio(const AudioInput& input);
    static std::string toneClass(Tone tone);
};

}  // namespace quelvo
