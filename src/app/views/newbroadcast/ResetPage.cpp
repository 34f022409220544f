/*
 * Shows the loaded broadcast's title and a button that asks the flow for a reset. The click only
 * raises the question; the sheet shows the confirmation and passes on the answer. Title and button
 * state are read again on each change of the flow.
 */
#include "views/newbroadcast/ResetPage.hpp"

#include "model/LiveScoreLoop.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

ResetPage::ResetPage(NewBroadcastFlow& flow, const LiveScoreLoop& scores)
    : flow_(flow), scores_(scores) {
    SheetParts::page(*this, 12);
    title_.add_css_class("quelvo-headline");
    title_.set_xalign(0);
    append(title_);
    append(
        SheetParts::text("Reset this setup before loading a different broadcast. Recordings "
                         "and the YouTube event are kept.",
                         {"quelvo-secondary"}));
    reset_.add_css_class("quelvo-button");
    reset_.add_css_class("destructive");
    reset_.set_halign(Gtk::Align::START);
    reset_.signal_clicked().connect([&flow] { flow.askReset(); });
    append(reset_);
    flow.changed.connect(sigc::mem_fun(*this, &ResetPage::refresh));
    refresh();
}

void ResetPage::refresh() {
    // Read from the score loop, not from the flow's draft.
    title_.set_text(scores_.broadcastTitle());
    reset_.set_sensitive(flow_.resetEnabled());
}

}  // namespace quelvo
