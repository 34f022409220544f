#pragma once

#include <string>

#include "engine/EngineStatus.hpp"
#include "replays/ReplayOptions.hpp"

namespace quelvo {

// What the replay panel shows and offers for one engine status and the chosen options.
struct ReplayPanelState {
    enum class Action { returnToLive, play, capture };

    struct Primary {
        Action action = Action::capture;
        std::string symbol;
        // The accent colour, else red.
        bool accent = false;
        bool enabled = false;
        std::string label;
        std::string help;
        bool operator==(const Primary&) const = default;
    };

    // Capturing, saving or importing.
    bool busy = false;
    // A replay is on air or being prepared.
    bool active = false;
    bool hasClip = false;
    std::string optionsLabel;
    // The options button and the clip menu.
    bool menusEnabled = false;
    Primary primary;
    bool showReset = false;
    std::string boxCaption;
    bool previewEnabled = false;
    // Empty: no caption.
    std::string replayCaption;

    // The options a clip without captured ones is shown with: 8 seconds at 70 %.
    static constexpr ReplayOptions fallbackOptions{ReplayOptions::Duration::eight,
                                                   ReplayOptions::Speed::slow};

    static ReplayPanelState of(const EngineStatus& status, ReplayOptions chosen);
    static std::string captionFor(const EngineStatus& status, ReplayOptions chosen);
    // Whole seconds of the lead time of `options`: 3, 6 or 8.
    static long long leadSeconds(ReplayOptions options);
};

}  // namespace quelvo
