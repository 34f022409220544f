/*
 * Lines up the waiting-screen tile and one tile for each clip slot at equal widths. The clip tiles
 * watch the model themselves, so this row refreshes only the waiting tile, whose click goes
 * straight to content_. The clip tiles share thumbnails_, which is declared before clips_ and so
 * outlives them.
 */
#include "views/monitor/MonitorMediaRow.hpp"

#include "model/BroadcastState.hpp"
#include "model/ClipSlots.hpp"
#include "model/ContentControls.hpp"
#include "model/ProgramControl.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

MonitorMediaRow::MonitorMediaRow(const ProgramControl& program, const BroadcastState& broadcast,
                                 ContentControls& content, ClipSlots& clips)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6),
      program_(program),
      broadcast_(broadcast),
      content_(content) {
    set_homogeneous(true);
    set_valign(Gtk::Align::START);
    waiting_.signal_clicked().connect([this] { content_.togglePregame(); });
    append(waiting_);
    // Ascending order makes the place in clips_ equal to the slot number, which clip() relies on.
    for (int slot = 0; slot < ClipSlots::slotCount; ++slot) {
        clips_.push_back(
            std::make_unique<MonitorClipTile>(program, broadcast, clips, slot, thumbnails_));
        append(*clips_.back());
    }
    refreshOn(sigc::mem_fun(*this, &MonitorMediaRow::refreshWaiting), program.status(),
              broadcast.updateSessionActive(), content.waitingRequested(), content.breakMessage());
    refreshWaiting();
}

void MonitorMediaRow::refreshWaiting() {
    waiting_.show(MediaTileState::waiting(program_, broadcast_, content_));
}

}  // namespace quelvo
