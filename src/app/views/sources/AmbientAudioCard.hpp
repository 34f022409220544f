#pragma once

#include <gtkmm.h>

#include "views/sources/AudioChannelCard.hpp"

namespace quelvo {

class InputSettings;
class ProgramControl;

// The "AMBIENT" card: the venue sound's input, with the 5% gain preset; it can be muted only
// while an input is chosen.
class AmbientAudioCard : public AudioChannelCard {
  public:
    AmbientAudioCard(InputSettings& inputs, const ProgramControl& program);

    Gtk::Button& fivePercent() { return preset_; }

  private:
    void refresh();
    void refreshLevels();

    InputSettings& inputs_;
    const ProgramControl& program_;
};

}  // namespace quelvo
