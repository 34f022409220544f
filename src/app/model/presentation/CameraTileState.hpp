#pragma once

#include <optional>
#include <string>

#include "engine/CameraSlot.hpp"
namespace quelvo {

class InputSettings;
class ProgramControl;

// What one camera tile of the preview row shows and says.
struct CameraTileState {
    struct Input {
        CameraSlot slot = CameraSlot::one;
        bool onProgram = false;
        // The slot runs its selected device and mode.
        bool applied = false;
        bool healthy = false;
        bool hasDevice = false;
        bool running = false;
        bool replayActive = false;
        bool canCut = false;
    };

    bool onProgram = false;
    bool enabled = false;
    // The preview shows; otherwise `word` stands in its place.
    bool ready = false;
    std::string word;
    std::string caption;
    std::string label;
    std::string value;
    std::string help;

    static CameraTileState of(const Input& input);
    static Input inputOf(const ProgramControl& program, const InputSettings& inputs,
                         CameraSlot slot);
};

}  // namespace quelvo
