#pragma once

#include <string>

namespace quelvo {

// What one audio tile of the preview row shows and says: an eight-capsule level and the
// channel's mute switch.
struct AudioTileState {
    static constexpr int capsules = 8;

    struct Input {
        std::string title;
        float decibels = -60;
        bool healthy = false;
        bool muted = false;
        bool enabled = false;
    };

    enum class Speaker { mutedAlert, level, idle };

    bool healthy = false;
    bool enabled = false;
    // 0 at -60 dB and below, 1 at 0 dB and above; 0 when unhealthy or muted.
    double level = 0;
    int litCapsules = 0;
    // Near full scale the level colour turns orange.
    bool hot = false;
    const char* symbol = "speaker.wave.2.fill";
    Speaker speaker = Speaker::idle;
    // The speaker's opacity while it shows the level.
    double speakerOpacity = 1;
    std::string caption;
    std::string label;
    std::string value;
    std::string help;

    // The tile's dB of a linear peak: floored at -60; a peak that is not a positive finite
    // number reads as -60.
    static float decibels(float peak);
    static AudioTileState of(const Input& input);
};

}  // namespace quelvo
