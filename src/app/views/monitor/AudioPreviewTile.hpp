/*
 * Declares a button that holds its whole widget tree as members and is redrawn by passing show() a
 * new state. The const accessors let a caller look at the parts without changing them.
 */
#pragma once

#include <gtkmm.h>

#include <array>

#include "model/presentation/AudioTileState.hpp"
#include "views/monitor/PictureArea.hpp"
#include "views/monitor/TileCaption.hpp"

namespace quelvo {

// One audio channel's tile under the program picture: an eight-capsule level and the mute
// switch.
class AudioPreviewTile : public Gtk::Button {
  public:
    AudioPreviewTile();
    void show(const AudioTileState& state);

    const TileCaption& caption() const { return caption_; }
    const Gtk::Image& speaker() const { return speaker_; }
    // The index is not checked: it must be from 0 to AudioTileState::capsules - 1.
    const Gtk::Box& capsule(int index) const { return capsules_[std::size_t(index)]; }

  private:
    // content_ stacks picture_ over caption_; meter_, with the speaker above the bar, lies over
    // area_ inside picture_.
    Gtk::Box content_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Overlay picture_;
    PictureArea area_;
    Gtk::Box meter_{Gtk::Orientation::VERTICAL, 5};
    Gtk::Image speaker_;
    Gtk::Box bar_{Gtk::Orientation::HORIZONTAL, 2};
    std::array<Gtk::Box, AudioTileState::capsules> capsules_;
    TileCaption caption_;
};

}  // namespace quelvo
