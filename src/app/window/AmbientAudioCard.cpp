/*
 * Builds the ambient sound card and keeps it in step with the model. A control writes its change
 * to the model's inputs, and the inputs' published values then bring the card up to date through
 * `refresh`. Levels arrive with the broadcast status and take the shorter path through
 * `refreshLevels`, which leaves the other controls alone.
 */
#include "window/AmbientAudioCard.hpp"

#include "window/AudioCardParts.hpp"
#include "window/AudioReadout.hpp"
#include "window/ModelWatch.hpp"

namespace quelvo {

// The gain and delay controls read and write the model through callbacks that capture `this`, so
// they must not run once the card is gone.
AmbientAudioCard::AmbientAudioCard(QuelvoModel& model)
    : QuelvoCard(13),
      model_(model),
      gain_("Ambient gain", {-60, 0}, AudioReadout::ambientGain,
            {[this] { return model_.inputs().ambientGain().get(); },
             [this](double decibels) { model_.inputs().setAmbientGain(decibels); }}),
      delay_("Ambient delay", {[this] { return model_.inputs().ambientDelayMS().get(); },
                               [this](std::int64_t milliseconds) {
                                   model_.inputs().setAmbientDelayMS(milliseconds);
                               }}) {
    append(AudioCardParts::header("AMBIENT", "speaker.wave.2"));
    AudioCardParts::styleDeviceLine(device_);
    append(device_);
    append(input_);
    append(toMix_);
    append(gain_);

    // The state is read at the moment of the click, so each click flips what the model holds then,
    // not what the button last showed.
    mute_.signal_clicked().connect(
        [this] { model_.inputs().setAmbientMuted(!model_.inputs().ambientMuted().get()); });
    fivePercent_.signal_clicked().connect(
        [this] { model_.inputs().setAmbientGain(InputSettings::defaultAmbientGain); });
    append(AudioCardParts::muteRow(mute_, fivePercent_));
    append(delay_);

    const InputSettings& inputs = model.inputs();
    // Every input value that `refresh` reads is listed here; one that is read but not listed would
    // leave the card stale when it changes.
    refreshOn(sigc::mem_fun(*this, &AmbientAudioCard::refresh), inputs.ambientID(), inputs.audios,
              inputs.ambientGain(), inputs.ambientMuted(), inputs.ambientDelayMS());
    refreshOn(sigc::mem_fun(*this, &AmbientAudioCard::refreshLevels), model.broadcast().status);
    refresh();
}

void AmbientAudioCard::refresh() {
    const InputSettings& inputs = model_.inputs();
    // The prompt shows both when no device is chosen and when the chosen one is not in the list.
    device_.set_text(AudioCardParts::deviceName(inputs.audios.get(), inputs.ambientID().get(),
                                                "Select camera audio in Sources"));
    gain_.refresh();
    const bool muted = inputs.ambientMuted().get();
    AudioCardParts::showMute(mute_, muted, muted ? "speaker.slash.fill" : "speaker.wave.2.fill",
                             muted ? "Unmute ambient" : "Mute ambient");
    // Depends on the chosen identifier alone, so a chosen device missing from the list can still
    // be muted.
    mute_.set_sensitive(!inputs.ambientID()->empty());
    delay_.refresh();
    refreshLevels();
}

void AmbientAudioCard::refreshLevels() {
    AudioCardParts::showLevels(input_, toMix_, model_.broadcast().status->ambientLevel);
}

}  // namespace quelvo
