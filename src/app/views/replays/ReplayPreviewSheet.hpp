#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>

#include "views/replays/ReplayPreview.hpp"

namespace quelvo {

// The sheet the replay panel presents its preview in: a modal window over the main window that
// follows the replay status, empty while there is no clip to show. `closed` runs however it is
// closed.
class ReplayPreviewSheet : public Gtk::Window {
  public:
    ReplayPreviewSheet(ReplayPlayerView::Playback playback, std::function<void()> closed);

    // Shows `clip`, or nothing; a preview of the same file stays as it is.
    void showClip(const std::optional<ReplayPreview::Clip>& clip);
    // None when the sheet is empty.
    ReplayPreview* preview() { return preview_.get(); }

  private:
    ReplayPlayerView::Playback playback_;
    std::function<void()> closed_;
    std::unique_ptr<ReplayPreview> preview_;
    Gtk::Box empty_;
};

}  // namespace quelvo
