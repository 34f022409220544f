/*
 * Builds the banner's editor and keeps it in step with the models. Clicks and typing go out
 * through the setters of BannerState; changes come back through refreshLines() for the two texts
 * and refreshStyle() for the colours and the logo. The colour buttons are created once, and
 * listColors() decides which of them stand in the row.
 */
#include "views/overlays/BannerControls.hpp"

#include <algorithm>

#include "base/Text.hpp"
#include "model/BannerState.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"

namespace quelvo {

BannerControls::BannerControls(BannerState& banner, const ContentControls& content,
                               const BroadcastState& broadcast)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8), banner_(banner), content_(content), picker_(banner) {
    append(picker_);
    buildLine(line1_, "Line 1", "Banner line 1", &BroadcastBanner::line1);
    buildLine(line2_, "Line 2 (optional)", "Banner line 2, optional", &BroadcastBanner::line2);
    for (ScoreboardColorChoice choice : allScoreboardColorChoices) {
        // The choice's numeric value is the index that color() uses, and a button exists even for
        // a choice that is not listed now.
        auto& button = colors_[std::size_t(choice)];
        button = std::make_unique<BannerColorButton>(choice);
        button->signal_clicked().connect([this, choice] { banner_.setBannerColorChoice(choice); });
    }
    logo_.signal_clicked().connect(
        [this] { banner_.setBannerShowLogo(!banner_.bannerShowLogo().get()); });
    // The logo must be in the row before the first refreshStyle(), since listColors() takes it out
    // before putting it back.
    swatches_.append(logo_);
    append(swatches_);

    refreshOn(sigc::mem_fun(*this, &BannerControls::refreshLines), banner.bannerDraft());
    refreshOn(sigc::mem_fun(*this, &BannerControls::refreshStyle), banner.bannerColorChoice(),
              banner.bannerShowLogo(), content.scoreboard(), content.teamScoreboardColors(),
              content.quelvoScoreboardColor(), broadcast.gameSession(), broadcast.adHocSession());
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
        // The caret is read before set_text() replaces the text and moves it. With the caret at 12
        // and 10 code points left, it ends at 10. set_text() emits the changed signal at once, so
        // updating_ must be set around it or edited() would run again inside itself.
        const int caret = entry.get_position();
        typed = text::prefixCharacters(typed, BroadcastBanner::maximumCharacters);
        updating_ = true;
        entry.set_text(typed);
        updating_ = false;
        entry.set_position(std::min(caret, int(Glib::ustring(typed).length())));
    }
    // The whole draft is copied and one member replaced, so the other line keeps its text.
    BroadcastBanner draft = banner_.bannerDraft().get();
    draft.*line = std::move(typed);
    banner_.setBannerDraft(std::move(draft));
}

void BannerControls::refreshLines() {
    const BroadcastBanner& draft = banner_.bannerDraft().get();
    updating_ = true;
    // An entry that already holds the draft's text is left alone, because rewriting it would
    // disturb the caret during typing.
    if (line1_.get_text().raw() != draft.line1) line1_.set_text(draft.line1);
    if (line2_.get_text().raw() != draft.line2) line2_.set_text(draft.line2);
    updating_ = false;
}

void BannerControls::listColors(const std::vector<ScoreboardColorChoice>& choices) {
    if (choices == listed_) return;
    for (ScoreboardColorChoice choice : listed_) swatches_.remove(color(choice));
    // The logo leaves the row and returns after the colours, which keeps it last.
    swatches_.remove(logo_);
    for (ScoreboardColorChoice choice : choices) swatches_.append(color(choice));
    swatches_.append(logo_);
    listed_ = choices;
}

void BannerControls::refreshStyle() {
    listColors(content_.scoreboardColorChoices());
    // Unlisted buttons are updated too, so they are current when they join the row.
    for (ScoreboardColorChoice choice : allScoreboardColorChoices) {
        color(choice).show(
            content_.teamScoreboardColors()->hex(choice, content_.quelvoScoreboardColor().get()),
            banner_.bannerColorChoice().get() == choice, content_.scoreboardColorAvailable(choice));
    }
    logo_.show(content_.scoreboard()->homeLogo, banner_.bannerShowLogo().get());
}

}  // namespace quelvo
