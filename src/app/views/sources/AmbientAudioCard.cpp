#include "views/sources/AmbientAudioCard.hpp"

#include "model/InputSettings.hpp"
#include "model/ProgramState.hpp"
#include "model/presentation/AudioReadout.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

AmbientAudioCard::AmbientAudioCard(QuelvoModel& model)
    : AudioChannelCard({"AMBIENT",
                        "speaker.wave.2",
                        "Ambient gain",
                        {-60, 0},
                        AudioReadout::ambientGain,
                        {[m = &model] { return m->inputs().ambientGain().get(); },
                         [m = &model](double decibels) { m->inputs().setAmbientGain(decibels); }},
                        "5%",
                        "Ambient delay",
                        {[m = &model] { return m->inputs().ambientDelayMS().get(); },
                         [m = &model](std::int64_t ms) { m->inputs().setAmbientDelayMS(ms); }}}),
      model_(model) {
    mute_.signal_clicked().connect(
        [this] { model_.inputs().setAmbientMuted(!model_.inputs().ambientMuted().get()); });
    preset_.signal_clicked().connect(
        [this] { model_.inputs().setAmbientGain(InputSettings::defaultAmbientGain); });

    const InputSettings& inputs = model.inputs();
    refreshOn(sigc::mem_fun(*this, &AmbientAudioCard::refresh), inputs.ambientID(), inputs.audios(),
              inputs.ambientGain(), inputs.ambientMuted(), inputs.ambientDelayMS());
    refreshOn(sigc::mem_fun(*this, &AmbientAudioCard::refreshLevels),
              model.programState().status());
    refresh();
}

void AmbientAudioCard::refresh() {
    const InputSettings& inputs = model_.inputs();
    const bool muted = inputs.ambientMuted().get();
    showChannel(deviceName(inputs.audios().get(), inputs.ambientID().get(),
                           "Select camera audio in Sources"),
                muted, muted ? "speaker.slash.fill" : "speaker.wave.2.fill",
                muted ? "Unmute ambient" : "Mute ambient");
    mute_.set_sensitive(!inputs.ambientID()->empty());
    refreshLevels();
}

void AmbientAudioCard::refreshLevels() {
    showLevels(model_.programState().status()->ambientLevel);
}

}  // namespace quelvo
