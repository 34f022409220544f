#include "views/monitor/MonitorMediaRow.hpp"

#include "model/BroadcastState.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/ProgramState.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

MonitorMediaRow::MonitorMediaRow(QuelvoModel& model)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6), model_(model) {
    set_homogeneous(true);
    set_valign(Gtk::Align::START);
    waiting_.signal_clicked().connect([this] { model_.content().togglePregame(); });
    append(waiting_);
    for (int slot = 0; slot < ClipSlots::slotCount; ++slot) {
        auto& tile = clips_.at(std::size_t(slot));
        tile = std::make_unique<MonitorClipTile>(model, slot, thumbnails_);
        append(*tile);
    }
    const BroadcastState& b = model.broadcast();
    const ContentControls& content = model.content();
    refreshOn(sigc::mem_fun(*this, &MonitorMediaRow::refreshWaiting), model.programState().status(),
              b.updateSessionActive(), content.waitingRequested(), content.breakMessage());
    refreshWaiting();
}

void MonitorMediaRow::refreshWaiting() {
    waiting_.show(MediaTileState::waiting(model_));
}

}  // namespace quelvo
