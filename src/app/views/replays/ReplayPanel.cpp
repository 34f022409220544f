/*
 * Draws the replay panel from the engine status and the replay options, and turns clicks, menu
 * choices and drops into calls on the models. refresh reduces both inputs to a ReplayPanelState
 * kept in state_; actPrimary and acceptDrop decide from that same state, so a click does what the
 * button was showing. The options popover and the preview sheet are driven by flags in the view
 * state: buttons only change a flag, and the follow methods open or close the matching window.
 * Dismissing a window clears its flag again.
 */
#include "views/replays/ReplayPanel.hpp"

#include <filesystem>
#include <optional>

#include "model/ProgramControl.hpp"
#include "model/ReplayControls.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/FileDrop.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/QuelvoCard.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/ThumbnailTexture.hpp"
#include "views/components/TileParts.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

namespace {

constexpr int boxHeight = 96;

// Without a clip URL there is no clip. One that has no capture options of its own gets the panel's
// fallback, so the preview is given options in either case.
std::optional<ReplayPreview::Clip> clipOf(const ReplayStatus& replay) {
    if (!replay.clipURL) return std::nullopt;
    return ReplayPreview::Clip{*replay.clipURL, replay.imported, replay.isStill,
                               replay.capturedOptions.value_or(ReplayPanelState::fallbackOptions)};
}

}  // namespace

// optionsView_ reads its binding while it is being constructed, so replays_ has to be initialised
// before it.
ReplayPanel::ReplayPanel(const ProgramControl& program, ReplayControls& replays,
                         WorkspaceViewState& view, const ProgramFeeds& feeds,
                         ReplayPlayerView::Playback playback)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8),
      program_(program),
      replays_(replays),
      view_(view),
      feeds_(feeds),
      playback_(std::move(playback)),
      optionsView_({[this] { return replays_.replayOptions().get(); },
                    [this](ReplayOptions options) { replays_.setReplayOptions(options); }}) {
    add_css_class("quelvo-replay-panel");
    append(header());
    append(box());
    caption_.add_css_class("quelvo-caption-1");
    append(caption_);
    preview_.add_css_class("quelvo-link");
    preview_.set_halign(Gtk::Align::CENTER);
    preview_.signal_clicked().connect([this] { view_.showReplayPreview.assign(true); });
    append(preview_);
    replayCaption_.add_css_class("quelvo-caption-2");
    replayCaption_.add_css_class("quelvo-secondary");
    replayCaption_.set_justify(Gtk::Justification::CENTER);
    replayCaption_.set_wrap(true);
    replayCaption_.set_max_width_chars(28);
    append(replayCaption_);
    watchDrops();

    // clipDropTargeted is watched here because refresh also draws the drop highlight.
    refreshOn(sigc::mem_fun(*this, &ReplayPanel::refresh), program.status(),
              replays.replayOptions(), view.clipDropTargeted);
    // The thumbnail has its own watch, so a status update does not build its texture again.
    refreshOn(sigc::mem_fun(*this, &ReplayPanel::showThumbnail), replays.replayThumbnail());
    refreshOn(sigc::mem_fun(*this, &ReplayPanel::followOptionsRequest), view.showReplayOptions);
    refreshOn(sigc::mem_fun(*this, &ReplayPanel::followPreviewRequest), view.showReplayPreview);
    refresh();
    showThumbnail();
}

// The popover was attached with set_parent, and GTK requires such a child to be unparented before
// its parent goes. The sheet is let go as well, since its callback captures this.
ReplayPanel::~ReplayPanel() {
    closePreview();
    popover_.unparent();
}

Gtk::Box& ReplayPanel::header() {
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    auto& title = sectionTitle("REPLAY");
    title.set_hexpand(true);
    title.set_xalign(0);
    row.append(title);
    optionsLabel_.add_css_class("quelvo-caption-2");
    options_.set_child(optionsLabel_);
    options_.add_css_class("quelvo-link");
    Accessibility::label(options_, "Replay duration and speed");
    options_.signal_clicked().connect(
        [this] { view_.showReplayOptions.assign(!view_.showReplayOptions.get()); });
    popover_.set_child(optionsView_);
    optionsView_.set_margin(18);
    popover_.set_parent(options_);
    // A click outside closes the popover without touching the flag, so it is cleared here;
    // otherwise the next click on the button would only set it to false. The test avoids a second
    // write when the flag itself caused the closing.
    popover_.signal_closed().connect([this] {
        if (view_.showReplayOptions.get()) view_.showReplayOptions.assign(false);
    });
    row.append(options_);
    buildClipMenu();
    row.append(clipMenu_);
    return row;
}

