#include "views/sources/CommentaryAudioCard.hpp"

#include "model/InputSettings.hpp"
#include "model/ProgramState.hpp"
#include "model/presentation/AudioReadout.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

CommentaryAudioCard::CommentaryAudioCard(QuelvoModel& model)
    : AudioChannelCard({"COMMENTATOR 1",
                        "waveform",
                        "Audio gain",
                        {-60, 12},
                        AudioReadout::commentaryGain,
                        {[m = &model] { return m->inputs().gain().get(); },
                         [m = &model](double decibels) { m->inputs().setGain(decibels); }},
                        "Reset gain",
                        "Commentator delay",
                        {[m = &model] { return m->inputs().delayMS().get(); },
                         [m = &model](std::int64_t ms) { m->inputs().setDelayMS(ms); }}}),
      model_(model) {
    mute_.signal_clicked().connect(
        [this] { model_.inputs().setMuted(!model_.inputs().muted().get()); });
    preset_.signal_clicked().connect([this] { model_.inputs().setGain(0); });

    auto& pulseRow = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto& pulseLabel = *Gtk::make_managed<Gtk::Label>("Test pulse (recorded)");
    pulseLabel.add_css_class("quelvo-caption-1");
    testPulse_.set_valign(Gtk::Align::CENTER);
    Accessibility::label(testPulse_, "Test pulse (recorded)");
    testPulseChanges_ = testPulse_.property_active().signal_changed().connect(
        [this] { model_.inputs().setTestTone(testPulse_.get_active()); });
    pulseRow.append(testPulse_);
    pulseRow.append(pulseLabel);
    append(pulseRow);

    const InputSettings& inputs = model.inputs();
    refreshOn(sigc::mem_fun(*this, &CommentaryAudioCard::refresh), inputs.audioID(),
              inputs.audios(), inputs.gain(), inputs.muted(), inputs.delayMS(), inputs.testTone());
    refreshOn(sigc::mem_fun(*this, &CommentaryAudioCard::refreshLevels),
              model.programState().status());
    refresh();
}

void CommentaryAudioCard::refresh() {
    const InputSettings& inputs = model_.inputs();
    const bool muted = inputs.muted().get();
    showChannel(deviceName(inputs.audios().get(), inputs.audioID().get(), "Test input"), muted,
                muted ? "mic.slash.fill" : "mic.fill", muted ? "Unmute" : "Mute");
    testPulseChanges_.block();
    testPulse_.set_active(inputs.testTone().get());
    testPulseChanges_.unblock();
    testPulse_.set_sensitive(inputs.audioID()->empty());
    refreshLevels();
}

void CommentaryAudioCard::refreshLevels() {
    showLevels(model_.programState().status()->level);
}

}  // namespace quelvo
