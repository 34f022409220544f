#pragma once

#include <gtkmm.h>

#include "model/QuelvoModel.hpp"
#include "views/sources/AudioChannelCard.hpp"

namespace quelvo {

// The "COMMENTATOR 1" card: the commentary input with its gain reset, and the recorded test
// pulse that stands in while no input is chosen.
class CommentaryAudioCard : public AudioChannelCard {
  public:
    explicit CommentaryAudioCard(QuelvoModel& model);

    Gtk::Button& resetGain() { return preset_; }
    Gtk::Switch& testPulse() { return testPulse_; }

  private:
    void refresh();
    void refreshLevels();

    QuelvoModel& model_;
    Gtk::Switch testPulse_;
    sigc::connection testPulseChanges_;
};

}  // namespace quelvo