void ReplayPanel::buildClipMenu() {
    actions_->add_action("load", [this] { replays_.chooseReplayFile(); });
    // Kept so that refresh can disable the menu entry while there is no clip.
    reveal_ = actions_->add_action("reveal", [this] { replays_.revealReplay(); });
    insert_action_group("replay", actions_);
    auto menu = Gio::Menu::create();
    menu->append("Load video or image…", "replay.load");
    menu->append("Show saved file", "replay.reveal");
    clipMenu_.set_menu_model(menu);
    clipMenu_.set_icon_name(QuelvoSymbols::iconName("ellipsis"));
    clipMenu_.set_has_frame(false);
    clipMenu_.set_hexpand(false);
    Accessibility::label(clipMenu_, "Replay clip options");
}

Gtk::Overlay& ReplayPanel::box() {
    ground_.add_css_class("quelvo-replay-box");
    ground_.set_size_request(-1, boxHeight);
    box_.set_child(ground_);
    box_.set_overflow(Gtk::Overflow::HIDDEN);
    box_.add_css_class("quelvo-replay-box-clip");

    thumbnail_.set_size_request(210, boxHeight);
    thumbnail_.set_can_shrink(true);
    thumbnail_.set_keep_aspect_ratio(true);
    thumbnail_.set_halign(Gtk::Align::CENTER);
    thumbnail_.set_opacity(0.35);
    // Pointer events pass through the picture, which is only a dimmed backdrop.
    thumbnail_.set_can_target(false);
    // Overlays stack in the order they are added: the picture lies lowest, then the spinner, then
    // the buttons.
    box_.add_overlay(thumbnail_);

    spinner_.set_size_request(32, 32);
    spinner_.set_halign(Gtk::Align::CENTER);
    spinner_.set_valign(Gtk::Align::CENTER);
    box_.add_overlay(spinner_);

    primarySymbol_.set_pixel_size(54);
    primary_.set_child(primarySymbol_);
    primary_.add_css_class("quelvo-replay-button");
    primary_.set_has_frame(false);
    primary_.signal_clicked().connect(sigc::mem_fun(*this, &ReplayPanel::actPrimary));
    auto& resetSymbol = QuelvoSymbols::image("arrow.counterclockwise.circle");
    resetSymbol.set_pixel_size(34);
    reset_.set_child(resetSymbol);
    reset_.add_css_class("quelvo-replay-button");
    reset_.add_css_class("reset");
    reset_.set_has_frame(false);
    reset_.set_tooltip_text("Clear this selection without deleting the saved clip.");
    Accessibility::label(reset_, "Reset replay to capture");
    reset_.signal_clicked().connect([this] { feeds_.resetReplay(); });
    buttons_.append(primary_);
    buttons_.append(reset_);
    buttons_.set_halign(Gtk::Align::CENTER);
    buttons_.set_valign(Gtk::Align::CENTER);
    box_.add_overlay(buttons_);
    return box_;
}

void ReplayPanel::watchDrops() {
    // Hovering is written to the view state, and refresh turns it into the highlight class.
    drop_ = FileDrop::attach(
        *this, [this](bool hovering) { view_.clipDropTargeted.assign(hovering); },
        [this](const Glib::ValueBase& value) { return acceptDrop(value); });
}

