/*
 * Shows two labels: a mode line taken from the broadcast state and refreshed when one of the three
 * watched values changes, and a recordings line set once at construction. modeLine is static and
 * reads nothing but the state passed in, so the wording can be had without a widget.
 */
#include "views/workspace/WorkspaceFooter.hpp"

#include "base/LinuxPlaces.hpp"
#include "model/BroadcastState.hpp"
#include "model/presentation/ProviderName.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/workspace/PlatformWording.hpp"

namespace quelvo {

WorkspaceFooter::WorkspaceFooter(const BroadcastState& broadcast)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8), broadcast_(broadcast) {
    add_css_class("quelvo-footer");
    mode_.set_hexpand(true);
    // Beside a scorekeeper panel the footer has two columns: a long mode line wraps, whole.
    mode_.set_wrap(true);
    mode_.set_xalign(0);
    recordings_.set_text(PlatformWording::recordingsLine());
    append(mode_);
    append(recordings_);
    refreshOn(sigc::mem_fun(*this, &WorkspaceFooter::refresh), broadcast.gameSession(),
              broadcast.adHocSession(), broadcast.scoringRehearsalSelected());
    // The first mode line is set here, without waiting for a watched value to change.
    refresh();
}

std::string WorkspaceFooter::modeLine(const BroadcastState& broadcast) {
    // Local-only is tested first, so it wins when relay test mode is set as well.
    if (broadcast.isLocalOnly())
        return "LOCAL REHEARSAL · Recording only · Nothing sent to YouTube";
    if (broadcast.relayTestMode()) {
        return "ISOLATED RELAY REHEARSAL · 5-minute QA after YouTube is live · 14-minute " +
               linuxPlaces::computer + " safety cutoff";
    }
    return "NATIVE FIELD TEST · Direct " + providerName(broadcast) +
           " · Confirm public return independently";
}

void WorkspaceFooter::refresh() {
    mode_.set_text(modeLine(broadcast_));
}

}  // namespace quelvo
