#pragma once

#include <gtkmm.h>

#include "views/sources/AudioChannelCard.hpp"

namespace quelvo {

class InputSettings;
class ProgramControl;

// The "COMMENTATOR 1" card: the commentary input with its gain reset, and the recorded test
// pulse that stands in while no input is chosen.
class CommentaryAudioCard : public AudioChannelCard {
  public:
    CommentaryAudioCard(InputSettings& inputs, const ProgramControl& program);

    Gtk::Button& resetGain() { return preset_; }
    Gtk::Switch& testPulse() { return testPulse_; }

  private:
    void refresh();
    void refreshLevels();

    InputSettings& inputs_;
    const ProgramControl& program_;
    Gtk::Switch testPulse_;
    sigc::connection testPulseChanges_;
};

}  // namespace quelvo
