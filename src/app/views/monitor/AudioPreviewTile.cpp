/*
 * Draws one audio tile from a complete AudioTileState. The constructor nests the widgets and gives
 * them their lasting classes; show() then only switches state classes, texts and accessibility
 * values, and the window's style sheet turns those classes into colours. The tile keeps no copy of
 * the state, so each show() must set every part that an earlier one may have changed.
 */
#include "views/monitor/AudioPreviewTile.hpp"

#include "views/components/Accessibility.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/TileParts.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

using TileParts::mark;

AudioPreviewTile::AudioPreviewTile() {
    add_css_class("quelvo-tile");
    set_hexpand(true);
    TileParts::stylePicture(picture_, area_);
    speaker_.set_pixel_size(23);
    speaker_.add_css_class("quelvo-speaker");
    bar_.set_margin_start(7);
    bar_.set_margin_end(7);
    for (Gtk::Box& capsule : capsules_) {
        capsule.add_css_class("quelvo-capsule");
        capsule.set_hexpand(true);
        capsule.set_valign(Gtk::Align::CENTER);
        bar_.append(capsule);
    }
    meter_.set_valign(Gtk::Align::CENTER);
    meter_.append(speaker_);
    meter_.append(bar_);
    picture_.add_overlay(meter_);
    content_.append(picture_);
    content_.append(caption_);
    set_child(content_);
}

// At most one of the three speaker classes is on at a time, since each is compared with the same
// state.speaker.
void AudioPreviewTile::show(const AudioTileState& state) {
    mark(*this, "healthy", state.healthy);
    mark(*this, "unhealthy", !state.healthy);
    set_sensitive(state.enabled);
    QuelvoSymbols::show(speaker_, state.symbol);
    mark(speaker_, "muted", state.speaker == AudioTileState::Speaker::mutedAlert);
    mark(speaker_, "level", state.speaker == AudioTileState::Speaker::level);
    mark(speaker_, "idle", state.speaker == AudioTileState::Speaker::idle);
    mark(speaker_, "hot", state.hot);
    // Outside the level state the opacity goes back to 1, or a faint value from the last level
    // would stay on the muted or idle symbol.
    speaker_.set_opacity(state.speaker == AudioTileState::Speaker::level ? state.speakerOpacity
                                                                         : 1);
    // Capsules light from the start of the bar: litCapsules = 3 lights indexes 0, 1 and 2, 0
    // lights none, and a count above the number of capsules lights them all.
    for (int i = 0; i < AudioTileState::capsules; ++i) {
        Gtk::Box& capsule = capsules_[std::size_t(i)];
        mark(capsule, "lit", i < state.litCapsules);
        mark(capsule, "hot", state.hot);
    }
    caption_.set_text(state.caption);
    WidgetUpdates::tooltip(*this, state.help);
    Accessibility::label(*this, state.label);
    Accessibility::value(*this, state.value);
    Accessibility::hint(*this, state.help);
}

}  // namespace quelvo
