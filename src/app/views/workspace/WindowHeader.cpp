/*
 * Builds the top bar and keeps its status chip and settings route current. A change in a watched
 * model value runs refresh(), which rewrites the route and calls tick(); tick() computes the chip
 * from a new snapshot and the clock, and its result decides whether a one-second timer runs. An
 * idle header thus has no timer, and the next model change can start one. The window's own buttons
 * and menus are added separately through holdWindowBar().
 */
#include "views/workspace/WindowHeader.hpp"

#include "base/LinuxPlaces.hpp"
#include "model/BroadcastState.hpp"
#include "model/OutputControl.hpp"
#include "model/YouTubeControl.hpp"
#include "model/presentation/ProviderName.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/WidgetUpdates.hpp"
#include "views/workspace/BroadcastWindowActions.hpp"

namespace quelvo {

namespace {

// The order of the candidates is their priority: the first file that loads wins. An empty pointer
// means that none did.
Glib::RefPtr<Gdk::Texture> firstImage(const std::vector<std::filesystem::path>& candidates) {
    for (const auto& path : candidates) {
        try {
            return Gdk::Texture::create_from_filename(path.string());
        } catch (const Glib::Error&) {
            // Missing or not an image: the next candidate.
        }
    }
    return {};
}

}  // namespace

WindowHeader::WindowHeader(const BroadcastState& broadcast, const OutputControl& output,
                           const YouTubeControl& youtube, bool layoutPreview,
                           WorkspaceViewState& view, const WallClock& clock,
                           const std::vector<std::filesystem::path>& logoCandidates)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 14),
      broadcast_(broadcast),
      output_(output),
      youtube_(youtube),
      view_(view),
      clock_(clock) {
    set_margin_start(24);
    set_margin_end(24);
    set_margin_top(18);
    set_margin_bottom(18);
    addLogo(logoCandidates);

    auto& titles = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 3);
    auto& title = *Gtk::make_managed<Gtk::Label>("Zorvanta Quelvo");
    title.add_css_class("quelvo-header-title");
    title.set_halign(Gtk::Align::START);
    engineLabel_.add_css_class("quelvo-engine-label");
    engineLabel_.set_halign(Gtk::Align::START);
    engineLabel_.set_text(layoutPreview ? linuxPlaces::previewHeading
                                        : linuxPlaces::localEngineHeading);
    titles.append(title);
    titles.append(engineLabel_);
    titles.set_valign(Gtk::Align::CENTER);
    titles.set_hexpand(true);
    append(titles);
    append(chip_);

    auto& content = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    content.append(QuelvoSymbols::image("gearshape"));
    // In a narrow window beside a long chip the route gives way first; its tooltip keeps it.
    settingsText_.set_ellipsize(Pango::EllipsizeMode::END);
    content.append(settingsText_);
    settings_.set_child(content);
    settings_.add_css_class("quelvo-button");
    settings_.set_valign(Gtk::Align::CENTER);
    Accessibility::label(settings_, "Broadcast settings");
    // The button has no click handler: it activates the named action, and GTK makes it insensitive
    // while that action is disabled or cannot be found.
    settings_.set_action_name(BroadcastWindowActions::detailedName(BroadcastAction::settings));
    append(settings_);

    refreshOn(sigc::mem_fun(*this, &WindowHeader::refresh), output.publisherStatus(),
              output.outputStarting(), output.onAirStartedAt(), youtube.youtubeState(),
              youtube.youtubeLiveAt(), youtube.youtubeCheckedAt(), broadcast.gameSession(),
              broadcast.adHocSession(), broadcast.scoringRehearsalSelected());
    // Fills in the route and chip at once, and starts the timer if an output is already active.
    refresh();
}

WindowHeader::~WindowHeader() {
    everySecond_.disconnect();
}

// A side whose layout names no button takes no room, not even the row's spacing.
void WindowHeader::holdWindowBar(Gtk::Widget& menus) {
    menus.set_valign(Gtk::Align::CENTER);
    append(menus);
    for (Gtk::WindowControls* controls : {&leadingControls_, &trailingControls_}) {
        controls->set_valign(Gtk::Align::CENTER);
        controls->set_visible(!controls->get_empty());
        // The button layout can change while the window is open, so the visibility follows it. The
        // captured pointer is to a member of this header, the very object that emits the signal.
        controls->property_empty().signal_changed().connect(
            [controls] { controls->set_visible(!controls->get_empty()); });
    }
    // Prepending puts these buttons before the logo; the trailing ones go after the menus, which
    // were appended above.
    prepend(leadingControls_);
    append(trailingControls_);
}

void WindowHeader::addLogo(const std::vector<std::filesystem::path>& candidates) {
    const auto image = firstImage(candidates);
    // Without an image there is no logo button, and so no About button in this row.
    if (!image) return;
    logo_ = Gtk::make_managed<Gtk::Button>();
    auto& picture = *Gtk::make_managed<Gtk::Image>(image);
    picture.set_pixel_size(48);
    logo_->set_child(picture);
    logo_->set_has_frame(false);
    Accessibility::label(*logo_, "About Zorvanta Quelvo");
    logo_->signal_clicked().connect([this] { view_.showAbout.assign(true); });
    append(*logo_);
}

std::string WindowHeader::settingsLabel(bool localOnly, bool relayTest,
                                        const std::string& provider) {
    // The order matters: local-only wins over a relay test, and both win over the provider's name.
    if (localOnly) return "SETTINGS: LOCAL TEST";
    if (relayTest) return "SETTINGS: LOCAL → RELAY TEST";
    // Glib::ustring changes case by Unicode rules, not byte by byte: "YouTube" gives "SETTINGS:
    // LOCAL → YOUTUBE".
    return "SETTINGS: LOCAL → " + Glib::ustring(provider).uppercase();
}

LiveChip::Input WindowHeader::chipInput() const {
    // These values fill LiveChip::Input by position, so they must keep the order of its fields.
    // The last four are all bool: swapping two of them would still compile and give a wrong chip.
    return {output_.publisherStatus()->state,
            output_.outputStarting().get(),
            output_.onAirStartedAt().get(),
            youtube_.youtubeState().get(),
            youtube_.youtubeLiveAt().get(),
            youtube_.youtubeFresh(),
            youtube_.usesVerifiedYouTubeLifecycle(),
            broadcast_.isNFHS(),
            broadcast_.relayTestMode()};
}

// Each rebuild starts the one-second schedule anew, from the moment of the rebuild.
void WindowHeader::refresh() {
    const std::string route = settingsLabel(broadcast_.isLocalOnly(), broadcast_.relayTestMode(),
                                            providerName(broadcast_));
    settingsText_.set_text(route);
    WidgetUpdates::tooltip(settings_, route);
    // Without this, each model change would leave one more timer running beside the new one.
    everySecond_.disconnect();
    // The first tick shows the chip now, not a second later; with nothing to show, no timer is
    // started.
    if (tick()) {
        everySecond_ =
            Glib::signal_timeout().connect(sigc::mem_fun(*this, &WindowHeader::tick), 1000);
    }
}

// The result also answers the timeout: false removes it once the chip is gone. Reading the whole
// input again on each tick, not just the clock, lets a YouTube check that has grown old end the
// live look without any model change.
bool WindowHeader::tick() {
    const auto chip = LiveChip::of(chipInput(), clock_.now());
    chip_.show(chip);
    return chip.has_value();
}

}  // namespace quelvo
