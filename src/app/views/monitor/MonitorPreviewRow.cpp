#include "views/monitor/MonitorPreviewRow.hpp"

#include "model/ContentControls.hpp"
#include "model/InputSettings.hpp"
#include "model/ProgramState.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

MonitorPreviewRow::MonitorPreviewRow(QuelvoModel& model, const ProgramFeeds& feeds)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6), model_(model), feeds_(feeds) {
    set_homogeneous(true);
    set_valign(Gtk::Align::START);
    for (CameraSlot slot : CameraSlots::allCases) {
        auto& tile = cameras_[CameraSlots::index(slot)];
        tile =
            std::make_unique<CameraPreviewTile>(feeds.cameras[CameraSlots::index(slot)], scaler_);
        tile->signal_clicked().connect([this, slot] { cut(slot); });
        append(*tile);
    }
    mixing_.signal_clicked().connect(sigc::mem_fun(*this, &MonitorPreviewRow::toggleMixing));
    ambient_.signal_clicked().connect(sigc::mem_fun(*this, &MonitorPreviewRow::toggleAmbient));
    append(mixing_);
    append(ambient_);

    const InputSettings& inputs = model.inputs();
    const ProgramState& program = model.programState();
    refreshOn(sigc::mem_fun(*this, &MonitorPreviewRow::refresh), program.status(), program.busy(),
              inputs.videoID(), inputs.videoMode(), inputs.secondaryVideoID(),
              inputs.secondaryVideoMode(), inputs.thirdVideoID(), inputs.thirdVideoMode(),
              inputs.audioID(), inputs.ambientID(), inputs.muted(), inputs.ambientMuted());
    refresh();
}

void MonitorPreviewRow::refresh() {
    for (CameraSlot slot : CameraSlots::allCases) {
        camera(slot).show(CameraTileState::of(CameraTileState::inputOf(model_, slot)));
    }
    const EngineStatus& status = model_.programState().status().get();
    const InputSettings& inputs = model_.inputs();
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
    if (!model_.inputs().canCutCamera(slot)) return;
    model_.content().cancelWaitingRequest();
    feeds_.cutCamera(slot);
}

void MonitorPreviewRow::toggleMixing() {
    InputSettings& inputs = model_.inputs();
    if (inputs.canToggleMixingMute()) inputs.setMuted(!inputs.muted().get());
}

void MonitorPreviewRow::toggleAmbient() {
    InputSettings& inputs = model_.inputs();
    if (inputs.canToggleAmbientMute()) inputs.setAmbientMuted(!inputs.ambientMuted().get());
}

}  // namespace quelvo
