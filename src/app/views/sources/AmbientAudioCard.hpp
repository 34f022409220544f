#pragma once

#include <gtkmm.h>

#include "views/sources/AudioChannelCard.hpp"

namespace quelvo {

class InputSettings;
class ProgramState;

// The "AMBIENT" card: the venue sound's input, with the 5% gain preset; it can be muted only
// while an input is chosen.
class AmbientAudioCard : public AudioChannelCard {
  public:
    AmbientAudioCard(InputSettings& inputs, const ProgramState& program);

    Gtk::Button& fivePercent() { return preset_; }

  private:
    void refresh();
    void refreshLevels();

    InputSettings& inputs_;
    const ProgramState& program_;
};

}  // namespace quelvo
