#pragma once

#include <gtkmm.h>

#include "engine/CameraSlot.hpp"
#include "views/sources/SourceChips.hpp"

namespace quelvo {

class InputSettings;
class ProgramControl;

// One camera slot in the sources card: its title and, while the program runs, how it is doing;
// the choice of its device among those no other slot holds; and, for a wired camera, its
// capture format.
class CameraSourceRow : public Gtk::Box {
  public:
    CameraSourceRow(InputSettings& inputs, const ProgramControl& program, CameraSlot slot);

    void refresh();
    const Gtk::Label& status() const { return status_; }
    SourceChips& chips() { return chips_; }
    const Gtk::Box& formatRow() const { return formatRow_; }
    Gtk::DropDown& formatPicker() { return formatPicker_; }
    const Gtk::Label& formatText() const { return formatText_; }

  private:
    std::vector<CaptureDevice> offeredCameras() const;
    void refreshFormat();
    void chooseDevice(std::string id);
    void chooseFormat();

    InputSettings& inputs_;
    const ProgramControl& program_;
    CameraSlot slot_;
    Gtk::Label status_;
    SourceChips chips_;
    Gtk::Box formatRow_{Gtk::Orientation::VERTICAL, 4};
    Gtk::DropDown formatPicker_;
    Gtk::Label formatText_;
    sigc::connection formatChanges_;
};

}  // namespace quelvo
