/*
 * Shows the cameras and the two audio channels from the program status and the input settings, and
 * turns clicks into cuts and mute changes. A change in a watched value redraws all the tiles
 * through refresh(). The click handlers do not touch the tiles: a cut goes out through feeds_, a
 * mute is written to inputs_, and the display follows from there.
 */
#include "views/monitor/MonitorPreviewRow.hpp"

#include "model/ContentControls.hpp"
#include "model/InputSettings.hpp"
#include "model/ProgramControl.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

MonitorPreviewRow::MonitorPreviewRow(const ProgramControl& program, InputSettings& inputs,
                                     ContentControls& content, const ProgramFeeds& feeds)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6),
      program_(program),
      inputs_(inputs),
      content_(content),
      feeds_(feeds) {
    set_homogeneous(true);
    set_valign(Gtk::Align::START);
    for (CameraSlot slot : CameraSlots::allCases) {
        auto& tile = cameras_[CameraSlots::index(slot)];
        // The camera tiles share scaler_, which is declared before cameras_ and is therefore
        // destroyed after them.
        tile =
            std::make_unique<CameraPreviewTile>(feeds.cameras[CameraSlots::index(slot)], scaler_);
        tile->signal_clicked().connect([this, slot] { cut(slot); });
        append(*tile);
    }
    mixing_.signal_clicked().connect(sigc::mem_fun(*this, &MonitorPreviewRow::toggleMixing));
    ambient_.signal_clicked().connect(sigc::mem_fun(*this, &MonitorPreviewRow::toggleAmbient));
    append(mixing_);
    append(ambient_);

    // The tile states are computed from these values. One that a state reads but this list lacks
    // would leave its tile stale until something else changed.
    refreshOn(sigc::mem_fun(*this, &MonitorPreviewRow::refresh), program.status(), program.busy(),
              inputs.videoID(), inputs.videoMode(), inputs.secondaryVideoID(),
              inputs.secondaryVideoMode(), inputs.thirdVideoID(), inputs.thirdVideoMode(),
              inputs.audioID(), inputs.ambientID(), inputs.muted(), inputs.ambientMuted());
    refresh();
}

void MonitorPreviewRow::refresh() {
    for (CameraSlot slot : CameraSlots::allCases) {
        camera(slot).show(CameraTileState::of(CameraTileState::inputOf(program_, inputs_, slot)));
    }
    const EngineStatus& status = program_.status().get();
    const InputSettings& inputs = inputs_;
    // The third value needs a ready input and a running program together, so a connected input
    // alone does not set it while the program is stopped.
    mixing_.show(AudioTileState::of({"Mixing", AudioTileState::decibels(status.level.outputPeak),
                                     inputs.audioInputReady() && status.running,
                                     inputs.muted().get(), inputs.canToggleMixingMute()}));
    ambient_.show(
        AudioTileState::of({"Ambient", AudioTileState::decibels(status.ambientLevel.outputPeak),
                            inputs.ambientInputReady() && status.running,
                            inputs.ambientMuted().get(), inputs.canToggleAmbientMute()}));
}

// Each action tests its rule again at the click: the row may show a status already gone.
void MonitorPreviewRow::cut(CameraSlot slot) {
    // The test comes before the cancellation, so a refused cut leaves a waiting-screen request as
    // it was.
    if (!inputs_.canCutCamera(slot)) return;
    content_.cancelWaitingRequest();
    feeds_.cutCamera(slot);
}

void MonitorPreviewRow::toggleMixing() {
    // The new value is the opposite of the model's flag at this moment, not of what the tile last
    // drew.
    if (inputs_.canToggleMixingMute()) inputs_.setMuted(!inputs_.muted().get());
}

void MonitorPreviewRow::toggleAmbient() {
    if (inputs_.canToggleAmbientMute()) inputs_.setAmbientMuted(!inputs_.ambientMuted().get());
}

}  // namespace quelvo
