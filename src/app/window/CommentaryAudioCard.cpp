/*
 * Builds a card of commentary audio controls over the model's input settings and keeps it in step
 * with them. Handlers write straight to the model, and refresh() reads the values back into the
 * widgets, so the model decides what is shown. Levels take a separate path: a change of broadcast
 * status reaches refreshLevels(), which redraws the two meters and leaves the controls alone.
 */
#include "window/CommentaryAudioCard.hpp"

#include "window/Accessibility.hpp"
#include "window/AudioCardParts.hpp"
#include "window/AudioReadout.hpp"
#include "window/ModelWatch.hpp"

namespace quelvo {

CommentaryAudioCard::CommentaryAudioCard(QuelvoModel& model)
    : QuelvoCard(13),
      model_(model),
      gain_("Audio gain", {-60, 12}, AudioReadout::commentaryGain,
            {[this] { return model_.inputs().gain().get(); },
             [this](double decibels) { model_.inputs().setGain(decibels); }}),
      delay_("Commentator delay",
             {[this] { return model_.inputs().delayMS().get(); },
              [this](std::int64_t milliseconds) { model_.inputs().setDelayMS(milliseconds); }}) {
    append(AudioCardParts::header("COMMENTATOR 1", "waveform"));
    AudioCardParts::styleDeviceLine(device_);
    append(device_);
    append(input_);
    append(toMix_);
    append(gain_);

    mute_.signal_clicked().connect(
        [this] { model_.inputs().setMuted(!model_.inputs().muted().get()); });
    reset_.signal_clicked().connect([this] { model_.inputs().setGain(0); });
    append(AudioCardParts::muteRow(mute_, reset_));
    append(delay_);

    auto& pulseRow = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& pulseLabel = *Gtk::make_managed<Gtk::Label>("Test pulse (recorded)");
    pulseLabel.add_css_class("quelvo-caption-1");
    testPulse_.set_valign(Gtk::Align::CENTER);
    Accessibility::label(testPulse_, "Test pulse (recorded)");
    // The connection is kept so that refresh() can block it while it sets the switch itself.
    testPulseChanges_ = testPulse_.property_active().signal_changed().connect(
        [this] { model_.inputs().setTestTone(testPulse_.get_active()); });
    pulseRow.append(testPulse_);
    pulseRow.append(pulseLabel);
    append(pulseRow);

    const InputSettings& inputs = model.inputs();
    refreshOn(sigc::mem_fun(*this, &CommentaryAudioCard::refresh), inputs.audioID(), inputs.audios,
              inputs.gain(), inputs.muted(), inputs.delayMS(), inputs.testTone());
    refreshOn(sigc::mem_fun(*this, &CommentaryAudioCard::refreshLevels), model.broadcast().status);
    refresh();
}

void CommentaryAudioCard::refresh() {
    const InputSettings& inputs = model_.inputs();
    device_.set_text(
        AudioCardParts::deviceName(inputs.audios.get(), inputs.audioID().get(), "Test input"));
    gain_.refresh();
    const bool muted = inputs.muted().get();
    // The button names what a click will do, so a muted input offers Unmute.
    AudioCardParts::showMute(mute_, muted, muted ? "mic.slash.fill" : "mic.fill",
                             muted ? "Unmute" : "Mute");
    delay_.refresh();
    // Changing the switch in code fires the same property signal as a user's click; without the
    // block, a value just read from the model would be written back through setTestTone().
    testPulseChanges_.block();
    testPulse_.set_active(inputs.testTone().get());
    testPulseChanges_.unblock();
    // The switch can be used while the audio ID is empty, that is while no input is chosen.
    testPulse_.set_sensitive(inputs.audioID()->empty());
    refreshLevels();
}

void CommentaryAudioCard::refreshLevels() {
    AudioCardParts::showLevels(input_, toMix_, model_.broadcast().status->level);
}

}  // namespace quelvo