void ReplayPanel::refresh() {
    const EngineStatus& status = program_.status().get();
    // Must come first: the rest of this method and the later click and drop handlers read state_.
    state_ = ReplayPanelState::of(status, replays_.replayOptions().get());
    optionsLabel_.set_text(state_.optionsLabel);
    options_.set_sensitive(state_.menusEnabled);
    clipMenu_.set_sensitive(state_.menusEnabled);
    reveal_->set_enabled(state_.hasClip);

    spinner_.set_visible(state_.busy);
    spinner_.set_spinning(state_.busy);
    // Spinner and buttons share the centre of the box, so just one of them is visible at a time.
    buttons_.set_visible(!state_.busy);
    const ReplayPanelState::Primary& primary = state_.primary;
    QuelvoSymbols::show(primarySymbol_, primary.symbol);
    // The two classes exclude each other: a primary action without the accent gets the record
    // look.
    TileParts::mark(primary_, "accent", primary.accent);
    TileParts::mark(primary_, "record", !primary.accent);
    primary_.set_sensitive(primary.enabled);
    WidgetUpdates::tooltip(primary_, primary.help);
    Accessibility::label(primary_, primary.label);
    reset_.set_visible(state_.showReset);

    caption_.set_text(state_.boxCaption);
    preview_.set_sensitive(state_.previewEnabled);
    replayCaption_.set_text(state_.replayCaption);
    replayCaption_.set_visible(!state_.replayCaption.empty());
    TileParts::mark(*this, "drop-targeted", view_.clipDropTargeted.get());
    // An open sheet is given the clip of each new status, or none once the URL is gone.
    if (sheet_) sheet_->showClip(clipOf(status.replay));
}

void ReplayPanel::showThumbnail() {
    const auto& thumbnail = replays_.replayThumbnail().get();
    if (thumbnail) {
        thumbnail_.set_paintable(textureOf(*thumbnail));
    } else {
        // Drops the reference to the old texture instead of merely hiding it.
        thumbnail_.set_paintable({});
    }
    thumbnail_.set_visible(thumbnail != nullptr);
}

void ReplayPanel::actPrimary() {
    // With no default case, a compiler can warn when an Action is added and not handled here.
    switch (state_.primary.action) {
        case ReplayPanelState::Action::returnToLive:
            feeds_.returnToLive();
            return;
        case ReplayPanelState::Action::play:
            feeds_.playReplay();
            return;
        case ReplayPanelState::Action::capture:
            replays_.captureReplay();
            return;
    }
}

void ReplayPanel::followOptionsRequest() {
    if (view_.showReplayOptions.get()) {
        popover_.popup();
    } else {
        popover_.popdown();
    }
}

void ReplayPanel::followPreviewRequest() {
    if (view_.showReplayPreview.get()) {
        // A repeated request leaves a sheet that is already open as it is.
        if (!sheet_) presentPreview();
    } else {
        closePreview();
    }
}

// The sheet follows the status: a clip the engine dropped leaves it empty.
void ReplayPanel::presentPreview() {
    // The callback only clears the flag; the watch on that flag then leads to closePreview, so
    // closing from the sheet and from elsewhere end in the same place.
    sheet_ = std::make_shared<ReplayPreviewSheet>(playback_, [this] {
        if (view_.showReplayPreview.get()) view_.showReplayPreview.assign(false);
    });
    // Filled before it is presented, so the sheet does not first appear without its clip.
    sheet_->showClip(clipOf(program_.status()->replay));
    // The root is a window only while the panel is placed in one; otherwise the sheet opens
    // without a parent window.
    if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) sheet_->set_transient_for(*window);
    sheet_->present();
}

// The sheet goes once its own handlers have returned.
void ReplayPanel::closePreview() {
    if (!sheet_) return;
    // Moving the pointer out empties sheet_ before hide runs, so a nested call returns at the
    // check above and a later request can build a new sheet.
    std::shared_ptr<ReplayPreviewSheet> sheet = std::move(sheet_);
    sheet->hide();
    // The lambda does nothing but hold a reference. It is released after the main loop has run the
    // idle handler, so the sheet is not destroyed in the middle of one of its own signals.
    Glib::signal_idle().connect_once([sheet] {});
}

// Busy or active, or anything but exactly one item: refused without a word. Whether the item
// is a file to import is the replays' to find out.
bool ReplayPanel::acceptDrop(const Glib::ValueBase& value) {
    if (state_.busy || state_.active) return false;
    Glib::RefPtr<Gio::File> file = FileDrop::singleFile(value);
    if (!file) return false;
    // A file that is not local is passed on as nullopt and the drop still counts as accepted,
    // which leaves the response to the replay controls.
    replays_.importDropped(FileDrop::isLocal(file)
                               ? std::optional<std::filesystem::path>(file->get_path())
                               : std::nullopt);
    return true;
}

}  // namespace quelvo
