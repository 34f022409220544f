/*
 * Wraps at most one preview in a modal window, swapping it for an empty box of fixed size when
 * there is no clip.
 */
#include "views/replays/ReplayPreviewSheet.hpp"

namespace quelvo {

ReplayPreviewSheet::ReplayPreviewSheet(ReplayPlayerView::Playback playback,
                                       std::function<void()> closed)
    : playback_(std::move(playback)), closed_(std::move(closed)) {
    set_modal(true);
    set_resizable(false);
    // Closing hides the window, so Done and the window's own close button both end in the hide
    // signal that runs closed_.
    set_hide_on_close(true);
    set_title("Replay preview");
    add_css_class("quelvo-workspace");
    add_css_class("quelvo-window-background");
    empty_.set_size_request(760, 480);
    set_child(empty_);
    signal_hide().connect([this] { closed_(); });
}

void ReplayPreviewSheet::showClip(const std::optional<ReplayPreview::Clip>& clip) {
    // Rebuilding for the same file would start its movie over.
    if (clip && preview_ && preview_->clip().url == clip->url) return;
    // The child is taken out before the preview it points to is destroyed.
    unset_child();
    preview_.reset();
    if (!clip) {
        set_child(empty_);
        return;
    }
    preview_ = std::make_unique<ReplayPreview>(*clip, playback_, [this] { close(); });
    preview_->set_margin(20);
    set_child(*preview_);
}

}  // namespace quelvo
