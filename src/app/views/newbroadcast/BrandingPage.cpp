/*
 * Builds the branding step from one team editor, or two side by side for a sports event, above a
 * line for trouble with the team library. Each editor reads and writes its own team in the flow's
 * draft through a binding, so the page holds no team data itself. The library's change signal
 * leads to refresh(), which shows or hides the issue text.
 */
#include "views/newbroadcast/BrandingPage.hpp"

#include "model/FileChooser.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

namespace {

// The pointer to member picks the team, so one function serves home and away. Both lambdas hold
// the flow by reference, so it has to outlive the editor.
ViewBinding<LocalTeamProfile> bind(NewBroadcastFlow& flow,
                                   LocalTeamProfile BroadcastSetupDraft::*team) {
    return {[&flow, team] { return flow.draft().*team; },
            [&flow, team](LocalTeamProfile profile) {
                flow.editDraft([&](BroadcastSetupDraft& d) { d.*team = std::move(profile); });
            }};
}

}  // namespace

BrandingPage::BrandingPage(NewBroadcastFlow& flow, FileChooser* chooser) : flow_(flow) {
    SheetParts::page(*this, 14);
    // Read once, while the page is built: a draft that changes its event type later needs a new
    // page to gain or lose the second editor.
    const bool sport = flow.draft().isSport;
    append(SheetParts::text(sport ? "Teams & branding" : "Host branding (optional)",
                            {"quelvo-headline"}));
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 16);
    row.set_valign(Gtk::Align::START);
    home_ = std::make_unique<BroadcastTeamEditor>(sport ? "Home team" : "Host",
                                                  bind(flow, &BroadcastSetupDraft::home),
                                                  flow.library(), chooser);
    row.append(*home_);
    if (sport) {
        away_ = std::make_unique<BroadcastTeamEditor>(
            "Away team", bind(flow, &BroadcastSetupDraft::away), flow.library(), chooser);
        row.append(*away_);
    }
    append(row);
    append(
        SheetParts::text("Transparent PNGs keep their transparency. Original files are not "
                         "changed.",
                         {"quelvo-caption-1", "quelvo-secondary"}));
    libraryIssue_.add_css_class("quelvo-caption-1");
    libraryIssue_.add_css_class("quelvo-attention");
    libraryIssue_.set_xalign(0);
    libraryIssue_.set_wrap(true);
    append(libraryIssue_);
    flow.library().changed.connect(sigc::mem_fun(*this, &BrandingPage::refresh));
    refresh();
}

void BrandingPage::refresh() {
    const std::optional<std::string>& issue = flow_.library().issue();
    libraryIssue_.set_text(issue.value_or(""));
    libraryIssue_.set_visible(issue.has_value());
}

}  // namespace quelvo
