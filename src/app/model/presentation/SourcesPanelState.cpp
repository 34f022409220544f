/*
 * Words and colours the sources card: the apply row, the camera lines and the audio line. Each
 * function depends only on the state passed in and takes the first case that fits, so the order of
 * the tests decides which condition is reported. Tones stay abstract until toneClass turns one
 * into a style class name.
 */
#include "model/presentation/SourcesPanelState.hpp"

namespace quelvo {

namespace {

std::optional<std::string> buttonTitleOf(const InputApplicationState& state) {
    if (!state.running) return std::nullopt;
    if (state.applying) return "Applying…";
    // Unapplied changes outrank a bad signal: the button offers to apply before it offers to
    // reconnect.
    if (state.selected != state.applied) return "Apply input changes";
    if (!state.healthy) return "Reconnect inputs";
    return "Applied";
}

SourcesPanelState::Tone applyToneOf(const InputApplicationState& state) {
    using Tone = SourcesPanelState::Tone;
    const bool differs = state.selected != state.applied;
    // While applying, the row keeps its attention tone only if the program runs and the selection
    // still differs.
    if (state.applying) return state.running && differs ? Tone::attention : Tone::secondary;
    if (!state.running) return Tone::secondary;
    if (differs || !state.healthy) return Tone::attention;
    return Tone::success;
}

}  // namespace

SourcesPanelState::ApplyRow SourcesPanelState::applyRow(const InputApplicationState& state) {
    return {state.label(), state.symbol(), applyToneOf(state), buttonTitleOf(state)};
}

std::optional<SourcesPanelState::Status> SourcesPanelState::camera(const CameraInput& input) {
    if (!input.running) return std::nullopt;
    const CameraSignal& signal = input.signal;
    Tone tone = Tone::secondary;
    // A weak connection draws attention even when the signal is healthy.
    if (!input.applied || signal.weakConnection) {
        tone = Tone::attention;
    } else if (signal.healthy) {
        tone = Tone::success;
    }
    if (!input.applied) return Status{"Not applied", tone};
    // Text and tone are chosen separately: a healthy camera that is not live shows its signal
    // status in the success tone.
    if (signal.weakConnection || !input.live || !signal.healthy) {
        return Status{signal.compactStatus(), tone};
    }
    return Status{input.pictureHeld ? "NEXT" : "LIVE", tone};
}

SourcesPanelState::Status SourcesPanelState::audio(const AudioInput& input) {
    // Tested first, so a changed selection reads "Not applied" even while ready is set.
    if (input.changed) return {"Not applied", Tone::attention};
    if (input.ready) return {"Ready", Tone::success};
    if (input.chosen) return {input.running ? "Check input" : "Standby", Tone::secondary};
    return {"Off", Tone::secondary};
}

std::string SourcesPanelState::toneClass(Tone tone) {
    switch (tone) {
        case Tone::attention:
            return "quelvo-attention";
        case Tone::success:
            return "quelvo-success";
        case Tone::secondary:
            break;
    }
    return "quelvo-secondary";
}

}  // namespace quelvo
