#pragma once

#include <gtkmm.h>

#include "model/QuelvoModel.hpp"
#include "views/sources/AudioChannelCard.hpp"

namespace quelvo {

// The "AMBIENT" card: the venue sound's input, with the 5% gain preset; it can be muted only
// while an input is chosen.
class AmbientAudioCard : public AudioChannelCard {
  public:
    explicit AmbientAudioCard(QuelvoModel& model);

    Gtk::Button& fivePercent() { return preset_; }

  private:
    void refresh();
    void refreshLevels();

    QuelvoModel& model_;
};

}  // namespace quelvo
