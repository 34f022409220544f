/*
 * Fills the shared audio card with the ambient channel's wording, gain range and accessors into
 * InputSettings. Clicks and edits write to the settings and never set the widgets directly;
 * refresh reads the settings back and redraws the card. Meter levels take a separate path from the
 * program's status. Both objects are held by reference, so they must outlive the card.
 */
#include "views/sources/AmbientAudioCard.hpp"

#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "model/presentation/AudioReadout.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

// The accessors capture the address of the argument instead of `this`, because they are built
// before the base class and the inputs_ member exist.
AmbientAudioCard::AmbientAudioCard(InputSettings& inputs, const ProgramControl& program)
    : AudioChannelCard({"AMBIENT",
                        "speaker.wave.2",
                        "Ambient gain",
                        {-60, 0},
                        AudioReadout::ambientGain,
                        {[i = &inputs] { return i->ambientGain().get(); },
                         [i = &inputs](double decibels) { i->setAmbientGain(decibels); }},
                        "5%",
                        "Set ambient gain to 5%",
                        "Ambient delay",
                        {[i = &inputs] { return i->ambientDelayMS().get(); },
                         [i = &inputs](std::int64_t ms) { i->setAmbientDelayMS(ms); }}}),
      inputs_(inputs),
      program_(program) {
    mute_.signal_clicked().connect(
        [this] { inputs_.setAmbientMuted(!inputs_.ambientMuted().get()); });
    preset_.signal_clicked().connect(
        [this] { inputs_.setAmbientGain(InputSettings::defaultAmbientGain); });

    refreshOn(sigc::mem_fun(*this, &AmbientAudioCard::refresh), inputs.ambientID(), inputs.audios(),
              inputs.ambientGain(), inputs.ambientMuted(), inputs.ambientDelayMS());
    // Status has its own watch, so new levels redraw the two meters and leave the gain, mute and
    // delay controls alone.
    refreshOn(sigc::mem_fun(*this, &AmbientAudioCard::refreshLevels), program.status());
    refresh();
}

void AmbientAudioCard::refresh() {
    const InputSettings& inputs = inputs_;
    const bool muted = inputs.ambientMuted().get();
    showChannel(deviceName(inputs.audios().get(), inputs.ambientID().get(),
                           "Select camera audio in Sources"),
                muted, muted ? "speaker.slash.fill" : "speaker.wave.2.fill",
                muted ? "Unmute ambient" : "Mute ambient");
    // This follows the chosen ID alone, not whether that device is still in the list. With no ID
    // the button is disabled but keeps showing the stored mute state.
    mute_.set_sensitive(!inputs.ambientID()->empty());
    refreshLevels();
}

void AmbientAudioCard::refreshLevels() {
    showLevels(program_.status()->ambientLevel);
}

}  // namespace quelvo
