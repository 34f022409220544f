/*
 * Draws one camera slot as a button whose picture area carries two overlays, the live preview and
 * a status word. show() makes exactly one of them visible, by state.ready, and refreshes the
 * caption, the sensitivity and the accessibility texts from the same state.
 */
#include "views/monitor/CameraPreviewTile.hpp"

#include "platform/WorkerPool.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/TileParts.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

CameraPreviewTile::CameraPreviewTile(const ProgramFrameStore& preview, WorkerPool& scaler)
    : preview_(preview, scaler) {
    add_css_class("quelvo-tile");
    set_hexpand(true);
    TileParts::stylePicture(picture_, area_);
    // Pointer events pass through the preview, so that a click on the picture reaches the button.
    preview_.set_can_target(false);
    picture_.add_overlay(preview_);
    word_.add_css_class("quelvo-caption-2");
    word_.add_css_class("quelvo-secondary");
    picture_.add_overlay(word_);
    content_.append(picture_);
    content_.append(caption_);
    set_child(content_);
}

void CameraPreviewTile::show(const CameraTileState& state) {
    TileParts::mark(*this, "on-program", state.onProgram);
    preview_.set_visible(state.ready);
    word_.set_visible(!state.ready);
    // Set even while the word is hidden, so no older text is left for the next time it appears.
    word_.set_text(state.word);
    caption_.set_text(state.caption);
    set_sensitive(state.enabled);
    WidgetUpdates::tooltip(*this, state.help);
    Accessibility::label(*this, state.label);
    Accessibility::value(*this, state.value);
    Accessibility::hint(*this, state.help);
}

}  // namespace quelvo
