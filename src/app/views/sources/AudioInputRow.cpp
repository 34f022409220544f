/*
 * Serves both the commentary and the ambient input with one widget, choosing texts, settings and
 * setters by channel_. The device chips read the current choice through chosenID and write a new
 * one straight to InputSettings. The row watches nothing and does not refresh itself on
 * construction, so its owner must call refresh at first and after each relevant change.
 */
#include "views/sources/AudioInputRow.hpp"

#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "model/presentation/SourcesPanelState.hpp"
#include "views/sources/SourceRowParts.hpp"

namespace quelvo {

namespace {

// Where the channel's input stands in the selection the model compares.
constexpr int commentaryPosition = 2;
constexpr int ambientPosition = 3;

}  // namespace

// The chip callbacks use inputs_ and channel_ through `this`. Both members are declared before
// chips_, so they are already set if the chips read the choice while being constructed.
AudioInputRow::AudioInputRow(InputSettings& inputs, const ProgramControl& program, Channel channel)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8),
      inputs_(inputs),
      program_(program),
      channel_(channel),
      chips_(channel == Channel::commentary ? "Audio input" : "Ambient input",
             {[this] { return chosenID(); },
              [this](std::string id) {
                  if (channel_ == Channel::commentary) {
                      inputs_.setAudioID(std::move(id));
                  } else {
                      inputs_.setAmbientID(std::move(id));
                  }
              }}) {
    auto& heading =
        channel == Channel::commentary
            ? SourceRowParts::heading("Mixing board / microphone", "waveform", status_)
            : SourceRowParts::heading("Camera ambient / HDMI audio", "speaker.wave.2", status_);
    heading.set_margin_top(4);
    status_.set_tooltip_text(SourcesPanelState::audioHelp);
    append(heading);
    append(chips_);
}

// The result is a reference, not a copy, so take a copy before changing the selection if the old
// ID is still needed.
const std::string& AudioInputRow::chosenID() const {
    const InputSettings& inputs = inputs_;
    return channel_ == Channel::commentary ? inputs.audioID().get() : inputs.ambientID().get();
}

// The commentary device is not offered again for ambient sound.
std::vector<CaptureDevice> AudioInputRow::offeredDevices() const {
    const InputSettings& inputs = inputs_;
    if (channel_ == Channel::commentary) return inputs.audios().get();
    std::vector<CaptureDevice> offered;
    // With inputs A, B and C and commentary on B, ambient is offered A and C. The exclusion runs
    // one way: commentary is offered the full list, including the device ambient holds.
    for (const CaptureDevice& device : inputs.audios().get()) {
        if (device.id != inputs.audioID().get()) offered.push_back(device);
    }
    return offered;
}

void AudioInputRow::refresh() {
    const InputSettings& inputs = inputs_;
    const bool commentary = channel_ == Channel::commentary;
    // The status combines four facts: whether this channel's position in the selection has
    // changed, whether its input is ready, whether a device is chosen, and whether the program is
    // running.
    SourceRowParts::showStatus(
        status_,
        SourcesPanelState::audio(
            {inputs.inputApplication().changed({commentary ? commentaryPosition : ambientPosition}),
             commentary ? inputs.audioInputReady() : inputs.ambientInputReady(),
             !chosenID().empty(), program_.status()->running}));
    // Only the ambient text mentions "already used", because only the ambient list leaves out a
    // device that is present.
    chips_.show(offeredDevices(), commentary ? "No input" : "Off",
                commentary ? "Audio device disconnected" : "Device unavailable / already used");
}

}  // namespace quelvo
