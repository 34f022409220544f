/*
 * Builds a camera tile, a picture with a caption beneath, and shows whatever state it is handed.
 * The constructor lays out the widgets once; `show` then sets every part that varies, so nothing
 * from an earlier state lingers.
 */
#include "window/CameraPreviewTile.hpp"

#include "window/Accessibility.hpp"

namespace quelvo {

CameraPreviewTile::CameraPreviewTile(const ProgramFrameStore& preview, WorkerPool& scaler)
    : preview_(preview, scaler) {
    add_css_class("quelvo-tile");
    set_hexpand(true);
    picture_.set_overflow(Gtk::Overflow::HIDDEN);
    picture_.add_css_class("quelvo-tile-picture");
    // As the overlay's main child, the area sets the picture's size; the preview and the word are
    // laid over it.
    picture_.set_child(area_);
    // Lets pointer events pass through the preview instead of ending there.
    preview_.set_can_target(false);
    picture_.add_overlay(preview_);
    word_.add_css_class("quelvo-caption-2");
    word_.add_css_class("quelvo-secondary");
    picture_.add_overlay(word_);
    caption_.add_css_class("quelvo-caption-2");
    caption_.add_css_class("quelvo-tile-caption");
    caption_.set_ellipsize(Pango::EllipsizeMode::END);
    caption_.set_single_line_mode(true);
    content_.append(picture_);
    content_.append(caption_);
    set_child(content_);
}

void CameraPreviewTile::show(const CameraTileState& state) {
    if (state.onProgram) {
        add_css_class("on-program");
    } else {
        remove_css_class("on-program");
    }
    // The preview and the word take turns: exactly one of them is set visible.
    preview_.set_visible(state.ready);
    word_.set_visible(!state.ready);
    word_.set_text(state.word);
    caption_.set_text(state.caption);
    set_sensitive(state.enabled);
    set_tooltip_text(state.help);
    Accessibility::label(*this, state.label);
    Accessibility::value(*this, state.value);
    Accessibility::hint(*this, state.help);
}

}  // namespace quelvo
