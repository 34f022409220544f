#pragma once

#include <gtkmm.h>

#include "model/presentation/CameraTileState.hpp"
#include "platform/WorkerPool.hpp"
#include "views/components/ProgramPreview.hpp"
#include "views/monitor/PictureArea.hpp"
#include "views/monitor/TileCaption.hpp"

namespace quelvo {

// One camera slot's tile under the program picture: its slower preview or a status word, the
// on-program mark, and the cut button.
class CameraPreviewTile : public Gtk::Button {
  public:
    CameraPreviewTile(const ProgramFrameStore& preview, WorkerPool& scaler);
    void show(const CameraTileState& state);

    const ProgramPreview& preview() const { return preview_; }
    const Gtk::Label& word() const { return word_; }
    const TileCaption& caption() const { return caption_; }

  private:
    Gtk::Box content_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Overlay picture_;
    PictureArea area_;
    ProgramPreview preview_;
    Gtk::Label word_;
    TileCaption caption_;
};

}  // namespace quelvo
