/*
 * Adapts the shared audio card to the commentary channel and adds a test pulse switch beneath it.
 * Controls write to InputSettings, and refresh copies the settings back to the widgets, while
 * meter levels arrive separately through the program's status. The switch needs its signal blocked
 * during that copy, because it reports changes made by code as well as by the user. The settings
 * and program objects must outlive the card.
 */
#include "views/sources/CommentaryAudioCard.hpp"

#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "model/presentation/AudioReadout.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

// The gain range reaches 12 dB above the reset value of 0, roughly four times the amplitude. The
// accessors capture the argument's address, since inputs_ is not yet initialised when the base
// class is built.
CommentaryAudioCard::CommentaryAudioCard(InputSettings& inputs, const ProgramControl& program)
    : AudioChannelCard({"COMMENTATOR 1",
                        "waveform",
                        "Audio gain",
                        {-60, 12},
                        AudioReadout::commentaryGain,
                        {[i = &inputs] { return i->gain().get(); },
                         [i = &inputs](double decibels) { i->setGain(decibels); }},
                        "Reset gain",
                        "Reset gain",
                        "Commentator delay",
                        {[i = &inputs] { return i->delayMS().get(); },
                         [i = &inputs](std::int64_t ms) { i->setDelayMS(ms); }}}),
      inputs_(inputs),
      program_(program) {
    mute_.signal_clicked().connect([this] { inputs_.setMuted(!inputs_.muted().get()); });
    preset_.signal_clicked().connect([this] { inputs_.setGain(0); });

    auto& pulseRow = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& pulseLabel = *Gtk::make_managed<Gtk::Label>("Test pulse (recorded)");
    pulseLabel.add_css_class("quelvo-caption-1");
    testPulse_.set_valign(Gtk::Align::CENTER);
    Accessibility::label(testPulse_, "Test pulse (recorded)");
    // The connection is kept so that refresh can block it while setting the switch.
    testPulseChanges_ = testPulse_.property_active().signal_changed().connect(
        [this] { inputs_.setTestTone(testPulse_.get_active()); });
    pulseRow.append(testPulse_);
    pulseRow.append(pulseLabel);
    // The base constructor has already laid out the card, so this row lands below the delay
    // control.
    append(pulseRow);

    refreshOn(sigc::mem_fun(*this, &CommentaryAudioCard::refresh), inputs.audioID(),
              inputs.audios(), inputs.gain(), inputs.muted(), inputs.delayMS(), inputs.testTone());
    // Only the meters depend on the status, so a status change skips the full refresh.
    refreshOn(sigc::mem_fun(*this, &CommentaryAudioCard::refreshLevels), program.status());
    refresh();
}

void CommentaryAudioCard::refresh() {
    const InputSettings& inputs = inputs_;
    const bool muted = inputs.muted().get();
    showChannel(deviceName(inputs.audios().get(), inputs.audioID().get(), "Test input"), muted,
                muted ? "mic.slash.fill" : "mic.fill", muted ? "Unmute" : "Mute");
    // Without the block, showing the stored value would run the handler and call setTestTone from
    // inside a refresh.
    testPulseChanges_.block();
    testPulse_.set_active(inputs.testTone().get());
    testPulseChanges_.unblock();
    // Choosing an input disables the switch but does not turn it off here; it goes on showing the
    // stored testTone value.
    testPulse_.set_sensitive(inputs.audioID()->empty());
    refreshLevels();
}

// Also called at the end of refresh, so the meters are filled on construction without waiting for
// a status change.
void CommentaryAudioCard::refreshLevels() {
    showLevels(program_.status()->level);
}

}  // namespace quelvo
