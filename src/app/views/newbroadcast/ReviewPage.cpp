/*
 * Lists the draft's title and review rows as fixed text. It reads the flow once, in the
 * constructor, and follows no later change; the sheet builds a new page each time review comes
 * into view, which picks up edits made on earlier steps.
 */
#include "views/newbroadcast/ReviewPage.hpp"

#include "views/components/SelectableText.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

namespace {

Gtk::Box& reviewRow(const NewBroadcastFlow::ReviewRow& row) {
    auto& line = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 0);
    line.set_valign(Gtk::Align::START);
    auto& label = SheetParts::text(row.label, {"quelvo-secondary"});
    // A shared minimum width of 100 lines the values up in a column, while -1 leaves the height
    // natural.
    label.set_size_request(100, -1);
    line.append(label);
    auto& value = SheetParts::text(row.value, {});
    selectableText(value);
    value.set_hexpand(true);
    line.append(value);
    return line;
}

}  // namespace

ReviewPage::ReviewPage(NewBroadcastFlow& flow) {
    SheetParts::page(*this, 16);
    append(SheetParts::text("Ready to prepare", {"quelvo-headline"}));
    append(SheetParts::text(flow.draft().title, {"quelvo-title-3", "quelvo-bold"}));
    for (const NewBroadcastFlow::ReviewRow& row : flow.reviewRows()) append(reviewRow(row));
    append(SheetParts::symbolLabel("checkmark.shield",
                                   "Preparing does not start video, recording or a YouTube event.",
                                   {"quelvo-callout", "quelvo-secondary"}));
}

}  // namespace quelvo
