#include "views/overlays/BannerControls.hpp"

#include <algorithm>

#include "base/Text.hpp"
#include "model/BannerState.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

BannerControls::BannerControls(QuelvoModel& model)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8), model_(model), picker_(model) {
    append(picker_);
    buildLine(line1_, "Line 1", "Banner line 1", &BroadcastBanner::line1);
    buildLine(line2_, "Line 2 (optional)", "Banner line 2, optional", &BroadcastBanner::line2);
    for (ScoreboardColorChoice choice : allScoreboardColorChoices) {
        auto& button = colors_[std::size_t(choice)];
        button = std::make_unique<BannerColorButton>(choice);
        button->signal_clicked().connect(
            [this, choice] { model_.banner().setBannerColorChoice(choice); });
    }
    logo_.signal_clicked().connect(
        [this] { model_.banner().setBannerShowLogo(!model_.banner().bannerShowLogo().get()); });
    swatches_.append(logo_);
    append(swatches_);

    const BannerState& banner = model.banner();
    const ContentControls& content = model.content();
    const BroadcastState& broadcast = model.broadcast();
    refreshOn(sigc::mem_fun(*this, &BannerControls::refreshLines), banner.bannerDraft());
    refreshOn(sigc::mem_fun(*this, &BannerControls::refreshStyle), banner.bannerColorChoice(),
              banner.bannerShowLogo(), content.scoreboard(), content.teamScoreboardColors(),
              content.quelvoScoreboardColor(), broadcast.gameSession, broadcast.adHocSession);
    refreshLines();
    refreshStyle();
}

void BannerControls::buildLine(Gtk::Entry& entry, const char* placeholder, const char* name,
                               std::string BroadcastBanner::*line) {
    entry.set_placeholder_text(placeholder);
    entry.add_css_class("quelvo-banner-line");
    entry.set_hexpand(true);
    Accessibility::label(entry, name);
    entry.signal_changed().connect([this, &entry, line] { edited(entry, line); });
    append(entry);
}

// A line longer than the banner can carry keeps its first characters, counted as the reader
// sees them, and the caret stays where it was, or at the end of what is left.
void BannerControls::edited(Gtk::Entry& entry, std::string BroadcastBanner::*line) {
    if (updating_) return;
    std::string typed = entry.get_text();
    if (text::characterCount(typed) > BroadcastBanner::maximumCharacters) {
        const int caret = entry.get_position();
        typed = text::prefixCharacters(typed, BroadcastBanner::maximumCharacters);
        updating_ = true;
        entry.set_text(typed);
        updating_ = false;
        entry.set_position(std::min(caret, int(Glib::ustring(typed).length())));
    }
    BroadcastBanner draft = model_.banner().bannerDraft().get();
    draft.*line = std::move(typed);
    model_.banner().setBannerDraft(std::move(draft));
}

void BannerControls::refreshLines() {
    const BroadcastBanner& draft = model_.banner().bannerDraft().get();
    updating_ = true;
    if (line1_.get_text().raw() != draft.line1) line1_.set_text(draft.line1);
    if (line2_.get_text().raw() != draft.line2) line2_.set_text(draft.line2);
    updating_ = false;
}

void BannerControls::listColors(const std::vector<ScoreboardColorChoice>& choices) {
    if (choices == listed_) return;
    for (ScoreboardColorChoice choice : listed_) swatches_.remove(color(choice));
    swatches_.remove(logo_);
    for (ScoreboardColorChoice choice : choices) swatches_.append(color(choice));
    swatches_.append(logo_);
    listed_ = choices;
}

void BannerControls::refreshStyle() {
    const ContentControls& content = model_.content();
    const BannerState& banner = model_.banner();
    listColors(content.scoreboardColorChoices());
    for (ScoreboardColorChoice choice : allScoreboardColorChoices) {
        color(choice).show(
            content.teamScoreboardColors()->hex(choice, content.quelvoScoreboardColor().get()),
            banner.bannerColorChoice().get() == choice, content.scoreboardColorAvailable(choice));
    }
    logo_.show(content.scoreboard()->homeLogo, banner.bannerShowLogo().get());
}

}  // namespace quelvo
