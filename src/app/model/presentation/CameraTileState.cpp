/*
 * Builds a camera tile in two steps. inputOf reads the engine status and input settings into a
 * plain Input, and of derives the tile's flags and texts from that Input alone. Neither step keeps
 * anything, so a tile reflects the moment it was computed and must be computed again after a
 * change.
 */
#include "model/presentation/CameraTileState.hpp"
#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"

namespace quelvo {

namespace {

std::string wordOf(const CameraTileState::Input& input) {
    if (input.hasDevice) {
        // Tested before applied, so a stopped program reads "Stopped" whether or not the input is
        // applied.
        if (!input.running) return "Stopped";
        return input.applied ? "No signal" : "Apply inputs";
    }
    return input.slot == CameraSlot::one ? "Slate" : "Off";
}

std::string valueOf(const CameraTileState::Input& input, bool ready) {
    if (input.onProgram) return input.replayActive ? "Next live camera" : "On program";
    return ready ? "Ready" : "Unavailable";
}

}  // namespace

CameraTileState CameraTileState::of(const Input& input) {
    const std::string title = CameraSlots::title(input.slot);
    CameraTileState state;
    state.onProgram = input.onProgram;
    state.enabled = input.canCut;
    // An applied camera without a healthy signal is not ready, and while running its word becomes
    // "No signal".
    state.ready = input.applied && input.healthy;
    if (!state.ready) state.word = wordOf(input);
    state.caption = title;
    if (input.onProgram) state.caption += input.replayActive ? " · NEXT" : " · LIVE";
    state.label = "Cut to " + title;
    state.value = valueOf(input, state.ready);
    state.help = input.replayActive
                     ? "Camera cuts resume after replay. Preview shows the live camera."
                     : "Cut program video to " + title + ". Audio stays unchanged.";
    return state;
}

CameraTileState::Input CameraTileState::inputOf(const ProgramControl& program,
                                                const InputSettings& inputs, CameraSlot slot) {
    const EngineStatus& status = program.status().get();
    Input input;
    input.slot = slot;
    // Pregame or a clip's picture, even one still preparing, clears the flag. A replay does not,
    // so the active camera's tile reads "NEXT" during one.
    input.onProgram = status.running && !status.pregame && !status.clips.visualSlot &&
                      !status.clips.preparingVisual && status.activeCamera == slot;
    input.applied = inputs.cameraApplied(slot);
    input.healthy = status.signal(slot).healthy;
    input.hasDevice = !inputs.cameraID(slot).empty();
    input.running = status.running;
    input.replayActive = status.replay.playing || status.replay.preparing;
    input.canCut = inputs.canCutCamera(slot);
    return input;
}

}  // namespace quelvo
