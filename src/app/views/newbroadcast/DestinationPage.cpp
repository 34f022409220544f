/*
 * Builds the destination step: a rehearsal switch, the YouTube fields and a note on local scoring.
 * Input is written to the flow's draft as it happens, and the flow's change signal runs refresh(),
 * which sets what is visible. The stream key is read from the draft once, while the page is built;
 * after that it travels only from the field to the draft, except that an emptied key also clears
 * the field.
 */
#include "views/newbroadcast/DestinationPage.hpp"

#include "base/LinuxPlaces.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

DestinationPage::DestinationPage(NewBroadcastFlow& flow, ClipboardWriter clipboard) : flow_(flow) {
    SheetParts::page(*this, 16);
    const BroadcastSetupDraft& draft = flow.draft();
    append(SheetParts::text("Where should it go?", {"quelvo-headline"}));

    const char* rehearsal = "Local rehearsal \u00B7 no streaming destination";
    localRow_.append(SheetParts::text(rehearsal, {}));
    local_.set_active(draft.localOnly);
    Accessibility::label(local_, rehearsal);
    local_.property_active().signal_changed().connect([this] {
        // refresh() sets this switch from the draft, which fires the handler again. Equal values
        // end it here, so the two can't call each other in a loop.
        if (local_.get_active() == flow_.draft().localOnly) return;
        flow_.editDraft([&](BroadcastSetupDraft& d) { d.localOnly = local_.get_active(); });
    });
    localRow_.append(local_);
    // Decided once, when the page is built; refresh() does not revisit it.
    localRow_.set_visible(flow.rehearsalSwitchShown());
    append(localRow_);

    auto& heading = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    heading.set_valign(Gtk::Align::CENTER);
    auto& label =
        SheetParts::symbolLabel("key.fill", "YouTube \u00B7 Stream key", {"quelvo-headline"});
    label.set_hexpand(true);
    heading.append(label);
    info_ = std::make_unique<StatusInfoButton>(
        "YouTube connection",
        "YouTube sign-in and event selection aren't available in this build. Use your channel's "
        "stream key. A watch link is optional; end the event in YouTube Studio when finished.",
        std::move(clipboard));
    heading.append(*info_);
    youtube_.append(heading);

    key_.set_show_peek_icon(false);
    key_.set_property("placeholder-text", Glib::ustring("Paste your YouTube stream key"));
    // Filled before the handler below is connected, so opening the page does not count as an edit
    // of the key.
    key_.set_text(draft.streamKey.reveal());
    Accessibility::label(key_, "Stream key");
    key_.signal_changed().connect([this] {
        // Every change replaces the whole secret, so a cleared field leaves an empty key in the
        // draft.
        flow_.editDraft([&](BroadcastSetupDraft& d) { d.streamKey = Secret(key_.get_text()); });
    });
    youtube_.append(SheetParts::labeled("Stream key", key_));
    youtube_.append(SheetParts::labeled(
        "Watch link (optional)",
        SheetParts::field("https://www.youtube.com/watch?v=\u2026", "Watch link (optional)",
                          draft.watchLink, [&flow](std::string text) {
                              flow.editDraft(
                                  [&](BroadcastSetupDraft& d) { d.watchLink = std::move(text); });
                          })));
    auto& serverBox = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    serverBox.set_margin_top(8);
    serverBox.append(SheetParts::field("YouTube RTMP / RTMPS URL", "YouTube server address",
                                       draft.server, [&flow](std::string text) {
                                           flow.editDraft([&](BroadcastSetupDraft& d) {
                                               d.server = std::move(text);
                                           });
                                       }));
    serverBox.append(SheetParts::text(
        "Secure RTMPS / 443 is the default. Other providers are not supported yet.",
        {"quelvo-caption-1", "quelvo-secondary"}));
    server_.set_child(serverBox);
    // Set before the signal is connected, so restoring the remembered state isn't reported back to
    // the flow as a change.
    server_.set_expanded(flow.showServer());
    server_.property_expanded().signal_changed().connect(
        [this] { flow_.setShowServer(server_.get_expanded()); });
    youtube_.append(server_);
    append(youtube_);

    // The box keeps the label alive once it is appended; the pointer is kept only so that
    // refresh() can show or hide it.
    scoringNote_ = &SheetParts::symbolLabel(
        "internaldrive",
        "Keep score with Zorvanta Live \u00B7 saved on " + linuxPlaces::thisComputer,
        {"quelvo-callout", "quelvo-secondary"});
    append(*scoringNote_);
    flow.changed.connect(sigc::mem_fun(*this, &DestinationPage::refresh));
    refresh();
}

// Runs on each change of the flow, including those caused by typing here, so it writes to a
// control only where that differs from the draft. Clearing the key field fires its handler once
// more with empty text, and the next pass finds nothing left to clear.
void DestinationPage::refresh() {
    youtube_.set_visible(flow_.destinationPageShowsKey());
    scoringNote_->set_visible(flow_.localScoringNoteShown());
    if (local_.get_active() != flow_.draft().localOnly) local_.set_active(flow_.draft().localOnly);
    // The key is emptied when the flow forgets it; it is never written back from the draft.
    if (flow_.draft().streamKey.empty() && !key_.get_text().empty()) key_.set_text("");
}

}  // namespace quelvo
