#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "views/sources/SourceChips.hpp"

namespace quelvo {

class InputSettings;
class ProgramControl;

// One audio input in the sources card: its heading with whether the program hears it, and
// the choice of its device.
class AudioInputRow : public Gtk::Box {
  public:
    enum class Channel { commentary, ambient };

    AudioInputRow(InputSettings& inputs, const ProgramControl& program, Channel channel);

    void refresh();
    const Gtk::Label& status() const { return status_; }
    SourceChips& chips() { return chips_; }

  private:
    const std::string& chosenID() const;
    std::vector<CaptureDevice> offeredDevices() const;

    InputSettings& inputs_;
    const ProgramControl& program_;
    Channel channel_;
    Gtk::Label status_;
    SourceChips chips_;
};

}  // namespace quelvo
